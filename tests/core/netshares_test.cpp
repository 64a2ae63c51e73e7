/*
 * Checks the path and file-system helpers for network shares with fixed texts, so no share has to
 * be mounted.
 */
#include "env/netshares.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A single folder is its own common folder, without the closing slash; no folders give an empty
// text.
TEST(NetworkShares, CommonFolderAndContainment) {
  const struct {
    std::vector<std::string> folders;
    const char* common;
  } cases[] = {
      {{}, ""},
      {{"/mnt/share/"}, "/mnt/share"},
      {{"/mnt/a", "/mnt/b/c"}, "/mnt"},
      {{"/mnt/ab", "/mnt/a"}, "/mnt"},  // by whole names, not by letters
      {{"/media/u/x", "/media/u/x/y"}, "/media/u/x"},
      {{"/net/a", "/srv/b"}, "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(tlm::CommonFolder(c.folders), c.common);

  // A folder contains itself, closing slashes do not count, and the empty folder contains nothing.
  EXPECT_TRUE(tlm::IsInFolder("/mnt/share", "/mnt/share"));
  EXPECT_TRUE(tlm::IsInFolder("/mnt/share/", "/mnt/share/x/"));
  EXPECT_TRUE(tlm::IsInFolder("/", "/mnt"));
  EXPECT_FALSE(tlm::IsInFolder("/mnt/share", "/mnt/shares"));
  EXPECT_FALSE(tlm::IsInFolder("/mnt/share", "/mnt"));
  EXPECT_FALSE(tlm::IsInFolder("", "/mnt"));

  EXPECT_TRUE(tlm::IsNetworkFileSystem("nfs4"));
  EXPECT_TRUE(tlm::IsNetworkFileSystem("fuse.sshfs"));
  EXPECT_FALSE(tlm::IsNetworkFileSystem("ext4"));
  EXPECT_FALSE(tlm::IsNetworkFileSystem("tmpfs"));
}

}  // namespace
