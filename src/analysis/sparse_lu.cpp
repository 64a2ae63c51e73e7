/*
 * Solves the nodal equations of a circuit at several frequencies at once, by a sparse complex LU
 * factorisation whose pivot order is chosen beforehand. The analysis finds which entries can be
 * nonzero, picks the pivots on sample frequencies and records the elimination as flat lists of
 * store places; loading copies a stamped network's coefficients into that pattern or refuses it.
 * The factor object replays the lists with one vector lane per frequency. The calls run Analyse,
 * Load, Factor, then SetInput or SetSlope, then a solve that replaces columns by their solutions.
 * The factor keeps pointers to pattern and values, so both must outlive its use.
 */
#include "analysis/sparse_lu.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "analysis/batch_solver.h"

namespace tlm {

namespace {

using TMask = std::uint32_t;  // columns or rows 1 ... 24 as bits
using TComplex = std::complex<double>;

constexpr int MaxFree = MaxNode - 1;
constexpr int MaxSamples = 5;

TMask Bit(int i) { return TMask{1} << i; }

// The entries each row of the circuit's matrix can have, whatever its values: what the stamping
// may write, amplifier output rows replaced by the amplifier's own equation.
// Rows whose right-hand side may be other than 0 go into Rhs.
std::array<TMask, MaxNode + 1> Structure(const TCircuit& Circuit, const TNodeOrder& Order,
                                         std::array<bool, MaxNode + 1>& AmpRow, TMask& Rhs) {
  std::array<TMask, MaxNode + 1> rows{};
  AmpRow.fill(false);
  Rhs = 0;
  const int n = Order.n;
  const int s = Order.N;
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  auto isFree = [n](int i) { return i >= 1 && i <= n; };
  for (int q = 1; q <= count; ++q) {
    const TPart& part = Circuit.Parts[q];
    if (part.Typ == ptOP) continue;
    const int i = Order.IndexOf(part.KnP);
    const int j = Order.IndexOf(part.KnN);
    // A part with both ends on one equation index carries no current between nodes, so it adds no
    // entry; StampCircuit skips it in the same way.
    if (i == j) continue;
    if (isFree(i) && isFree(j)) {
      rows[i] |= Bit(j);
      rows[j] |= Bit(i);
    }
    if (isFree(i)) rows[i] |= Bit(i);
    if (isFree(j)) rows[j] |= Bit(j);
    if (i == s && isFree(j)) Rhs |= Bit(j);
    if (j == s && isFree(i)) Rhs |= Bit(i);
  }
  // Amplifiers need a second pass because each one replaces its whole output row. Whatever the
  // passive parts put there, in the row or in Rhs, is dropped, just as StampCircuit zeroes those
  // coefficients; in a single pass, a part that comes later in the table would bring them back.
  for (int q = 1; q <= count; ++q) {
    const TPart& part = Circuit.Parts[q];
    if (part.Typ != ptOP) continue;
    const int k = Order.IndexOf(part.KnO);
    if (!isFree(k)) continue;
    AmpRow[k] = true;
    rows[k] = Bit(k);
    Rhs &= ~Bit(k);
    for (int pin : {Order.IndexOf(part.KnP), Order.IndexOf(part.KnN)}) {
      if (isFree(pin)) rows[k] |= Bit(pin);
      // An input pin tied to the input node has a known voltage, so its gain goes to the
      // right-hand side instead of a column.
      if (pin == s) Rhs |= Bit(k);
    }
  }
  return rows;
}

// The matrix entry (r, c) of a stamped network in the factor's terms.
TSparseCoef EntryOf(const TNetwork& Net, int r, int c) {
  // Multiplying an amplifier row through by 1 + j fk p removes the division by a
  // frequency-dependent term, so the row fits the form Re + j (Im1 fk - Im2 / fk) like the others.
  // The solution is unchanged, but a transposed solution is scaled; RowScale gives the factor.
  if (Net.p[r] != 0.0) {
    // (1 + j fk p) times the row G + Am / (1 + j fk p); the stamping leaves no Cm or Lm there.
    return {Net.G[r][c] + Net.Am[r][c], Net.p[r] * Net.G[r][c], 0.0};
  }
  return {Net.G[r][c], Net.Cm[r][c], Net.Lm[r][c]};
}

// An amplifier's right-hand side sA / (1 + j fk p) becomes plain sA under the row scaling of
// EntryOf, hence no imaginary part. Matrix and right-hand side must be scaled alike, or the
// solution changes.
TSparseCoef RhsOf(const TNetwork& Net, int r) {
  if (Net.p[r] != 0.0) return {Net.sA[r], 0.0, 0.0};
  return {Net.sG[r], Net.sC[r], Net.sL[r]};
}

TComplex ValueAt(const TSparseCoef& c, double fk) { return {c.Re, c.Im1 * fk - c.Im2 / fk}; }

}  // namespace

// Builds the pattern, the pivot order and the step lists for one circuit. It works in three
// stages: check the network against the structure, eliminate symbolically while the samples are
// eliminated numerically, then number the places and flatten the steps. False means that the
// network does not fit, no frequency is usable, or no pivot is left.
bool TSparsePattern::Analyse(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
                             const double* Freq, int Count) {
  // Cleared first and set only on the last line, so after any early return Load refuses the
  // pattern even though some members have already been overwritten.
  FReady = false;
  const int n = Order.n;
  if (n < 1 || n > MaxFree || Net.n != n || Count < 1) return false;
  std::array<bool, MaxNode + 1> ampRow{};
  TMask rhs = 0;
  std::array<TMask, MaxNode + 1> pattern = Structure(Circuit, Order, ampRow, rhs);
  // An amplifier row of the network must be one here, and no entry may lie outside.
  for (int r = 1; r <= n; ++r) {
    // EntryOf tells amplifier rows by p != 0, while the structure tells them by part type. The two
    // must agree, otherwise a row would be read in the wrong form.
    if ((Net.p[r] != 0.0) != ampRow[r]) return false;
    for (int c = 1; c <= n; ++c) {
      const bool any = Net.G[r][c] != 0.0 || Net.Cm[r][c] != 0.0 || Net.Lm[r][c] != 0.0 ||
                       (ampRow[r] && Net.Am[r][c] != 0.0);
      if (any && !(pattern[r] & Bit(c))) return false;
      if (ampRow[r] && (Net.Cm[r][c] != 0.0 || Net.Lm[r][c] != 0.0)) return false;
    }
  }
  FN = n;
  FAmpRow.assign(n + 1, 0);
  for (int r = 1; r <= n; ++r) FAmpRow[r] = ampRow[r] ? 1 : 0;
  FRhsRows.clear();
  for (TMask m = rhs; m != 0; m &= m - 1) FRhsRows.push_back(std::countr_zero(m));
  FEntryRow.clear();
  FEntryCol.clear();
  for (int r = 1; r <= n; ++r) {
    for (TMask m = pattern[r]; m != 0; m &= m - 1) {
      FEntryRow.push_back(static_cast<std::uint8_t>(r));
      FEntryCol.push_back(static_cast<std::uint8_t>(std::countr_zero(m)));
    }
  }

  // The samples: dense copies of the matrix at up to five of the frequencies where the matrix
  // exists (not 0 Hz), spread over them, eliminated alongside the choice of the pivots.
  std::vector<double> usable;
  // The test on 1000 / Freq drops frequencies so small that 1 / fk overflows, since the inductive
  // terms of such a sample would be infinite. Negative values pass.
  for (int i = 0; i < Count; ++i)
    if (std::isfinite(Freq[i]) && Freq[i] != 0.0 && std::isfinite(1000.0 / Freq[i]))
      usable.push_back(Freq[i]);
  if (usable.empty()) return false;
  const int found = static_cast<int>(usable.size());
  const int samples = std::min(found, MaxSamples);
  std::vector<std::array<std::array<TComplex, MaxNode + 1>, MaxNode + 1>> a(samples);
  for (int s = 0; s < samples; ++s) {
    // Spreads the samples evenly by index and includes both ends: with 11 usable frequencies and 5
    // samples the indexes are 0, 2, 5, 7 and 10. A single sample is handled apart, as samples - 1
    // would be a divisor of 0.
    const int i =
        samples == 1 ? 0 : static_cast<int>(static_cast<long>(s) * (found - 1) / (samples - 1));
    const double fk = usable[i] / 1000.0;
    for (auto& row : a[s]) row.fill(TComplex{});
    for (std::size_t e = 0; e < FEntryRow.size(); ++e) {
      const int r = FEntryRow[e], c = FEntryCol[e];
      a[s][r][c] = ValueAt(EntryOf(Net, r, c), fk);
    }
  }

  // Markowitz's order with a threshold: at each step, of the entries not much smaller than the
  // largest of their column at every sample, the one whose elimination can fill the fewest
  // places; without one, the entry largest beside its column.
  TMask rowsLeft = 0, colsLeft = 0;
  for (int i = 1; i <= n; ++i) {
    rowsLeft |= Bit(i);
    colsLeft |= Bit(i);
  }
  struct TStep {
    int Row, Col;
    TMask Lower, Upper;  // rows below the pivot in its column, columns right of it in its row
  };
  std::vector<TStep> steps;
  for (int k = 0; k < n; ++k) {
    // Rows still to be eliminated that hold an entry in each remaining column. It is rebuilt at
    // every step because the elimination adds fill to the pattern; bits of finished columns stay
    // in pattern and are masked out by colsLeft.
    std::array<TMask, MaxNode + 1> colRows{};
    for (TMask rm = rowsLeft; rm != 0; rm &= rm - 1) {
      const int r = std::countr_zero(rm);
      for (TMask m = pattern[r] & colsLeft; m != 0; m &= m - 1)
        colRows[std::countr_zero(m)] |= Bit(r);
    }
    std::array<std::array<double, MaxNode + 1>, MaxSamples> colMax{};
    for (int s = 0; s < samples; ++s) {
      for (TMask cm = colsLeft; cm != 0; cm &= cm - 1) {
        const int c = std::countr_zero(cm);
        double big = 0.0;
        for (TMask m = colRows[c]; m != 0; m &= m - 1)
          big = std::max(big, std::abs(a[s][std::countr_zero(m)][c]));
        colMax[s][c] = big;
      }
    }
    int bestR = 0, bestC = 0;
    long bestCost = -1;
    double bestRatio = -1.0;
    int fallbackR = 0, fallbackC = 0;
    double fallbackRatio = 0.0;
    for (TMask rm = rowsLeft; rm != 0; rm &= rm - 1) {
      const int r = std::countr_zero(rm);
      const long rowCount = std::popcount(pattern[r] & colsLeft);
      for (TMask m = pattern[r] & colsLeft; m != 0; m &= m - 1) {
        const int c = std::countr_zero(m);
        double ratio = std::numeric_limits<double>::infinity();
        for (int s = 0; s < samples; ++s) {
          const double big = colMax[s][c];
          // The worst case over the samples counts: an entry at 0.5 of its column's largest at one
          // sample and 0.01 at another has ratio 0.01. A column that is zero at some sample gives
          // 0, which bars it as a pivot.
          ratio = std::min(ratio, big > 0.0 ? std::abs(a[s][r][c]) / big : 0.0);
        }
        if (!(ratio > 0.0)) continue;
        if (ratio > fallbackRatio) {
          fallbackRatio = ratio;
          fallbackR = r;
          fallbackC = c;
        }
        if (ratio < OrderPivotRatio) continue;
        // Upper bound on the fill: every other entry of the pivot row may land in every other row
        // of the pivot column. A row of 3 entries and a column of 2 cost 2 * 1 = 2; an entry alone
        // in its row or column costs 0. On equal cost the larger ratio wins.
        const long cost = (rowCount - 1) * (std::popcount(colRows[c]) - 1);
        if (bestCost < 0 || cost < bestCost || (cost == bestCost && ratio > bestRatio)) {
          bestCost = cost;
          bestRatio = ratio;
          bestR = r;
          bestC = c;
        }
      }
    }
    if (bestCost < 0) {
      if (fallbackR == 0) return false;  // singular at some sample in what is left
      bestR = fallbackR;
      bestC = fallbackC;
    }
    const int r = bestR, c = bestC;
    const TMask lower = colRows[c] & ~Bit(r);
    const TMask upper = pattern[r] & colsLeft & ~Bit(c);
    steps.push_back({r, c, lower, upper});
    for (TMask lm = lower; lm != 0; lm &= lm - 1) {
      const int i = std::countr_zero(lm);
      // The pattern gains the fill whether or not a value cancels at the samples, because other
      // component values or frequencies need not cancel. The numeric update below serves only to
      // judge later pivots; the factors themselves are not kept.
      pattern[i] |= upper;
      for (int s = 0; s < samples; ++s) {
        const TComplex l = a[s][i][c] / a[s][r][c];
        for (TMask um = upper; um != 0; um &= um - 1) {
          const int j = std::countr_zero(um);
          a[s][i][j] -= l * a[s][r][j];
        }
      }
    }
    rowsLeft &= ~Bit(r);
    colsLeft &= ~Bit(c);
  }

  // Places in the store: the entries of the filled pattern, in the order the steps use them.
  std::array<std::array<std::int16_t, MaxNode + 1>, MaxNode + 1> pos;
  for (auto& row : pos) row.fill(-1);
  int next = 0;
  auto place = [&](int r, int c) {
    if (pos[r][c] < 0) pos[r][c] = static_cast<std::int16_t>(next++);
    return pos[r][c];
  };
  for (const TStep& st : steps) {
    place(st.Row, st.Col);
    for (TMask m = st.Upper; m != 0; m &= m - 1) place(st.Row, std::countr_zero(m));
    for (TMask lm = st.Lower; lm != 0; lm &= lm - 1) {
      const int i = std::countr_zero(lm);
      place(i, st.Col);
      for (TMask m = st.Upper; m != 0; m &= m - 1) place(i, std::countr_zero(m));
    }
  }
  FPositions = next;
  FEntryPos.clear();
  // These lookups add no new places: the first step that takes an entry's row or column already
  // covered it as pivot, upper or lower entry.
  for (std::size_t e = 0; e < FEntryRow.size(); ++e)
    FEntryPos.push_back(place(FEntryRow[e], FEntryCol[e]));
  FPositions = next;

  FSteps.PivotRow.clear();
  FSteps.PivotCol.clear();
  FSteps.PivotPos.clear();
  FSteps.LowerBegin.clear();
  FSteps.UpperBegin.clear();
  FSteps.UpdateBegin.clear();
  FSteps.LowerPos.clear();
  FSteps.UpperPos.clear();
  FSteps.UpdateDst.clear();
  FSteps.LowerRow.clear();
  FSteps.UpperCol.clear();
  for (const TStep& st : steps) {
    FSteps.PivotRow.push_back(static_cast<std::uint8_t>(st.Row));
    FSteps.PivotCol.push_back(static_cast<std::uint8_t>(st.Col));
    FSteps.PivotPos.push_back(pos[st.Row][st.Col]);
    // Each Begin list holds the start of a step's slice, and the next element is its end. That is
    // why one closing element is appended to each after the loop; without it the last step would
    // have no end.
    FSteps.LowerBegin.push_back(static_cast<std::int16_t>(FSteps.LowerPos.size()));
    FSteps.UpperBegin.push_back(static_cast<std::int16_t>(FSteps.UpperPos.size()));
    FSteps.UpdateBegin.push_back(static_cast<std::int16_t>(FSteps.UpdateDst.size()));
    for (TMask m = st.Upper; m != 0; m &= m - 1) {
      const int j = std::countr_zero(m);
      FSteps.UpperPos.push_back(pos[st.Row][j]);
      FSteps.UpperCol.push_back(static_cast<std::uint8_t>(j));
    }
    for (TMask lm = st.Lower; lm != 0; lm &= lm - 1) {
      const int i = std::countr_zero(lm);
      FSteps.LowerPos.push_back(pos[i][st.Col]);
      FSteps.LowerRow.push_back(static_cast<std::uint8_t>(i));
      // One destination per pair of lower row and upper column, lower rows outermost: 2 lower rows
      // and 3 upper columns give 6. The factor kernel walks this list with a single running
      // pointer, so the loop order here and there must stay the same.
      for (TMask m = st.Upper; m != 0; m &= m - 1)
        FSteps.UpdateDst.push_back(pos[i][std::countr_zero(m)]);
    }
  }
  std::vector<bool> entry(FPositions, false);
  for (std::int16_t p : FEntryPos) entry[p] = true;
  FSteps.Fill.clear();
  // Places that no matrix entry writes. The store is reused between factorisations, so the kernel
  // must zero them each time or old results would leak into the sums.
  for (int p = 0; p < FPositions; ++p)
    if (!entry[p]) FSteps.Fill.push_back(static_cast<std::int16_t>(p));
  FSteps.LowerBegin.push_back(static_cast<std::int16_t>(FSteps.LowerPos.size()));
  FSteps.UpperBegin.push_back(static_cast<std::int16_t>(FSteps.UpperPos.size()));
  FSteps.UpdateBegin.push_back(static_cast<std::int16_t>(FSteps.UpdateDst.size()));
  FReady = true;
  return true;
}

// Counts the off-diagonal entries of both factors. Each costs one complex multiply and subtract
// per right-hand side in a solve; the multiplications by the inverse pivots are not counted.
int TSparsePattern::SolveOperations() const {
  return static_cast<int>(FSteps.LowerPos.size() + FSteps.UpperPos.size());
}

// Reuses an analysed pattern for a network with other values. Values is filled before the last
// checks are made, so its contents must not be used when the result is false.
bool TSparsePattern::Load(const TNetwork& Net, TSparseValues& Values) const {
  if (!FReady || Net.n != FN) return false;
  Values.Entries.resize(FEntryRow.size());
  for (std::size_t e = 0; e < FEntryRow.size(); ++e)
    Values.Entries[e] = EntryOf(Net, FEntryRow[e], FEntryCol[e]);
  Values.Rhs.assign(FN + 1, TSparseCoef{});
  for (int r = 1; r <= FN; ++r) {
    if ((Net.p[r] != 0.0) != (FAmpRow[r] != 0)) return false;
    Values.Rhs[r] = RhsOf(Net, r);
  }
  // Whatever else the network holds must be a zero of the pattern.
  double outside = 0.0;
  TMask rhs = 0;
  for (int r : FRhsRows) rhs |= Bit(r);
  for (int r = 1; r <= FN; ++r) {
    if (rhs & Bit(r)) continue;
    const TSparseCoef& v = Values.Rhs[r];
    outside += std::fabs(v.Re) + std::fabs(v.Im1) + std::fabs(v.Im2);
  }
  std::array<TMask, MaxNode + 1> inside{};
  for (std::size_t e = 0; e < FEntryRow.size(); ++e) inside[FEntryRow[e]] |= Bit(FEntryCol[e]);
  for (int r = 1; r <= FN; ++r) {
    for (int c = 1; c <= FN; ++c) {
      if (inside[r] & Bit(c)) continue;
      const TSparseCoef v = EntryOf(Net, r, c);
      outside += std::fabs(v.Re) + std::fabs(v.Im1) + std::fabs(v.Im2);
    }
  }
  // The sum is of magnitudes, so stray entries cannot cancel each other, and a NaN among them
  // makes the comparison false and the network refused.
  return outside == 0.0;
}

// ------------------------------------------------------------------------------------------
// The numeric kernels, one per vector width. Lane l of every vector belongs to frequency l.

namespace {

// The vector helpers are always inlined into the kernels of their own width, so no vector
// crosses a call: the note on the calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

template <int L>
struct TLaneType {
  typedef double T __attribute__((vector_size(8 * L), __may_alias__));
};
template <>
struct TLaneType<1> {
  typedef double T;
};

// Values in the store: per place, L real parts, then L imaginary parts.
template <int L>
struct TKernel {
  using V = typename TLaneType<L>::T;
  // Doubles per place (or per node of a column): L real parts, then L imaginary parts.
  static constexpr std::ptrdiff_t Place = 2 * static_cast<std::ptrdiff_t>(L);

