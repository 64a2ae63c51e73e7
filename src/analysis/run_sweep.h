#pragma once
// Sweeps of many runs of one circuit with deviated values (the tolerance band's) through the
// sparse solver: the pivot order is worked out once, on the nominal values, and every run is
// solved with it. A run comes out as SweepCircuit would give it, to the solvers' rounding.
#include <memory>

#include "analysis/nodal_solver.h"
#include "analysis/sweep.h"

namespace tlm {

class TRunSweeper {
 public:
  // For a checked circuit whose nominal network (Net, stamped) was swept over Freq, every point
  // of it solved.
  TRunSweeper(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
              const TFreqArr& Freq);
  ~TRunSweeper();
  TRunSweeper(const TRunSweeper&) = delete;
  TRunSweeper& operator=(const TRunSweeper&) = delete;

  // Stamps Circuit, a run of the prepared circuit (the same components with other values), and
  // sweeps it into Run: frequencies and curves of outputs 1 ... ONodeCount (their ranges are
  // left as they were: no run needs them). Solved is false, with the curves not usable, when a
  // value or a point faults or cannot be solved.
  void Sweep(const TCircuit& Circuit, TVariantRun& Run);

  long Fallbacks() const { return FSolver.Fallbacks(); }

 private:
  const TNodeOrder& FOrder;
  const TFreqArr& FFreq;
  std::unique_ptr<TNetwork> FNet;
  TNodalSolver FSolver;
};

}  // namespace tlm
