#include "env/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "env/outputfile.h"
#include "env/safeformat.h"
#include "env/textutils.h"
#include "env/translate.h"

namespace tlm {

namespace {

// Circuit and settings files are a few kilobytes. In memory a file of short lines takes
// some 40 times its size, so the bound is kept well below what would strain the machine.
constexpr qint64 kMaxFileSize = qint64{4} * 1024 * 1024;

// The bytes 0x80 ... 0x9F of Windows-1252; the five unassigned ones map to the C1
// controls of the same number, so that every byte survives a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

std::string_view Trim(std::string_view s) {
  // Everything up to the blank counts as blank, as with tabs and stray carriage returns.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  // The result is a view into `s` and lives no longer than the text behind it.
  return s.substr(b, e - b);
}

// The form in which names are compared regardless of case, used both for the keys of FIndex and by
// SameText, so the two agree on what is equal. Pure ASCII, the common case, is lowered directly
// without a detour through QString.
std::string Fold(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string r(s);
    for (char& c : r)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
  }
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))
      .toCaseFolded()
      .toUtf8()
      .toStdString();
}

// Decodes one code point at `i`; invalid sequences give U+FFFD and consume one byte.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t c = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    // A continuation byte or a byte from 0xF8 up cannot start a sequence.
    ++i;
    return kReplacement;
  }
  // The sequence is cut off by the end of the text; checking here keeps the loop below from
  // reading past it.
  if (i + len > s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Refuses values written longer than needed, beyond the Unicode range, or reserved for UTF-16
  // surrogates. The bytes C0 80, for instance, give c = 0, below the minimum 0x80 for two bytes,
  // and so count as invalid rather than as a NUL.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return c;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size() / 2;
  const auto unit = [&](std::size_t k) -> char16_t {
    const auto b0 = static_cast<unsigned char>(bytes[2 * k]);
    const auto b1 = static_cast<unsigned char>(bytes[2 * k + 1]);
    return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  };
  for (std::size_t k = 0; k < n; ++k) {
    const char16_t u = unit(k);
    // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. A surrogate without its partner becomes U+FFFD, and the unit after
    // it is read on its own.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
      const char16_t v = unit(k + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (v - 0xDC00));
        ++k;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t(u));
  }
  // An odd last byte is half a unit; it leaves a replacement character instead of vanishing
  // silently.
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
  return out;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  const auto put = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8(text, i);
    if (c >= 0x10000) {
      // The reverse of the pairing in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper
      // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Qs(const QString& s) { return s.toUtf8().toStdString(); }

// Qt keeps file names as UTF-16, so a name whose bytes are not valid UTF-8 would come back
// as the name of another file; such a name is refused instead.
bool ToQtFileName(const std::string& name, QString& qname) {
  qname = QString::fromStdString(name);
  return QFile::encodeName(qname).toStdString() == name;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t at = i;
    if (NextUtf8(bytes, i) == kReplacement) {
      // A literal U+FFFD is valid; an invalid sequence advances by one byte only.
      if (i - at != 3) return false;
    }
  }
  return true;
}

// Cannot fail, as each of the 256 byte values has a code point: the table covers 0x80 to 0x9F, and
// elsewhere byte and code point have the same number.
std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b < 0xA0)
      AppendUtf8(out, kCp1252High[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

// Characters the code page lacks become "?" and clear `lossless`, as does invalid UTF-8.
// `lossless` may be null when the caller does not need to know.
std::string Utf8ToWindows1252(std::string_view text, bool* lossless) {
  std::string out;
  out.reserve(text.size());
  bool ok = true;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = NextUtf8(text, i);
    if (c == kReplacement && i - at != 3) ok = false;
    // These ranges have the same number in Windows-1252; the rest is looked up backwards in the
    // table, so U+20AC is found at index 0 and becomes the byte 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == c) found = k;
    if (found >= 0) {
      out += static_cast<char>(0x80 + found);
    } else {
      out += '?';
      ok = false;
    }
  }
  if (lossless) *lossless = ok;
  return out;
}

// Identical bytes settle it without folding, which would build two strings. Differing sizes still
// need the folded comparison, since upper and lower case of a letter may take a different number
// of bytes in UTF-8.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    bool equal = true;
    for (std::size_t i = 0; i < a.size() && equal; ++i) equal = a[i] == b[i];
    if (equal) return true;
  }
  return Fold(a) == Fold(b);
}

std::string CannotReadMessage(const std::string& fileName, std::string_view reason) {
  return SafeFormat(Tr("Cannot read file \"%s\": %s"), {fileName, reason});
}

std::string CannotWriteMessage(const std::string& fileName, std::string_view reason) {
  return SafeFormat(Tr("Cannot write file \"%s\": %s"), {fileName, reason});
}

