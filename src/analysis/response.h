#pragma once
// The exact response of one variant at frequencies of the caller's choosing, with its
// derivative, for the measurements and the group delay that refine beyond the sweep's points.
#include <complex>
#include <memory>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/nodal_solver.h"
#include "analysis/solver.h"

namespace tlm {

using TComplex = std::complex<double>;

// Solved by the sparse solver, with the pivot order chosen for the frequencies the caller names
// (else for the default axis); a point the sparse factorisation cannot take is solved by the
// Householder solve, as the sweep solves it.
class TPointSolver {
 public:
  // Variant 0 is the fixed value, v > 0 the variable value v. The circuit must pass
  // CheckCircuit; otherwise (or for a variant it does not have) Valid() is false. Near, when
  // given, are the Count frequencies the solutions will be wanted at or between.
  TPointSolver(const TCircuit& Circuit, int Variant, const double* Near = nullptr, int Count = 0);
  ~TPointSolver();
  TPointSolver(const TPointSolver&) = delete;
  TPointSolver& operator=(const TPointSolver&) = delete;

  bool Valid() const { return FValid; }
  int Outputs() const { return FOutputs; }

  // H of every output (places 1 ... Outputs()) at f hertz and, when Slope is given, dH/df per
  // hertz. False when the network cannot be solved there or the arithmetic faults; the
  // caller's floating-point flags are left as they were.
  bool Solve(double f, std::vector<TComplex>& H, std::vector<TComplex>* Slope = nullptr);

  // Frequencies solved together by SolveLanes.
  static int Lanes();
  // H (and with WithSlope dH/df) at f[0 ... Count - 1], 1 <= Count <= Lanes(): the lanes (bit
  // l) where Solve would succeed, with their values in LaneH and LaneSlope.
  unsigned SolveLanes(const double* f, int Count, bool WithSlope);
  TComplex LaneH(int Output, int Lane) const;
  TComplex LaneSlope(int Output, int Lane) const;

 private:
  bool FValid = false;
  int FOutputs = 0;
  TNodeOrder FOrder;
  std::vector<int> FIndex;  // equation index of each output
  std::unique_ptr<TNetwork> FNet;
  std::unique_ptr<TNodalSolver> FSolver;
};

// Variants whose measurements or group delay are worked out side by side at most.
inline constexpr unsigned PointSolverThreads = 4;

// Which variants a calculation solved (index v); an empty list means all of them.
using TSolvedVariants = std::vector<bool>;
bool IsSolved(const TSolvedVariants& Solved, int Variant);

}  // namespace tlm
