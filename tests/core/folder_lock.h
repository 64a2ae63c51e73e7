#pragma once
// Makes the entries of a test's folder impossible to delete, for tests of what happens then:
// read-only for a user, immutable for root, whom permissions do not stop.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace tlm::test {

// False when the file system offers no way to lock for this user.
inline bool SetFolderLocked(const std::filesystem::path& folder, bool locked) {
  if (geteuid() != 0) {
    std::error_code ec;
    std::filesystem::permissions(
        folder, locked ? std::filesystem::perms(0555) : std::filesystem::perms(0755), ec);
    return !ec;
  }
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = locked ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// Unlocks its folder when it goes, so that the test can clean up even after a failure.
class TFolderLock {
 public:
  explicit TFolderLock(std::filesystem::path folder)
      : folder_(std::move(folder)), locked_(SetFolderLocked(folder_, true)) {}
  ~TFolderLock() {
    if (locked_) SetFolderLocked(folder_, false);
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  std::filesystem::path folder_;
  bool locked_;
};

}  // namespace tlm::test
