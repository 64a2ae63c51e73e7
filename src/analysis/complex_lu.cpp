/*
 * Factors a matrix in place into L and U with row swaps, then solves by substitution with those
 * factors. Factor must have returned true before either solve, since both divide by the diagonal
 * of U. They leave the factors unchanged, so one factoring serves many right-hand sides.
 */
#include "analysis/complex_lu.h"

#include <cmath>
#include <utility>

namespace tlm {

namespace {

// Ranks pivots without the square root of a true magnitude; it is 0 only when both parts are.
double Size1(std::complex<double> z) { return std::fabs(z.real()) + std::fabs(z.imag()); }

}  // namespace

bool TComplexLu::Factor(int n, std::vector<TComplex> A) {
  FSize = n;
  FLu = std::move(A);
  FPivot.assign(n, 0);
  auto at = [&](int r, int c) -> TComplex& { return FLu[static_cast<std::size_t>(r) * n + c]; };
  for (int k = 0; k < n; ++k) {
    int best = k;
    for (int r = k + 1; r < n; ++r)
      if (Size1(at(r, k)) > Size1(at(best, k))) best = r;
    FPivot[k] = best;
    if (at(best, k) == TComplex{}) return false;
    // Whole rows are swapped, including the multipliers already stored on the left, so Solve can
    // make all swaps before it substitutes.
    if (best != k)
      for (int c = 0; c < n; ++c) std::swap(at(k, c), at(best, c));
    const TComplex inverse = 1.0 / at(k, k);
    for (int r = k + 1; r < n; ++r) {
      const TComplex l = at(r, k) * inverse;
      at(r, k) = l;
      if (l == TComplex{}) continue;
      for (int c = k + 1; c < n; ++c) at(r, c) -= l * at(k, c);
    }
  }
  return true;
}

void TComplexLu::Solve(std::vector<TComplex>& b) const {
  const int n = FSize;
  auto at = [&](int r, int c) { return FLu[static_cast<std::size_t>(r) * n + c]; };
  for (int k = 0; k < n; ++k) std::swap(b[k], b[FPivot[k]]);
  for (int r = 1; r < n; ++r)
    for (int c = 0; c < r; ++c) b[r] -= at(r, c) * b[c];
  for (int r = n - 1; r >= 0; --r) {
    for (int c = r + 1; c < n; ++c) b[r] -= at(r, c) * b[c];
    b[r] /= at(r, r);
  }
}

void TComplexLu::SolveTransposed(std::vector<TComplex>& b) const {
  // P A = L U, so A^T = U^T L^T P: U^T z = b, L^T w = z, x = P^T w.
  const int n = FSize;
  auto at = [&](int r, int c) { return FLu[static_cast<std::size_t>(r) * n + c]; };
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < r; ++c) b[r] -= at(c, r) * b[c];
    b[r] /= at(r, r);
  }
  for (int r = n - 1; r >= 0; --r)
    for (int c = r + 1; c < n; ++c) b[r] -= at(c, r) * b[c];
  // The swaps are undone last and in reverse order, which applies the transpose of P.
  for (int k = n - 1; k >= 0; --k) std::swap(b[k], b[FPivot[k]]);
}

}  // namespace tlm
