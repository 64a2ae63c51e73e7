/*
 * Builds real folder trees below the test temp folder, runs DeleteFolderTree or GuardFolder on
 * them, then compares both the reported counts and what is left on disk. The fixture gives each
 * test a throwaway home and points HOME at it, so the standard folders the guards work out lie
 * inside that tree. EnvGuard puts the old environment back once the tree is gone. Tests that need
 * a locked folder or a mount skip themselves where the system refuses one.
 */
#include "env/foldertree.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/env_guard.h"
#include "core/folder_lock.h"

namespace {

namespace fs = std::filesystem;
using tlm::DeleteFolderTree;
using tlm::TDeleteCounts;

// Writes a single byte. The parent folder must already exist, because a failed open goes unnoticed
// here.
void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

// A home folder of its own with the usual standard folders, so that the guards look at
// nothing of the machine's.
class FolderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; the removal below clears
    // what an earlier process with the same id left.
    root_ = fs::path(testing::TempDir()) / ("tallowmere_tree_" + std::to_string(getpid()));
    fs::remove_all(root_);
    home_ = root_ / "home";
    fs::create_directories(home_ / ".config");
    // With these unset, the folders follow from HOME alone, unless a test writes a user-dirs.dirs.
    // env_ has already saved the old values, since members are constructed before SetUp runs.
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
          "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR"})
      unsetenv(name);
    setenv("HOME", home_.c_str(), 1);
  }
  // The error_code overload keeps a failed cleanup from throwing out of TearDown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Must name every variable SetUp changes, since only the names listed here are restored.
  tlm::test::EnvGuard env_{{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                            "XDG_CACHE_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR",
                            "XDG_DOWNLOAD_DIR"}};
  fs::path root_, home_;
};

// The base counts as a folder too: old, a and b make 3. The hidden file and the read-only one are
// among the 5 files.
TEST_F(FolderTree, CountsFoldersAndFilesAndDeletesReadOnlyFiles) {
  const fs::path base = home_ / "old";
  fs::create_directories(base / "a");
  fs::create_directories(base / "b");
  Touch(base / "1.nwd");
  Touch(base / "2.nwd");
  Touch(base / "a/3.nwd");
  Touch(base / "b/4.nwd");
  Touch(base / "b/.hidden");
  fs::permissions(base / "b/4.nwd", fs::perms::owner_read | fs::perms::group_read);

  TDeleteCounts counts;
  // The trailing slash checks that the folder may be given in that form.
  ASSERT_TRUE(DeleteFolderTree(base.string() + "/", counts));
  EXPECT_EQ(counts.folders, 3u);
  EXPECT_EQ(counts.files, 5u);
  EXPECT_EQ(counts.errors, 0u);
  EXPECT_FALSE(fs::exists(base));
  EXPECT_TRUE(fs::exists(home_));
}

// Links count as files, whatever they point to: to-folder, to-file and dangling make 3, while old
// and sub make 2 folders.
TEST_F(FolderTree, LinksAreRemovedAsLinksAndTheirTargetsStay) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside / "deep");
  Touch(outside / "keep.nwd");
  Touch(outside / "deep/keep.nwd");
  const fs::path base = home_ / "old";
  fs::create_directories(base / "sub");
  fs::create_directory_symlink(outside, base / "sub/to-folder");
  fs::create_symlink(outside / "keep.nwd", base / "to-file");
  fs::create_symlink(root_ / "missing", base / "dangling");

  TDeleteCounts counts;
  ASSERT_TRUE(DeleteFolderTree(base.string(), counts));
  EXPECT_EQ(counts.folders, 2u);
  EXPECT_EQ(counts.files, 3u);
  EXPECT_EQ(counts.errors, 0u);
  // symlink_status does not follow links, so a link left behind would still be seen, even one
  // whose target is missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(base)));
  EXPECT_TRUE(fs::exists(outside / "keep.nwd"));
  EXPECT_TRUE(fs::exists(outside / "deep/keep.nwd"));

  // A link given as the folder itself goes alone.
  fs::create_directory_symlink(outside, home_ / "link");
  counts = {};
  ASSERT_TRUE(DeleteFolderTree((home_ / "link").string(), counts));
  EXPECT_EQ(counts.files, 1u);
  EXPECT_EQ(counts.folders, 0u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(home_ / "link")));
  EXPECT_TRUE(fs::exists(outside / "deep/keep.nwd"));
}

TEST_F(FolderTree, AFileThatStaysKeepsItsFolderAndTheFoldersAbove) {
  const fs::path base = home_ / "old";
  fs::create_directories(base / "a/locked");
  fs::create_directories(base / "b");
  Touch(base / "a/locked/stays.nwd");
  Touch(base / "a/goes.nwd");
  Touch(base / "b/goes.nwd");
  // Locked only after the files are in place, since nothing can be created in it afterwards. The
  // lock is local, so it is released before TearDown removes the tree, also when an ASSERT leaves
  // early.
  tlm::test::TFolderLock lock(base / "a/locked");
  if (!lock.Locked()) GTEST_SKIP() << "no way to lock a folder here";

  TDeleteCounts counts;
  // The result is true although entries stayed; what failed shows only in counts.errors.
  ASSERT_TRUE(DeleteFolderTree(base.string(), counts));
  // The file, then "a" and the base, which still hold what stayed; "locked" adds nothing.
  EXPECT_EQ(counts.errors, 3u);
  EXPECT_EQ(counts.files, 2u);
  EXPECT_EQ(counts.folders, 1u);
  EXPECT_TRUE(fs::exists(base / "a/locked/stays.nwd"));
  EXPECT_FALSE(fs::exists(base / "a/goes.nwd"));
  EXPECT_FALSE(fs::exists(base / "b"));
}

