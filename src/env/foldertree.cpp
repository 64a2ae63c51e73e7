/*
 * Decides whether a folder may be deleted and deletes it with its contents. DeleteFolderTree asks
 * GuardFolder first, which compares the path, as text and as resolved on disk, with the root, the
 * home folder and the standard folders. Only then is the folder opened, and DeleteContents works
 * down from that descriptor, addressing entries relative to the open folder rather than by full
 * path. The device number of the top folder goes along through the recursion to recognise mounts,
 * and one TDeleteCounts gathers the results of all levels.
 */
#include "env/foldertree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "env/paths.h"

namespace tlm {

namespace fs = std::filesystem;

namespace {

// Stops at one character, so "/" stays "/" and does not become empty.
std::string WithoutTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == kPathSeparator) path.remove_suffix(1);
  return std::string(path);
}

// "." and ".." are refused anywhere: through a link they do not mean what the text says.
bool HasDotPart(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(kPathSeparator, start);
    if (end == std::string_view::npos) end = path.size();
    // Empty parts are skipped, so a doubled or trailing separator is no reason to refuse: "/a//b/"
    // is checked as "a" and "b".
    if (end > start && !IsNotDotEntry(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

std::string Lexical(std::string_view path) {
  return WithoutTrailingSeparators(fs::path(path).lexically_normal().string());
}

// The folder a path resolves to; `keepLastLink` resolves only the folders above it, for a
// path whose own link would be removed rather than followed.
std::string Resolved(const std::string& path, bool keepLastLink) {
  std::error_code ec;
  fs::path p(path);
  if (keepLastLink && p.has_parent_path() && p != p.root_path()) {
    const fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
    // A path that cannot be resolved is compared as it is written.
    if (ec) return path;
    return WithoutTrailingSeparators((parent / p.filename()).string());
  }
  const fs::path resolved = fs::weakly_canonical(p, ec);
  return ec ? path : WithoutTrailingSeparators(resolved.string());
}

// True when `inner` lies strictly below `outer`. The character after the prefix must be a
// separator, so "/home/a" does not hold "/home/ab"; "/" already ends in one and needs no such
// check.
bool Holds(const std::string& outer, const std::string& inner) {
  if (inner.size() <= outer.size() || !inner.starts_with(outer)) return false;
  return outer == "/" || inner[outer.size()] == kPathSeparator;
}

bool IsLink(const std::string& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// True when the entry is the root of a mount, also of a bind mount of the same file system,
// which the device number alone does not show.
bool IsMountRoot(int dir, const char* name, dev_t device) {
  struct statx sx {};
  if (statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &sx) != 0)
    return true;  // what cannot be looked at is not entered
  if (makedev(sx.stx_dev_major, sx.stx_dev_minor) != device) return true;
  // The mask tells whether the kernel reports this attribute at all; where it does not, the device
  // comparison above has to do.
  return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
         (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Deletes what the open folder `dir` holds; true when all of its own non-folder entries went.
bool DeleteContents(int dir, dev_t device, TDeleteCounts& counts) {
  std::vector<std::string> folders, others;
  {
    // closedir also closes the descriptor given to fdopendir, so the listing gets a copy and `dir`
    // stays open for the deletions below. Names are collected first, so that the folder does not
    // change while it is being read.
    const int copy = dup(dir);
    DIR* listing = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!listing) {
      if (copy >= 0) close(copy);
      ++counts.errors;
      return false;
    }
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (!IsNotDotEntry(name)) continue;
      struct stat st {};
      if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that has vanished meanwhile needs no deleting. One that fails otherwise goes to
        // `others`, where unlinkat settles whether it counts as an error.
        if (errno != ENOENT) others.push_back(name);
        continue;
      }
      (S_ISDIR(st.st_mode) ? folders : others).push_back(name);
    }
    closedir(listing);
  }

  for (const std::string& name : folders) {
    if (IsMountRoot(dir, name.c_str(), device)) {
      ++counts.errors;
      continue;
    }
    struct stat seen {};
    if (fstatat(dir, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
      ++counts.errors;
      continue;
    }
    // O_NOFOLLOW and the inode check: a folder swapped for a link meanwhile is not entered.
    const int sub = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (sub < 0 || fstat(sub, &opened) != 0 || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino) {
      if (sub >= 0) close(sub);
      ++counts.errors;
      continue;
    }
    const bool allFiles = DeleteContents(sub, device, counts);
    close(sub);
    // The file that stayed is already counted, so this folder adds no error, but the one above it
    // does: if f in a/b/f cannot go, f counts one error, b none, and a a second one, because
    // removing a fails while b is still there.
    if (!allFiles) continue;
    if (unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0)
      ++counts.folders;
    else
      ++counts.errors;
  }

  bool allFiles = true;
  for (const std::string& name : others) {
    if (unlinkat(dir, name.c_str(), 0) == 0) {
      ++counts.files;
    } else {
      ++counts.errors;
      allFiles = false;
    }
  }
  return allFiles;
}

}  // namespace

TFolderGuard GuardFolder(std::string_view folder, std::string& guarded) {
  guarded.clear();
  if (!IsAbsolutePath(folder) || HasDotPart(folder)) return fgInvalid;
  const std::string lexical = Lexical(folder);
  // A link is deleted as a link, so its target does not matter here, only where the link itself
  // lies.
  const std::string resolved = Resolved(lexical, IsLink(lexical));
  const std::string self[] = {lexical, resolved};

  if (lexical == "/" || resolved == "/") {
    guarded.assign(1, kPathSeparator);
    return fgRoot;
  }
  struct TGuarded {
    std::string name;
    TFolderGuard kind;
  };
  std::vector<TGuarded> list;
  if (const std::string home = UserHomeFolder(); !home.empty()) list.push_back({home, fgHome});
  for (std::string& standard : UserStandardFolders()) list.push_back({standard, fgStandard});

  // Exact matches are sought through the whole list before containment. Otherwise a standard
  // folder that holds another one listed earlier would be reported as fgHoldsProtected instead of
  // fgStandard.
  for (const TGuarded& g : list) {
    const std::string forms[] = {Lexical(g.name), Resolved(Lexical(g.name), false)};
    for (const std::string& form : forms) {
      for (const std::string& s : self) {
        if (s == form) {
          guarded = g.name;
          return g.kind;
        }
      }
    }
  }
  for (const TGuarded& g : list) {
    const std::string forms[] = {Lexical(g.name), Resolved(Lexical(g.name), false)};
    for (const std::string& form : forms) {
      for (const std::string& s : self) {
        if (Holds(s, form)) {
          guarded = g.name;
          return fgHoldsProtected;
        }
      }
    }
  }
  return fgFree;
}

bool DeleteFolderTree(std::string_view folder, TDeleteCounts& counts) {
  std::string guarded;
  if (GuardFolder(folder, guarded) != fgFree) return false;
  // With a trailing separator lstat would follow a link to its target, and the link branch below
  // would be missed.
  const std::string path = WithoutTrailingSeparators(folder);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    if (unlink(path.c_str()) == 0)
      ++counts.files;
    else
      ++counts.errors;
    return true;
  }
  if (!S_ISDIR(st.st_mode)) return false;
  const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened {};
  // The same check as in DeleteContents: the folder opened must be the one lstat saw.
  if (dir < 0 || fstat(dir, &opened) != 0 || opened.st_dev != st.st_dev ||
      opened.st_ino != st.st_ino) {
    if (dir >= 0) close(dir);
    ++counts.errors;
    return true;
  }
  const bool allFiles = DeleteContents(dir, st.st_dev, counts);
  close(dir);
  if (allFiles) {
    if (rmdir(path.c_str()) == 0)
      ++counts.folders;
    else
      ++counts.errors;
  }
  return true;
}

}  // namespace tlm
