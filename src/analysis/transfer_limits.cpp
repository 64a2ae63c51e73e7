#include "analysis/transfer_limits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>

#include "analysis/fp_flags.h"
#include "analysis/pencil.h"

namespace tlm {

namespace {

using pencil::TMatrix;
constexpr double kEps = std::numeric_limits<double>::epsilon();

// A magnitude far beyond a double's range, as the product of up to some 75 entries of a
// pencil scaled by powers of two can be: Mantissa · 2^Exponent.
struct TMagnitude {
  double Mantissa = 1.0;
  long Exponent = 0;
  void Times(double x) {
    int e = 0;
    Mantissa = std::frexp(Mantissa * std::fabs(x), &e);
    Exponent += e;
  }
  void Times(const TMagnitude& m) {
    Times(m.Mantissa);
    Exponent += m.Exponent;
  }
};

double Ratio(const TMagnitude& a, const TMagnitude& b) {
  const long e = std::clamp<long>(a.Exponent - b.Exponent, INT_MIN / 2, INT_MAX / 2);
  return std::ldexp(a.Mantissa / b.Mantissa, static_cast<int>(e));
}

// Gaussian elimination with complete pivoting of the Rows × Cols matrix M (row-major) while
// the largest entry left is above Floor; returns the steps taken, the rank. Rows and columns
// are exchanged in place, RowOf and ColOf name the original one at each place; M ends with
// the multipliers below the diagonal of the steps' columns and U on and above it. The largest
// entry of each row is kept, so that a step looks again only at the rows it changed: the
// pencils' rows are sparse.
int Eliminate(std::vector<double>& M, int Rows, int Cols, double Floor, std::vector<int>& RowOf,
              std::vector<int>& ColOf) {
  RowOf.resize(Rows);
  ColOf.resize(Cols);
  std::iota(RowOf.begin(), RowOf.end(), 0);
  std::iota(ColOf.begin(), ColOf.end(), 0);
  auto at = [&](int i, int j) -> double& { return M[static_cast<std::size_t>(i) * Cols + j]; };
  std::vector<double> rowMax(Rows);
  std::vector<int> rowArg(Rows);
  auto rescan = [&](int i, int from) {
    double best = 0.0;
    int arg = from;
    for (int j = from; j < Cols; ++j) {
      if (std::fabs(at(i, j)) > best) {
        best = std::fabs(at(i, j));
        arg = j;
      }
    }
    rowMax[i] = best;
    rowArg[i] = arg;
  };
  for (int i = 0; i < Rows; ++i) rescan(i, 0);
  const int steps = std::min(Rows, Cols);
  for (int k = 0; k < steps; ++k) {
    int pi = k;
    for (int i = k + 1; i < Rows; ++i)
      if (rowMax[i] > rowMax[pi]) pi = i;
    if (!(rowMax[pi] > Floor)) return k;
    const int pj = rowArg[pi];
    if (pi != k) {
      for (int j = 0; j < Cols; ++j) std::swap(at(k, j), at(pi, j));
      std::swap(RowOf[k], RowOf[pi]);
      std::swap(rowMax[k], rowMax[pi]);
      std::swap(rowArg[k], rowArg[pi]);
    }
    if (pj != k) {
      for (int i = 0; i < Rows; ++i) std::swap(at(i, k), at(i, pj));
      std::swap(ColOf[k], ColOf[pj]);
      for (int i = k + 1; i < Rows; ++i) {
        if (rowArg[i] == k) {
          rowArg[i] = pj;
        } else if (rowArg[i] == pj) {
          rowArg[i] = k;
        }
      }
    }
    const double pivot = at(k, k);
    for (int i = k + 1; i < Rows; ++i) {
      double& l = at(i, k);
      if (l != 0.0) {
        l /= pivot;
        for (int j = k + 1; j < Cols; ++j) at(i, j) -= l * at(k, j);
      } else if (rowArg[i] != k) {
        continue;
      }
      rescan(i, k + 1);
    }
  }
  return steps;
}

// Removes from the leading Size × Size block of the pencil X − λY the eigenvalues at which Y
// is singular, with the tolerance of the poles' staircase (analysis/polezero.cpp) but by
// elimination instead of orthogonal steps: the rows that Y lacks (complete pivoting) combine
// into constraints of X alone, which give as many unknowns in terms of the others; putting
// them in leaves a smaller pencil (a Schur complement). Repeats until Y is regular. Then
// det(X − λY) = ± Factor · det of what is left, and Det is |det| of its Y. False for a
// singular pencil.
bool Deflate(TMatrix& X, TMatrix& Y, int& Size, TMagnitude& Factor, TMagnitude& Det) {
  std::vector<double> w, z, k, solved, xs, ys;
  std::vector<int> rowOf, colOf, kRowOf, kColOf;
  for (;;) {
    const int n = Size;
    Det = {};
    if (n == 0) return true;
    const double floor = 16 * n * kEps * std::max(pencil::MaxAbs(X, n), pencil::MaxAbs(Y, n));
    w.resize(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) w[static_cast<std::size_t>(i) * n + j] = Y(i, j);
    const int rank = Eliminate(w, n, n, floor, rowOf, colOf);
    if (rank == n) {
      for (int i = 0; i < n; ++i) Det.Times(w[static_cast<std::size_t>(i) * n + i]);
      return true;
    }
    const int c = n - rank;
    // The rows left are Y's in terms of the pivot rows: L21 = Z L11, Z the combinations that
    // take Y out of them.
    z.assign(static_cast<std::size_t>(c) * rank, 0.0);
    for (int a = 0; a < c; ++a) {
      const double* l = &w[static_cast<std::size_t>(rank + a) * n];
      double* za = z.data() + static_cast<std::size_t>(a) * rank;
      for (int j = rank - 1; j >= 0; --j) {
        double v = l[j];
        for (int i = j + 1; i < rank; ++i) v -= za[i] * w[static_cast<std::size_t>(i) * n + j];
        za[j] = v;
      }
    }
    k.resize(static_cast<std::size_t>(c) * n);
    for (int a = 0; a < c; ++a) {
      const double* za = z.data() + static_cast<std::size_t>(a) * rank;
      double* ka = &k[static_cast<std::size_t>(a) * n];
      for (int col = 0; col < n; ++col) ka[col] = X(rowOf[rank + a], col);
      for (int j = 0; j < rank; ++j) {
        if (za[j] == 0.0) continue;
        for (int col = 0; col < n; ++col) ka[col] -= za[j] * X(rowOf[j], col);
      }
    }
    if (Eliminate(k, c, n, floor, kRowOf, kColOf) < c) return false;
    for (int a = 0; a < c; ++a) Factor.Times(k[static_cast<std::size_t>(a) * n + a]);
    // The constraints give the unknowns kColOf[0 ... c) as -solved times the others.
    const int m = rank;
    solved.resize(static_cast<std::size_t>(c) * m);
    for (int j = 0; j < m; ++j) {
      for (int a = c - 1; a >= 0; --a) {
        const double* u = &k[static_cast<std::size_t>(a) * n];
        double v = u[c + j];
        for (int b = a + 1; b < c; ++b) v -= u[b] * solved[static_cast<std::size_t>(b) * m + j];
        solved[static_cast<std::size_t>(a) * m + j] = v / u[a];
      }
    }
    xs.resize(static_cast<std::size_t>(m) * m);
    ys.resize(static_cast<std::size_t>(m) * m);
    for (int j = 0; j < m; ++j) {
      const int col = kColOf[c + j];
      double* xj = &xs[static_cast<std::size_t>(j) * m];
      double* yj = &ys[static_cast<std::size_t>(j) * m];
      for (int i = 0; i < m; ++i) {
        xj[i] = X(rowOf[i], col);
        yj[i] = Y(rowOf[i], col);
      }
      for (int a = 0; a < c; ++a) {
        const double s = solved[static_cast<std::size_t>(a) * m + j];
        if (s == 0.0) continue;
        for (int i = 0; i < m; ++i) {
          xj[i] -= X(rowOf[i], kColOf[a]) * s;
          yj[i] -= Y(rowOf[i], kColOf[a]) * s;
        }
      }
    }
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < m; ++i) {
        X(i, j) = xs[i + static_cast<std::size_t>(j) * m];
        Y(i, j) = ys[i + static_cast<std::size_t>(j) * m];
      }
    }
    Size = m;
  }
}

