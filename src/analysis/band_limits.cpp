#include "analysis/band_limits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/sweep.h"

namespace tlm {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

// Cosine and sine of a whole number of quarter turns, exactly.
void QuarterTurn(double Turns, double& Cos, double& Sin) {
  const double q = std::fmod(Turns, 4.0);
  const int k = static_cast<int>(q < 0 ? q + 4 : q) % 4;
  constexpr double kCos[] = {1, 0, -1, 0};
  constexpr double kSin[] = {0, 1, 0, -1};
  Cos = kCos[k];
  Sin = kSin[k];
}

// a cos p and a sin p over a in [A0, A1] and p in [P0, P1] (degrees, at most one turn): both
// are linear in a, so their extremes lie at A0 or A1, at the ends of the arc or where it
// passes a quarter turn.
void AddPiece(double A0, double A1, double P0, double P1, TBandExtent& E) {
  const auto add = [&](double c, double s) {
    for (double a : {A0, A1}) {
      E.Real.Add(a * c);
      E.Imag.Add(a * s);
    }
  };
  add(std::cos(P0 * kDegree), std::sin(P0 * kDegree));
  add(std::cos(P1 * kDegree), std::sin(P1 * kDegree));
  // At most four quarter turns lie inside one turn; the count also bounds the loop where a
  // phase is too large for a step of one to change it.
  const double first = std::floor(P0 / 90) + 1;
  for (int n = 0; n < 5 && (first + n) * 90 < P1; ++n) {
    double c = 0;
    double s = 0;
    QuarterTurn(first + n, c, s);
    add(c, s);
  }
}

}  // namespace

void TValueRange::Add(double Value) {
  if (!std::isfinite(Value)) return;
  if (Empty()) {
    Lo = Hi = Value;
  } else {
    Lo = std::min(Lo, Value);
    Hi = std::max(Hi, Value);
  }
}

TBandExtent BandExtent(const TToleranceBand& Band, int ONodeCount) {
  TBandExtent e;
  const int outputs = std::min({std::max(ONodeCount, 0), Band.Outputs, MaxOutNodes});
  for (int o = 1; o <= outputs; ++o) {
    const TBandCurves& c = Band.Out[o];
    for (int i = 0; i <= NPkt; ++i) {
      const double a0 = c.AmplMin[i];
      const double a1 = c.AmplMax[i];
      const double p0 = c.PhaseMin[i];
      // The diagram fills at most one turn.
      const double p1 = std::min(c.PhaseMax[i], p0 + 360);
      e.Ampl.Add(a0);
      e.Ampl.Add(a1);
      e.Phase.Add(p0);
      e.Phase.Add(c.PhaseMax[i]);
      if (std::isfinite(a0) && std::isfinite(a1) && std::isfinite(p0) && std::isfinite(p1) &&
          p0 <= p1)
        AddPiece(a0, a1, p0, p1, e);
    }
  }
  return e;
}

void AutoRangeWithBand(TScales& Scales, const TResults& Results, int VarCount, int ONodeCount,
                       const TToleranceBand* Band) {
  const int variants = std::clamp(VarCount, 0, MaxVarValues);
  const int outputs = std::clamp(ONodeCount, 0, MaxOutNodes);
  if (outputs == 0) return;
  const TBandExtent band = Band ? BandExtent(*Band, outputs) : TBandExtent{};
  // The curves as the calculation takes them, so that without a band the limits are its own.
  const auto axis = [&](TScale& scale, const TDataMatrix& data, const TValueRange& extent) {
    auto [lo, hi] = CurvesRange(data, variants, outputs);
    if (!extent.Empty()) {
      lo = std::min(lo, extent.Lo);
      hi = std::max(hi, extent.Hi);
    }
    AutoRange(scale, lo, hi);
  };
  axis(Scales.ScReal, Results.Real, band.Real);
  axis(Scales.ScImag, Results.Imag, band.Imag);
  axis(Scales.ScAmpl, Results.Ampl, band.Ampl);
  axis(Scales.ScPhase, Results.Phase, band.Phase);
}

}  // namespace tlm
