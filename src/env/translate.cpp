#include "env/translate.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tlm {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDomains[] = {"default", "dialogs", "units", "runtime"};

struct TTranslationState {
  bool active = false;
  std::string language = "en";
  std::vector<std::string> resourceDomains;
  // What the process had before the first switch, so that English can put it back.
  bool environmentSaved = false;
  std::optional<std::string> originalLanguageVar;
  std::optional<std::string> originalMessagesLocale;
};

TTranslationState& State() {
  static TTranslationState state;
  return state;
}

bool IsCLocaleName(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Makes glibc read its catalogs again: every successful setlocale call invalidates the
// translations it has cached, which a changed LANGUAGE variable alone does not.
void ReloadCatalogs() {
  if (const char* name = std::setlocale(LC_MESSAGES, nullptr)) {
    const std::string current = name;
    std::setlocale(LC_MESSAGES, current.c_str());
  }
}

// glibc ignores LANGUAGE while LC_MESSAGES is "C", and machines often have no locale of the
// chosen language installed; C.UTF-8 is always there and lets LANGUAGE pick the catalog.
// Checked on every lookup too, because a later setlocale(LC_ALL, "") (Qt does one when the
// application object is made) can bring "C" back.
void EnsureMessagesLocale() {
  if (!IsCLocaleName(std::setlocale(LC_MESSAGES, nullptr))) return;
  TTranslationState& s = State();
  if (!s.originalMessagesLocale) s.originalMessagesLocale = "C";
  for (const char* name : {"C.UTF-8", "C.utf8"}) {
    if (std::setlocale(LC_MESSAGES, name)) return;
  }
}

void SaveEnvironment() {
  TTranslationState& s = State();
  if (s.environmentSaved) return;
  if (const char* value = std::getenv("LANGUAGE")) s.originalLanguageVar = value;
  s.environmentSaved = true;
}

void RestoreEnvironment() {
  TTranslationState& s = State();
  if (!s.environmentSaved) return;
  if (s.originalLanguageVar) {
    setenv("LANGUAGE", s.originalLanguageVar->c_str(), 1);
  } else {
    unsetenv("LANGUAGE");
  }
  if (s.originalMessagesLocale) {
    std::setlocale(LC_MESSAGES, s.originalMessagesLocale->c_str());
    s.originalMessagesLocale.reset();
  }
  s.environmentSaved = false;
  s.originalLanguageVar.reset();
  ReloadCatalogs();
}

bool IsLanguageCode(const std::string& code) {
  if (code.size() != 2) return false;
  for (char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

std::string Lookup(const char* domain, const char* text) {
  if (text == nullptr) return {};
  // An empty message identifier would return the catalog header.
  if (*text == '\0' || !State().active) return text;
  EnsureMessagesLocale();
  return dgettext(domain, text);
}

}  // namespace

std::string Tr(const char* text) { return Lookup("default", text); }

std::string TrDomain(const char* domain, const char* text) {
  if (domain == nullptr || *domain == '\0') return Lookup("default", text);
  return Lookup(domain, text);
}

std::string TrResource(const char* text) {
  if (text == nullptr) return {};
  if (*text == '\0' || !State().active) return text;
  EnsureMessagesLocale();
  // dgettext hands back the identifier itself when a domain has no translation.
  const char* found = dgettext("default", text);
  if (found != text) return found;
  for (const std::string& domain : State().resourceDomains) {
    found = dgettext(domain.c_str(), text);
    if (found != text) return found;
  }
  return text;
}

void AddResourceDomain(const std::string& domain) {
  if (domain.empty() || domain == "default") return;
  auto& domains = State().resourceDomains;
  for (const std::string& d : domains) {
    if (d == domain) return;
  }
  domains.push_back(domain);
}

const std::vector<std::string>& ResourceDomains() { return State().resourceDomains; }

void ClearResourceDomains() { State().resourceDomains.clear(); }

bool SwitchLanguage(const std::string& code, const std::string& catalogFolder) {
  TTranslationState& s = State();
  std::string lang;
  for (char c : code) lang += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  const std::string folder = catalogFolder.empty() ? CatalogFolder() : catalogFolder;
  if (lang == "en" || !HasCatalogs(lang, folder)) {
    s.active = false;
    s.language = "en";
    RestoreEnvironment();
    return false;
  }
  for (const char* domain : kDomains) {
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
  }
  SaveEnvironment();
  setenv("LANGUAGE", lang.c_str(), 1);
  EnsureMessagesLocale();
  ReloadCatalogs();
  s.active = true;
  s.language = lang;
  return true;
}

bool HasCatalogs(const std::string& code, const std::string& catalogFolder) {
  const std::string folder = catalogFolder.empty() ? CatalogFolder() : catalogFolder;
  std::error_code ec;
  return IsLanguageCode(code) && !folder.empty() &&
         fs::is_regular_file(fs::path(folder) / code / "LC_MESSAGES" / "default.mo", ec);
}

std::string CurrentLanguage() { return State().language; }

std::string UserLanguageVariable() {
  const TTranslationState& s = State();
  const char* value = std::getenv("LANGUAGE");
  // Only the value this layer set stands for the saved one; anything else was set since.
  if (s.environmentSaved && s.active && value && s.language == value) {
    return s.originalLanguageVar.value_or(std::string());
  }
  return value ? value : std::string();
}

std::string ExecutableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string CatalogFolder() { return CatalogFolderFor(ExecutableFolder()); }

std::string CatalogFolderFor(const std::string& exeFolder) {
  if (exeFolder.empty()) return {};
  std::error_code ec;
  const fs::path beside = fs::path(exeFolder) / "locale";
  if (fs::is_directory(beside, ec)) return beside.string();
  const fs::path installed =
      (fs::path(exeFolder) / ".." / "share" / "tallowmere" / "locale").lexically_normal();
  if (fs::is_directory(installed, ec)) return installed.string();
  return {};
}

}  // namespace tlm
