#include "analysis/measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "analysis/shared_work.h"
#include "analysis/solver.h"
#include "analysis/transfer_limits.h"

namespace tlm {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;

// An angle in degrees into (-180, 180].
double Wrapped(double deg) {
  double w = std::fmod(deg, 360.0);
  if (w > 180.0) w -= 360.0;
  if (w <= -180.0) w += 360.0;
  return w;
}

// H of one curve between its samples, and dH/df when Slope is given; false where it cannot be
// evaluated.
class TCurveResponse {
 public:
  virtual ~TCurveResponse() = default;
  virtual bool At(double f, TComplex& H, TComplex* Slope) = 0;
};

// The exact response: the network solved anew at every frequency.
class TSolvedResponse final : public TCurveResponse {
 public:
  TSolvedResponse(TPointSolver& Solver, int Output) : FSolver(Solver), FOutput(Output) {}
  bool At(double f, TComplex& H, TComplex* Slope) override {
    if (!FSolver.Solve(f, FH, Slope != nullptr ? &FSlope : nullptr)) return false;
    H = FH[FOutput];
    if (Slope != nullptr) *Slope = FSlope[FOutput];
    return true;
  }

 private:
  TPointSolver& FSolver;
  int FOutput;
  std::vector<TComplex> FH, FSlope;
};

// The response interpolated between the samples of a sweep by the polynomial through the six
// nearest samples, in ln f (in f on an axis that reaches 0 Hz). A rational response is
// smooth there, so a log axis of 501 points over four decades gives it to about 1e-10.
class TSampledResponse final : public TCurveResponse {
 public:
  // U is ln f (or f) of the ascending frequencies Freq, H the samples there; all of the same
  // length, at least six.
  TSampledResponse(std::span<const double> Freq, std::span<const double> U, bool Log,
                   std::span<const TComplex> H)
      : FLog(Log), FF(Freq), FU(U), FH(H) {}

  bool At(double f, TComplex& H, TComplex* Slope) override {
    if (!(f >= FF.front() && f <= FF.back())) return false;
    const double u = FLog ? std::log(f) : f;
    const auto n = static_cast<std::ptrdiff_t>(FF.size());
    const std::ptrdiff_t hi = std::upper_bound(FF.begin(), FF.end(), f) - FF.begin();
    const std::ptrdiff_t first = std::clamp<std::ptrdiff_t>(hi - kPoints / 2, 0, n - kPoints);
    // Lagrange's form and its derivative.
    H = {};
    TComplex dH{};
    for (int a = 0; a < kPoints; ++a) {
      const double ua = FU[first + a];
      double w = 1, dw = 0;
      for (int b = 0; b < kPoints; ++b) {
        if (b == a) continue;
        const double ub = FU[first + b];
        const double t = (u - ub) / (ua - ub);
        dw = dw * t + w / (ua - ub);
        w *= t;
      }
      H += w * FH[first + a];
      dH += dw * FH[first + a];
    }
    if (Slope != nullptr) *Slope = FLog ? dH / f : dH;
    return std::isfinite(H.real()) && std::isfinite(H.imag());
  }

 private:
  static constexpr int kPoints = 6;
  bool FLog;
  std::span<const double> FF, FU;
  std::span<const TComplex> FH;
};

// The samples of a curve in ascending frequency.
std::array<TComplex, NPkt + 1> AscendingSamples(const TFreqArr& Re, const TFreqArr& Im,
                                                bool Descending) {
  std::array<TComplex, NPkt + 1> h;
  for (int i = 0; i <= NPkt; ++i) {
    const int j = Descending ? NPkt - i : i;
    h[i] = {Re[j], Im[j]};
  }
  return h;
}

// One curve's samples in ascending frequency, with the response to refine them.
class TCurveMeasurer {
 public:
  TCurveMeasurer(TCurveResponse& Response, std::vector<double> Freq, std::vector<double> Ampl,
                 std::vector<double> Phase)
      : FResponse(Response), f(std::move(Freq)), a(std::move(Ampl)), p(std::move(Phase)) {}

  // The first largest or smallest sample, refined between its neighbours; its index.
  int Peak(bool Maximum, double& fx, double& ax) {
    const auto at =
        Maximum ? std::max_element(a.begin(), a.end()) : std::min_element(a.begin(), a.end());
    const int i = static_cast<int>(at - a.begin());
    Refine(i, Maximum, fx, ax);
    return i;
  }

