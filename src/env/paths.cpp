/*
 * Finds the user's folders from environment variables, the password database and user-dirs.dirs,
 * and adds path string helpers and a few file-system queries. Folder lookups start from
 * EnvironmentPath and HomeFolder, fall back step by step and report failure as an empty string.
 * Nothing is cached, so a changed environment shows in the next call. Looked-up folders carry no
 * trailing separator, which lets callers append "/" and a name; a home of "/" is replaced by an
 * empty prefix there, or the result would begin with "//". File-system calls take an error_code,
 * so a failed query becomes false instead of an exception.
 */
#include "env/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "env/numtext.h"

namespace tlm {

namespace fs = std::filesystem;

namespace {

// Without trailing separators, but "/" stays the root.
std::string_view TrimTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == kPathSeparator) path.remove_suffix(1);
  return path;
}

// An empty variable counts as unset, because the empty text is not absolute. The null test has to
// come first: a string_view cannot be built from a null pointer.
std::string EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  // Relative values are invalid for the XDG variables and are ignored.
  if (!value || !IsAbsolutePath(value)) return {};
  return std::string(TrimTrailingSeparators(value));
}

// HOME wins over the password database; an unset, empty or relative HOME falls through to the
// entry of the real user id.
std::string HomeFolder() {
  std::string home = EnvironmentPath("HOME");
  if (!home.empty()) return home;
  // sysconf gives -1 when the system names no limit, hence the fixed size as a substitute.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry is no error for getpwuid_r: it returns 0 and leaves result null, so
  // both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result)
    return {};
  // pw_dir points into buffer, so the folder must be copied into a string before returning.
  const char* dir = result->pw_dir ? result->pw_dir : "";
  return IsAbsolutePath(dir) ? std::string(TrimTrailingSeparators(dir)) : std::string();
}

// A key such as XDG_DOCUMENTS_DIR from user-dirs.dirs, a shell fragment of lines such as
// XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string FolderFromUserDirs(std::string_view key, const std::string& configFolder,
                               const std::string& home) {
  // Without this test an empty folder would lead to "/user-dirs.dirs" in the root. A file that
  // cannot be opened just ends the loop at once and gives "".
  if (configFolder.empty()) return {};
  std::ifstream in(configFolder + "/user-dirs.dirs", std::ios::binary);
  const std::string prefix = std::string(key) + "=";
  std::string line, found;
  while (std::getline(in, line)) {
    std::string_view s = line;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The prefix includes "=", so a key never matches a longer name that begins with it.
    if (!s.starts_with(prefix)) continue;
    s.remove_prefix(prefix.size());
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
      s.remove_suffix(1);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    std::string value;
    // A backslash is dropped and the character after it taken literally; a lone one at the end
    // stays.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      value += s[i];
    }
    // "$HOME" is replaced only at the start and as a whole name, so "$HOMEX/a" is not expanded and
    // then fails the absolute test. The 5 is the length of "$HOME": "$HOME/Documents" keeps
    // "/Documents".
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    // The last usable line wins, as with repeated shell assignments; a relative value leaves an
    // earlier find in place.
    if (IsAbsolutePath(value)) found = std::string(TrimTrailingSeparators(value));
  }
  return found;
}

// The comparison is made unsigned, before the cast, as a larger value would otherwise turn
// negative.
std::int64_t ClampToInt64(std::uintmax_t n) {
  constexpr auto kMax = static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(n, kMax));
}

}  // namespace

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && path.front() == kPathSeparator;
}

std::string AddSeparator(std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && out.back() != kPathSeparator) out += kPathSeparator;
  return out;
}

std::string RemoveExtension(std::string_view name) {
  // Whichever of "." and "/" comes last decides: a "/" means that the last part has no dot. Only
  // one extension goes, so "a.tar.gz" becomes "a.tar".
  const std::size_t pos = name.find_last_of("./");
  if (pos == std::string_view::npos || name[pos] != '.') return std::string(name);
  return std::string(name.substr(0, pos));
}

