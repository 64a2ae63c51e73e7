/*
 * Turns circuit measurements into one table of values already converted to their columns' units,
 * then prints that table in several text forms. MakeMeasureTable builds the columns and rows and,
 * given a band, the spreads; AddSensitivities and AddLinearWorstCase then fill in further parts of
 * the same rows, the latter only where a spread is already there. The writers read the finished
 * table and do no unit conversion. One quantity index runs through keys, headers, units, cells,
 * spreads and sensitivities, so their orders must agree. Rows are matched to sensitivity results
 * purely by position. MeasureByValue cuts one column out of the table and sorts it by the variable
 * part's value.
 */
#include "analysis/measure_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

// Stands for an absent value in the texts meant for reading or pasting; the CSV writers leave the
// cell empty and the JSON writer puts null instead.
constexpr const char* kMissing = "\u2014";

// The general format drops trailing zeros and switches to an exponent for very large or small
// values, so digits is an upper limit: with 4 digits, 0.5 gives "0.5" and 1234567 gives
// "1.235e+06".
std::string NumberText(double value, int digits, char decSep) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  std::string text(buffer, result.ptr);
  // std::to_chars ignores the locale and writes a point, so the replacement is the one place where
  // the user's separator gets in.
  if (decSep != '.') std::replace(text.begin(), text.end(), '.', decSep);
  return text;
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 are the ones that start a
// character. The ohm sign takes two bytes but counts as 1; padding by size() would shift the
// columns after it.
std::size_t CodePoints(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// An amplitude in the axis unit.
std::optional<double> Amplitude(const std::optional<double>& a, bool decibels) {
  if (!a || !decibels) return a;
  // Written as a negated comparison so that NaN is rejected along with zero and negative values,
  // before the logarithm sees them.
  if (!(*a > 0)) return std::nullopt;
  return 20.0 * std::log10(*a);
}

// The columns from H(s) that follow the band's quantities, with whether each is an amplitude.
struct TTransferColumn {
  std::optional<double> TMeasurement::*Quantity;
  bool Amplitude;
};
// The order must be that of TransferKeys and of the three columns MakeMeasureTable appends last,
// because a cell is tied to its column by position alone. The assertion below checks the count,
// not the order.
constexpr TTransferColumn TransferColumns[] = {{&TMeasurement::DcGain, true},
                                               {&TMeasurement::HighFreqGain, true},
                                               {&TMeasurement::HighFreqSlope, false}};
static_assert(std::size(TransferColumns) == std::tuple_size_v<decltype(TransferKeys)>);

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, the bytes of a UTF-8 character are negative and would pass the test
    // for control characters; as unsigned values they are 0x80 or more and are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

const std::array<const char*, 3> TransferKeys = {"dc_gain", "high_freq_gain",
                                                 "high_freq_slope_db_per_decade"};

// The position of a key is its quantity index. The case numbers in QuantityUnit, the test in
// IsAmplitudeQuantity and the headers in MakeMeasureTable count on the same order, so a quantity
// inserted in the middle means changing all of them.
const std::array<const char*, MeasuredQuantityCount> MeasureKeys = {"lowest_freq_value",
                                                                    "max",
                                                                    "max_freq_hz",
                                                                    "min",
                                                                    "min_freq_hz",
                                                                    "cutoff_low_hz",
                                                                    "cutoff_high_hz",
                                                                    "bandwidth_hz",
                                                                    "q",
                                                                    "unity_gain_freq_hz",
                                                                    "phase_margin_deg",
                                                                    "phase_cross_freq_hz",
                                                                    "gain_margin_db"};

// Looks through MeasureKeys alone, so the keys of the transfer columns give -1 although the table
// has columns for them.
int QuantityOfKey(std::string_view Key) {
  for (std::size_t i = 0; i < MeasureKeys.size(); ++i)
    if (Key == MeasureKeys[i]) return static_cast<int>(i);
  return -1;
}

// Indexes 0, 1 and 3 are the amplitudes and the only ones that depend on Decibels. The quality
// factor (8) stays a ratio, the phase margin (10) is in degrees and the gain margin (12) is in dB
// even when the amplitudes are ratios. Whatever is not listed counts as a frequency.
TQuantityUnit QuantityUnit(std::size_t Quantity, bool Decibels) {
  switch (Quantity) {
    case 0:
    case 1:
    case 3:
      return Decibels ? quDecibel : quRatio;
    case 8:
      return quRatio;
    case 10:
      return quDegree;
    case 12:
      return quDecibel;
    default:
      return quHertz;
  }
}

bool IsAbsoluteUnit(TQuantityUnit Unit) { return Unit == quDecibel || Unit == quDegree; }

bool IsAmplitudeQuantity(std::size_t Quantity) {
  return Quantity == 0 || Quantity == 1 || Quantity == 3;
}

std::optional<double> InColumnUnit(std::size_t Quantity, const std::optional<double>& Value,
                                   bool Decibels) {
  return IsAmplitudeQuantity(Quantity) ? Amplitude(Value, Decibels) : Value;
}

std::optional<double> SensitivityInColumnUnit(std::size_t Quantity, double Nominal,
                                              double Derivative, bool Decibels) {
  const TQuantityUnit unit = QuantityUnit(Quantity, Decibels);
  // Tested before the nominal value is looked at: the phase and gain margins are measured in
  // degrees and dB already, so their derivative needs no division and a margin of exactly 0 still
  // has a sensitivity.
  if (IsAbsoluteUnit(unit) && !IsAmplitudeQuantity(Quantity)) return Derivative;
  // A ratio relative to itself, or an amplitude in dB: 20 lg e per unit of ln |H|.
  if (!(Nominal != 0) || !std::isfinite(Nominal)) return std::nullopt;
  const double relative = Derivative / Nominal;
  // From d(20 lg m) = (20 / ln 10) dm / m, a factor of about 8.686. With a nominal of 2 and a
  // derivative of 1 the relative value is 0.5, shown as about 4.34 in a dB column.
  return unit == quDecibel ? relative * 20.0 / std::log(10.0) : relative;
}

void AddSensitivities(TMeasureTable& Table, const TSensitivities& Sens) {
  Table.SensitivityNames = Sens.Names;
  for (std::size_t r = 0; r < Table.Rows.size(); ++r) {
    TMeasureRow& row = Table.Rows[r];
    // Done for each row, even one without a result in Sens, so the row then counts as having
    // sensitivities and the writers show missing values for it. It also discards what an earlier
    // call left there.
    row.Sensitivity.assign(MeasuredQuantityCount, std::nullopt);
    if (r >= Sens.Rows.size()) continue;
    const TMeasureDerivatives& d = Sens.Rows[r];
    for (std::size_t q = 0; q < MeasuredQuantityCount && q < Table.Columns.size(); ++q) {
      // The nominal value comes from Sens and not from the row's cell, since the cell may be in dB
      // already while the conversion needs the measurement's own unit.
      const std::optional<double>& m = d.Nominal.*MeasuredQuantities[q];
      if (!m || !d.D[q]) continue;
      std::vector<double> s;
      for (double x : *d.D[q]) {
        const std::optional<double> v = SensitivityInColumnUnit(q, *m, x, Table.Decibels);
        if (!v) break;
        s.push_back(*v);
      }
      // All or nothing: if one parameter's value cannot be formed, the loop stops, the sizes
      // differ and the whole quantity stays empty. A partial list would put values under the wrong
      // parameter names or leave gaps unnoticed.
      if (s.size() == d.D[q]->size()) row.Sensitivity[q] = std::move(s);
    }
  }
}

// Needs the spreads that MakeMeasureTable creates from a band: a row without one has an empty
// Spread and the inner loop does nothing for it. Cells that lack a nominal value or a deviation
// keep their linear limits empty.
void AddLinearWorstCase(TMeasureTable& Table, const TSensitivities& Sens) {
  for (std::size_t r = 0; r < Table.Rows.size() && r < Sens.Rows.size(); ++r) {
    TMeasureRow& row = Table.Rows[r];
    const TMeasureDerivatives& d = Sens.Rows[r];
    for (std::size_t q = 0; q < row.Spread.size() && q < MeasuredQuantityCount; ++q) {
      const std::optional<double>& m = d.Nominal.*MeasuredQuantities[q];
      const std::optional<double>& cell = row.Cells[q];
      if (!m || !cell || !d.Deviation[q]) continue;
      // Linear in the column's unit, as the sensitivities are.
      const std::optional<double> dev = IsAmplitudeQuantity(q) && Table.Decibels
                                            ? SensitivityInColumnUnit(q, *m, *d.Deviation[q], true)
                                            : d.Deviation[q];
      if (!dev) continue;
      row.Spread[q].LinearMin = *cell - *dev;
      row.Spread[q].LinearMax = *cell + *dev;
    }
    // Set for a row that has a spread even if none of its cells got limits. The flag decides on
    // the layout of the output, so such cells appear as missing.
    if (!row.Spread.empty()) Table.HasLinear = true;
  }
}

std::string ValueWithUnit(double Value, const std::string& Unit) {
  int prefix = kPrefixNone;
  std::string mantissa = FormatMantissa(4, DecimalSeparator(), Value, prefix);
  // "330 Ω" rather than "330.0 Ω": the value as typed, not as a column of equal width.
  if (mantissa.find(DecimalSeparator()) != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    // The loop above stops at the separator, which would be left dangling: "330.0" becomes "330."
    // and then "330". Zeros are removed only when there is a separator, as otherwise those of a
    // whole number would go too.
    if (mantissa.back() == DecimalSeparator()) mantissa.pop_back();
  }
  return mantissa + " " + std::string(PrefixLetter(prefix)) + Unit;
}

const char* PartUnit(TPartType Typ) {
  switch (Typ) {
    case ptR:
      return "\u03A9";
    case ptL:
      return "H";
    case ptC:
      return "F";
    default:
      return "";
  }
}

// Also serves MakeMeasureTable as the test for a variable component, an empty result meaning there
// is none. Parts are numbered from 1, so a VarNdx outside 1 to PartCount selects nothing, and an
// amplifier is left out because it has no single value to show.
std::string VariantText(const TCircuit& Circuit, int Variant) {
  if (Circuit.VarValues.empty() || Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)
    return {};
  const TPart& part = Circuit.Parts[Circuit.VarNdx];
  if (part.Typ == ptOP) return {};
  // Variant 0 is the part's own value and variant n is VarValues[n - 1]. A number outside that
  // range falls back to the part's own value.
  const double value = Variant > 0 && Variant <= static_cast<int>(Circuit.VarValues.size())
                           ? Circuit.VarValues[Variant - 1]
                           : part.Value;
  return PartName(part) + " = " + ValueWithUnit(value, PartUnit(part.Typ));
}

std::string CurveText(const TCircuit& Circuit, int Variant, int Output) {
  std::string text = FormatText(Tr("Output %1"), {std::to_string(Output)});
  const std::string variant = VariantText(Circuit, Variant);
  if (!variant.empty()) text += ", " + variant;
  return text;
}

TMeasureTable MakeMeasureTable(const TCircuit& Circuit, const TScales& Scales,
                               const std::vector<TMeasurement>& Measurements,
                               const TToleranceBand* Band) {
  TMeasureTable t;
  t.Decibels = Scales.ScAmpl.Mode == scdB;
  const std::string amp = t.Decibels ? " (dB)" : "";
  const std::string hz = " (Hz)";
  // Listed in the order of MeasureKeys, with which they are paired by index just below. The unit
  // in each header has to agree with QuantityUnit, which sets the column's Absolute flag but not
  // its text.
  const std::string headers[] = {
      Tr("At lowest frequency") + amp,
      Tr("Maximum") + amp,
      Tr("Frequency of maximum") + hz,
      Tr("Minimum") + amp,
      Tr("Frequency of minimum") + hz,
      Tr("-3 dB below maximum") + hz,
      Tr("-3 dB above maximum") + hz,
      Tr("Bandwidth") + hz,
      Tr("Quality factor"),
      Tr("Unity-gain frequency") + hz,
      Tr("Phase margin") + " (\u00B0)",
      Tr("-180° frequency") + hz,
      Tr("Gain margin") + " (dB)",
  };
  static_assert(std::size(headers) == MeasuredQuantityCount);
  for (std::size_t i = 0; i < MeasuredQuantityCount; ++i)
    t.Columns.push_back({MeasureKeys[i], headers[i], IsAbsoluteUnit(QuantityUnit(i, t.Decibels))});
  t.Columns.push_back({TransferKeys[0], Tr("DC gain") + amp, t.Decibels});
  t.Columns.push_back({TransferKeys[1], Tr("High-frequency gain") + amp, t.Decibels});
  // Absolute in both amplitude modes, since the slope is given in dB per decade either way; the
  // two gains above follow the amplitude axis.
  t.Columns.push_back({TransferKeys[2], Tr("HF slope") + " (" + Tr("dB/decade") + ")", true});
  if (!VariantText(Circuit, 0).empty()) {
    const TPart& part = Circuit.Parts[Circuit.VarNdx];
    t.VariablePart = PartName(part);
    static constexpr const char* kUnits[] = {"\u03A9", "H", "F"};
    // Indexing by the type needs ptR, ptL and ptC to be 0, 1 and 2 in this order. The amplifier
    // type does not get here, because VariantText returned an empty text for it.
    t.VariableUnit = kUnits[part.Typ];
  }
  for (const TMeasurement& m : Measurements) {
    TMeasureRow& r = t.Rows.emplace_back();
    r.Output = m.Output;
    r.Variant = m.Variant;
    r.Curve = CurveText(Circuit, m.Variant, m.Output);
    if (!VariantText(Circuit, m.Variant).empty())
      r.VariableValue =
          m.Variant == 0 ? Circuit.Parts[Circuit.VarNdx].Value : Circuit.VarValues[m.Variant - 1];
    // Cells are appended in the order of Columns, the measured quantities first and the transfer
    // columns after them; the writers use one index for both.
    for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
      const std::optional<double>& v = m.*MeasuredQuantities[i];
      r.Cells.push_back(InColumnUnit(i, v, t.Decibels));
    }
    for (const TTransferColumn& c : TransferColumns)
      r.Cells.push_back(c.Amplitude ? Amplitude(m.*c.Quantity, t.Decibels) : m.*c.Quantity);
    // The band applies to the fixed value only, so rows of other variants keep an empty Spread.
    // Output counts from 1 and is used as the index into the band's spreads as it stands.
    if (Band == nullptr || m.Variant != 0 || m.Output < 1 || m.Output > Band->Outputs) continue;
    // The nominal circuit belongs to the band as well: with no runs (no tolerances) the band
    // is the nominal circuit alone, counted as its one run, so that a value comes with a
    // count and a count of 0 still means that the quantity does not exist.
    TMeasureSpread spread = Band->Spread[m.Output];
    // Two spreads are needed: limits come from the one widened by the nominal circuit, counts from
    // this one. If a quantity exists in 970 of 1000 runs, the nominal circuit may extend its range
    // but the count stays 970 of 1000.
    TMeasureSpread counted = spread.Runs > 0 ? spread : TMeasureSpread{};
    // Has to come before spread is widened, as the test relies on the run count of the band
    // itself.
    if (spread.Runs == 0) counted.Widen(m);
    spread.Widen(m);
    for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
      const TQuantitySpread& q = spread.Q[i];
      TMeasureSpreadCell& cell = r.Spread.emplace_back();
      cell.Found = counted.Q[i].Found;
      cell.Runs = counted.Runs;
      // The counts are already set at this point, so a quantity that exists nowhere still reports
      // its number of runs, with no limits.
      if (q.Empty()) continue;
      // The logarithm keeps the order of values, so the smallest ratio is also the smallest value
      // in dB and the limits need no swapping.
      cell.Min = InColumnUnit(i, q.Min, t.Decibels);
      cell.Max = InColumnUnit(i, q.Max, t.Decibels);
      // An amplitude of 0 has no decibels: the range is what is left above it.
      if (!cell.Min || !cell.Max) cell.Min = cell.Max = std::nullopt;
    }
    t.HasSpread = true;
  }
  return t;
}

