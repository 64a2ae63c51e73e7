/*
 * Flattens the solved variants into one list of lines, which the tab-separated text and the CSV
 * both walk, so the two agree in rows and order. Output 0 marks a line as a pole shared by the
 * whole variant, and this decides its label and whether its output and node cells are filled. The
 * tab text follows the interface language and the given decimal separator; the CSV has fixed keys
 * and points.
 */
#include "analysis/polezero_table.h"

#include <charconv>
#include <cmath>

#include "analysis/measure_table.h"
#include "env/translate.h"

namespace tlm {

namespace {

// The shortest form that reads back the same; empty for none.
std::string Shortest(const std::optional<double>& v) {
  // An infinite k, like a missing Q, leaves its cell empty.
  if (!v || !std::isfinite(*v)) return {};
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, *v);
  return {buffer, result.ptr};
}

// The variable component's value in the variant; none without one.
std::optional<double> VariantValue(const TCircuit& Circuit, int Variant) {
  // This test comes first because the last line indexes Parts with VarNdx, which needs a variable
  // component.
  if (VariantText(Circuit, Variant).empty()) return std::nullopt;
  if (Variant > 0 && Variant <= static_cast<int>(Circuit.VarValues.size()))
    return Circuit.VarValues[Variant - 1];
  return Circuit.Parts[Circuit.VarNdx].Value;
}

const char* KindKey(TRootLineKind Kind) {
  // Indexed by TRootLineKind, so the order must match the enum; kinds in TransferTabText depends
  // on it too.
  static constexpr const char* kKeys[] = {"pole", "k", "zero"};
  return kKeys[Kind];
}

}  // namespace

std::vector<TRootLine> RootLines(const std::vector<TVariantTransfer>& All) {
  std::vector<TRootLine> lines;
  for (const TVariantTransfer& v : All) {
    if (!v.Solved) continue;
    for (const TRoot& p : v.Poles) lines.push_back({v.Variant, 0, 0, rlPole, p, 0});
    for (const TOutputTransfer& o : v.Outputs) {
      // Written even for k = 0, so an output without zeros still has a line.
      lines.push_back({v.Variant, o.Output, o.Node, rlGain, {}, o.K});
      for (const TRoot& z : o.Zeros) lines.push_back({v.Variant, o.Output, o.Node, rlZero, z, 0});
    }
  }
  return lines;
}

std::string RootLineCurve(const TCircuit& Circuit, const TRootLine& Line) {
  if (Line.Output > 0) return CurveText(Circuit, Line.Variant, Line.Output);
  std::string text = Tr("All outputs");
  const std::string variant = VariantText(Circuit, Line.Variant);
  if (!variant.empty()) text += ", " + variant;
  return text;
}

std::string TransferTabText(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All,
                            char DecSep) {
  const std::string kinds[] = {Tr("Pole"), "k", Tr("Zero")};
  std::string text = Tr("Curve") + '\t' + Tr("Kind") + "\tRe (1/s)\tIm (1/s)\tf (Hz)\tQ\tk\n";
  for (const TRootLine& line : RootLines(All)) {
    text += RootLineCurve(Circuit, line) + '\t' + kinds[line.Kind];
    if (line.Kind == rlGain) {
      // Five tabs pass over Re, Im, f and Q, so k lands in the last column.
      text += "\t\t\t\t\t" + MeasureCellText(line.K, DecSep) + '\n';
      continue;
    }
    const TRoot& r = line.Root;
    text += '\t' + MeasureCellText(r.Re, DecSep) + '\t' + MeasureCellText(r.Im, DecSep) + '\t' +
            MeasureCellText(NaturalFrequency(r), DecSep) + '\t' +
            MeasureCellText(QualityFactor(r), DecSep) + "\t\n";
  }
  return text;
}

std::string TransferCsv(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All) {
  std::string text = "variant,variable_value,output,node,kind,re,im,f_hz,q,k\n";
  for (const TRootLine& line : RootLines(All)) {
    // No cell needs quoting: each is a number, a fixed key or empty.
    text += std::to_string(line.Variant) + ',' + Shortest(VariantValue(Circuit, line.Variant)) +
            ',' + (line.Output > 0 ? std::to_string(line.Output) : std::string()) + ',' +
            (line.Output > 0 ? std::to_string(line.Node) : std::string()) + ',' +
            KindKey(line.Kind) + ',';
    if (line.Kind == rlGain) {
      // The comma after the kind is already written, so four more leave re, im, f_hz and q empty
      // before k.
      text += ",,,," + Shortest(line.K) + '\n';
      continue;
    }
    const TRoot& r = line.Root;
    text += Shortest(r.Re) + ',' + Shortest(r.Im) + ',' + Shortest(NaturalFrequency(r)) + ',' +
            Shortest(QualityFactor(r)) + ",\n";
  }
  return text;
}

}  // namespace tlm
