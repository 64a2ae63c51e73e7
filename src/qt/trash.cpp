#include "qt/trash.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "env/paths.h"

namespace tlm {

int ShellDeleteFolder(std::string_view folder, bool allowUndo) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty() || folder == "/") return EINVAL;
  // "x/.." names the parent and "." the working folder: deleting those would take far more
  // than the folder the name seems to stand for.
  const std::string_view last = folder.substr(folder.rfind('/') + 1);
  if (!IsNotDotEntry(last)) return EINVAL;
  const std::filesystem::path path{std::string(folder)};
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status)) return ENOENT;
  if (!std::filesystem::is_directory(status)) return ENOTDIR;
  if (allowUndo) return QFile::moveToTrash(QString::fromStdString(path.string())) ? 0 : EIO;
  std::filesystem::remove_all(path, ec);
  return ec ? ec.value() : 0;
}

}  // namespace tlm