std::optional<TMeasureByValue> MeasureByValue(const TMeasureTable& Table, std::string_view Key,
                                              int Output) {
  if (Table.VariablePart.empty()) return std::nullopt;
  const auto column = std::find_if(Table.Columns.begin(), Table.Columns.end(),
                                   [&](const TMeasureColumn& c) { return c.Key == Key; });
  if (column == Table.Columns.end()) return std::nullopt;
  // The same position in a row's Cells holds the value of this column; the transfer columns can be
  // chosen this way too.
  const std::size_t index = static_cast<std::size_t>(column - Table.Columns.begin());
  TMeasureByValue b;
  b.Column = *column;
  b.Output = Output;
  b.Part = Table.VariablePart;
  b.Unit = Table.VariableUnit;
  for (const TMeasureRow& r : Table.Rows)
    if (r.Output == Output && r.VariableValue)
      b.Points.push_back({*r.VariableValue, r.Cells[index], r.Variant == 0});
  if (b.Points.empty()) return std::nullopt;
  // Stable, so that points with equal values, such as a variant that repeats the part's own value,
  // stay in the order of the table's rows.
  std::stable_sort(b.Points.begin(), b.Points.end(),
                   [](const TValuePoint& x, const TValuePoint& y) { return x.Value < y.Value; });
  std::vector<double> values;
  for (const TValuePoint& p : b.Points) values.push_back(p.Value);
  b.LogValues = SuggestsLogAxis(values);
  return b;
}

