/*
 * Carries a circuit command from its command line to an exit status: arguments are split and
 * parsed, the circuit is read from a file or standard input, calculated, and its messages and
 * result written out. StartCli comes first, because it sets the language for the texts that Tr
 * returns and hands back the arguments for ParseCircuitArgs. The parsed arguments then pass
 * through LoadAndCalculate, which loads, calculates and reports in that order and leaves the exit
 * status beside the results. Functions that can fail return false and fill a message, and
 * PrintError puts such messages on stderr, so stdout stays free for the result.
 */
#include "cli_support.h"

#include <unistd.h>

#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "env/inifile.h"
#include "env/langutils.h"
#include "env/outputfile.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

// An empty Circuit stands for "none given yet", so an empty name has to be refused here; stored,
// it would let a second name through.
bool TakeCircuit(const std::string& arg, TCircuitArgs& parsed, std::string& error) {
  if (!parsed.Circuit.empty()) {
    error = FormatText(Tr("only one circuit file can be given, not also \"%1\""), {arg});
    return false;
  }
  if (arg.empty()) {
    error = Tr("the circuit file name is empty");
    return false;
  }
  parsed.Circuit = arg;
  return true;
}

// Qt's own notes about the environment (a missing runtime folder, fonts) are no concern of
// the tool's user; what Qt reports as a failure keeps the tool's prefix.
void QtMessageToStderr(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  PrintError(message.toStdString());
}

// One or two leading dashes are cut off before the comparison, so "-portable" and "--portable" are
// the same option. A lone "-" is too short to count and stays an argument, where it means standard
// input.
bool IsLanguageOption(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  std::string option = arg.substr(arg[1] == '-' ? 2 : 1);
  if (IsOption(option, "portable")) return true;
  std::string value = option;
  // The value is set back to the whole option before the second test, so that nothing the first
  // call did to it carries over.
  return OptionValue(value, "lang") || (value = option, OptionValue(value, "ini"));
}

}  // namespace

// Sorts the arguments into two lists, each in its original order. The "--" itself goes to the
// rest, because ParseCircuitArgs has to stop looking for options there too: "-portable a.nwd --
// -portable" leaves "a.nwd", "--" and "-portable", the last as a name.
Args StartCli(int argc, const char* const* argv) {
  qInstallMessageHandler(QtMessageToStderr);
  Args language, rest;
  bool optionsDone = false;  // after "--" every argument is a name
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    const std::string arg = argv[i];
    optionsDone = optionsDone || arg == "--";
    (!optionsDone && IsLanguageOption(arg) ? language : rest).push_back(arg);
  }
  // The tool and its drawing helper share one configuration file.
  SetCommandLine(language);
  InitTranslation("", "tallowmere-cli.cfg", {});
  return rest;
}

// The option keeps a reference to the flag, which must therefore live until the parsing is over.
// The empty MissingValue marks it as standing alone, so ParseCircuitArgs takes no following
// argument for it.
TOption FlagOption(std::string name, bool& flag) {
  return {std::move(name), "", [&flag](const std::string&, std::string&) {
            flag = true;
            return true;
          }};
}

