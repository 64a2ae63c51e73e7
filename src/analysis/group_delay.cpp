/*
 * Computes group delay curves by solving the network at the sweep's frequencies for the response
 * and its derivative, then derives axis limits from them. Threads share out the variants, each
 * with its own solver, and write into the common matrix. Each curve's DMin and DMax are set there,
 * and the axis function reads only these, so it must run afterwards.
 */
#include "analysis/group_delay.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/shared_work.h"

namespace tlm {

double GroupDelayOf(const TComplex& H, const TComplex& Slope) {
  // A zero response has no phase, so its delay is undefined.
  if (H == TComplex{}) return std::numeric_limits<double>::quiet_NaN();
  // d(arg H)/df = Im(H' / H); omega = 2 pi f.
  return -(Slope / H).imag() / (2.0 * std::numbers::pi);
}

bool CalculateGroupDelay(const TCircuit& Circuit, const TResults& Results,
                         const TSolvedVariants& Solved, TDataMatrix& Delay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int variants = std::clamp(Circuit.VarCount, 0, MaxVarValues);
  const int outputs = std::clamp(Circuit.ONodeCount, 0, MaxOutNodes);
  // Points that are skipped later keep this NaN.
  auto clear = [&](int v) {
    for (int k = 1; k <= outputs; ++k) {
      TFreqData& curve = Delay[CurveIndex(v, k)];
      curve.Data.fill(nan);
      curve.DMin = curve.DMax = nan;
    }
  };
  // Checked here, so that the helper threads never translate a refusal.
  if (!CheckCircuit(Circuit, TScales{}).empty()) {
    for (int v = 0; v <= variants; ++v) clear(v);
    return false;
  }
  std::atomic<bool> any{false};
  auto variant = [&](int v) {
    TPointSolver solver(Circuit, v, Results.Freq.data(), NPkt + 1);
    // Set before the Solved test, so a valid solver makes the result true even if its variant is
    // left out.
    if (solver.Valid()) any = true;
    clear(v);
    if (!solver.Valid() || !IsSolved(Solved, v)) return;
    const int lanes = TPointSolver::Lanes();
    for (int i0 = 0; i0 <= NPkt; i0 += lanes) {
      // The last batch may be short: with 4 lanes and 501 points it starts at 500 and holds one.
      const int count = std::min(lanes, NPkt + 1 - i0);
      const unsigned solved = solver.SolveLanes(&Results.Freq[i0], count, true);
      for (int l = 0; l < count; ++l) {
        // Bit l of the mask tells whether lane l was solved.
        if (!(solved & (1u << l))) continue;
        for (int k = 1; k <= outputs; ++k)
          Delay[CurveIndex(v, k)].Data[i0 + l] =
              GroupDelayOf(solver.LaneH(k, l), solver.LaneSlope(k, l));
      }
    }
    for (int k = 1; k <= outputs; ++k) {
      TFreqData& curve = Delay[CurveIndex(v, k)];
      // A curve of nothing but NaN leaves lo above hi, which turns its range into NaN below.
      double lo = std::numeric_limits<double>::infinity();
      double hi = -lo;
      for (double x : curve.Data) {
        if (std::isnan(x)) continue;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      curve.DMin = lo <= hi ? lo : nan;
      curve.DMax = lo <= hi ? hi : nan;
    }
  };
  RunShared(WorkThreads(PointSolverThreads), variants + 1, [&](TSharedItems& items) {
    for (int v; (v = items.Next()) >= 0;) variant(v);
  });
  return any;
}

void GroupDelayRange(TScale& Scale, const TDataMatrix& Delay, int VarCount, int ONodeCount) {
  const int variants = std::clamp(VarCount, 0, MaxVarValues);
  const int outputs = std::clamp(ONodeCount, 0, MaxOutNodes);
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (int v = 0; v <= variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const TFreqData& c = Delay[CurveIndex(v, k)];
      if (std::isnan(c.DMin) || std::isnan(c.DMax)) continue;
      lo = std::min(lo, c.DMin);
      hi = std::max(hi, c.DMax);
    }
  }
  // The limits are still infinite when no curve had a range.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !Scale.Auto) return;
  // A flat delay (a pure gain has none) still gets an axis of some height.
  if (lo == hi) {
    // A constant 2 ms gives d = 1 ms, so 1 to 3 ms, and with the margin 0.9 to 3.1 ms. Zero needs
    // a fixed width because half of it would still be zero.
    const double d = lo == 0.0 ? 1e-6 : std::fabs(lo) * 0.5;
    lo -= d;
    hi += d;
  }
  const double margin = (hi - lo) * 0.05;
  Scale.Mode = scLin;
  Scale.SBeg = lo - margin;
  Scale.SEnd = hi + margin;
}

}  // namespace tlm
