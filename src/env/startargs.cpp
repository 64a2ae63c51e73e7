#include "env/startargs.h"

#include <QCommandLineParser>
#include <QStringList>
#include <filesystem>
#include <system_error>

#include "env/langutils.h"
#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

// The folder part and the file name part of a name with a "/".
std::string CircuitInFolder(const std::string& folder, const std::string& name) {
  const auto slash = name.rfind(kPathSeparator);
  const std::string dir = name.substr(0, slash + 1);
  // A dot in a folder name ("./filter", "../x/filter") does not count as an extension.
  const std::string file = JoinFileName("", name.substr(slash + 1), "nwd");
  if (IsAbsolutePath(dir)) return dir + file;
  return AddSeparator(folder) + dir + file;
}

// The spelling the parser is given for an option: the language options in their long form
// ("-l:de" becomes "--lang=de", "-port" "--portable"), help and version in theirs; "" for an
// option this program does not know.
std::string CanonicalOption(const std::string& arg) {
  const std::string body = arg.substr(arg.size() > 1 && arg[1] == '-' ? 2 : 1);
  std::string value = body;
  if (OptionValue(value, "lang")) return "--lang=" + value;
  value = body;
  if (OptionValue(value, "ini")) return "--ini=" + value;
  if (IsOption(body, "portable")) return "--portable";
  if (body == "help" || body == "h") return "--help";
  if (body == "version") return "--version";
  return {};
}

QString Qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TStartArguments ParseStartArguments(const std::vector<std::string>& Args,
                                    const std::string& DataPath, const std::string& CurrentFolder) {
  TStartArguments result;
  QCommandLineParser parser;
  // "-lang=de" is the long option, not the letters l, a, n and g.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringLiteral("help"));
  const QCommandLineOption version(QStringLiteral("version"));
  const QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("CODE"));
  const QCommandLineOption ini(QStringLiteral("ini"), QString(), QStringLiteral("PATH"));
  const QCommandLineOption portable(QStringLiteral("portable"));
  parser.addOptions({help, version, lang, ini, portable});

  QStringList list{QStringLiteral("tallowmere")};
  bool namesOnly = false;
  for (const std::string& arg : Args) {
    if (arg.empty()) continue;
    if (namesOnly || arg.front() != '-') {
      list << Qs(arg);
    } else if (arg == "--") {
      namesOnly = true;
      list << Qs(arg);
    } else if (const std::string option = CanonicalOption(arg); !option.empty()) {
      list << Qs(option);
    } else {
      result.Unknown.push_back(arg);
    }
  }
  // Every option handed over is one of the parser's own, each with its value.
  if (!parser.parse(list)) result.Unknown.push_back(parser.errorText().toStdString());
  result.Help = parser.isSet(help);
  result.Version = parser.isSet(version);
  for (const QString& name : parser.positionalArguments()) {
    const std::string circuit = name.toStdString();
    if (circuit.find(kPathSeparator) != std::string::npos)
      result.Circuits.push_back(CircuitInFolder(CurrentFolder, circuit));
    else
      result.Circuits.push_back(JoinFileName(DataPath, circuit, "nwd"));
  }
  return result;
}

std::string UnknownOptionsText(const TStartArguments& Args, const std::string& Program) {
  if (Args.Unknown.empty()) return {};
  std::string text;
  for (const std::string& option : Args.Unknown)
    text += Program + ": " + FormatText(Tr("unknown option \"%1\""), {option}) + "\n";
  return text + Program + ": " + FormatText(Tr("try \"%1 --help\""), {Program}) + "\n";
}

std::string StartUsageText(const std::string& Program) {
  return FormatText(
      Tr("Usage: %1 [OPTIONS] [CIRCUIT.nwd]\n"
         "Calculation of frequency responses of linear circuits.\n"
         "\n"
         "Options (any prefix of a name will do; the value follows \":\" or \"=\"):\n"
         "  -lang:CODE    language of the user interface (de, en)\n"
         "  -ini:PATH     folder or file that sets where the language configuration\n"
         "                file is; %NAME% is replaced by the environment variable NAME\n"
         "  -portable     look for the language configuration file beside the program\n"
         "  --help        show this help and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "Qt's own options, such as -style fusion, come first.\n"),
      {Program});
}

std::string CurrentFolder() {
  std::error_code ec;
  const auto path = std::filesystem::current_path(ec);
  return ec ? std::string() : path.string();
}

}  // namespace tlm