  // The extremum at sample i, refined between its neighbours.
  void Refine(int i, bool Maximum, double& fx, double& ax) {
    fx = f[i];
    ax = a[i];
    Extremum(i, Maximum, fx, ax);
  }

  void Run(TMeasurement& m) {
    const int last = static_cast<int>(f.size()) - 1;
    m.LowestValue = a[0];
    double fMax, aMax, fMin, aMin;
    const int iMax = Peak(true, fMax, aMax);
    Peak(false, fMin, aMin);
    m.MaxValue = aMax;
    m.MaxFreq = fMax;
    m.MinValue = aMin;
    m.MinFreq = fMin;

    if (aMax > 0) {
      const double level = aMax / std::numbers::sqrt2;
      auto below = [&](double x, double& g) {
        double amp;
        if (!Amplitude(x, amp)) return false;
        g = amp / level - 1;
        return true;
      };
      // Walk away from the maximum on both sides to the first point below the level.
      for (int i = iMax; i < last; ++i) {
        const double f0 = i == iMax ? fMax : f[i];
        const double a0 = i == iMax ? aMax : a[i];
        if (f[i + 1] > f0 && a[i + 1] < level) {
          m.UpperCutoff = RefineRoot(below, f0, f[i + 1], a0 / level - 1, a[i + 1] / level - 1);
          break;
        }
      }
      for (int i = iMax; i > 0; --i) {
        const double f0 = i == iMax ? fMax : f[i];
        const double a0 = i == iMax ? aMax : a[i];
        if (f[i - 1] < f0 && a[i - 1] < level) {
          m.LowerCutoff = RefineRoot(below, f[i - 1], f0, a[i - 1] / level - 1, a0 / level - 1);
          break;
        }
      }
      if (m.LowerCutoff && m.UpperCutoff) {
        m.Bandwidth = *m.UpperCutoff - *m.LowerCutoff;
        if (*m.Bandwidth > 0) m.Q = fMax / *m.Bandwidth;
      }
    }

    auto unity = [&](double x, double& g) {
      double amp;
      if (!Amplitude(x, amp)) return false;
      g = amp - 1;
      return true;
    };
    if (const auto j = FirstCrossing([&](int i) { return a[i] - 1; })) {
      const double fu = *j == last || a[*j] == 1
                            ? f[*j]
                            : RefineRoot(unity, f[*j], f[*j + 1], a[*j] - 1, a[*j + 1] - 1);
      m.UnityFreq = fu;
      double phase;
      if (PhaseNear(*j, fu, phase)) m.PhaseMargin = Wrapped(180.0 + phase);
    }

    // H is real and negative where the continued phase passes -180 degrees or a whole
    // number of turns from it. A half turn of the phase at a zero of H is a jump, not a
    // crossing: the search ends beside it with the phase still far from the target.
    for (std::optional<int> j = FirstTurnCrossing(0); j; j = FirstTurnCrossing(*j + 1)) {
      const double target = *j == last ? CrossTarget(p[*j], p[*j]) : CrossTarget(p[*j], p[*j + 1]);
      auto cross = [&](double x, double& g) {
        double phase;
        if (!PhaseNear(*j, x, phase)) return false;
        g = phase - target;
        return true;
      };
      const double fc =
          *j == last || p[*j] == target
              ? f[*j]
              : RefineRoot(cross, f[*j], f[*j + 1], p[*j] - target, p[*j + 1] - target);
      double residual = 0;
      if (!cross(fc, residual) || std::fabs(residual) > 1e-3) continue;
      m.CrossFreq = fc;
      double amp;
      if (Amplitude(fc, amp) && amp > 0) m.GainMargin = -20.0 * std::log10(amp);
      break;
    }
  }

 private:
  bool Amplitude(double x, double& amp) {
    if (!FResponse.At(x, FH, nullptr)) return false;
    amp = std::abs(FH);
    return true;
  }

  // The phase at x in degrees, continued from the sample j, which lies close to x.
  bool PhaseNear(int j, double x, double& phase) {
    // The search for one crossing asks again and again from the same sample.
    if (FNearJ != j) {
      if (!FResponse.At(f[j], FH, nullptr)) return false;
      FNearH = FH;
      FNearJ = j;
    }
    if (!FResponse.At(x, FH, nullptr) || FNearH == TComplex{}) return false;
    phase = p[j] + std::arg(FH / FNearH) * kDegPerRad;
    return true;
  }

  // The sign of d|H|^2/df at x.
  bool Slope(double x, double& g) {
    if (!FResponse.At(x, FH, &FSlope)) return false;
    g = (std::conj(FH) * FSlope).real();
    return true;
  }