bool ParseCircuitArgs(const Args& args, TCircuitArgs& parsed, std::string& error,
                      std::span<const TOption> options) {
  // Only the parsed structure starts afresh; flags and values bound to the command's own options
  // keep what the caller gave them.
  parsed = TCircuitArgs{};
  bool haveOutput = false;
  // Shared by both spellings, so "-o a --output b" is refused like a repeated "-o".
  const auto takeOutput = [&](const std::string& value, std::string& message) {
    if (haveOutput) {
      message = Tr("only one output file can be given");
      return false;
    }
    parsed.Output = value;
    haveOutput = true;
    return true;
  };
  const std::string needsFile = Tr("option \"%1\" needs a file name");
  // The search below takes the first match, so a command's own option named "-o" or "--output"
  // would never be reached.
  std::vector<TOption> known = {{"-o", needsFile, takeOutput}, {"--output", needsFile, takeOutput}};
  known.insert(known.end(), options.begin(), options.end());

  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a circuit name, not an option. An empty argument also comes this way and is
    // refused by TakeCircuit.
    if (optionsDone || arg.size() < 2 || arg[0] != '-') {
      if (!TakeCircuit(arg, parsed, error)) return false;
      continue;
    }
    // Returns true even without a circuit, so a caller must look at Help before it uses Circuit.
    // An error further left still wins, and in "-o --help" the word is taken as the file name.
    if (arg == "--help" || arg == "-h") {
      parsed.Help = true;
      return true;
    }
    if (arg == "--") {
      optionsDone = true;
      continue;
    }
    // Only long options are split, at the first "=": "--output=a=b" gives the name "--output" and
    // the value "a=b", while "-o=a" stays whole and is unknown. Without "=" the npos makes substr
    // return the whole argument.
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    // A flag does not match when text follows "=", so a value given to it is reported as an
    // unknown option instead of being dropped.
    const auto option = std::find_if(known.begin(), known.end(), [&](const TOption& o) {
      return o.Name == name && (equals == std::string::npos || !o.MissingValue.empty());
    });
    if (option == known.end()) {
      error = FormatText(Tr("unknown option \"%1\""), {arg});
      return false;
    }
    std::string value;
    // The next argument is taken whatever it looks like, which is what lets "-o -" work; the
    // increment keeps the loop from reading it again. "--output=" counts as a missing value, not
    // as an empty file name.
    if (!option->MissingValue.empty()) {
      if (equals != std::string::npos)
        value = arg.substr(equals + 1);
      else if (i + 1 < args.size())
        value = args[++i];
      if (value.empty()) {
        error = FormatText(option->MissingValue, {name});
        return false;
      }
    }
    if (!option->Take(value, error)) return false;
  }
  if (parsed.Circuit.empty()) {
    error = Tr("no circuit file given");
    return false;
  }
  return true;
}

bool IsStandardStream(const std::string& fileName) { return fileName == "-"; }

std::string CircuitDisplayName(const std::string& fileName) {
  return IsStandardStream(fileName) ? Tr("standard input") : fileName;
}

namespace {

// As large as a circuit file may be; one byte more tells an oversized input.
constexpr std::size_t kMaxInputBytes = std::size_t{4} * 1024 * 1024;

}  // namespace

bool ReadStandardInput(std::string& bytes, std::string& reason) {
  bytes.clear();
  char buffer[65536];
  // An input of exactly 4 MiB passes: the size equals the limit, one more read returns 0 and the
  // function succeeds. With one byte more the loop ends and the input is refused, having read at
  // most one buffer past the limit.
  while (bytes.size() <= kMaxInputBytes) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      reason = std::generic_category().message(errno);
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  reason = Tr("The file is too large.");
  return false;
}

namespace {

bool WriteStandardOutput(TOutputPieces pieces, std::string& reason) {
  int error = 0;
  if (WritePieces(STDOUT_FILENO, pieces, error)) return true;
  reason = std::generic_category().message(error);
  return false;
}

}  // namespace

bool LoadCircuitFile(const std::string& fileName, TCircuitData& loaded, std::string& error) {
  if (IsStandardStream(fileName)) {
    std::string bytes, reason;
    const std::string name = CircuitDisplayName(fileName);
    if (!ReadStandardInput(bytes, reason)) {
      error = CannotReadMessage(name, reason);
      return false;
    }
    TIniFile ini(name);
    ini.SetBytes(bytes);
    return ReadCircuit(ini, loaded, error);
  }
  // A device or a pipe would be read without end.
  const QFileInfo info(QString::fromStdString(fileName));
  // A missing file or a folder passes this test and is left to LoadCircuit to report.
  if (info.exists() && !info.isFile() && !info.isDir()) {
    error = FormatText(Tr("cannot read \"%1\": it is not a regular file"), {fileName});
    return false;
  }
  return LoadCircuit(fileName, loaded, error);
}

