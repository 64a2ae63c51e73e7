/*
 * Solves a circuit's complex nodal equations at a batch of frequencies, one lane each, by a sparse
 * factorisation, and repeats any lane that fails with a dense real Householder system. Solve takes
 * its values from Load and leaves the voltages in FX and the slopes in FDX. SolveFurther builds on
 * what the last Solve left: its factor, its frequencies and its lane masks. Analysing a pattern
 * drops the loaded network, so Load has to follow it before the next Solve.
 */
#include "analysis/nodal_solver.h"

#include <atomic>
#include <cfenv>
#include <cmath>

#include "analysis/fp_flags.h"

namespace tlm {

namespace {

constexpr int InputCol = 0, SlopeCol = 1;

std::atomic<long> AllFallbacks{0};
// A count rather than a flag, so that scopes may nest or overlap between threads; the sparse path
// returns when the last one ends.
std::atomic<int> HouseholderOnly{0};

// Keeps the caller's fault flags, and only those: unlike TFlagScope it neither clears nor
// sets the whole environment at every call, which cost a tenth of a group of points; the
// inexact result is raised by nearly every operation and tested by nothing.
class TFaultFlagScope {
 public:
  TFaultFlagScope() : FBefore(std::fetestexcept(FaultFlags)) {}
  ~TFaultFlagScope() {
    // With overflow set before and only invalid set now, invalid is cleared and overflow, which
    // the fallback cleared, is raised again.
    const int now = std::fetestexcept(FaultFlags);
    if (now == FBefore) return;
    std::feclearexcept(now & ~FBefore);
    if (const int lost = FBefore & ~now) std::feraiseexcept(lost);
  }
  TFaultFlagScope(const TFaultFlagScope&) = delete;
  TFaultFlagScope& operator=(const TFaultFlagScope&) = delete;

