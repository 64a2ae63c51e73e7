/*
 * Checks path texts, size texts and the lookup of the user's folders. The Paths tests compare text
 * and number results and need nothing on disk. The UserFolders tests work in a temporary root of
 * their own with HOME pointing into it, and change variables, the user-dirs file or the folders
 * between calls; this works because the lookups have to reflect the state at the moment of the
 * call.
 */
#include "env/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/env_guard.h"
#include "env/decimal.h"

namespace {

namespace fs = std::filesystem;
using tlm::JoinFileName;
using tlm::ParentFolder;
using tlm::SizeText;
using tlm::test::EnvGuard;
using tlm::test::SetEnv;

TEST(Paths, JoinFileName) {
  // An absolute name replaces the folder but still gets the extension, and the extension may come
  // with or without its dot. my.filter stays as it is because its dot counts as an extension
  // already there.
  struct {
    const char *folder, *name, *ext, *result;
  } cases[] = {
      {"/data", "filter", "nwd", "/data/filter.nwd"},
      {"/data", "filter", ".nwd", "/data/filter.nwd"},
      {"/data/", "filter", "nwd", "/data/filter.nwd"},
      {"/data", "my.filter", "nwd", "/data/my.filter"},
      {"/data", "/x/y", "nwd", "/x/y.nwd"},
      {"", "filter", "nwd", "filter.nwd"},
      {"/data", "filter", "", "/data/filter"},
      {"/data", "sub/filter", "nwd", "/data/sub/filter.nwd"},
      // Any dot, also one in a folder part, suppresses the extension.
      {"/data", "sub.d/filter", "nwd", "/data/sub.d/filter"},
      {"/", "filter", "nwd", "/filter.nwd"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinFileName(c.folder, c.name, c.ext), c.result) << c.folder << " + " << c.name;
}

TEST(Paths, ParentFolder) {
  // Trailing and doubled separators count as one, so /a//b// gives /a. The root, a single name and
  // the empty text return themselves; a caller that climbs folder by folder has to stop when the
  // path no longer changes.
  struct {
    const char *path, *parent;
  } cases[] = {
      {"/a/b/", "/a"}, {"/a/b", "/a"}, {"/a", "/"}, {"/", "/"},        {"a/b", "a"},
      {"a", "a"},      {"", ""},       {"//", "/"}, {"/a//b//", "/a"}, {"/a/b.c/d", "/a/b.c"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
}

TEST(Paths, IsAbsolutePath) {
  EXPECT_TRUE(tlm::IsAbsolutePath("/etc/x.cfg"));
  EXPECT_TRUE(tlm::IsAbsolutePath("/"));
  EXPECT_FALSE(tlm::IsAbsolutePath(""));
  EXPECT_FALSE(tlm::IsAbsolutePath("sub/x.ini"));
  EXPECT_FALSE(tlm::IsAbsolutePath("C:\\conf\\x.ini"));
  EXPECT_FALSE(tlm::IsAbsolutePath("~/x.ini"));
}

TEST(Paths, NamesAndSeparators) {
  // Empty stays empty, since a lone separator would turn the current folder into the root.
  EXPECT_EQ(tlm::AddSeparator(""), "");
  EXPECT_EQ(tlm::AddSeparator("/a"), "/a/");
  EXPECT_EQ(tlm::AddSeparator("/a/"), "/a/");
  EXPECT_EQ(tlm::AddSeparator("/"), "/");

  EXPECT_EQ(tlm::RemoveExtension("/my.dir/file"), "/my.dir/file");
  EXPECT_EQ(tlm::RemoveExtension("/my.dir/file.nwd"), "/my.dir/file");
  EXPECT_EQ(tlm::RemoveExtension("x.tar.gz"), "x.tar");
  EXPECT_EQ(tlm::RemoveExtension("tallowmere"), "tallowmere");
  EXPECT_EQ(tlm::RemoveExtension("name."), "name");
  EXPECT_EQ(tlm::RemoveExtension(""), "");

  EXPECT_FALSE(tlm::IsNotDotEntry("."));
  EXPECT_FALSE(tlm::IsNotDotEntry(".."));
  EXPECT_TRUE(tlm::IsNotDotEntry("..."));
  EXPECT_TRUE(tlm::IsNotDotEntry(".config"));
  EXPECT_TRUE(tlm::IsNotDotEntry(""));

  for (const char* bad : {"", ".", "..", "a/b", "/", "a/", "/etc"})
    EXPECT_FALSE(tlm::IsValidFolderName(bad)) << bad;
  // The explicit length keeps the zero byte; a plain literal would end there and test the valid
  // name a.
  EXPECT_FALSE(tlm::IsValidFolderName(std::string("a\0b", 3)));
  for (const char* good : {"...", ".hidden", "a b", "~", "Ä|b", "new folder "})
    EXPECT_TRUE(tlm::IsValidFolderName(good)) << good;
}

TEST(Paths, SizeText) {
  constexpr std::int64_t KiB = 1024, GiB = KiB * KiB * KiB;
  // Units below the largest show three significant digits: 1.50, 15.0, 150. GiB has no larger unit
  // to move to and keeps two decimals, so 5000 GiB is 5000.00, and INT64_MAX / 2^30 rounds to
  // 8589934592.00. Trimming takes the fraction when it is zero as a whole: 15.0 becomes 15, but
  // 1.50 keeps its zero. Negative sizes stay in bytes.
  struct {
    bool decimal, trim;
    std::int64_t value;
    const char* text;
  } cases[] = {
      {false, false, 1023, "1023 B"},
      {false, false, 0, "0 B"},
      {false, false, -5000, "-5000 B"},
      {false, false, 1536, "1.50 KiB"},
      {false, false, 15 * KiB, "15.0 KiB"},
      {false, false, 150 * KiB, "150 KiB"},
      {false, true, 1536, "1.50 KiB"},
      {false, true, 15 * KiB, "15 KiB"},
      {false, false, 3 * KiB * KiB, "3.00 MiB"},
      {false, false, 2 * GiB, "2.00 GiB"},
      {false, true, 2 * GiB, "2 GiB"},
      {false, true, 3 * GiB / 2, "1.50 GiB"},
      {false, false, 5000 * GiB, "5000.00 GiB"},
      {false, false, INT64_MAX, "8589934592.00 GiB"},
      {true, false, 999, "999 B"},
      {true, false, 1000, "1.00 kB"},
      {true, false, 1024, "1.02 kB"},
      {true, false, 1500000, "1.50 MB"},
      {true, true, 250000000000, "250 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.decimal, c.trim, '.', c.value), c.text);
  EXPECT_EQ(SizeText(false, false, ',', 1536), "1,50 KiB");
  tlm::SetDecimalSeparator(',');
  EXPECT_EQ(SizeText(false, false, 0, 1536), "1,50 KiB");
  // These tests have no teardown, so the separator has to be handed back here or later tests would
  // write commas.
  tlm::SetDecimalSeparator(0);
}

TEST(Paths, IsNearInteger) {
  // At one decimal or more, x must lie off the integer by less than one unit of that decimal: at
  // 1, 2.05 is off by 0.05 and counts, 2.1 does not, and 2.0 itself at 3 does not either. With 0
  // or fewer decimals even 1.5 counts.
  struct {
    int decimals;
    double x;
    bool near;
  } cases[] = {
      {0, 1.5, true},   {-1, 1.5, true},  {3, 2.0, false},   {1, 2.05, true},
      {1, 1.95, true},  {1, 2.1, false},  {1, 2.5, false},   {2, 2.005, true},
      {2, 2.02, false}, {2, 1.995, true}, {2, -3.001, true}, {1, -3.2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(tlm::IsNearInteger(c.decimals, c.x), c.near) << c.x;
}

// A home folder of its own for each test; the environment is put back afterwards.
class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs and neighbouring tests apart; removing the
    // folder first clears what a run with the same id left behind.
    root_ = fs::path(testing::TempDir()) /
            ("tallowmere_paths_" + std::to_string(getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    SetEnv("HOME", Home().c_str());
    SetEnv("XDG_CONFIG_HOME", nullptr);
    SetEnv("XDG_DOCUMENTS_DIR", nullptr);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Home() const { return (root_ / "home").string(); }
  void WriteUserDirs(const std::string& text) {
    fs::create_directories(root_ / "home/.config");
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next lookup; a second call replaces it.
    std::ofstream(root_ / "home/.config/user-dirs.dirs") << text;
  }

  EnvGuard env_{{"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}};
  fs::path root_;
};

TEST_F(UserFolders, AppDataFolder) {
  EXPECT_EQ(tlm::UserAppDataFolder(), Home() + "/.config");
  SetEnv("XDG_CONFIG_HOME", "/etc/xdg-test/");
  EXPECT_EQ(tlm::UserAppDataFolder(), "/etc/xdg-test");
  // A relative value is ignored and not resolved against the current folder; an empty one counts
  // as unset.
  SetEnv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(tlm::UserAppDataFolder(), Home() + "/.config");
  SetEnv("XDG_CONFIG_HOME", "");
  EXPECT_EQ(tlm::UserAppDataFolder(), Home() + "/.config");
}

TEST_F(UserFolders, DocumentsFolder) {
  // Nothing configured and no ~/Documents: the home folder.
  EXPECT_EQ(tlm::UserDocumentsFolder(), Home());
  fs::create_directories(Home() + "/Documents");
  EXPECT_EQ(tlm::UserDocumentsFolder(), Home() + "/Documents");

  WriteUserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  // Dokumente was not created, so a configured folder is reported without being looked for,
  // whereas ~/Documents counts once it exists.
  EXPECT_EQ(tlm::UserDocumentsFolder(), Home() + "/Dokumente");
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"/srv/papers/\"\r\n");
  EXPECT_EQ(tlm::UserDocumentsFolder(), "/srv/papers");
  // A relative entry is invalid and ignored.
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"papers\"\n");
  EXPECT_EQ(tlm::UserDocumentsFolder(), Home() + "/Documents");

  SetEnv("XDG_DOCUMENTS_DIR", "/media/docs");
  EXPECT_EQ(tlm::UserDocumentsFolder(), "/media/docs");
}

TEST_F(UserFolders, DesktopFolderAndHomeExpansion) {
  EnvGuard desktop{{"XDG_DESKTOP_DIR"}};
  SetEnv("XDG_DESKTOP_DIR", nullptr);
  EXPECT_EQ(tlm::UserDesktopFolder(), Home());
  fs::create_directories(Home() + "/Desktop");
  EXPECT_EQ(tlm::UserDesktopFolder(), Home() + "/Desktop");
  WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/D\"\n");
  EXPECT_EQ(tlm::UserDesktopFolder(), Home() + "/Schreibtisch");

  EXPECT_EQ(tlm::ExpandHomeFolder("~"), Home());
  EXPECT_EQ(tlm::ExpandHomeFolder("~/"), Home() + "/");
  EXPECT_EQ(tlm::ExpandHomeFolder("~/circuits"), Home() + "/circuits");
  // Only a leading "~" of its own is the home folder.
  EXPECT_EQ(tlm::ExpandHomeFolder("~other/x"), "~other/x");
  EXPECT_EQ(tlm::ExpandHomeFolder("/data/~/x"), "/data/~/x");
  EXPECT_EQ(tlm::ExpandHomeFolder(""), "");
  SetEnv("HOME", "/");
  // With the root as home the two slashes must merge; plain joining would give //x.
  EXPECT_EQ(tlm::ExpandHomeFolder("~/x"), "/x");
}

TEST_F(UserFolders, FoldersAndSpace) {
  const std::string deep = (root_ / "a/b/c").string();
  EXPECT_FALSE(tlm::FolderExists(deep));
  EXPECT_TRUE(tlm::CreateFolders(deep));
  EXPECT_TRUE(tlm::FolderExists(deep));
  EXPECT_TRUE(tlm::CreateFolders(deep));  // already there
  EXPECT_FALSE(tlm::CreateFolders(""));
  std::ofstream(root_ / "file") << "x";
  EXPECT_FALSE(tlm::CreateFolders((root_ / "file/sub").string()));
  EXPECT_FALSE(tlm::FolderExists((root_ / "file").string()));

  std::int64_t freeBytes = -1, total = -1;
  EXPECT_TRUE(tlm::VolumeSpace(tlm::AddSeparator(deep), freeBytes, total));
  EXPECT_GT(total, 0);
  EXPECT_GE(freeBytes, 0);
  EXPECT_LE(freeBytes, total);
  // Here a failure clears both results to 0 and does not keep the old numbers.
  EXPECT_FALSE(tlm::VolumeSpace((root_ / "missing").string(), freeBytes, total));
  EXPECT_EQ(freeBytes, 0);
  EXPECT_EQ(total, 0);
}

TEST_F(UserFolders, ShellLinks) {
  fs::create_directories(root_ / "data");
  std::ofstream(root_ / "data/filter.nwd") << "[Global]\n";
  fs::create_symlink("../data/filter.nwd", root_ / "home/relative");
  fs::create_symlink(root_ / "data", root_ / "home/absolute");
  fs::create_symlink(root_ / "gone", root_ / "home/dangling");

  std::string target = "x", arguments = "x", workDir = "x", description = "x";
  EXPECT_TRUE(tlm::ReadShellLink((root_ / "home/relative").string(), target, arguments, workDir,
                                 description));
  // The link holds ../data/filter.nwd, relative to its own folder home; the result has to be
  // joined with that folder and freed of the .. part.
  EXPECT_EQ(target, (root_ / "data/filter.nwd").string());
  EXPECT_EQ(arguments, "");
  EXPECT_EQ(workDir, "");
  EXPECT_EQ(description, "");
  EXPECT_TRUE(tlm::ReadShellLink((root_ / "home/absolute").string(), target, arguments, workDir,
                                 description));
  EXPECT_EQ(target, (root_ / "data").string());
  // The target does not exist, and the link is still read: what it points to is not checked.
  EXPECT_TRUE(tlm::ReadShellLink((root_ / "home/dangling").string(), target, arguments, workDir,
                                 description));
  EXPECT_EQ(target, (root_ / "gone").string());

  for (const char* notALink : {"data/filter.nwd", "data", "missing"}) {
    // Refilled in each round, since every refusal must clear it anew.
    target = "x";
    EXPECT_FALSE(
        tlm::ReadShellLink((root_ / notALink).string(), target, arguments, workDir, description));
    EXPECT_EQ(target, "") << notALink;
  }
}

}  // namespace
