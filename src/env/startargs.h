#pragma once
// The window program's command line, read with QCommandLineParser: --help (-h, -help),
// --version, the language options of langutils.h (-lang:CODE, -ini:PATH, -portable, any
// prefix, the value after ":" or "="), and the circuit files to open. Only "-" starts an
// option ("/" starts a path); after "--" every argument is a name.
#include <string>
#include <vector>

namespace tlm {

struct TStartArguments {
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Circuits;  // full names, in command-line order
  // Options this program does not know, as given ("--frobnicate"), and language options
  // without their value ("-lang"): the program names them and ends.
  std::vector<std::string> Unknown;
  // The circuit to open first: the last one named, empty when none is.
  std::string LastCircuit() const { return Circuits.empty() ? std::string() : Circuits.back(); }
};

// Args are the arguments after the program's name, as far as QApplication has left them (it
// takes -style, -session and the like). A name with a "/" is taken relative to CurrentFolder
// (an absolute one stays), a bare name is joined to DataPath; both get ".nwd" when their file
// name part has no dot.
TStartArguments ParseStartArguments(const std::vector<std::string>& Args,
                                    const std::string& DataPath, const std::string& CurrentFolder);

// The translated lines for standard error that name the unknown options and where help is,
// each ending in a line break; empty when there are none.
std::string UnknownOptionsText(const TStartArguments& Args, const std::string& Program);

// The translated text of --help.
std::string StartUsageText(const std::string& Program);

// The current working folder, "" when it cannot be determined.
std::string CurrentFolder();

}  // namespace tlm
