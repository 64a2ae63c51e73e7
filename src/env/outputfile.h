#pragma once
// The one way the program writes a file. An ordinary file, or a new name, is replaced in one
// step: a temporary file in the same folder is written, flushed and renamed over it, with the
// mode and owner of the file it replaces. A device, pipe or socket is opened and written as it
// is and never removed or renamed. A symbolic link is followed to its target, which is then
// handled by the same rule; a folder is refused.
//
// Two cases are written in place, as the shell's ">" would: a file whose folder does not let
// us create the temporary file while the file itself is writable, and a file with further
// hard links (a rename would part it from them).
#include <span>
#include <string>
#include <string_view>

namespace tlm {

// Whether the bytes are forced onto the disk before the rename. The user's own files (circuits,
// settings) are; results that can be computed again need not wait for the disk.
enum class TOutputSync { osDisk, osNone };

// False with the reason (the system's text, or a translated one for a folder or a name that
// is not UTF-8) when the file could not be written; an existing ordinary file is then as it
// was, except when it had to be written in place.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& reason,
                     TOutputSync sync = TOutputSync::osDisk);

// The same for a text in pieces, written one after the other as if joined, without joining
// them first.
using TOutputPieces = std::span<const std::string_view>;
bool WriteOutputFile(const std::string& path, TOutputPieces pieces, std::string& reason,
                     TOutputSync sync = TOutputSync::osDisk);

// All pieces to an open descriptor, in order, whatever the system takes per call; errno on
// failure.
bool WritePieces(int fd, TOutputPieces pieces, int& error);

// Each write that replaces a file also removes the temporary files of this pattern
// (".NAME.PID-N.tmp") that saves killed before their rename left in that folder: ordinary files
// of the user whose process no longer exists.

// For tests: called with the temporary file's name when it is complete, right before the
// rename. Returns the hook it replaces.
using TBeforeRenameHook = void (*)(const std::string& tempName);
TBeforeRenameHook SetBeforeRenameHook(TBeforeRenameHook hook);

// True when both names lead to the same existing file (through links or other names).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace tlm