// The ends of det(A − sB) = Lead s^Degree + ... + Low s^Order, in magnitude.
struct TEnds {
  bool Regular = true;  // false: the determinant vanishes for every s
  int Degree = 0, Order = 0;
  TMagnitude Lead, Low;
};

// Multiplies the ends of one block into e; false where the block is singular.
bool BlockEnds(TMatrix& X, TMatrix& Y, TEnds& e) {
  if (X.Size() == 1) {
    // Exact, as for the poles: a constant, a term in s alone, or a root a / y.
    const double a = X(0, 0), y = Y(0, 0);
    e.Lead.Times(y == 0.0 ? a : y);
    e.Low.Times(a == 0.0 ? y : a);
    e.Degree += y != 0.0;
    e.Order += a == 0.0;
    return true;
  }
  const pencil::TBalance balance = pencil::Balance(X, Y);
  pencil::ApplyBalance(balance, X, Y);
  // X − λY = D_r^-1 (X_b − μ Y_b) D_c^-1 with λ = 2^t μ.
  long unscale = 0;
  for (int r : balance.Row) unscale -= r;
  for (int c : balance.Col) unscale -= c;
  int size = X.Size();
  TMagnitude factor, detY, factorAt0, detX;
  if (!Deflate(X, Y, size, factor, detY)) return false;
  const int finite = size;
  // The eigenvalues at 0 are the infinite ones of Y − μX.
  if (!Deflate(Y, X, size, factorAt0, detX)) return false;
  const int atZero = finite - size;
  TMagnitude lead = factor, low = factor;
  lead.Times(detY);
  low.Times(factorAt0);
  low.Times(detX);
  lead.Exponent += unscale - static_cast<long>(balance.Lambda) * finite;
  low.Exponent += unscale - static_cast<long>(balance.Lambda) * atZero;
  e.Degree += finite;
  e.Order += atZero;
  e.Lead.Times(lead);
  e.Low.Times(low);
  return true;
}