  static __attribute__((always_inline)) inline V Load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static __attribute__((always_inline)) inline void Store(double* p, V v) {
    std::memcpy(p, &v, sizeof v);
  }
  static __attribute__((always_inline)) inline V Splat(double x) {
    // With one lane V is a plain double, which has no subscript, so the loop must not even be
    // compiled for it.
    if constexpr (L == 1) {
      return x;
    } else {
      V v;
      for (int l = 0; l < L; ++l) v[l] = x;
      return v;
    }
  }
  // Right-looking elimination in place. Multipliers overwrite the lower places, so L has an
  // implied diagonal of 1, while U keeps its pivots and upper entries; the inverse pivots go to
  // Inv in step order. All lanes follow one pivot order with no branch on values, so a bad pivot
  // is not avoided here, only recorded in Sums.
  static __attribute__((always_inline)) inline void Factor(const TSparseSteps& P,
                                                           const std::vector<TSparseCoef>& E,
                                                           const std::vector<std::int16_t>& EPos,
                                                           const double* fk, const double* ifk,
                                                           double* S, double* Inv, double* Sums,
                                                           int n) {
    const V FK = Load(fk);
    const V IFK = Load(ifk);
    const V zero = Splat(0.0), one = Splat(1.0);
    const std::int16_t* fill = P.Fill.data();
    const int fills = static_cast<int>(P.Fill.size());
    for (int q = 0; q < fills; ++q) {
      Store(S + Place * fill[q], zero);
      Store(S + Place * fill[q] + L, zero);
    }
    for (std::size_t e = 0; e < E.size(); ++e) {
      double* s = S + Place * EPos[e];
      Store(s, Splat(E[e].Re));
      Store(s + L, E[e].Im1 * FK - E[e].Im2 * IFK);
    }
    // Sums for the checks, kept without comparisons: NaN and infinities stay in them.
    V pivots = zero, inverses = zero, multipliers = zero;
    const std::int16_t* lowerPos = P.LowerPos.data();
    const std::int16_t* upperPos = P.UpperPos.data();
    const std::int16_t* dst = P.UpdateDst.data();
    for (int k = 0; k < n; ++k) {
      const double* piv = S + Place * P.PivotPos[k];
      const V ar = Load(piv), ai = Load(piv + L);
      const V d = ar * ar + ai * ai;
      // The inverse is the conjugate over the squared size: a pivot 3 + 4j gives d = 25, id = 0.04
      // and the inverse 0.12 - 0.16j. A zero pivot makes id infinite, which the sum of the
      // inverses keeps for CheckPivots.
      const V id = one / d;
      const V ir = ar * id, ii = (zero - ai) * id;
      pivots += d;
      inverses += id;
      Store(Inv + Place * k, ir);
      Store(Inv + Place * k + L, ii);
      const int l0 = P.LowerBegin[k], l1 = P.LowerBegin[k + 1];
      const int u0 = P.UpperBegin[k], u1 = P.UpperBegin[k + 1];
      for (int q = l0; q < l1; ++q) {
        double* s = S + Place * lowerPos[q];
        const V xr = Load(s), xi = Load(s + L);
        const V lr = xr * ir - xi * ii;
        const V li = xr * ii + xi * ir;
        Store(s, lr);
        Store(s + L, li);
        multipliers += lr * lr + li * li;
        for (int t = u0; t < u1; ++t) {
          const double* u = S + Place * upperPos[t];
          const V ur = Load(u), ui = Load(u + L);
          double* a = S + Place * *dst++;
          Store(a, Load(a) - (lr * ur - li * ui));
          Store(a + L, Load(a + L) - (lr * ui + li * ur));
        }
      }
    }
    // The layout is pivots, then inverses, then multipliers, L doubles each. CheckPivots reads
    // them at offsets 0, FWidth and 2 * FWidth.
    Store(Sums, pivots);
    Store(Sums + L, inverses);
    Store(Sums + Place, multipliers);
  }

