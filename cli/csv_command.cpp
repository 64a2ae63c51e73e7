// tallowmere-cli csv: the results of the calculation as comma-separated values, one row per
// frequency point and four columns (amplitude, continued phase, real and imaginary part) per
// variant and output.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/group_delay.h"
#include "analysis/shared_work.h"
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

// The shortest text that reads back as the same double, at Out (room for 24 characters).
char* PutDouble(char* Out, double Value) { return std::to_chars(Out, Out + 24, Value).ptr; }

// Rows first ... last - 1 of the table from Out on, which has room for them; returns their end.
char* PutRows(char* Out, int first, int last, const TCircuit& circuit, const TResults& results,
              const std::vector<bool>& solved, const TDataMatrix* delay) {
  const int variants = circuit.VarCount + 1;
  const int outputs = circuit.ONodeCount;
  char* p = Out;
  for (int i = first; i < last; ++i) {
    if (!std::isnan(results.Freq[i])) p = PutDouble(p, results.Freq[i]);
    for (int v = 0; v < variants; ++v) {
      for (int k = 1; k <= outputs; ++k) {
        if (!solved[v]) {
          for (int q = delay != nullptr ? 5 : 4; q > 0; --q) *p++ = ',';
          continue;
        }
        const int c = CurveIndex(v, k);
        for (const TDataMatrix* m :
             {&results.Ampl, &results.Phase, delay, &results.Real, &results.Imag}) {
          if (m == nullptr) continue;
          *p++ = ',';
          // A point without a value (the group delay where H = 0, a point at 0 Hz without a
          // limit) stays empty.
          if (!std::isnan((*m)[c].Data[i])) p = PutDouble(p, (*m)[c].Data[i]);
        }
      }
    }
    *p++ = '\n';
  }
  return p;
}

// The table in one buffer, as the header and blocks of rows with gaps between them.
struct TCsvText {
  std::unique_ptr<char[]> Text;
  std::vector<std::string_view> Pieces;
};

// Delay, when given, adds a group-delay column after each phase column. Blocks of rows are
// formatted side by side on the calculation's helper threads, each straight into its room in
// the one buffer; they are written as they lie, which saves moving 3 MB together.
TCsvText CsvText(const TCalculation& calculation, const TDataMatrix* delay) {
  const TCircuit& circuit = calculation.Circuit;
  const TResults& results = *calculation.Results;
  const TSolvedVariants& solved = calculation.Solved;
  const int variants = circuit.VarCount + 1;
  const int outputs = circuit.ONodeCount;
  std::string header = "f_Hz";
  for (int v = 0; v < variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const std::string stem = "v" + std::to_string(v) + "_out" + std::to_string(k) + "_";
      header += "," + stem + "ampl," + stem + "phase_deg,";
      if (delay != nullptr) header += stem + "group_delay_s,";
      header += stem + "re," + stem + "im";
    }
  }
  header += '\n';
  constexpr int rows = NPkt + 1;
  // The shortest text of a double has at most 24 characters ("-2.2250738585072014e-308"), so
  // a number takes at most 25 with its comma.
  const std::size_t rowRoom = (static_cast<std::size_t>(variants) * outputs * 5 + 1) * 25 + 1;
  TCsvText out;
  out.Text = std::make_unique_for_overwrite<char[]>(header.size() + rowRoom * rows + 32);
  char* const base = out.Text.get();
  std::copy(header.begin(), header.end(), base);
  // A small table is not worth waking the helpers for.
  const int blocks = variants * outputs < 8 ? 1 : 32;
  auto room = [&](int b) { return base + header.size() + rowRoom * (rows * b / blocks); };
  out.Pieces.resize(static_cast<std::size_t>(blocks) + 1);
  out.Pieces[0] = {base, header.size()};
  RunShared(WorkThreads(8), blocks, [&](TSharedItems& items) {
    for (int b; (b = items.Next()) >= 0;) {
      char* const end = PutRows(room(b), rows * b / blocks, rows * (b + 1) / blocks, circuit,
                                results, solved, delay);
      out.Pieces[static_cast<std::size_t>(b) + 1] = {room(b),
                                                     static_cast<std::size_t>(end - room(b))};
    }
  });
  return out;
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
  const TCsvText text = CsvText(*calc.Calc, delay.get());
  if (!WriteOutput(parsed.Output, text.Pieces, error)) return Refuse(error);
  return calc.Status;
}

}  // namespace

int RunCsv(const Args& args) { return RunGuarded(RunCsvChecked, args); }

}  // namespace tlm::cli
