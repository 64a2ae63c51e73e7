#pragma once
// Runs a program to its end with its output captured, for the tests of the command-line tool.
#include <string>
#include <vector>

#include "core/file_bytes.h"  // ReadAll and WriteAll, for the tests that use this

namespace tlm::test {

struct TRunResult {
  int ExitCode = -1;  // -1 when it could not be started or did not exit normally
  std::string Out;
  std::string Err;
};

// What the program gets on its standard streams besides the captured output.
struct TRunStreams {
  std::string Stdin;  // its whole standard input
  // Standard output a pipe whose reader has gone, with SIGPIPE ignored: every write fails.
  bool ClosedStdout = false;
};

// argv[0] is the program's path; `env` entries ("NAME=value") are set on top of ours.
TRunResult RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& env = {}, const TRunStreams& streams = {});

// A fresh folder below the test temp folder, removed by the caller's fixture if it likes.
std::string MakeTempDir();

// tallowmere-cli with English messages; an argument "@NAME" stands for Dir/NAME.
TRunResult RunCliIn(const std::string& Dir, std::vector<std::string> args);

}  // namespace tlm::test
