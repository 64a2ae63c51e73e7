#pragma once
// The sparse factorisation with the sweep's Householder solve behind it: solutions of one
// circuit's network, in any of its variants or with any values, at many frequencies. A point
// whose pivot fails its check, or whose sparse result is not finite, is solved by the
// Householder solve instead; such points are counted.
#include <complex>
#include <vector>

#include "analysis/sparse_lu.h"

namespace tlm {

class TNodalSolver {
 public:
  // While one lives, every solver of the process solves by the Householder solve alone
  // (counted as fallbacks): the computations as the sweep's solver gives them, to compare.
  class THouseholderOnly {
   public:
    THouseholderOnly();
    ~THouseholderOnly();
    THouseholderOnly(const THouseholderOnly&) = delete;
    THouseholderOnly& operator=(const THouseholderOnly&) = delete;
  };

  TNodalSolver();
  ~TNodalSolver();
  TNodalSolver(const TNodalSolver&) = delete;
  TNodalSolver& operator=(const TNodalSolver&) = delete;

  // Frequencies solved together by one call: TSparseFactor::Lanes().
  static int Lanes();

  // Works out the pivot order of a checked circuit from Net (its stamped values) at the
  // frequencies Freq[0 ... Count - 1] in hertz that the solutions will be wanted near. False when
  // the sparse factorisation has no order for it; every point is then a fallback.
  bool Prepare(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
               const double* Freq, int Count);
  // The same with a pattern worked out before, for solvers on several threads.
  void Prepare(const TSparsePattern& Pattern) { FPattern = Pattern; }
  const TSparsePattern& Pattern() const { return FPattern; }

  // The network of the solves that follow, a variant or run of the prepared circuit; it must
  // stay unchanged while they run.
  void Load(const TNetwork& Net);

  // Solves at f[0 ... Count - 1] hertz (1 <= Count <= Lanes()) with the input node held at 1,
  // and with WithSlope also for the derivative by the frequency. Returns the lanes solved
  // (bit l); a lane not solved is a point that the Householder solve cannot solve either (a
  // column of zero norm) or whose arithmetic faults. The caller's fault flags (division by
  // zero, invalid operation, overflow) are left as they were.
  unsigned Solve(const double* f, int Count, bool WithSlope = false);
  // V(Node) / V(input) at lane Lane of the last Solve; 0 for node 0 (the reference).
  std::complex<double> X(int Node, int Lane) const {
    return FX[static_cast<std::size_t>(Lane) * (FN + 1) + Node];
  }
  // d X / df per hertz, after a Solve WithSlope.
  std::complex<double> Slope(int Node, int Lane) const {
    return FDX[static_cast<std::size_t>(Lane) * (FN + 1) + Node];
  }

  // After Solve: A w = r for a further right-hand side r at the nodes 1 ... n (index 0 unused),
  // the same at every lane, in the factor's terms (an amplifier output's row multiplied by
  // TSparseFactor::RowScale). Lanes that Solve solved by the fallback are solved by it here too.
  // Returns the lanes solved; the solution of lane l is W(node, l).
  unsigned SolveFurther(const std::vector<std::complex<double>>& Rhs);
  std::complex<double> W(int Node, int Lane) const {
    return FW[static_cast<std::size_t>(Lane) * (FN + 1) + Node];
  }

  // The factorisation of the last Solve, for further right-hand sides (lanes that were solved
  // by the fallback, or not at all, are not usable there).
  TSparseFactor& Factor() { return FFactor; }
  unsigned SparseLanes() const { return FSparseLanes; }

  long Fallbacks() const { return FFallbacks; }
  // The fallbacks of every solver of the process so far.
  static long TotalFallbacks();

 private:
  bool SolveFallback(double f, int Lane, bool WithSlope);

  TSparsePattern FPattern;
  TSparseFactor FFactor;
  TSparseValues FValues;
  bool FLoaded = false;
  const TNetwork* FNet = nullptr;
  int FN = 0;
  unsigned FSparseLanes = 0;
  std::vector<std::complex<double>> FX, FDX, FW;
  double FF[SparseMaxLanes] = {};  // the frequencies of the last Solve
  unsigned FSolved = 0;
  long FFallbacks = 0;
  struct TWork;
  std::unique_ptr<TWork> FWork;
};

}  // namespace tlm
