// The number text readers on arbitrary text, the value fields' reader of every kind among
// them, and the writers on whatever the readers accept and on arbitrary bit patterns. A value
// read must come back from its written text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "env/numtext.h"
#include "env/unittext.h"
#include "fuzz_entry.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void WriteAll(long double value) {
  for (int digits = -1; digits <= 9; ++digits) {
    tlm::FloatToNormStr(value, digits, '.');
    tlm::FloatToPrefixStr(value, digits, " ", ',');
  }
}

// Within the prefix table the written text reads back to its digits.
void CheckRoundTrip(double x) {
  const double a = std::fabs(x);
  if (!(a >= 1e-15 && a <= 1e15)) return;
  long double back = 0;
  Require(tlm::TryPrefixStrToFloat(tlm::FloatToPrefixStr(x, 8, "", '.'), back, '.'));
  Require(std::fabs(static_cast<double>(back) - x) <= 1e-7 * a);
  double norm = 0;
  Require(tlm::TryStrToDouble(tlm::FloatToNormStr(x, 5, ','), norm, ','));
  Require(std::fabs(norm - x) <= 1e-4 * a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (char sep : {'.', ','}) {
    long double value = 0;
    if (tlm::TryPrefixStrToFloat(text, value, sep)) WriteAll(value);
    double d = 0;
    if (tlm::TryPrefixStrToDouble(text, d, sep)) CheckRoundTrip(d);
    if (tlm::TryStrToDouble(text, d, sep)) CheckRoundTrip(d);
    // What the file's reader takes, a value field reads alike.
    double strict = 0, typed = 0;
    if (tlm::TryPrefixStrToDouble(text, strict, sep))
      Require(tlm::ReadValueText(text, "", typed, sep) && typed == strict);
    for (int k = tlm::vkResistance; k <= tlm::vkPercent; ++k) {
      if (!tlm::ReadValueText(text, static_cast<tlm::TValueKind>(k), typed, sep)) continue;
      Require(std::isfinite(typed));
      CheckRoundTrip(typed);
    }
  }
  tlm::RemoveBlanks(text);
  tlm::GroupDigits(text, ' ');
  if (size >= sizeof(double)) {
    double bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    WriteAll(bits);
    CheckRoundTrip(bits);
  }
  return 0;
}