bool SuggestsLogAxis(const std::vector<double>& Values) {
  if (Values.size() < 2) return false;
  std::vector<double> v = Values;
  std::sort(v.begin(), v.end());
  // After sorting, a positive first value means that all are positive, which the logarithms below
  // require. The negated form also turns down a NaN in front.
  if (!(v.front() > 0) || !std::isfinite(v.back())) return false;
  if (v.back() >= 1000 * v.front()) return true;
  // Two values have a single step, which is perfectly even on both axes, so the comparison below
  // could not decide; a ratio of 10 does instead.
  if (v.size() == 2) return v.back() >= 10 * v.front();
  // How evenly the steps go, as their spread against their mean, in both kinds of axis.
  auto unevenness = [&](auto position) {
    double sum = 0, squares = 0;
    const double n = static_cast<double>(v.size() - 1);
    for (std::size_t i = 1; i < v.size(); ++i) {
      const double step = position(v[i]) - position(v[i - 1]);
      sum += step;
      squares += step * step;
    }
    const double mean = sum / n;
    // The mean is 0 when all values are equal. Both axes then return 0, and as the final
    // comparison is strict, a tie means a linear axis.
    if (!(mean > 0)) return 0.0;
    // Rounding can push the variance of equal steps slightly below 0, and the square root would
    // then be NaN.
    return std::sqrt(std::max(squares / n - mean * mean, 0.0)) / mean;
  };
  return unevenness([](double x) { return std::log(x); }) < unevenness([](double x) { return x; });
}

