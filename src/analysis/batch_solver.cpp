#include "analysis/batch_solver.h"

#include <bit>
#include <cmath>

// Fused multiply-adds would round differently from the single solve.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace tlm {

namespace {

using TMask = std::uint64_t;

TMask Bit(int c) { return TMask{1} << c; }

template <class V>
__attribute__((always_inline)) inline void Fill(V& r, double v) {
  for (int l = 0; l < static_cast<int>(sizeof(V) / sizeof(double)); ++l) r[l] = v;
}

// Vector types as wide as the processor's registers: a wider generic vector is split badly.
template <int L>
struct TLaneType;
template <>
struct TLaneType<8> {
  typedef double T __attribute__((vector_size(64), __may_alias__));
};
template <>
struct TLaneType<4> {
  typedef double T __attribute__((vector_size(32), __may_alias__));
};
template <>
struct TLaneType<2> {
  typedef double T __attribute__((vector_size(16), __may_alias__));
};

}  // namespace

void PlanBatch(const TNetwork& Net, TBatchPlan& Plan) {
  const int n = Net.n;
  const int size = 2 * n;
  Plan.n = n;
  Plan.Size = size;
  for (int r = 0; r <= SysRoom; ++r) Plan.Pattern[r] = 0;
  for (int r = 1; r <= n; ++r) {
    const bool amp = Net.p[r] != 0.0;
    for (std::uint32_t mask = Net.RowMask[r]; mask != 0; mask &= mask - 1) {
      const int c = std::countr_zero(mask);
      const bool gain = amp && Net.Am[r][c] != 0.0;
      if (Net.G[r][c] != 0.0 || gain) {
        Plan.Pattern[r] |= Bit(c);
        Plan.Pattern[n + r] |= Bit(n + c);
      }
      if (Net.Lm[r][c] != 0.0 || Net.Cm[r][c] != 0.0 || gain) {
        Plan.Pattern[r] |= Bit(n + c);
        Plan.Pattern[n + r] |= Bit(c);
      }
    }
  }
  for (int k = 1; k <= size; ++k) {
    int count = 0;
    Plan.StepRows[k][count++] = static_cast<std::int8_t>(k);
    for (int r = k + 1; r <= size; ++r)
      if (Plan.Pattern[r] & Bit(k)) Plan.StepRows[k][count++] = static_cast<std::int8_t>(r);
    Plan.StepRowCount[k] = static_cast<std::int8_t>(count);
    Plan.Pattern[k] |= Bit(k);
    TMask cols = 0;
    for (int q = 0; q < count; ++q) cols |= Plan.Pattern[Plan.StepRows[k][q]];
    cols &= ~((Bit(k) << 1) - 1);
    for (int q = 0; q < count; ++q) Plan.Pattern[Plan.StepRows[k][q]] |= cols;
    int ncols = 0;
    for (TMask m = cols; m != 0; m &= m - 1)
      Plan.StepCols[k][ncols++] = static_cast<std::int8_t>(std::countr_zero(m));
    Plan.StepColCount[k] = static_cast<std::int8_t>(ncols);
  }
}

