#pragma once
// File names, standard folders and small file-system helpers. Paths are UTF-8 with "/" as
// the separator; an absolute path begins with "/".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlm {

inline constexpr char kPathSeparator = '/';

bool IsAbsolutePath(std::string_view path);

// "" for "", otherwise the folder with one trailing "/" ("/a" -> "/a/", "/a/" stays).
std::string AddSeparator(std::string_view folder);

// The name without its extension; a dot inside a folder name does not count
// ("/my.dir/file" stays, "/a/b.nwd" -> "/a/b").
std::string RemoveExtension(std::string_view name);

// folder + "/" + name, with "." + ext added when the name has no dot at all; an absolute
// name or an empty folder gives the name alone. ext may start with ".".
std::string JoinFileName(std::string_view folder, std::string_view name, std::string_view ext);

// The folder above path without trailing "/": "/a/b/" -> "/a", "/a" -> "/", "/" -> "/",
// "a" -> "a".
std::string ParentFolder(std::string_view path);

// False for "." and "..".
bool IsNotDotEntry(std::string_view name);

// A name a new folder may get inside another: not empty, not "." or "..", no "/" and no
// null character.
bool IsValidFolderName(std::string_view name);

// A byte count as "1023 B", "1.50 KiB", "15.0 KiB", "150 KiB", "2.00 GiB" (decimal: "kB",
// "MB", "GB" in steps of 1000). trimZeros drops the decimals of whole numbers.
std::string SizeText(bool decimal, bool trimZeros, char decSep, std::int64_t value);

// True when x is a whole number as far as `decimals` decimals show it (below 1: always;
// above 2: never).
bool IsNearInteger(int decimals, long double x);

// The user's documents folder (XDG_DOCUMENTS_DIR, then ~/Documents); "" when unknown.
std::string UserDocumentsFolder();

// The user's desktop folder (XDG_DESKTOP_DIR, then ~/Desktop, then the home folder); "" when
// unknown.
std::string UserDesktopFolder();

// The user's home folder (HOME, then the password database); "" when unknown.
std::string UserHomeFolder();

// The folders a user keeps and never wants to lose in one go: the desktop's standard
// folders (Desktop, Documents, Downloads, Music, Pictures, Videos, Templates, Public, both
// as configured and under their usual names) and the XDG configuration, data, state and
// cache folders. The home folder itself is not in the list.
std::vector<std::string> UserStandardFolders();

// "~" and "~/x" with the home folder in place of "~"; every other path stays as it is.
std::string ExpandHomeFolder(std::string_view path);

// The user's configuration folder (XDG_CONFIG_HOME, then ~/.config); "" when unknown.
std::string UserAppDataFolder();

// Creates the folder together with any missing parents; true when it exists afterwards.
bool CreateFolders(std::string_view folder);

// True for an existing folder (after following links).
bool FolderExists(std::string_view path);

// Free space available to the user and total size of the volume holding `folder`; false
// (and both 0) when the system reports nothing.
bool VolumeSpace(std::string_view folder, std::int64_t& freeBytes, std::int64_t& totalBytes);

// Resolves a symbolic link: `target` becomes the absolute path it points to. Links carry no
// arguments, working folder or description, so those come back empty. False, with every
// output empty, when fileName is missing or is no link.
bool ReadShellLink(std::string_view fileName, std::string& target, std::string& arguments,
                   std::string& workDir, std::string& description);

}  // namespace tlm