 private:
  int FBefore;
};

}  // namespace

// Scratch for one dense system of 2n real unknowns: real parts at 1 ... n, imaginary parts at n +
// 1 ... 2n.
struct TNodalSolver::TWork {
  alignas(64) TSysMatrix M;
  alignas(64) TSysVector b, x, d, dx;
};

TNodalSolver::TNodalSolver() : FWork(std::make_unique<TWork>()) {}
TNodalSolver::~TNodalSolver() = default;

TNodalSolver::THouseholderOnly::THouseholderOnly() { HouseholderOnly.fetch_add(1); }
TNodalSolver::THouseholderOnly::~THouseholderOnly() { HouseholderOnly.fetch_sub(1); }

int TNodalSolver::Lanes() { return TSparseFactor::Lanes(); }

long TNodalSolver::TotalFallbacks() { return AllFallbacks.load(std::memory_order_relaxed); }

bool TNodalSolver::Prepare(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
                           const double* Freq, int Count) {
  FLoaded = false;
  FNet = nullptr;
  const TFaultFlagScope flags;
  return FPattern.Analyse(Circuit, Order, Net, Freq, Count);
}

void TNodalSolver::Load(const TNetwork& Net) {
  // Only the address is kept, so Net must outlive the solves. If the pattern does not take its
  // values, FLoaded is false and every point goes to the fallback.
  FNet = &Net;
  FN = Net.n;
  FLoaded = FPattern.Ready() && FPattern.Load(Net, FValues);
}

unsigned TNodalSolver::Solve(const double* f, int Count, bool WithSlope) {
  FSparseLanes = 0;
  if (FNet == nullptr || Count < 1 || Count > Lanes()) return 0;
  const TFaultFlagScope flags;
  // Each lane owns FN + 1 places: with FN = 5, node 3 of lane 2 is at 2 * 6 + 3 = 15. The solves
  // write from place 1 on, so the zero fill is what makes the reference node read 0.
  const std::size_t room = static_cast<std::size_t>(Lanes()) * (FN + 1);
  if (FX.size() != room) FX.assign(room, {});
  if (WithSlope && FDX.size() != room) FDX.assign(room, {});
  unsigned solved = 0;
  if (FLoaded && HouseholderOnly.load(std::memory_order_relaxed) == 0) {
    FSparseLanes = FFactor.Factor(FPattern, FValues, f, Count);
    if (FSparseLanes != 0) {
      FFactor.SetColumns(WithSlope ? 2 : 1);
      FFactor.SetInput(InputCol);
      FFactor.Solve(InputCol, 1);
      if (WithSlope) {
        FFactor.SetSlope(InputCol, SlopeCol);
        FFactor.Solve(SlopeCol, 1);
      }
      // A lane needs both columns finite; if only its slope is not, the whole point is solved
      // again below.
      FSparseLanes &= FFactor.FiniteLanes(InputCol);
      if (WithSlope) FSparseLanes &= FFactor.FiniteLanes(SlopeCol);
      for (int l = 0; l < Count; ++l) {
        if (!(FSparseLanes & (1u << l))) continue;
        for (int i = 1; i <= FN; ++i) {
          FX[l * (FN + 1) + i] = FFactor.Get(InputCol, i, l);
          // dx/dfk per kilohertz to per hertz.
          if (WithSlope) FDX[l * (FN + 1) + i] = FFactor.Get(SlopeCol, i, l) / 1000.0;
        }
      }
      solved = FSparseLanes;
    }
  }
  for (int l = 0; l < Count; ++l) {
    // Stored for solved lanes too, since SolveFurther may have to rebuild the system there. With
    // Count = 4 and solved = 1011 in binary, only lane 2 goes on to the fallback, and it is
    // counted even if that fails.
    FF[l] = f[l];
    if (solved & (1u << l)) continue;
    ++FFallbacks;
    AllFallbacks.fetch_add(1, std::memory_order_relaxed);
    if (SolveFallback(f[l], l, WithSlope)) solved |= 1u << l;
  }
  FSolved = solved;
  return solved;
}

unsigned TNodalSolver::SolveFurther(const std::vector<std::complex<double>>& Rhs) {
  const int count = FFactor.Count() > 0 && FSparseLanes != 0 ? FFactor.Count() : 0;
  const std::size_t room = static_cast<std::size_t>(Lanes()) * (FN + 1);
  if (FW.size() != room) FW.assign(room, {});
  if (FNet == nullptr || static_cast<int>(Rhs.size()) < FN + 1) return 0;
  const TFaultFlagScope flags;
  unsigned solved = 0;
  if (FSparseLanes != 0) {
    constexpr int further = 2;
    FFactor.SetColumns(further + 1);
    for (int i = 0; i <= FN; ++i)
      for (int l = 0; l < count; ++l) FFactor.Set(further, i, l, i == 0 ? 0.0 : Rhs[i]);
    FFactor.Solve(further, 1);
    const unsigned finite = FFactor.FiniteLanes(further);
    for (int l = 0; l < count; ++l) {
      // A lane whose further column is not finite is left to the dense loop below.
      if (!(FSparseLanes & finite & (1u << l))) continue;
      for (int i = 1; i <= FN; ++i) FW[l * (FN + 1) + i] = FFactor.Get(further, i, l);
      solved |= 1u << l;
    }
  }
  // The others as the sweep solves, each amplifier row divided by its scale again.
  const TNetwork& net = *FNet;
  const int n = net.n;
  TWork& w = *FWork;
  for (int l = 0; l < Lanes(); ++l) {
    if (!(FSolved & (1u << l)) || (solved & (1u << l))) continue;
    std::feclearexcept(FaultFlags);
    try {
      BuildSystem(net, FF[l], w.M, w.b);
    } catch (const EArithmeticFault&) {
      continue;
    }
    for (int r = 1; r <= n; ++r) {
      std::complex<double> b = Rhs[r];
      // Rhs is in the factor's terms, the dense row is not: at 2000 Hz with p = 0.5 the divisor is
      // 1 + j, and 1 becomes 0.5 - 0.5j.
      if (net.p[r] != 0.0) b /= std::complex<double>(1.0, FF[l] / 1000.0 * net.p[r]);
      w.b[r] = b.real();
      w.b[n + r] = b.imag();
    }
    if (!HouseholderSolve(2 * n, 2 * n, w.M, w.x, w.b, w.d) || std::fetestexcept(FaultFlags) != 0)
      continue;
    for (int i = 1; i <= n; ++i) FW[l * (FN + 1) + i] = {w.x[i], w.x[n + i]};
    solved |= 1u << l;
  }
  return solved;
}

// The point solved as the sweep solves it, and its slope with the same factor's equations.
bool TNodalSolver::SolveFallback(double f, int Lane, bool WithSlope) {
  std::feclearexcept(FaultFlags);
  const TNetwork& net = *FNet;
  const int n = net.n;
  TWork& w = *FWork;
  try {
    BuildSystem(net, f, w.M, w.b);
  } catch (const EArithmeticFault&) {
    return false;
  }
  if (!HouseholderSolve(2 * n, 2 * n, w.M, w.x, w.b, w.d)) return false;
  if (std::fetestexcept(FaultFlags) != 0) return false;
  std::complex<double>* x = FX.data() + static_cast<std::size_t>(Lane) * (FN + 1);
  for (int i = 1; i <= n; ++i) x[i] = {w.x[i], w.x[n + i]};
  if (!WithSlope) return true;
  // A dx/dfk = db/dfk - dA/dfk x. An amplifier row's derivative is that of (1 + j t) times the
  // row, divided by (1 + j t) again: at the solution the rest vanishes.
  const double fk = f / 1000.0;
  const double ifk2 = 1.0 / (fk * fk);
  for (int r = 1; r <= n; ++r) {
    std::complex<double> rhs;
    if (net.p[r] != 0.0) {
      rhs = std::complex<double>(0.0, -net.p[r]) * x[r] / std::complex<double>(1.0, fk * net.p[r]);
    } else {
      // A susceptance C fk - L / fk has the derivative C + L / fk^2: for C = 3, L = 4 and fk = 2
      // that is 4.
      rhs = {0.0, net.sC[r] + net.sL[r] * ifk2};
      for (int c = 1; c <= n; ++c) {
        const double dy = net.Cm[r][c] + net.Lm[r][c] * ifk2;
        if (dy != 0.0) rhs -= std::complex<double>(0.0, dy) * x[c];
      }
    }
    // Parked in w.dx because the next BuildSystem writes w.b.
    w.dx[r] = rhs.real();
    w.dx[n + r] = rhs.imag();
  }
  try {
    BuildSystem(net, f, w.M, w.b);
  } catch (const EArithmeticFault&) {
    return false;
  }
  for (int i = 1; i <= 2 * n; ++i) w.b[i] = w.dx[i];
  if (!HouseholderSolve(2 * n, 2 * n, w.M, w.dx, w.b, w.d)) return false;
  // x is already stored by now, but false keeps the lane out of the returned mask.
  if (std::fetestexcept(FaultFlags) != 0) return false;
  std::complex<double>* dx = FDX.data() + static_cast<std::size_t>(Lane) * (FN + 1);
  for (int i = 1; i <= n; ++i) dx[i] = std::complex<double>(w.dx[i], w.dx[n + i]) / 1000.0;
  return true;
}

}  // namespace tlm