std::string MeasureByValueCsv(const TMeasureByValue& ByValue) {
  std::string text = "variable_value," + ByValue.Column.Key + "\n";
  for (const TValuePoint& p : ByValue.Points) {
    // 17 significant digits are enough to read back exactly the same double, and the fixed point
    // keeps the comma free to separate the cells.
    text += NumberText(p.Value, 17, '.') + ',';
    if (p.Quantity) text += NumberText(*p.Quantity, 17, '.');
    text += '\n';
  }
  return text;
}

std::string ValueCaption(const TMeasureByValue& ByValue) {
  return ByValue.Part + " (" + ByValue.Unit + ")";
}

std::string MeasureByValueTabText(const TMeasureByValue& ByValue, char DecSep) {
  std::string text = ValueCaption(ByValue) + '\t' + ByValue.Column.Header + '\n';
  for (const TValuePoint& p : ByValue.Points)
    text += MeasureCellText(p.Value, DecSep) + '\t' + MeasureCellText(p.Quantity, DecSep) + '\n';
  return text;
}

std::string SignificantText(double Value, int Digits, char DecSep) {
  return NumberText(Value, Digits, DecSep);
}

std::string MeasureCellText(const std::optional<double>& Value, char DecSep) {
  return Value ? NumberText(*Value, 10, DecSep) : kMissing;
}

