/*
 * Steps and rounds values through preferred-number series, places a start value on a prefix button
 * and decade factor, writes the texts for both, and lists the preferred values between two limits.
 * The stepping and rounding functions split a value into decade and mantissa with Decade, look the
 * mantissa up in kSeries and scale the result back. PlaceStartValue produces the placement that
 * StartValueText reads, so it has to run first. PreferredValues works apart from kSeries, on
 * integer mantissa tables that it turns into decimal text. There is no mutable shared state.
 */
#include "analysis/stdvalues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "env/numtext.h"

namespace tlm {

namespace {

// Series with fewer than 24 values leave the rest of the array at zero, so a loop has to stop at
// Count. The order must match the values of TSeries, which index this table.
constexpr std::array<TSeriesInfo, kSeriesCount> kSeries = {{
    {"E6", 6, 1, {1.0, 1.5, 2.2, 3.3, 4.7, 6.8}},
    {"E12", 12, 1, {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2}},
    {"E24", 24, 1, {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                    3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1}},
    {"E24/48", 24, 2, {1.0,  1.1,  1.21, 1.3,  1.5,  1.62, 1.82, 2.0,  2.21, 2.43, 2.74, 3.01,
                       3.32, 3.65, 3.92, 4.32, 4.75, 5.11, 5.62, 6.19, 6.81, 7.5,  8.25, 9.09}},
}};

// Indexed by the part type. The letters must follow the prefix table without gaps from FirstPfx
// on, because a button number is the row minus FirstPfx; the blank always falls on row 6.
constexpr std::array<TPrefixes, 4> kPrefixes = {{
    {2, 5, "m kMG"},
    {0, 4, "\u00B5m "},
    {1, 2, "pn\u00B5m "},
    {0, 0, ""},
}};

constexpr double kSame = 1e-9;

bool Usable(double x) { return std::isfinite(x) && x > 0; }

// Decade exponent and mantissa in [1, 10), robust against log10 rounding at the edges.
int Decade(double x, double& mantissa) {
  int e = static_cast<int>(std::floor(std::log10(x)));
  mantissa = x / std::pow(10.0, e);
  // log10 can round across a power of ten, which would leave the mantissa just outside [1, 10);
  // one step either way puts it back.
  if (mantissa >= 10.0) {
    ++e;
    mantissa /= 10.0;
  } else if (mantissa < 1.0) {
    --e;
    mantissa *= 10.0;
  }
  return e;
}

// All series values of the decades around x, ascending.
std::vector<double> Neighbourhood(TSeries series, double x) {
  const TSeriesInfo& info = SeriesInfo(series);
  double mantissa = 0;
  const int e = Decade(x, mantissa);
  std::vector<double> values;
  // The decade below is needed when x is at the start of its own decade (below 1.0 in E6 comes
  // 0.68), the one above when x is past the last value (above 6.8 comes 10).
  for (int d = e - 1; d <= e + 1; ++d)
    for (int i = 0; i < info.Count; ++i) values.push_back(info.Values[i] * std::pow(10.0, d));
  values.push_back(10.0 * std::pow(10.0, e + 1));
  return values;
}

}  // namespace

const TSeriesInfo& SeriesInfo(TSeries series) {
  return kSeries[std::clamp(static_cast<int>(series), 0, kSeriesCount - 1)];
}

const TPrefixes& PartPrefixes(TPartType typ) {
  return kPrefixes[std::clamp(static_cast<int>(typ), 0, 3)];
}

std::vector<std::string> PrefixButtons(TPartType typ) {
  std::vector<std::string> buttons;
  for (const char* p = PartPrefixes(typ).Prefixes; *p;) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are joined to their lead byte, so the
    // two-byte micro sign gives one button.
    std::string letter(1, *p++);
    while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) letter += *p++;
    buttons.push_back(std::move(letter));
  }
  return buttons;
}

int NearestSeriesIndex(TSeries series, double mantissa) {
  const TSeriesInfo& info = SeriesInfo(series);
  // Written as a negation so that NaN is refused too.
  if (!(mantissa >= 0.5)) return -1;
  for (int i = 0; i < info.Count; ++i) {
    // The last value is compared with 10, the start of the next decade. In E6 a mantissa of 5.7
    // gives 4.7, 5.8 gives 6.8, and 9 gives -1 because it is beyond 8.4.
    const double upper = i + 1 < info.Count ? info.Values[i + 1] : 10.0;
    if (mantissa < (info.Values[i] + upper) / 2) return i;
  }
  return -1;
}

double NearestSeriesValue(TSeries series, double x) {
  if (!Usable(x)) return x;
  double mantissa = 0;
  const int e = Decade(x, mantissa);
  const int i = NearestSeriesIndex(series, mantissa);
  const double decade = std::pow(10.0, e);
  // The mantissa is at least 1 here, so -1 can only mean the upper end: 9000 in E6 becomes 10000.
  return i < 0 ? 10.0 * decade : SeriesInfo(series).Values[i] * decade;
}

double NextSeriesValue(TSeries series, double x) {
  if (!Usable(x)) return x;
  // The tolerance keeps a value that differs from x only by rounding of the power of ten from
  // being returned as the next step.
  for (double v : Neighbourhood(series, x))
    if (v > x * (1 + kSame)) return v;
  return x;
}

double PreviousSeriesValue(TSeries series, double x) {
  if (!Usable(x)) return x;
  const std::vector<double> values = Neighbourhood(series, x);
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (*it < x * (1 - kSame)) return *it;
  return x;
}

