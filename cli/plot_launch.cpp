// "tallowmere-cli plot" runs tallowmere-cli-plot in the same process, with the same
// arguments, standard streams and exit status.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli_support.h"
#include "commands.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

std::vector<std::string>& ProgramArguments() {
  static std::vector<std::string> args;
  return args;
}

constexpr const char* kHelperName = "tallowmere-cli-plot";

// Beside the tool in the build folder; installed, it lives out of the PATH in
// libexec/tallowmere, since nobody runs it by hand.
std::string HelperPath() {
  const std::string folder = ExecutableFolder();
  std::string beside = folder + kHelperName;
  if (::access(beside.c_str(), X_OK) == 0) return beside;
  return (std::filesystem::path(folder) / ".." / "libexec" / "tallowmere" / kHelperName)
      .lexically_normal()
      .string();
}

}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
  ProgramArguments().assign(argv, argv + argc);
}

int RunPlotHelper(const Args&) {
  const std::string helper = HelperPath();
  std::vector<std::string> args = ProgramArguments();
  if (args.empty()) args.emplace_back("tallowmere-cli");
  args.front() = helper;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(helper.c_str(), argv.data());
  return Refuse(
      FormatText(Tr("cannot start \"%1\": %2"), {helper, std::generic_category().message(errno)}));
}

}  // namespace tlm::cli
