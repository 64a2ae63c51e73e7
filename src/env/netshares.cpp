/*
 * Lists the mount points of network file systems and relates folders to each other by their names.
 * NetworkShares filters the mounted volumes through IsNetworkFileSystem. CommonFolder starts from
 * its first folder and climbs until IsInFolder holds for each folder of the list.
 */
#include "env/netshares.h"

#include <QStorageInfo>
#include <algorithm>

#include "env/paths.h"

namespace tlm {

namespace {

// Leaves a lone "/" whole, since the root has no shorter name. The result points into the caller's
// text.
std::string_view Trimmed(std::string_view path) {
  while (path.size() > 1 && path.back() == kPathSeparator) path.remove_suffix(1);
  return path;
}

}  // namespace

bool IsNetworkFileSystem(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"nfs",
                                                "nfs4",
                                                "cifs",
                                                "smb3",
                                                "smbfs",
                                                "ncpfs",
                                                "afs",
                                                "ceph",
                                                "glusterfs",
                                                "lustre",
                                                "gpfs",
                                                "beegfs",
                                                "davfs",
                                                "fuse.davfs2",
                                                "fuse.sshfs",
                                                "sshfs",
                                                "fuse.rclone",
                                                "fuse.s3fs",
                                                "fuse.glusterfs",
                                                "fuse.cephfs",
                                                "fuse.gvfsd-fuse"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

std::vector<std::string> NetworkShares() {
  std::vector<std::string> shares;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid()) continue;
    const QByteArray type = volume.fileSystemType();
    if (IsNetworkFileSystem(std::string_view(type.constData(), type.size())))
      shares.push_back(volume.rootPath().toStdString());
  }
  std::sort(shares.begin(), shares.end());
  // Two shares mounted on the same folder are listed once; unique only drops neighbours, so the
  // sort must come first.
  shares.erase(std::unique(shares.begin(), shares.end()), shares.end());
  return shares;
}

bool IsInFolder(std::string_view folder, std::string_view path) {
  folder = Trimmed(folder);
  path = Trimmed(path);
  if (folder.empty() || !path.starts_with(folder)) return false;
  // The character behind the prefix must be a separator: "/mnt/ab" begins with "/mnt/a" but is not
  // in it. The root already ends with one.
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == kPathSeparator;
}

std::string CommonFolder(const std::vector<std::string>& folders) {
  if (folders.empty()) return {};
  std::string common(Trimmed(folders.front()));
  // Folders passed earlier stay inside when `common` climbs, so one round is enough. The paths
  // must be absolute: then the climb ends at "/" at the latest.
  for (const std::string& folder : folders)
    while (!IsInFolder(common, folder)) common = ParentFolder(common);
  return common;
}

}  // namespace tlm