TStartPlacement PlaceStartValue(TPartType typ, double x) {
  TStartPlacement p;
  if (!Usable(x)) return p;
  p.Applies = true;
  int e = Decade(x, p.Mantissa);
  int s = 0;
  // Raises the exponent to 0 ... 2 in steps of three and counts them in s, since / and % on a
  // negative number would round towards zero. For 4.7e-8, e goes from -8 to 1 with s = 3, giving
  // factor index 1 and row 6 - 3 = 3.
  while (e < 0) {
    e += 3;
    ++s;
  }
  p.FactorIndex = e % 3;
  p.PrefixRow = (e + 18) / 3 - s;
  const int button = p.PrefixRow - PartPrefixes(typ).FirstPfx;
  const int buttons = static_cast<int>(PrefixButtons(typ).size());
  p.PrefixButton = button >= 0 && button < buttons ? button : -1;
  return p;
}

std::string SeriesEntryText(TSeries series, int index, int factorIndex, char decSep) {
  const TSeriesInfo& info = SeriesInfo(series);
  const int f = std::clamp(factorIndex, 0, 3);
  return FloatToFixedStr(info.Values[std::clamp(index, 0, info.Count - 1)] * SeriesFactors[f], 5,
                         std::max(0, info.Digits - f), decSep);
}

std::string SeriesValueText(TSeries series, int index, int factorIndex, const std::string& letter,
                            char decSep) {
  const TSeriesInfo& info = SeriesInfo(series);
  const int f = std::clamp(factorIndex, 0, 3);
  std::string text = FloatToFixedStr(
      info.Values[std::clamp(index, 0, info.Count - 1)] * SeriesFactors[f], 5, info.Digits, decSep);
  // The blank of the "no prefix" button adds nothing to the text.
  for (char c : letter)
    if (c != ' ') text += c;
  return text;
}

std::string StartValueText(const TStartPlacement& placement, double x, char decSep) {
  // The prefix table is only consulted for a row it has; very large or small values take the
  // general form.
  if (!placement.Applies || placement.PrefixRow < 1 || placement.PrefixRow > kPrefixCount)
    return FloatToPrefixStr(x, 4, "", decSep);
  const double scaled = x / std::pow(10.0, PrefixExponent(placement.PrefixRow));
  // The decimals shrink as the factor grows, which keeps four significant digits.
  return FloatToFixedStr(scaled, 5, 3 - placement.FactorIndex, decSep) +
         std::string(PrefixLetter(placement.PrefixRow));
}

namespace {

// The mantissas of E192 times 100; E96 and E48 are every second and every fourth of them.
// 9.20 is the standard's value where the rule of rounding 10^(i / 192) gives 9.19.
constexpr int kE192[192] = {
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115, 117, 118, 120, 121, 123,
    124, 126, 127, 129, 130, 132, 133, 135, 137, 138, 140, 142, 143, 145, 147, 149, 150, 152,
    154, 156, 158, 160, 162, 164, 165, 167, 169, 172, 174, 176, 178, 180, 182, 184, 187, 189,
    191, 193, 196, 198, 200, 203, 205, 208, 210, 213, 215, 218, 221, 223, 226, 229, 232, 234,
    237, 240, 243, 246, 249, 252, 255, 258, 261, 264, 267, 271, 274, 277, 280, 284, 287, 291,
    294, 298, 301, 305, 309, 312, 316, 320, 324, 328, 332, 336, 340, 344, 348, 352, 357, 361,
    365, 370, 374, 379, 383, 388, 392, 397, 402, 407, 412, 417, 422, 427, 432, 437, 442, 448,
    453, 459, 464, 470, 475, 481, 487, 493, 499, 505, 511, 517, 523, 530, 536, 542, 549, 556,
    562, 569, 576, 583, 590, 597, 604, 612, 619, 626, 634, 642, 649, 657, 665, 673, 681, 690,
    698, 706, 715, 723, 732, 741, 750, 759, 768, 777, 787, 796, 806, 816, 825, 835, 845, 856,
    866, 876, 887, 898, 909, 920, 931, 942, 953, 965, 976, 988,
};

// E24 times 10; E12 and E6 are every second and every fourth.
constexpr int kE24[24] = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                          33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};

}  // namespace

bool IsPreferredSeries(int PerDecade) {
  switch (PerDecade) {
    case 6:
    case 12:
    case 24:
    case 48:
    case 96:
    case 192:
      return true;
    default:
      return false;
  }
}

std::vector<double> PreferredValues(int PerDecade, double Lo, double Hi) {
  std::vector<double> values;
  // Must come before the stride, which divides by PerDecade; the negated comparisons also refuse
  // NaN limits.
  if (!IsPreferredSeries(PerDecade) || !(Lo > 0) || !(Hi >= Lo) || !std::isfinite(Hi))
    return values;
  const bool three = PerDecade >= 48;
  const int* mantissas = three ? kE192 : kE24;
  const auto stride = static_cast<std::size_t>((three ? 192 : 24) / PerDecade);
  const int digits = three ? 2 : 1;  // decimals of the mantissas
  const double lo = Lo * (1 - 1e-9), hi = Hi * (1 + 1e-9);
  // One spare decade at each end covers rounding in log10; the comparison with lo and hi drops the
  // surplus.
  for (int e = static_cast<int>(std::floor(std::log10(lo))) - 1;
       e <= static_cast<int>(std::floor(std::log10(hi))) + 1; ++e) {
    for (int i = 0; i < PerDecade; ++i) {
      // "475e-11": the decimal text read back gives the nearest double.
      const std::string text = std::to_string(mantissas[static_cast<std::size_t>(i) * stride]) +
                               "e" + std::to_string(e - digits);
      // from_chars leaves v untouched when the number is out of range for a double, so v stays 0
      // and fails the test against lo.
      double v = 0;
      std::from_chars(text.data(), text.data() + text.size(), v);
      if (v >= lo && v <= hi) values.push_back(v);
    }
  }
  return values;
}

}  // namespace tlm
