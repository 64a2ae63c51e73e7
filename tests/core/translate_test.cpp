/*
 * Switches the language and compares looked-up texts with the expected ones, in the program's own
 * catalogs and in a set made for the tests. SwitchLanguage picks the catalogs; Tr then looks in
 * the default domain, TrDomain in a named one and TrResource in default and the registered
 * domains, and a text that is not found comes back as given. Language, domains and environment
 * belong to the whole process, so the tests set what they depend on. The start-up path,
 * SetCommandLine and then InitTranslation, runs in child processes that report by exit code and
 * stderr.
 */
#include "env/translate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/env_guard.h"
#include "env/langutils.h"

namespace {

using tlm::test::EnvGuard;

class TranslateTest : public ::testing::Test {
 protected:
  EnvGuard env_{{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}};
};

TEST_F(TranslateTest, EnglishIsUnchanged) {
  // False means that no catalog is in use, which is the normal result for English and no error:
  // each lookup then gives back its own argument.
  ASSERT_FALSE(tlm::SwitchLanguage("en"));
  EXPECT_EQ(tlm::Tr("Error in calculation!"), "Error in calculation!");
  EXPECT_EQ(tlm::TrDomain("dialogs", "Cancel"), "Cancel");
  EXPECT_EQ(tlm::TrResource("fq-help-e.chm"), "fq-help-e.chm");
  EXPECT_EQ(tlm::CurrentLanguage(), "en");
}

TEST_F(TranslateTest, CatalogsAreFoundBesideTheExecutable) {
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::path(tlm::CatalogFolder()), fs::canonical(TALLOWMERE_BIN_DIR) / "locale");
}

// Installed, the program sits in <prefix>/bin and its catalogs in <prefix>/share/tallowmere.
TEST_F(TranslateTest, CatalogsBelowTheInstallPrefix) {
  namespace fs = std::filesystem;
  const fs::path prefix = fs::temp_directory_path() / ("tlm-prefix-" + std::to_string(::getpid()));
  fs::create_directories(prefix / "bin");
  // The slash at the end belongs to the argument: the last check expects this very string with
  // "locale" appended.
  const std::string bin = (prefix / "bin").string() + "/";
  // The checks add one folder at a time: with neither catalog folder the result is empty, then
  // share is found, and once bin/locale exists too it wins over share.
  EXPECT_EQ(tlm::CatalogFolderFor(bin), "");
  fs::create_directories(prefix / "share/tallowmere/locale");
  EXPECT_EQ(tlm::CatalogFolderFor(bin), (prefix / "share/tallowmere/locale").string());
  fs::create_directories(prefix / "bin/locale");
  EXPECT_EQ(tlm::CatalogFolderFor(bin), bin + "locale");
  fs::remove_all(prefix);
}

struct TGermanCase {
  const char* domain;
  const char* english;
  const char* german;
};

TEST_F(TranslateTest, GermanTextsInEveryDomain) {
  ASSERT_TRUE(tlm::SwitchLanguage("de"));
  EXPECT_EQ(tlm::CurrentLanguage(), "de");
  const TGermanCase cases[] = {
      {"default", "Bode plot", "Bode-Diagramm"},
      {"default", "Nyquist plot", "Ortskurve"},
      {"default", "Calculation of frequency responses %s ", "Berechnung von Frequenzgängen %s "},
      {"default", "Error in calculation!", "Fehler bei der Berechnung!"},
      {"default", "&Quit", "&Ende"},
      {"default", "Unit prefixes", "Einh.-Vors."},
      {"default", "Fixed value:", "Fester Wert:"},
      {"default", "Note:", "Anm.:"},
      {"default", "Directory for circuit files", "Verzeichnis mit den Schaltungs-Dateien"},
      {"default", "fq-help-e.chm", "fq-help-d.chm"},
      {"default", "File \"%s\" not found!", "Datei \"%s\" nicht gefunden!"},
      {"default", " No printer installed", " Kein Drucker installiert"},
      {"dialogs", "Cancel", "Abbrechen"},
      {"dialogs", "Edit text", "Text bearbeiten"},
      {"dialogs", "Directory not found:\r\n%s!", "Verzeichnis nicht gefunden:\r\n%s!"},
      {"units", "Format error: ", "Formatfehler: "},
      {"runtime", "Warning", "Warnung"},
      {"runtime", "Confirm", "Bestätigen"},
      {"runtime", "&Yes", "&Ja"},
      {"runtime", "&No", "&Nein"},
  };
  for (const TGermanCase& c : cases) {
    EXPECT_EQ(tlm::TrDomain(c.domain, c.english), c.german) << c.domain << ": " << c.english;
  }
  // Texts outside the catalogs, and the empty text (whose lookup would give the header).
  EXPECT_EQ(tlm::Tr("Tallowmere"), "Tallowmere");
  EXPECT_EQ(tlm::Tr(""), "");
  EXPECT_EQ(tlm::TrResource(""), "");
  EXPECT_EQ(tlm::Tr(nullptr), "");
  // A text of one domain is not found in another.
  EXPECT_EQ(tlm::TrDomain("dialogs", "Bode plot"), "Bode plot");
}