  // B[col][node] and X[col][node]: 2 L doubles per node, n + 1 nodes per column.
  static __attribute__((always_inline)) inline void Solve(const TSparseSteps& P, const double* S,
                                                          const double* Inv, double* B, double* X,
                                                          int n, int cols) {
    const std::ptrdiff_t stride = Place * (n + 1);
    for (int k = 0; k < n; ++k) {
      const int r = P.PivotRow[k];
      for (int q = P.LowerBegin[k]; q < P.LowerBegin[k + 1]; ++q) {
        const double* s = S + Place * P.LowerPos[q];
        const V lr = Load(s), li = Load(s + L);
        const int i = P.LowerRow[q];
        for (int c = 0; c < cols; ++c) {
          const double* z = B + c * stride + Place * r;
          double* b = B + c * stride + Place * i;
          const V zr = Load(z), zi = Load(z + L);
          Store(b, Load(b) - (lr * zr - li * zi));
          Store(b + L, Load(b + L) - (lr * zi + li * zr));
        }
      }
    }
    for (int k = n - 1; k >= 0; --k) {
      const int r = P.PivotRow[k];
      const int col = P.PivotCol[k];
      const V ir = Load(Inv + Place * k), ii = Load(Inv + Place * k + L);
      for (int c = 0; c < cols; ++c) {
        const double* z = B + c * stride + Place * r;
        V sr = Load(z), si = Load(z + L);
        for (int t = P.UpperBegin[k]; t < P.UpperBegin[k + 1]; ++t) {
          const double* u = S + Place * P.UpperPos[t];
          const double* x = X + c * stride + Place * P.UpperCol[t];
          const V ur = Load(u), ui = Load(u + L), xr = Load(x), xi = Load(x + L);
          sr = sr - (ur * xr - ui * xi);
          si = si - (ur * xi + ui * xr);
        }
        double* x = X + c * stride + Place * col;
        Store(x, sr * ir - si * ii);
        Store(x + L, sr * ii + si * ir);
      }
    }
  }

