#pragma once
// Ini-style text files held whole in memory: read in one piece, changed key by key and
// written back in one piece. Section and key names compare without regard to case.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tlm {

// How the file's bytes map to text. Files without a byte-order mark are UTF-8 when they
// are valid UTF-8 and Windows-1252 otherwise.
enum class TIniEncoding { ieUtf8, ieUtf8Bom, ieUtf16LE, ieUtf16BE, ieWindows1252 };

class TIniFile {
 public:
  // An empty object in memory; new files are UTF-8 without a mark.
  TIniFile() = default;
  explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }

  // Reads the named file. A file that does not exist gives an empty object and true;
  // a file that exists but cannot be read gives false, a message naming the file and the
  // system's error text in `error`, and leaves the object as it was.
  bool Load(std::string& error);
  // Writes the whole text to the named file through WriteOutputFile: an ordinary file is
  // replaced in one step, flushed to the disk, so a failed save leaves the old file as it
  // was. On failure `error` holds the message.
  bool UpdateFile(std::string& error) const;

  // The file's bytes: decoding them never fails.
  void SetBytes(std::string_view bytes);
  std::string Bytes() const;

  TIniEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TIniEncoding encoding) { FEncoding = encoding; }
  // Line break used on writing: the one the file was read with, "\n" for new files.
  bool CrLf() const { return FCrLf; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Names as they stand in the file, in file order.
  std::vector<std::string> Sections() const;
  std::vector<std::string> SectionKeys(std::string_view section) const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Decimal, or hexadecimal after "$" or "0x"; anything else gives `def`.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // Any integer other than 0 is true; text that is not an integer gives `def`.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Existing keys change in place, new keys go to the end of their section, new sections
  // to the end of the file. Values are written as they are, blanks included, except that
  // line breaks become blanks: the value must stay on its line.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  void Clear();

  // Parses an integer as ReadInteger does; false when the text is not one.
  static bool TryParseInteger(std::string_view text, int& value);
  // Whether a value reads back exactly as it was written: valid UTF-8 without a line break,
  // and no blank or control character at either end (reading trims them).
  static bool HoldsValue(std::string_view value);

 private:
  struct TLine {
    std::string Key;
    std::string Value;
    bool HasValue = false;  // false: a line without "=", kept as it stands in `Key`
  };
  struct TSection {
    std::string Name;
    std::vector<TLine> Lines;
  };

  const TSection* FindSection(std::string_view section) const;
  TSection* FindSection(std::string_view section);
  static const TLine* FindLine(const TSection& sec, std::string_view key);
  void RebuildIndex();

  std::string FFileName;
  TIniEncoding FEncoding = TIniEncoding::ieUtf8;
  bool FCrLf = false;
  std::vector<TSection> FSections;
  // Folded section name -> first section of that name.
  std::unordered_map<std::string, std::size_t> FIndex;
};

// Text conversions used by the ini files, also for tests.
bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold are reported by `lossless` false.
std::string Utf8ToWindows1252(std::string_view text, bool* lossless = nullptr);
// The bytes of a text file as UTF-8, decoded as ini files are: UTF-8 or UTF-16 after a
// byte-order mark (which is dropped), else UTF-8 when valid, else Windows-1252.
std::string DecodeText(std::string_view bytes, TIniEncoding* encoding = nullptr);
// Reads a whole regular file of at most 4 MB. False with a message naming the file for a
// folder, a device or pipe, an unreadable or oversized file, and for a missing one unless
// `missing` is given: that is then set and the result true with no bytes.
bool ReadTextFileBytes(const std::string& fileName, std::string& bytes, std::string& error,
                       bool* missing = nullptr);
// Case-insensitive comparison of UTF-8 texts.
bool SameText(std::string_view a, std::string_view b);

// The translated messages of a file that could not be read or written, naming the file and
// the reason: "Cannot read file "<name>": <reason>".
std::string CannotReadMessage(const std::string& fileName, std::string_view reason);
std::string CannotWriteMessage(const std::string& fileName, std::string_view reason);

}  // namespace tlm
