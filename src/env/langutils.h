#pragma once
// Start-up language choice: command-line options, the language configuration file and the
// system language, and the switch of the translation layer to the chosen language.
//
// Options begin with "-" or "--" and may be abbreviated to any prefix of their name; a value
// follows ":" or "=" (-lang:de, --lang=de, -l:de). "/" begins a path, never an option; a lone
// "--" ends the options.
//   -lang:CODE   language (first two characters); the configuration file is not read
//   -ini:PATH    where the language configuration file is (%NAME% expands the environment)
//   -portable    look for it beside the executable
#include <string>
#include <vector>

namespace tlm {

// The arguments after the program name. Until this is called they are read from
// /proc/self/cmdline.
void SetCommandLine(const std::vector<std::string>& args);
void SetCommandLine(int argc, const char* const* argv);
std::vector<std::string> CommandLine();

// Folder of the executable with a trailing "/", and its file name without extension.
std::string ProgramFolder();
std::string ProgramBaseName();

// The language configuration file as last settled by InitTranslation/ReadLanguageOptions.
std::string ConfigFile();
// The code chosen by the last InitTranslation ("en" before).
std::string LanguageCode();

// Settles the configuration file (name `cfgName`, or the program base name with ".cfg"; in
// `path`, or relative to the user's configuration folder when `path` is relative or empty),
// registers `domains` for resource strings, chooses the language and switches to it.
void InitTranslation(const std::string& path, const std::string& cfgName,
                     const std::vector<std::string>& domains);
void InitTranslation(const std::vector<std::string>& domains);

// Command line, else configuration file, else system language.
std::string GetLanguageCode();
// Language from the command line or the configuration file, empty when neither names one.
// Moves the configuration file as -ini/-portable say.
std::string ReadLanguageOptions();
// The language as gettext chooses it: the first of LC_ALL, LC_MESSAGES, LANG that is set
// names the locale; exactly C or POSIX (or none) gives "en", C.UTF-8 does not. Otherwise the first
// language of the colon-separated LANGUAGE list that has catalogs in `catalogFolder` (default:
// CatalogFolder()), or "en" when it comes first; then the locale's language.
std::string SystemLanguageCode(const std::string& catalogFolder = "");

// `arg` (without its "-") is a prefix of `name`, letter case ignored.
bool IsOption(const std::string& arg, const std::string& name);
// `arg` is "NAME:value" or "NAME=value" with NAME passing IsOption; then `arg` becomes value.
bool OptionValue(std::string& arg, const std::string& name);
// Replaces %NAME% by the environment variable NAME (nothing when it is not set).
std::string ExpandEnvVars(const std::string& text);

// The [section] key of an ini file as TIniFile reads it (in any encoding it reads), the file
// only read; empty when the file cannot be read or the section or key is missing.
std::string ReadIniValue(const std::string& fileName, const std::string& section,
                         const std::string& key);

}  // namespace tlm
