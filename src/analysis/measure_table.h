#pragma once
// The measurements as a table: one row per output and variant, shown in the measurements
// window and written by the command-line tool as aligned text, JSON, tab-separated text and
// CSV.
#include <optional>
#include <string>
#include <vector>

#include "analysis/measure.h"

namespace tlm {

struct TMeasureColumn {
  std::string Key;     // JSON member and CSV header; never translated
  std::string Header;  // translated, with its unit
};

struct TMeasureRow {
  int Output = 1;
  int Variant = 0;
  std::string Curve;                         // "Output 2, R2 = 330 Ω"
  std::optional<double> VariableValue;       // the variable component's value in this variant
  std::vector<std::optional<double>> Cells;  // one per value column
};

struct TMeasureTable {
  bool Decibels = false;                // amplitudes in dB, else as ratios
  std::vector<TMeasureColumn> Columns;  // the value columns, after the curve's name
  std::vector<TMeasureRow> Rows;
};

// "330 Ω", "3.3 kΩ", "772.7 Hz": 4 significant digits without trailing zeros, the user's
// decimal separator, a prefix letter and the unit.
std::string ValueWithUnit(double Value, const std::string& Unit);

// "R2 = 330 Ω" for variant v of a circuit with a variable component; empty without one.
std::string VariantText(const TCircuit& Circuit, int Variant);

// "Output 2", or "Output 2, R2 = 330 Ω" when the circuit has a variable component.
std::string CurveText(const TCircuit& Circuit, int Variant, int Output);

// Amplitudes in the unit of the amplitude axis (dB for scdB, else ratios).
TMeasureTable MakeMeasureTable(const TCircuit& Circuit, const TScales& Scales,
                               const std::vector<TMeasurement>& Measurements);

// "—" for a quantity that does not exist; else 10 significant digits with DecSep.
std::string MeasureCellText(const std::optional<double>& Value, char DecSep);

// A block per row with one aligned line per quantity, for reading.
std::string MeasureTableText(const TMeasureTable& Table);
// Header line and one line per row, cells separated by tabs, numbers with DecSep: pastes
// into a spreadsheet of the user's language.
std::string MeasureTableTabText(const TMeasureTable& Table, char DecSep);
// The same with commas, "." and 17 significant digits; a missing quantity is an empty cell.
std::string MeasureTableCsv(const TMeasureTable& Table);
// {"amplitude_unit": ..., "rows": [{...}, ...]}; a missing quantity is null.
std::string MeasureTableJson(const TMeasureTable& Table);

}  // namespace tlm
