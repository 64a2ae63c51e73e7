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
                               const std::vector<TMeasurement>& Measurements) {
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
  };
  for (const TMeasurement& m : Measurements) {
    TMeasureRow& r = t.Rows.emplace_back();
    r.Output = m.Output;
    r.Variant = m.Variant;
    r.Curve = CurveText(Circuit, m.Variant, m.Output);
    if (!VariantText(Circuit, m.Variant).empty())
      r.VariableValue =
          m.Variant == 0 ? Circuit.Parts[Circuit.VarNdx].Value : Circuit.VarValues[m.Variant - 1];
    r.Cells = {Amplitude(m.LowestValue, t.Decibels),
               Amplitude(m.MaxValue, t.Decibels),
               m.MaxFreq,
               Amplitude(m.MinValue, t.Decibels),
               m.MinFreq,
               m.LowerCutoff,
               m.UpperCutoff,
               m.Bandwidth,
               m.UnityFreq,
               m.PhaseMargin,
               m.CrossFreq,
               m.GainMargin};
  }
  return t;
}

std::string MeasureCellText(const std::optional<double>& Value, char DecSep) {
  return Value ? NumberText(*Value, 10, DecSep) : kMissing;
}

std::string MeasureTableText(const TMeasureTable& Table) {
  std::size_t width = 0;
  for (const TMeasureColumn& c : Table.Columns) width = std::max(width, CodePoints(c.Header));
  std::string text;
  for (const TMeasureRow& r : Table.Rows) {
    if (!text.empty()) text += '\n';
    text += r.Curve + '\n';
    for (std::size_t i = 0; i < Table.Columns.size(); ++i) {
      const std::string& h = Table.Columns[i].Header;
      text += "  " + h + std::string(width - CodePoints(h) + 2, ' ') +
              MeasureCellText(r.Cells[i], '.') + '\n';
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
  }
  return text;
}

std::string MeasureTableCsv(const TMeasureTable& Table) {
  std::string text = "output,variant,variable_value";
  for (const TMeasureColumn& c : Table.Columns) text += ',' + c.Key;
  text += '\n';
  auto number = [](const std::optional<double>& v) {
    return v ? NumberText(*v, 17, '.') : std::string();
  };
  for (const TMeasureRow& r : Table.Rows) {
    text +=
        std::to_string(r.Output) + ',' + std::to_string(r.Variant) + ',' + number(r.VariableValue);
    for (const auto& cell : r.Cells) text += ',' + number(cell);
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
    text += '}';
  }
  text += Table.Rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

}  // namespace tlm
