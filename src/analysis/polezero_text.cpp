#include "analysis/polezero_text.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "analysis/measure_table.h"

namespace tlm {

namespace {

// The variable component's value in variant v; empty without one.
std::optional<double> VariantValue(const TCircuit& Circuit, int Variant) {
  if (Circuit.VarValues.empty() || Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)
    return std::nullopt;
  if (Variant > 0 && Variant <= static_cast<int>(Circuit.VarValues.size()))
    return Circuit.VarValues[Variant - 1];
  return Circuit.Parts[Circuit.VarNdx].Value;
}

std::string Json(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) return "null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, *v);
  return {buffer, result.ptr};
}

std::string Text(const std::optional<double>& v) {
  return MeasureCellText(v && std::isfinite(*v) ? v : std::nullopt, '.');
}

std::string JsonRoots(const std::vector<TRoot>& Roots, const std::string& Indent) {
  if (Roots.empty()) return "[]";
  std::string text = "[";
  for (std::size_t i = 0; i < Roots.size(); ++i) {
    const TRoot& r = Roots[i];
    text += (i == 0 ? "\n" : ",\n") + Indent + "  {\"re\": " + Json(r.Re) +
            ", \"im\": " + Json(r.Im) + ", \"f_hz\": " + Json(NaturalFrequency(r)) +
            ", \"q\": " + Json(QualityFactor(r)) + "}";
  }
  return text + "\n" + Indent + "]";
}

std::string TextRoot(const TRoot& r) {
  return "re=" + Text(r.Re) + " im=" + Text(r.Im) + " f_hz=" + Text(NaturalFrequency(r)) +
         " q=" + Text(QualityFactor(r));
}

}  // namespace

std::string TransferJson(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All) {
  std::string text = "{\"variants\": [";
  for (std::size_t n = 0; n < All.size(); ++n) {
    const TVariantTransfer& v = All[n];
    text += (n == 0 ? "\n" : ",\n");
    text += "  {\"variant\": " + std::to_string(v.Variant) +
            ", \"value\": " + Json(VariantValue(Circuit, v.Variant)) + ",\n";
    if (!v.Solved) {
      text += "   \"poles\": null, \"outputs\": null}";
      continue;
    }
    text += "   \"poles\": " + JsonRoots(v.Poles, "   ") + ",\n   \"outputs\": [";
    for (std::size_t k = 0; k < v.Outputs.size(); ++k) {
      const TOutputTransfer& o = v.Outputs[k];
      text += (k == 0 ? "\n" : ",\n");
      text += "     {\"node\": " + std::to_string(o.Node) + ", \"k\": " + Json(o.K) +
              ",\n      \"zeros\": " + JsonRoots(o.Zeros, "      ") +
              ",\n      \"cancelled_poles\": [";
      for (std::size_t i = 0; i < o.CancelledPoles.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(o.CancelledPoles[i]);
      text += "]}";
    }
    text += v.Outputs.empty() ? "]}" : "\n   ]}";
  }
  return text + (All.empty() ? "]}\n" : "\n]}\n");
}

std::string TransferText(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All) {
  std::string text;
  for (const TVariantTransfer& v : All) {
    text += "variant=" + std::to_string(v.Variant);
    if (const std::optional<double> value = VariantValue(Circuit, v.Variant))
      text += " value=" + Text(value);
    if (!v.Solved) {
      text += " poles=" + Text(std::nullopt) + '\n';
      continue;
    }
    text += '\n';
    for (std::size_t i = 0; i < v.Poles.size(); ++i)
      text += "  pole " + std::to_string(i) + ": " + TextRoot(v.Poles[i]) + '\n';
    for (const TOutputTransfer& o : v.Outputs) {
      text += "  output node=" + std::to_string(o.Node) + " k=" + Text(o.K);
      for (std::size_t i = 0; i < o.CancelledPoles.size(); ++i)
        text += (i == 0 ? " cancelled_poles=" : ",") + std::to_string(o.CancelledPoles[i]);
      text += '\n';
      for (const TRoot& z : o.Zeros) text += "    zero: " + TextRoot(z) + '\n';
    }
  }
  return text;
}

}  // namespace tlm
