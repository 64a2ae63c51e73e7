/*
 * Checks how settings are found, loaded and saved, how a window place is restored on the screens
 * at hand, how a printer is chosen, and how start arguments are sorted into options and circuit
 * names. The settings tests use real files below a temporary folder: a location is asked for
 * first, then passed to the load and save calls, and asked for again once the files have changed.
 * They share the process environment, which is redirected before each of them. The remaining tests
 * pass plain values in and compare results, except that the option texts also depend on the
 * language currently switched on.
 */
#include "persistence/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/env_guard.h"
#include "core/file_bytes.h"
#include "env/startargs.h"
#include "env/translate.h"

namespace {

namespace fs = std::filesystem;
using tlm::test::EnvGuard;
using tlm::test::ReadAll;
using tlm::test::SetEnv;

// A home, a configuration folder, a documents folder and a program folder of their own.
class SettingsTest : public ::testing::Test {
 protected:
  // env_ is constructed with the fixture, so it already exists when the variables are changed
  // here. The folders are made before the variables name them.
  void SetUp() override {
    // The process id separates test processes running side by side, and the test name separates
    // tests within one process.
    root_ = fs::temp_directory_path() /
            ("tallowmere-settings-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that ended before TearDown may have left a folder of
    // the same name. The first-start test needs one without a settings file.
    fs::remove_all(root_);
    for (const char* dir : {"home", "config", "docs", "prog"}) fs::create_directories(root_ / dir);
    SetEnv("HOME", (root_ / "home").c_str());
    SetEnv("XDG_CONFIG_HOME", (root_ / "config").c_str());
    SetEnv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str());
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Prog() const { return (root_ / "prog").string(); }
  std::string Docs() const { return (root_ / "docs").string(); }
  fs::path UserIni() const { return root_ / "config" / "Brackenlore" / "tallowmere.ini"; }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read at once. The parent folder must exist already: a failed open is not reported. Binary
  // mode keeps the bytes exactly as given.
  static void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  EnvGuard env_{{"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}};
  fs::path root_;
};

TEST_F(SettingsTest, FirstStartGivesTheDefaultsAndWritesTheUserFile) {
  const tlm::TSettingsLocation where = tlm::SettingsLocation(Prog(), "tallowmere");
  // SetUp makes only "config", so this subfolder comes from the SettingsLocation call itself.
  EXPECT_TRUE(fs::is_directory(root_ / "config" / "Brackenlore"));
  EXPECT_EQ(where.IniName, UserIni().string());
  // Empty means that there is nothing to read: neither a user file nor a preset beside the program
  // exists yet.
  EXPECT_EQ(where.ReadName, "");

  std::string error;
  tlm::TSettings s = tlm::LoadSettings(where, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(s, tlm::DefaultSettings(Docs()));
  EXPECT_EQ(s.FormPos, (tlm::TFormPos{25, 25, 750, 550}));
  EXPECT_TRUE(s.History.empty());

  s.SchName = Docs() + "/filter.nwd";
  s.State = tlm::wsMaximized;
  s.Page = "tsOk";
  // The bar and the spaces belong to the name and have to come back unchanged.
  s.PrtName = "Office | 2nd floor";
  s.PanelWidth = 310;
  s.History = {Docs() + "/filter.nwd", "/elsewhere/ä b.nwd"};
  EXPECT_FALSE(s.PlaceSaved);
  ASSERT_TRUE(tlm::SaveSettings(where, s, error)) << error;
  // Saving leaves the caller's copy as it was, while loading marks a place found in the file.
  // Without this line the comparison with the loaded settings would fail.
  s.PlaceSaved = true;  // from now on the file has one

  // Read back whole, and written again byte for byte the same.
  const tlm::TSettingsLocation again = tlm::SettingsLocation(Prog(), "tallowmere");
  EXPECT_EQ(again.ReadName, again.IniName);
  EXPECT_EQ(tlm::LoadSettings(again), s);
  // The bytes are taken before the second save overwrites the file, otherwise the file would be
  // compared with itself.
  const std::string first = ReadAll(UserIni());
  ASSERT_TRUE(tlm::SaveSettings(again, tlm::LoadSettings(again), error)) << error;
  EXPECT_EQ(ReadAll(UserIni()), first);
  // State=2 is the wsMaximized set above, and the four form values are the untouched defaults 25,
  // 25, 750 and 550.
  for (const char* key :
       {"[Config]", "WorkDir=", "Last=", "[Form]", "Left=25", "Top=25", "Width=750", "Height=550",
        "State=2", "Page=tsOk", "Panel=310", "[Printer]", "[Files]"})
    EXPECT_NE(first.find(key), std::string::npos) << key << "\n" << first;
}

TEST_F(SettingsTest, ThePresetBesideTheProgramGivesAllButItsFiles) {
  // Height is deliberately no number, and there are no Page or Panel keys.
  const std::string preset =
      "[Config]\nWorkDir=/shared/circuits\nLast=/shared/circuits/a.nwd\n"
      "[Form]\nLeft=100\nTop=50\nWidth=900\nHeight=abc\nState=1\n"
      "[Printer]\nName=Lab\n[Files]\nHistory0=/shared/circuits/a.nwd\n";
  Write(root_ / "prog" / "tallowmere.ini", preset);
  // The preset has to be written first, because ReadName is settled by this call. With no user
  // file present, the preset is the one to read.
  const tlm::TSettingsLocation where = tlm::SettingsLocation(Prog(), "tallowmere");
  EXPECT_EQ(where.ReadName, Prog() + "/tallowmere.ini");

  const tlm::TSettings s = tlm::LoadSettings(where);
  EXPECT_EQ(s.DataPath, "/shared/circuits");
  EXPECT_EQ(s.SchName, "/shared/circuits/a.nwd");
  // The fallback works value by value: 100, 50 and 900 are kept from the preset and only the
  // height becomes 550.
  EXPECT_EQ(s.FormPos, (tlm::TFormPos{100, 50, 900, 550}));  // not a number: the default
  EXPECT_EQ(s.State, tlm::wsMinimized);
  // The minimised state is loaded as stored, and only the choice of the start state turns it into
  // a normal window.
  EXPECT_EQ(tlm::StartWindowState(s.State), tlm::wsNormal);
  EXPECT_EQ(s.PrtName, "Lab");
  // History0 is dropped although Last, which names the same circuit, was taken over.
  EXPECT_TRUE(s.History.empty());

  std::string error;
  ASSERT_TRUE(tlm::SaveSettings(where, s, error)) << error;
  // Saving goes to IniName, the user's file, so a preset shared by several users keeps its bytes.
  // The new location asked for below then reads the user's file instead.
  EXPECT_EQ(ReadAll(root_ / "prog" / "tallowmere.ini"), preset);
  EXPECT_EQ(tlm::LoadSettings(tlm::SettingsLocation(Prog(), "tallowmere")), s);
}

TEST_F(SettingsTest, LocationsOffTheUsualPath) {
  // A base name with a dot gets no extension.
  EXPECT_EQ(tlm::SettingsLocation(Prog(), "my.tool").IniName,
            (root_ / "config" / "Brackenlore" / "my.tool").string());
  // A configuration folder that cannot be made moves the file to the documents folder.
  Write(root_ / "blocked", "a file, not a folder");
  // A folder cannot be created below an ordinary file. The change comes after the first check,
  // which still needs the usable configuration folder.
  SetEnv("XDG_CONFIG_HOME", (root_ / "blocked").c_str());
  const tlm::TSettingsLocation where = tlm::SettingsLocation(Prog(), "tallowmere");
  EXPECT_EQ(where.AppPath, Docs());
  EXPECT_EQ(where.IniName, Docs() + "/tallowmere.ini");

  // Without any folder of the user's nothing is written into the current folder.
  tlm::TSettingsLocation nowhere = where;
  nowhere.IniName.clear();
  std::string error;
  EXPECT_FALSE(tlm::SaveSettings(nowhere, tlm::DefaultSettings(""), error));
  EXPECT_NE(error, "");
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
  tlm::TSettingsLocation where = tlm::SettingsLocation(Prog(), "tallowmere");
  std::string error;
  // The folder of the file is an ordinary file.
  Write(root_ / "notafolder", "x");
  where.IniName = (root_ / "notafolder" / "tallowmere.ini").string();
  // The parent of IniName is a file, so no settings file can be created there. The message has to
  // contain the full path, and the file in the way must keep its one byte.
  EXPECT_FALSE(tlm::SaveSettings(where, tlm::DefaultSettings(Docs()), error));
  EXPECT_NE(error.find(where.IniName), std::string::npos) << error;
  EXPECT_EQ(ReadAll(root_ / "notafolder"), "x");
  ::testing::internal::CaptureStderr();
  // StoreSettings has no error parameter and reports on stderr instead, hence the capture. The
  // output must start with the program name and be exactly one line long.
  EXPECT_FALSE(tlm::StoreSettings(where, tlm::DefaultSettings(Docs())));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("tallowmere: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // A settings "file" that is a folder is neither read nor replaced.
  fs::create_directories(UserIni());
  where = tlm::SettingsLocation(Prog(), "tallowmere");
  // The location was asked for again after the folder took the file's name, so it reflects what is
  // there now.
  EXPECT_FALSE(tlm::SaveSettings(where, tlm::DefaultSettings(Docs()), error));
  EXPECT_TRUE(fs::is_directory(UserIni()));
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsKeptAsideAndWrittenAnew) {
  // A function rather than a value, because ReadName depends on which files exist at the moment of
  // asking and this test changes them repeatedly.
  const auto where = [this] { return tlm::SettingsLocation(Prog(), "tallowmere"); };
  // Asking for the location creates the folder that Write needs below.
  ASSERT_TRUE(fs::is_directory(fs::path(where().IniName).parent_path()));
  const fs::path bad = UserIni().string() + ".bad";
  tlm::TSettings s = tlm::DefaultSettings(Docs());
  s.SchName = Docs() + "/a.nwd";
  s.History = {s.SchName};
  // The second round finds a ".bad" file from the first. Its different filler shows whether the
  // newer content replaced the older.
  for (const char* filler : {"x", "y"}) {
    SCOPED_TRACE(filler);
    // The shift gives 5 * 1,048,576 = 5,242,880 filler characters on a single line, enough to be
    // refused as too large.
    const std::string tooLarge = "[Config]\nWorkDir=" + std::string(5 << 20, *filler) + "\n";
    Write(UserIni(), tooLarge);
    std::string error;
    EXPECT_EQ(tlm::LoadSettings(where(), error), tlm::DefaultSettings(Docs()));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    ASSERT_TRUE(tlm::SaveSettings(where(), s, error)) << error;
    // The string still held the message of the failed load, so a successful save has to clear it.
    EXPECT_EQ(error, "");
    // One file aside, the latest.
    EXPECT_TRUE(ReadAll(bad) == tooLarge);
    tlm::TSettings back = tlm::LoadSettings(where(), error);
    EXPECT_EQ(error, "");
    // The file now holds a place while s was never marked as having one, so the flag is levelled
    // before comparing.
    back.PlaceSaved = false;
    EXPECT_EQ(back, s);
  }
  // Something that is no ordinary file is not ours to move: a link to /dev/null stays.
  fs::remove(UserIni());
  // The ordinary file is removed first because a link cannot be created under a name in use.
  fs::create_symlink("/dev/null", UserIni());
  std::string error;
  tlm::LoadSettings(where(), error);
  EXPECT_EQ(error.find(".bad"), std::string::npos) << error;
  EXPECT_FALSE(tlm::SaveSettings(where(), s, error));
  // is_symlink looks at the link itself and not at its target, so a save that replaced the link by
  // a file would show here.
  EXPECT_TRUE(fs::is_symlink(UserIni()));
}

TEST_F(SettingsTest, NamesThatALineCannotHoldAreNotStored) {
  const tlm::TSettingsLocation where = tlm::SettingsLocation(Prog(), "tallowmere");
  // A tab inside a name is allowed, whereas the history below also has a name that starts with
  // one, and that is refused.
  const std::string kept[] = {Docs() + "/\u00E4 b.nwd", Docs() + "/tab\tinside.nwd"};
  tlm::TSettings s = tlm::DefaultSettings(Docs() + "/line\nbreak");
  s.SchName = Docs() + "/new\nline.nwd";
  s.PrtName = " Lab";
  // Of the six names four are unfit, each for one reason: a carriage return, a trailing space, a
  // leading tab, and a byte that is not UTF-8. The save still succeeds and the two good names move
  // together in their old order.
  s.History = {kept[0],
               Docs() + "/cr\r.nwd",
               Docs() + "/trailing.nwd ",
               "\t" + Docs() + "/leading.nwd",
               Docs() + "/not-utf8-\xFF.nwd",
               kept[1]};
  std::string error;
  ASSERT_TRUE(tlm::SaveSettings(where, s, error)) << error;
  const tlm::TSettings back = tlm::LoadSettings(tlm::SettingsLocation(Prog(), "tallowmere"));
  EXPECT_EQ(back.DataPath, Docs());  // the default, as without a stored folder
  EXPECT_EQ(back.SchName, "");
  EXPECT_EQ(back.PrtName, "");
  // The others read back exactly: one name that is not UTF-8 would have turned the file into
  // another encoding and every "\u00E4" into something else.
  EXPECT_EQ(back.History, (std::vector<std::string>{kept[0], kept[1]}));
}

TEST(SettingsWindowPlace, RestoredClientRect) {
  const std::vector<QRect> twoScreens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
  // Left, top, right and bottom: the rectangles are client areas, so the frame needs 4 pixels at
  // the sides and below and 30 above them.
  const QMargins frame(4, 30, 4, 4);
  struct {
    const char* name;
    tlm::TFormPos saved;
    QRect expected;
  } cases[] = {
      {"AsSaved", {25, 25, 750, 550}, QRect(25, 25, 750, 550)},
      {"OnTheSecondScreen", {2000, 100, 800, 600}, QRect(2000, 100, 800, 600)},
      {"PartlyOffStaysWhereTheUserPutIt", {1800, 100, 800, 600}, QRect(1800, 100, 800, 600)},
      {"OnNoScreen", {5000, -3000, 800, 600}, QRect(1116, 30, 800, 600)},
      {"ZeroSizeTakesTheDefaults", {100, 100, 0, -5}, QRect(100, 100, 750, 550)},
      // Most of it lies on the second screen.
      {"ZeroSizeNearTheEdgeMovesOn", {1900, 1000, 0, 0}, QRect(1924, 470, 750, 550)},
      {"TinyGrowsToTheMinimum", {10, 40, 20, 10}, QRect(10, 40, 480, 360)},
      {"TooLargeShrinksToTheWorkArea", {0, 0, 5000, 5000}, QRect(4, 30, 1912, 1006)},
  };
  // OnNoScreen is pulled to x = 1920 - 4 - 800 = 1116 and y = 30. ZeroSizeNearTheEdge first
  // becomes 750 wide, so 20 of its columns lie on the first screen and 730 on the second. There it
  // is limited to x = 1920 + 4 = 1924 and y = 1024 - 4 - 550 = 470. TooLarge gets 1920 - 8 = 1912
  // by 1040 - 34 = 1006.
  for (const auto& c : cases)
    EXPECT_EQ(tlm::RestoredClientRect(c.saved, twoScreens, tlm::kMinClientSize, frame), c.expected)
        << c.name;
  // Without any screen information the saved place stands, with a usable size.
  EXPECT_EQ(tlm::RestoredClientRect({5000, 5000, 0, 0}, {}, tlm::kMinClientSize),
            QRect(5000, 5000, 750, 550));
}

TEST(SettingsWindowPlace, FirstStartTakesTwoThirdsOfTheWorkAreaCentred) {
  const QMargins frame(4, 30, 4, 4);
  struct {
    const char* name;
    QRect area;
    QRect expected;
  } cases[] = {
      {"LargeScreen", QRect(0, 0, 1920, 1040), QRect(320, 186, 1280, 693)},
      // Two thirds would be smaller than the old default size.
      {"SmallSecondScreenBelowAPanel", QRect(1920, 24, 1024, 700), QRect(2057, 112, 750, 550)},
      {"TinyScreenGivesAllItHas", QRect(0, 0, 640, 480), QRect(4, 30, 632, 446)},
      {"NoScreen", QRect(), QRect(25, 25, 750, 550)},
  };
  // LargeScreen: 1920 * 2 / 3 = 1280 and 1040 * 2 / 3 = 693, rounded down. The window is centred
  // with its frame: (1040 - 727) / 2 = 156, plus 30 for the top edge, gives y = 186. On the small
  // screen 682 by 466 is raised to 750 by 550, and x = 1920 + (1024 - 758) / 2 + 4 = 2057. On the
  // tiny one the work area less the frame is the limit: 632 by 446.
  for (const auto& c : cases)
    EXPECT_EQ(tlm::FirstStartClientRect(c.area, tlm::kMinClientSize, frame), c.expected) << c.name;
}

TEST(SettingsWindowPlace, NormalGeometryIsSavedWhileMaximisedOrMinimised) {
  const QRect normal(40, 60, 800, 500);
  const QRect full(0, 0, 1920, 1040);
  EXPECT_EQ(tlm::FormPosToSave(tlm::wsMaximized, full, normal), (tlm::TFormPos{40, 60, 800, 500}));
  EXPECT_EQ(tlm::FormPosToSave(tlm::wsMinimized, full, normal), (tlm::TFormPos{40, 60, 800, 500}));
  // In the normal state the current rectangle counts and the third argument is ignored. Even 3 by
  // 4 is saved as it is, since the minimum size is applied on restoring.
  EXPECT_EQ(tlm::FormPosToSave(tlm::wsNormal, QRect(1, 2, 3, 4), normal),
            (tlm::TFormPos{1, 2, 3, 4}));
  EXPECT_EQ(tlm::StartWindowState(tlm::wsMaximized), tlm::wsMaximized);
  // A number that is no known state, as a settings file may contain, starts a normal window.
  EXPECT_EQ(tlm::StartWindowState(7), tlm::wsNormal);
}

// A window on a screen scaled by 2 is stored in the screen's own pixels, so that a start
// without the scale factor opens it as large; a second screen of ratio 1 beside it keeps its
// places as they are.
TEST(SettingsWindowPlace, TheStoredPlaceIsInDevicePixels) {
  // The first screen covers 1600 by 1000 device pixels, so in those units the second one follows
  // directly at x = 1600.
  const std::vector<tlm::TScreenScale> scaled{{QRect(0, 0, 800, 500), 2},
                                              {QRect(1600, 0, 1280, 1024), 1}};
  struct {
    const char* name;
    QRect logical, device;
  } cases[] = {
      {"ScaledScreen", QRect(100, 50, 700, 400), QRect(200, 100, 1400, 800)},
      {"SecondScreen", QRect(1700, 100, 800, 600), QRect(1700, 100, 800, 600)},
      {"OnNoScreenTakesTheFirst", QRect(-900, -900, 100, 100), QRect(-1800, -1800, 200, 200)},
  };
  // Both directions must pick the same screen, each from its own units. Logical x = 100 becomes
  // 200 on the first screen. Device x = 1700 lies beyond that screen's 1600 device pixels, so it
  // belongs to the second and is not halved.
  for (const auto& c : cases) {
    EXPECT_EQ(tlm::ToDevicePixels(c.logical, scaled), c.device) << c.name;
    EXPECT_EQ(tlm::FromDevicePixels(c.device, scaled), c.logical) << c.name;
  }
  // The next start without the scale factor reads the same numbers as its own.
  EXPECT_EQ(tlm::FromDevicePixels(QRect(200, 100, 1400, 800), {{QRect(0, 0, 1600, 1000), 1}}),
            QRect(200, 100, 1400, 800));
  // Without any screen there is no ratio to apply and the rectangle passes through.
  EXPECT_EQ(tlm::ToDevicePixels(QRect(1, 2, 3, 4), {}), QRect(1, 2, 3, 4));
}

TEST(SettingsPrinter, SavedByNameDefaultAsFallbackKeptWhileNoneIsInstalled) {
  const std::vector<std::string> installed{"Lab", "Office|2", "PDF"};
  // The arguments are the installed printers, the system's default and the saved name. An
  // installed saved name wins, then the default, then the first in the list, and an empty result
  // means that there is no printer.
  EXPECT_EQ(tlm::ChoosePrinter(installed, "PDF", "Office|2"), "Office|2");
  EXPECT_EQ(tlm::ChoosePrinter(installed, "PDF", "Gone"), "PDF");
  EXPECT_EQ(tlm::ChoosePrinter(installed, "", "Gone"), "Lab");
  EXPECT_EQ(tlm::ChoosePrinter({}, "", "Lab"), "");
  // With nothing chosen the saved name is kept, so a start without printers does not erase the
  // user's choice.
  EXPECT_EQ(tlm::PrinterNameToKeep("", "Lab"), "Lab");
  EXPECT_EQ(tlm::PrinterNameToKeep("PDF", "Lab"), "PDF");
}

TEST(StartArguments, OptionsAndCircuitNames) {
  const tlm::TStartArguments a = tlm::ParseStartArguments(
      {"-lang:de", "filter", "my.filter", "sub/amp", "./rc", "../x.d/notch", "/abs/path/f",
       "/abs/g.nwd", "--portable", "", "--", "-odd", "--help"},
      "/data", "/work");
  EXPECT_TRUE(a.Unknown.empty());
  EXPECT_FALSE(a.Help);  // a name after "--"
  // A bare name goes into the data folder, a relative one with a slash into the working folder,
  // and an absolute one stays. ".nwd" is added only if the last part of the path has no dot:
  // "my.filter" keeps its name, while the dots in "../x.d/notch" belong to folders and do not
  // count. The empty argument and "--" itself yield no circuit.
  EXPECT_EQ(a.Circuits,
            (std::vector<std::string>{"/data/filter.nwd", "/data/my.filter", "/work/sub/amp.nwd",
                                      "/work/./rc.nwd", "/work/../x.d/notch.nwd", "/abs/path/f.nwd",
                                      "/abs/g.nwd", "/data/-odd.nwd", "/data/--help.nwd"}));
  EXPECT_EQ(a.LastCircuit(), "/data/--help.nwd");
  EXPECT_EQ(tlm::ParseStartArguments({"-l:de"}, "/data", "/work").LastCircuit(), "");
}

// Every spelling of the options that the language choice reads, help and version; anything
// else is named, as it was given.
TEST(StartArguments, KnownAndUnknownOptions) {
  // The first row shows what is accepted: one or two dashes, either case, shortened names, and ":"
  // or "=" before a value. An option that needs a value is unknown without one ("-lang"), and so
  // is help with one ("-h:x").
  struct Case {
    std::vector<std::string> args;
    bool help, version;
    std::vector<std::string> unknown;
  } cases[] = {
      {{"-lang:de", "--lang=en", "-l:de", "-LA=de", "-ini:/x/y.ini", "-i=%HOME%/z", "-portable",
        "-p", "--port"},
       false,
       false,
       {}},
      {{"--help"}, true, false, {}},
      {{"-h", "circuit"}, true, false, {}},
      {{"-help"}, true, false, {}},
      {{"--version"}, false, true, {}},
      {{"-version", "-lang:de"}, false, true, {}},
      {{"--frobnicate"}, false, false, {"--frobnicate"}},
      {{"-x", "-h:x", "-lang", "--ini", "-", "--portablex"},
       false,
       false,
       {"-x", "-h:x", "-lang", "--ini", "-", "--portablex"}},
      // Qt's own options are taken before: left here, they are unknown as well.
      {{"-style", "fusion", "--help"}, true, false, {"-style"}},
  };
  // An unknown option does not stop the parsing: after "-style" the help option is still found,
  // and "fusion" is not reported because it has no dash.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const tlm::TStartArguments a = tlm::ParseStartArguments(c.args, "/data", "/work");
    EXPECT_EQ(a.Help, c.help);
    EXPECT_EQ(a.Version, c.version);
    EXPECT_EQ(a.Unknown, c.unknown);
  }
}

TEST(StartArguments, UnknownOptionsAreNamedInTheUsersLanguage) {
  const tlm::TStartArguments a = tlm::ParseStartArguments({"--frobnicate", "-q"}, "/d", "/w");
  EXPECT_EQ(tlm::UnknownOptionsText(tlm::ParseStartArguments({"c.nwd"}, "/d", "/w"), "tm"), "");
  EXPECT_EQ(tlm::UnknownOptionsText(a, "tallowmere"),
            "tallowmere: unknown option \"--frobnicate\"\n"
            "tallowmere: unknown option \"-q\"\n"
            "tallowmere: try \"tallowmere --help\"\n");
  // The arguments were parsed before the switch, so the German text below shows that the language
  // is looked up when the text is made.
  ASSERT_TRUE(tlm::SwitchLanguage("de"));
  EXPECT_EQ(tlm::UnknownOptionsText(a, "tallowmere"),
            "tallowmere: unbekannte Option \"--frobnicate\"\n"
            "tallowmere: unbekannte Option \"-q\"\n"
            "tallowmere: siehe \"tallowmere --help\"\n");
  EXPECT_EQ(tlm::StartUsageText("tallowmere").rfind("Aufruf: tallowmere [OPTIONEN]", 0), 0u);
  // The language outlasts this test's objects, so it is set back for the English checks below and
  // for tests run later in the same process.
  tlm::SwitchLanguage("en");
  const std::string usage = tlm::StartUsageText("tallowmere");
  // A result of 0 from rfind with start position 0 means that the text begins with this line.
  EXPECT_EQ(usage.rfind("Usage: tallowmere [OPTIONS] [CIRCUIT.nwd]\n", 0), 0u) << usage;
  for (const char* option : {"-lang:", "-ini:", "-portable", "--help", "--version", "%NAME%"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