// English, languages without catalogs and codes that are no language codes all leave the
// English texts, also when the environment asks gettext for German.
TEST_F(TranslateTest, LanguagesWithoutCatalogsStayEnglish) {
  setenv("LANGUAGE", "de", 1);
  // A code with a region, "de_DE", is refused rather than shortened to "de". After a refusal
  // CurrentLanguage gives "en", not the code asked for.
  for (const char* code : {"en", "EN", "fr", "english", "", "d", "..", "d/", "de_DE"}) {
    EXPECT_FALSE(tlm::SwitchLanguage(code)) << code;
    EXPECT_EQ(tlm::CurrentLanguage(), "en") << code;
    EXPECT_EQ(tlm::Tr("Bode plot"), "Bode plot") << code;
    EXPECT_EQ(tlm::TrDomain("runtime", "&Yes"), "&Yes") << code;
  }
}

TEST_F(TranslateTest, SwitchingBackToEnglishRestoresTheEnvironment) {
  // Unset at the start, the variable must be unset again at the end; an empty string left behind
  // would fail the nullptr check.
  unsetenv("LANGUAGE");
  ASSERT_TRUE(tlm::SwitchLanguage("DE"));  // letter case of the code does not matter
  EXPECT_STREQ(std::getenv("LANGUAGE"), "de");
  EXPECT_EQ(tlm::Tr("Bode plot"), "Bode-Diagramm");
  tlm::SwitchLanguage("en");
  EXPECT_EQ(std::getenv("LANGUAGE"), nullptr);
  EXPECT_EQ(tlm::Tr("Bode plot"), "Bode plot");
}

TEST_F(TranslateTest, CatalogFolderWithoutTheLanguageStaysEnglish) {
  EXPECT_FALSE(tlm::SwitchLanguage("de", TALLOWMERE_TEST_CATALOGS));
  EXPECT_FALSE(tlm::SwitchLanguage("de", "/nonexistent/locale"));
  EXPECT_EQ(tlm::Tr("Bode plot"), "Bode plot");
}

// Resource strings: default first, then the registered domains in registration order; a
// domain that was not registered is not consulted.
TEST_F(TranslateTest, ResourceLookupOrder) {
  // The list of domains outlives a test, so it is emptied before and after use.
  tlm::ClearResourceDomains();
  // In the catalogs of "xx" a translation ends with the name of its domain, so each result shows
  // where it was found.
  ASSERT_TRUE(tlm::SwitchLanguage("xx", TALLOWMERE_TEST_CATALOGS));
  EXPECT_EQ(tlm::TrResource("Everywhere"), "Everywhere (default)");
  EXPECT_EQ(tlm::TrResource("Units only"), "Units only");

  tlm::AddResourceDomain("runtime");
  tlm::AddResourceDomain("units");
  tlm::AddResourceDomain("runtime");  // registering twice keeps the first place
  ASSERT_EQ(tlm::ResourceDomains(), (std::vector<std::string>{"runtime", "units"}));
  EXPECT_EQ(tlm::TrResource("Everywhere"), "Everywhere (default)");
  EXPECT_EQ(tlm::TrResource("Default only"), "Default only (default)");
  // Both domains have this text: runtime was registered first and wins here, while units wins once
  // the order is turned round below.
  EXPECT_EQ(tlm::TrResource("Runtime and units"), "Runtime and units (runtime)");
  EXPECT_EQ(tlm::TrResource("Units only"), "Units only (units)");
  EXPECT_EQ(tlm::TrResource("Nowhere"), "Nowhere");
  // Tr and TrDomain stay in their one domain.
  EXPECT_EQ(tlm::Tr("Units only"), "Units only");
  EXPECT_EQ(tlm::TrDomain("units", "Everywhere"), "Everywhere (units)");

  tlm::ClearResourceDomains();
  tlm::AddResourceDomain("units");
  tlm::AddResourceDomain("runtime");
  EXPECT_EQ(tlm::TrResource("Runtime and units"), "Runtime and units (units)");
  tlm::ClearResourceDomains();
}

