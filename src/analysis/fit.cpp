#include "analysis/fit.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <queue>
#include <thread>

#include "analysis/batch_solver.h"
#include "analysis/measure.h"
#include "analysis/measure_table.h"
#include "analysis/rank_one.h"
#include "analysis/shared_work.h"
#include "analysis/stdvalues.h"
#include "analysis/sweep.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

using TCx = std::complex<double>;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kPoints = NPkt + 1;

// Plain arithmetic on the parts: the library's guards against infinities would cost most of
// an update; what is not finite is caught in the amplitudes.
TCx Mul(TCx a, TCx b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
TCx Div(TCx a, TCx b) {
  const double d = b.real() * b.real() + b.imag() * b.imag();
  return {(a.real() * b.real() + a.imag() * b.imag()) / d,
          (a.imag() * b.real() - a.real() * b.imag()) / d};
}

// The network with the components l ... K - 1 still to be chosen, at every frequency point
// (ascending): the output H0 of the solution V0, and for each remaining component j the
// output Hw[j] of W_j = A^-1 u_j (u_j its rows), g[j] = c_j^T V0 - d_j (its voltage in V0,
// the input node at 1) and G[m][j] = c_m^T W_j. A component of admittance step a changes
// V0 by -W_j a g_j / (1 + a G_jj): the rank-one update.
struct TLayer {
  int K = 0;
  std::vector<TCx> H0, Hw, g, G;  // [i], [i K + j], [i K + j], [(i K + m) K + j]
  void Size(int k) {
    K = k;
    H0.resize(kPoints);
    Hw.resize(static_cast<std::size_t>(kPoints) * k);
    g.resize(static_cast<std::size_t>(kPoints) * k);
    G.resize(static_cast<std::size_t>(kPoints) * k * k);
  }
};

// The last component's response as (P + dy Q) / (1 + dy A) at every point, dy the change of
// its stamped coefficient; held by parts for the loops over its values.
struct TInner {
  std::array<double, kPoints> Pr, Pi, Qr, Qi, Ar, Ai;
};

// One point of the last component's response, the same operations on every path.
struct TPointResponse {
  double nr, ni, dr, di;
  TPointResponse(const TInner& s, double dy, int i)
      : nr(s.Pr[i] + dy * s.Qr[i]),
        ni(s.Pi[i] + dy * s.Qi[i]),
        dr(1.0 + dy * s.Ar[i]),
        di(dy * s.Ai[i]) {}
  double Amplitude() const { return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di)); }
  TCx H() const {
    const double d2 = dr * dr + di * di;
    return {(nr * dr + ni * di) / d2, (ni * dr - nr * di) / d2};
  }
};

// The amplitudes of points From ... kPoints - 1; their largest value and their sum (not finite
// when one of them is not).
struct TAmplitudeSums {
  double Max = 0, Sum = 0;
};

TAmplitudeSums AmplitudesFrom(const TInner& s, double dy, double* amp, int From) {
  TAmplitudeSums r;
  for (int i = From; i < kPoints; ++i) {
    amp[i] = TPointResponse(s, dy, i).Amplitude();
    r.Max = std::max(r.Max, amp[i]);
    r.Sum += amp[i];
  }
  return r;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same four and eight points at a time: IEEE operations without fusing, so every lane
// gives the bits of the plain loop.
__attribute__((target("avx2"))) TAmplitudeSums Amplitudes4(const TInner& s, double dy,
                                                           double* amp) {
  const __m256d d = _mm256_set1_pd(dy), one = _mm256_set1_pd(1.0);
  __m256d mx = _mm256_setzero_pd(), sum = _mm256_setzero_pd();
  int i = 0;
  for (; i + 4 <= kPoints; i += 4) {
    const __m256d nr =
        _mm256_add_pd(_mm256_loadu_pd(&s.Pr[i]), _mm256_mul_pd(d, _mm256_loadu_pd(&s.Qr[i])));
    const __m256d ni =
        _mm256_add_pd(_mm256_loadu_pd(&s.Pi[i]), _mm256_mul_pd(d, _mm256_loadu_pd(&s.Qi[i])));
    const __m256d dr = _mm256_add_pd(one, _mm256_mul_pd(d, _mm256_loadu_pd(&s.Ar[i])));
    const __m256d di = _mm256_mul_pd(d, _mm256_loadu_pd(&s.Ai[i]));
    const __m256d num = _mm256_add_pd(_mm256_mul_pd(nr, nr), _mm256_mul_pd(ni, ni));
    const __m256d den = _mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(di, di));
    const __m256d a = _mm256_sqrt_pd(_mm256_div_pd(num, den));
    _mm256_storeu_pd(amp + i, a);
    mx = _mm256_max_pd(mx, a);
    sum = _mm256_add_pd(sum, a);
  }
  alignas(32) double m[4], t[4];
  _mm256_store_pd(m, mx);
  _mm256_store_pd(t, sum);
  TAmplitudeSums r = AmplitudesFrom(s, dy, amp, i);
  r.Max = std::max({r.Max, m[0], m[1], m[2], m[3]});
  r.Sum += t[0] + t[1] + t[2] + t[3];
  return r;
}

