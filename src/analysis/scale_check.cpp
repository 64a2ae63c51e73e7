#include "analysis/scale_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

// The axis labels write numbers with a prefix letter from f to T; beyond that they turn
// into rows of digits, and a logarithmic axis of more decades packs its labels together.
constexpr double kLargest = LargestLimit;
constexpr double kSmallestLog = SmallestLogLimit;
constexpr double kMostDecades = MostDecades;
// Labels have at most 8 digits: limits closer than this share them.
constexpr double kNarrowest = 1e-6;
constexpr double kNarrowestSpan = 1e-14;

// One axis as the rules see it.
struct TAxisView {
  const TScale& Sc;
  bool Log;
  bool Frequency;
  TScaleField From;  // its "to" field follows
};

enum TRuleAxes : std::uint8_t { raAll, raFrequency, raDisplay, raLinear, raLogarithmic };

// A rule refuses one limit at a time (from, then to) or the pair of them, naming "to".
struct TScaleRule {
  TScaleUse Use;  // the frequency axis is checked by the rules of the use and below
  TRuleAxes Axes;
  bool EachLimit;
  bool (*Refuses)(const TAxisView& Axis, double Limit);
  std::string (*Message)();  // "%1: ..." with the field's name for %1
};

bool Applies(const TScaleRule& Rule, const TAxisView& Axis) {
  switch (Rule.Axes) {
    case raFrequency:
      return Axis.Frequency;
    case raDisplay:
      return !Axis.Frequency;
    case raLinear:
      return !Axis.Log;
    case raLogarithmic:
      return Axis.Log;
    case raAll:
      break;
  }
  return true;
}

double Span(const TAxisView& a) { return a.Sc.SEnd - a.Sc.SBeg; }

// clang-format off
const std::array<TScaleRule, 10> kRules{{
    {suCalculation, raAll, true,
     [](const TAxisView&, double v) { return !std::isfinite(v); },
     [] { return Tr("%1: the limit must be a finite number."); }},
    // There are no frequencies below 0 Hz; an axis through 0 would also sweep the point at
    // 0 Hz from both sides.
    {suCalculation, raFrequency, true,
     [](const TAxisView&, double v) { return v < 0.0; },
     [] { return Tr("%1: the frequency must not be negative."); }},
    {suCalculation, raAll, false,
     [](const TAxisView& a, double) { return a.Sc.SBeg == a.Sc.SEnd; },
     [] { return Tr("%1: the two limits of an axis must differ."); }},
    {suCalculation, raLogarithmic, true,
     [](const TAxisView&, double v) { return !(v > 0.0); },
     [] { return Tr("%1: a logarithmic axis needs limits above 0."); }},
    // Limits whose ratio (or difference) is beyond the doubles give no frequency step.
    {suCalculation, raFrequency, false,
     [](const TAxisView& a, double) {
       return !std::isfinite(a.Log ? std::log(a.Sc.SEnd / a.Sc.SBeg) : Span(a) / NPkt);
     },
     [] { return Tr("%1: the limits lie too far apart."); }},
    {suDiagram, raAll, true,
     [](const TAxisView&, double v) { return std::fabs(v) > kLargest; },
     [] { return Tr("%1: too large for a readable axis (at most 1E15)."); }},
    {suDiagram, raLogarithmic, true,
     [](const TAxisView&, double v) { return v < kSmallestLog; },
     [] { return Tr("%1: too small for a readable logarithmic axis (at least 1E-15)."); }},
    // A descending frequency axis, which files may hold, is drawn as it is.
    {suDiagram, raDisplay, false,
     [](const TAxisView& a, double) { return a.Sc.SEnd < a.Sc.SBeg; },
     [] { return Tr("%1: must be larger than the lower limit."); }},
    {suDiagram, raLinear, false,
     [](const TAxisView& a, double) {
       const double size = std::max(std::fabs(a.Sc.SBeg), std::fabs(a.Sc.SEnd));
       return std::fabs(Span(a)) < std::max(kNarrowestSpan, kNarrowest * size);
     },
     [] { return Tr("%1: the limits lie too close together for readable labels."); }},
    {suDiagram, raLogarithmic, false,
     [](const TAxisView& a, double) {
       return std::fabs(std::log10(a.Sc.SEnd / a.Sc.SBeg)) > kMostDecades;
     },
     [] { return Tr("%1: the axis spans more than 15 decades."); }},
}};
// clang-format on

}  // namespace

std::string ScaleFieldName(TScaleField Field) {
  if (Field == sfNone) return {};
  const int axis = (Field - 1) / 2;
  const std::string name = axis == 0   ? Tr("Frequency axis")
                           : axis == 1 ? Tr("Amplitude axis")
                           : axis == 2 ? Tr("Phase axis")
                           : axis == 3 ? Tr("Real axis")
                                       : Tr("Imaginary axis");
  return FormatText((Field - 1) % 2 == 0 ? Tr("%1, from") : Tr("%1, to"), {name});
}

const TScale& FieldScale(const TScales& Scales, TScaleField Field) {
  const std::array<const TScale*, 5> axes = {&Scales.ScFreq, &Scales.ScAmpl, &Scales.ScPhase,
                                             &Scales.ScReal, &Scales.ScImag};
  return *axes[std::clamp((Field - 1) / 2, 0, 4)];
}

TScale& FieldScale(TScales& Scales, TScaleField Field) {
  return const_cast<TScale&>(FieldScale(std::as_const(Scales), Field));
}

double& FieldLimit(TScales& Scales, TScaleField Field) {
  TScale& scale = FieldScale(Scales, Field);
  return (Field - 1) % 2 == 0 ? scale.SBeg : scale.SEnd;
}

double FieldLimit(const TScales& Scales, TScaleField Field) {
  const TScale& scale = FieldScale(Scales, Field);
  return (Field - 1) % 2 == 0 ? scale.SBeg : scale.SEnd;
}

TScaleProblem CheckScales(const TScales& Scales, TScaleUse Use) {
  const std::array<TAxisView, 5> axes{{
      {Scales.ScFreq, Scales.ScFreq.Mode != scLin, true, sfFreqFrom},
      {Scales.ScAmpl, Scales.ScAmpl.Mode == scLog, false, sfAmplFrom},
      {Scales.ScPhase, false, false, sfPhaseFrom},
      {Scales.ScReal, false, false, sfRealFrom},
      {Scales.ScImag, false, false, sfImagFrom},
  }};
  for (const TAxisView& axis : axes) {
    // A calculation sets the limits of an automatic axis, and sweeps only the frequencies.
    if (!axis.Frequency && (Use != suDiagram || axis.Sc.Auto)) continue;
    for (const TScaleRule& rule : kRules) {
      if (rule.Use > Use || !Applies(rule, axis)) continue;
      const auto to = static_cast<TScaleField>(axis.From + 1);
      TScaleField field = sfNone;
      if (!rule.EachLimit) {
        if (rule.Refuses(axis, 0.0)) field = to;
      } else if (rule.Refuses(axis, axis.Sc.SBeg)) {
        field = axis.From;
      } else if (rule.Refuses(axis, axis.Sc.SEnd)) {
        field = to;
      }
      if (field != sfNone) return {field, FormatText(rule.Message(), {ScaleFieldName(field)})};
    }
  }
  return {};
}

}  // namespace tlm
