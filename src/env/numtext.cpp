#include "env/numtext.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace tlm {

namespace {

constexpr std::string_view kMicro = "\xC2\xB5";

struct TPrefix {
  std::string_view letter;
  int exponent;  // power of ten the letter stands for
};

// Row 0 is a filler, so that an index from 1 to kPrefixCount addresses its row directly. Row 6
// stands for the plain unit and has no letter. kThresholds must keep step with the order of the
// rows.
constexpr std::array<TPrefix, kPrefixCount + 1> kPrefixes{{{"", 0},
                                                           {"f", -15},
                                                           {"p", -12},
                                                           {"n", -9},
                                                           {kMicro, -6},
                                                           {"m", -3},
                                                           {"", 0},
                                                           {"k", 3},
                                                           {"M", 6},
                                                           {"G", 9},
                                                           {"T", 12}}};

// Lower limits of the rows 2 ... 10; a prefix takes over at 0.0999 of its unit below 1 and
// at 0.999 above.
constexpr std::array<double, 9> kThresholds{9.99e-14, 9.99e-11, 9.99e-8, 9.99e-5, 0.0999,
                                            999.0,    999000.0, 9.99e8,  9.99e11};

// Powers of ten, exact in long double up to 10^27.
long double Pow10(int k) {
  // Built once and then shared. `k` must lie in 0 to 27; the callers here ask for 18 at most.
  static const auto table = [] {
    std::array<long double, 28> t{};
    t[0] = 1.0L;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10.0L;
    return t;
  }();
  return table[static_cast<std::size_t>(k)];
}

// x * 10^k, rounded once.
long double ScaleByPow10(long double x, int k) { return k >= 0 ? x * Pow10(k) : x / Pow10(-k); }

char Sep(char decSep) { return decSep ? decSep : DecimalSeparator(); }

// Without the cast, bytes above 0x7f would be negative where char is signed and count as blanks: a
// number ending in kMicro would lose its letter and be read a million times too large.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }

std::string_view Strip(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Nearest integer, ties to even, independent of the rounding mode; y >= 0.
long double RoundHalfEven(long double y) {
  const long double f = std::floor(y);
  const long double r = y - f;
  // 2.5 gives 2 and 3.5 gives 4: a fraction of exactly one half rounds up only from an odd whole
  // part.
  if (r > 0.5L || (r == 0.5L && std::fmod(f, 2.0L) != 0.0L)) return f + 1.0L;
  return f;
}

// Decimal digits of y rounded to an integer; y >= 0 and finite.
std::string RoundedDigits(long double y) {
  const long double r = RoundHalfEven(y);
  // Below 2^64 the value goes through an integer, as the cast is defined only in that range; 24
  // characters are enough for its 20 digits at most. Larger values need a buffer for the longest
  // long double.
  constexpr long double kTwo64 = 18446744073709551616.0L;
  std::string out(r < kTwo64 ? 24 : LDBL_MAX_10_EXP + 8, '\0');
  std::to_chars_result res;
  if (r < kTwo64)
    res = std::to_chars(out.data(), out.data() + out.size(), static_cast<std::uint64_t>(r));
  else  // already integral; fixed with no decimals writes digits only
    res = std::to_chars(out.data(), out.data() + out.size(), r, std::chars_format::fixed, 0);
  out.resize(static_cast<std::size_t>(res.ptr - out.data()));
  return out;
}

// The significant digits of a (> 0, finite) rounded to `count` digits, and the decimal
// exponent of the first one: 12345.6, 3 -> "123", 4.
void SignificantDigits(long double a, int count, std::string& digits, int& exp10) {
  // Scientific format with `count` - 1 decimals prints exactly `count` digits and carries a
  // rounding into the exponent: 999.9 with 3 digits prints as "1.00e+03" and gives "100" and 3.
  char buf[96];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, count - 1);
  digits.clear();
  exp10 = 0;
  const char* p = buf;
  // Whatever mark stands between the digits is skipped, so no locale can disturb this.
  for (; p < res.ptr && *p != 'e'; ++p)
    if (IsDigit(*p)) digits += *p;
  if (p < res.ptr) ++p;
  bool negative = false;
  if (p < res.ptr && (*p == '-' || *p == '+')) negative = *p++ == '-';
  for (; p < res.ptr && IsDigit(*p); ++p) exp10 = exp10 * 10 + (*p - '0');
  if (negative) exp10 = -exp10;
}

std::string NonFiniteText(long double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

// Mantissa text; `exp3` is an exponent that the text still needs behind it (only for
// magnitudes beyond the prefix table), `hasExp` says whether there is one.
struct TMantissa {
  std::string text;
  int index = kPrefixNone;
  bool hasExp = false;
  int exp3 = 0;
};

// Digits beyond 8 are for files only, which must give back the double they were written from.
TMantissa MantissaOf(int digits, char decSep, long double x, int maxDigits = 8) {
  TMantissa out;
  const char sep = Sep(decSep);
  long double v = 0;
  out.index = SelectPrefix(x, v);
  digits = std::clamp(digits, 2, maxDigits);
  if (!std::isfinite(x)) {
    out.text = NonFiniteText(x);
    return out;
  }
  const long double a = std::fabs(v);
  if (out.index == kPrefixNone && static_cast<double>(std::fabs(x)) > 1e15) {
    // Beyond "T": the same digits with an exponent that is a multiple of three.
    std::string sig;
    int exp10 = 0;
    SignificantDigits(a, digits, sig, exp10);
    const int exp3 = exp10 - ((exp10 % 3) + 3) % 3;
    const std::size_t intDigits = static_cast<std::size_t>(exp10 - exp3) + 1;
    if (sig.size() < intDigits) sig.append(intDigits - sig.size(), '0');
    out.text = sig.substr(0, intDigits);
    if (sig.size() > intDigits) out.text += sep + sig.substr(intDigits);
    if (x < 0) out.text.insert(0, 1, '-');
    out.hasExp = true;
    out.exp3 = exp3;
    return out;
  }
  const int n = a < 0.99999L ? 0 : a < 9.9999L ? 1 : a < 99.999L ? 2 : 3;
  const int d = digits - n;
  std::string m = d >= 0 ? RoundedDigits(a * Pow10(d)) : RoundedDigits(a / 10.0L);
  if (m == "0") {
    out.text = "0";
    out.text += sep;
    out.text.append(static_cast<std::size_t>(digits), '0');
    return out;
  }
  if (d < 0) m += '0';
  if (d > 0) {
    const std::size_t dd = static_cast<std::size_t>(d);
    if (m.size() < dd + 1) m.insert(0, dd + 1 - m.size(), '0');
    m.insert(m.size() - dd, 1, sep);
  }
  if (x < 0) m.insert(0, 1, '-');
  out.text = std::move(m);
  return out;
}

std::string RoundedIntegerText(long double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  std::string s = RoundedDigits(std::fabs(x));
  if (x < 0 && s != "0") s.insert(0, 1, '-');
  return s;
}

// A validated decimal number, taken apart.
struct TDecimal {
  bool negative = false;
  // The digit views point into the parsed text, which must outlive them.
  std::string_view intDigits, fracDigits;
  long long exponent = 0;  // saturated far beyond any floating range
};

// Accepts ".5" but neither "5." nor ".", and the whole text must be used up. On false `out` may be
// partly filled.
bool ParseDecimal(std::string_view s, char sep, TDecimal& out) {
  std::size_t i = 0;
  auto run = [&] {
    const std::size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return s.substr(start, i - start);
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.negative = s[i++] == '-';
  out.intDigits = run();
  if (i < s.size() && s[i] == sep) {
    ++i;
    out.fracDigits = run();
    if (out.fracDigits.empty()) return false;
  }
  if (out.intDigits.empty() && out.fracDigits.empty()) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    const std::string_view expDigits = run();
    if (expDigits.empty()) return false;
    long long e = 0;
    // Capped at each digit, so that an exponent of any length cannot overflow the integer.
    for (char c : expDigits) e = std::min(e * 10 + (c - '0'), 100000000LL);
    out.exponent = negExp ? -e : e;
  }
  return i == s.size();
}

enum class TConversion { Ok, Underflow, Overflow, Bad };

// Converts dec * 10^extraExp, correctly rounded; an underflow gives a signed zero.
template <typename T>
TConversion ConvertDecimal(const TDecimal& dec, int extraExp, T& value) {
  std::string canon;
  canon.reserve(dec.intDigits.size() + dec.fracDigits.size() + 24);
  if (dec.negative) canon += '-';
  canon += dec.intDigits.empty() ? std::string_view("0") : dec.intDigits;
  if (!dec.fracDigits.empty()) {
    canon += '.';
    canon += dec.fracDigits;
  }
  // The extra power of ten goes into the text instead of a later multiplication, so the number is
  // rounded once: "4.7" with 3 becomes "4.7e3".
  const long long exponent = dec.exponent + extraExp;
  canon += 'e';
  canon += std::to_string(exponent);
  T v{};
  const auto res = std::from_chars(canon.data(), canon.data() + canon.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small to represent is zero; too large is no number of this type.
    const std::string_view all = dec.intDigits;
    // from_chars does not tell too large from too small, so the power of ten of the first digit
    // other than 0 decides: "123e5000" gives 5002 and overflows, "0.001e-5000" gives -5003 and
    // becomes zero.
    const std::size_t firstNonZero = all.find_first_not_of('0');
    long long magnitude;
    if (firstNonZero != std::string_view::npos) {
      magnitude = static_cast<long long>(all.size() - firstNonZero) - 1 + exponent;
    } else {
      const std::size_t f = dec.fracDigits.find_first_not_of('0');
      if (f == std::string_view::npos)
        magnitude = -1;
      else
        magnitude = -static_cast<long long>(f) - 1 + exponent;
    }
    if (magnitude >= 0) return TConversion::Overflow;
    value = dec.negative ? -T(0) : T(0);
    return TConversion::Underflow;
  }
  if (res.ec != std::errc() || res.ptr != canon.data() + canon.size()) return TConversion::Bad;
  value = v;
  return TConversion::Ok;
}

// Counts an underflow as success, so a tiny number reads as zero; overflow and malformed text
// fail.
template <typename T>
bool Converts(const TDecimal& dec, int extraExp, T& value) {
  const TConversion c = ConvertDecimal(dec, extraExp, value);
  return c == TConversion::Ok || c == TConversion::Underflow;
}

// Splits a prefix letter off the end of a stripped text; false for any other last character.
bool SplitPrefix(std::string_view& s, int& exponent) {
  exponent = 0;
  if (s.empty() || IsDigit(s.back())) return true;
  int index = 0;
  for (int i = 1; i <= kPrefixCount; ++i) {
    const std::string_view letter = kPrefixes[static_cast<std::size_t>(i)].letter;
    // The plain unit's empty letter must be left out, as every text ends with it.
    if (!letter.empty() && s.ends_with(letter)) {
      index = i;
      break;
    }
  }
  if (!index) return false;
  s.remove_suffix(kPrefixes[static_cast<std::size_t>(index)].letter.size());
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  exponent = kPrefixes[static_cast<std::size_t>(index)].exponent;
  return true;
}

// Takes a number with an optional prefix letter apart; blanks around it are ignored and an
// empty text is zero.
bool ReadPrefixed(std::string_view text, char decSep, TDecimal& dec, int& exponent) {
  std::string_view s = Strip(text);
  exponent = 0;
  if (s.empty()) {
    dec = TDecimal{};
    dec.intDigits = "0";
    return true;
  }
  return SplitPrefix(s, exponent) && ParseDecimal(s, Sep(decSep), dec);
}

}  // namespace

std::string_view PrefixLetter(int index) {
  if (index < 1 || index > kPrefixCount) return {};
  return kPrefixes[static_cast<std::size_t>(index)].letter;
}

int PrefixExponent(int index) {
  if (index < 1 || index > kPrefixCount) return 0;
  return kPrefixes[static_cast<std::size_t>(index)].exponent;
}

int SelectPrefix(long double x, long double& scaled) {
  const double a = static_cast<double>(std::fabs(x));
  scaled = x;
  // The negated test also catches NaN, which fails every comparison; zero, infinities and values
  // outside the table come back unscaled as well.
  if (!(a >= 1e-15) || a > 1e15) return kPrefixNone;
  // The limits ascend, so the count of those reached gives the row: 4700 reaches six, index 7 is
  // "k" and the scaled value 4.7.
  int index = 1;
  for (double t : kThresholds)
    if (a >= t) ++index;
  scaled = ScaleByPow10(x, -PrefixExponent(index));
  return index;
}

std::string FormatMantissa(int digits, char decSep, long double x, int& index) {
  TMantissa m = MantissaOf(digits, decSep, x);
  index = m.index;
  if (m.hasExp) m.text += 'E' + std::to_string(m.exp3);
  return m.text;
}

std::string FloatToPrefixStr(long double value, int digits, std::string_view gap, char decSep) {
  if (digits == 1) return RoundedIntegerText(value);
  TMantissa m = MantissaOf(digits, decSep, value);
  if (m.hasExp) return m.text + 'E' + std::to_string(m.exp3);
  if (m.index == kPrefixNone) return m.text;
  m.text += gap;
  m.text += PrefixLetter(m.index);
  return m.text;
}

namespace {

std::string NormText(const TMantissa& m) {
  if (m.hasExp) return m.text + 'E' + std::to_string(m.exp3);
  if (m.index == kPrefixNone) return m.text;
  return m.text + 'E' + std::to_string(PrefixExponent(m.index));
}

// The normal form with 2 ... 17 digits. Below 1e-15 there is no prefix left, and the plain
// form would write 0.00000: the value is scaled by thousands into the prefix range and the
// exponent put back.
std::string FileNormText(double value, int digits, char sep) {
  constexpr int kMaxDigits = 17;
  if (!(std::fabs(value) > 0 && std::fabs(value) < 1e-15))
    return NormText(MantissaOf(digits, sep, value, kMaxDigits));
  long double scaled = value;
  int shift = 0;
  while (std::fabs(scaled) < 1e-15L) {
    scaled *= 1000;
    shift += 3;
  }
  std::string text = NormText(MantissaOf(digits, sep, scaled, kMaxDigits));
  int exponent = 0;
  if (const std::size_t e = text.find('E'); e != std::string::npos) {
    std::from_chars(text.data() + e + 1, text.data() + text.size(), exponent);
    text.resize(e);
  }
  return text + "E" + std::to_string(exponent - shift);
}

}  // namespace

std::string FloatToNormStr(long double value, int digits, char decSep) {
  if (digits == 1) return RoundedIntegerText(value);
  const char sep = Sep(decSep);
  TMantissa m = MantissaOf(digits == 0 ? 4 : digits, sep, value);
  if (digits == 0 && m.text.find(sep) != std::string::npos) {
    while (m.text.ends_with('0')) m.text.pop_back();
    if (m.text.ends_with(sep)) m.text.pop_back();
  }
  return NormText(m);
}

std::string FloatToFileNormStr(double value, int digits, char decSep) {
  return FileNormText(value, std::clamp(digits, 2, 8), Sep(decSep));
}

std::string FloatToExactNormStr(double value, int digits, char decSep) {
  const char sep = Sep(decSep);
  // 17 significant digits tell every double from its neighbours.
  std::string text;
  for (int n = std::clamp(digits, 2, 8); n <= 17; ++n) {
    text = FileNormText(value, n, sep);
    double back = 0;
    if (TryStrToDouble(text, back, sep) && back == value) break;
  }
  return text;
}

// `value` stays untouched on false. "4.7k" is split into 4.7 and the exponent 3, and gives 4700.
bool TryPrefixStrToFloat(std::string_view text, long double& value, char decSep) {
  TDecimal dec;
  int exponent = 0;
  return ReadPrefixed(text, decSep, dec, exponent) && Converts(dec, exponent, value);
}

bool TryPrefixStrToDouble(std::string_view text, double& value, char decSep) {
  TDecimal dec;
  int exponent = 0;
  long double wide = 0;
  if (!ReadPrefixed(text, decSep, dec, exponent) || !Converts(dec, exponent, wide)) return false;
  if (!(std::fabs(wide) <= static_cast<long double>(DBL_MAX))) return false;
  // Converted again straight to double, so that "0.1" is the double nearest to 0.1. A number
  // too small for a double is refused like one too large, rather than read as 0.
  double narrow = 0;
  const TConversion c = ConvertDecimal(dec, exponent, narrow);
  if (c == TConversion::Underflow) return false;
  if (c != TConversion::Ok) narrow = static_cast<double>(wide);
  value = narrow;
  return true;
}

bool TryStrToDouble(std::string_view text, double& value, char decSep) {
  const std::string_view s = Strip(text);
  TDecimal dec;
  double v = 0;
  if (!ParseDecimal(s, Sep(decSep), dec) || ConvertDecimal(dec, 0, v) != TConversion::Ok)
    return false;
  value = v;
  return true;
}

std::string FloatToFixedStr(long double value, int precision, int decimals, char decSep) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const char sep = Sep(decSep);
  precision = std::clamp(precision, 1, 18);
  decimals = std::clamp(decimals, 0, 18);
  const long double a = std::fabs(value);
  std::string m = RoundedDigits(ScaleByPow10(a, decimals));
  const std::size_t dd = static_cast<std::size_t>(decimals);
  if (m.size() < dd + 1) m.insert(0, dd + 1 - m.size(), '0');
  std::string out;
  // More whole digits than `precision` switch to an exponent: 12345.678 with 1 decimal gives
  // "1.235E4" for precision 4 and "12345.7" for precision 6.
  if (m.size() - dd > static_cast<std::size_t>(precision)) {
    std::string sig;
    int exp10 = 0;
    SignificantDigits(a, precision, sig, exp10);
    out = sig.substr(0, 1);
    if (sig.size() > 1) out += sep + sig.substr(1);
    out += 'E' + std::to_string(exp10);
  } else {
    out = m;
    if (dd > 0) out.insert(out.size() - dd, 1, sep);
  }
  // The minus sign depends on the rounded digits: -0.04 with 1 decimal gives "0.0".
  if (value < 0 && m.find_first_not_of('0') != std::string::npos) out.insert(0, 1, '-');
  return out;
}

