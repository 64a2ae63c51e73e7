#pragma once
// Deleting a folder the way the desktop does: into the freedesktop trash, or for good.
#include <string_view>

namespace tlm {

// Deletes `folder` (a trailing "/" is allowed): with allowUndo it goes to the user's trash,
// from where the file manager can restore it; otherwise it is removed with everything in it.
// Returns 0 on success, else an errno code (ENOENT: missing, ENOTDIR: no folder, EINVAL: empty,
// the root or a name ending in "." or "..", EIO: the trash refused it).
int ShellDeleteFolder(std::string_view folder, bool allowUndo);

}  // namespace tlm
