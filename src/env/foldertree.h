#pragma once
// Deleting a folder with everything in it, for good, without ever reaching beyond it: links
// are removed as links, other file systems mounted inside are left alone, and the folders a
// user keeps (the root, the home folder, the standard folders) are refused.
#include <string>
#include <string_view>

namespace tlm {

// Why a folder must not be deleted.
enum TFolderGuard {
  fgFree,            // it may be deleted
  fgInvalid,         // empty, relative, or its last part is "." or ".."
  fgRoot,            // "/"
  fgHome,            // the home folder
  fgStandard,        // one of UserStandardFolders
  fgHoldsProtected,  // it holds the home folder or a standard folder
};

// Checks `folder` (absolute; a trailing "/" is allowed) by its name and by the folder it
// resolves to. `guarded` receives the guarded folder it meets (the folder itself, or the one
// it holds), empty for fgFree and fgInvalid.
TFolderGuard GuardFolder(std::string_view folder, std::string& guarded);

struct TDeleteCounts {
  unsigned folders = 0;
  unsigned files = 0;  // links and other entries that are no folder count as files
  unsigned errors = 0;
};

// Deletes `folder` and everything below it, depth first, and counts what went and what
// could not go. Read-only files go as well. A folder whose own files could not all be
// deleted stays without a further error; a folder that cannot be removed afterwards (it
// still holds a folder that stayed) counts as an error. A folder on another file system is
// not entered and counts as an error. When `folder` is itself a link, only the link goes.
// Returns false, and touches nothing, when GuardFolder refuses the folder or it is neither a
// folder nor a link; true when it ran (counts.errors tells whether all went).
bool DeleteFolderTree(std::string_view folder, TDeleteCounts& counts);

}  // namespace tlm
