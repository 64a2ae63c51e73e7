// tallowmere-cli measure: the measurements of every output and variant (value at the lowest
// frequency, maximum, minimum, -3 dB frequencies and bandwidth, unity gain with the phase
// margin, the -180 degree crossing with the gain margin) as aligned text or JSON.
#include <memory>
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
      Tr("Usage: tallowmere-cli measure CIRCUIT.nwd|- [--json] [--band] [-o FILE|-]\n"
         "\n"
         "Calculates the circuit and measures every output and variant: the value at the\n"
         "lowest frequency, maximum and minimum, the -3 dB frequencies around the maximum\n"
         "and the bandwidth between them, the unity-gain frequency with the phase margin and\n"
         "the -180° crossing with the gain margin. Amplitudes are in the unit of the\n"
         "amplitude axis; — (null in JSON) marks a quantity that does not exist within\n"
         "the frequency axis. --band also measures every run of the tolerance band (the\n"
         "file's tolerance settings) and gives each quantity of the fixed value its smallest\n"
         "and largest value over the runs. \"-\" as the circuit reads it from the standard\n"
         "input; without -o, or with \"-o -\", the table goes to the standard output.\n"
         "\n"
         "Exit status: 0 success, 1 a variant or runs of the band could not be calculated,\n"
         "2 the file or the command line was refused, 3 an internal fault of the tool.\n"));
}

int RunMeasureChecked(const Args& args) {
  TCircuitArgs parsed;
  bool json = false;
  bool withBand = false;
  const TOption options[] = {FlagOption("--json", json), FlagOption("--band", withBand)};
  std::string error;
  if (!ParseCircuitArgs(args, parsed, error, options)) return UsageError("measure", error);
  if (parsed.Help) return PrintMeasureUsage();
  TCalculatedCircuit calc;
  if (!LoadAndCalculate(parsed, calc)) return calc.Status;
  const TCircuitData& loaded = calc.Loaded;
  int status = calc.Status;
  std::unique_ptr<TToleranceBand> band;
  if (withBand) {
    band = std::make_unique<TToleranceBand>();
    // A band that cannot be calculated leaves the nominal measurements.
    if (BandOf(*calc.Calc, loaded.Tolerances, *band, error) != boDone) {
      PrintError(FormatText(Tr("%1: %2"), {calc.Name, error}));
      band.reset();
      status = ExitCalcFailed;
    } else if (band->Failed > 0) {
      PrintError(FormatText(Tr("%1: %2 of %3 runs could not be calculated and were left out"),
                            {calc.Name, std::to_string(band->Failed), std::to_string(band->Runs)}));
      status = ExitCalcFailed;
    }
  }
  // The variable values in the curves' names are numbers of the output too.
  SetDecimalSeparator('.');
  const TMeasureTable table = MeasurementsOf(*calc.Calc, band.get());
  const std::string text = json ? MeasureTableJson(table) : MeasureTableText(table);
  if (!WriteOutput(parsed.Output, text, error)) return Refuse(error);
  return status;
}

}  // namespace

int RunMeasure(const Args& args) { return RunGuarded(RunMeasureChecked, args); }

}  // namespace tlm::cli
