#include "env/outputfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "env/translate.h"

namespace tlm {

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

bool IsUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8() ==
         QByteArray::fromStdString(text);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links until a name that is no link, existing or not; errno on failure.
bool ResolveLinks(std::string& path, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return true;
      error = errno;
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
      error = errno;
      return false;
    }
    target.resize(static_cast<std::size_t>(n));
    path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + "/" + target;
  }
  error = ELOOP;
  return false;
}

std::size_t TotalSize(TOutputPieces pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  return size;
}

// Closes on every path, so that a failed close (a full disk over NFS) is seen as well.
bool CloseChecked(int fd, bool ok, int& error) {
  if (::close(fd) != 0 && ok) {
    error = errno;
    return false;
  }
  return ok;
}

// A device, pipe or socket, or an ordinary file that must keep its inode.
bool WriteInPlace(const std::string& path, bool ordinary, TOutputPieces pieces, bool sync,
                  int& error) {
  // An ordinary file is cut only after the open succeeded, never by a failed attempt.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return false;
  }
  bool ok = WritePieces(fd, pieces, error);
  if (ok && ordinary) {
    if (::ftruncate(fd, static_cast<off_t>(TotalSize(pieces))) != 0 ||
        (sync && ::fdatasync(fd) != 0)) {
      error = errno;
      ok = false;
    }
  }
  return CloseChecked(fd, ok, error);
}

TBeforeRenameHook& BeforeRename() {
  static TBeforeRenameHook hook = nullptr;
  return hook;
}

// The process number in a temporary name of ours, "." NAME "." PID "-" COUNT ".tmp"; 0 for
// any other name.
pid_t TemporaryOwner(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(kTail)) return 0;
  name.remove_suffix(kTail.size());
  auto digits = [&name] {
    std::size_t n = 0;
    while (n < name.size() && name[name.size() - 1 - n] >= '0' && name[name.size() - 1 - n] <= '9')
      ++n;
    const std::string_view run = name.substr(name.size() - n);
    name.remove_suffix(n);
    return run;
  };
  if (digits().empty() || !name.ends_with('-')) return 0;
  name.remove_suffix(1);
  const std::string_view pid = digits();
  // A name of at least one character between the leading dot and the one before the number.
  if (pid.empty() || pid.size() > 9 || pid[0] == '0' || name.size() < 3 || !name.ends_with('.'))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

// A save killed before its rename leaves its temporary file behind. Ours are removed when
// their process is gone; whatever else bears the name (a folder, another user's file) stays.
void RemoveLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = TemporaryOwner(entry->d_name);
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

int CreateTemporary(const std::string& path, std::string& tempName, int& error) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + ".tmp";
    // The mode of a new file follows the umask, as with any other program's new file.
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  error = errno;
  return -1;
}

// `existing` is null for a new name.
bool Replace(const std::string& path, const struct stat* existing, TOutputPieces pieces, bool sync,
             int& error) {
  std::string tempName;
  const int fd = CreateTemporary(path, tempName, error);
  if (fd < 0) {
    // A folder we may not write into, but a file we may: write it as the shell would.
    if (existing && (error == EACCES || error == EPERM || error == EROFS) &&
        ::access(path.c_str(), W_OK) == 0)
      return WriteInPlace(path, true, pieces, sync, error);
    return false;
  }
  bool ok = WritePieces(fd, pieces, error);
  if (ok && existing) {
    // Another user's file stays theirs when root replaces it; a group we do not belong to
    // cannot be kept and is no reason to fail.
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
      (void)!::fchown(fd, existing->st_uid, existing->st_gid);
    if (::fchmod(fd, existing->st_mode & 07777) != 0) {
      error = errno;
      ok = false;
    }
  }
  if (ok && sync && ::fdatasync(fd) != 0) {
    error = errno;
    ok = false;
  }
  ok = CloseChecked(fd, ok, error);
  if (ok && BeforeRename()) BeforeRename()(tempName);
  if (ok && ::rename(tempName.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) ::unlink(tempName.c_str());
  RemoveLeftovers(FolderOf(path));
  return ok;
}

}  // namespace

bool WritePieces(int fd, TOutputPieces pieces, int& error) {
  iovec vectors[64];
  std::size_t next = 0;     // the first piece not yet handed over whole
  std::size_t written = 0;  // bytes of that piece already written
  while (next < pieces.size()) {
    int count = 0;
    for (std::size_t i = next; i < pieces.size() && count < 64; ++i) {
      const std::string_view piece = pieces[i].substr(i == next ? written : 0);
      if (!piece.empty()) vectors[count++] = {const_cast<char*>(piece.data()), piece.size()};
    }
    if (count == 0) return true;
    const ssize_t n = ::writev(fd, vectors, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    // Skips what was written, whole pieces and then part of one.
    for (std::size_t left = static_cast<std::size_t>(n) + written; next < pieces.size(); ++next) {
      if (left < pieces[next].size()) {
        written = left;
        break;
      }
      left -= pieces[next].size();
      written = 0;
    }
  }
  return true;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& reason,
                     TOutputSync sync) {
  return WriteOutputFile(path, TOutputPieces(&bytes, 1), reason, sync);
}

bool WriteOutputFile(const std::string& path, TOutputPieces pieces, std::string& reason,
                     TOutputSync sync) {
  const bool toDisk = sync == TOutputSync::osDisk;
  reason.clear();
  if (path.empty()) {
    reason = SystemReason(ENOENT);
    return false;
  }
  if (!IsUtf8(path)) {
    reason = Tr("The file name is not valid UTF-8.");
    return false;
  }
  int error = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      reason = Tr("It is a folder.");
      return false;
    }
    // Opened by the name given: links under /proc/self/fd lead to pipes that have no name.
    const bool ok = WriteInPlace(path, false, pieces, false, error);
    if (!ok) reason = SystemReason(error);
    return ok;
  }
  // An ordinary file, or none: the rename needs the real name behind any links.
  std::string target = path;
  if (!ResolveLinks(target, error)) {
    reason = SystemReason(error);
    return false;
  }
  bool ok = false;
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      reason = SystemReason(errno);
      return false;
    }
    ok = Replace(target, nullptr, pieces, toDisk, error);
  } else if (!S_ISREG(st.st_mode)) {
    // Changed under our feet since the first look; written as it is now.
    ok = WriteInPlace(target, false, pieces, false, error);
  } else if (::access(target.c_str(), W_OK) != 0) {
    // A file its owner made read-only stays as it is, as with the shell's ">".
    error = errno;
  } else if (st.st_nlink > 1) {
    ok = WriteInPlace(target, true, pieces, toDisk, error);
  } else {
    ok = Replace(target, &st, pieces, toDisk, error);
  }
  if (!ok) reason = SystemReason(error);
  return ok;
}

TBeforeRenameHook SetBeforeRenameHook(TBeforeRenameHook hook) {
  return std::exchange(BeforeRename(), hook);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace tlm