__attribute__((target("avx512f"))) TAmplitudeSums Amplitudes8(const TInner& s, double dy,
                                                              double* amp) {
  const __m512d d = _mm512_set1_pd(dy), one = _mm512_set1_pd(1.0);
  __m512d mx = _mm512_setzero_pd(), sum = _mm512_setzero_pd();
  int i = 0;
  for (; i + 8 <= kPoints; i += 8) {
    const __m512d nr =
        _mm512_add_pd(_mm512_loadu_pd(&s.Pr[i]), _mm512_mul_pd(d, _mm512_loadu_pd(&s.Qr[i])));
    const __m512d ni =
        _mm512_add_pd(_mm512_loadu_pd(&s.Pi[i]), _mm512_mul_pd(d, _mm512_loadu_pd(&s.Qi[i])));
    const __m512d dr = _mm512_add_pd(one, _mm512_mul_pd(d, _mm512_loadu_pd(&s.Ar[i])));
    const __m512d di = _mm512_mul_pd(d, _mm512_loadu_pd(&s.Ai[i]));
    const __m512d num = _mm512_add_pd(_mm512_mul_pd(nr, nr), _mm512_mul_pd(ni, ni));
    const __m512d den = _mm512_add_pd(_mm512_mul_pd(dr, dr), _mm512_mul_pd(di, di));
    // The zero-masked forms: the plain ones start from an undefined vector that the compiler
    // warns about.
    const __m512d a = _mm512_maskz_sqrt_pd(0xFF, _mm512_div_pd(num, den));
    _mm512_storeu_pd(amp + i, a);
    mx = _mm512_maskz_max_pd(0xFF, mx, a);
    sum = _mm512_add_pd(sum, a);
  }
  alignas(64) double m[8], t[8];
  _mm512_store_pd(m, mx);
  _mm512_store_pd(t, sum);
  TAmplitudeSums r = AmplitudesFrom(s, dy, amp, i);
  for (int l = 0; l < 8; ++l) {
    r.Max = std::max(r.Max, m[l]);
    r.Sum += t[l];
  }
  return r;
}
#endif

TAmplitudeSums Amplitudes(const TInner& s, double dy, TFreqArr& amp) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const int lanes = BatchLanes();
  if (lanes == 8) return Amplitudes8(s, dy, amp.data());
  if (lanes == 4) return Amplitudes4(s, dy, amp.data());
#endif
  return AmplitudesFrom(s, dy, amp.data(), 0);
}

void Responses(const TInner& s, double dy, TFreqArr& re, TFreqArr& im) {
  for (int i = 0; i < kPoints; ++i) {
    const TCx h = TPointResponse(s, dy, i).H();
    re[i] = h.real();
    im[i] = h.imag();
  }
}

class TFirstMessage : public TCalcReporter {
 public:
  void Report(TCalcReportKind, const std::string& Message) override {
    if (First.empty()) First = Message;
  }
  std::string First;
};

// The range in which the full measurement of a quantity must lie, from the samples.
struct TRange {
  double Lo = -kInf, Hi = kInf;
  enum : std::uint8_t { reNone, reMaybe, reSure } Exists = reMaybe;
  static TRange At(double x) { return {x, x, reSure}; }
  static TRange Between(double a, double b) {
    // The refinement stays within its bracket up to the last step of its tolerance.
    return {std::min(a, b) * (1 - 1e-12), std::max(a, b) * (1 + 1e-12), reSure};
  }
  static TRange None() { return {0, 0, reNone}; }
};

// The targets and what their bounds need.
struct TTargets {
  std::vector<TFitTarget> List;
  bool Decibels = false;
  bool NeedMax = false, NeedMin = false;
};

// Bounds of one combination's error from its amplitudes, following the measurement step by
// step: the samples give every bracket that the refinement works in; the refined maximum
// (on which the corners' level depends) is worked out exactly as the measurement does.
class TBounder {
 public:
  TBounder(const TFreqArr& Freq, const TSweepMeasurer& Measurer, const TTargets& Targets)
      : f(Freq), FMeasurer(Measurer), FTargets(Targets) {}

  // False when the combination surely lacks a target quantity. Max is the largest of the
  // amplitudes a; Response(First, Count, H) gives the complex samples First ... First + Count - 1
  // where the refined maximum or minimum needs them.
  template <typename TResponse>
  bool Bound(const TFreqArr& a, double Max, TResponse&& Response, double& Lower, double& Upper) {
    FHaveMax = FHaveMin = false;
    FMax = Max;
    Lower = Upper = 0;
    for (const TFitTarget& t : FTargets.List) {
      const TRange r = Quantity(t.Quantity, a, Response);
      if (r.Exists == TRange::reNone) return false;
      double lo, hi;
      if (!Term(t, r, lo, hi)) return false;
      if (r.Exists != TRange::reSure) hi = kInf;
      Lower += lo;
      Upper += hi;
    }
    Lower = std::max(0.0, Lower - 1e-12);
    return true;
  }