std::string MeasureShownText(const TMeasureColumn& Column, const std::optional<double>& Value,
                             char DecSep) {
  // Infinity and NaN are written as such, since neither a prefix letter nor rounding to hundredths
  // makes sense for them.
  if (!Value || !std::isfinite(*Value)) return MeasureCellText(Value, DecSep);
  if (!Column.Absolute) return FloatToShortPrefixStr(*Value, DecSep);
  // A hundredth of a dB or degree is below what a diagram shows; -0.00 would be noise.
  const double rounded = std::round(*Value * 100) / 100;
  // Negative zero compares equal to 0, so the test replaces it: -0.004 rounds to -0.0 and is shown
  // as 0.00.
  return FloatToFixedStr(rounded == 0 ? 0.0 : rounded, 15, 2, DecSep);
}

namespace {

// A limit of a spread: 6 significant digits, or in the window's form of its column.
std::string SpreadNumber(double Value, char DecSep, const TMeasureColumn* Shown) {
  return Shown ? MeasureShownText(*Shown, Value, DecSep) : NumberText(Value, 6, DecSep);
}

}  // namespace

std::string MeasureSpreadText(const TMeasureSpreadCell& Cell, char DecSep,
                              const TMeasureColumn* Shown) {
  // The dash depends on the limits and not on Found. The limits take in the nominal circuit, which
  // Found counts only when the band has no runs.
  if (!Cell.Min || !Cell.Max) return kMissing;
  std::string text =
      SpreadNumber(*Cell.Min, DecSep, Shown) + " \u2026 " + SpreadNumber(*Cell.Max, DecSep, Shown);
  if (Cell.Found < Cell.Runs)
    text += " " + FormatText(Tr("(in %1 of %2 runs)"),
                             {std::to_string(Cell.Found), std::to_string(Cell.Runs)});
  return text;
}