std::string DecodeText(std::string_view bytes, TIniEncoding* encoding) {
  TIniEncoding found = TIniEncoding::ieUtf8;
  std::string text;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    found = TIniEncoding::ieUtf8Bom;
    text = bytes.substr(3);
  } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    found = TIniEncoding::ieUtf16LE;
    text = Utf16ToUtf8(bytes.substr(2), false);
  } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
    found = TIniEncoding::ieUtf16BE;
    text = Utf16ToUtf8(bytes.substr(2), true);
  } else if (IsValidUtf8(bytes)) {
    text = bytes;
  } else {
    found = TIniEncoding::ieWindows1252;
    text = Windows1252ToUtf8(bytes);
  }
  if (encoding) *encoding = found;
  return text;
}

bool ReadTextFileBytes(const std::string& fileName, std::string& bytes, std::string& error,
                       bool* missing) {
  if (missing) *missing = false;
  try {
    QString qname;
    if (!ToQtFileName(fileName, qname)) {
      error = CannotReadMessage(fileName, Tr("The file name is not valid UTF-8."));
      return false;
    }
    QFile file(qname);
    if (!file.exists()) {
      if (missing) {
        *missing = true;
        bytes.clear();
        return true;
      }
      error = SafeFormat(Tr("File \"%s\" not found!"), {fileName});
      return false;
    }
    const QFileInfo info(file);
    if (info.isDir()) {
      error = CannotReadMessage(fileName, Tr("It is a folder."));
      return false;
    }
    // A named pipe would wait for a writer, a device might never end.
    if (!info.isFile()) {
      error = CannotReadMessage(fileName, Tr("It is not a regular file."));
      return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
      error = CannotReadMessage(fileName, Qs(file.errorString()));
      return false;
    }
    // One byte more than the bound tells an oversized file, whatever its size said.
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (data.size() > kMaxFileSize) {
      error = CannotReadMessage(fileName, Tr("The file is too large."));
      return false;
    }
    if (file.error() != QFileDevice::NoError) {
      error = CannotReadMessage(fileName, Qs(file.errorString()));
      return false;
    }
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
  } catch (const std::exception& e) {
    error = CannotReadMessage(fileName, e.what());
    return false;
  }
}

// Accepts blanks around the number, one sign, and hexadecimal after "$" or "0x": "-$10" gives -16
// and "0x1F" gives 31. The whole text must be used up, so "12 mm" is refused. On false `value` is
// left as it was, which ReadInteger and ReadBool build on.
bool TIniFile::TryParseInteger(std::string_view text, int& value) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // The sign has been taken off already, so a second one, as in "--5" or "$-5", is an error.
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // The negative side reaches one further: 2147483648 is allowed only with a minus sign. Negating
  // in 64 bits avoids an overflow for just that value.
  const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<int>::max()) + 1
                                       : std::numeric_limits<int>::max();
  if (magnitude > limit) return false;
  value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<int>(magnitude);
  return true;
}

void TIniFile::SetBytes(std::string_view bytes) {
  const std::string text = DecodeText(bytes, &FEncoding);

  FSections.clear();
  const std::size_t firstBreak = text.find_first_of("\r\n");
  FCrLf = firstBreak != std::string::npos && text.compare(firstBreak, 2, "\r\n") == 0;

  TSection* current = nullptr;
  for (const std::string_view raw : SplitLines(text)) {
    const std::string_view line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      FSections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
      current = &FSections.back();
      continue;
    }
    if (!current) continue;
    TLine l;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      l.Key = line;
    } else {
      l.Key = Trim(line.substr(0, eq));
      l.Value = Trim(line.substr(eq + 1));
      l.HasValue = true;
    }
    current->Lines.push_back(std::move(l));
  }
  RebuildIndex();
}

// Writes the sections in their order, repeated ones included, each followed by an empty line, and
// then encodes the text as FEncoding says.
std::string TIniFile::Bytes() const {
  const std::string_view br = FCrLf ? "\r\n" : "\n";
  std::string text;
  for (const TSection& sec : FSections) {
    text += '[';
    text += sec.Name;
    text += ']';
    text += br;
    for (const TLine& l : sec.Lines) {
      text += l.Key;
      if (l.HasValue) {
        text += '=';
        text += l.Value;
      }
      text += br;
    }
    text += br;
  }
  switch (FEncoding) {
    case TIniEncoding::ieUtf8:
      return text;
    case TIniEncoding::ieUtf8Bom:
      return "\xEF\xBB\xBF" + text;
    case TIniEncoding::ieUtf16LE:
      return "\xFF\xFE" + Utf8ToUtf16(text, false);
    case TIniEncoding::ieUtf16BE:
      return "\xFE\xFF" + Utf8ToUtf16(text, true);
    case TIniEncoding::ieWindows1252: {
      bool lossless = true;
      // The text is tried in the code page first. If that loses something, the mark put in front
      // makes the next SetBytes read the file as UTF-8.
      std::string bytes = Utf8ToWindows1252(text, &lossless);
      // Text the code page cannot hold would turn into "?": keep it, with a mark.
      if (!lossless) return "\xEF\xBB\xBF" + text;
      return bytes;
    }
  }
  return text;
}