  // A^T y = c: U^T from the first step on, then L^T from the last; c in B, y into X.
  static __attribute__((always_inline)) inline void SolveTransposed(const TSparseSteps& P,
                                                                    const double* S,
                                                                    const double* Inv, double* B,
                                                                    double* X, int n, int cols) {
    const std::ptrdiff_t stride = Place * (n + 1);
    for (int k = 0; k < n; ++k) {
      const int r = P.PivotRow[k];
      const int col = P.PivotCol[k];
      const V ir = Load(Inv + Place * k), ii = Load(Inv + Place * k + L);
      for (int c = 0; c < cols; ++c) {
        const double* z = B + c * stride + Place * col;
        const V zr = Load(z), zi = Load(z + L);
        const V wr = zr * ir - zi * ii, wi = zr * ii + zi * ir;
        double* y = X + c * stride + Place * r;
        Store(y, wr);
        Store(y + L, wi);
        for (int t = P.UpperBegin[k]; t < P.UpperBegin[k + 1]; ++t) {
          const double* u = S + Place * P.UpperPos[t];
          double* b = B + c * stride + Place * P.UpperCol[t];
          const V ur = Load(u), ui = Load(u + L);
          Store(b, Load(b) - (ur * wr - ui * wi));
          Store(b + L, Load(b + L) - (ur * wi + ui * wr));
        }
      }
    }
    for (int k = n - 1; k >= 0; --k) {
      const int r = P.PivotRow[k];
      for (int c = 0; c < cols; ++c) {
        double* y = X + c * stride + Place * r;
        V sr = Load(y), si = Load(y + L);
        for (int q = P.LowerBegin[k]; q < P.LowerBegin[k + 1]; ++q) {
          const double* s = S + Place * P.LowerPos[q];
          const double* x = X + c * stride + Place * P.LowerRow[q];
          const V lr = Load(s), li = Load(s + L), xr = Load(x), xi = Load(x + L);
          sr = sr - (lr * xr - li * xi);
          si = si - (lr * xi + li * xr);
        }
        Store(y, sr);
        Store(y + L, si);
      }
    }
  }
};

enum TKernelJob : std::uint8_t { kjFactor, kjSolve, kjSolveTransposed };

// Arguments for all three jobs. A job reads only some of them, and the rest may stay null: the
// solves take no Values, Fk or Sums, and the factorisation no B or X.
struct TKernelArgs {
  const TSparsePattern* Pattern = nullptr;
  const TSparseValues* Values = nullptr;
  const std::vector<std::int16_t>* EntryPos = nullptr;
  const double *Fk = nullptr, *InvFk = nullptr;
  double *S = nullptr, *Inv = nullptr, *B = nullptr, *X = nullptr, *Sums = nullptr;
  int n = 0, Cols = 0;
};

// Forced inline so that the kernel is compiled inside Run8 or Run4 with that function's
// instruction set; as a function of its own it would get the default one.
template <int L>
__attribute__((always_inline)) inline unsigned RunKernel(TKernelJob Job, const TKernelArgs& a) {
  using K = TKernel<L>;
  switch (Job) {
    case kjFactor:
      K::Factor(a.Pattern->Steps(), a.Values->Entries, *a.EntryPos, a.Fk, a.InvFk, a.S, a.Inv,
                a.Sums, a.n);
      return 0;
    case kjSolve:
      K::Solve(a.Pattern->Steps(), a.S, a.Inv, a.B, a.X, a.n, a.Cols);
      return 0;
    default:
      K::SolveTransposed(a.Pattern->Steps(), a.S, a.Inv, a.B, a.X, a.n, a.Cols);
      return 0;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx512f"))) unsigned Run8(TKernelJob Job, const TKernelArgs& a) {
  return RunKernel<8>(Job, a);
}
__attribute__((target("avx2"))) unsigned Run4(TKernelJob Job, const TKernelArgs& a) {
  return RunKernel<4>(Job, a);
}
#endif

// Width must be the lane count the buffers are laid out for, and 8 or 4 may be passed only where
// the processor has AVX-512F or AVX2.
unsigned Run(int Width, TKernelJob Job, const TKernelArgs& a) {
  switch (Width) {
#if defined(__x86_64__) && defined(__GNUC__)
    case 8:
      return Run8(Job, a);
    case 4:
      return Run4(Job, a);
#endif
    case 2:
      return RunKernel<2>(Job, a);
    default:
      return RunKernel<1>(Job, a);
  }
}

// 64-byte aligned doubles.
struct TAlignedDoubles {
  double* Data = nullptr;
  std::size_t Size = 0;
  ~TAlignedDoubles() { operator delete[](Data, std::align_val_t{64}); }
  // Grows only, and does not carry the old contents over: after growth the doubles are
  // uninitialised and earlier pointers dangle. The new block is allocated before the old one is
  // freed, so a failed allocation leaves the object as it was.
  void Reserve(std::size_t n) {
    if (n <= Size) return;
    double* fresh = static_cast<double*>(operator new[](n * sizeof(double), std::align_val_t{64}));
    operator delete[](Data, std::align_val_t{64});
    Data = fresh;
    Size = n;
  }
};

}  // namespace

struct TSparseFactor::TStore {
  TAlignedDoubles S, Inv, B, X;
  alignas(64) double Sums[3 * SparseMaxLanes];
};

TSparseFactor::TSparseFactor() : FStore(std::make_unique<TStore>()) {}
TSparseFactor::~TSparseFactor() = default;

int TSparseFactor::Lanes() { return BatchLanes(); }

// Factors the matrix at Count frequencies in hertz and returns a mask with bit l set when lane l
// passed the pivot checks. On unsuitable arguments it returns 0 and leaves FCount at 0, which
// turns later solves into no-ops. A lane at 0 Hz gets an infinite 1 / fk, so its first pivot is
// not finite and its bit stays clear.
unsigned TSparseFactor::Factor(const TSparsePattern& Pattern, const TSparseValues& Values,
                               const double* f, int Count) {
  FPattern = &Pattern;
  FValues = &Values;
  FCount = 0;
  if (!Pattern.Ready() || Count < 1 || Count > Lanes() ||
      Values.Entries.size() != static_cast<std::size_t>(Pattern.Entries()))
    return 0;
  FCount = Count;
  FWidth = Count == 1 ? 1 : Lanes();
  for (int l = 0; l < FWidth; ++l) {
    // Unused lanes repeat the last frequency, so 3 frequencies in 4 lanes are computed as 0, 1, 2,
    // 2. The vectors then hold ordinary numbers throughout, and CheckPivots does not report the
    // extra lanes.
    FFk[l] = f[std::min(l, Count - 1)] / 1000.0;
    FInvFk[l] = 1.0 / FFk[l];
  }
  const int n = Pattern.Size();
  FStore->S.Reserve(static_cast<std::size_t>(2 * SparseMaxLanes) * Pattern.FactorEntries());
  FStore->Inv.Reserve(static_cast<std::size_t>(2 * SparseMaxLanes) * n);
  // Keeps the number of columns but makes room for this pattern's size. The column layout depends
  // on FWidth and on the node count, so columns are to be filled after this call, not before.
  SetColumns(std::max(FColumns, 1));
  const TKernelArgs args{.Pattern = &Pattern,
                         .Values = &Values,
                         .EntryPos = &Pattern.EntryPlaces(),
                         .Fk = FFk,
                         .InvFk = FInvFk,
                         .S = FStore->S.Data,
                         .Inv = FStore->Inv.Data,
                         .Sums = FStore->Sums,
                         .n = n};
  Run(FWidth, kjFactor, args);
  return CheckPivots();
}

// The checks of the pivots, lane by lane, from the sums the factorisation left: every pivot's
// squared size d a finite normal number (sum d finite, sum 1 / d at most 1 / DBL_MIN), the
// squared multipliers within the ratio (their sum, so each of them), nothing NaN.
unsigned TSparseFactor::CheckPivots() const {
  constexpr double limit = 1.0 / (TSparsePattern::MinPivotRatio * TSparsePattern::MinPivotRatio);
  const double* sums = FStore->Sums;
  unsigned ok = 0;
  for (int l = 0; l < FCount; ++l) {
    const double d = sums[l], id = sums[FWidth + l], m = sums[2 * FWidth + l];
    // The comparisons are written so that a NaN fails them. Testing for the opposite, such as d >
    // DBL_MAX, would let a NaN lane pass.
    if (d <= DBL_MAX && id <= 1.0 / DBL_MIN && m <= limit) ok |= 1u << l;
  }
  return ok;
}

void TSparseFactor::SetColumns(int Columns) {
  FColumns = std::max(Columns, 0);
  const std::size_t n = FPattern != nullptr ? FPattern->Size() : 0;
  // Sized for the widest lanes whatever FWidth is, so a change between one lane and many does not
  // reallocate. Growth discards the columns' contents, as Reserve does not copy.
  const std::size_t size = static_cast<std::size_t>(2 * SparseMaxLanes) * (n + 1) * FColumns;
  FStore->B.Reserve(size);
  FStore->X.Reserve(size);
  FColumnData = FStore->B.Data;
  FNodes = static_cast<int>(n) + 1;
}

namespace {
// Offset of a node's first real part: width 4, n = 3, column 1 and node 2 give 8 * (1 * 4 + 2) =
// 48. It must match the stride used in the kernels.
std::size_t At(int Width, int n, int Col, int Node) {
  return static_cast<std::size_t>(2 * Width) * (static_cast<std::size_t>(Col) * (n + 1) + Node);
}
}  // namespace

void TSparseFactor::Clear(int Col) { std::fill_n(Place(Col, 0), 2 * FWidth * FNodes, 0.0); }

void TSparseFactor::SetInput(int Col) {
  Clear(Col);
  for (int r : FPattern->RhsRows()) {
    double* b = Place(Col, r);
    const TSparseCoef c = FValues->Rhs[r];
    for (int l = 0; l < FWidth; ++l) {
      b[l] = c.Re;
      b[FWidth + l] = c.Im1 * FFk[l] - c.Im2 * FInvFk[l];
    }
  }
}

unsigned TSparseFactor::FiniteLanes(int Col) const {
  // x - x is 0 for a finite x and NaN otherwise; the sums keep a NaN.
  double sums[SparseMaxLanes] = {};
  const double* b = Place(Col, 1);
  const std::ptrdiff_t step = 2 * static_cast<std::ptrdiff_t>(FWidth);
  for (int i = 0; i < FPattern->Size(); ++i, b += step)
    for (int l = 0; l < FWidth; ++l) sums[l] += (b[l] - b[l]) + (b[FWidth + l] - b[FWidth + l]);
  unsigned ok = 0;
  for (int l = 0; l < FCount; ++l)
    if (sums[l] == 0.0) ok |= 1u << l;
  return ok;
}

// Prepares the right-hand side for the derivative of the solution by fk. From A x = b follows A x'
// = b' - A' x, where an entry's derivative is j (Im1 + Im2 / fk^2), as real parts do not vary.
// XCol must already hold the solution x and differ from Col, which is overwritten first; solving
// Col then yields the slope per kilohertz.
void TSparseFactor::SetSlope(int XCol, int Col) {
  const TSparsePattern& p = *FPattern;
  for (int r = 0; r <= p.Size(); ++r) {
    const TSparseCoef c = r == 0 ? TSparseCoef{} : FValues->Rhs[r];
    double* b = Place(Col, r);
    for (int l = 0; l < FWidth; ++l) {
      b[l] = 0.0;
      b[FWidth + l] = c.Im1 + c.Im2 * FInvFk[l] * FInvFk[l];
    }
  }
  for (int e = 0; e < p.Entries(); ++e) {
    const TSparseCoef& c = FValues->Entries[e];
    if (c.Im1 == 0.0 && c.Im2 == 0.0) continue;
    double* b = Place(Col, p.EntryRow(e));
    const double* x = Place(XCol, p.EntryCol(e));
    for (int l = 0; l < FWidth; ++l) {
      const double d = c.Im1 + c.Im2 * FInvFk[l] * FInvFk[l];
      // minus j d x
      b[l] += d * x[FWidth + l];
      b[FWidth + l] -= d * x[l];
    }
  }
}

// The solutions of nodes 1 ... n back into the columns (node 0 is never written).
void TSparseFactor::CopySolution(int n, int Cols, const double* X, double* B) const {
  const std::size_t node = 2 * static_cast<std::size_t>(FWidth);
  for (int c = 0; c < Cols; ++c) {
    // The + 1 skips node 0, whose place in X the kernels leave unset; copying it would bring
    // uninitialised values into the columns.
    const std::size_t at = node * (static_cast<std::size_t>(c) * (n + 1) + 1);
    std::copy_n(X + at, node * n, B + at);
  }
}

// Solves columns First ... First + Cols - 1, which must lie within the count given to SetColumns.
// The kernel uses B as scratch and leaves its result in X, so the copy at the end is what puts the
// solutions where callers read them.
void TSparseFactor::RunSolve(bool Transposed, int First, int Cols) {
  if (Cols <= 0 || FCount == 0) return;
  const int n = FPattern->Size();
  double* b = FStore->B.Data + At(FWidth, n, First, 0);
  double* x = FStore->X.Data + At(FWidth, n, First, 0);
  const TKernelArgs args{.Pattern = FPattern,
                         .S = FStore->S.Data,
                         .Inv = FStore->Inv.Data,
                         .B = b,
                         .X = x,
                         .n = n,
                         .Cols = Cols};
  Run(FWidth, Transposed ? kjSolveTransposed : kjSolve, args);
  CopySolution(n, Cols, x, b);
}

void TSparseFactor::Solve(int First, int Cols) { RunSolve(false, First, Cols); }

void TSparseFactor::SolveTransposed(int First, int Cols) { RunSolve(true, First, Cols); }

// Undoes the row scaling of EntryOf for transposed solutions: the factored matrix is D A, so a
// solution y of its transpose belongs to A after multiplying component Row by this value. With p =
// 2 and fk = 0.5 it is 1 + 1j; for other rows it is 1.
std::complex<double> TSparseFactor::RowScale(int Row, int Lane) const {
  if (FPattern == nullptr || Row < 1 || Row > FPattern->Size() || !FPattern->FAmpRow[Row])
    return 1.0;
  // The amplifier's diagonal entry holds p in Im1, with 1 + Am in Re: take p from it.
  for (int e = 0; e < FPattern->Entries(); ++e) {
    if (FPattern->EntryRow(e) == Row && FPattern->EntryCol(e) == Row)
      return {1.0, FValues->Entries[e].Im1 * FFk[Lane]};
  }
  return 1.0;
}

}  // namespace tlm
