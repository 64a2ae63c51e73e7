/*
 * Starts a program with posix_spawn, waits for it to end and hands back its exit code and what it
 * wrote. Standard input, output and error go through files in a temp folder made for each run, so
 * a child with much output cannot block on a full pipe while the parent only waits. The caller's
 * environment entries are merged over the parent's before the start. RunCliIn is a thin layer on
 * top that fixes the language and expands file arguments.
 */
#include "process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tlm::test {

std::string MakeTempDir() {
  std::string pattern = ::testing::TempDir() + "tallowmere-cli-XXXXXX";
  // mkdtemp writes the chosen name over the six X characters, so it needs a writable copy ending
  // in a null byte.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  return std::string(buffer.data());
}

TRunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const TRunStreams& streams) {
  TRunResult result;
  const std::string dir = MakeTempDir();
  const std::string inPath = dir + "/stdin";
  const std::string outPath = dir + "/stdout";
  const std::string errPath = dir + "/stderr";
  WriteAll(inPath, streams.Stdin);

  std::vector<std::string> environment;
  // Names are compared up to the equals sign: LC_ALL=C drops an inherited LC_ALL=de_DE, so the
  // child sees one value. An entry such as DISPLAY= leaves the variable set but empty.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& mine : env)
      replaced = replaced || mine.substr(0, mine.find('=')) == name;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());

  // These arrays only point into argv and environment, so neither may change until posix_spawn has
  // returned.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  int pipeEnds[2] = {-1, -1};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (streams.ClosedStdout) {
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    // With the read end closed before the start, the child's first write to the pipe already
    // fails.
    close(pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // An ignored signal stays ignored across exec, so the child gets EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (rc == 0) {
    int status = 0;
    pid_t done = 0;
    do {
      done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done == pid && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  } else {
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
    result.Err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
  }
  result.Out = ReadAll(outPath);
  if (rc == 0) result.Err = ReadAll(errPath);
  std::remove(inPath.c_str());
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  // rmdir takes only an empty folder, so the files must go first.
  rmdir(dir.c_str());
  return result;
}

TRunResult RunCliIn(const std::string& Dir, std::vector<std::string> args) {
  // With Dir "/tmp/t", "@out.json" becomes "/tmp/t/out.json". The program path is inserted
  // afterwards and so is not expanded.
  for (std::string& a : args)
    if (a.rfind("@", 0) == 0) a = Dir + "/" + a.substr(1);
  args.insert(args.begin(), TALLOWMERE_CLI);
  return RunProgram(args, {"LANGUAGE=C", "LC_ALL=C", "LC_MESSAGES=C", "LANG=C"});
}

}  // namespace tlm::test
