// tallowmere-cli fit: the combinations of standard values of one to four components whose
// measurements come nearest to the targets, as a table or JSON, and the circuit with the
// best of them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/fit.h"
#include "analysis/measure_table.h"
#include "analysis/sensitivity.h"
#include "analysis/stdvalues.h"
#include "cli_support.h"
#include "commands.h"
#include "env/decimal.h"
#include "env/inifile.h"
#include "env/numtext.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

int PrintFitUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli fit CIRCUIT.nwd|- --vary R1,C1[,...] --target KEY=VALUE\n"
         "       [--target KEY=VALUE ...] [--series E6|E12|E24|E48|E96|E192] [--decades N]\n"
         "       [--top N] [--output-number K] [--json] [-o BEST.nwd]\n"
         "\n"
         "Searches every combination of standard values of the components named by --vary\n"
         "(one to four resistors, inductors or capacitors; from each present value divided\n"
         "by 10^N to it multiplied by 10^N, N 1 unless --decades says more) for the one\n"
         "whose measurements of output K (1 unless --output-number says another) come\n"
         "nearest to the targets. KEY is a key of \"measure --json\" (cutoff_high_hz,\n"
         "max_freq_hz, q, phase_margin_deg, ...), VALUE a number in its unit, with a\n"
         "prefix letter if you like (1k); amplitudes in the unit of the amplitude axis.\n"
         "The error of a combination is the sum over the targets of |ln(achieved /\n"
         "target)|, or of |achieved - target| for quantities in dB or degrees; ties go to\n"
         "the combination nearest the present values. The best --top combinations (10) are\n"
         "written with their values, the quantities they achieve and their error; the\n"
         "series is E24 unless --series says another. -o writes the circuit with the best\n"
         "values into BEST.nwd. \"-\" as the circuit reads it from the standard input.\n"
         "\n"
         "Exit status: 0 success, 1 the circuit could not be calculated or no combination\n"
         "has every target quantity, 2 the file or the command line was refused (an\n"
         "unknown component, key or series, a range below one decade), 3 an internal fault\n"
         "of the tool.\n"));
}

// The defaults are what counts when an option is absent, and the usage text quotes them. Vary
// keeps the order of the command line, and that order carries through to the places, to the values
// of each result and to the columns printed.
struct TFitArgs {
  TCircuitArgs Common;
  std::vector<std::string> Vary;
  // The first number is an index into MeasureKeys, which is how the two result writers get the
  // key's name back.
  std::vector<std::pair<int, double>> Targets;  // quantity and value
  int PerDecade = 24;
  double Decades = 1;
  int Top = 10;
  // This is the number of the measured output, counted from 1; the file named by -o is in
  // Common.Output.
  int Output = 1;
  bool Json = false;
};

// Empty pieces are kept: "R1,,C1" gives "R1", "" and "C1", and an empty text gives one empty name,
// so the result has at least one entry.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t from = 0;
  for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
    names.push_back(text.substr(from, comma - from));
  names.push_back(text.substr(from));
  return names;
}

