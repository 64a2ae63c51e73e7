#pragma once
// The check of the axis limits: one table of rules, each refusing a limit by the field that
// holds it, for the calculation (the frequency axis it sweeps) and for a readable diagram
// (every axis it draws).
#include <cstdint>
#include <string>

#include "analysis/results.h"

namespace tlm {

// The axis fields, for a message that names one; from and to of each axis in the order of
// the axes.
enum TScaleField : std::uint8_t {
  sfNone,
  sfFreqFrom,
  sfFreqTo,
  sfAmplFrom,
  sfAmplTo,
  sfPhaseFrom,
  sfPhaseTo,
  sfRealFrom,
  sfRealTo,
  sfImagFrom,
  sfImagTo,
};

// "Frequency axis, from" and the like, as the window shows the field, translated.
std::string ScaleFieldName(TScaleField Field);

// The axis and the limit that a field holds (Field not sfNone).
TScale& FieldScale(TScales& Scales, TScaleField Field);
const TScale& FieldScale(const TScales& Scales, TScaleField Field);
double& FieldLimit(TScales& Scales, TScaleField Field);
double FieldLimit(const TScales& Scales, TScaleField Field);

// The bounds of a readable diagram's limits (CheckScales for a diagram).
inline constexpr double LargestLimit = 1e15;
inline constexpr double SmallestLogLimit = 1e-15;
inline constexpr int MostDecades = 15;

// A limit that cannot be taken, and the (translated) message naming its field; Field
// sfNone when there is none.
struct TScaleProblem {
  TScaleField Field = sfNone;
  std::string Message;
};

// What the limits are for: a calculation needs a frequency axis it can sweep; a diagram
// needs every axis it draws readable: the frequency axis and the axes not on automatic
// scaling (a calculation sets the others).
enum TScaleUse : std::uint8_t { suCalculation, suDiagram };

// The first limit, in the order of the fields, that the use cannot take. For a diagram:
// limits that differ, above 0 on a logarithmic axis, ascending (the frequency axis may
// descend), at most 1e15 in magnitude and at least 1e-15 on a logarithmic axis, at most 15
// decades apart and, on a linear axis, not so close that the labels cannot tell them apart.
// The frequency axis never goes below 0 Hz, and its limits give a finite step.
TScaleProblem CheckScales(const TScales& Scales, TScaleUse Use = suDiagram);

}  // namespace tlm
