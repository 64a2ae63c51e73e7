/*
 * Turns typed component values into numbers and numbers into field texts. Reading runs in a fixed
 * order: typing helps, then removal of the unit, then the prefix number parser. A shown value
 * carries its number beside its text, so parsing is needed only when the two texts differ.
 */
#include "env/unittext.h"

#include <array>

#include "env/numtext.h"
#include "env/textutils.h"

namespace tlm {

namespace {

constexpr std::string_view kMicro = "\u00B5";

// Without the cast a signed char would make every UTF-8 byte above 0x7F negative and so count it
// as blank.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }

std::string_view Strip(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

bool EndsWith(std::string_view s, std::string_view tail, bool withCase) {
  if (tail.empty() || s.size() < tail.size()) return false;
  const std::string_view end = s.substr(s.size() - tail.size());
  if (withCase) return end == tail;
  return AsciiLower(std::string(end)) == AsciiLower(std::string(tail));
}

}  // namespace

std::string RemoveUnit(std::string_view val, std::string_view units) {
  const std::string_view s = Strip(val);
  if (units.empty()) return std::string(s);
  const bool withCase = units.size() == 1;
  if (EndsWith(s, units, withCase)) return std::string(s.substr(0, s.size() - units.size()));
  if (AsciiLower(std::string(units)) == "ohm") {
    // Each sign is several bytes long, so the cut uses the sign's own size, not that of "Ohm".
    for (std::string_view sign : {"\u03A9", "\u2126"})
      if (EndsWith(s, sign, true)) return std::string(s.substr(0, s.size() - sign.size()));
  }
  return std::string(s);
}

std::string ApplyTypingHelps(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 'u') {
      out += kMicro;
    } else if (text.substr(i, 2) == "\u03BC") {
      out += kMicro;
      // The Greek mu takes two bytes; the second is skipped here, the first by the loop.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ReadValueText(std::string_view text, std::string_view units, double& value, char decSep) {
  return TryPrefixStrToDouble(RemoveUnit(ApplyTypingHelps(text), units), value, decSep);
}

std::string PartValueText(double value, char decSep) {
  return FloatToPrefixStr(value, 4, "", decSep);
}

TShownValue ShowValue(double value, char decSep) { return {value, PartValueText(value, decSep)}; }

bool ReadShownValue(const TShownValue& shown, std::string_view text, std::string_view units,
                    double& value, char decSep) {
  // The comparison is byte for byte: 1234.5 shown with four digits comes back as 1234.5, but an
  // added blank already leads to parsing.
  if (text == shown.Text) {
    value = shown.Value;
    return true;
  }
  return ReadValueText(text, units, value, decSep);
}

}  // namespace tlm
