/*
 * Checks how a program start turns its arguments, environment and configuration file into a
 * language and a configuration path. Helpers that need no start-up are driven straight from tables
 * of cases. The start-up itself runs through a fixture: it prepares a private environment, hands
 * arguments to SetCommandLine, lets InitTranslation choose, and then reads LanguageCode,
 * ConfigFile or Tr. Command line, texts and environment variables belong to the whole process, so
 * the order of these steps matters and what a test changes is put back afterwards.
 */
#include "env/langutils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "core/env_guard.h"
#include "core/file_bytes.h"
#include "env/inifile.h"
#include "env/translate.h"

namespace {

namespace fs = std::filesystem;
using tlm::test::EnvGuard;
using tlm::test::SetEnv;

TEST(LangUtils, IsOptionTakesAnyPrefixWithoutLetterCase) {
  // "pot" leaves the name at its third letter and "portablex" is longer than the name, so both
  // fail. The empty text is refused although it begins every name.
  struct {
    const char* arg;
    const char* name;
    bool expected;
  } cases[] = {
      {"p", "portable", true},          {"port", "portable", true},
      {"portable", "portable", true},   {"PORT", "portable", true},
      {"portablex", "portable", false}, {"pot", "portable", false},
      {"", "portable", false},          {"L", "lang", true},
  };
  for (const auto& c : cases) EXPECT_EQ(tlm::IsOption(c.arg, c.name), c.expected) << c.arg;
}

TEST(LangUtils, OptionValueSplitsAtColonOrEquals) {
  // The first separator of either kind splits, and later ones belong to the value:
  // "ini:/a=b/x.ini" gives "/a=b/x.ini". An empty value, as in "lang:", still counts as a match,
  // while an empty name does not.
  struct {
    const char* arg;
    const char* name;
    bool expected;
    const char* rest;
  } cases[] = {
      {"lang:de", "lang", true, "de"},
      {"l=de", "lang", true, "de"},
      {"LANG:de", "lang", true, "de"},
      {"lang:", "lang", true, ""},
      {"lang", "lang", false, "lang"},
      {"x:de", "lang", false, "x:de"},
      {":de", "lang", false, ":de"},
      {"ini:/a=b/x.ini", "ini", true, "/a=b/x.ini"},
      {"ini=/a:b/x.ini", "ini", true, "/a:b/x.ini"},
  };
  for (const auto& c : cases) {
    // OptionValue changes its argument in place, so it gets a copy. On a match the copy holds the
    // value, otherwise it must come back unchanged.
    std::string arg = c.arg;
    EXPECT_EQ(tlm::OptionValue(arg, c.name), c.expected) << c.arg;
    EXPECT_EQ(arg, c.rest) << c.arg;
  }
}

TEST(LangUtils, ExpandEnvVars) {
  EnvGuard env({"TLM_A", "TLM_UNSET"});
  // The value starts with a slash, so "/x/%tlm_a%" becomes "/x//alpha": the replacement is purely
  // textual and doubled slashes stay.
  setenv("TLM_A", "/alpha", 1);
  unsetenv("TLM_UNSET");
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"%TLM_A%/sub/x.ini", "/alpha/sub/x.ini"},
      {"%TLM_A%%TLM_A%", "/alpha/alpha"},
      {"%TLM_A%/x/%tlm_a%", "/alpha/x//alpha"},  // every occurrence, letter case ignored
      {"a%TLM_UNSET%b", "ab"},
      {"50%", "50%"},
      {"%TLM_A%/100%/x", "/alpha/100%/x"},  // the unpaired "%" keeps the rest unchanged
      {"x%TLM_A", "x%TLM_A"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tlm::ExpandEnvVars(c.text), c.expected) << c.text;
}

