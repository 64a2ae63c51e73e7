/*
 * Turns typed component values into numbers and numbers into field text, keeping no state between
 * calls. A reading applies the typing helps, cuts the unit and offers the rest to the prefix
 * reader. If that refuses, the text is rewritten (K, the other decimal separator, a letter as
 * decimal point) and offered once more. Calls taking a kind look up its unit or examples in
 * tables, and a shown value skips the reading while its text is untouched.
 */
#include "env/unittext.h"

#include <array>

#include "env/decimal.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/textutils.h"
#include "env/translate.h"

namespace tlm {

namespace {

constexpr std::string_view kMicro = "\u00B5";

// Without the cast, UTF-8 bytes from 0x80 up are negative where char is signed and would be
// stripped as blanks, such as the last byte of an ohm sign.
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsOhm(std::string_view units) { return AsciiLower(std::string(units)) == "ohm"; }

// The micro sign takes two bytes, so entries are compared as texts, not as chars. Capital K is
// absent because ReadValueText turns it into k beforehand.
constexpr std::array<std::string_view, 9> kPrefixLetters = {"f", "p", "n", kMicro, "m",
                                                            "k", "M", "G", "T"};

// The letter of a schematic's code as the decimal point: "4k7" -> "4.7k", "2R2" -> "2.2",
// "R47" -> "0.47", "10R" -> "10". Any other text comes back as it is.
std::string LetterAsDecimalPoint(std::string_view s, bool ohms, char sep) {
  std::size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  const std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  const std::string_view whole = s.substr(start, i - start);
  std::string_view letter;
  for (std::string_view l : kPrefixLetters)
    if (s.substr(i, l.size()) == l) letter = l;
  const bool r = letter.empty() && ohms && i < s.size() && (s[i] == 'R' || s[i] == 'r');
  if (r) letter = s.substr(i, 1);
  if (letter.empty()) return std::string(s);
  const std::string_view fraction = s.substr(i + letter.size());
  for (char c : fraction)
    if (!IsDigit(c)) return std::string(s);
  // "4k" needs no change; "10R" is 10 ohms.
  if (fraction.empty() && (!r || whole.empty())) return std::string(s);
  // With ohms and a point, "-R47" keeps its sign, gets 0 as whole part and becomes "-0.47". A
  // prefix letter moves to the end; R scales nothing and is dropped.
  std::string out(s.substr(0, start));
  out += whole.empty() ? std::string("0") : std::string(whole);
  if (!fraction.empty()) out += sep + std::string(fraction);
  if (!r) out += letter;
  return out;
}

// The other locale's decimal separator as the own one, where it cannot group thousands.
std::string OtherSeparatorAsDecimal(std::string_view s, char sep) {
  const char other = sep == ',' ? '.' : ',';
  const std::size_t at = s.find(other);
  if (at == std::string_view::npos || s.find(other, at + 1) != std::string_view::npos ||
      s.find(sep) != std::string_view::npos)
    return std::string(s);
  const std::size_t start = s[0] == '+' || s[0] == '-' ? 1 : 0;
  const std::string_view before = s.substr(start, at - start);
  std::size_t end = at + 1;
  while (end < s.size() && IsDigit(s[end])) ++end;
  // Tests whether the part before the separator could be a thousands group. Under a point, "1,500"
  // and "1,500k" stay as typed, while "0,500" becomes "0.500" and "1234,500" becomes "1234.500".
  bool digits = !before.empty() && before.size() <= 3 && before[0] != '0';
  for (char c : before) digits = digits && IsDigit(c);
  if (digits && end - at - 1 == 3) return std::string(s);
  std::string out(s);
  out[at] = sep;
  return out;
}

}  // namespace

std::string RemoveUnit(std::string_view val, std::string_view units) {
  const std::string_view s = Strip(val);
  if (units.empty()) return std::string(s);
  const bool withCase = units.size() == 1;
  if (EndsWith(s, units, withCase)) return std::string(s.substr(0, s.size() - units.size()));
  if (AsciiLower(std::string(units)) == "ohm") {
    for (std::string_view sign : {"\u03A9", "\u2126"})
      if (EndsWith(s, sign, true)) return std::string(s.substr(0, s.size() - sign.size()));
  }
  return std::string(s);
}

std::string ApplyTypingHelps(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Going byte by byte is sound, since the byte of 'u' cannot occur inside a longer UTF-8
    // character. A u in a typed unit changes too.
    if (text[i] == 'u') {
      out += kMicro;
    } else if (text.substr(i, 2) == "\u03BC") {
      out += kMicro;
      // The Greek mu has two bytes; this skips the second.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ReadValueText(std::string_view text, std::string_view units, double& value, char decSep) {
  const std::string typed = RemoveUnit(ApplyTypingHelps(text), units);
  // Text that the prefix reader takes as it stands keeps that meaning; only refused text is
  // rewritten below.
  if (TryPrefixStrToDouble(typed, value, decSep)) return true;
  const char sep = decSep != 0 ? decSep : DecimalSeparator();
  // Cutting the unit can leave a blank: "4k7 ohm" is "4k7 " here, and the blank would count as a
  // non-digit behind the k.
  std::string s(Strip(typed));
  for (char& c : s)
    if (c == 'K') c = 'k';
  s = LetterAsDecimalPoint(OtherSeparatorAsDecimal(s, sep), IsOhm(units), sep);
  return TryPrefixStrToDouble(s, value, decSep);
}

std::string_view ValueUnit(TValueKind kind) {
  constexpr std::array<std::string_view, 10> kUnits = {"Ohm", "H",      "F", "",  "Hz",
                                                       "dB",  "\u00B0", "",  "s", "%"};
  // The kind is used as an index without a check, so a new kind needs an entry at its own position
  // here and in kExamples.
  return kUnits[kind];
}

bool ReadValueText(std::string_view text, TValueKind kind, double& value, char decSep) {
  return ReadValueText(text, ValueUnit(kind), value, decSep);
}

std::string ValueExamples(TValueKind kind, char decSep) {
  // Written with a point, which becomes the separator of the user.
  constexpr std::array<std::array<const char*, 3>, 10> kExamples{{
      {"4.7k", "4k7", "220 \u03A9"},
      {"10m", "4m7", "100 \u00B5H"},
      {"100n", "4n7", "2.2 \u00B5F"},
      {"100k", "1E5", "1M"},
      {"20", "4k7", "1.5 kHz"},
      {"-50", "6.02", "20 dB"},
      {"-90", "45", "180\u00B0"},
      {"-1.5", "0", "2"},
      {"20\u00B5", "1.5m", "1 s"},
      {"0.5", "1", "5 %"},
  }};
  const char sep = decSep != 0 ? decSep : DecimalSeparator();
  std::array<std::string, 3> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = kExamples[kind][i];
    // The points in the examples are all decimal points, so under a comma 4.7k becomes 4,7k.
    for (char& c : texts[i])
      if (c == '.') c = sep;
  }
  return FormatText(Tr("%1, %2 or %3"), {texts[0], texts[1], texts[2]});
}

std::string ValueRefusalText(std::string_view fieldName, TValueKind kind, char decSep) {
  return FormatText(Tr("%1: cannot read this as a value; type one such as %2."),
                    {fieldName, ValueExamples(kind, decSep)});
}

std::string PartValueText(double value, char decSep) {
  return FloatToPrefixStr(value, 4, "", decSep);
}

TShownValue ShowValue(double value, char decSep) { return {value, PartValueText(value, decSep)}; }

bool ReadShownValue(const TShownValue& shown, std::string_view text, std::string_view units,
                    double& value, char decSep) {
  // The comparison is exact and comes before the typing helps. An added blank or unit makes it
  // typed text, which yields the digits on screen instead of the kept value.
  if (text == shown.Text) {
    value = shown.Value;
    return true;
  }
  return ReadValueText(text, units, value, decSep);
}

}  // namespace tlm
