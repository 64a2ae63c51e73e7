#pragma once
// What a circuit file held when this program last read or wrote it, so that a save can tell
// whether another program (a second window on the same file, an editor) changed it since.
// The bytes decide: a file touched or written again with the same bytes is no change.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tlm {

struct TFileStamp {
  std::uint64_t Size = 0;   // of the bytes stamped
  std::int64_t TimeNs = 0;  // modification time after reading or writing them
  std::string Hash;         // SHA-256 of the bytes
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of `bytes`, just read from or written to the named file; nothing when the name
// does not lead to a regular file (a device or pipe written to, a file gone at once).
std::optional<TFileStamp> StampFile(const std::string& fileName, std::string_view bytes);

// Whether a file of that name is there and holds other bytes than those stamped: also when a
// folder, pipe or device took its place (which is never opened). False when it holds them,
// and when there is no file of that name (deleted, renamed away, its folder gone or not to be
// searched): a save writes it anew or says why it cannot. A file that cannot be read now
// counts as changed when its size or time differs.
bool ChangedSinceStamp(const std::string& fileName, const TFileStamp& stamp);

}  // namespace tlm
