#pragma once
// The measurements as a table: one row per output and variant, shown in the measurements
// window and written by the command-line tool as aligned text, JSON, tab-separated text and
// CSV.
#include <optional>
#include <string>
#include <vector>

#include "analysis/measure.h"
#include "analysis/tolerance.h"

namespace tlm {

struct TMeasureColumn {
  std::string Key;     // JSON member and CSV header; never translated
  std::string Header;  // translated, with its unit
};

// A quantity's smallest and largest value over the nominal circuit and the tolerance band's
// runs (in the unit of its column); it exists in Found of the Runs runs.
struct TMeasureSpreadCell {
  std::optional<double> Min, Max;
  int Found = 0;
  int Runs = 0;
};

struct TMeasureRow {
  int Output = 1;
  int Variant = 0;
  std::string Curve;                         // "Output 2, R2 = 330 Ω"
  std::optional<double> VariableValue;       // the variable component's value in this variant
  std::vector<std::optional<double>> Cells;  // one per value column
  // One per band quantity (the first MeasuredQuantityCount columns), or none without a band.
  std::vector<TMeasureSpreadCell> Spread;
};

struct TMeasureTable {
  bool Decibels = false;                // amplitudes in dB, else as ratios
  std::vector<TMeasureColumn> Columns;  // the value columns, after the curve's name
  std::vector<TMeasureRow> Rows;
  bool HasSpread = false;  // the fixed value's rows carry the band's spread
};

// "330 Ω", "3.3 kΩ", "772.7 Hz": 4 significant digits without trailing zeros, the user's
// decimal separator, a prefix letter and the unit.
std::string ValueWithUnit(double Value, const std::string& Unit);

// "R2 = 330 Ω" for variant v of a circuit with a variable component; empty without one.
std::string VariantText(const TCircuit& Circuit, int Variant);

// "Output 2", or "Output 2, R2 = 330 Ω" when the circuit has a variable component.
std::string CurveText(const TCircuit& Circuit, int Variant, int Output);

// Amplitudes in the unit of the amplitude axis (dB for scdB, else ratios). With a band, the
// rows of the fixed value (the band's curves) get its spread.
TMeasureTable MakeMeasureTable(const TCircuit& Circuit, const TScales& Scales,
                               const std::vector<TMeasurement>& Measurements,
                               const TToleranceBand* Band = nullptr);

// "—" for a quantity that does not exist; else 10 significant digits with DecSep.
std::string MeasureCellText(const std::optional<double>& Value, char DecSep);

// "1591.55 … 1675.32", with " (in 970 of 1000 runs)" when the quantity exists in only some
// runs; "—" when it exists in none. 6 significant digits with DecSep.
std::string MeasureSpreadText(const TMeasureSpreadCell& Cell, char DecSep);

// "Output 1 (tolerance band)": the name of a row's spread where it has a line of its own.
std::string SpreadCurveText(const TMeasureRow& Row);

// A block per row with one aligned line per quantity, for reading; the spread follows the
// value.
std::string MeasureTableText(const TMeasureTable& Table);
// Header line and one line per row, cells separated by tabs, numbers with DecSep: pastes
// into a spreadsheet of the user's language. A row's spread is a line of its own below it.
std::string MeasureTableTabText(const TMeasureTable& Table, char DecSep);
// The same with commas, "." and 17 significant digits; a missing quantity is an empty cell.
// With a spread, the columns band_runs and per quantity KEY_min, KEY_max, KEY_found follow.
std::string MeasureTableCsv(const TMeasureTable& Table);
// {"amplitude_unit": ..., "rows": [{...}, ...]}; a missing quantity is null. A row with a
// spread has "band": {"runs": N, KEY: {"min": ..., "max": ..., "found": n}, ...}.
std::string MeasureTableJson(const TMeasureTable& Table);

}  // namespace tlm