// The sign comes on top of `width`: -7 with width 3 gives "-007". Longer numbers are not cut.
std::string IntToZeroStr(std::int64_t value, int width) {
  // Through the unsigned magnitude, so that the most negative value has digits too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string s = std::to_string(magnitude);
  if (width > 0 && s.size() < static_cast<std::size_t>(width))
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  if (value < 0) s.insert(0, 1, '-');
  return s;
}

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string GroupDigits(std::string_view text, char groupChar) {
  const std::string_view s = Strip(text);
  if (s.empty() || !groupChar) return std::string(s);
  const bool negative = s.front() == '-';
  std::string body(negative ? s.substr(1) : s);
  const std::size_t sepPos = body.find(DecimalSeparator());

  // The fraction goes first, because separators inserted into the whole part would shift sepPos.
  if (sepPos != std::string::npos) {
    std::size_t fracEnd = sepPos + 1;
    while (fracEnd < body.size() && IsDigit(body[fracEnd])) ++fracEnd;
    std::string frac;
    for (std::size_t i = sepPos + 1; i < fracEnd; ++i) {
      frac += body[i];
      const std::size_t counted = i - sepPos;
      if (counted % 3 == 0 && i + 1 < fracEnd) frac += groupChar;
    }
    body.replace(sepPos + 1, fracEnd - sepPos - 1, frac);
  }

  std::size_t intEnd = 0;
  while (intEnd < body.size() && IsDigit(body[intEnd])) ++intEnd;
  if (intEnd > 3) {
    std::string grouped;
    for (std::size_t i = 0; i < intEnd; ++i) {
      // Counts from the right, so the first group may be short: "1234567" with a blank becomes "1
      // 234 567".
      if (i > 0 && (intEnd - i) % 3 == 0) grouped += groupChar;
      grouped += body[i];
    }
    body.replace(0, intEnd, grouped);
  }
  if (negative) body.insert(0, 1, '-');
  return body;
}

}  // namespace tlm
