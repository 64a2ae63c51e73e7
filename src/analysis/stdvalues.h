#pragma once
// The standard series of preferred values (E6, E12, E24 and a 24-value series with two
// decimals), the unit prefixes offered per component kind, and the stepping of a value
// through a series across decades.
#include <array>
#include <string>
#include <vector>

#include "analysis/circuit.h"

namespace tlm {

enum TSeries { csE6 = 0, csE12 = 1, csE24 = 2, csE48m = 3 };
inline constexpr int kSeriesCount = 4;

struct TSeriesInfo {
  const char* Caption;  // "E6" ... "E24/48"; not translated
  int Count;
  int Digits;                     // decimals written for the factor 1
  std::array<double, 24> Values;  // mantissas of one decade, 1 up to below 10
};

const TSeriesInfo& SeriesInfo(TSeries series);

// Decade factors of the dialog, index 0 ... 3.
inline constexpr std::array<int, 4> SeriesFactors = {1, 10, 100, 1000};

// The unit prefixes offered for one kind.
struct TPrefixes {
  int Default;           // button selected before a start value is applied
  int FirstPfx;          // row of the first letter in the prefix table (1 ... 10)
  const char* Prefixes;  // UTF-8, one button per character; a blank is "no prefix"
};

const TPrefixes& PartPrefixes(TPartType typ);

// The letters of the kind's buttons, one entry per character ("\u00B5" is one entry);
// the blank stays a blank.
std::vector<std::string> PrefixButtons(TPartType typ);

// Index of the series value nearest to a mantissa by the midpoints between neighbours (a
// mantissa on a midpoint goes up); -1 below 0.5 and at or above the midpoint between the
// last value and 10.
int NearestSeriesIndex(TSeries series, double mantissa);

// The series value (any decade) nearest to x by the same midpoints; the last value's upper
// half goes to the next decade's 1.0. x itself when it is not a positive finite number.
double NearestSeriesValue(TSeries series, double x);

// The smallest series value above x and the largest below it, across decades; values that
// agree with x to about 1e-9 relative count as x itself. x itself when it is not a positive
// finite number.
double NextSeriesValue(TSeries series, double x);
double PreviousSeriesValue(TSeries series, double x);

// The IEC 60063 series E6, E12, E24 (two digits) and E48, E96, E192 (three digits), by their
// number of values per decade; E6 ... E24 are the dialog's series of those names.
bool IsPreferredSeries(int PerDecade);

// Every value of the series from Lo to Hi (both included, to 1e-9 relative), ascending; each
// is the double nearest to its decimal form (4.7e-09, 1050), as if it had been typed. Empty
// for a series that is none of the above or limits that are not positive and finite.
std::vector<double> PreferredValues(int PerDecade, double Lo, double Hi);

// Where the standard values dialog puts a start value.
struct TStartPlacement {
  bool Applies = false;   // x is positive and finite
  int FactorIndex = 0;    // 0 ... 2
  int PrefixRow = 0;      // row of the prefix table the value belongs to (may be outside 1 ... 10)
  int PrefixButton = -1;  // button of the kind, -1 when the kind has none for that row
  double Mantissa = 0;    // x / 10^e, 1 up to below 10
};

TStartPlacement PlaceStartValue(TPartType typ, double x);

// The series entry of the list: mantissa times factor with max(0, Digits - factor index)
// decimals ("4.7", "47", "4700"; E24/48: "47.5").
std::string SeriesEntryText(TSeries series, int index, int factorIndex, char decSep = 0);

// The value field for a chosen entry: mantissa times factor with Digits decimals, then the
// prefix letter ("47.0k").
std::string SeriesValueText(TSeries series, int index, int factorIndex, const std::string& letter,
                            char decSep = 0);

// A start value written in the prefix row it was placed in (9.500k, 999.0), or the
// editor's form when the row has no letter.
std::string StartValueText(const TStartPlacement& placement, double x, char decSep = 0);

}  // namespace tlm