 private:
  // The lower and upper bound of a target's part of the error.
  bool Term(const TFitTarget& t, TRange r, double& lo, double& hi) const {
    const bool amp = IsAmplitudeQuantity(t.Quantity);
    if (amp && FTargets.Decibels) {
      auto db = [](double x) { return x > 0 ? 20.0 * std::log10(x) : -kInf; };
      if (!(r.Hi > 0)) return false;
      r.Lo = db(r.Lo);
      r.Hi = db(r.Hi);
    }
    if (IsAbsoluteUnit(QuantityUnit(t.Quantity, FTargets.Decibels))) {
      lo = t.Value < r.Lo ? r.Lo - t.Value : t.Value > r.Hi ? t.Value - r.Hi : 0.0;
      hi = std::max(std::fabs(r.Lo - t.Value), std::fabs(r.Hi - t.Value));
      return true;
    }
    if (!(r.Hi > 0)) return false;
    const double lt = std::log(t.Value);
    const double llo = r.Lo > 0 ? std::log(r.Lo) : -kInf;
    const double lhi = std::log(r.Hi);
    lo = lt < llo ? llo - lt : lt > lhi ? lt - lhi : 0.0;
    hi = std::max(std::fabs(llo - lt), std::fabs(lhi - lt));
    return true;
  }

  template <typename TResponse>
  void Peak(const TFreqArr& a, TResponse& Response, bool Maximum) {
    bool& have = Maximum ? FHaveMax : FHaveMin;
    if (have) return;
    have = true;
    const auto at =
        Maximum ? std::find(a.begin(), a.end(), FMax) : std::min_element(a.begin(), a.end());
    int& i = Maximum ? FIMax : FIMin;
    double& fx = Maximum ? FFMax : FFMin;
    double& ax = Maximum ? FAMax : FAMin;
    i = static_cast<int>(at - a.begin());
    fx = f[i];
    ax = a[i];
    if (i == 0 || i == NPkt) return;  // not refined at an end of the axis
    const int first =
        std::clamp(i - TSweepMeasurer::ExtremumReach, 0, kPoints - TSweepMeasurer::ExtremumSamples);
    Response(first, TSweepMeasurer::ExtremumSamples, FH.data());
    if (!FMeasurer.Extremum(i, FH.data(), a.data(), Maximum, fx, ax))
      ax = std::numeric_limits<double>::quiet_NaN();
  }

  // The bracket of the first sample below the -3 dB level on one side of the maximum.
  TRange Corner(const TFreqArr& a, bool Upper) const {
    if (!(FAMax > 0)) return TRange::None();
    const double level = FAMax / std::numbers::sqrt2;
    if (Upper) {
      for (int i = FIMax; i < NPkt; ++i) {
        const double f0 = i == FIMax ? FFMax : f[i];
        if (f[i + 1] > f0 && a[i + 1] < level) return TRange::Between(f0, f[i + 1]);
      }
    } else {
      for (int i = FIMax; i > 0; --i) {
        const double f0 = i == FIMax ? FFMax : f[i];
        if (f[i - 1] < f0 && a[i - 1] < level) return TRange::Between(f[i - 1], f0);
      }
    }
    return TRange::None();
  }

  static TRange Difference(const TRange& hi, const TRange& lo) {
    if (hi.Exists == TRange::reNone || lo.Exists == TRange::reNone) return TRange::None();
    return {hi.Lo - lo.Hi, hi.Hi - lo.Lo, std::min(hi.Exists, lo.Exists)};
  }

  template <typename TResponse>
  TRange Quantity(int q, const TFreqArr& a, TResponse& Response) {
    switch (q) {
      case 0:
        return TRange::At(a[0]);
      case 1:
      case 2:
        Peak(a, Response, true);
        if (!std::isfinite(FAMax)) return TRange{};
        return TRange::At(q == 1 ? FAMax : FFMax);
      case 3:
      case 4:
        Peak(a, Response, false);
        if (!std::isfinite(FAMin)) return TRange{};
        return TRange::At(q == 3 ? FAMin : FFMin);
      case 5:
      case 6:
        Peak(a, Response, true);
        if (!std::isfinite(FAMax)) return TRange{};
        return Corner(a, q == 6);
      case 7:
      case 8: {
        Peak(a, Response, true);
        if (!std::isfinite(FAMax)) return TRange{};
        TRange bw = Difference(Corner(a, true), Corner(a, false));
        if (q == 7 || bw.Exists == TRange::reNone) return bw;
        if (!(bw.Hi > 0)) return TRange::None();
        // Q = frequency of the maximum / bandwidth where the bandwidth is above 0.
        const TRange qr{FFMax / bw.Hi, bw.Lo > 0 ? FFMax / bw.Lo : kInf,
                        bw.Lo > 0 ? bw.Exists : TRange::reMaybe};
        return qr;
      }
      case 9:
      case 10: {
        // The first crossing of |H| = 1 between samples.
        for (int i = 0; i <= NPkt; ++i) {
          const double g = a[i] - 1;
          const bool at = g == 0;
          const bool between =
              i < NPkt && f[i + 1] > f[i] && a[i + 1] - 1 != 0 && (g > 0) != (a[i + 1] - 1 > 0);
          if (!at && !between) continue;
          if (q == 10) return TRange{};  // the phase margin exists with it, where
          return at || i == NPkt ? TRange::At(f[i]) : TRange::Between(f[i], f[i + 1]);
        }
        return TRange::None();
      }
      default:
        return TRange{};  // the phase crossing and the gain margin: no bound from amplitudes
    }
  }

