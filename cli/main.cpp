/*
 * Picks the sub-command named by the first argument and returns its exit status as that of the
 * process. StartCli turns the raw command line into the argument list, and main answers a missing
 * command, --help and --version itself. Any other word is looked up in a table of names and
 * functions, and the function found gets the arguments after the name. A word not in the table
 * ends with a message, the usage text and ExitBadInput.
 */
#include <cstdio>
#include <string>

#include "cli_support.h"
#include "commands.h"
#include "env/translate.h"
#include "env/version.h"

namespace {

struct TCommand {
  const char* Name;
  int (*Run)(const tlm::cli::Args& args);
};

// A new command is one line here and one line in the usage text.
constexpr TCommand kCommands[] = {
    {"csv", tlm::cli::RunCsv},         {"netlist", tlm::cli::RunNetlist},
    {"plot", tlm::cli::RunPlotHelper}, {"measure", tlm::cli::RunMeasure},
    {"poles", tlm::cli::RunPoles},     {"tolerance", tlm::cli::RunTolerance},
    {"import", tlm::cli::RunImport},
};

// Translated at each call, so it is asked for only after StartCli has run.
std::string UsageText() {
  return tlm::Tr(
      "Usage: tallowmere-cli COMMAND [OPTIONS]\n"
      "\n"
      "Commands:\n"
      "  csv CIRCUIT.nwd [-o OUT.csv]        compute the circuit and write the results as CSV\n"
      "  netlist CIRCUIT.nwd [-o OUT.cir]    write an equivalent SPICE netlist with an AC "
      "sweep\n"
      "  plot CIRCUIT.nwd [--nyquist] -o OUT.svg|OUT.pdf|OUT.png [--dpi N]\n"
      "                                      draw the diagram into a file\n"
      "  measure CIRCUIT.nwd [--json] [--band] [-o FILE]\n"
      "                                      measure every output and variant\n"
      "  poles CIRCUIT.nwd [--json] [-o FILE] the poles, zeros and gain of every output\n"
      "                                      and variant\n"
      "  tolerance CIRCUIT.nwd [--runs N] [--seed S] [--worst-case] [-o OUT.csv]\n"
      "                                      write the tolerance band as CSV\n"
      "  import NETLIST [-o OUT.nwd]         read a SPICE netlist as a circuit file\n"
      "\n"
      "CIRCUIT.nwd \"-\" reads the circuit from the standard input, \"-o -\" writes to the\n"
      "standard output.\n"
      "\n"
      "Options:\n"
      "  --help          show this help and exit\n"
      "  --version       show the version and exit\n"
      "  -lang:CODE      language of the messages (also --lang=CODE), else the one in\n"
      "                  ~/.config/tallowmere-cli.cfg, else the system's\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the command line as it was given, before StartCli works on it, because the plot command
  // hands the same one to another program.
  tlm::cli::SetProgramArguments(argc, argv);
  const tlm::cli::Args all = tlm::cli::StartCli(argc, argv);
  if (all.empty()) {
    // Usage after a mistake goes to stderr, so that it cannot be taken for results.
    std::fputs(UsageText().c_str(), stderr);
    return tlm::cli::ExitBadInput;
  }
  const std::string& command = all.front();
  // Through the one path of every output, so that a failed write is not an exit 0.
  if (command == "--help" || command == "-h") return tlm::cli::PrintHelp(UsageText());
  if (command == "--version") return tlm::cli::PrintHelp(tlm::VersionReport("tallowmere-cli"));
  // "csv a.nwd -o b.csv" leaves "a.nwd", "-o" and "b.csv".
  const tlm::cli::Args args(all.begin() + 1, all.end());
  for (const TCommand& c : kCommands)
    if (command == c.Name) return c.Run(args);
  tlm::cli::PrintError(tlm::FormatText(tlm::Tr("unknown command \"%1\""), {command}));
  std::fputs(UsageText().c_str(), stderr);
  return tlm::cli::ExitBadInput;
}