// Streams are let through first, since they have no file name to compare. The check has to come
// before any writing, which would replace the circuit with its own results.
bool CheckOutputIsNotInput(const TCircuitArgs& parsed, std::string& error) {
  if (IsStandardStream(parsed.Circuit) || IsStandardOutput(parsed.Output) ||
      !IsSameFile(parsed.Circuit, parsed.Output))
    return true;
  error = FormatText(Tr("\"%1\" is the circuit file itself; choose another output file"),
                     {parsed.Output});
  return false;
}

bool LoadCommandCircuit(const TCircuitArgs& parsed, TCircuitData& loaded) {
  std::string error;
  // The output is checked first, so a refused pair of names costs no reading; the first failure
  // ends the chain and its message is the one printed.
  if (CheckOutputIsNotInput(parsed, error) && LoadCircuitFile(parsed.Circuit, loaded, error))
    return true;
  PrintError(error);
  return false;
}

// The line is put together first and written with one call, so that output from another thread
// cannot land between prefix and message.
void PrintError(std::string_view message) {
  std::string line = "tallowmere-cli: ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int UsageError(std::string_view command, std::string_view message) {
  PrintError(message);
  PrintError(FormatText(Tr("try \"tallowmere-cli %1 --help\""), {command}));
  return ExitBadInput;
}

int PrintHelp(const std::string& text) {
  std::string error;
  return WriteOutput("-", text, error) ? ExitOk : Refuse(error);
}

int Refuse(std::string_view message) {
  PrintError(message);
  return ExitBadInput;
}

int RunGuarded(int (*command)(const Args&), const Args& args) {
  std::string what;
  try {
    return command(args);
  } catch (const std::bad_alloc&) {
    // Has to stand before std::exception, its base class, which would otherwise catch it and show
    // the library's own text.
    what = Tr("out of memory");
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  PrintError(FormatText(Tr("internal fault: %1"), {what}));
  return ExitInternalFault;
}

bool IsStandardOutput(const std::string& fileName) {
  return fileName.empty() || fileName == "-" || fileName == "/dev/stdout";
}

bool WriteOutput(const std::string& fileName, std::string_view text, std::string& error) {
  return WriteOutput(fileName, TOutputPieces(&text, 1), error);
}

bool WriteOutput(const std::string& fileName, TOutputPieces text, std::string& error) {
  std::string reason;
  if (IsStandardOutput(fileName)) {
    if (WriteStandardOutput(text, reason)) return true;
    error = FormatText(Tr("cannot write to the standard output: %1"), {reason});
    return false;
  }
  // Results can be computed again: they need not wait for the disk.
  if (WriteOutputFile(fileName, text, reason, TOutputSync::osNone)) return true;
  error = FormatText(Tr("cannot write \"%1\": %2"), {fileName, reason});
  return false;
}

// The end pointer must reach the end of the text, so "12x" fails, as do an empty text, a leading
// space or "+", and a number too large for the type. After a range failure the number has already
// been overwritten: with limits 1 and 10, "12" returns false and leaves 12 there, so use it only
// after true.
bool TakeWholeNumber(const std::string& value, long long lo, long long hi,
                     const std::string& message, long long& number, std::string& error) {
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec == std::errc() && end == value.data() + value.size() && number >= lo && number <= hi)
    return true;
  error = FormatText(message, {value});
  return false;
}

// Writes straight into the string: it is lengthened by 32, filled, then cut back to where the
// digits end. With "1," and 0.5 the size goes from 2 to 34 and then to 5, giving "1,0.5".
void AppendDouble(std::string& text, double value) {
  if (std::isnan(value)) return;
  constexpr std::size_t kLongest = 32;  // "-2.2250738585072014e-308" and room to spare
  const std::size_t at = text.size();
  text.resize(at + kLongest);
  const auto result = std::to_chars(text.data() + at, text.data() + text.size(), value);
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
}