  // Refines the extremum at sample i between its neighbours where the slope changes sign.
  void Extremum(int i, bool Maximum, double& fx, double& ax) {
    if (i == 0 || i + 1 >= static_cast<int>(f.size())) return;
    double g0, g1, gm;
    if (!Slope(f[i], gm)) return;
    const int lo = (gm > 0) == Maximum ? i : i - 1;
    if (!Slope(f[lo], g0) || !Slope(f[lo + 1], g1)) return;
    if (g0 == 0 || g1 == 0 || (g0 > 0) == (g1 > 0)) return;
    auto slope = [&](double x, double& g) { return Slope(x, g); };
    const double x = RefineRoot(slope, f[lo], f[lo + 1], g0, g1);
    double amp;
    if (!Amplitude(x, amp)) return;
    if (Maximum ? amp >= ax : amp <= ax) {
      fx = x;
      ax = amp;
    }
  }

  // The odd multiple of 180 degrees that the phase reaches from p0 towards p1.
  static double CrossTarget(double p0, double p1) {
    const double turns = p1 < p0 ? std::floor((p0 - 180) / 360) : std::ceil((p0 - 180) / 360);
    return 180 + 360 * turns;
  }

  // The first sample from From on from which the phase reaches an odd multiple of 180 degrees.
  std::optional<int> FirstTurnCrossing(int From) const {
    const int last = static_cast<int>(f.size()) - 1;
    for (int i = From; i <= last; ++i) {
      if (std::fmod(std::fabs(p[i]), 360.0) == 180.0) return i;
      if (i == last || !(f[i + 1] > f[i])) continue;
      const double target = CrossTarget(p[i], p[i + 1]);
      if ((p[i] - target) * (p[i + 1] - target) < 0) return i;
    }
    return std::nullopt;
  }

  // The first sample i from which G changes sign to the next one, or a sample where it is 0.
  template <typename TG>
  std::optional<int> FirstCrossing(TG&& G) const {
    const int last = static_cast<int>(f.size()) - 1;
    for (int i = 0; i <= last; ++i) {
      const double g = G(i);
      if (g == 0) return i;
      if (i < last && f[i + 1] > f[i]) {
        const double h = G(i + 1);
        if (h != 0 && (g > 0) != (h > 0)) return i;
      }
    }
    return std::nullopt;
  }

  TCurveResponse& FResponse;
  std::vector<double> f, a, p;
  TComplex FH, FSlope;
  int FNearJ = -1;
  TComplex FNearH;
};

TMeasurement Unmeasured(int Variant, int Output) {
  TMeasurement m;
  m.Variant = Variant;
  m.Output = Output;
  return m;
}

bool AllFinite(const TFreqArr& d) {
  return std::all_of(d.begin(), d.end(), [](double x) { return std::isfinite(x); });
}

// A descending axis is measured in ascending order.
std::vector<double> Ascending(const TFreqArr& Data, bool Descending) {
  std::vector<double> out(Data.begin(), Data.end());
  if (Descending) std::reverse(out.begin(), out.end());
  return out;
}

void MeasureCurve(TCurveResponse& Response, const std::vector<double>& Freq, bool Descending,
                  const TFreqArr& Ampl, const TFreqArr& Phase, TMeasurement& m) {
  if (!AllFinite(Ampl) || !AllFinite(Phase)) return;
  TCurveMeasurer(Response, Freq, Ascending(Ampl, Descending), Ascending(Phase, Descending)).Run(m);
}

}  // namespace

void TMeasureSpread::Widen(const TMeasurement& M) {
  ++Runs;
  for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
    const std::optional<double>& v = M.*MeasuredQuantities[i];
    if (!v || std::isnan(*v)) continue;
    TQuantitySpread& q = Q[i];
    q.Min = std::min(q.Min, *v);
    q.Max = std::max(q.Max, *v);
    ++q.Found;
  }
}

void TMeasureSpread::Merge(const TMeasureSpread& Other) {
  Runs += Other.Runs;
  for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
    Q[i].Min = std::min(Q[i].Min, Other.Q[i].Min);
    Q[i].Max = std::max(Q[i].Max, Other.Q[i].Max);
    Q[i].Found += Other.Q[i].Found;
  }
}

TSweepMeasurer::TSweepMeasurer(const TFreqArr& Freq)
    : FValid(AllFinite(Freq)),
      FDescending(Freq[NPkt] < Freq[0]),
      FFreq(Ascending(Freq, FDescending)),
      FLog(FFreq.front() > 0) {
  for (double f : FFreq) FU.push_back(FLog ? std::log(f) : f);
}