bool TIniFile::Load(std::string& error) {
  std::string bytes;
  bool missing = false;
  if (!ReadTextFileBytes(FFileName, bytes, error, &missing)) return false;
  try {
    if (missing)
      Clear();
    else
      SetBytes(bytes);
    return true;
  } catch (const std::exception& e) {
    error = CannotReadMessage(FFileName, e.what());
    return false;
  }
}

// Exceptions end here as a message, as in Load, so callers only have the result to check.
bool TIniFile::UpdateFile(std::string& error) const {
  try {
    std::string reason;
    if (WriteOutputFile(FFileName, Bytes(), reason)) return true;
    error = CannotWriteMessage(FFileName, reason);
    return false;
  } catch (const std::exception& e) {
    error = CannotWriteMessage(FFileName, e.what());
    return false;
  }
}

void TIniFile::RebuildIndex() {
  FIndex.clear();
  // emplace keeps the entry that is already there, so of several sections with the same folded
  // name the first is the one found; later ones stay in FSections and are still written.
  for (std::size_t i = 0; i < FSections.size(); ++i) FIndex.emplace(Fold(FSections[i].Name), i);
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view section) const {
  const auto it = FIndex.find(Fold(Trim(section)));
  return it == FIndex.end() ? nullptr : &FSections[it->second];
}

// Shares the const lookup; casting const away is allowed because this object itself is not const.
// The pointer holds until FSections changes.
TIniFile::TSection* TIniFile::FindSection(std::string_view section) {
  return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

// The first matching line wins when a key is repeated, and lines without "=" do not count. The
// search is linear over the lines of one section.
const TIniFile::TLine* TIniFile::FindLine(const TSection& sec, std::string_view key) {
  key = Trim(key);
  for (const TLine& l : sec.Lines)
    if (l.HasValue && SameText(l.Key, key)) return &l;
  return nullptr;
}

bool TIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const TSection* sec = FindSection(section);
  return sec && FindLine(*sec, key);
}

std::vector<std::string> TIniFile::Sections() const {
  std::vector<std::string> names;
  for (const TSection& sec : FSections) names.push_back(sec.Name);
  return names;
}

std::vector<std::string> TIniFile::SectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* sec = FindSection(section))
    for (const TLine& l : sec->Lines)
      if (l.HasValue) keys.push_back(l.Key);
  return keys;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  const TSection* sec = FindSection(section);
  const TLine* l = sec ? FindLine(*sec, key) : nullptr;
  return std::string(l ? std::string_view(l->Value) : def);
}

// Text that is no integer, or one beyond the range of int, gives `def`.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  int value = def;
  return TryParseInteger(ReadString(section, key, ""), value) ? value : def;
}

// Any integer but 0 is true, so "2" reads as true; a word such as "yes" is no integer and gives
// `def`.
bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  int value = 0;
  return TryParseInteger(ReadString(section, key, ""), value) ? value != 0 : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Written as it is; only reading trims.
  std::string v(value);
  // A line break inside the value would start a new line in the file, which SetBytes would then
  // read as a key or a section.
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  TSection* sec = FindSection(section);
  // A new section goes to the end, so the positions already in FIndex stay right and one added
  // entry is enough, without RebuildIndex.
  if (!sec) {
    FSections.push_back({std::string(Trim(section)), {}});
    sec = &FSections.back();
    FIndex.emplace(Fold(sec->Name), FSections.size() - 1);
  }
  // Overwriting in place keeps the position of the line and the spelling of its key. With a
  // repeated key only the first line changes, the one that reading finds.
  if (TLine* l = const_cast<TLine*>(FindLine(*sec, key))) {
    l->Value = std::move(v);
    return;
  }
  sec->Lines.push_back({std::string(Trim(key)), std::move(v), true});
}

bool TIniFile::HoldsValue(std::string_view value) {
  return Trim(value).size() == value.size() && value.find_first_of("\r\n") == std::string::npos &&
         IsValidUtf8(value);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  // The longest int, "-2147483648", takes 11 characters, so to_chars cannot run out of room.
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  WriteString(section, key, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// Removes all sections of that name, not just the first; otherwise a repeated one would come into
// view in its place. Removal shifts the later sections, so the index has to be built again.
void TIniFile::EraseSection(std::string_view section) {
  const std::string folded = Fold(Trim(section));
  std::erase_if(FSections, [&](const TSection& s) { return Fold(s.Name) == folded; });
  RebuildIndex();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (TSection* sec = FindSection(section)) {
    const std::string_view k = Trim(key);
    // Repeated lines of the key go together, for the same reason as in EraseSection. FIndex holds
    // only section positions and needs no update.
    std::erase_if(sec->Lines, [&](const TLine& l) { return l.HasValue && SameText(l.Key, k); });
  }
}

// Also returns to plain UTF-8 with "\n", so a file started from here does not inherit the format
// of the one loaded before.
void TIniFile::Clear() {
  FSections.clear();
  FIndex.clear();
  FEncoding = TIniEncoding::ieUtf8;
  FCrLf = false;
}

}  // namespace tlm
