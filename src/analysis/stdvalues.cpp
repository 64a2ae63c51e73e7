/*
 * Maps component values onto the preferred-value series and onto unit prefixes, and formats both
 * as text. Values are split by Decade into a power of ten and a mantissa; the series tables hold a
 * single decade, so rounding and stepping scale their entries back up by that power.
 * PlaceStartValue makes the same split to find a factor and prefix row, and StartValueText takes
 * the result over. Nothing here keeps state, and indexes from callers are clamped before a table
 * is read.
 */
#include "analysis/stdvalues.h"

#include <algorithm>
#include <cmath>

#include "env/numtext.h"

namespace tlm {

namespace {

// Indexed by the numeric value of TSeries, so the order must match the enum. Shorter series leave
// the rest of Values at 0; loops must stop at Count.
constexpr std::array<TSeriesInfo, kSeriesCount> kSeries = {{
    {"E6", 6, 1, {1.0, 1.5, 2.2, 3.3, 4.7, 6.8}},
    {"E12", 12, 1, {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2}},
    {"E24", 24, 1, {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                    3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1}},
    {"E24/48", 24, 2, {1.0,  1.1,  1.21, 1.3,  1.5,  1.62, 1.82, 2.0,  2.21, 2.43, 2.74, 3.01,
                       3.32, 3.65, 3.92, 4.32, 4.75, 5.11, 5.62, 6.19, 6.81, 7.5,  8.25, 9.09}},
}};

// Indexed by the numeric value of TPartType. FirstPfx must be the row of the first character,
// since a button's number is its row minus FirstPfx.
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
  // If log10 of 1000 came out just under 3, e would be 2 and the mantissa 10; this turns them into
  // 3 and 1.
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
  // One decade either side is enough for a step: in E6, below 1000 comes 680 from the decade
  // beneath. Callers return the first match, so the ascending order matters.
  const TSeriesInfo& info = SeriesInfo(series);
  double mantissa = 0;
  const int e = Decade(x, mantissa);
  std::vector<double> values;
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
    // UTF-8 continuation bytes (10xxxxxx) join the character they belong to; the terminating zero
    // is not one, so the scan stops there.
    std::string letter(1, *p++);
    while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) letter += *p++;
    buttons.push_back(std::move(letter));
  }
  return buttons;
}

int NearestSeriesIndex(TSeries series, double mantissa) {
  const TSeriesInfo& info = SeriesInfo(series);
  // Written negated so that NaN is rejected too.
  if (!(mantissa >= 0.5)) return -1;
  for (int i = 0; i < info.Count; ++i) {
    // In E6, 1.25 is the midpoint of 1.0 and 1.5 and yields 1.5; from 8.4 upwards no entry is
    // left.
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
  // The mantissa is at least 1 here, so -1 can only mean the upper end: in E6, 8500 becomes 10000.
  return i < 0 ? 10.0 * decade : SeriesInfo(series).Values[i] * decade;
}

double NextSeriesValue(TSeries series, double x) {
  if (!Usable(x)) return x;
  // Without the tolerance, a rounding difference in the scaled entry could make a step return the
  // value it started from.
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
  while (e < 0) {
    e += 3;
    ++s;
  }
  p.FactorIndex = e % 3;
  // For 0.047, e goes from -2 to 1 with s = 1, giving factor index 1 and row 19 / 3 - 1 = 5, the
  // "m" row: 47m. For 4700, e = 3 gives index 0 and row 7, "k".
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
  // A blank stands for no prefix and adds nothing; a multi-byte letter is copied byte by byte and
  // stays whole.
  for (char c : letter)
    if (c != ' ') text += c;
  return text;
}

std::string StartValueText(const TStartPlacement& placement, double x, char decSep) {
  if (!placement.Applies || placement.PrefixRow < 1 || placement.PrefixRow > kPrefixCount)
    return FloatToPrefixStr(x, 4, "", decSep);
  const double scaled = x / std::pow(10.0, PrefixExponent(placement.PrefixRow));
  // Fewer decimals for larger factors keep four significant digits.
  return FloatToFixedStr(scaled, 5, 3 - placement.FactorIndex, decSep) +
         std::string(PrefixLetter(placement.PrefixRow));
}

}  // namespace tlm
