#include "env/startargs.h"

#include <filesystem>
#include <system_error>

#include "env/paths.h"

namespace tlm {

namespace {

// The folder part and the file name part of a name with a "/".
std::string CircuitInFolder(const std::string& folder, const std::string& name) {
  const auto slash = name.rfind(kPathSeparator);
  const std::string dir = name.substr(0, slash + 1);
  // A dot in a folder name ("./filter", "../x/filter") does not count as an extension.
  const std::string file = JoinFileName("", name.substr(slash + 1), "nwd");
  if (IsAbsolutePath(dir)) return dir + file;
  return AddSeparator(folder) + dir + file;
}

}  // namespace

TStartArguments ParseStartArguments(const std::vector<std::string>& Args,
                                    const std::string& DataPath, const std::string& CurrentFolder) {
  TStartArguments result;
  bool namesOnly = false;
  for (const std::string& arg : Args) {
    if (arg.empty()) continue;
    if (!namesOnly && arg == "--") {
      namesOnly = true;
    } else if (!namesOnly && arg.front() == '-') {
      result.Options.push_back(arg);
    } else if (arg.find(kPathSeparator) != std::string::npos) {
      result.Circuits.push_back(CircuitInFolder(CurrentFolder, arg));
    } else {
      result.Circuits.push_back(JoinFileName(DataPath, arg, "nwd"));
    }
  }
  return result;
}

std::string CurrentFolder() {
  std::error_code ec;
  const auto path = std::filesystem::current_path(ec);
  return ec ? std::string() : path.string();
}

}  // namespace tlm
