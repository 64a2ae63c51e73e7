// The drawing half of tallowmere-cli: only "plot" needs the GUI and SVG libraries, so the
// tool hands that command over to this program and starts faster for the others.
#include "cli_support.h"
#include "commands.h"
#include "env/translate.h"

int main(int argc, char** argv) {
  const tlm::cli::Args all = tlm::cli::StartCli(argc, argv);
  // Started as "tallowmere-cli-plot plot ARGS..." with the tool's own arguments.
  if (all.empty() || all.front() != "plot") {
    tlm::cli::PrintError(tlm::Tr("tallowmere-cli-plot is started by \"tallowmere-cli plot\""));
    return tlm::cli::ExitBadInput;
  }
  return tlm::cli::RunPlot(tlm::cli::Args(all.begin() + 1, all.end()));
}
