// tallowmere-cli csv: the results of the calculation as comma-separated values, one row per
// frequency point and four columns (amplitude, continued phase, real and imaginary part) per
// variant and output.
#include <memory>
#include <string>
#include <vector>

#include "analysis/group_delay.h"
#include "cli_support.h"
#include "commands.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

int PrintCsvUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli csv CIRCUIT.nwd|- [--group-delay] [-o OUT.csv|-]\n"
         "\n"
         "Calculates the circuit and writes one row per frequency point: the frequency in Hz,\n"
         "then for each variant and output its amplitude, phase in degrees, real and\n"
         "imaginary part, each number in the shortest form that reads back exactly.\n"
         "--group-delay adds the group delay in seconds after each phase. \"-\" as the\n"
         "circuit reads it from the standard input; without -o, or with \"-o -\", the table\n"
         "goes to the standard output.\n"
         "\n"
         "Exit status: 0 success, 1 a variant could not be calculated, 2 the file or the\n"
         "command line was refused, 3 an internal fault of the tool.\n"));
}

// Delay, when given, adds a group-delay column after each phase column.
std::string CsvText(const TCalculation& calculation, const TDataMatrix* delay) {
  const TCircuit& circuit = calculation.Circuit;
  const TResults& results = *calculation.Results;
  const TSolvedVariants& solved = calculation.Solved;
  const int variants = circuit.VarCount + 1;
  const int outputs = circuit.ONodeCount;
  std::string text = "f_Hz";
  for (int v = 0; v < variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const std::string stem = "v" + std::to_string(v) + "_out" + std::to_string(k) + "_";
      text += "," + stem + "ampl," + stem + "phase_deg,";
      if (delay != nullptr) text += stem + "group_delay_s,";
      text += stem + "re," + stem + "im";
    }
  }
  text += '\n';
  text.reserve(text.size() * (NPkt + 2) +
               static_cast<std::size_t>(NPkt + 1) * variants * outputs * 4 * 25);
  for (int i = 0; i <= NPkt; ++i) {
    AppendDouble(text, results.Freq[i]);
    for (int v = 0; v < variants; ++v) {
      for (int k = 1; k <= outputs; ++k) {
        if (!solved[v]) {
          text += delay != nullptr ? ",,,,," : ",,,,";
          continue;
        }
        const int c = CurveIndex(v, k);
        for (const TDataMatrix* m :
             {&results.Ampl, &results.Phase, delay, &results.Real, &results.Imag}) {
          if (m == nullptr) continue;
          text += ',';
          // A point without a value (the group delay where H = 0, a point at 0 Hz without a
          // limit) stays empty.
          AppendDouble(text, (*m)[c].Data[i]);
        }
      }
    }
    text += '\n';
  }
  return text;
}

int RunCsvChecked(const Args& args) {
  TCircuitArgs parsed;
  bool groupDelay = false;
  const TOption options[] = {FlagOption("--group-delay", groupDelay)};
  std::string error;
  if (!ParseCircuitArgs(args, parsed, error, options)) return UsageError("csv", error);
  if (parsed.Help) return PrintCsvUsage();
  TCalculatedCircuit calc;
  if (!LoadAndCalculate(parsed, calc)) return calc.Status;
  std::unique_ptr<TDataMatrix> delay;
  if (groupDelay) {
    delay = std::make_unique<TDataMatrix>();
    const TCalculation& c = *calc.Calc;
    CalculateGroupDelay(c.Circuit, *c.Results, c.Solved, *delay);
  }
  const std::string text = CsvText(*calc.Calc, delay.get());
  if (!WriteOutput(parsed.Output, text, error)) return Refuse(error);
  return calc.Status;
}

}  // namespace

int RunCsv(const Args& args) { return RunGuarded(RunCsvChecked, args); }

}  // namespace tlm::cli