  const TFreqArr& f;
  const TSweepMeasurer& FMeasurer;
  const TTargets& FTargets;
  std::array<TCx, kPoints> FH{};
  bool FHaveMax = false, FHaveMin = false;
  double FMax = 0;
  int FIMax = 0, FIMin = 0;
  double FFMax = 0, FAMax = 0, FFMin = 0, FAMin = 0;
};

struct TEntry {
  double Error = 0;
  double Distance = 0;  // sum |ln(value / present value)|
  std::int64_t Index = 0;
  std::vector<int> Pick;  // the value index of each component
  std::vector<double> Achieved;
};

bool Better(const TEntry& a, const TEntry& b) {
  if (std::fabs(a.Error - b.Error) > FitTieTolerance) return a.Error < b.Error;
  if (a.Distance != b.Distance) return a.Distance < b.Distance;
  return a.Index < b.Index;
}

// The best combinations measured fully, shared by the threads.
class TBestList {
 public:
  explicit TBestList(int Top) : FTop(Top) {}
  void Offer(TEntry e) {
    const std::lock_guard<std::mutex> lock(FLock);
    const auto at =
        std::find_if(FList.begin(), FList.end(), [&](const TEntry& x) { return Better(e, x); });
    if (at == FList.end() && static_cast<int>(FList.size()) >= FTop) return;
    FList.insert(at, std::move(e));
    if (static_cast<int>(FList.size()) > FTop) FList.pop_back();
    if (static_cast<int>(FList.size()) == FTop)
      FThreshold.store(FList.back().Error + FitTieTolerance, std::memory_order_relaxed);
  }
  // An error a new combination must not exceed to be kept.
  double Threshold() const { return FThreshold.load(std::memory_order_relaxed); }
  std::vector<TEntry> Entries() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FList;
  }

 private:
  int FTop;
  mutable std::mutex FLock;
  std::vector<TEntry> FList;
  std::atomic<double> FThreshold{kInf};
};

// Everything the threads share: the candidate values, the solutions of the present circuit and
// the full measurement.
struct TSearchSpace {
  int K = 0;
  std::vector<std::vector<double>> Values;  // candidates of each component, ascending
  std::vector<std::vector<double>> Steps;   // their stamped coefficients' change
  std::vector<std::vector<double>> Distance;
  std::vector<TPartType> Types;
  std::vector<std::int64_t> Stride;  // of each component in a combination's index
  TFreqArr Freq{};                   // ascending
  std::vector<TCx> Phi;              // [i K + j]: admittance per unit of coefficient
  TLayer Start;
  TTargets Targets;
};