TEST_F(TranslateTest, GermanResourceStrings) {
  // Registered before the switch here but after it in the test above: the lookup must work in
  // either order.
  tlm::ClearResourceDomains();
  tlm::AddResourceDomain("runtime");
  tlm::AddResourceDomain("units");
  ASSERT_TRUE(tlm::SwitchLanguage("de"));
  EXPECT_EQ(tlm::TrResource("fq-help-e.chm"), "fq-help-d.chm");
  EXPECT_EQ(tlm::TrResource("Multiple use of nodes!"), "Mehrfache Verwendung von Knoten!");
  EXPECT_EQ(tlm::TrResource("Warning"), "Warnung");
  EXPECT_EQ(tlm::TrResource("Format error: "), "Formatfehler: ");
  tlm::ClearResourceDomains();
}

// The language switch in a child process whose environment is a plain C one, as on a
// machine without any German locale: the chosen language must still take effect.
void ClearLocaleEnvironment() {
  // These variables take precedence over LANG, so they must go before LANG=C can decide. gettext
  // ignores LANGUAGE while the messages locale is C, which makes this the hard case for a language
  // switch.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"}) unsetenv(name);
  setenv("LANG", "C", 1);
  std::setlocale(LC_ALL, "");
}

[[noreturn]] void ExitWith(bool ok, const std::string& what) {
  // The text goes to stderr because EXPECT_EXIT matches its pattern there. std::_Exit runs no exit
  // handlers and need not flush streams, so the flush comes first.
  std::fprintf(stderr, "%s\n", what.c_str());
  std::fflush(stderr);
  std::_Exit(ok ? 0 : 1);
}

void RunGermanUnderCLocale() {
  ClearLocaleEnvironment();
  tlm::SetCommandLine({"circuit.nwd", "-lang:de"});
  tlm::InitTranslation({"runtime", "units"});
  // The language is checked before any text, so that an option not recognised is reported apart
  // from a catalog not found. ExitWith does not return: the first failed check ends the child.
  if (tlm::LanguageCode() != "de") ExitWith(false, "language " + tlm::LanguageCode());
  std::string text = tlm::Tr("Error in calculation!");
  if (text != "Fehler bei der Berechnung!") ExitWith(false, "default: " + text);
  text = tlm::TrResource("fq-help-e.chm");
  if (text != "fq-help-d.chm") ExitWith(false, "resource: " + text);
  // The application object sets the locale from the environment once more.
  std::setlocale(LC_ALL, "");
  text = tlm::TrDomain("runtime", "Confirm");
  if (text != "Bestätigen") ExitWith(false, "after setlocale: " + text);
  ExitWith(true, "German under C");
}

void RunEnglishUnderCLocale(const char* option) {
  ClearLocaleEnvironment();
  // Set after the clearing, which would remove it again: the option must win over an environment
  // that asks for German.
  setenv("LANGUAGE", "de", 1);
  tlm::SetCommandLine({option});
  tlm::InitTranslation({"runtime", "units"});
  const std::string text = tlm::Tr("Error in calculation!");
  if (text != "Error in calculation!") ExitWith(false, std::string(option) + ": " + text);
  ExitWith(true, "English under C");
}

TEST(TranslateDeathTest, GermanUnderPlainCLocale) {
  // EXPECT_EXIT runs the function in a child process, so its locale, environment and command line
  // do not reach the other tests.
  EXPECT_EXIT(RunGermanUnderCLocale(), ::testing::ExitedWithCode(0), "German under C");
}

TEST(TranslateDeathTest, EnglishAndFrenchUnderPlainCLocale) {
  EXPECT_EXIT(RunEnglishUnderCLocale("-lang:English"), ::testing::ExitedWithCode(0),
              "English under C");
  EXPECT_EXIT(RunEnglishUnderCLocale("-lang:fr"), ::testing::ExitedWithCode(0), "English under C");
}

}  // namespace
