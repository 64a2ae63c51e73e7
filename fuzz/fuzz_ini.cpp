// The ini reader on arbitrary bytes: every key must read, the written text must read back
// to the same bytes, and a key written into the file must survive a write and a re-read in
// the file's own encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "env/inifile.h"
#include "fuzz_entry.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// A printable ASCII value taken from the input, without the blanks that reading trims.
std::string PlainValue(std::string_view bytes) {
  std::string value;
  for (char c : bytes.substr(0, 40))
    if (c > ' ' && c < 0x7F) value += c;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tlm::TIniFile ini;
  ini.SetBytes(bytes);
  for (const std::string& section : ini.Sections()) {
    Require(ini.SectionExists(section));
    for (const std::string& key : ini.SectionKeys(section)) {
      ini.ReadString(section, key, "");
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
    }
  }

  const std::string once = ini.Bytes();
  tlm::TIniFile again;
  again.SetBytes(once);
  Require(again.Bytes() == once);

  const std::string value = PlainValue(bytes);
  ini.WriteString("Global", "Description", value);
  ini.WriteInteger("Global", "PartCount", static_cast<int>(size));
  Require(ini.ReadString("Global", "Description", "?") == value);
  tlm::TIniFile written;
  written.SetBytes(ini.Bytes());
  // A Windows-1252 file whose only invalid UTF-8 bytes stood in skipped lines comes back
  // as valid UTF-8 and is then read as such: the guess cannot tell, so only compare texts
  // read in the same encoding.
  if (written.Encoding() == ini.Encoding()) {
    Require(written.ReadString("Global", "Description", "?") == value);
    Require(written.ReadInteger("Global", "PartCount", -1) == static_cast<int>(size));
  }

  ini.EraseSection("Global");
  Require(!ini.SectionExists("Global"));
  return 0;
}