// The solutions of the present circuit at every point: V0 and W_j for each varied component,
// each solve on a thread of its own.
bool SolveStart(const TCircuit& Circuit, const TScale& ScFreq, int Output,
                const std::vector<int>& Places, unsigned Threads, TSearchSpace& S) {
  const TNodeOrder order = OrderNodes(Circuit);
  const int n = order.n;
  const int N = order.N;
  const int K = static_cast<int>(Places.size());
  const int out = order.IndexOf(Circuit.OutNodes[Output]);
  const TRowFlags ampRows = AmplifierRows(Circuit, order);
  auto row = [&](int i) { return i >= 1 && i <= n && !ampRows[i] ? i : 0; };
  std::vector<int> a(K), b(K);
  for (int j = 0; j < K; ++j) {
    a[j] = order.IndexOf(Circuit.Parts[Places[j]].KnP);
    b[j] = order.IndexOf(Circuit.Parts[Places[j]].KnN);
  }
  TSweepFrequencies sweep;
  try {
    sweep = SweepFrequencies(ScFreq);
  } catch (const EArithmeticFault&) {
    return false;
  }
  if (sweep.Last != NPkt || sweep.StepFault != 0) return false;
  const bool descending = sweep.Freq[NPkt] < sweep.Freq[0];
  auto ascending = [&](int i) { return descending ? NPkt - i : i; };
  for (int i = 0; i < kPoints; ++i) S.Freq[ascending(i)] = sweep.Freq[i];
  S.Start.Size(K);
  S.Phi.resize(static_cast<std::size_t>(kPoints) * K);
  for (int i = 0; i < kPoints; ++i)
    for (int j = 0; j < K; ++j)
      S.Phi[i * K + j] = AdmittanceStep(S.Types[j], 1.0, S.Freq[i] / 1000);
  std::atomic<bool> failed{false};
  RunShared(std::max(1u, std::min(Threads, static_cast<unsigned>(K + 1))), K + 1,
            [&](TSharedItems& items) {
              auto net = std::make_unique<TNetwork>();
              auto work = std::make_unique_for_overwrite<TSweepWork>();
              for (int t; (t = items.Next()) >= 0;) {
                try {
                  StampCircuit(Circuit, order, *net);
                } catch (const EArithmeticFault&) {
                  failed = true;
                  return;
                }
                if (t > 0) {
                  // The matrix with the rows of component t - 1 as the right-hand side.
                  net->sG.fill(0.0);
                  net->sC.fill(0.0);
                  net->sL.fill(0.0);
                  net->sA.fill(0.0);
                  if (row(a[t - 1]) != 0) net->sG[row(a[t - 1])] += 1.0;
                  if (row(b[t - 1]) != 0) net->sG[row(b[t - 1])] -= 1.0;
                }
                PlanBatch(*net, work->Plan);
                const int lanes = BatchLanes();
                for (int i0 = 0; i0 <= NPkt; i0 += lanes) {
                  const int count = std::min(lanes, NPkt - i0 + 1);
                  double group[MaxBatchLanes];
                  for (int l = 0; l < lanes; ++l)
                    group[l] = sweep.Freq[i0 + std::min(l, count - 1)];
                  if (!SolveBatch(*net, work->Plan, group, work->Batch)) {
                    failed = true;
                    return;
                  }
                  auto x = [&](int idx, int l) {
                    if (idx == 0) return TCx{};
                    if (idx == N) return TCx{t == 0 ? 1.0 : 0.0};
                    return TCx{work->Batch.X(idx, l), work->Batch.X(n + idx, l)};
                  };
                  for (int l = 0; l < count; ++l) {
                    const int i = ascending(i0 + l);
                    if (t == 0) {
                      S.Start.H0[i] = x(out, l);
                      for (int m = 0; m < K; ++m) S.Start.g[i * K + m] = x(a[m], l) - x(b[m], l);
                    } else {
                      S.Start.Hw[i * K + t - 1] = x(out, l);
                      for (int m = 0; m < K; ++m)
                        S.Start.G[(i * K + m) * K + t - 1] = x(a[m], l) - x(b[m], l);
                    }
                  }
                }
              }
            });
  return !failed;
}

// One thread's part of the search.
class TSearcher {
 public:
  TSearcher(const TSearchSpace& Space, TBestList& Best, int Top)
      : S(Space),
        FBest(Best),
        FTop(Top),
        FMeasurer(Space.Freq),
        FBounder(Space.Freq, FMeasurer, Space.Targets),
        FLayers(Space.K),
        FPick(Space.K),
        FRun(std::make_unique<TVariantRun>()) {
    for (TLayer& l : FLayers) l.Size(S.K);
  }

  // Combinations whose first Fixed components have the values of Item; returns how many.
  std::int64_t Run(std::int64_t Item, int Fixed, const std::atomic<bool>* Cancel) {
    const TLayer* state = &S.Start;
    for (int l = Fixed - 1; l >= 0; --l) {
      FPick[l] = static_cast<int>(Item % static_cast<std::int64_t>(S.Values[l].size()));
      Item /= static_cast<std::int64_t>(S.Values[l].size());
    }
    for (int l = 0; l < Fixed; ++l) {
      Apply(*state, FLayers[l], l, S.Steps[l][FPick[l]]);
      state = &FLayers[l];
    }
    return Loop(*state, Fixed, Cancel);
  }

 private:
  std::int64_t Loop(const TLayer& state, int l, const std::atomic<bool>* Cancel) {
    if (l == S.K - 1) {
      Inner(state);
      return static_cast<std::int64_t>(S.Values[l].size());
    }
    std::int64_t done = 0;
    for (std::size_t v = 0; v < S.Values[l].size(); ++v) {
      if (Cancel != nullptr && Cancel->load(std::memory_order_relaxed)) break;
      FPick[l] = static_cast<int>(v);
      Apply(state, FLayers[l], l, S.Steps[l][v]);
      done += Loop(FLayers[l], l + 1, Cancel);
    }
    return done;
  }

  // The network with component l at its step dy, for the components after it.
  void Apply(const TLayer& from, TLayer& to, int l, double dy) const {
    const int K = S.K;
    for (int i = 0; i < kPoints; ++i) {
      const TCx a = dy * S.Phi[i * K + l];
      const std::size_t p = static_cast<std::size_t>(i) * K;
      const TCx den = 1.0 + Mul(a, from.G[(p + l) * K + l]);
      const TCx s = Div(Mul(a, from.g[p + l]), den);
      to.H0[i] = from.H0[i] - Mul(from.Hw[p + l], s);
      for (int j = l + 1; j < K; ++j) {
        const TCx t = Div(Mul(a, from.G[(p + l) * K + j]), den);
        to.Hw[p + j] = from.Hw[p + j] - Mul(from.Hw[p + l], t);
        to.g[p + j] = from.g[p + j] - Mul(from.G[(p + j) * K + l], s);
        for (int m = l + 1; m < K; ++m)
          to.G[(p + m) * K + j] = from.G[(p + m) * K + j] - Mul(from.G[(p + m) * K + l], t);
      }
    }
  }

