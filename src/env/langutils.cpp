#include "env/langutils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "env/inifile.h"
#include "env/paths.h"
#include "env/textutils.h"
#include "env/translate.h"

namespace tlm {

namespace {

namespace fs = std::filesystem;

struct TLangState {
  // Unset until SetCommandLine is called; a set but empty list means a run without arguments and
  // keeps CommandLine from reading /proc.
  std::optional<std::vector<std::string>> args;
  std::string configFile;
  std::string languageCode = "en";
};

TLangState& State() {
  static TLangState state;
  return state;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "a/b/x.ini" -> "a/b/", "x.ini" -> "".
std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithExtension(const std::string& name, const std::string& ext) {
  const auto dot = name.rfind('.');
  // A leading dot belongs to the name: ".tool" becomes ".tool.cfg", while "a.b.ini" becomes
  // "a.b.cfg".
  if (dot == std::string::npos || dot == 0) return name + ext;
  return name.substr(0, dot) + ext;
}

std::string CurrentFolder() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ec ? std::string() : AddSeparator(cwd.string());
}

std::vector<std::string> ReadProcCommandLine() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  bool first = true;
  // The arguments are separated by NUL bytes, so blanks and empty arguments come through intact.
  // The first entry is the program name and is dropped; a file that cannot be opened gives an
  // empty list.
  while (std::getline(in, arg, '\0')) {
    if (!first) args.push_back(arg);
    first = false;
  }
  return args;
}

// Only these two make gettext pass over LANGUAGE; C.UTF-8, Debian's default in containers,
// honours it.
bool IsCLocaleValue(const std::string& v) { return v == "C" || v == "POSIX"; }

void ReplaceAllNoCase(std::string& text, const std::string& pattern, const std::string& value) {
  // An empty pattern would match at every position and the loop would not end.
  if (pattern.empty()) return;
  const std::string lowPattern = AsciiLower(pattern);
  std::size_t pos = 0;
  while (pos + pattern.size() <= text.size()) {
    if (AsciiLower(text.substr(pos, pattern.size())) == lowPattern) {
      text.replace(pos, pattern.size(), value);
      // Steps over the inserted value, so a value that contains the pattern is not expanded again
      // and the loop ends.
      pos += value.size();
    } else {
      ++pos;
    }
  }
}

}  // namespace

void SetCommandLine(const std::vector<std::string>& args) { State().args = args; }

void SetCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (argv[i]) args.emplace_back(argv[i]);
  }
  SetCommandLine(args);
}

std::vector<std::string> CommandLine() {
  if (State().args) return *State().args;
  return ReadProcCommandLine();
}

std::string ProgramFolder() { return ExecutableFolder(); }

std::string ProgramBaseName() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "tallowmere";
  return exe.stem().string();
}

std::string ConfigFile() { return State().configFile; }

std::string LanguageCode() { return State().languageCode; }

void InitTranslation(const std::string& path, const std::string& cfgName,
                     const std::vector<std::string>& domains) {
  const std::string name = cfgName.empty() ? ProgramBaseName() + ".cfg" : cfgName;
  const std::string folder = IsAbsolutePath(path) ? path : AddSeparator(UserAppDataFolder()) + path;
  // Must be stored before GetLanguageCode runs: ReadLanguageOptions takes the name, and for some
  // options the folder, from it.
  State().configFile = AddSeparator(folder) + name;
  for (const std::string& domain : domains) AddResourceDomain(domain);
  State().languageCode = GetLanguageCode();
  SwitchLanguage(State().languageCode);
}

void InitTranslation(const std::vector<std::string>& domains) { InitTranslation("", "", domains); }

std::string GetLanguageCode() {
  std::string code = ReadLanguageOptions();
  if (code.empty()) code = SystemLanguageCode();
  return code;
}

