/*
 * Writes the transfer functions by plain string building in three forms: JSON, readable text and
 * LaTeX. JSON and text list all of a variant's poles once and let each output refer by index to
 * those it cancels, while LaTeX writes each output on its own with the cancelled poles already
 * removed. A variant that could not be solved still gets an entry in all three, so the variants
 * stay countable.
 */
#include "analysis/polezero_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "analysis/measure_table.h"

namespace tlm {

namespace {

// The variable component's value in variant v; empty without one.
std::optional<double> VariantValue(const TCircuit& Circuit, int Variant) {
  // VarNdx counts from 1 and indexes Parts directly, so its range is checked before the fixed
  // value is read below.
  if (Circuit.VarValues.empty() || Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)
    return std::nullopt;
  // Variant 1 is VarValues[0]; variant 0 falls through to the component's own value.
  if (Variant > 0 && Variant <= static_cast<int>(Circuit.VarValues.size()))
    return Circuit.VarValues[Variant - 1];
  return Circuit.Parts[Circuit.VarNdx].Value;
}

std::string Json(const std::optional<double>& v) {
  // JSON has no infinity or NaN, so these become null just as a missing Q does.
  if (!v || !std::isfinite(*v)) return "null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, *v);
  return {buffer, result.ptr};
}

std::string Text(const std::optional<double>& v) {
  // A value that is not finite shows the same dash as one that does not exist.
  return MeasureCellText(v && std::isfinite(*v) ? v : std::nullopt, '.');
}

// Indent is that of the line holding the key: the closing bracket returns to it and the entries
// stand two spaces deeper.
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

// 10 significant digits, as m\cdot 10^{e} from a million up and below a thousandth.
std::string Latex(double v) {
  if (std::isinf(v)) return v < 0 ? "-\\infty" : "\\infty";
  char buffer[40];
  const double a = std::fabs(v);
  // Zero is kept out of the power form, although it is below a thousandth, and prints as 0.
  if (a != 0 && (a >= 1e6 || a < 1e-3)) {
    // Nine digits after the point make ten significant ones: 15000000 gives "1.500000000e+07",
    // which ends as 1.5\cdot 10^{7}.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 9).ptr;
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    // The zeros are stripped only as far as the point, so 1.000000000 becomes "1." and then "1".
    if (mantissa.back() == '.') mantissa.pop_back();
    // "e+07" as 7, "e-05" as -5.
    const std::size_t digits = text.find_first_not_of("+-0", e + 1);
    const std::string exponent = digits == std::string::npos ? "0" : text.substr(digits);
    return mantissa + "\\cdot 10^{" + (text[e + 1] == '-' ? "-" : "") + exponent + "}";
  }
  // A finite value that gets here is 0 or from a thousandth to below a million, where the general
  // format with ten digits uses no exponent and drops trailing zeros.
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 10).ptr;
  return {buffer, end};
}

// " + 5" or " - 5" for a coefficient c of the factor.
std::string LatexTerm(double c) { return (c < 0 ? " - " : " + ") + Latex(std::fabs(c)); }

// The factors of the roots, each once with its power, in the order of the roots: real ones as
// (s + a), or s at the origin; a complex pair, of which the one with Im > 0 stands for both,
// as (s^{2} + b s + c).
std::string LatexFactors(const std::vector<TRoot>& Roots) {
  // A vector searched linearly, not a map, keeps the factors in the order in which they first
  // appear.
  std::vector<std::pair<std::string, int>> factors;
  for (const TRoot& r : Roots) {
    std::string f;
    // Its partner with Im > 0 already gives the quadratic for both; writing this one too would
    // double the pair.
    if (r.Im < 0) continue;
    if (r.Im > 0) {
      // (s − p)(s − p*) = s² − 2 Re(p) s + |p|²: the pair −3 ± 4i gives b = 6 and c = 25, written
      // s^{2} + 6\,s + 25.
      const double b = -2 * r.Re, c = r.Re * r.Re + r.Im * r.Im;
      // A pair on the jω axis has b = 0, and its middle term is left out instead of reading "+ 0
      // s".
      f = "s^{2}" + (b == 0 ? std::string() : LatexTerm(b) + "\\,s") + LatexTerm(c);
    } else {
      // The sign flips because the factor is s − root: a root at −1000 gives s + 1000, one at 5
      // gives s - 5.
      f = r.Re == 0 ? "s" : "s" + LatexTerm(-r.Re);
    }
    // Factors are compared as text, so roots that differ only beyond the ten printed digits merge
    // into one power.
    const auto same = std::find_if(factors.begin(), factors.end(),
                                   [&](const auto& known) { return known.first == f; });
    if (same != factors.end()) {
      ++same->second;
    } else {
      factors.emplace_back(f, 1);
    }
  }
  std::string text;
  for (const auto& [f, power] : factors) {
    if (!text.empty()) text += "\\,";
    // A lone s needs no parentheses: s^{2} for a double zero at the origin.
    const std::string base = f == "s" ? f : "(" + f + ")";
    text += power == 1 ? base : base + "^{" + std::to_string(power) + "}";
  }
  // Empty when there are no roots; LatexOutput tests for this to choose the shape of the fraction.
  return text;
}

std::string LatexOutput(const TVariantTransfer& v, int Place) {
  // Place counts from 0 in Outputs and is not the Output number stored in the element.
  const TOutputTransfer& o = v.Outputs[Place];
  const std::string head = "H_{" + std::to_string(o.Node) + "}(s) &= ";
  // H is zero everywhere, so a fraction over the poles would say nothing.
  if (o.K == 0.0) return head + "0";
  const std::string num = LatexFactors(o.Zeros);
  const std::string den = LatexFactors(OutputPoles(v, Place));
  // Only the magnitude is formatted; the sign goes in front of the whole expression at the end, so
  // k = −1 also drops its 1 and leaves just the minus.
  const std::string gain = Latex(std::fabs(o.K));
  // A gain that reads as 1 is left out before a factor.
  const bool one = gain == "1";
  std::string body;
  // Without a zero factor the gain is written even when it is 1, since the line or the numerator
  // would otherwise be empty: k = 1 with a pole at −2 gives \frac{1}{(s + 2)}.
  if (den.empty()) {
    body = num.empty() ? gain : (one ? num : gain + "\\," + num);
  } else if (num.empty()) {
    body = "\\frac{" + gain + "}{" + den + "}";
  } else {
    body = (one ? "" : gain + "\\,") + "\\frac{" + num + "}{" + den + "}";
  }
  return head + (o.K < 0 ? "-" : "") + body;
}

}  // namespace

