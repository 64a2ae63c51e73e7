// tallowmere-cli tolerance: the tolerance band of a circuit as comma-separated values, one row
// per frequency point and, per output, the nominal, smallest and largest amplitude and phase.
#include <charconv>
#include <memory>
#include <string>

#include "analysis/tolerance.h"
#include "cli_support.h"
#include "commands.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

int PrintToleranceUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli tolerance CIRCUIT.nwd|- [--runs N] [--seed S] [--worst-case]\n"
         "       [-o OUT.csv|-]\n"
         "\n"
         "Calculates the spread of the response when the components deviate within their\n"
         "tolerances, with the tolerance settings of the file. --runs sets the number of\n"
         "Monte Carlo runs (100 ... 10000), --seed the seed of the deviations (0 ...\n"
         "2147483647), --worst-case tries every corner of the tolerances (up to 10\n"
         "toleranced components, else Monte Carlo). One row per frequency point: the\n"
         "frequency in Hz, then for each output the nominal, smallest and largest amplitude\n"
         "and the nominal, smallest and largest phase in degrees. \"-\" as the circuit reads\n"
         "it from the standard input; without -o, or with \"-o -\", the table goes to the\n"
         "standard output.\n"
         "\n"
         "Exit status: 0 success, 1 the circuit or some runs could not be calculated, 2 the\n"
         "file or the command line was refused, 3 an internal fault of the tool.\n"));
}

// Parses the whole of value as a decimal number and accepts it only from lo to hi, both included.
// message is a text with %1 where the refused input goes. from_chars stores the number before the
// range is checked, so number can already hold an out-of-range value when this returns false.
bool TakeWhole(const std::string& value, long long lo, long long hi, const std::string& message,
               long long& number, std::string& error) {
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The end check refuses trailing characters: "500x" parses as 500 but stops at the x. Empty
  // input, or a number too large for long long, sets ec instead.
  if (ec == std::errc() && end == value.data() + value.size() && number >= lo && number <= hi)
    return true;
  error = FormatText(message, {value});
  return false;
}

// The defaults lie outside what the options accept, so they can stand for "not given". Seed needs
// -1 for this because 0 is a valid seed, while a run count of 0 is refused.
struct TToleranceArgs {
  TCircuitArgs Common;
  int Runs = 0;         // 0: the file's
  long long Seed = -1;  // below 0: the file's
  bool WorstCase = false;
};

// The option handlers hold references to parsed and write into it while ParseCircuitArgs runs; a
// refused value leaves its reason in message.
bool ParseToleranceArgs(const Args& args, TToleranceArgs& parsed, std::string& error) {
  const TOption options[] = {
      {"--runs", Tr("option \"%1\" needs a number"),
       [&](const std::string& value, std::string& message) {
         // TakeWhole writes a long long, so the count goes through n and is narrowed to int only
         // after the range check.
         long long n = 0;
         if (!TakeWhole(value, MinToleranceRuns, MaxToleranceRuns,
                        Tr("--runs needs a whole number from 100 to 10000, not \"%1\""), n,
                        message))
           return false;
         parsed.Runs = static_cast<int>(n);
         return true;
       }},
      {"--seed", Tr("option \"%1\" needs a number"),
       [&](const std::string& value, std::string& message) {
         return TakeWhole(value, 0, MaxToleranceSeed,
                          Tr("--seed needs a whole number from 0 to 2147483647, not \"%1\""),
                          parsed.Seed, message);
       }},
      FlagOption("--worst-case", parsed.WorstCase),
  };
  return ParseCircuitArgs(args, parsed.Common, error, options);
}

// Builds one header line and NPkt + 1 rows. Outputs count from 1 and take six columns each, so two
// outputs give 13 columns with the frequency.
std::string BandCsvText(const TToleranceBand& band) {
  std::string text = "f_Hz";
  for (int k = 1; k <= band.Outputs; ++k) {
    const std::string out = "out" + std::to_string(k) + "_";
    text += "," + out + "ampl," + out + "ampl_min," + out + "ampl_max," + out + "phase_deg," + out +
            "phase_min_deg," + out + "phase_max_deg";
  }
  text += '\n';
  for (int i = 0; i <= NPkt; ++i) {
    AppendDouble(text, band.Freq[i]);
    for (int k = 1; k <= band.Outputs; ++k) {
      const TBandCurves& c = band.Out[k];
      // This order must match the column names in the header above; changing one alone would
      // mislabel the values.
      for (const TFreqArr* a :
           {&c.NomAmpl, &c.AmplMin, &c.AmplMax, &c.NomPhase, &c.PhaseMin, &c.PhaseMax}) {
        text += ',';
        AppendDouble(text, (*a)[i]);
      }
    }
    text += '\n';
  }
  return text;
}

int RunToleranceChecked(const Args& args) {
  TToleranceArgs parsed;
  std::string error;
  if (!ParseToleranceArgs(args, parsed, error)) return UsageError("tolerance", error);
  if (parsed.Common.Help) return PrintToleranceUsage();
  TCircuitData loaded;
  if (!LoadCommandCircuit(parsed.Common, loaded)) return ExitBadInput;
  const std::string circuitName = CircuitDisplayName(parsed.Common.Circuit);

  // A copy of the file's settings, in which only the options given replace a value. Without
  // --worst-case the file's own method stands.
  TToleranceSettings settings = loaded.Tolerances;
  if (parsed.Runs > 0) settings.Runs = parsed.Runs;
  if (parsed.Seed >= 0) settings.Seed = static_cast<std::uint32_t>(parsed.Seed);
  if (parsed.WorstCase) settings.Method = tmWorstCase;

  const std::string refusal = CheckCircuit(loaded.Circuit, loaded.Scales);
  if (!refusal.empty()) return Refuse(FormatText(Tr("%1: %2"), {circuitName, refusal}));
  auto band = std::make_unique<TToleranceBand>();
  // error can carry text even when the result is boDone; it is then a note and not a failure.
  if (CalculateBand(loaded.Circuit, loaded.Scales, settings, *band, error) != boDone) {
    PrintError(FormatText(Tr("%1: %2"), {circuitName, error}));
    return ExitCalcFailed;
  }
  // What the band says of its point at 0 Hz, told once it is written.
  const std::string note = error;
  // This call may overwrite error, so the note had to be copied before it.
  if (!WriteOutput(parsed.Common.Output, BandCsvText(*band), error)) return Refuse(error);
  if (!note.empty()) PrintError(FormatText(Tr("%1: %2"), {circuitName, note}));
  // A note alone also gives ExitCalcFailed, although the table has been written in full. With
  // failed runs the table is out as well, and the message gives the count, such as 3 of 500.
  if (band->Failed == 0) return note.empty() ? ExitOk : ExitCalcFailed;
  PrintError(FormatText(Tr("%1: %2 of %3 runs could not be calculated and were left out"),
                        {circuitName, std::to_string(band->Failed), std::to_string(band->Runs)}));
  return ExitCalcFailed;
}

}  // namespace

int RunTolerance(const Args& args) { return RunGuarded(RunToleranceChecked, args); }

}  // namespace tlm::cli