  // Every value of the last component: bounds first, then the full measurement of those
  // that may still be among the best, in the order of their lower bounds.
  void Inner(const TLayer& state) {
    const int K = S.K;
    const int l = K - 1;
    for (int i = 0; i < kPoints; ++i) {
      const std::size_t p = static_cast<std::size_t>(i) * K;
      const TCx phi = S.Phi[p + l];
      const TCx gll = state.G[(p + l) * K + l];
      const TCx q = Mul(phi, Mul(state.H0[i], gll) - Mul(state.Hw[p + l], state.g[p + l]));
      const TCx alpha = Mul(phi, gll);
      FInner.Pr[i] = state.H0[i].real();
      FInner.Pi[i] = state.H0[i].imag();
      FInner.Qr[i] = q.real();
      FInner.Qi[i] = q.imag();
      FInner.Ar[i] = alpha.real();
      FInner.Ai[i] = alpha.imag();
    }
    FCandidates.clear();
    const std::vector<double>& steps = S.Steps[l];
    for (std::size_t v = 0; v < steps.size(); ++v) {
      const double dy = steps[v];
      const TAmplitudeSums sums = Amplitudes(FInner, dy, FAmp);
      if (!std::isfinite(sums.Sum)) continue;
      double lower, upper;
      auto response = [&](int first, int count, TCx* h) {
        for (int i = first; i < first + count; ++i) h[i] = TPointResponse(FInner, dy, i).H();
      };
      if (!FBounder.Bound(FAmp, sums.Max, response, lower, upper)) continue;
      if (upper < kInf) {
        FUpper.push(upper);
        if (static_cast<int>(FUpper.size()) > FTop) FUpper.pop();
      }
      if (lower <= Threshold()) FCandidates.push_back({lower, static_cast<int>(v)});
    }
    std::sort(FCandidates.begin(), FCandidates.end());
    for (const auto& [lower, v] : FCandidates) {
      if (lower > Threshold()) break;
      FPick[l] = v;
      Measure(steps[v]);
    }
  }

  double Threshold() const {
    const double own =
        static_cast<int>(FUpper.size()) == FTop ? FUpper.top() + FitTieTolerance : kInf;
    return std::min(own, FBest.Threshold());
  }

  // The full measurement of the combination FPick, the last component at dy.
  void Measure(double dy) {
    TVariantRun& run = *FRun;
    Responses(FInner, dy, run.Real[1].Data, run.Imag[1].Data);
    Amplitudes(FInner, dy, run.Ampl[1].Data);
    TFreqArr ampl;
    AmplitudeAndPhase(run.Real[1].Data, run.Imag[1].Data, ampl, run.Phase[1].Data);
    std::array<TMeasurement, MaxOutNodes + 1> m;
    FMeasurer.Measure(run, 1, m);
    TEntry e;
    for (const TFitTarget& t : S.Targets.List)
      e.Achieved.push_back(
          InColumnUnit(t.Quantity, m[1].*MeasuredQuantities[t.Quantity], S.Targets.Decibels)
              .value_or(std::numeric_limits<double>::quiet_NaN()));
    e.Error = FitError(S.Targets.List, e.Achieved, S.Targets.Decibels);
    if (!(e.Error < kInf)) return;
    e.Pick = FPick;
    for (int j = 0; j < S.K; ++j) {
      e.Index += FPick[j] * S.Stride[j];
      e.Distance += S.Distance[j][FPick[j]];
    }
    FBest.Offer(std::move(e));
  }

  const TSearchSpace& S;
  TBestList& FBest;
  int FTop;
  TSweepMeasurer FMeasurer;
  TBounder FBounder;
  std::vector<TLayer> FLayers;  // after component l
  std::vector<int> FPick;
  TInner FInner;
  TFreqArr FAmp{};
  std::vector<std::pair<double, int>> FCandidates;
  std::priority_queue<double> FUpper;  // the smallest upper bounds of this thread
  std::unique_ptr<TVariantRun> FRun;
};

TFitResult ResultOf(const TSearchSpace& S, const TEntry& e) {
  TFitResult r;
  for (int j = 0; j < S.K; ++j) r.Values.push_back(S.Values[j][e.Pick[j]]);
  r.Achieved = e.Achieved;
  r.Error = e.Error;
  return r;
}

// Errors within the tolerance of the first of a run of them count as equal.
void SortWithTies(std::vector<TEntry>& list) {
  std::sort(list.begin(), list.end(),
            [](const TEntry& a, const TEntry& b) { return a.Error < b.Error; });
  for (std::size_t first = 0; first < list.size();) {
    std::size_t end = first + 1;
    while (end < list.size() && list[end].Error - list[first].Error <= FitTieTolerance) ++end;
    std::sort(list.begin() + static_cast<std::ptrdiff_t>(first),
              list.begin() + static_cast<std::ptrdiff_t>(end),
              [](const TEntry& a, const TEntry& b) {
                if (a.Distance != b.Distance) return a.Distance < b.Distance;
                return a.Index < b.Index;
              });
    first = end;
  }
}

}  // namespace