std::string JoinFileName(std::string_view folder, std::string_view name, std::string_view ext) {
  if (ext.starts_with('.')) ext.remove_prefix(1);
  std::string file(name);
  // The whole name is searched, folder parts included: "v1.2/file" gets no extension.
  if (file.find('.') == std::string::npos && !ext.empty()) {
    file += '.';
    file += ext;
  }
  if (IsAbsolutePath(file) || folder.empty()) return file;
  return AddSeparator(folder) + file;
}

std::string ParentFolder(std::string_view path) {
  path = TrimTrailingSeparators(path);
  const std::size_t pos = path.rfind(kPathSeparator);
  if (pos == std::string_view::npos) return std::string(path);
  if (pos == 0) return std::string(1, kPathSeparator);
  // Trimmed again for doubled separators: "/a//b" is cut to "/a/" and then to "/a".
  return std::string(TrimTrailingSeparators(path.substr(0, pos)));
}

bool IsNotDotEntry(std::string_view name) { return name != "." && name != ".."; }

bool IsValidFolderName(std::string_view name) {
  // The explicit length 2 keeps the null character in the set; a plain literal would end before
  // it.
  return !name.empty() && IsNotDotEntry(name) &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsNearInteger(int decimals, long double x) {
  if (decimals < 1) return true;
  if (decimals > 2) return false;
  // The limit is one unit of the last decimal: with two decimals 2.005 counts as whole, 2.02 does
  // not.
  const long double limit = decimals == 1 ? 0.1L : 0.01L;
  return std::fabs(x - std::round(x)) < limit;
}

std::string SizeText(bool decimal, bool trimZeros, char decSep, std::int64_t value) {
  const std::int64_t base = decimal ? 1000 : 1024;
  if (value < base) return IntToZeroStr(value, 0) + " B";
  static constexpr const char* kUnits[2][3] = {{"KiB", "MiB", "GiB"}, {"kB", "MB", "GB"}};
  const auto& units = kUnits[decimal ? 1 : 0];
  const long double b = static_cast<long double>(base);
  long double d = static_cast<long double>(value) / b;
  int unit = 0;
  // The bound on unit keeps the index inside the three names, so 5 TiB comes out as "5120.00 GiB".
  while (unit < 2 && d >= b) {
    d /= b;
    ++unit;
  }
  // Larger values stay in the third unit, always with two decimals.
  int n = unit == 2 ? 2 : d < 10 ? 2 : d < 100 ? 1 : 0;
  if (trimZeros && IsNearInteger(n, d)) n = 0;
  // Even the largest 64-bit count has only 10 integer digits in the third unit, so a precision of
  // 18 never brings in an exponent.
  return FloatToFixedStr(d, 18, n, decSep) + " " + units[unit];
}

std::string UserHomeFolder() { return HomeFolder(); }

namespace {

// Tries the variable, then user-dirs.dirs in the configuration folder, then the usual name. A
// configured folder is returned even if it does not exist; only the fallback is checked on disk.
std::string UserDirsFolder(std::string_view key, std::string_view fallbackName) {
  const std::string variable = std::string(key);
  std::string folder = EnvironmentPath(variable.c_str());
  if (!folder.empty()) return folder;
  const std::string home = HomeFolder();
  folder = FolderFromUserDirs(key, UserAppDataFolder(), home);
  if (!folder.empty() || home.empty()) return folder;
  // Without a configured folder, ~/<fallbackName> when there is one and the home folder
  // otherwise, as the desktop's own tools do.
  const std::string named = (home == "/" ? "" : home) + "/" + std::string(fallbackName);
  return FolderExists(named) ? named : home;
}

}  // namespace

std::string UserDocumentsFolder() { return UserDirsFolder("XDG_DOCUMENTS_DIR", "Documents"); }

std::string UserDesktopFolder() { return UserDirsFolder("XDG_DESKTOP_DIR", "Desktop"); }

std::vector<std::string> UserStandardFolders() {
  static constexpr const char* kUserDirs[][2] = {
      {"XDG_DESKTOP_DIR", "Desktop"},     {"XDG_DOCUMENTS_DIR", "Documents"},
      {"XDG_DOWNLOAD_DIR", "Downloads"},  {"XDG_MUSIC_DIR", "Music"},
      {"XDG_PICTURES_DIR", "Pictures"},   {"XDG_VIDEOS_DIR", "Videos"},
      {"XDG_TEMPLATES_DIR", "Templates"}, {"XDG_PUBLICSHARE_DIR", "Public"}};
  static constexpr const char* kBaseDirs[][2] = {{"XDG_CONFIG_HOME", ".config"},
                                                 {"XDG_DATA_HOME", ".local/share"},
                                                 {"XDG_STATE_HOME", ".local/state"},
                                                 {"XDG_CACHE_HOME", ".cache"}};
  const std::string home = HomeFolder();
  const std::string homePrefix = home == "/" ? "" : home;
  std::vector<std::string> folders;
  // Drops empty and repeated entries, so the callers below can pass failed lookups unchecked; the
  // order of first appearance is kept.
  auto add = [&folders](std::string folder) {
    if (IsAbsolutePath(folder) &&
        std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(std::move(folder));
  };
  for (const auto& [key, name] : kUserDirs) {
    // A folder set to the home folder itself disables it; the home folder is guarded anyway.
    if (std::string folder = UserDirsFolder(key, name); folder != home) add(std::move(folder));
    // The usual name also when the user's configuration points elsewhere.
    if (!home.empty()) add(homePrefix + "/" + name);
  }
  // Both the configured and the usual place are listed, whether or not they exist.
  for (const auto& [key, name] : kBaseDirs) {
    add(EnvironmentPath(key));
    if (!home.empty()) add(homePrefix + "/" + name);
  }
  return folders;
}

std::string ExpandHomeFolder(std::string_view path) {
  // "~name" for another user's home is not expanded.
  if (path != "~" && !path.starts_with("~/")) return std::string(path);
  std::string home = HomeFolder();
  if (home.empty()) return std::string(path);
  // What remains is empty or begins with "/", so it can be appended to the home folder directly.
  path.remove_prefix(1);
  if (path.empty()) return home;
  return (home == "/" ? "" : home) + std::string(path);
}

std::string UserAppDataFolder() {
  std::string folder = EnvironmentPath("XDG_CONFIG_HOME");
  if (!folder.empty()) return folder;
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/.config";
}

bool CreateFolders(std::string_view folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(folder), ec);
  // The result of create_directories is no help here: it is false also for a folder that already
  // existed.
  return FolderExists(folder);
}

bool FolderExists(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

bool VolumeSpace(std::string_view folder, std::int64_t& freeBytes, std::int64_t& totalBytes) {
  freeBytes = totalBytes = 0;
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::space_info info = fs::space(fs::path(folder), ec);
  constexpr auto kUnknown = static_cast<std::uintmax_t>(-1);
  // fs::space marks single values it cannot determine with -1, even without an error.
  if (ec || info.capacity == kUnknown || info.available == kUnknown) return false;
  freeBytes = ClampToInt64(info.available);
  totalBytes = ClampToInt64(info.capacity);
  return true;
}

bool ReadShellLink(std::string_view fileName, std::string& target, std::string& arguments,
                   std::string& workDir, std::string& description) {
  target.clear();
  arguments.clear();
  workDir.clear();
  description.clear();
  if (fileName.empty()) return false;
  const fs::path link(fileName);
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is missing still resolves.
  if (!fs::is_symlink(fs::symlink_status(link, ec))) return false;
  fs::path to = fs::read_symlink(link, ec);
  if (ec) return false;
  // A relative target counts from the link's folder, not the working folder: "/a/b/link" to "../c"
  // gives "/a/b/../c", then "/a/c". Just one link is followed, and ".." is resolved by text alone.
  if (to.is_relative()) {
    const fs::path base = fs::absolute(link, ec).parent_path();
    if (ec) return false;
    to = base / to;
  }
  target = to.lexically_normal().string();
  // Normalizing keeps a trailing "/", which is removed here except for the root.
  if (target.size() > 1 && target.back() == kPathSeparator) target.pop_back();
  return true;
}

}  // namespace tlm
