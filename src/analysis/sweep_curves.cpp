// The sweep's curve assembly: amplitude and phase from the solved points, the ranges of the
// curves and the automatic axis limits.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/fp_flags.h"
#include "analysis/sweep_internal.h"

namespace tlm {

namespace {

// Makes amplitude and phase curves from solved real and imaginary parts, then the range of each
// curve and from these the automatic axis limits. FinishVariant does this for one variant's run,
// CurvesFromResponses for all variants held in the results; both call AmplitudeAndPhase before
// SetDataRange, and AutoRange relies on the ranges being set. The phase is continued by following
// the quadrant from point to point. Points on an axis count as the side with the zero part
// positive: -1 + 0i lies in quadrant 2 and 0 - 1i in quadrant 4.
int Quadrant(double re, double im) {
  if (re >= 0.0) return im >= 0.0 ? 1 : 4;
  return im >= 0.0 ? 2 : 3;
}

}  // namespace

void FinishVariant(const TCircuit& Circuit, const TSweepFrequencies& Sweep, TVariantRun& Run) {
  // SweepFrequencies has cleared the flags of the failed step, so they are raised again for
  // ThrowOnFault to report, with the last frequency reached.
  if (Sweep.StepFault != 0) {
    std::feraiseexcept(Sweep.StepFault);
    ThrowOnFault({{}, true, true, Sweep.Freq[Sweep.Last]});
  }
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  for (int k = 1; k <= outputs; ++k) {
    TFreqArr ampl, phase;
    AmplitudeAndPhase(Run.Real[k].Data, Run.Imag[k].Data, ampl, phase);
    int bad = 0;
    // Stops at the first value that is not finite; only the missing point at 0 Hz may be NaN. When
    // all is well, bad ends at NPkt + 1.
    while (bad <= NPkt &&
           (bad == Run.MissingPoint || (std::isfinite(ampl[bad]) && std::isfinite(phase[bad]))))
      ++bad;
    const TFaultPlace place = bad <= NPkt ? FaultAt(Sweep.Freq[bad]) : TFaultPlace{};
    ThrowOnFault(place);
    // A value that is not finite is refused even if no arithmetic flag was raised. The curves are
    // stored only after this, so a fault leaves this output's amplitude and phase as they were.
    if (bad <= NPkt) throw EArithmeticFault(fkInvalid, place);
    Run.Ampl[k].Data = ampl;
    Run.Phase[k].Data = phase;
    SetDataRange(Run.Real[k]);
    SetDataRange(Run.Imag[k]);
    SetDataRange(Run.Phase[k]);
    SetDataRange(Run.Ampl[k]);
  }
}

void AmplitudeAndPhase(const TFreqArr& Re, const TFreqArr& Im, TFreqArr& Ampl, TFreqArr& Phase) {
  // Half turns added to the arctangent, which by itself covers only -90 to 90 degrees.
  int h = 0;
  int last = 0;  // quadrant of the last point with H != 0; 0 before the first such point
  double previous = 0.0;
  for (std::size_t i = 0; i < Re.size(); ++i) {
    const double re = Re[i];
    const double im = Im[i];
    if (std::isnan(re) || std::isnan(im)) {
      // A point that was not calculated: the curve goes on from the one before it.
      Ampl[i] = Phase[i] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // The squares can overflow to infinity although re and im are finite; both callers test the
    // result for that.
    Ampl[i] = std::sqrt(re * re + im * im);
    if (re == 0.0 && im == 0.0) {
      // H = 0 has no direction: the curve goes on as it came.
      Phase[i] = previous;
      continue;
    }
    double turn;
    if (re != 0.0) {
      // Measured in half turns: -1 + 1i gives -0.25, and with h = 1 the phase is 135 degrees.
      turn = std::atan(im / re) / std::numbers::pi;
    } else {
      // The limit of the quotient: a purely imaginary value is a result, not a fault.
      turn = im > 0.0 ? 0.5 : -0.5;
    }
    const int quad = Quadrant(re, im);
    if (last == 0) {
      // The first direction is placed within -180 to 180 degrees: quadrant 2 adds a half turn,
      // quadrant 3 takes one off.
      h = quad == 2 ? 1 : quad == 3 ? -1 : 0;
    } else if (last == 4 && quad == 3) {
      --h;
    } else if (last == 3 && quad == 4) {
      ++h;
    } else if (last == 2 && quad == 1) {
      --h;
    } else if (last == 1 && quad == 2) {
      ++h;
    } else if (quad != last && (quad - last) % 2 == 0) {
      // A jump across the origin between two points (a notch between samples): the half
      // turn that keeps the curve nearer where it was.
      const double up = (turn + h + 1) * 180.0;
      const double down = (turn + h - 1) * 180.0;
      // From 80 degrees to -1 - 1i, up is 225 and down is -135; 225 is nearer, so h rises. A tie
      // goes down.
      h += std::abs(up - previous) < std::abs(down - previous) ? 1 : -1;
    }
    last = quad;
    Phase[i] = (turn + h) * 180.0;
    previous = Phase[i];
  }
}

void MarkResultsMissing(TResults& Results) {
  for (TDataMatrix* m : {&Results.Ampl, &Results.Phase, &Results.Real, &Results.Imag})
    for (TFreqData& curve : *m) curve.Data.fill(std::numeric_limits<double>::quiet_NaN());
}

// Only the samples are blanked. DMin and DMax stay, and CurvesRange goes on reading them.
void HideVariant(TResults& Results, int v) {
  if (v < 0 || v >= MaxVariants) return;
  for (TDataMatrix* m : {&Results.Ampl, &Results.Phase, &Results.Real, &Results.Imag})
    for (int k = 1; k <= MaxOutNodes; ++k)
      (*m)[CurveIndex(v, k)].Data.fill(std::numeric_limits<double>::quiet_NaN());
}

void SetDataRange(TFreqData& Curve) {
  double lo = std::numeric_limits<double>::quiet_NaN();
  double hi = lo;
  bool any = false;
  for (const double x : Curve.Data) {
    // NaN must be skipped, and any is needed because no value compares below the NaN that lo
    // starts with.
    if (std::isnan(x)) continue;
    // The first of the smallest values and the last of the largest (0 and -0 differ).
    if (!any || x < lo) lo = x;
    if (!any || !(x < hi)) hi = x;
    any = true;
  }
  Curve.DMin = lo;
  Curve.DMax = hi;
}

TDataRange CurvesRange(const TDataMatrix& Data, int VarCount, int ONodeCount) {
  const int variants = std::clamp(VarCount, 0, MaxVarValues);
  const int outputs = std::clamp(ONodeCount, 0, MaxOutNodes);
  TDataRange range{DBL_MAX, -DBL_MAX};
  for (int v = 0; v <= variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const TFreqData& curve = Data[CurveIndex(v, k)];
      // The argument order matters: std::min and std::max return their first argument when the
      // second is NaN, so a curve without a range is ignored.
      range.Lo = std::min(range.Lo, curve.DMin);
      range.Hi = std::max(range.Hi, curve.DMax);
    }
  }
  return range;
}

void AutoRange(TScale& Scale, const TDataMatrix& Data, int VarCount, int ONodeCount) {
  if (std::clamp(ONodeCount, 0, MaxOutNodes) == 0) return;  // no curve to take limits from
  const TDataRange range = CurvesRange(Data, VarCount, ONodeCount);
  AutoRange(Scale, range.Lo, range.Hi);
}

void AutoRange(TScale& Scale, double lo, double hi) {
  // A linear axis gets 5 percent on each side: 0 to 10 becomes -0.5 to 10.5. Equal limits are
  // first spread by 0.5 each way, as the margin would otherwise be 0.
  if (Scale.Mode == scLin) {
    if (lo == hi) {
      lo = lo - 0.5;
      hi = hi + 0.5;
    }
    const double d = (hi - lo) * 0.05;
    lo = lo - d;
    hi = hi + d;
  } else {
    if (lo == hi) {
      lo = lo * 0.95;
      hi = hi * 1.05;
    }
    // The other modes widen by a factor: 1 to 100 becomes 0.5 to 200.
    lo = lo / 2;
    hi = hi * 2;
  }
  // This test follows the arithmetic, so an overflow sets its flag even for an axis with Auto off.
  // Without any curve range, DBL_MAX and -DBL_MAX overflow above and the scale stays as it was.
  if (!Scale.Auto || !std::isfinite(lo) || !std::isfinite(hi)) return;
  if (Scale.Mode == scdB) {
    // The curves hold plain ratios while this axis has its limits in decibels: 0.5 to 20 becomes
    // about -6 to 26.
    Scale.SBeg = DecibelOf(lo);
    Scale.SEnd = DecibelOf(hi);
  } else {
    Scale.SBeg = lo;
    Scale.SEnd = hi;
  }
}

double DecibelOf(double x) { return x > 0.0 ? 20.0 * std::log10(x) : -200.0; }

bool CurvesFromResponses(const TCircuit& Circuit, TScales& Scales, TResults& Results) {
  const TFlagScope flags;
  const int variants = std::clamp<int>(Circuit.VarCount, 0, MaxVarValues);
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  auto finite = [](const TFreqArr& a) {
    return std::all_of(a.begin(), a.end(), [](double x) { return std::isfinite(x); });
  };
  for (int v = 0; v <= variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const int c = CurveIndex(v, k);
      AmplitudeAndPhase(Results.Real[c].Data, Results.Imag[c].Data, Results.Ampl[c].Data,
                        Results.Phase[c].Data);
      // No missing point is admitted here, unlike in FinishVariant. On this return the amplitude
      // and phase curves handled so far are already overwritten; only Scales is untouched.
      if (!finite(Results.Ampl[c].Data) || !finite(Results.Phase[c].Data)) return false;
      SetDataRange(Results.Real[c]);
      SetDataRange(Results.Imag[c]);
      SetDataRange(Results.Phase[c]);
      SetDataRange(Results.Ampl[c]);
    }
  }
  if (TFlagScope::Faulted()) return false;
  // The limits are worked out on a copy, so either all four axes take their new limits or none
  // does.
  TScales scales = Scales;
  AutoRange(scales.ScReal, Results.Real, variants, outputs);
  AutoRange(scales.ScImag, Results.Imag, variants, outputs);
  AutoRange(scales.ScAmpl, Results.Ampl, variants, outputs);
  AutoRange(scales.ScPhase, Results.Phase, variants, outputs);
  if (std::fetestexcept(FE_OVERFLOW)) return false;
  Scales = scales;
  return true;
}

}  // namespace tlm
