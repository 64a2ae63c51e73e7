// tallowmere-cli measure: the measurements of every output and variant (value at the lowest
// frequency, maximum, minimum, -3 dB frequencies and bandwidth, unity gain with the phase
// margin, the -180 degree crossing with the gain margin) as aligned text or JSON.
#include <string>

#include "analysis/measure_table.h"
#include "cli_support.h"
#include "commands.h"
#include "env/decimal.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

int PrintMeasureUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli measure CIRCUIT.nwd|- [--json] [-o FILE|-]\n"
         "\n"
         "Calculates the circuit and measures every output and variant: the value at the\n"
         "lowest frequency, maximum and minimum, the -3 dB frequencies around the maximum\n"
         "and the bandwidth between them, the unity-gain frequency with the phase margin and\n"
         "the -180° crossing with the gain margin. Amplitudes are in the unit of the\n"
         "amplitude axis; — (null in JSON) marks a quantity that does not exist within\n"
         "the frequency axis. \"-\" as the circuit reads it from the standard input; without\n"
         "-o, or with \"-o -\", the table goes to the standard output.\n"
         "\n"
         "Exit status: 0 success, 1 a variant could not be calculated, 2 the file or the\n"
         "command line was refused, 3 an internal fault of the tool.\n"));
}

int RunMeasureChecked(const Args& args) {
  TCircuitArgs parsed;
  bool json = false;
  const TOption options[] = {FlagOption("--json", json)};
  std::string error;
  if (!ParseCircuitArgs(args, parsed, error, options)) return UsageError("measure", error);
  if (parsed.Help) return PrintMeasureUsage();
  TCalculatedCircuit calc;
  if (!LoadAndCalculate(parsed, calc)) return calc.Status;
  // The variable values in the curves' names are numbers of the output too.
  SetDecimalSeparator('.');
  const TCircuitData& loaded = calc.Loaded;
  const TMeasureTable table = MakeMeasureTable(loaded.Circuit, loaded.Scales,
                                               Measure(loaded.Circuit, *calc.Results, calc.Solved));
  const std::string text = json ? MeasureTableJson(table) : MeasureTableText(table);
  if (!WriteOutput(parsed.Output, text, error)) return Refuse(error);
  return calc.Status;
}

}  // namespace

int RunMeasure(const Args& args) { return RunGuarded(RunMeasureChecked, args); }

}  // namespace tlm::cli