TEST(LangUtils, SystemLanguageCodeFollowsGettext) {
  EnvGuard env({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
  // Catalogs for German only.
  const fs::path catalogs =
      fs::temp_directory_path() / ("tlm-syslang-" + std::to_string(::getpid()));
  fs::create_directories(catalogs / "de" / "LC_MESSAGES");
  // An empty default.mo is enough for German to count as having catalogs. Without it, "fr:de"
  // under it_IT would find no language and end at "it".
  tlm::test::WriteAll(catalogs / "de" / "LC_MESSAGES" / "default.mo", "");
  // nullptr removes a variable, while "" leaves it set but empty; the first two rows expect the
  // same treatment for both.
  struct {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {"", "", "", "de_AT", "de"},  // empty counts as not set
      // The first that is set names the locale; C or POSIX means English, LANGUAGE unread.
      {nullptr, "C", nullptr, "de_DE.UTF-8", "en"},
      {"de", "C", nullptr, "de_DE.UTF-8", "en"},
      {nullptr, nullptr, "C", "de_DE.UTF-8", "en"},
      {"de", nullptr, nullptr, "POSIX", "en"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
      {"de", nullptr, nullptr, nullptr, "en"},
      // Only exactly C and POSIX pass over LANGUAGE; C.UTF-8 honours it.
      {"de", nullptr, nullptr, "C.UTF-8", "de"},
      {"de", "C.utf8", nullptr, "C", "de"},
      {"de", nullptr, "C", "C.UTF-8", "en"},
      {"de", nullptr, nullptr, "C@euro", "de"},
      {nullptr, "POSIX", "de_DE", "it_IT", "en"},
      {nullptr, nullptr, "he_IL.UTF-8", "de_DE", "he"},
      {nullptr, "de_CH.UTF-8", "it_IT", "fr_FR", "de"},
      // LANGUAGE: its first language with catalogs wins, English always has its texts.
      {"fr:de", nullptr, nullptr, "it_IT.UTF-8", "de"},
      {"fr:de_AT:en", nullptr, nullptr, "it_IT.UTF-8", "de"},
      {"en:de", nullptr, nullptr, "de_DE.UTF-8", "en"},
      {"fr:it", nullptr, nullptr, "de_DE.UTF-8", "de"},  // none: the locale's language
      {"::DE", nullptr, nullptr, "fr_FR", "de"},
      {"x1:deu:de", nullptr, nullptr, "fr_FR", "de"},
      {nullptr, nullptr, nullptr, "1x", "en"},
  };
  for (const auto& c : cases) {
    // All four variables are set or removed for each case, so nothing is carried over from the
    // previous row or from the machine's own settings.
    SetEnv("LANGUAGE", c.language);
    SetEnv("LC_ALL", c.lcAll);
    SetEnv("LC_MESSAGES", c.lcMessages);
    SetEnv("LANG", c.lang);
    // The expected code need not have catalogs: he_IL gives "he" although the folder holds only
    // German. Catalogs decide only among the entries of LANGUAGE.
    EXPECT_EQ(tlm::SystemLanguageCode(catalogs.string()), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
  std::error_code ec;
  fs::remove_all(catalogs, ec);
}

// glibc's own gettext, asked for a text of the program's real German catalog under the same
// variables, must answer in the language that the start-up chooses. Only locales that the
// machine has take part: where setlocale fails, glibc stays in "C" and reads no LANGUAGE.
TEST(LangUtils, SystemLanguageCodeAgreesWithGlibc) {
  if (std::system("command -v gettext >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the gettext program is not installed";
  const std::string catalogs = std::string(TALLOWMERE_BIN_DIR) + "/locale";
  // Without the German catalog gettext could only return the English text, and the comparison
  // would say nothing about the choice of language.
  ASSERT_TRUE(tlm::HasCatalogs("de", catalogs));
  EnvGuard env({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
  struct {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
  } cases[] = {
      {"de", nullptr, nullptr, "C.UTF-8"},
      {"de", nullptr, nullptr, "C"},
      {"de", nullptr, nullptr, "POSIX"},
      {"de", nullptr, nullptr, nullptr},
      {"de", "C", nullptr, "C.UTF-8"},
      {"de", "C.UTF-8", nullptr, "C"},
      {"de", nullptr, "C", "C.UTF-8"},
      {"de", nullptr, "C.UTF-8", "C"},
      {"fr:de", nullptr, nullptr, "C.UTF-8"},
      {nullptr, nullptr, nullptr, "C.UTF-8"},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8"},
      {"de", nullptr, nullptr, "en_US.UTF-8"},
      {"de", "en_GB.UTF-8", nullptr, "C"},
  };
  int compared = 0;
  for (const auto& c : cases) {
    // newlocale tries a name without changing the locale of the process, so one case cannot
    // influence the next. An unset variable needs no locale and passes.
    const auto installed = [](const char* name) {
      if (name == nullptr) return true;
      const locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
      if (l != static_cast<locale_t>(nullptr)) freelocale(l);
      return l != static_cast<locale_t>(nullptr);
    };
    if (!installed(c.lcAll) || !installed(c.lcMessages) || !installed(c.lang)) continue;
    // env -i empties the child's environment, so gettext sees only the catalog folder and the
    // variables added below. The quotes keep a path with spaces in one piece.
    std::string command = "env -i TEXTDOMAINDIR='" + catalogs + "'";
    // Each variable goes both into this process, where SystemLanguageCode reads it, and into the
    // child's command line, so both sides decide from the same values. The first element spells
    // out std::pair because the type of the list is deduced from it.
    for (const auto& [name, value] : {std::pair{"LANGUAGE", c.language},
                                      {"LC_ALL", c.lcAll},
                                      {"LC_MESSAGES", c.lcMessages},
                                      {"LANG", c.lang}}) {
      SetEnv(name, value);
      if (value) command += std::string(" ") + name + "=" + value;
    }
    command += " gettext -d default 'Bode plot'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::string answer;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) answer += buffer;
    // The output has been read to its end before the pipe is closed. A status other than 0 means
    // that gettext did not run properly, and its answer must not be taken for English.
    ASSERT_EQ(pclose(pipe), 0) << command;
    // gettext adds no newline here, so the whole answer can be compared. Anything but the German
    // text counts as English.
    const std::string glibc = answer == "Bode-Diagramm" ? "de" : "en";
    EXPECT_EQ(tlm::SystemLanguageCode(catalogs), glibc) << command << " answered " << answer;
    ++compared;
  }
  // Ten of the 13 cases name only C, POSIX or C.UTF-8. The three with de_DE, en_US and en_GB may
  // drop out on a machine without these locales, but a lack of C.UTF-8 fails the test instead of
  // passing with little compared.
  EXPECT_GE(compared, 10);
}

// The start-up choice with a private configuration folder and an English system.
class LanguageChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With these three removed, LANG alone names the system's language, and "C" makes it English.
    // A result of "de" then has to come from the arguments or the configuration file.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
    setenv("LANG", "C", 1);
    // Process number and test name keep the folders of tests apart, also when several test
    // processes run at once.
    configHome_ = fs::temp_directory_path() /
                  ("tlm-lang-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(configHome_);
    setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    // Paths are compared as text, so the folder carries its closing slash.
    appData_ = configHome_.string() + "/";
    base_ = tlm::ProgramBaseName();
    folder_ = tlm::ProgramFolder();
  }
  void TearDown() override {
    // The arguments outlive the fixture inside the program's own state, so they are emptied for
    // the tests that follow.
    tlm::SetCommandLine(std::vector<std::string>{});
    std::error_code ec;
    fs::remove_all(configHome_, ec);
  }

  // An output stream creates no folders, so the parent comes first. An existing file is replaced
  // whole, which lets a loop write one name again and again.
  void WriteFile(const std::string& name, const std::string& content) {
    fs::create_directories(fs::path(name).parent_path());
    tlm::test::WriteAll(name, content);
  }

  // The arguments must be in place before InitTranslation, which chooses by them. The code
  // returned is the chosen language, even one without texts: "fr" stays "fr" while the texts are
  // English.
  std::string Choose(const std::vector<std::string>& args) {
    tlm::SetCommandLine(args);
    tlm::InitTranslation({"runtime", "units"});
    return tlm::LanguageCode();
  }

  // As a member it saves the variables before SetUp changes them and restores them after TearDown.
  // A test that changes another variable needs a guard of its own.
  EnvGuard env_{{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_CONFIG_HOME", "TLM_CONF"}};
  fs::path configHome_;
  std::string appData_;
  std::string base_;
  std::string folder_;
};

TEST_F(LanguageChoiceTest, OptionSpellings) {
  // The code is the first two letters of the value with their case kept: "deutsch" gives "de" and
  // "English" gives "En". That capital also tells a chosen English from the "en" of the system.
  struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"-lang:de"}, "de"},
      {{"--lang=de"}, "de"},
      {{"-l:de"}, "de"},
      {{"-LANG:de"}, "de"},
      {{"--l=deutsch"}, "de"},
      {{"-lang:English"}, "En"},
      {{"-lang:fr", "-lang:de"}, "de"},  // the last one wins
      {{"-x:de"}, "en"},
      {{"/lang:de"}, "en"},  // a path, not an option
      {{"lang:de"}, "en"},
      {{"-", "-:de"}, "en"},
      {{"--", "-lang:de"}, "en"},  // after "--" a circuit name
      {{"circuit.nwd"}, "en"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    const std::string label = c.args.empty() ? std::string("(none)") : c.args.front();
    EXPECT_EQ(Choose(c.args), c.expected) << label;
    // None of these arguments moves the configuration file, not even a circuit name or an unknown
    // option.
    EXPECT_EQ(tlm::ConfigFile(), appData_ + base_ + ".cfg") << label;
  }
}

TEST_F(LanguageChoiceTest, ChosenLanguageSwitchesTheTexts) {
  Choose({"-lang:de"});
  EXPECT_EQ(tlm::Tr("Bode plot"), "Bode-Diagramm");
  Choose({"-lang:English"});
  EXPECT_EQ(tlm::Tr("Bode plot"), "Bode plot");
  Choose({"-lang:fr"});
  EXPECT_EQ(tlm::Tr("Bode plot"), "Bode plot");
  // LanguageCode keeps the language asked for, while CurrentLanguage names the one whose texts are
  // in use.
  EXPECT_EQ(tlm::CurrentLanguage(), "en");
}

TEST_F(LanguageChoiceTest, ConfigurationFileLocations) {
  setenv("TLM_CONF", "/srv/conf", 1);
  const std::string cwd = fs::current_path().string() + "/";
  // Without -portable only the folder of -ini counts and the file keeps the program's name:
  // /conf/x.ini leads to /conf/ plus base_ plus ".cfg". With -portable the name counts too, giving
  // /conf/x.cfg, and a relative path starts at the program's folder. Otherwise "sub/x.ini" starts
  // at the current folder, and a bare "x.ini" names no folder and changes nothing. The order of
  // the two options does not matter, and the last -ini wins.
  struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, appData_ + base_ + ".cfg"},
      {{"-portable"}, folder_ + base_ + ".cfg"},
      {{"-p"}, folder_ + base_ + ".cfg"},
      {{"-ini:/conf/x.ini"}, "/conf/" + base_ + ".cfg"},
      {{"-ini:/conf/x.ini", "-portable"}, "/conf/x.cfg"},
      {{"-ini:x.ini", "-portable"}, folder_ + "x.cfg"},
      {{"-ini:sub/x.ini", "-portable"}, folder_ + "sub/x.cfg"},
      {{"-ini:/conf/"}, "/conf/" + base_ + ".cfg"},
      {{"-ini:%TLM_CONF%/sub/x.ini"}, "/srv/conf/sub/" + base_ + ".cfg"},
      {{"--ini=/conf/x.ini", "--port"}, "/conf/x.cfg"},
      {{"-portable", "-ini:/conf/x.ini"}, "/conf/x.cfg"},
      {{"-ini:/a/x.ini", "-ini:/b/y.ini"}, "/b/" + base_ + ".cfg"},
      {{"-ini:x.ini"}, appData_ + base_ + ".cfg"},
      {{"-ini:sub/x.ini"}, cwd + "sub/" + base_ + ".cfg"},
      {{"-ini:"}, appData_ + base_ + ".cfg"},
  };
  for (const auto& c : cases) {
    Choose(c.args);
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    EXPECT_EQ(tlm::ConfigFile(), c.expected) << label;
  }
}

TEST_F(LanguageChoiceTest, HomeConfigFolderWithoutXdgVariable) {
  // HOME is not among the variables that the fixture saves.
  EnvGuard home({"HOME"});
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/someone", 1);
  Choose({});
  EXPECT_EQ(tlm::ConfigFile(), "/home/someone/.config/" + base_ + ".cfg");
  // The XDG rules accept absolute paths only, so a relative one counts as not set and the folder
  // under HOME is used again.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  Choose({});
  EXPECT_EQ(tlm::ConfigFile(), "/home/someone/.config/" + base_ + ".cfg");
}

TEST_F(LanguageChoiceTest, ConfigurationFileContents) {
  const std::string cfg = appData_ + base_ + ".cfg";
  // Only LangID inside [Language] counts, with letter case, surrounding spaces and quotes ignored:
  // "  langid = Deutsch \r\n" is read as "Deutsch" and gives "De". A missing or empty value leaves
  // the choice to the system, here "en".
  struct {
    const char* content;
    const char* expected;
  } cases[] = {
      {"[Language]\nLangID=deutsch\n", "de"},
      {"\xEF\xBB\xBF[language]\r\n  langid = Deutsch \r\n", "De"},
      {"[Other]\nLangID=de\n[Language]\nLangID=fr\n", "fr"},
      {"[Other]\nLangID=de\n", "en"},
      {"[Language]\nLangID=\n", "en"},
      {"[Language]\n; LangID=de\nName=de\n", "en"},
      {"LangID=de\n", "en"},
      {"", "en"},
      {"[Language]\nLangID=\"de\"\n", "de"},
  };
  for (const auto& c : cases) {
    WriteFile(cfg, c.content);
    EXPECT_EQ(Choose({}), c.expected) << c.content;
  }
  // The last row left a different content behind, and the comparison at the end needs exactly
  // these bytes.
  WriteFile(cfg, "[Language]\nLangID=deutsch\n");
  Choose({});
  EXPECT_EQ(tlm::Tr("Nyquist plot"), "Ortskurve");
  // The command line wins over the file; the file is only read, never written.
  EXPECT_EQ(Choose({"-lang:en"}), "en");
  EXPECT_EQ(tlm::Tr("Nyquist plot"), "Nyquist plot");
  EXPECT_EQ(tlm::test::ReadAll(cfg), "[Language]\nLangID=deutsch\n");
}

// The program's own ini files and the language file share one reader: whatever encoding
// TIniFile writes a file in, the language it names is chosen.
TEST_F(LanguageChoiceTest, ConfigurationWrittenByTheIniFileReadsInEveryEncoding) {
  using tlm::TIniEncoding;
  const std::string cfg = appData_ + base_ + ".cfg";
  for (TIniEncoding encoding :
       {TIniEncoding::ieUtf8, TIniEncoding::ieUtf8Bom, TIniEncoding::ieUtf16LE,
        TIniEncoding::ieUtf16BE, TIniEncoding::ieWindows1252}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    // From the second round on, the file of the previous round is still there in another encoding,
    // and UpdateFile has to replace it.
    tlm::TIniFile ini(cfg);
    ini.SetEncoding(encoding);
    ini.WriteString("Language", "LangID", "deutsch");
    std::string error;
    ASSERT_TRUE(ini.UpdateFile(error)) << error;
    // The system is English, so "de" shows that the file was found and decoded; an unreadable one
    // would give "en".
    EXPECT_EQ(Choose({}), "de");
  }
}

TEST_F(LanguageChoiceTest, ConfigurationFileElsewhere) {
  // The two files name different languages, so the code returned tells which of them was read.
  WriteFile(configHome_.string() + "/conf/" + base_ + ".cfg", "[Language]\nLangID=de\n");
  WriteFile(configHome_.string() + "/conf/x.cfg", "[Language]\nLangID=fr\n");
  EXPECT_EQ(Choose({"-ini:" + configHome_.string() + "/conf/x.ini"}), "de");
  EXPECT_EQ(Choose({"-ini:" + configHome_.string() + "/conf/x.ini", "-portable"}), "fr");
  EXPECT_EQ(Choose({"-ini:" + configHome_.string() + "/conf/"}), "de");
  // A missing file, or a folder in place of the file, counts as no configuration.
  EXPECT_EQ(Choose({"-ini:" + configHome_.string() + "/conf", "-portable"}), "en");
  // Linux opens a folder for reading like a file and fails only at the read, so a successful open
  // does not prove that there is a configuration.
  fs::create_directories(configHome_ / "dir" / (base_ + ".cfg"));
  EXPECT_EQ(Choose({"-ini:" + configHome_.string() + "/dir/"}), "en");
}

// A named pipe where the file should be: no configuration, and no wait for a writer.
TEST_F(LanguageChoiceTest, PipeInPlaceOfTheFileIsNoConfiguration) {
  const std::string pipe = appData_ + base_ + ".cfg";
  // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
  // does here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The read runs on its own thread so that the wait can time out. Without launch::async it could
  // be deferred, and wait_for would then return at once with nothing started.
  auto read =
      std::async(std::launch::async, [&] { return tlm::ReadIniValue(pipe, "Language", "LangID"); });
  if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Let the reader go, so that the test ends with its failure instead of hanging.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing succeeds only while a reader is there. It releases the
    // waiting reader, and closing it again gives that reader the end of the file, so get() below
    // returns.
    if (fd >= 0) ::close(fd);
    ADD_FAILURE() << "reading the pipe waited for a writer";
  }
  EXPECT_EQ(read.get(), "");
}

TEST_F(LanguageChoiceTest, MissingConfigurationFallsBackToTheSystem) {
  // No configuration file is written, so LANG alone decides. Only the name is looked at, and the
  // machine need not have the locale.
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(Choose({}), "de");
  setenv("LANG", "he_IL.UTF-8", 1);  // a language without catalogs: English texts
  EXPECT_EQ(Choose({}), "he");
  EXPECT_EQ(tlm::Tr("Bode plot"), "Bode plot");
}

TEST(LangUtils, ProgramLocation) {
  // canonical resolves symbolic links and leaves no closing slash, so the program's folder must be
  // free of links and end in exactly one slash.
  EXPECT_EQ(tlm::ProgramFolder(), fs::canonical(TALLOWMERE_BIN_DIR).string() + "/");
  // This is the name of the test program itself, so renaming the build target means changing it
  // here too.
  EXPECT_EQ(tlm::ProgramBaseName(), "tallowmere_core_tests");
}

}  // namespace
