#include "cli_support.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <limits>

#include "env/translate.h"

namespace tlm::cli {

namespace {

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

}  // namespace

bool ParseCircuitArgs(const Args& args, TCircuitArgs& parsed, std::string& error,
                      std::span<const TOption> options) {
  parsed = TCircuitArgs{};
  bool haveOutput = false;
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
  std::vector<TOption> known = {{"-o", needsFile, takeOutput}, {"--output", needsFile, takeOutput}};
  known.insert(known.end(), options.begin(), options.end());

  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsDone || arg.size() < 2 || arg[0] != '-') {
      if (!TakeCircuit(arg, parsed, error)) return false;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.Help = true;
      return true;
    }
    if (arg == "--") {
      optionsDone = true;
      continue;
    }
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    const auto option = std::find_if(known.begin(), known.end(), [&](const TOption& o) {
      return o.Name == name && (equals == std::string::npos || !o.MissingValue.empty());
    });
    if (option == known.end()) {
      error = FormatText(Tr("unknown option \"%1\""), {arg});
      return false;
    }
    std::string value;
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

bool LoadCircuitFile(const std::string& fileName, TCircuitData& loaded, std::string& error) {
  // A device or a pipe would be read without end.
  const QFileInfo info(QString::fromStdString(fileName));
  if (info.exists() && !info.isFile() && !info.isDir()) {
    error = FormatText(Tr("cannot read \"%1\": it is not a regular file"), {fileName});
    return false;
  }
  return LoadCircuit(fileName, loaded, error);
}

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
  std::fputs(text.c_str(), stdout);
  return ExitOk;
}

int Refuse(std::string_view message) {
  PrintError(message);
  return ExitBadInput;
}

int RunGuarded(int (*command)(const Args&), const Args& args) {
  try {
    return command(args);
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }
}

bool WriteOutput(const std::string& fileName, std::string_view text, std::string& error) {
  if (fileName.empty() || fileName == "-") {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      error = Tr("cannot write to the standard output");
      return false;
    }
    return true;
  }
  // Without a commit QSaveFile drops what it wrote and the earlier file stays.
  QSaveFile file(QString::fromStdString(fileName));
  const auto size = static_cast<qint64>(text.size());
  if (file.open(QIODevice::WriteOnly) && file.write(text.data(), size) == size && file.commit())
    return true;
  error = FormatText(Tr("cannot write \"%1\": %2"), {fileName, file.errorString().toStdString()});
  return false;
}

std::string FormatDouble(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

void TCollectingReporter::ReportUnsolvable(int Variant, const std::string&) {
  Unsolved.push_back(Variant);
}

void TCollectingReporter::Report(TCalcReportKind Kind, const std::string& Message) {
  if (FirstMessage.empty()) FirstMessage = Message;
  if (Kind == ckRefused) Refused = true;
}

bool CalculateCircuit(const std::string& circuitName, TCircuit& circuit, TScales& scales,
                      TResults& results, TCollectingReporter& reporter) {
  MarkResultsMissing(results);
  if (Calculate(circuit, scales, results, reporter)) return true;
  PrintError(FormatText(Tr("%1: %2"), {circuitName, reporter.FirstMessage}));
  return false;
}

std::vector<bool> SolvedVariants(const std::string& circuitName, const TCircuit& circuit,
                                 const TCollectingReporter& reporter) {
  std::vector<bool> solved(static_cast<std::size_t>(circuit.VarCount) + 1, true);
  for (int v : reporter.Unsolved) {
    if (v < 0 || v > circuit.VarCount) continue;
    solved[v] = false;
    PrintError(
        FormatText(Tr("%1: Error in calculation! (variant %2)"), {circuitName, std::to_string(v)}));
  }
  return solved;
}

}  // namespace tlm::cli
