/*
 * Sweeps circuits that share one structure but differ in values, reusing one pivot order and one
 * network buffer. Each Sweep restamps the buffer, solves the frequencies in batches, replaces a
 * point at 0 Hz by its limit, then derives amplitude and phase. Because the buffer and solver are
 * shared between calls, one sweeper can handle only one run at a time.
 */
#include "analysis/run_sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "analysis/fp_flags.h"
#include "analysis/zero_hz.h"

namespace tlm {

// Order and Freq are kept by reference and must outlive the sweeper; Net is used here to prepare
// the solver.
TRunSweeper::TRunSweeper(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
                         const TFreqArr& Freq)
    : FOrder(Order), FFreq(Freq), FNet(std::make_unique<TNetwork>()) {
  FSolver.Prepare(Circuit, Order, Net, Freq.data(), NPkt + 1);
}

TRunSweeper::~TRunSweeper() = default;

void TRunSweeper::Sweep(const TCircuit& Circuit, TVariantRun& Run) {
  Run.Solved = false;
  Run.Faulted = false;
  Run.Reached = 0;
  Run.MissingPoint = -1;
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  const TFlagScope flags;
  bool ok = true;
  try {
    StampCircuit(Circuit, FOrder, *FNet);
  } catch (const EArithmeticFault&) {
    ok = false;
  }
  ok = ok && !TFlagScope::Faulted();
  auto store = [&](int i, int k, std::complex<double> h) {
    Run.Real[k].Data[i] = h.real();
    Run.Imag[k].Data[i] = h.imag();
  };
  if (ok) {
    FSolver.Load(*FNet);
    const int lanes = TNodalSolver::Lanes();
    for (int i0 = 0; ok && i0 <= NPkt; i0 += lanes) {
      const int count = std::min(lanes, NPkt + 1 - i0);
      // A point at 0 Hz is the limit f -> 0, as the sweep takes it; its lane solves a
      // neighbour instead.
      double f[SparseMaxLanes];
      int zero = -1;
      for (int l = 0; l < count; ++l) {
        f[l] = FFreq[i0 + l];
        if (f[l] == 0.0) zero = l;
      }
      // The neighbour is the point before, or point 1 when 0 Hz is point 0. It keeps the lane
      // solvable, so the full mask can still be demanded below.
      if (zero >= 0) f[zero] = FFreq[i0 + zero > 0 ? i0 + zero - 1 : 1];
      ok = FSolver.Solve(f, count) == (1u << count) - 1;
      for (int l = 0; ok && l < count; ++l)
        for (int k = 1; k <= outputs; ++k)
          store(i0 + l, k, FSolver.X(FOrder.IndexOf(Circuit.OutNodes[k]), l));
      // This must follow the loop above, which stored the neighbour's values at this point; they
      // are overwritten here.
      if (ok && zero >= 0) {
        std::array<double, MaxOutNodes + 1> re{};
        if (!SolveAtZeroHz(Circuit, FOrder, re)) {
          re.fill(std::numeric_limits<double>::quiet_NaN());
          Run.MissingPoint = i0 + zero;
        }
        // The limit is real; a point without one is NaN throughout.
        for (int k = 1; k <= outputs; ++k)
          store(i0 + zero, k, {re[k], Run.MissingPoint >= 0 ? re[k] : 0.0});
        ok = !TFlagScope::Faulted();
      }
    }
  }
  for (int k = 1; ok && k <= outputs; ++k) {
    AmplitudeAndPhase(Run.Real[k].Data, Run.Imag[k].Data, Run.Ampl[k].Data, Run.Phase[k].Data);
    for (int i = 0; ok && i <= NPkt; ++i) {
      // The missing point holds NaN on purpose, so it is exempt from the test that fails the run
      // elsewhere.
      ok = i == Run.MissingPoint ||
           (std::isfinite(Run.Real[k].Data[i]) && std::isfinite(Run.Imag[k].Data[i]) &&
            std::isfinite(Run.Ampl[k].Data[i]) && std::isfinite(Run.Phase[k].Data[i]));
    }
  }
  // Solved and Reached still hold the values reset at the start, which marks the run as failed.
  if (!ok) return;
  Run.Freq = FFreq;
  Run.Reached = NPkt + 1;
  Run.Solved = true;
}

}  // namespace tlm