// Both lists grow together, because ReportUnsolved pairs them by index.
void TCollectingReporter::ReportUnsolvable(int Variant, const std::string& Message) {
  Unsolved.push_back(Variant);
  UnsolvedMessages.push_back(Message);
}

// A faulted variant is also listed as unsolved, so ReportUnsolved prints it with the others.
void TCollectingReporter::ReportVariantFault(int Variant, const std::string& Message) {
  if (FirstVariantFault.empty()) FirstVariantFault = Message;
  ReportUnsolvable(Variant, Message);
}

void TCollectingReporter::ReportMissingPoint(int Variant, const std::string& Message) {
  MissingPoints.emplace_back(Variant, Message);
}

// The first message is kept and later ones are dropped. Nothing resets these fields, so each
// calculation needs a fresh reporter.
void TCollectingReporter::Report(TCalcReportKind Kind, const std::string& Message) {
  if (FirstMessage.empty()) FirstMessage = Message;
  if (Kind == ckRefused) Refused = true;
}

TCalculationPtr CalculateCircuit(const std::string& circuitName, const TCircuit& circuit,
                                 const TScales& scales, TCollectingReporter& reporter) {
  TCalculationPtr calculation = CalculateInFull(circuit, scales, reporter);
  if (!calculation) PrintError(FormatText(Tr("%1: %2"), {circuitName, reporter.FirstMessage}));
  return calculation;
}

void ReportUnsolved(const std::string& circuitName, const TCalculation& calculation,
                    const TCollectingReporter& reporter) {
  for (std::size_t i = 0; i < reporter.Unsolved.size(); ++i) {
    const int v = reporter.Unsolved[i];
    // Variants run from 0 to VarCount inclusive: with a VarCount of 3, variant 3 is still printed
    // and 4 is skipped.
    if (v < 0 || v > calculation.Circuit.VarCount) continue;
    const std::string message = i < reporter.UnsolvedMessages.size() ? reporter.UnsolvedMessages[i]
                                                                     : Tr("Error in calculation!");
    PrintError(FormatText(Tr("%1: %2 (variant %3)"), {circuitName, message, std::to_string(v)}));
  }
}

void PrintMissingPoints(const std::string& circuitName, const TCollectingReporter& reporter) {
  for (const auto& [v, message] : reporter.MissingPoints)
    PrintError(FormatText(Tr("%1: %2 (variant %3)"), {circuitName, message, std::to_string(v)}));
}

bool LoadAndCalculate(const TCircuitArgs& parsed, TCalculatedCircuit& calc) {
  // Set before loading, so that the early return already carries the right status.
  calc.Status = ExitBadInput;
  if (!LoadCommandCircuit(parsed, calc.Loaded)) return false;
  calc.Name = CircuitDisplayName(parsed.Circuit);
  TCollectingReporter reporter;
  calc.Calc = CalculateCircuit(calc.Name, calc.Loaded.Circuit, calc.Loaded.Scales, reporter);
  if (!calc.Calc) {
    // Both cases leave no results, but a refusal is the input's fault and gives 2, while a
    // calculation that broke off gives 1.
    calc.Status = reporter.Refused ? ExitBadInput : ExitCalcFailed;
    return false;
  }
  ReportUnsolved(calc.Name, *calc.Calc, reporter);
  PrintMissingPoints(calc.Name, reporter);
  // A variant that lacks only its point at 0 Hz also makes the status a failure, although the
  // function returns true and the results can be written.
  calc.Status = EverySolved(*calc.Calc) && reporter.MissingPoints.empty() ? ExitOk : ExitCalcFailed;
  return true;
}

}  // namespace tlm::cli
