#include "analysis/run_sweep.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace tlm {

namespace {

constexpr int FaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

bool AllFinite(const TFreqArr& a) {
  return std::all_of(a.begin(), a.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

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
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  std::fexcept_t flags{};
  std::fegetexceptflag(&flags, FaultFlags);
  std::feclearexcept(FaultFlags);
  bool ok = true;
  try {
    StampCircuit(Circuit, FOrder, *FNet);
  } catch (const EArithmeticFault&) {
    ok = false;
  }
  ok = ok && std::fetestexcept(FaultFlags) == 0;
  if (ok) {
    FSolver.Load(*FNet);
    const int lanes = TNodalSolver::Lanes();
    for (int i0 = 0; ok && i0 <= NPkt; i0 += lanes) {
      const int count = std::min(lanes, NPkt + 1 - i0);
      ok = FSolver.Solve(&FFreq[i0], count) == (1u << count) - 1;
      for (int l = 0; ok && l < count; ++l) {
        for (int k = 1; k <= outputs; ++k) {
          const std::complex<double> h = FSolver.X(FOrder.IndexOf(Circuit.OutNodes[k]), l);
          Run.Real[k].Data[i0 + l] = h.real();
          Run.Imag[k].Data[i0 + l] = h.imag();
        }
      }
    }
  }
  for (int k = 1; ok && k <= outputs; ++k) {
    AmplitudeAndPhase(Run.Real[k].Data, Run.Imag[k].Data, Run.Ampl[k].Data, Run.Phase[k].Data);
    ok = AllFinite(Run.Real[k].Data) && AllFinite(Run.Imag[k].Data) &&
         AllFinite(Run.Ampl[k].Data) && AllFinite(Run.Phase[k].Data);
  }
  std::fesetexceptflag(&flags, FaultFlags);
  if (!ok) return;
  Run.Freq = FFreq;
  Run.Reached = NPkt + 1;
  Run.Solved = true;
}

}  // namespace tlm
