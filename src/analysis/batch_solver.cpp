/*
 * Solves a network's node equations at several frequencies at once, one per vector lane, by
 * Householder reflections on a real system of twice the node count. PlanBatch works out from the
 * nonzero entries alone which rows each reflection touches, which columns it changes and which
 * reflections can share a pass. SolveLanes then builds the matrix block by block, applies the
 * earlier reflections as planned, forms the block's own and substitutes back. Plan and network
 * must match: cells outside the planned pattern are neither cleared nor read reliably, so an entry
 * that turns nonzero needs a new plan.
 */
#include "analysis/batch_solver.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tlm {

namespace {

using TMask = std::uint64_t;

// c lies in 0 ... 63; the analyser reaches a negative c only through a size that overflows.
// NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
TMask Bit(int c) { return TMask{1} << c; }

// Bits 0 ... c - 1, so ~Below(c) keeps bit c and those above it: Below(3) is binary 111.
TMask Below(int c) { return Bit(c) - 1; }

// Columns finished together: they stay in the first-level cache while the reflections before
// them stream past.
constexpr int BlockCols = BatchBlockCols;

template <class V>
__attribute__((always_inline)) inline void Fill(V& r, double v) {
  // A vector type takes no scalar by plain assignment, so each lane is set by itself.
  for (int l = 0; l < static_cast<int>(sizeof(V) / sizeof(double)); ++l) r[l] = v;
}

// Vector types as wide as the processor's registers: a wider generic vector is split badly.
template <int L>
struct TLaneType;
template <>
struct TLaneType<8> {
  // The store is an array of double; __may_alias__ allows access to it through this wider type,
  // eight doubles at a time.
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

// Works without a frequency, so one plan serves them all. Indices 1 ... n stand for the real parts
// of equations and unknowns, n + 1 ... 2n for the imaginary parts.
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
      // With p nonzero the Am term is divided by a complex number and gets both a real and an
      // imaginary part, so it marks all four cells.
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
  for (int c = 0; c < BatchCols; ++c) Plan.ColSteps[c] = 0;
  TMask stepRowMask[SysRoom + 1];  // the rows of reflection k as bits, for finding the runs
  for (int k = 1; k <= size; ++k) {
    int count = 0;
    // Row k comes first even if its cell in column k is empty, because the reflection puts the
    // diagonal there. The others follow in ascending order, which the runs rely on.
    Plan.StepRows[k][count++] = static_cast<std::int8_t>(k);
    for (int r = k + 1; r <= size; ++r)
      if (Plan.Pattern[r] & Bit(k)) Plan.StepRows[k][count++] = static_cast<std::int8_t>(r);
    Plan.StepRowCount[k] = static_cast<std::int8_t>(count);
    stepRowMask[k] = 0;
    for (int q = 0; q < count; ++q) stepRowMask[k] |= Bit(Plan.StepRows[k][q]);
    Plan.Pattern[k] |= Bit(k);
    TMask cols = 0;
    // A reflection mixes its rows, so each ends up with the columns of all of them. With k = 1,
    // rows holding columns {1, 2} and {1, 4} both become {1, 2, 4}.
    for (int q = 0; q < count; ++q) cols |= Plan.Pattern[Plan.StepRows[k][q]];
    cols &= ~Below(k + 1);
    for (int q = 0; q < count; ++q) Plan.Pattern[Plan.StepRows[k][q]] |= cols;
    for (TMask m = cols; m != 0; m &= m - 1) Plan.ColSteps[std::countr_zero(m)] |= Bit(k);
    Plan.ColSteps[size + 1] |= Bit(k);  // the right-hand side
  }
  for (int c = 0; c <= MaxNode; ++c) Plan.YColRows[c] = 0;
  for (int r = 1; r <= n; ++r)
    for (std::uint32_t m = Net.RowMask[r]; m != 0; m &= m - 1)
      Plan.YColRows[std::countr_zero(m)] |= std::uint32_t{1} << r;
  for (int c = 0; c <= SysRoom; ++c) Plan.ColPattern[c] = 0;
  for (int r = 1; r <= size; ++r)
    for (TMask m = Plan.Pattern[r]; m != 0; m &= m - 1)
      Plan.ColPattern[std::countr_zero(m)] |= Bit(r);
  // Runs go on while the rows of a reflection are the last rows of the one before.
  int steps = 0;
  int runs = 0;
  int block = 0;
  for (int j0 = 1; j0 <= size + 1; j0 += BlockCols, ++block) {
    Plan.BlockRuns[block] = static_cast<std::int16_t>(runs);
    const int j1 = std::min(j0 + BlockCols - 1, size + 1);
    TMask all = 0;
    for (int j = j0; j <= j1; ++j) all |= Plan.ColSteps[j];
    // Taking the lowest bit first gives the reflections in ascending order, the order in which
    // they must be applied.
    for (TMask m = all & Below(j0); m != 0; m &= m - 1) {
      const int k = std::countr_zero(m);
      TMask cols = 0;
      for (int j = j0; j <= j1; ++j)
        if (Plan.ColSteps[j] & Bit(k)) cols |= Bit(j);
      bool extend = false;
      // A run stays inside its block and has one column set, since ReflectRun takes a single
      // column list for all its reflections.
      if (runs > Plan.BlockRuns[block] && Plan.Runs[runs - 1].Cols == cols) {
        const TMask before = stepRowMask[Plan.RunSteps[steps - 1]];
        const TMask now = stepRowMask[k];
        // The lowest row of the new reflection. No row may be new, and none from this one on may
        // be dropped: rows 3 5 7 followed by 5 7 go on, 3 5 6 7 followed by 5 7 do not, because 6
        // lies between.
        const TMask lowest = now & (~now + 1);
        extend = (now & ~before) == 0 && ((before & ~now) & ~(lowest - 1)) == 0;
      }
      if (!extend) {
        Plan.Runs[runs].First = static_cast<std::int16_t>(steps);
        Plan.Runs[runs].Count = 0;
        Plan.Runs[runs].Cols = cols;
        ++runs;
      }
      Plan.RunSteps[steps++] = static_cast<std::int8_t>(k);
      ++Plan.Runs[runs - 1].Count;
    }
  }
  // A closing entry, as the solver reads the end of a block from the start of the next.
  Plan.BlockRuns[block] = static_cast<std::int16_t>(runs);
}

namespace {

// Reflections ks[0 ... nk - 1] applied in turn to the same C columns, where the rows of each
// are the last rows of the one before: the update by one reflection and the sums of the next
// are then made in one pass over the columns. The stores go through a type that may alias
// anything, so everything else is held locally.
template <class V, int C>
__attribute__((always_inline)) inline void ReflectRun(V (*M)[BatchColRoom], const TBatchPlan& Plan,
                                                      const V* beta, const std::int8_t* ks, int nk,
                                                      V* const* cols) {
  V* p[C];
#pragma GCC unroll 8
  for (int c = 0; c < C; ++c) p[c] = cols[c];
  V acc[C] = {};
  {
    const int k = ks[0];
    const V* v = M[k];
    const std::int8_t* rows = Plan.StepRows[k];
    const int count = Plan.StepRowCount[k];
    // Only the first reflection needs a pass of its own for the products of v with the columns;
    // later sums come from the pass before.
    for (int q = 0; q < count; ++q) {
      const int r = rows[q];
      const V vr = v[r];
#pragma GCC unroll 8
      for (int c = 0; c < C; ++c) acc[c] += vr * p[c][r];
    }
  }
  for (int i = 0; i < nk; ++i) {
    const int k = ks[i];
    const V* v = M[k];
    const std::int8_t* rows = Plan.StepRows[k];
    const int count = Plan.StepRowCount[k];
    V tau[C];
#pragma GCC unroll 8
    for (int c = 0; c < C; ++c) tau[c] = beta[k] * acc[c];
    if (i + 1 == nk) {
      for (int q = 0; q < count; ++q) {
        const int r = rows[q];
        const V vr = v[r];
#pragma GCC unroll 8
        for (int c = 0; c < C; ++c) p[c][r] = p[c][r] - tau[c] * vr;
      }
      break;
    }
    const int k2 = ks[i + 1];
    const V* v2 = M[k2];
    // The leading rows that the next reflection leaves alone: 1 for rows 3 5 7 followed by 5 7.
    // From there on both have the same rows, so one index serves v and v2.
    const int skip = count - Plan.StepRowCount[k2];
    for (int q = 0; q < skip; ++q) {
      const int r = rows[q];
      const V vr = v[r];
#pragma GCC unroll 8
      for (int c = 0; c < C; ++c) p[c][r] = p[c][r] - tau[c] * vr;
    }
#pragma GCC unroll 8
    for (int c = 0; c < C; ++c) acc[c] = V{};
    for (int q = skip; q < count; ++q) {
      const int r = rows[q];
      const V vr = v[r];
      const V wr = v2[r];
#pragma GCC unroll 8
      for (int c = 0; c < C; ++c) {
        // The next sum must be made with the updated value, as if this reflection had been
        // finished first.
        const V x = p[c][r] - tau[c] * vr;
        p[c][r] = x;
        acc[c] += wr * x;
      }
    }
  }
}

// Counts C down at compile time until it equals ncols, so that ReflectRun gets loops of fixed
// length to unroll. With ncols = 0 nothing is done.
template <class V, int C = BlockCols>
__attribute__((always_inline)) inline void ReflectRunSome(V (*M)[BatchColRoom],
                                                          const TBatchPlan& Plan, const V* beta,
                                                          const std::int8_t* ks, int nk,
                                                          V* const* cols, int ncols) {
  if constexpr (C > 0) {
    if (ncols == C)
      ReflectRun<V, C>(M, Plan, beta, ks, nk, cols);
    else
      ReflectRunSome<V, C - 1>(M, Plan, beta, ks, nk, cols, ncols);
  }
}

// Changes a column only when its block's turn comes. The solution is left in xs, imaginary parts
// from n + 1 on. The frequencies must not be 0, as the Lm and sL terms divide by them.
template <int L>
__attribute__((always_inline)) inline bool SolveLanes(const TNetwork& Net, const TBatchPlan& Plan,
                                                      const double* f, double* store) {
  using TLanes = typename TLaneType<L>::T;
  auto M = reinterpret_cast<TLanes(*)[BatchColRoom]>(store);  // M[column][row]
  TLanes* xs = reinterpret_cast<TLanes*>(store + BatchVectorAt(L, 1));
  TLanes* ds = reinterpret_cast<TLanes*>(store + BatchVectorAt(L, 2));
  const int n = Plan.n;
  const int size = Plan.Size;
  TLanes* b = M[size + 1];
  TLanes zero;
  Fill(zero, 0.0);

  TLanes fk;
  for (int l = 0; l < L; ++l) fk[l] = f[l] / 1000.0;
  TLanes t[MaxNode + 1], den[MaxNode + 1];
  for (int r = 1; r <= n; ++r) {
    const double pr = Net.p[r];
    t[r] = fk * pr;
    den[r] = 1.0 + t[r] * t[r];
    TLanes br;
    Fill(br, Net.sG[r]);
    TLanes bi = Net.sC[r] * fk - Net.sL[r] / fk;
    if (pr != 0.0) {
      // A / (1 + jt) is A / den - j A t / den: A = 10 and t = 2 give den = 5, so 2 is added to the
      // real part and 4 taken from the imaginary part.
      const TLanes g = Net.sA[r] / den[r];
      br = br + g;
      bi = bi - g * t[r];
    }
    b[r] = br;
    b[n + r] = bi;
  }

  TLanes beta[SysRoom + 1];
  TLanes* active[BlockCols];
  for (int j0 = 1; j0 <= size + 1; j0 += BlockCols) {
    const int j1 = std::min(j0 + BlockCols - 1, size + 1);
    // Columns c and n + c come from the same admittances; both are built with the block of c,
    // just before they are needed.
    for (int c = j0; c <= j1 && c <= n; ++c) {
      // The whole pattern is cleared, fill-in included, because the factors of an earlier solve
      // may still stand there.
      for (TMask m = Plan.ColPattern[c]; m != 0; m &= m - 1) M[c][std::countr_zero(m)] = zero;
      for (TMask m = Plan.ColPattern[n + c]; m != 0; m &= m - 1)
        M[n + c][std::countr_zero(m)] = zero;
      for (std::uint32_t mask = Plan.YColRows[c]; mask != 0; mask &= mask - 1) {
        const int r = std::countr_zero(mask);
        TLanes re;
        Fill(re, Net.G[r][c]);
        // This is the imaginary part with its sign turned, as it stands in the real equation;
        // hence g t is added here but subtracted on the right-hand side, and the lower row takes
        // -im.
        TLanes im = Net.Lm[r][c] / fk - Net.Cm[r][c] * fk;
        if (Net.p[r] != 0.0) {
          const TLanes g = Net.Am[r][c] / den[r];
          re = re + g;
          im = im + g * t[r];
        }
        M[c][r] = re;
        M[n + c][r] = im;
        M[n + c][n + r] = re;
        M[c][n + r] = -im;
      }
    }
    // The finished reflections first, each to the columns of the block it changes.
    const int block = (j0 - 1) / BlockCols;
    for (int q = Plan.BlockRuns[block]; q < Plan.BlockRuns[block + 1]; ++q) {
      const TBatchRun& run = Plan.Runs[q];
      int ncols = 0;
      for (TMask c = run.Cols; c != 0; c &= c - 1) active[ncols++] = M[std::countr_zero(c)];
      ReflectRunSome(M, Plan, beta, Plan.RunSteps + run.First, run.Count, active, ncols);
    }
    // Then the block's own columns, one after the other.
    for (int k = j0; k <= j1 && k <= size; ++k) {
      const std::int8_t* rows = Plan.StepRows[k];
      const int count = Plan.StepRowCount[k];
      TLanes* col = M[k];
      TLanes sigma2 = zero;
      for (int q = 0; q < count; ++q) {
        const TLanes x = col[rows[q]];
        sigma2 += x * x;
      }
      TLanes sigma;
      for (int l = 0; l < L; ++l) {
        // A zero column in one lane fails the whole batch, with no solution for the other lanes
        // either. A NaN does not stop here and is carried on into the solution.
        if (sigma2[l] <= 0.0) return false;
        sigma[l] = std::sqrt(sigma2[l]);
      }
      const TLanes mkk = col[k];
      // With the sign of the diagonal, sigma and mkk cannot cancel in u. A column (3, 4) gives
      // sigma = 5, u = 8 and beta = 1/40, and its diagonal becomes -5.
      sigma = mkk < 0.0 ? -sigma : sigma;
      const TLanes u = mkk + sigma;
      beta[k] = 1.0 / (u * sigma);
      ds[k] = -sigma;
      // From row k down the column now holds the reflection vector for later columns, which is why
      // the new diagonal is kept in ds.
      col[k] = u;
      int ncols = 0;
      for (int j = k + 1; j <= j1; ++j)
        if (Plan.ColSteps[j] & Bit(k)) active[ncols++] = M[j];
      const std::int8_t step = static_cast<std::int8_t>(k);
      ReflectRunSome(M, Plan, beta, &step, 1, active, ncols);
    }
  }
  // Back substitution from the last unknown up. b has been through every reflection as the last
  // column, and the cells right of the diagonal hold the triangular factor.
  for (int i = size; i >= 1; --i) {
    TLanes sum = zero;
    for (TMask m = Plan.Pattern[i] & ~Below(i + 1); m != 0; m &= m - 1) {
      const int c = std::countr_zero(m);
      sum += M[c][i] * xs[c];
    }
    xs[i] = (b[i] - sum) / ds[i];
  }
  return true;
}

}  // namespace

int BatchLanes() {
#if defined(__x86_64__) && defined(__GNUC__)
  // The processor is asked once; the answer then holds for the whole process.
  static const int lanes = __builtin_cpu_supports("avx512f") ? 8
                           : __builtin_cpu_supports("avx2")  ? 4
                                                             : 2;
  return lanes;
#else
  return 2;
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
// SolveLanes is always inlined, so its body is compiled here with the wider instructions, and they
// run only where BatchLanes has found them.
__attribute__((target("avx512f"))) static bool Solve8(const TNetwork& Net, const TBatchPlan& Plan,
                                                      const double* f, double* store) {
  return SolveLanes<8>(Net, Plan, f, store);
}
__attribute__((target("avx2"))) static bool Solve4(const TNetwork& Net, const TBatchPlan& Plan,
                                                   const double* f, double* store) {
  return SolveLanes<4>(Net, Plan, f, store);
}
#endif

// f must hold as many frequencies as BatchLanes returns. Work.Lanes records that width, which also
// fixes where the solution lies in Work.Store.
bool SolveBatch(const TNetwork& Net, const TBatchPlan& Plan, const double* f, TBatchWork& Work) {
  Work.Lanes = BatchLanes();
#if defined(__x86_64__) && defined(__GNUC__)
  if (Work.Lanes == 8) return Solve8(Net, Plan, f, Work.Store);
  if (Work.Lanes == 4) return Solve4(Net, Plan, f, Work.Store);
#endif
  return SolveLanes<2>(Net, Plan, f, Work.Store);
}

}  // namespace tlm