// Block by block as the poles are found, each balanced alike, so that the powers of s counted
// here are the poles and zeros counted there: Degree the finite ones, Order those at 0.
TEnds Ends(const TMatrix& A, const TMatrix& B) {
  TEnds e;
  if (!pencil::EachBlock(A, B,
                         [&](TMatrix& X, TMatrix& Y) { return e.Regular = BlockEnds(X, Y, e); }))
    e.Regular = false;
  return e;
}

}  // namespace

std::optional<std::vector<TTransferLimits>> VariantLimits(const TCircuit& Circuit, int Variant) {
  const TFlagScope flags;
  const pencil::TVariantPencil V = pencil::VariantPencil(Circuit, Variant);
  const TEnds d = Ends(V.A, V.P.C);
  if (!d.Regular) return std::nullopt;
  std::vector<TTransferLimits> all;
  for (std::size_t k = 0; k < V.P.Outputs.size(); ++k) {
    TMatrix An, Bn;
    pencil::OutputPencil(V, static_cast<int>(k), An, Bn);
    const TEnds e = Ends(An, Bn);
    TTransferLimits& l = all.emplace_back();
    if (!e.Regular) {
      // H vanishes at every frequency.
      l.DcGain = l.HighFreqGain = 0.0;
      continue;
    }
    const int degree = e.Degree - d.Degree;
    l.HighFreqSlope = 20 * degree;
    if (degree < 0) l.HighFreqGain = 0.0;
    if (degree == 0) l.HighFreqGain = Ratio(e.Lead, d.Lead);
    if (e.Order > d.Order) l.DcGain = 0.0;
    if (e.Order == d.Order) l.DcGain = Ratio(e.Low, d.Low);
  }
  return all;
}

}  // namespace tlm