void TSweepMeasurer::Measure(const TVariantRun& Run, int Outputs,
                             std::array<TMeasurement, MaxOutNodes + 1>& Out) const {
  const int outputs = std::clamp(Outputs, 0, MaxOutNodes);
  for (int k = 1; k <= outputs; ++k) {
    Out[k] = Unmeasured(0, k);
    if (!FValid || !AllFinite(Run.Real[k].Data) || !AllFinite(Run.Imag[k].Data)) continue;
    const auto h = AscendingSamples(Run.Real[k].Data, Run.Imag[k].Data, FDescending);
    TSampledResponse response(FFreq, FU, FLog, h);
    MeasureCurve(response, FFreq, FDescending, Run.Ampl[k].Data, Run.Phase[k].Data, Out[k]);
  }
}

bool TSweepMeasurer::Extremum(int Index, const TComplex* H, const double* Ampl, bool Maximum,
                              double& Freq, double& Value) const {
  const int n = static_cast<int>(FFreq.size());
  if (!FValid || Index < 0 || Index >= n) return false;
  // The window covers every sample the refinement reads, and at the ends of the axis it ends
  // there as well, so that each interpolation takes the same six samples as on the whole curve.
  const int first = std::clamp(Index - ExtremumReach, 0, n - ExtremumSamples);
  std::array<TComplex, ExtremumSamples> h;
  std::vector<double> a(ExtremumSamples);
  for (int i = 0; i < ExtremumSamples; ++i) {
    h[i] = H[first + i];
    a[i] = Ampl[first + i];
    if (!std::isfinite(h[i].real()) || !std::isfinite(h[i].imag()) || !std::isfinite(a[i]))
      return false;
  }
  const std::span<const double> f(FFreq.data() + first, ExtremumSamples);
  TSampledResponse response(f, std::span<const double>(FU.data() + first, ExtremumSamples), FLog,
                            h);
  TCurveMeasurer(response, {f.begin(), f.end()}, std::move(a), {})
      .Refine(Index - first, Maximum, Freq, Value);
  return true;
}

std::vector<TMeasurement> Measure(const TCircuit& Circuit, const TResults& Results,
                                  const TSolvedVariants& Solved) {
  const int variants = std::clamp(Circuit.VarCount, 0, MaxVarValues);
  const int outputs = std::clamp(Circuit.ONodeCount, 0, MaxOutNodes);
  std::vector<TMeasurement> all;
  for (int k = 1; k <= outputs; ++k) {
    for (int v = 0; v <= variants; ++v) all.push_back(Unmeasured(v, k));
  }
  const bool descending = Results.Freq[NPkt] < Results.Freq[0];
  const std::vector<double> freq = Ascending(Results.Freq, descending);
  // Checked here, so that the helper threads never translate a refusal.
  if (!CheckCircuit(Circuit, TScales{}).empty()) return all;
  // Each variant has its own network; its measurements are its own entries of the list.
  auto variant = [&](int v) {
    if (!IsSolved(Solved, v) || !AllFinite(Results.Freq)) return;
    // The refinement stays between the sweep's points: the pivot order is chosen for them.
    TPointSolver solver(Circuit, v, freq.data(), static_cast<int>(freq.size()));
    if (!solver.Valid()) return;
    for (int k = 1; k <= outputs; ++k) {
      const int c = CurveIndex(v, k);
      TSolvedResponse response(solver, k);
      MeasureCurve(response, freq, descending, Results.Ampl[c].Data, Results.Phase[c].Data,
                   all[(k - 1) * (variants + 1) + v]);
    }
    // Anything else a variant throws reaches the calling thread through RunShared.
    std::optional<std::vector<TTransferLimits>> limits;
    try {
      limits = VariantLimits(Circuit, v);
    } catch (const EArithmeticFault&) {
      return;  // the solver above would not have been valid either
    }
    if (!limits) return;
    for (int k = 1; k <= outputs; ++k) {
      const TTransferLimits& l = (*limits)[k - 1];
      TMeasurement& m = all[(k - 1) * (variants + 1) + v];
      m.DcGain = l.DcGain;
      m.HighFreqGain = l.HighFreqGain;
      m.HighFreqSlope = l.HighFreqSlope;
    }
  };
  RunShared(WorkThreads(PointSolverThreads), variants + 1, [&](TSharedItems& items) {
    for (int v; (v = items.Next()) >= 0;) variant(v);
  });
  return all;
}

}  // namespace tlm