// The option handlers write straight into parsed while ParseCircuitArgs walks the arguments. What
// depends on the whole command line, such as a missing --vary, can only be checked after that.
bool ParseFitArgs(const Args& args, TFitArgs& parsed, std::string& error) {
  const std::string needsValue = Tr("option \"%1\" needs a value");
  const TOption options[] = {
      {"--vary", needsValue,
       [&](const std::string& value, std::string&) {
         // Repeated options add up, so "--vary R1 --vary C1" means the same as "--vary R1,C1".
         for (const std::string& name : SplitNames(value)) parsed.Vary.push_back(name);
         return true;
       }},
      {"--target", needsValue,
       [&](const std::string& value, std::string& message) {
         const std::size_t eq = value.find('=');
         // Without a "=" eq is npos, and std::min then makes the whole text the key, so that it
         // can still be compared with the transfer keys below. For "q=0.7" eq is 1 and the key is
         // "q".
         const std::string key = value.substr(0, std::min(eq, value.size()));
         const int quantity = eq == std::string::npos ? -1 : QuantityOfKey(key);
         // This goes before the test for an unknown key, because these keys do exist in the
         // measurements and deserve the more exact message.
         if (std::find(TransferKeys.begin(), TransferKeys.end(), key) != TransferKeys.end()) {
           message = FormatText(
               Tr("%1 comes from H(s), not from the frequency axis, and cannot be a target"),
               {key});
           return false;
         }
         // A missing "=" arrives here too, as quantity -1. Past this test eq is therefore a real
         // position, which the substr(eq + 1) below relies on.
         if (quantity < 0) {
           message = FormatText(Tr("unknown target \"%1\"; a target is KEY=VALUE with a key of "
                                   "\"measure --json\""),
                                {value.substr(0, eq)});
           return false;
         }
         double number = 0;
         const std::string text = value.substr(eq + 1);
         // Text of nothing but blanks, as in "q=", is turned away before the conversion is tried.
         // The point is the decimal separator whatever the language of the messages.
         if (RemoveBlanks(text).empty() || !TryPrefixStrToDouble(text, number, '.')) {
           message = FormatText(Tr("the target \"%1\" needs a number"), {value});
           return false;
         }
         parsed.Targets.emplace_back(quantity, number);
         return true;
       }},
      {"--series", needsValue,
       [&](const std::string& value, std::string& message) {
         long long n = 0;
         std::string ignored;
         // The order of the tests matters: the length comes first so that value[0] and a digit
         // part exist, and n is looked at only after TakeWholeNumber has filled it. "E24" gives
         // the digits "24" and so n = 24. The number's own message is dropped in favour of the one
         // below, which lists the series.
         if (value.size() < 2 || (value[0] != 'E' && value[0] != 'e') ||
             !TakeWholeNumber(value.substr(1), 6, 192, "%1", n, ignored) ||
             !IsPreferredSeries(static_cast<int>(n))) {
           message = FormatText(Tr("unknown series \"%1\"; choose E6, E12, E24, E48, E96 or E192"),
                                {value});
           return false;
         }
         parsed.PerDecade = static_cast<int>(n);
         return true;
       }},
      {"--decades", needsValue,
       [&](const std::string& value, std::string& message) {
         // Written as !(x >= 1) instead of x < 1 so that NaN is refused as well; infinity passes
         // that comparison and needs the test of its own.
         if (!TryStrToDouble(value, parsed.Decades, '.') || !(parsed.Decades >= 1) ||
             !std::isfinite(parsed.Decades)) {
           message = FormatText(Tr("--decades needs a number of at least 1, not \"%1\""), {value});
           return false;
         }
         return true;
       }},
      {"--top", needsValue,
       [&](const std::string& value, std::string& message) {
         long long n = 0;
         // The upper limit also keeps n within int for the cast below.
         if (!TakeWholeNumber(value, 1, MaxFitTop,
                              Tr("--top needs a whole number from 1 to 1000, not \"%1\""), n,
                              message))
           return false;
         parsed.Top = static_cast<int>(n);
         return true;
       }},
      {"--output-number", needsValue,
       [&](const std::string& value, std::string& message) {
         long long n = 0;
         // Only the program's general limit can be checked here, since the circuit has not been
         // read yet and its number of outputs is unknown.
         if (!TakeWholeNumber(value, 1, MaxOutNodes,
                              Tr("--output-number needs a whole number from 1 to 4, not \"%1\""), n,
                              message))
           return false;
         parsed.Output = static_cast<int>(n);
         return true;
       }},
      FlagOption("--json", parsed.Json),
  };
  if (!ParseCircuitArgs(args, parsed.Common, error, options)) return false;
  // Help leaves before the checks for required options, so that "fit --help" works without --vary
  // and --target.
  if (parsed.Common.Help) return true;
  if (parsed.Vary.empty()) {
    error = Tr("fit needs --vary with the components to vary");
    return false;
  }
  if (parsed.Targets.empty()) {
    error = Tr("fit needs at least one --target KEY=VALUE");
    return false;
  }
  // An empty name means that -o was not given, which is fine. An explicit "-o -" is refused
  // because the circuit would be mixed with the table on the same stream.
  if (!parsed.Common.Output.empty() && IsStandardOutput(parsed.Common.Output)) {
    error = Tr("the results go to the standard output; -o names the circuit file to write");
    return false;
  }
  return true;
}

