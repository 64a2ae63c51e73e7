/*
 * Answers a change of one component's value from stored solutions instead of a new solve. Prepare
 * solves the network for the base response and for the component's unit stamp, and keeps the
 * outputs and the difference across the component in FPoints, per variant and frequency. Step
 * turns the new value into an admittance change, corrects the stored outputs with it and passes
 * the curves to CurvesFromResponses. Step needs a Prepare that succeeded, and a circuit and
 * frequency axis that Fits accepts. FReady carries that state between them.
 */
#include "analysis/rank_one.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>

#include "analysis/fp_flags.h"
#include "analysis/nodal_solver.h"
#include "analysis/shared_work.h"
#include "analysis/sweep.h"

namespace tlm {

namespace {

constexpr unsigned PrepareThreads = 8;

bool Finite(std::complex<double> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

}  // namespace

// Turns a change of the stamped coefficient into the change of admittance at fk, the frequency in
// thousands of hertz. With dY = 2 and fk = 4 a resistor gives 2, an inductor -0.5j (1/j is -j) and
// a capacitor 8j.
std::complex<double> AdmittanceStep(TPartType Typ, double dY, double fk) {
  switch (Typ) {
    case ptR:
      return {dY, 0.0};
    case ptL:
      return {0.0, -dY / fk};
    default:
      return {0.0, dY * fk};
  }
}

// The update is linear in this coefficient, not in the value: a resistor going from 2 to 4 changes
// it by kG/4 - kG/2 = -kG/4. A resistor or inductor of 0 gives no finite result, which both
// callers test for.
double StampedCoefficient(TPartType Typ, double Value) {
  switch (Typ) {
    case ptR:
      return kG / Value;
    case ptL:
      return kL / Value;
    default:
      return Value / kC;
  }
}

bool TRankOneTuning::Prepare(const TCircuit& Circuit, const TScale& ScFreq, int Place) {
  // Cleared first, so that an early return below leaves nothing prepared, even after FPoints has
  // been partly overwritten.
  FReady = false;
  if (Place < 1 || Place > std::min<int>(Circuit.PartCount, MaxParts)) return false;
  const TPart& part = Circuit.Parts[Place];
  const int variants = std::clamp<int>(Circuit.VarCount, 0, MaxVarValues) + 1;
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  // The variable component has another value in each variant, so a single dY could not describe
  // its step.
  if (part.Typ == ptOP || (variants > 1 && Place == Circuit.VarNdx) || outputs == 0) return false;
  const TNodeOrder order = OrderNodes(Circuit);
  const int n = order.n;
  const int ip = order.IndexOf(part.KnP);
  const int in = order.IndexOf(part.KnN);
  // At the input node the right-hand side moves too; a shorted component changes nothing.
  if (ip == order.N || in == order.N || ip == in || n < 1) return false;
  std::array<int, MaxOutNodes + 1> index{};
  for (int k = 1; k <= outputs; ++k) {
    index[k] = order.IndexOf(Circuit.OutNodes[k]);
    // The solution holds unknowns 1 to n. An output at ground (index 0) or beyond n has no entry
    // to read.
    if (index[k] < 1 || index[k] > n) return false;
  }

  const TFlagScope flags;
  const double y0 = StampedCoefficient(part.Typ, part.Value);
  TSweepFrequencies sweep;
  if (!std::isfinite(y0) || TFlagScope::Faulted()) return false;
  try {
    sweep = SweepFrequencies(ScFreq);
  } catch (const EArithmeticFault&) {
    return false;
  }
  // Step fills whole curves, so a sweep that stops before point NPkt is of no use.
  if (sweep.Last != NPkt || sweep.StepFault != 0) return false;

  FPoints.resize(static_cast<std::size_t>(variants) * (NPkt + 1));
  // The pivot order once, on the fixed value; every variant is solved with it.
  TSparsePattern pattern;
  auto fixed = std::make_unique<TNetwork>();
  {
    TCircuit circuit = Circuit;
    circuit.VarValues.clear();
    try {
      StampCircuit(circuit, order, *fixed);
    } catch (const EArithmeticFault&) {
      return false;
    }
    TNodalSolver solver;
    solver.Prepare(circuit, order, *fixed, sweep.Freq.data(), NPkt + 1);
    // Kept beyond this block's solver, because each worker below prepares a solver of its own from
    // it.
    pattern = solver.Pattern();
  }
  // The change of the matrix is dy u u^T but for the rows of amplifier outputs, which the
  // component does not enter: dy v u^T with v = u there 0, and w = A^-1 v.
  std::vector<std::complex<double>> v(n + 1);
  // Index 0 is ground and has no row. For a component from node 2 to ground, v is 1 at row 2 and 0
  // elsewhere.
  if (ip != 0 && fixed->p[ip] == 0.0) v[ip] += 1.0;
  if (in != 0 && fixed->p[in] == 0.0) v[in] -= 1.0;
  // Item v solves variant v for its base and for v.
  std::atomic<bool> failed{false};
  // Workers draw variants from a shared counter and write only the FPoints rows of the variant
  // drawn, so the points need no lock.
  RunShared(std::min(WorkThreads(PrepareThreads), static_cast<unsigned>(variants)), variants,
            [&](TSharedItems& shared) {
              auto net = std::make_unique<TNetwork>();
              TNodalSolver solver;
              solver.Prepare(pattern);
              for (int t; (t = shared.Next()) >= 0;) {
                const TCircuit circuit = VariantCircuit(Circuit, t);
                // Floating-point flags belong to the thread, so the scope opened by the caller
                // does not cover a helper. Clearing them here ties the test after the solves to
                // this variant.
                std::feclearexcept(FaultFlags);
                try {
                  StampCircuit(circuit, order, *net);
                } catch (const EArithmeticFault&) {
                  failed = true;
                  shared.Stop();
                  return;
                }
                solver.Load(*net);
                const int lanes = TNodalSolver::Lanes();
                for (int i0 = 0; i0 <= NPkt; i0 += lanes) {
                  // The last batch may be short: with 4 lanes the 501 points end in a batch of
                  // one, whose full mask is 1.
                  const int count = std::min(lanes, NPkt - i0 + 1);
                  const unsigned all = (1u << count) - 1;
                  // The order of the tests matters: SolveFurther is given no frequencies and
                  // relies on the batch that Solve has just handled. One lane missing from either
                  // mask ends the whole preparation.
                  if (solver.Solve(&sweep.Freq[i0], count) != all ||
                      solver.SolveFurther(v) != all || std::fetestexcept(FaultFlags) != 0) {
                    failed = true;
                    shared.Stop();
                    return;
                  }
                  // Ground is no unknown, so its value is supplied as 0 for components with one
                  // end there.
                  auto x = [&](int idx, int l) {
                    return idx == 0 ? std::complex<double>{} : solver.X(idx, l);
                  };
                  auto w = [&](int idx, int l) {
                    return idx == 0 ? std::complex<double>{} : solver.W(idx, l);
                  };
                  for (int l = 0; l < count; ++l) {
                    TPoint& point = At(t, i0 + l);
                    point.UX0 = x(ip, l) - x(in, l);
                    point.UW = w(ip, l) - w(in, l);
                    bool finite = Finite(point.UX0) && Finite(point.UW);
                    for (int k = 1; k <= outputs; ++k) {
                      point.X0[k] = x(index[k], l);
                      point.W[k] = w(index[k], l);
                      finite = finite && Finite(point.X0[k]) && Finite(point.W[k]);
                    }
                    if (!finite) {
                      failed = true;
                      shared.Stop();
                      return;
                    }
                  }
                }
              }
            });
  if (failed) return false;
  // The base is recorded only after every variant has succeeded, with FReady set last, so Fits
  // cannot match points that are incomplete.
  FBase = Circuit;
  FFreq = ScFreq;
  FPlace = Place;
  FBaseY = y0;
  FFrequencies = sweep.Freq;
  FReady = true;
  return true;
}

bool TRankOneTuning::Fits(const TCircuit& Circuit, const TScale& ScFreq) const {
  return FReady && ScFreq == FFreq && OnlyPartValueDiffers(FBase, Circuit, FPlace);
}

bool TRankOneTuning::Step(const TCircuit& Circuit, TScales& Scales, TResults& Results) const {
  if (!Fits(Circuit, Scales.ScFreq)) return false;
  const TPart& part = Circuit.Parts[FPlace];
  // Counts come from the prepared circuit, because FPoints was sized and filled for those.
  const int variants = std::clamp<int>(FBase.VarCount, 0, MaxVarValues) + 1;
  const int outputs = std::clamp<int>(FBase.ONodeCount, 0, MaxOutNodes);
  const TFlagScope flags;
  const double dY = StampedCoefficient(part.Typ, part.Value) - FBaseY;
  bool plain = std::isfinite(dY) && !TFlagScope::Faulted();
  // Plain arithmetic on the parts: the library's complex operations guard against infinities
  // at a cost that would be most of the step; what is not finite fails the checks below.
  std::array<double, NPkt + 1> dyRe, dyIm;
  // The admittance change depends on frequency but not on the variant, so it is worked out once
  // for all of them.
  for (int i = 0; i <= NPkt; ++i) {
    Results.Freq[i] = FFrequencies[i];
    const std::complex<double> dy = AdmittanceStep(part.Typ, dY, FFrequencies[i] / 1000.0);
    dyRe[i] = dy.real();
    dyIm[i] = dy.imag();
  }
  constexpr double minDen2 = MinDenominator * MinDenominator;
  // (|a| + |b|)^2 <= 2 (|a|^2 + |b|^2): the test on squares is at most sqrt 2 stricter.
  constexpr double maxCancel2 = MaxCancellation * MaxCancellation / 2.0;
  for (int v = 0; plain && v < variants; ++v) {
    for (int i = 0; i <= NPkt; ++i) {
      const TPoint& point = At(v, i);
      const double dr = dyRe[i];
      const double di = dyIm[i];
      const double dwr = dr * point.UW.real() - di * point.UW.imag();
      const double dwi = dr * point.UW.imag() + di * point.UW.real();
      const double denr = 1.0 + dwr;
      const double deni = dwi;
      const double den2 = denr * denr + deni * deni;
      const double scale = 1.0 + std::sqrt(dwr * dwr + dwi * dwi);
      // Where the new value nearly cancels the network, the update loses its digits.
      if (!(den2 >= minDen2 * scale * scale) || !(den2 <= DBL_MAX)) {
        plain = false;
        break;
      }
      const double nr = dr * point.UX0.real() - di * point.UX0.imag();
      const double ni = dr * point.UX0.imag() + di * point.UX0.real();
      // Complex division by way of the conjugate. With dy = 1, UX0 = 4 and UW = 1 the denominator
      // is 2 and the factor 4 / 2 = 2; an output of 5 with W = 1 then becomes 5 - 2 = 3.
      const double fr = (nr * denr + ni * deni) / den2;
      const double fi = (ni * denr - nr * deni) / den2;
      for (int k = 1; k <= outputs; ++k) {
        const double wr = point.W[k].real();
        const double wi = point.W[k].imag();
        const double cr = wr * fr - wi * fi;
        const double ci = wr * fi + wi * fr;
        const double hr = point.X0[k].real() - cr;
        const double hi = point.X0[k].imag() - ci;
        const double h2 = hr * hr + hi * hi;
        const double x2 = std::norm(point.X0[k]);
        // For x0 = 1 and a correction of 0.999, h2 is 1e-6 and the left side 0.5, below about 2,
        // so the step is refused. An output that is 0 with no correction passes, as 0 >= 0.
        if (!(h2 * maxCancel2 >= x2 + cr * cr + ci * ci) || !(h2 <= DBL_MAX)) plain = false;
        const int c = CurveIndex(v, k);
        Results.Real[c].Data[i] = hr;
        Results.Imag[c].Data[i] = hi;
      }
      if (!plain) break;
    }
  }
  // Results has been written by now, but Scales has not been touched, so the caller can still fall
  // back to a full calculation with its axes intact.
  if (!plain || TFlagScope::Faulted()) return false;
  TCircuit counted = Circuit;
  counted.VarCount = FBase.VarCount;
  return CurvesFromResponses(counted, Scales, Results);
}

}  // namespace tlm
