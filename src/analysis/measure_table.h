#pragma once
// The measurements as a table: one row per output and variant, shown in the measurements
// window and written by the command-line tool as aligned text, JSON, tab-separated text and
// CSV.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/measure.h"
#include "analysis/sensitivity.h"
#include "analysis/tolerance.h"

namespace tlm {

// The JSON member and CSV header of each quantity, in the order of MeasuredQuantities.
extern const std::array<const char*, MeasuredQuantityCount> MeasureKeys;

// The keys of the columns from H(s) that follow them (DC gain, high-frequency gain and slope),
// which are not among the band's quantities.
extern const std::array<const char*, 3> TransferKeys;

// The quantity (index into MeasuredQuantities) of a key, -1 for none.
int QuantityOfKey(std::string_view Key);

// The unit of a quantity's column; the value at the lowest frequency, the maximum and the
// minimum follow the amplitude axis (dB or ratio).
enum TQuantityUnit : std::uint8_t { quRatio, quDecibel, quHertz, quDegree };
TQuantityUnit QuantityUnit(std::size_t Quantity, bool Decibels);
// dB and degrees: a sensitivity is x dm/dx and an error |achieved - target|.
bool IsAbsoluteUnit(TQuantityUnit Unit);
bool IsAmplitudeQuantity(std::size_t Quantity);

// A measured value in its column's unit: an amplitude in dB when Decibels (none for 0).
std::optional<double> InColumnUnit(std::size_t Quantity, const std::optional<double>& Value,
                                   bool Decibels);

// A sensitivity in the form its column shows: (x / m) dm/dx, or x dm/dx for a quantity in dB
// or degrees, from the derivative x dm/dx of Derivatives in the measurement's own units;
// none for a relative sensitivity of m = 0.
std::optional<double> SensitivityInColumnUnit(std::size_t Quantity, double Nominal,
                                              double Derivative, bool Decibels);

struct TMeasureColumn {
  std::string Key;        // JSON member and CSV header; never translated
  std::string Header;     // translated, with its unit
  bool Absolute = false;  // in dB or degrees: its sensitivities are x dm/dx
};

// A quantity's smallest and largest value over the nominal circuit and the tolerance band's
// runs (in the unit of its column); it exists in Found of the Runs runs.
struct TMeasureSpreadCell {
  std::optional<double> Min, Max;
  int Found = 0;
  int Runs = 0;
  // The linearised worst case beside it: nominal -+ sum of |sensitivity| times tolerance.
  std::optional<double> LinearMin, LinearMax;
};

struct TMeasureRow {
  int Output = 1;
  int Variant = 0;
  std::string Curve;                         // "Output 2, R2 = 330 Ω"
  std::optional<double> VariableValue;       // the variable component's value in this variant
  std::vector<std::optional<double>> Cells;  // one per value column
  // One per band quantity (the first MeasuredQuantityCount columns), or none without a band.
  std::vector<TMeasureSpreadCell> Spread;
  // One per band quantity when the table has sensitivities: one per parameter, or none where
  // the quantity or its derivative does not exist.
  std::vector<std::optional<std::vector<double>>> Sensitivity{};
};

struct TMeasureTable {
  bool Decibels = false;                // amplitudes in dB, else as ratios
  std::string VariablePart;             // "R2"; empty without a variable component
  std::string VariableUnit;             // its unit: "Ω", "H" or "F"
  std::vector<TMeasureColumn> Columns;  // the value columns, after the curve's name
  std::vector<TMeasureRow> Rows;
  bool HasSpread = false;                     // the fixed value's rows carry the band's spread
  bool HasLinear = false;                     // and beside it the linearised worst case
  std::vector<std::string> SensitivityNames;  // the parameters of the rows' sensitivities
};

// "330 Ω", "3.3 kΩ", "772.7 Hz": 4 significant digits without trailing zeros, the user's
// decimal separator, a prefix letter and the unit.
std::string ValueWithUnit(double Value, const std::string& Unit);

// The unit of a component's value: "Ω", "H", "F"; empty for an amplifier.
const char* PartUnit(TPartType Typ);

// "R2 = 330 Ω" for variant v of a circuit with a variable component; empty without one.
std::string VariantText(const TCircuit& Circuit, int Variant);

// "Output 2", or "Output 2, R2 = 330 Ω" when the circuit has a variable component.
std::string CurveText(const TCircuit& Circuit, int Variant, int Output);

// Amplitudes in the unit of the amplitude axis (dB for scdB, else ratios). With a band, the
// rows of the fixed value (the band's curves) get its spread.
TMeasureTable MakeMeasureTable(const TCircuit& Circuit, const TScales& Scales,
                               const std::vector<TMeasurement>& Measurements,
                               const TToleranceBand* Band = nullptr);

// Every row's sensitivities in the form of its columns (Sens from the table's measurements).
void AddSensitivities(TMeasureTable& Table, const TSensitivities& Sens);

// The linearised worst case beside the spread of the rows that have one (Sens with its
// deviations, AddLinearWorstCase).
void AddLinearWorstCase(TMeasureTable& Table, const TSensitivities& Sens);
// One quantity of one output against the variable component's value.
struct TValuePoint {
  double Value = 0;                // the component's value in this variant
  std::optional<double> Quantity;  // in the unit of the quantity's column
  bool Fixed = false;              // the component's own value (variant 0)
  bool operator==(const TValuePoint&) const = default;
};

struct TMeasureByValue {
  TMeasureColumn Column;  // the quantity
  int Output = 1;
  std::string Part;                 // "R2"
  std::string Unit;                 // "Ω"
  std::vector<TValuePoint> Points;  // every variant, in the order of the values
  bool LogValues = false;           // the values suggest a logarithmic axis
};

// The quantity of column Key over the variants of Output; nothing when the table has no
// variable component, no column Key or no rows of Output.
std::optional<TMeasureByValue> MeasureByValue(const TMeasureTable& Table, std::string_view Key,
                                              int Output);

// Values for a logarithmic axis: all positive, and in steps more even in their logarithm than
// in themselves (a series such as 4.7k, 6.8k, 10k, 15k), or three decades apart (two values:
// one decade).
bool SuggestsLogAxis(const std::vector<double>& Values);

// "variable_value,KEY" and a line per point, "." and 17 significant digits; a missing
// quantity is an empty cell.
std::string MeasureByValueCsv(const TMeasureByValue& ByValue);
// "R2 (Ω)" and the quantity's header, then a line per point, tab-separated with DecSep and 10
// significant digits; "—" for a missing quantity.
std::string MeasureByValueTabText(const TMeasureByValue& ByValue, char DecSep);
// "R2 (Ω)": the variable component and its unit, the caption of its values.
std::string ValueCaption(const TMeasureByValue& ByValue);

// Value with so many significant digits and DecSep: "-0.5", "1.23e-05".
std::string SignificantText(double Value, int Digits, char DecSep);

// "—" for a quantity that does not exist; else 10 significant digits with DecSep.
std::string MeasureCellText(const std::optional<double>& Value, char DecSep);

// A cell as the window shows it, to read at a glance: "—"; in dB or degrees two decimals
// ("-3.01", "0.00"); else 4 significant digits with a prefix letter ("100k", "-58.8µ"). With
// DecSep. Copies and files keep MeasureCellText.
std::string MeasureShownText(const TMeasureColumn& Column, const std::optional<double>& Value,
                             char DecSep);

// "1591.55 … 1675.32", with " (in 970 of 1000 runs)" when the quantity exists in only some
// runs; "—" when it exists in none. 6 significant digits with DecSep, or with Shown the
// window's form of that column (MeasureShownText).
std::string MeasureSpreadText(const TMeasureSpreadCell& Cell, char DecSep,
                              const TMeasureColumn* Shown = nullptr);

// "linear 1504.1 … 1689.9": the linearised worst case of a cell, 6 significant digits; empty
// without one. Shown as for MeasureSpreadText.
std::string MeasureLinearText(const TMeasureSpreadCell& Cell, char DecSep,
                              const TMeasureColumn* Shown = nullptr);

// "Output 1 (tolerance band)": the name of a row's spread where it has a line of its own.
std::string SpreadCurveText(const TMeasureRow& Row);
// "Output 1 (linear worst case)": the same for the linearised worst case below it.
std::string LinearCurveText(const TMeasureRow& Row);

// Whether some row of the table has its sensitivities.
bool HasSensitivities(const TMeasureTable& Table);
// The sensitivities of one row, tab-separated with DecSep: the row's name and the parameters'
// names, then a line per quantity; nothing for a row without them.
std::string SensitivityTabText(const TMeasureTable& Table, const TMeasureRow& Row, char DecSep);

// A block per row with one aligned line per quantity, for reading; the spread and the
// linearised worst case follow the value, the sensitivities the block.
std::string MeasureTableText(const TMeasureTable& Table);
// Header line and one line per row, cells separated by tabs, numbers with DecSep: pastes
// into a spreadsheet of the user's language. A row's spread is a line of its own below it,
// and its linearised worst case one below that. The sensitivities follow the rows as a block
// per row: its name and the parameters' names, then a line per quantity.
std::string MeasureTableTabText(const TMeasureTable& Table, char DecSep);
// The same with commas, "." and 17 significant digits; a missing quantity is an empty cell.
// With a spread, the columns band_runs and per quantity KEY_min, KEY_max, KEY_found follow,
// with the linearised worst case KEY_linear_min and KEY_linear_max after each KEY_found.
// With sensitivities, a column per quantity and parameter comes last: KEY_sensitivity_NAME,
// or KEY_sensitivity_abs_NAME for the quantities in dB or degrees (as the JSON's members).
std::string MeasureTableCsv(const TMeasureTable& Table);
// {"amplitude_unit": ..., "rows": [{...}, ...]}; a missing quantity is null. A row with a
// spread has "band": {"runs": N, KEY: {"min": ..., "max": ..., "found": n}, ...}, with
// "linear_min" and "linear_max" after "found" when the table has the linearised worst case.
// With sensitivities a row has "sensitivity": {KEY: {NAME: S, ...} or null, ...} for the
// relative ones and "sensitivity_abs" for the quantities in dB or degrees.
std::string MeasureTableJson(const TMeasureTable& Table);

}  // namespace tlm