// The places of the named components; false with the message for a name that is none.
bool FindParts(const TCircuit& circuit, const std::vector<std::string>& names,
               std::vector<int>& places, std::string& error) {
  // The two lists run in parallel: known[i] is the name of params[i].
  const std::vector<TSensitivityParam> params = SensitivityParams(circuit);
  const std::vector<std::string> known = SensitivityParamNames(circuit, params);
  for (const std::string& name : names) {
    // 0 stands for "not found", so the places of real parts are taken to start at 1.
    int place = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (known[i] == name && params[i].Kind == pkValue) place = params[i].Place;
      // An amplifier has no parameter under its bare name, only ones such as "OP1.gain". Matching
      // that form lets "OP1" get a message that explains the refusal instead of one saying that it
      // does not exist.
      if (known[i] == name + ".gain") {
        error = FormatText(Tr("%1 is an amplifier; only resistors, inductors and capacitors take "
                              "standard values."),
                           {name});
        return false;
      }
    }
    if (place == 0) {
      error = FormatText(Tr("the circuit has no component \"%1\""), {name});
      return false;
    }
    // One place is added per name and in the same order, so places[j] belongs to names[j]; the
    // result writers depend on this.
    places.push_back(place);
  }
  return true;
}

// All cells are made as text first, because the width of a column is known only when its last row
// is. A row holds the rank from 1, a value per varied component, an achieved quantity per target
// and the error, in step with the header.
std::string ResultsText(const TFitRequest& request, const TCircuit& circuit,
                        const std::vector<std::string>& names,
                        const std::vector<TFitResult>& results) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header = {"#"};
  for (const std::string& name : names) header.push_back(name);
  for (const TFitTarget& t : request.Targets) header.emplace_back(MeasureKeys[t.Quantity]);
  header.push_back(Tr("error"));
  rows.push_back(header);
  for (std::size_t r = 0; r < results.size(); ++r) {
    std::vector<std::string> row = {std::to_string(r + 1)};
    for (std::size_t j = 0; j < request.Places.size(); ++j)
      row.push_back(
          ValueWithUnit(results[r].Values[j], PartUnit(circuit.Parts[request.Places[j]].Typ)));
    for (double a : results[r].Achieved) row.push_back(MeasureCellText(a, '.'));
    row.push_back(MeasureCellText(results[r].Error, '.'));
    rows.push_back(row);
  }
  std::vector<std::size_t> width(header.size(), 0);
  // Counts characters, not bytes, by skipping the UTF-8 continuation bytes (10xxxxxx). "Ω" has two
  // bytes but counts 1; with size() the columns after such a unit or a translated heading would
  // shift.
  auto length = [](const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  // The header is the first row and so counts towards the widths. No row may have more cells than
  // the header, as width has one entry per heading.
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], length(row[c]));
  std::string text;
  // Each cell is filled up to its column's width plus two blanks: in a column 6 wide, a cell of 4
  // characters gets 4 blanks. The width is the maximum over the column, so the unsigned
  // subtraction cannot wrap. Blanks after the last cell are cut off.
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c)
      line += row[c] + std::string(width[c] - length(row[c]) + 2, ' ');
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + '\n';
  }
  return text;
}