std::string ReadLanguageOptions() {
  std::string language;
  bool portable = false;
  std::string location;
  for (const std::string& param : CommandLine()) {
    if (param == "--") break;  // the rest are circuit names
    if (param.size() < 2 || param[0] != '-') continue;
    const std::string option = param.substr(param[1] == '-' ? 2 : 1);
    if (option.empty()) continue;
    std::string value = option;
    if (OptionValue(value, "lang")) {
      language = value.substr(0, 2);
    } else if (value = option; OptionValue(value, "ini")) {
      location = ExpandEnvVars(value);
    } else if (IsOption(option, "portable")) {
      portable = true;
      // The program folder only fills a gap: a non-empty -ini location stands whether it comes
      // before or after -portable.
      if (location.empty()) location = ProgramFolder();
    }
  }

  // A reference into the shared state, so the move also shows in ConfigFile(), even when -lang
  // makes reading the file needless.
  std::string& config = State().configFile;
  if (!location.empty()) {
    if (location.back() == '/') {
      config = location + NamePart(config);
    } else {
      // The file name in the location counts only with -portable. With "/home/u/app.cfg" stored,
      // -ini:/tmp/a.ini gives "/tmp/app.cfg", and together with -portable "/tmp/a.cfg".
      const std::string name =
          portable ? WithExtension(NamePart(location), ".cfg") : NamePart(config);
      const bool hasFolder = location.find('/') != std::string::npos;
      std::string folder;
      // A relative location starts at the program folder with -portable and at the current folder
      // otherwise; a bare name without -portable keeps the stored folder.
      if (IsAbsolutePath(location)) {
        folder = FolderPart(location);
      } else if (portable) {
        folder = ProgramFolder() + (hasFolder ? FolderPart(location) : std::string());
      } else {
        folder = hasFolder ? CurrentFolder() + FolderPart(location) : FolderPart(config);
      }
      config = AddSeparator(folder) + name;
    }
  }

  if (!language.empty()) return language;
  if (config.empty()) return {};
  std::string id = ReadIniValue(config, "Language", "LangID");
  // A hand-edited file may quote the value.
  if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') && id.back() == id.front())
    id = id.substr(1, id.size() - 2);
  // Cuts regional forms: "de_AT" gives "de". A missing file, section or key gives an empty text,
  // which sends GetLanguageCode on to the system language.
  return id.substr(0, 2);
}

std::string SystemLanguageCode(const std::string& catalogFolder) {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  const auto codeOf = [](const std::string& value) {
    // Accepts "de", "DE" or "de_DE.UTF-8"; "d" and "deu" give an empty text.
    if (value.size() < 2 || !IsAsciiLetter(value[0]) || !IsAsciiLetter(value[1]))
      return std::string();
    if (value.size() > 2 && IsAsciiLetter(value[2])) return std::string();  // not a two-letter code
    return AsciiLower(value.substr(0, 2));
  };
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = variable(name);
    if (!locale.empty()) break;
  }
  // Scripts set LC_ALL=C for English messages; LANGUAGE does not count then.
  if (locale.empty() || IsCLocaleValue(locale)) return "en";
  // LANGUAGE as the user set it, not as the translation layer set it for gettext.
  const std::string list = UserLanguageVariable();
  std::size_t start = 0;
  // With "fr:de" and catalogs for "de" alone, "fr" is passed over and "de" is returned. "en" needs
  // no catalogs, and empty or malformed entries are skipped.
  while (start <= list.size()) {
    auto end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string code = codeOf(list.substr(start, end - start));
    if (code == "en" || (!code.empty() && HasCatalogs(code, catalogFolder))) return code;
    start = end + 1;
  }
  const std::string code = codeOf(locale);
  return code.empty() ? "en" : code;
}

bool IsOption(const std::string& arg, const std::string& name) {
  // An empty name would be a prefix of every option: a bare "-" selects nothing.
  if (arg.empty() || arg.size() > name.size()) return false;
  // Compares with the name cut to the length of `arg`, so "l" and "LANG" both pass for "lang".
  return AsciiLower(arg) == AsciiLower(name.substr(0, arg.size()));
}

bool OptionValue(std::string& arg, const std::string& name) {
  // The first of either mark splits, so later ones stay in the value: "ini=/a:b" gives "/a:b".
  // `arg` changes only on success.
  const auto sep = arg.find_first_of(":=");
  if (sep == std::string::npos) return false;
  if (!IsOption(arg.substr(0, sep), name)) return false;
  arg = arg.substr(sep + 1);
  return true;
}

std::string ExpandEnvVars(const std::string& text) {
  std::string result = text;
  std::size_t pos = 0;
  while (true) {
    // Names are looked for in the original text, so a "%" brought in by a value opens no new name.
    // A "%" without a partner stays as it is, and "%%" disappears.
    const auto open = text.find('%', pos);
    if (open == std::string::npos) break;
    const auto close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    ReplaceAllNoCase(result, "%" + name + "%", value ? value : "");
    pos = close + 1;
  }
  return result;
}

std::string ReadIniValue(const std::string& fileName, const std::string& section,
                         const std::string& key) {
  TIniFile ini(fileName);
  std::string error;
  if (!ini.Load(error)) return {};
  return ini.ReadString(section, key, "");
}

}  // namespace tlm