std::vector<double> FitCandidates(const TCircuit& Circuit, int Place, const TFitRequest& Request) {
  if (Place < 1 || Place > std::min<int>(Circuit.PartCount, MaxParts)) return {};
  const double x = Circuit.Parts[Place].Value;
  if (!(x > 0) || !std::isfinite(x) || !(Request.Decades >= 1) || !std::isfinite(Request.Decades))
    return {};
  const double factor = std::pow(10.0, Request.Decades);
  return PreferredValues(Request.PerDecade, x / factor, x * factor);
}

std::int64_t FitCombinations(const TCircuit& Circuit, const TFitRequest& Request) {
  std::int64_t count = Request.Places.empty() ? 0 : 1;
  for (int place : Request.Places) {
    const auto n = static_cast<std::int64_t>(FitCandidates(Circuit, place, Request).size());
    if (n == 0) return 0;
    count = count > std::numeric_limits<std::int64_t>::max() / n
                ? std::numeric_limits<std::int64_t>::max()
                : count * n;
  }
  return count;
}

double FitError(const std::vector<TFitTarget>& Targets, const std::vector<double>& Achieved,
                bool Decibels) {
  double error = 0;
  for (std::size_t t = 0; t < Targets.size(); ++t) {
    const double x = t < Achieved.size() ? Achieved[t] : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(x)) return kInf;
    const double target = Targets[t].Value;
    if (IsAbsoluteUnit(QuantityUnit(Targets[t].Quantity, Decibels))) {
      error += std::fabs(x - target);
    } else {
      if (!(x > 0) || !(target > 0)) return kInf;
      error += std::fabs(std::log(x / target));
    }
  }
  return error;
}

std::string CheckFitRequest(const TCircuit& Circuit, const TScales& Scales,
                            const TFitRequest& Request) {
  std::string message = CheckCircuit(Circuit, Scales);
  if (!message.empty()) return message;
  const int k = static_cast<int>(Request.Places.size());
  if (k < 1 || k > MaxFitParts)
    return FormatText(Tr("Choose one to %1 components to vary."), {std::to_string(MaxFitParts)});
  for (int j = 0; j < k; ++j) {
    const int place = Request.Places[j];
    if (place < 1 || place > std::min<int>(Circuit.PartCount, MaxParts))
      return Tr("A component to vary is not in the circuit.");
    const TPart& part = Circuit.Parts[place];
    if (part.Typ == ptOP)
      return FormatText(Tr("%1 is an amplifier; only resistors, inductors and capacitors take "
                           "standard values."),
                        {PartName(part)});
    if (std::count(Request.Places.begin(), Request.Places.begin() + j, place) > 0)
      return FormatText(Tr("%1 is chosen twice."), {PartName(part)});
    if (!(part.Value > 0) || !std::isfinite(part.Value))
      return FormatText(Tr("%1 has no value above 0 to search around."), {PartName(part)});
  }
  if (Request.Targets.empty()) return Tr("Choose at least one target.");
  const bool decibels = Scales.ScAmpl.Mode == scdB;
  for (const TFitTarget& t : Request.Targets) {
    if (t.Quantity < 0 || t.Quantity >= static_cast<int>(MeasuredQuantityCount) ||
        !std::isfinite(t.Value))
      return Tr("A target is not a measured quantity with a finite value.");
    if (!IsAbsoluteUnit(QuantityUnit(t.Quantity, decibels)) && !(t.Value > 0))
      return FormatText(Tr("The target of %1 must be above 0."), {MeasureKeys[t.Quantity]});
  }
  if (Request.Output < 1 || Request.Output > Circuit.ONodeCount)
    return FormatText(Tr("The circuit has no output %1."), {std::to_string(Request.Output)});
  if (!IsPreferredSeries(Request.PerDecade))
    return Tr("The series must be E6, E12, E24, E48, E96 or E192.");
  if (!(Request.Decades >= 1) || !std::isfinite(Request.Decades))
    return Tr("The range must be at least one decade either side.");
  if (Request.Top < 1 || Request.Top > MaxFitTop)
    return FormatText(Tr("Between 1 and %1 results can be kept."), {std::to_string(MaxFitTop)});
  for (int place : Request.Places)
    if (FitCandidates(Circuit, place, Request).empty())
      return FormatText(Tr("%1 has no standard value within the range."),
                        {PartName(Circuit.Parts[place])});
  const std::int64_t count = FitCombinations(Circuit, Request);
  if (count > MaxFitCombinations)
    return FormatText(Tr("%1 combinations are more than the %2 a search takes; choose fewer "
                         "components, a coarser series or a smaller range."),
                      {std::to_string(count), std::to_string(MaxFitCombinations)});
  return {};
}