// Unlike the table, this gives plain numbers without units. names[j] labels Values[j] and
// Targets[t] labels Achieved[t], so the lists must keep the order in which the request was built.
std::string ResultsJson(const TFitRequest& request, const std::vector<std::string>& names,
                        const std::vector<TFitResult>& results) {
  std::string text = "{\"results\": [";
  for (std::size_t r = 0; r < results.size(); ++r) {
    text += r == 0 ? "\n  {\"values\": {" : ",\n  {\"values\": {";
    for (std::size_t j = 0; j < names.size(); ++j) {
      text += (j == 0 ? "\"" : ", \"") + names[j] + "\": ";
      AppendDouble(text, results[r].Values[j]);
    }
    text += "}, \"achieved\": {";
    for (std::size_t t = 0; t < request.Targets.size(); ++t) {
      text +=
          (t == 0 ? "\"" : ", \"") + std::string(MeasureKeys[request.Targets[t].Quantity]) + "\": ";
      AppendDouble(text, results[r].Achieved[t]);
    }
    text += "}, \"error\": ";
    AppendDouble(text, results[r].Error);
    text += '}';
  }
  // With no results the list closes on the same line, giving {"results": []}, which is still valid
  // JSON.
  text += results.empty() ? "]}\n" : "\n]}\n";
  return text;
}

int RunFitChecked(const Args& args) {
  TFitArgs parsed;
  std::string error;
  if (!ParseFitArgs(args, parsed, error)) return UsageError("fit", error);
  if (parsed.Common.Help) return PrintFitUsage();
  TCircuitData loaded;
  if (!LoadCommandCircuit(parsed.Common, loaded)) return ExitBadInput;
  const std::string name = CircuitDisplayName(parsed.Common.Circuit);
  TFitRequest request;
  if (!FindParts(loaded.Circuit, parsed.Vary, request.Places, error))
    return Refuse(FormatText(Tr("%1: %2"), {name, error}));
  for (const auto& [quantity, value] : parsed.Targets) request.Targets.push_back({quantity, value});
  request.PerDecade = parsed.PerDecade;
  request.Decades = parsed.Decades;
  request.Top = parsed.Top;
  request.Output = parsed.Output;
  // An empty message means that the request can be searched. Asking before the search keeps a bad
  // request apart from a calculation that fails, which ends with ExitCalcFailed below.
  error = CheckFitRequest(loaded.Circuit, loaded.Scales, request);
  if (!error.empty()) return Refuse(FormatText(Tr("%1: %2"), {name, error}));

  std::vector<TFitResult> results;
  if (FitValues(loaded.Circuit, loaded.Scales, request, results, error) != foDone) {
    PrintError(FormatText(Tr("%1: %2"), {name, error}));
    return ExitCalcFailed;
  }
  // Must come before the texts are built: MeasureCellText is handed its separator, but
  // ValueWithUnit is not.
  SetDecimalSeparator('.');
  const std::string text = parsed.Json ? ResultsJson(request, parsed.Vary, results)
                                       : ResultsText(request, loaded.Circuit, parsed.Vary, results);
  // Written even when nothing was found, so that a script still gets the header or an empty JSON
  // list along with the failure status.
  if (!WriteOutput("", text, error)) return Refuse(error);
  if (results.empty()) {
    PrintError(FormatText(Tr("%1: no combination has every target quantity"), {name}));
    return ExitCalcFailed;
  }
  if (!parsed.Common.Output.empty()) {
    // A copy of the loaded circuit in which only the values of the varied parts change.
    // results.front() exists because an empty list has returned above, and it is taken as the best
    // combination.
    TCircuitData best = loaded;
    for (std::size_t j = 0; j < request.Places.size(); ++j)
      best.Circuit.Parts[request.Places[j]].Value = results.front().Values[j];
    TIniFile ini(parsed.Common.Output);
    WriteCircuit(ini, best);
    if (!WriteOutput(parsed.Common.Output, ini.Bytes(), error)) return Refuse(error);
  }
  return ExitOk;
}

}  // namespace

int RunFit(const Args& args) { return RunGuarded(RunFitChecked, args); }

}  // namespace tlm::cli
