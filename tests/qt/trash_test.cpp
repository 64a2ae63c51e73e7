#include "qt/trash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/env_guard.h"

namespace {

namespace fs = std::filesystem;

// A home folder of its own with its trash, so that nothing lands in the real one.
class Trash : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("tallowmere_trash_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "home/.local/share");
    setenv("HOME", (root_ / "home").string().c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "home/.local/share").string().c_str(), 1);
    folder_ = root_ / "home/circuits";
    fs::create_directories(folder_ / "old");
    std::ofstream(folder_ / "old/filter.nwd") << "[Global]\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  tlm::test::EnvGuard env_{{"HOME", "XDG_DATA_HOME"}};
  fs::path root_, folder_;
};

TEST_F(Trash, MovesTheFolderToTheTrash) {
  ASSERT_EQ(tlm::ShellDeleteFolder(folder_.string() + "/", true), 0);
  EXPECT_FALSE(fs::exists(folder_));
  const fs::path trash = root_ / "home/.local/share/Trash";
  EXPECT_TRUE(fs::exists(trash / "files/circuits/old/filter.nwd"));
  EXPECT_TRUE(fs::exists(trash / "info/circuits.trashinfo"));
}

TEST_F(Trash, DeletesForGood) {
  ASSERT_EQ(tlm::ShellDeleteFolder(folder_.string(), false), 0);
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_FALSE(fs::exists(root_ / "home/.local/share/Trash/files/circuits"));
}

TEST_F(Trash, RefusesWhatIsNoFolder) {
  EXPECT_EQ(tlm::ShellDeleteFolder((root_ / "missing").string(), true), ENOENT);
  EXPECT_EQ(tlm::ShellDeleteFolder((folder_ / "old/filter.nwd").string(), false), ENOTDIR);
  fs::create_directory_symlink(folder_, root_ / "link");
  EXPECT_EQ(tlm::ShellDeleteFolder((root_ / "link").string(), false), ENOTDIR);
  EXPECT_EQ(tlm::ShellDeleteFolder("", false), EINVAL);
  EXPECT_EQ(tlm::ShellDeleteFolder("//", false), EINVAL);
  EXPECT_TRUE(fs::exists(folder_ / "old/filter.nwd"));
}

// A name ending in "." or ".." stands for another folder than its last part suggests (the
// working folder, the parent). The test works in a sandbox of its own, the working folder
// included, so that a regression could only ever delete the sandbox.
TEST_F(Trash, RefusesDotEntries) {
  const fs::path sandbox = root_ / "sandbox";
  fs::create_directories(sandbox / "a/b");
  std::ofstream(sandbox / "a/keep.nwd") << "[Global]\n";
  std::ofstream(sandbox / "a/b/keep.nwd") << "[Global]\n";
  const fs::path cwd = fs::current_path();
  fs::current_path(sandbox / "a/b");
  const std::string b = (sandbox / "a/b").string();
  for (const std::string& name : {b + "/..", b + "/../", b + "/.", b + "/./", std::string("."),
                                  std::string("./"), std::string("..")}) {
    for (bool undo : {false, true})
      EXPECT_EQ(tlm::ShellDeleteFolder(name, undo), EINVAL) << name << (undo ? " to trash" : "");
  }
  fs::current_path(cwd);
  EXPECT_TRUE(fs::exists(sandbox / "a/keep.nwd"));
  EXPECT_TRUE(fs::exists(sandbox / "a/b/keep.nwd"));
}

}  // namespace