TFitOutcome FitValues(const TCircuit& Circuit, const TScales& Scales, const TFitRequest& Request,
                      std::vector<TFitResult>& Results, std::string& Message,
                      const TFitControl& Control) {
  Message = CheckFitRequest(Circuit, Scales, Request);
  if (!Message.empty()) return foFailed;
  // The fixed value alone: a calculation of it gives the program's own words for a network
  // that cannot be solved, and measures the combinations kept at the end.
  TCircuit fixed = Circuit;
  fixed.VarValues.clear();
  fixed.VarNdx = 0;
  auto results = std::make_unique<TResults>();
  auto measureExactly = [&](TCircuit& c, std::vector<double>& achieved) {
    TScales scales = Scales;
    TFirstMessage reporter;
    if (!Calculate(c, scales, *results, reporter) || !reporter.First.empty()) {
      Message = reporter.First;
      return false;
    }
    const TMeasurement m = Measure(c, *results)[Request.Output - 1];
    achieved.clear();
    for (const TFitTarget& t : Request.Targets)
      achieved.push_back(
          InColumnUnit(t.Quantity, m.*MeasuredQuantities[t.Quantity], Scales.ScAmpl.Mode == scdB)
              .value_or(std::numeric_limits<double>::quiet_NaN()));
    return true;
  };
  {
    std::vector<double> present;
    if (!measureExactly(fixed, present)) return foFailed;
  }

  const unsigned threads =
      std::clamp(Control.Threads == 0 ? UsableCores() : Control.Threads, 1u, 256u);
  auto space = std::make_unique<TSearchSpace>();
  TSearchSpace& S = *space;
  S.K = static_cast<int>(Request.Places.size());
  S.Targets.List = Request.Targets;
  S.Targets.Decibels = Scales.ScAmpl.Mode == scdB;
  std::int64_t stride = 1;
  S.Stride.assign(S.K, 0);
  for (int j = S.K - 1; j >= 0; --j) {
    S.Stride[j] = stride;
    stride *= static_cast<std::int64_t>(FitCandidates(Circuit, Request.Places[j], Request).size());
  }
  const std::int64_t total = stride;
  for (int j = 0; j < S.K; ++j) {
    const TPart& part = Circuit.Parts[Request.Places[j]];
    S.Types.push_back(part.Typ);
    S.Values.push_back(FitCandidates(Circuit, Request.Places[j], Request));
    const double y0 = StampedCoefficient(part.Typ, part.Value);
    std::vector<double> steps, distance;
    for (double v : S.Values.back()) {
      steps.push_back(StampedCoefficient(part.Typ, v) - y0);
      distance.push_back(std::fabs(std::log(v / part.Value)));
    }
    S.Steps.push_back(std::move(steps));
    S.Distance.push_back(std::move(distance));
  }
  if (!SolveStart(fixed, Scales.ScFreq, Request.Output, Request.Places, threads, S)) {
    Message = UnsolvableText(fixed);
    return foFailed;
  }

  // The first one or two components are shared out; the rest run in each item.
  const int fixedParts = S.K == 1 ? 0 : std::min(S.K - 1, 2);
  std::int64_t items = 1;
  for (int j = 0; j < fixedParts; ++j) items *= static_cast<std::int64_t>(S.Values[j].size());
  TBestList best(Request.Top);
  std::atomic<std::int64_t> done{0};
  const auto caller = std::this_thread::get_id();
  auto lastReport = std::chrono::steady_clock::now();
  auto cancelled = [&] { return Control.Cancel != nullptr && Control.Cancel->load(); };
  auto report = [&] {
    std::vector<TFitResult> now;
    for (const TEntry& e : best.Entries()) now.push_back(ResultOf(S, e));
    Control.Progress(done.load(), total, now);
  };
  RunShared(
      std::min<unsigned>(threads, static_cast<unsigned>(items)), static_cast<int>(items),
      [&](TSharedItems& shared) {
        TSearcher searcher(S, best, Request.Top);
        for (int item; (item = shared.Next()) >= 0;) {
          if (cancelled()) {
            shared.Stop();
            return;
          }
          done += searcher.Run(item, fixedParts, Control.Cancel);
          if (Control.Progress && std::this_thread::get_id() == caller &&
              std::chrono::steady_clock::now() - lastReport > std::chrono::milliseconds(100)) {
            lastReport = std::chrono::steady_clock::now();
            report();
          }
        }
      });
  if (cancelled()) return foCancelled;

  // The combinations kept, measured on the exact response as `measure` measures them.
  std::vector<TEntry> kept = best.Entries();
  for (TEntry& e : kept) {
    TCircuit c = fixed;
    for (int j = 0; j < S.K; ++j) c.Parts[Request.Places[j]].Value = S.Values[j][e.Pick[j]];
    std::vector<double> achieved;
    if (!measureExactly(c, achieved)) continue;
    const double error = FitError(Request.Targets, achieved, S.Targets.Decibels);
    if (!(error < kInf)) continue;
    e.Achieved = achieved;
    e.Error = error;
  }
  Message.clear();
  SortWithTies(kept);
  Results.clear();
  for (const TEntry& e : kept) Results.push_back(ResultOf(S, e));
  if (Control.Progress) Control.Progress(total, total, Results);
  return foDone;
}

}  // namespace tlm
