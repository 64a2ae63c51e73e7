/*
 * Records and compares what a file holds. StampFile keeps length, time and SHA-256 of the bytes it
 * is handed, and ChangedSinceStamp tests from cheap to dear: existence, kind of file, length, then
 * the hash of the content read again. The modification time decides only when that reading fails.
 */
#include "persistence/file_stamp.h"

#include <sys/stat.h>

#include <QByteArrayView>
#include <QCryptographicHash>

#include "env/inifile.h"

namespace tlm {

namespace {

std::string HashOf(std::string_view bytes) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                               QCryptographicHash::Sha256);
  return hash.toStdString();
}

std::int64_t TimeNsOf(const struct stat& st) {
  // One count of nanoseconds: 2 s and 5 ns give 2000000005.
  return std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::optional<TFileStamp> StampFile(const std::string& fileName, std::string_view bytes) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Size and hash come from `bytes`, only the time from the file.
  return TFileStamp{bytes.size(), TimeNsOf(st), HashOf(bytes)};
}

bool ChangedSinceStamp(const std::string& fileName, const TFileStamp& stamp) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  // Bytes of another length are other bytes; the same length needs a look at them.
  if (std::uint64_t(st.st_size) != stamp.Size) return true;
  std::string bytes, error;
  if (!ReadTextFileBytes(fileName, bytes, error)) return TimeNsOf(st) != stamp.TimeNs;
  return HashOf(bytes) != stamp.Hash;
}

}  // namespace tlm
