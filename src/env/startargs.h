#pragma once
// The window program's command line after QApplication has taken its own options
// (-style, -session, ...): options and the circuit files to open.
#include <string>
#include <vector>

namespace tlm {

struct TStartArguments {
  std::vector<std::string> Options;   // as given, "-" included
  std::vector<std::string> Circuits;  // full names, in command-line order
  // The circuit to open first: the last one named, empty when none is.
  std::string LastCircuit() const { return Circuits.empty() ? std::string() : Circuits.back(); }
};

// Only "-" starts an option ("/" starts a path); after "--" every argument is a name. A name
// with a "/" is taken relative to CurrentFolder (an absolute one stays), a bare name is joined
// to DataPath; both get ".nwd" when their file name part has no dot.
TStartArguments ParseStartArguments(const std::vector<std::string>& Args,
                                    const std::string& DataPath, const std::string& CurrentFolder);

// The current working folder, "" when it cannot be determined.
std::string CurrentFolder();

}  // namespace tlm
