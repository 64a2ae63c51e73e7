#pragma once
// The sub-commands of tallowmere-cli. Each takes the arguments after its name and
// returns the process exit status: 0 success, 1 a calculation failed, 2 bad input or usage.
#include <string>
#include <vector>

namespace tlm::cli {

using Args = std::vector<std::string>;

int RunCsv(const Args& args);
int RunNetlist(const Args& args);
// In tallowmere-cli-plot, which alone links the drawing.
int RunPlot(const Args& args);
int RunMeasure(const Args& args);
int RunPoles(const Args& args);
// In tallowmere-cli: replaces the process by tallowmere-cli-plot with the same command line.
int RunPlotHelper(const Args& args);
void SetProgramArguments(int argc, const char* const* argv);
int RunTolerance(const Args& args);
int RunImport(const Args& args);

}  // namespace tlm::cli