TEST_F(FolderTree, MissingAndNonFoldersAreLeftAlone) {
  TDeleteCounts counts;
  EXPECT_FALSE(DeleteFolderTree((home_ / "missing").string(), counts));
  Touch(home_ / "file.nwd");
  EXPECT_FALSE(DeleteFolderTree((home_ / "file.nwd").string(), counts));
  EXPECT_TRUE(fs::exists(home_ / "file.nwd"));
  // A refused call counts nothing, not even an error.
  EXPECT_EQ(counts.folders + counts.files + counts.errors, 0u);
}

TEST_F(FolderTree, GuardsTheRootTheHomeAndTheStandardFolders) {
  // Documents configured elsewhere, Downloads under its usual name only.
  fs::create_directories(home_ / "Docs");
  fs::create_directories(home_ / "Downloads");
  fs::create_directories(home_ / "work/old");
  // The temporary stream closes at the end of the statement, so the file is complete before
  // GuardFolder is called.
  std::ofstream(home_ / ".config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  fs::create_directory_symlink(home_, root_ / "home-link");
  fs::create_directory_symlink(home_ / "Docs", root_ / "docs-link");

  const std::string h = home_.string();
  // Each row holds the input, the expected verdict and the folder expected in the second argument:
  // the protected folder itself, without extra slashes and with links above it resolved, or empty
  // for free and invalid paths. ".local" is held back because of ".local/share", which need not
  // exist.
  const struct {
    std::string folder;
    tlm::TFolderGuard guard;
    std::string guarded;
  } cases[] = {
      {"/", tlm::fgRoot, "/"},
      {"//", tlm::fgRoot, "/"},
      {h, tlm::fgHome, h},
      {h + "//", tlm::fgHome, h},
      {(root_ / "home-link/").string(), tlm::fgFree, ""},  // only the link would go
      {h + "/Docs", tlm::fgStandard, h + "/Docs"},
      {h + "/Documents", tlm::fgStandard, h + "/Documents"},
      {h + "/Downloads", tlm::fgStandard, h + "/Downloads"},
      {h + "/.config", tlm::fgStandard, h + "/.config"},
      {(root_ / "home-link/Docs").string(), tlm::fgStandard, h + "/Docs"},
      {h + "/.local", tlm::fgHoldsProtected, h + "/.local/share"},
      {root_.string(), tlm::fgHoldsProtected, h},
      {h + "/work/old", tlm::fgFree, ""},
      {h + "/work/../work", tlm::fgInvalid, ""},
      {h + "/work/.", tlm::fgInvalid, ""},
      {"work/old", tlm::fgInvalid, ""},
      {"", tlm::fgInvalid, ""},
  };
  for (const auto& c : cases) {
    // The "?" shows that GuardFolder overwrites the string even when the answer is empty.
    std::string guarded = "?";
    EXPECT_EQ(tlm::GuardFolder(c.folder, guarded), c.guard) << c.folder;
    EXPECT_EQ(guarded, c.guarded) << c.folder;
  }

  // DeleteFolderTree must refuse such folders by itself, without the caller asking GuardFolder
  // first.
  TDeleteCounts counts;
  EXPECT_FALSE(DeleteFolderTree(h + "/Docs", counts));
  EXPECT_FALSE(DeleteFolderTree(root_.string(), counts));
  EXPECT_TRUE(fs::exists(home_ / "Docs"));
  EXPECT_TRUE(fs::exists(home_ / "work/old"));
}

// Runs in a child with a mount namespace of its own, so that the mount it makes is gone
// with the child. Exit codes: 0 passed, 77 mounting not allowed here, others a failed check.
int DeleteAroundAMount(const fs::path& base) {
  // The new namespace starts as a copy whose mounts may still propagate to the parent's; marking
  // everything private first keeps the tmpfs below from appearing outside the child.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
    return 77;
  const fs::path inner = base / "mounted";
  if (mount("tmpfs", inner.c_str(), "tmpfs", 0, "size=1m") != 0) return 77;
  Touch(inner / "keep.nwd");
  TDeleteCounts counts;
  if (!DeleteFolderTree(base.string(), counts)) return 1;
  if (!fs::exists(inner / "keep.nwd")) return 2;
  if (fs::exists(base / "goes.nwd")) return 3;
  // The mount point and the base that holds it stay.
  if (counts.errors != 2 || counts.files != 1) return 4;
  // The early returns can skip this, because the mount ends with the child's namespace.
  umount(inner.c_str());
  return 0;
}

TEST_F(FolderTree, NeverEntersAnotherFileSystem) {
  const fs::path base = home_ / "old";
  fs::create_directories(base / "mounted");
  Touch(base / "goes.nwd");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit leaves without running the fixture's TearDown or the test framework's exit code in the
  // child, which would otherwise delete the parent's tree.
  if (child == 0) _exit(DeleteAroundAMount(base));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so it must fail here before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "mounting is not allowed here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
