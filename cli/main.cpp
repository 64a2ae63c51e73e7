#include <cstdio>
#include <string>

#include "cli_support.h"
#include "commands.h"
#include "env/langutils.h"
#include "env/translate.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      tlm::Tr(
          "Usage: tallowmere-cli COMMAND [OPTIONS]\n"
          "\n"
          "Commands:\n"
          "  csv CIRCUIT.nwd [-o OUT.csv]        compute the circuit and write the results as CSV\n"
          "  netlist CIRCUIT.nwd [-o OUT.cir]    write an equivalent SPICE netlist with an AC "
          "sweep\n"
          "  plot CIRCUIT.nwd [--nyquist] -o OUT.svg|OUT.pdf|OUT.png [--dpi N]\n"
          "                                      draw the diagram into a file\n"
          "  tolerance CIRCUIT.nwd [--runs N] [--seed S] [--worst-case] [-o OUT.csv]\n"
          "                                      write the tolerance band as CSV\n"
          "\n"
          "Options:\n"
          "  --help     show this help and exit\n"
          "  --version  show the version and exit\n")
          .c_str(),
      out);
}

}  // namespace

int main(int argc, char** argv) {
  // Messages follow the user's language; numbers in the output never do.
  tlm::SwitchLanguage(tlm::SystemLanguageCode());
  if (argc < 2) {
    PrintUsage(stderr);
    return tlm::cli::ExitBadInput;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    PrintUsage(stdout);
    return tlm::cli::ExitOk;
  }
  if (command == "--version") {
    std::printf("tallowmere-cli %s\n", TALLOWMERE_VERSION);
    return tlm::cli::ExitOk;
  }
  tlm::cli::Args args(argv + 2, argv + argc);
  if (command == "csv") return tlm::cli::RunCsv(args);
  if (command == "netlist") return tlm::cli::RunNetlist(args);
  if (command == "plot") return tlm::cli::RunPlot(args);
  if (command == "tolerance") return tlm::cli::RunTolerance(args);
  tlm::cli::PrintError(tlm::FormatText(tlm::Tr("unknown command \"%1\""), {command}));
  PrintUsage(stderr);
  return tlm::cli::ExitBadInput;
}