std::string MeasureLinearText(const TMeasureSpreadCell& Cell, char DecSep,
                              const TMeasureColumn* Shown) {
  // Empty rather than a dash, so that MeasureTableText can leave out the parentheses;
  // MeasureTableTabText puts in the dash itself to keep its columns filled.
  if (!Cell.LinearMin || !Cell.LinearMax) return {};
  return FormatText(Tr("linear %1 … %2"), {SpreadNumber(*Cell.LinearMin, DecSep, Shown),
                                           SpreadNumber(*Cell.LinearMax, DecSep, Shown)});
}

std::string SpreadCurveText(const TMeasureRow& Row) {
  return FormatText(Tr("%1 (tolerance band)"), {Row.Curve});
}

std::string LinearCurveText(const TMeasureRow& Row) {
  return FormatText(Tr("%1 (linear worst case)"), {Row.Curve});
}

// Looks at whether the list was set up, not at its contents: a row whose quantities all lack a
// sensitivity still counts.
bool HasSensitivities(const TMeasureTable& Table) {
  return std::any_of(Table.Rows.begin(), Table.Rows.end(),
                     [](const TMeasureRow& r) { return !r.Sensitivity.empty(); });
}

namespace {

// The block of a row's sensitivities: a column per parameter, a line per quantity.
std::string SensitivityText(const TMeasureTable& Table, const TMeasureRow& Row,
                            std::size_t HeaderWidth) {
  // "-1.234e-05" and two blanks.
  std::size_t width = 12;
  for (const std::string& name : Table.SensitivityNames)
    width = std::max(width, CodePoints(name) + 2);
  // Pads by code points, as parameter names may hold characters of several bytes. The inner
  // minimum keeps the unsigned subtraction from wrapping round for a text wider than the column.
  auto cell = [&](const std::string& text) {
    return text + std::string(width - std::min(width, CodePoints(text)), ' ');
  };
  std::string text =
      "  " + Tr("Sensitivities: (x / m) dm/dx, or x dm/dx for quantities in dB or °") + '\n';
  // The blanks match the indent, header width and gap of the lines below, so the names stand above
  // their values.
  std::string line = "    " + std::string(HeaderWidth + 2, ' ');
  for (const std::string& name : Table.SensitivityNames) line += cell(name);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  text += line + '\n';
  for (std::size_t i = 0; i < Table.Columns.size() && i < Row.Sensitivity.size(); ++i) {
    const std::string& h = Table.Columns[i].Header;
    // HeaderWidth must be at least the width of the widest header, as MeasureTableText passes it;
    // for a smaller one the unsigned difference would wrap round to a huge count.
    line = "    " + h + std::string(HeaderWidth - CodePoints(h) + 2, ' ');
    const auto& s = Row.Sensitivity[i];
    for (std::size_t p = 0; p < Table.SensitivityNames.size(); ++p)
      line += cell(s && p < s->size() ? NumberText((*s)[p], 4, '.') : kMissing);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + '\n';
  }
  return text;
}

}  // namespace

std::string MeasureTableText(const TMeasureTable& Table) {
  std::size_t width = 0;
  // Taken over all columns once, so the values line up in each block, whereas the width of the
  // values is found anew for each row.
  for (const TMeasureColumn& c : Table.Columns) width = std::max(width, CodePoints(c.Header));
  std::string text;
  for (const TMeasureRow& r : Table.Rows) {
    if (!text.empty()) text += '\n';
    text += r.Curve + '\n';
    std::size_t cellWidth = 0;
    // The values are formatted once here just to measure them, so that the spreads after them
    // start in one column.
    for (const auto& cell : r.Cells)
      cellWidth = std::max(cellWidth, CodePoints(MeasureCellText(cell, '.')));
    for (std::size_t i = 0; i < Table.Columns.size(); ++i) {
      const std::string& h = Table.Columns[i].Header;
      const std::string value = MeasureCellText(r.Cells[i], '.');
      text += "  " + h + std::string(width - CodePoints(h) + 2, ' ') + value;
      // False for the transfer columns at the end, which have no spread, and for each line of a
      // row without a band.
      if (i < r.Spread.size()) {
        text += std::string(cellWidth - CodePoints(value) + 2, ' ') +
                MeasureSpreadText(r.Spread[i], '.');
        const std::string linear = MeasureLinearText(r.Spread[i], '.');
        if (!linear.empty()) text += "  (" + linear + ")";
      }
      text += '\n';
    }
    if (!r.Sensitivity.empty()) text += SensitivityText(Table, r, width);
  }
  return text;
}