namespace {

template <int L>
__attribute__((always_inline)) inline bool SolveLanes(const TNetwork& Net, const TBatchPlan& Plan,
                                                      const double* f, double* store) {
  using TLanes = typename TLaneType<L>::T;
  auto M = reinterpret_cast<TLanes(*)[SysRoom + 1]>(store);
  TLanes* b = reinterpret_cast<TLanes*>(store + BatchVectorAt(L, 0));
  TLanes* xs = reinterpret_cast<TLanes*>(store + BatchVectorAt(L, 1));
  TLanes* ds = reinterpret_cast<TLanes*>(store + BatchVectorAt(L, 2));
  const int n = Plan.n;
  const int size = Plan.Size;
  TLanes zero;
  Fill(zero, 0.0);

  for (int r = 1; r <= size; ++r)
    for (TMask m = Plan.Pattern[r]; m != 0; m &= m - 1) M[r][std::countr_zero(m)] = zero;

  TLanes fk;
  for (int l = 0; l < L; ++l) fk[l] = f[l] / 1000.0;
  for (int r = 1; r <= n; ++r) {
    const double pr = Net.p[r];
    const TLanes t = fk * pr;
    const TLanes den = 1.0 + t * t;
    for (std::uint32_t mask = Net.RowMask[r]; mask != 0; mask &= mask - 1) {
      const int c = std::countr_zero(mask);
      TLanes re;
      Fill(re, Net.G[r][c]);
      TLanes im = Net.Lm[r][c] / fk - Net.Cm[r][c] * fk;
      if (pr != 0.0) {
        const TLanes g = Net.Am[r][c] / den;
        re = re + g;
        im = im + g * t;
      }
      M[r][c] = re;
      M[r][n + c] = im;
      M[n + r][n + c] = re;
      M[n + r][c] = -im;
    }
    TLanes br;
    Fill(br, Net.sG[r]);
    TLanes bi = Net.sC[r] * fk - Net.sL[r] / fk;
    if (pr != 0.0) {
      const TLanes g = Net.sA[r] / den;
      br = br + g;
      bi = bi - g * t;
    }
    b[r] = br;
    b[n + r] = bi;
  }

  TLanes v[SysRoom];
  TLanes* rp[SysRoom];
  for (int k = 1; k <= size; ++k) {
    const std::int8_t* rows = Plan.StepRows[k];
    const int count = Plan.StepRowCount[k];
    TLanes sigma2 = zero;
    for (int q = 0; q < count; ++q) {
      rp[q] = M[rows[q]];
      v[q] = rp[q][k];
      sigma2 += v[q] * v[q];
    }
    TLanes sigma;
    for (int l = 0; l < L; ++l) {
      if (sigma2[l] <= 0.0) return false;
      sigma[l] = std::sqrt(sigma2[l]);
    }
    const TLanes mkk = v[0];
    sigma = mkk < 0.0 ? -sigma : sigma;
    const TLanes u = mkk + sigma;
    const TLanes beta = 1.0 / (u * sigma);
    ds[k] = -sigma;
    M[k][k] = u;
    v[0] = u;
    const std::int8_t* cols = Plan.StepCols[k];
    const int ncols = Plan.StepColCount[k];
    int q2 = 0;
    // Four columns at a time keep four independent sums in flight.
    for (; q2 + 4 <= ncols; q2 += 4) {
      const int j0 = cols[q2], j1 = cols[q2 + 1], j2 = cols[q2 + 2], j3 = cols[q2 + 3];
      TLanes a0 = zero, a1 = zero, a2 = zero, a3 = zero;
      for (int q = 0; q < count; ++q) {
        const TLanes* row = rp[q];
        a0 += v[q] * row[j0];
        a1 += v[q] * row[j1];
        a2 += v[q] * row[j2];
        a3 += v[q] * row[j3];
      }
      const TLanes t0 = beta * a0, t1 = beta * a1, t2 = beta * a2, t3 = beta * a3;
      for (int q = 0; q < count; ++q) {
        TLanes* row = rp[q];
        row[j0] = row[j0] - t0 * v[q];
        row[j1] = row[j1] - t1 * v[q];
        row[j2] = row[j2] - t2 * v[q];
        row[j3] = row[j3] - t3 * v[q];
      }
    }
    for (; q2 < ncols; ++q2) {
      const int j = cols[q2];
      TLanes acc = zero;
      for (int q = 0; q < count; ++q) acc += v[q] * rp[q][j];
      const TLanes tau = beta * acc;
      for (int q = 0; q < count; ++q) rp[q][j] = rp[q][j] - tau * v[q];
    }
    TLanes acc = zero;
    for (int q = 0; q < count; ++q) acc += v[q] * b[rows[q]];
    const TLanes tau = beta * acc;
    for (int q = 0; q < count; ++q) b[rows[q]] = b[rows[q]] - tau * v[q];
  }
  for (int i = size; i >= 1; --i) {
    TLanes sum = zero;
    for (TMask m = Plan.Pattern[i] & ~((Bit(i) << 1) - 1); m != 0; m &= m - 1) {
      const int c = std::countr_zero(m);
      sum += M[i][c] * xs[c];
    }
    xs[i] = (b[i] - sum) / ds[i];
  }
  return true;
}

}  // namespace

int BatchLanes() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const int lanes = __builtin_cpu_supports("avx512f") ? 8
                           : __builtin_cpu_supports("avx2")  ? 4
                                                             : 2;
  return lanes;
#else
  return 2;
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx512f"))) static bool Solve8(const TNetwork& Net, const TBatchPlan& Plan,
                                                      const double* f, double* store) {
  return SolveLanes<8>(Net, Plan, f, store);
}
__attribute__((target("avx2"))) static bool Solve4(const TNetwork& Net, const TBatchPlan& Plan,
                                                   const double* f, double* store) {
  return SolveLanes<4>(Net, Plan, f, store);
}
#endif

bool SolveBatch(const TNetwork& Net, const TBatchPlan& Plan, const double* f, TBatchWork& Work) {
  Work.Lanes = BatchLanes();
#if defined(__x86_64__) && defined(__GNUC__)
  if (Work.Lanes == 8) return Solve8(Net, Plan, f, Work.Store);
  if (Work.Lanes == 4) return Solve4(Net, Plan, f, Work.Store);
#endif
  return SolveLanes<2>(Net, Plan, f, Work.Store);
}

}  // namespace tlm