std::string TransferJson(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All) {
  std::string text = "{\"variants\": [";
  for (std::size_t n = 0; n < All.size(); ++n) {
    const TVariantTransfer& v = All[n];
    // The separator goes before each entry but the first, as JSON allows no comma after the last.
    text += (n == 0 ? "\n" : ",\n");
    text += "  {\"variant\": " + std::to_string(v.Variant) +
            ", \"value\": " + Json(VariantValue(Circuit, v.Variant)) + ",\n";
    if (!v.Solved) {
      // Closes the object here because the continue skips the closing brackets below.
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
      // These indices count from 0 in the "poles" array of the same variant.
      for (std::size_t i = 0; i < o.CancelledPoles.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(o.CancelledPoles[i]);
      text += "]}";
    }
    // With no outputs the bracket closes on the same line, giving [].
    text += v.Outputs.empty() ? "]}" : "\n   ]}";
  }
  return text + (All.empty() ? "]}\n" : "\n]}\n");
}

std::string TransferText(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All) {
  std::string text;
  for (const TVariantTransfer& v : All) {
    text += "variant=" + std::to_string(v.Variant);
    // Without a variable component the key is left out, where the JSON writes null.
    if (const std::optional<double> value = VariantValue(Circuit, v.Variant))
      text += " value=" + Text(value);
    if (!v.Solved) {
      // The dash tells an unsolved variant from a solved one that has no poles, which simply lists
      // none.
      text += " poles=" + Text(std::nullopt) + '\n';
      continue;
    }
    text += '\n';
    // The printed index is the one that cancelled_poles refers to.
    for (std::size_t i = 0; i < v.Poles.size(); ++i)
      text += "  pole " + std::to_string(i) + ": " + TextRoot(v.Poles[i]) + '\n';
    for (const TOutputTransfer& o : v.Outputs) {
      text += "  output node=" + std::to_string(o.Node) + " k=" + Text(o.K);
      // The key is written together with the first index, so it is absent when nothing cancels.
      for (std::size_t i = 0; i < o.CancelledPoles.size(); ++i)
        text += (i == 0 ? " cancelled_poles=" : ",") + std::to_string(o.CancelledPoles[i]);
      text += '\n';
      for (const TRoot& z : o.Zeros) text += "    zero: " + TextRoot(z) + '\n';
    }
  }
  return text;
}

std::string TransferLatex(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All) {
  std::string text = "% H(s) = k (s - z_1)(s - z_2)... / ((s - p_1)(s - p_2)...), s in rad/s\n";
  for (const TVariantTransfer& v : All) {
    text += "% variant " + std::to_string(v.Variant);
    // The label stands inside a LaTeX comment, so its characters need no escaping; the newline
    // written next ends that comment before \begin.
    if (const std::string value = VariantText(Circuit, v.Variant); !value.empty())
      text += " (" + value + ")";
    if (!v.Solved) {
      text += " cannot be calculated\n";
      continue;
    }
    text += "\n\\begin{align*}\n";
    for (std::size_t k = 0; k < v.Outputs.size(); ++k)
      text += LatexOutput(v, static_cast<int>(k)) + (k + 1 < v.Outputs.size() ? " \\\\\n" : "\n");
    text += "\\end{align*}\n";
  }
  return text;
}

}  // namespace tlm