std::string MeasureTableTabText(const TMeasureTable& Table, char DecSep) {
  std::string text = Tr("Curve");
  for (const TMeasureColumn& c : Table.Columns) text += '\t' + c.Header;
  text += '\n';
  for (const TMeasureRow& r : Table.Rows) {
    text += r.Curve;
    for (const auto& cell : r.Cells) text += '\t' + MeasureCellText(cell, DecSep);
    text += '\n';
    if (r.Spread.empty()) continue;
    text += SpreadCurveText(r);
    // Covers the band's quantities only, so the line ends before the transfer columns; the cells
    // it has stand under their own headers because those quantities come first.
    for (const auto& cell : r.Spread) text += '\t' + MeasureSpreadText(cell, DecSep);
    text += '\n';
    // The flag belongs to the table, so a row with a spread but no linear limits still gets its
    // line, filled with dashes.
    if (!Table.HasLinear) continue;
    text += LinearCurveText(r);
    for (const auto& cell : r.Spread) {
      const std::string linear = MeasureLinearText(cell, DecSep);
      text += '\t' + (linear.empty() ? std::string(kMissing) : linear);
    }
    text += '\n';
  }
  if (!HasSensitivities(Table)) return text;
  text += '\n' + Tr("Sensitivities: (x / m) dm/dx, or x dm/dx for quantities in dB or °") + '\n';
  for (const TMeasureRow& r : Table.Rows) text += SensitivityTabText(Table, r, DecSep);
  return text;
}

std::string SensitivityTabText(const TMeasureTable& Table, const TMeasureRow& Row, char DecSep) {
  if (Row.Sensitivity.empty()) return {};
  std::string text = Row.Curve;
  for (const std::string& name : Table.SensitivityNames) text += '\t' + name;
  text += '\n';
  for (std::size_t q = 0; q < Row.Sensitivity.size() && q < Table.Columns.size(); ++q) {
    text += Table.Columns[q].Header;
    const auto& s = Row.Sensitivity[q];
    for (std::size_t p = 0; p < Table.SensitivityNames.size(); ++p)
      text += '\t' +
              MeasureCellText(s && p < s->size() ? std::optional((*s)[p]) : std::nullopt, DecSep);
    text += '\n';
  }
  return text;
}

// The header and the rows are written by separate loops over the same conditions. A column added
// to one must be added to the other at the same place, or the later cells move under wrong names.
std::string MeasureTableCsv(const TMeasureTable& Table) {
  std::string text = "output,variant,variable_value";
  for (const TMeasureColumn& c : Table.Columns) text += ',' + c.Key;
  if (Table.HasSpread) {
    text += ",band_runs";
    for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
      const std::string& key = Table.Columns[i].Key;
      text += ',' + key + "_min," + key + "_max," + key + "_found";
      if (Table.HasLinear) text += ',' + key + "_linear_min," + key + "_linear_max";
    }
  }
  const bool sensitivities = HasSensitivities(Table);
  // Sensitivities exist for the measured quantities only, so the transfer columns get none of
  // these headers.
  const std::size_t quantities = std::min(MeasuredQuantityCount, Table.Columns.size());
  if (sensitivities) {
    for (std::size_t i = 0; i < quantities; ++i) {
      const TMeasureColumn& c = Table.Columns[i];
      const std::string prefix = c.Key + (c.Absolute ? "_sensitivity_abs_" : "_sensitivity_");
      for (const std::string& name : Table.SensitivityNames) text += ',' + prefix + name;
    }
  }
  text += '\n';
  // Tests only for presence; an infinite value is written as text here, where the JSON writer
  // gives null.
  auto number = [](const std::optional<double>& v) {
    return v ? NumberText(*v, 17, '.') : std::string();
  };
  for (const TMeasureRow& r : Table.Rows) {
    text +=
        std::to_string(r.Output) + ',' + std::to_string(r.Variant) + ',' + number(r.VariableValue);
    for (const auto& cell : r.Cells) text += ',' + number(cell);
    if (Table.HasSpread) {
      // Rows without a spread (the variable values) leave its cells empty.
      text += ',' + (r.Spread.empty() ? std::string() : std::to_string(r.Spread.front().Runs));
      for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
        if (i < r.Spread.size()) {
          const TMeasureSpreadCell& c = r.Spread[i];
          text += ',' + number(c.Min) + ',' + number(c.Max) + ',' + std::to_string(c.Found);
          if (Table.HasLinear) text += ',' + number(c.LinearMin) + ',' + number(c.LinearMax);
        } else {
          // As many commas as the other branch writes cells: three for minimum, maximum and count,
          // five with the two linear limits. Otherwise the sensitivities after them would shift.
          text += Table.HasLinear ? ",,,,," : ",,,";
        }
      }
    }
    if (sensitivities) {
      for (std::size_t i = 0; i < quantities; ++i) {
        // A null pointer covers both a row without sensitivities and a quantity without one, and
        // each parameter then still writes its comma.
        const auto* s = i < r.Sensitivity.size() && r.Sensitivity[i] ? &*r.Sensitivity[i] : nullptr;
        for (std::size_t p = 0; p < Table.SensitivityNames.size(); ++p)
          text += ',' + (s && p < s->size() ? number((*s)[p]) : std::string());
      }
    }
    text += '\n';
  }
  return text;
}

