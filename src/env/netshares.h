#pragma once
// The network shares the system has mounted, for the folder chooser's "Network" root.
#include <string>
#include <string_view>
#include <vector>

namespace tlm {

// True for file system types that come over the network (NFS, SMB, SSHFS, WebDAV and the
// like), as the mount table names them.
bool IsNetworkFileSystem(std::string_view type);

// The mount points of the network shares, sorted; empty when there is none.
std::vector<std::string> NetworkShares();

// The deepest folder that holds or is each of `folders` (absolute paths): {"/mnt/a",
// "/mnt/b/c"} -> "/mnt"; one folder gives itself; "" for none.
std::string CommonFolder(const std::vector<std::string>& folders);

// True when `path` is `folder` or lies below it (by name, without looking at the disk).
bool IsInFolder(std::string_view folder, std::string_view path);

}  // namespace tlm
