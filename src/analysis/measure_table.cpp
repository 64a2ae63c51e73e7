#include "analysis/measure_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

constexpr const char* kMissing = "\u2014";

std::string NumberText(double value, int digits, char decSep) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  std::string text(buffer, result.ptr);
  if (decSep != '.') std::replace(text.begin(), text.end(), '.', decSep);
  return text;
}

std::size_t CodePoints(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The value of a curve's amplitude in the axis unit.
std::optional<double> Amplitude(const std::optional<double>& a, bool decibels) {
  if (!a) return a;
  if (!decibels) return a;
  if (!(*a > 0)) return std::nullopt;
  return 20.0 * std::log10(*a);
}

// Columns of the table that hold an amplitude: the value at the lowest frequency, maximum and
// minimum.
bool IsAmplitude(std::size_t Quantity) { return Quantity == 0 || Quantity == 1 || Quantity == 3; }

// The columns from H(s) that follow the band's quantities, with whether each is an amplitude.
struct TTransferColumn {
  std::optional<double> TMeasurement::*Quantity;
  bool Amplitude;
};
constexpr TTransferColumn TransferColumns[] = {{&TMeasurement::DcGain, true},
                                               {&TMeasurement::HighFreqGain, true},
                                               {&TMeasurement::HighFreqSlope, false}};

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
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

std::string ValueWithUnit(double Value, const std::string& Unit) {
  int prefix = kPrefixNone;
  std::string mantissa = FormatMantissa(4, DecimalSeparator(), Value, prefix);
  // "330 Ω" rather than "330.0 Ω": the value as typed, not as a column of equal width.
  if (mantissa.find(DecimalSeparator()) != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == DecimalSeparator()) mantissa.pop_back();
  }
  return mantissa + " " + std::string(PrefixLetter(prefix)) + Unit;
}

std::string VariantText(const TCircuit& Circuit, int Variant) {
  if (Circuit.VarValues.empty() || Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)
    return {};
  const TPart& part = Circuit.Parts[Circuit.VarNdx];
  if (part.Typ == ptOP) return {};
  const double value = Variant > 0 && Variant <= static_cast<int>(Circuit.VarValues.size())
                           ? Circuit.VarValues[Variant - 1]
                           : part.Value;
  static constexpr const char* kUnits[] = {"\u03A9", "H", "F"};
  return PartName(part) + " = " + ValueWithUnit(value, kUnits[part.Typ]);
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
  t.Columns = {
      {"lowest_freq_value", Tr("At lowest frequency") + amp},
      {"max", Tr("Maximum") + amp},
      {"max_freq_hz", Tr("Frequency of maximum") + hz},
      {"min", Tr("Minimum") + amp},
      {"min_freq_hz", Tr("Frequency of minimum") + hz},
      {"cutoff_low_hz", Tr("-3 dB below maximum") + hz},
      {"cutoff_high_hz", Tr("-3 dB above maximum") + hz},
      {"bandwidth_hz", Tr("Bandwidth") + hz},
      {"unity_gain_freq_hz", Tr("Unity-gain frequency") + hz},
      {"phase_margin_deg", Tr("Phase margin") + " (\u00B0)"},
      {"phase_cross_freq_hz", Tr("-180° frequency") + hz},
      {"gain_margin_db", Tr("Gain margin") + " (dB)"},
      {"dc_gain", Tr("DC gain") + amp},
      {"high_freq_gain", Tr("High-frequency gain") + amp},
      {"high_freq_slope_db_per_decade", Tr("HF slope") + " (" + Tr("dB/decade") + ")"},
  };
  for (const TMeasurement& m : Measurements) {
    TMeasureRow& r = t.Rows.emplace_back();
    r.Output = m.Output;
    r.Variant = m.Variant;
    r.Curve = CurveText(Circuit, m.Variant, m.Output);
    if (!VariantText(Circuit, m.Variant).empty())
      r.VariableValue =
          m.Variant == 0 ? Circuit.Parts[Circuit.VarNdx].Value : Circuit.VarValues[m.Variant - 1];
    for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
      const std::optional<double>& v = m.*MeasuredQuantities[i];
      r.Cells.push_back(IsAmplitude(i) ? Amplitude(v, t.Decibels) : v);
    }
    for (const TTransferColumn& c : TransferColumns)
      r.Cells.push_back(c.Amplitude ? Amplitude(m.*c.Quantity, t.Decibels) : m.*c.Quantity);
    if (Band == nullptr || m.Variant != 0 || m.Output < 1 || m.Output > Band->Outputs) continue;
    // The nominal circuit belongs to the band as well: with no runs (no tolerances) the band
    // is the nominal circuit alone, counted as its one run, so that a value comes with a
    // count and a count of 0 still means that the quantity does not exist.
    TMeasureSpread spread = Band->Spread[m.Output];
    TMeasureSpread counted = spread.Runs > 0 ? spread : TMeasureSpread{};
    if (spread.Runs == 0) counted.Widen(m);
    spread.Widen(m);
    for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
      const TQuantitySpread& q = spread.Q[i];
      TMeasureSpreadCell& cell = r.Spread.emplace_back();
      cell.Found = counted.Q[i].Found;
      cell.Runs = counted.Runs;
      if (q.Empty()) continue;
      cell.Min = IsAmplitude(i) ? Amplitude(q.Min, t.Decibels) : q.Min;
      cell.Max = IsAmplitude(i) ? Amplitude(q.Max, t.Decibels) : q.Max;
      // An amplitude of 0 has no decibels: the range is what is left above it.
      if (!cell.Min || !cell.Max) cell.Min = cell.Max = std::nullopt;
    }
    t.HasSpread = true;
  }
  return t;
}

