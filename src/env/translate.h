#pragma once
// Translation of user-visible texts through GNU gettext message catalogs.
// Every English literal shown to the user passes through one of these when it is shown;
// with English (or a language without catalogs) they return the text unchanged.
#include <string>
#include <vector>

namespace tlm {

// A text of the program's own ("default") domain.
std::string Tr(const char* text);
inline std::string Tr(const std::string& text) { return Tr(text.c_str()); }

// A text of a named domain ("dialogs", "units", "runtime").
std::string TrDomain(const char* domain, const char* text);
inline std::string TrDomain(const char* domain, const std::string& text) {
  return TrDomain(domain, text.c_str());
}

// A resource string: looked up in "default", then in the registered resource domains in
// the order of registration; the first translation found wins.
std::string TrResource(const char* text);
inline std::string TrResource(const std::string& text) { return TrResource(text.c_str()); }

// Registers a further domain for TrResource (ignored when already registered).
void AddResourceDomain(const std::string& domain);
const std::vector<std::string>& ResourceDomains();
void ClearResourceDomains();

// Switches the translation layer to a language code ("de"). Codes without catalogs, and
// anything that is not two ASCII letters, switch to English without complaint. Works under
// the C locale and without any installed locale of that language. `catalogFolder` overrides
// the folder holding <lang>/LC_MESSAGES/<domain>.mo. Returns true when catalogs are in use.
bool SwitchLanguage(const std::string& code, const std::string& catalogFolder = "");

// A lower-case two-letter code whose catalogs lie in `catalogFolder` (default: CatalogFolder()).
bool HasCatalogs(const std::string& code, const std::string& catalogFolder = "");

// The language in use: the lower-case code whose catalogs are active, or "en".
std::string CurrentLanguage();

// The LANGUAGE variable as the user set it: SwitchLanguage sets LANGUAGE for gettext, and
// this keeps the language choice from reading that back. Empty when it was not set.
std::string UserLanguageVariable();

// Folder of the catalogs beside the executable: <exe folder>/locale when it holds
// catalogs, else <exe folder>/../share/tallowmere/locale; empty when neither exists.
std::string CatalogFolder();
// The same rule for an executable in `exeFolder`.
std::string CatalogFolderFor(const std::string& exeFolder);

// Folder of the running executable, with a trailing "/".
std::string ExecutableFolder();

}  // namespace tlm