std::string MeasureTableJson(const TMeasureTable& Table) {
  auto number = [](const std::optional<double>& v) {
    // JSON has no notation for infinity or NaN, so they become null like a missing value.
    return v && std::isfinite(*v) ? NumberText(*v, 17, '.') : std::string("null");
  };
  std::string text = "{\n  \"amplitude_unit\": ";
  text += Table.Decibels ? "\"dB\"" : "\"ratio\"";
  text += ",\n  \"rows\": [";
  for (std::size_t n = 0; n < Table.Rows.size(); ++n) {
    const TMeasureRow& r = Table.Rows[n];
    text += n == 0 ? "\n" : ",\n";
    text += "    {\"output\": " + std::to_string(r.Output) +
            ", \"variant\": " + std::to_string(r.Variant) + ", \"curve\": " + JsonString(r.Curve) +
            ", \"variable_value\": " + number(r.VariableValue);
    for (std::size_t i = 0; i < Table.Columns.size(); ++i)
      text += ", " + JsonString(Table.Columns[i].Key) + ": " + number(r.Cells[i]);
    if (!r.Spread.empty()) {
      text += ", \"band\": {\"runs\": " + std::to_string(r.Spread.front().Runs);
      for (std::size_t i = 0; i < Table.Columns.size() && i < r.Spread.size(); ++i) {
        const TMeasureSpreadCell& c = r.Spread[i];
        text += ", " + JsonString(Table.Columns[i].Key) + ": {\"min\": " + number(c.Min) +
                ", \"max\": " + number(c.Max) + ", \"found\": " + std::to_string(c.Found);
        if (Table.HasLinear)
          text += ", \"linear_min\": " + number(c.LinearMin) +
                  ", \"linear_max\": " + number(c.LinearMax);
        text += '}';
      }
      text += '}';
    }
    if (!r.Sensitivity.empty()) {
      // Each group is an object of its own, so the columns are gone through twice, picking the
      // relative ones first and those in dB or degrees second. With amplitudes in dB, "max" goes
      // into "sensitivity_abs" and "max_freq_hz" into "sensitivity".
      for (const bool absolute : {false, true}) {
        text += absolute ? ", \"sensitivity_abs\": {" : ", \"sensitivity\": {";
        bool first = true;
        for (std::size_t i = 0; i < Table.Columns.size() && i < r.Sensitivity.size(); ++i) {
          if (Table.Columns[i].Absolute != absolute) continue;
          text += (first ? "" : ", ") + JsonString(Table.Columns[i].Key) + ": ";
          // A flag instead of a test for i == 0, since the first column of a group may come after
          // some that were skipped.
          first = false;
          const auto& s = r.Sensitivity[i];
          if (!s) {
            text += "null";
            continue;
          }
          text += '{';
          for (std::size_t p = 0; p < s->size() && p < Table.SensitivityNames.size(); ++p)
            text += (p == 0 ? "" : ", ") + JsonString(Table.SensitivityNames[p]) + ": " +
                    number((*s)[p]);
          text += '}';
        }
        text += '}';
      }
    }
    text += '}';
  }
  // Without rows the bracket closes on the same line, giving an empty array.
  text += Table.Rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

}  // namespace tlm
