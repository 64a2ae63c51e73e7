#pragma once
// A square complex system factored once and then solved for several right-hand sides, with
// the matrix or with its transpose (the adjoint's solve): LU with partial pivoting. The
// sensitivities reach the network's equations only through this class.
#include <complex>
#include <vector>

namespace tlm {

class TComplexLu {
 public:
  using TComplex = std::complex<double>;

  // A holds n x n entries row by row. False when a pivot is exactly 0 (a column without any
  // entry left); nearly singular systems are factored without complaint.
  bool Factor(int n, std::vector<TComplex> A);
  int Size() const { return FSize; }
  // A x = b, in place; b has Size() entries.
  void Solve(std::vector<TComplex>& b) const;
  // A^T x = b, in place.
  void SolveTransposed(std::vector<TComplex>& b) const;

 private:
  int FSize = 0;
  std::vector<TComplex> FLu;  // L below the diagonal (unit diagonal), U on and above
  std::vector<int> FPivot;    // the row swapped with row k at step k
};

}  // namespace tlm