std::string MeasureCellText(const std::optional<double>& Value, char DecSep) {
  return Value ? NumberText(*Value, 10, DecSep) : kMissing;
}

std::string MeasureSpreadText(const TMeasureSpreadCell& Cell, char DecSep) {
  if (!Cell.Min || !Cell.Max) return kMissing;
  std::string text =
      NumberText(*Cell.Min, 6, DecSep) + " \u2026 " + NumberText(*Cell.Max, 6, DecSep);
  if (Cell.Found < Cell.Runs)
    text += " " + FormatText(Tr("(in %1 of %2 runs)"),
                             {std::to_string(Cell.Found), std::to_string(Cell.Runs)});
  return text;
}

std::string SpreadCurveText(const TMeasureRow& Row) {
  return FormatText(Tr("%1 (tolerance band)"), {Row.Curve});
}

std::string MeasureTableText(const TMeasureTable& Table) {
  std::size_t width = 0;
  for (const TMeasureColumn& c : Table.Columns) width = std::max(width, CodePoints(c.Header));
  std::string text;
  for (const TMeasureRow& r : Table.Rows) {
    if (!text.empty()) text += '\n';
    text += r.Curve + '\n';
    std::size_t cellWidth = 0;
    for (const auto& cell : r.Cells)
      cellWidth = std::max(cellWidth, CodePoints(MeasureCellText(cell, '.')));
    for (std::size_t i = 0; i < Table.Columns.size(); ++i) {
      const std::string& h = Table.Columns[i].Header;
      const std::string value = MeasureCellText(r.Cells[i], '.');
      text += "  " + h + std::string(width - CodePoints(h) + 2, ' ') + value;
      if (i < r.Spread.size())
        text += std::string(cellWidth - CodePoints(value) + 2, ' ') +
                MeasureSpreadText(r.Spread[i], '.');
      text += '\n';
    }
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
    for (const auto& cell : r.Spread) text += '\t' + MeasureSpreadText(cell, DecSep);
    text += '\n';
  }
  return text;
}

std::string MeasureTableCsv(const TMeasureTable& Table) {
  std::string text = "output,variant,variable_value";
  for (const TMeasureColumn& c : Table.Columns) text += ',' + c.Key;
  if (Table.HasSpread) {
    text += ",band_runs";
    for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
      const std::string& key = Table.Columns[i].Key;
      text += ',' + key + "_min," + key + "_max," + key + "_found";
    }
  }
  text += '\n';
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
        } else {
          text += ",,,";
        }
      }
    }
    text += '\n';
  }
  return text;
}

std::string MeasureTableJson(const TMeasureTable& Table) {
  auto number = [](const std::optional<double>& v) {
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
                ", \"max\": " + number(c.Max) + ", \"found\": " + std::to_string(c.Found) + "}";
      }
      text += '}';
    }
    text += '}';
  }
  text += Table.Rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

}  // namespace tlm
