#include "cli_support.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "env/translate.h"

namespace tlm::cli {

bool ParseCircuitArgs(const Args& args, TCircuitArgs& parsed, std::string& error) {
  parsed = TCircuitArgs{};
  bool haveOutput = false;
  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsDone && (arg == "--help" || arg == "-h")) {
      parsed.Help = true;
      return true;
    }
    if (!optionsDone && arg == "--") {
      optionsDone = true;
      continue;
    }
    if (!optionsDone && (arg == "-o" || arg == "--output")) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = FormatText(Tr("option \"%1\" needs a file name"), {arg});
        return false;
      }
      if (haveOutput) {
        error = Tr("only one output file can be given");
        return false;
      }
      parsed.Output = args[++i];
      haveOutput = true;
      continue;
    }
    if (!optionsDone && arg.rfind("--output=", 0) == 0) {
      if (haveOutput || arg.size() == 9) {
        error = haveOutput ? Tr("only one output file can be given")
                           : FormatText(Tr("option \"%1\" needs a file name"), {"--output"});
        return false;
      }
      parsed.Output = arg.substr(9);
      haveOutput = true;
      continue;
    }
    if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
      error = FormatText(Tr("unknown option \"%1\""), {arg});
      return false;
    }
    if (!parsed.Circuit.empty()) {
      error = FormatText(Tr("only one circuit file can be given, not also \"%1\""), {arg});
      return false;
    }
    if (arg.empty()) {
      error = Tr("the circuit file name is empty");
      return false;
    }
    parsed.Circuit = arg;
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

std::string FormatText(std::string pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const std::size_t k = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (k < args.size()) {
        out += *(args.begin() + k);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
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
  QSaveFile file(QString::fromStdString(fileName));
  const auto fail = [&] {
    error = FormatText(Tr("cannot write \"%1\": %2"), {fileName, file.errorString().toStdString()});
    file.cancelWriting();
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return fail();
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
    return fail();
  if (!file.commit()) {
    error = FormatText(Tr("cannot write \"%1\": %2"), {fileName, file.errorString().toStdString()});
    return false;
  }
  return true;
}

std::string FormatDouble(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

void TCollectingReporter::Report(TCalcReportKind Kind, const std::string& Message) {
  if (Kind == ckUnsolvable) return;  // the command finds the variant from the results
  if (FirstMessage.empty()) FirstMessage = Message;
  if (Kind == ckRefused) Refused = true;
  if (Kind == ckFault) Fault = true;
}

}  // namespace tlm::cli
