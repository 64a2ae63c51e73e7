// tallowmere-cli measure: the measurements of every output and variant (value at the lowest
// frequency, maximum, minimum, -3 dB frequencies, bandwidth and quality factor, unity gain
// with the phase margin, the -180 degree crossing with the gain margin) as aligned text or
// JSON, optionally with their sensitivities to every component value, or one quantity
// against the variable component's value in two columns.
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/measure_table.h"
#include "calc/measurement_set.h"
#include "cli_support.h"
#include "commands.h"
#include "env/decimal.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

int PrintMeasureUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli measure CIRCUIT.nwd|- [--json] [--band] [--sensitivity]\n"
         "                              [-o FILE|-]\n"
         "       tallowmere-cli measure CIRCUIT.nwd|- --by-value KEY [--for-output N]\n"
         "       [-o FILE|-]\n"
         "\n"
         "Calculates the circuit and measures every output and variant: the value at the\n"
         "lowest frequency, maximum and minimum, the -3 dB frequencies around the maximum,\n"
         "the bandwidth between them and the quality factor of the peak, the unity-gain\n"
         "frequency with the phase margin and the -180° crossing with the gain margin.\n"
         "Amplitudes are in the unit of the amplitude axis; — (null in JSON) marks a\n"
         "quantity that does not exist within the frequency axis. --band also measures every\n"
         "run of the tolerance band (the file's tolerance settings) and gives each quantity\n"
         "of the fixed value its smallest and largest value over the runs, and beside them\n"
         "the linearised worst case (the sum of |sensitivity| times tolerance).\n"
         "--sensitivity adds the sensitivity of every quantity m to every component value x:\n"
         "(x / m) dm/dx, and x dm/dx (dB or degrees per unit of ln x) for the quantities in\n"
         "dB or degrees; an amplifier has OP1.gain and OP1.fg. \"-\" as the circuit reads it\n"
         "from the standard input; without -o, or with \"-o -\", the table goes to the\n"
         "standard output.\n"
         "\n"
         "--by-value KEY prints one quantity against the variable component's value, for\n"
         "every variant of output N (default 1) in the order of the values: a header line\n"
         "and the two columns variable_value and KEY. KEY is a quantity's name in the JSON\n"
         "output, such as cutoff_high_hz or max.\n"
         "\n"
         "Exit status: 0 success, 1 a variant or runs of the band could not be calculated,\n"
         "2 the file or the command line was refused, 3 an internal fault of the tool.\n"));
}

bool TakeOutput(const std::string& value, int& output, std::string& error) {
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size() || number < 1 ||
      number > MaxOutNodes) {
    error = FormatText(Tr("--for-output needs an output from 1 to 4, not \"%1\""), {value});
    return false;
  }
  output = number;
  return true;
}

// The keys that --by-value takes, for its message.
std::string KeyList(const TMeasureTable& table) {
  std::string keys;
  for (const TMeasureColumn& c : table.Columns) keys += (keys.empty() ? "" : ", ") + c.Key;
  return keys;
}

// One quantity against the variable value; false with the message when the circuit or the
// command line cannot give it.
bool ByValueText(const TMeasureTable& table, const TCalculatedCircuit& calc, const std::string& key,
                 int output, std::string& text, std::string& error) {
  if (table.VariablePart.empty()) {
    error =
        FormatText(Tr("%1: the circuit has no variable component to measure against"), {calc.Name});
    return false;
  }
  if (output > calc.Loaded.Circuit.ONodeCount) {
    error = FormatText(Tr("%1: the circuit has no output %2"), {calc.Name, std::to_string(output)});
    return false;
  }
  const std::optional<TMeasureByValue> byValue = MeasureByValue(table, key, output);
  if (!byValue) {
    error =
        FormatText(Tr("--by-value: unknown quantity \"%1\" (known: %2)"), {key, KeyList(table)});
    return false;
  }
  text = MeasureByValueCsv(*byValue);
  return true;
}

int RunMeasureChecked(const Args& args) {
  TCircuitArgs parsed;
  bool json = false;
  bool withBand = false;
  bool withSensitivity = false;
  std::optional<std::string> byValue;
  int output = 1;
  bool outputGiven = false;
  const TOption options[] = {
      FlagOption("--json", json),
      FlagOption("--band", withBand),
      FlagOption("--sensitivity", withSensitivity),
      {"--by-value", Tr("option \"%1\" needs a quantity's name"),
       [&](const std::string& value, std::string&) {
         byValue = value;
         return true;
       }},
      {"--for-output", Tr("option \"%1\" needs a number"),
       [&](const std::string& value, std::string& message) {
         outputGiven = true;
         return TakeOutput(value, output, message);
       }},
  };
  std::string error;
  if (!ParseCircuitArgs(args, parsed, error, options)) return UsageError("measure", error);
  if (parsed.Help) return PrintMeasureUsage();
  // Two columns for scripts; the band's spread and JSON have no place in them.
  if (byValue && (json || withBand || withSensitivity))
    return UsageError("measure", Tr("--by-value does not go with --json, --band or --sensitivity"));
  if (outputGiven && !byValue)
    return UsageError("measure", Tr("--for-output goes with --by-value"));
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
  const TCalculation& calculated = *calc.Calc;
  // The band's linearised worst case comes from the sensitivities as well.
  const TMeasurementSet set = MeasureCalculation(
      calculated, {.Sensitivities = withSensitivity || band != nullptr, .Transfers = false});
  const TMeasureTable table =
      MeasurementTable(calculated, set, band.get(), loaded.Tolerances, withSensitivity);
  std::string text;
  if (byValue) {
    if (!ByValueText(table, calc, *byValue, output, text, error)) return Refuse(error);
  } else {
    text = json ? MeasureTableJson(table) : MeasureTableText(table);
  }
  if (!WriteOutput(parsed.Output, text, error)) return Refuse(error);
  return status;
}

}  // namespace

int RunMeasure(const Args& args) { return RunGuarded(RunMeasureChecked, args); }

}  // namespace tlm::cli
