#include "analysis/polezero.h"

// LAPACK's C interface with std::complex for its complex numbers.
#include <complex>
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "analysis/fp_flags.h"
#include "analysis/shared_work.h"
#include "analysis/solver.h"
#include "env/faults.h"

namespace tlm {

namespace {

using TComplexVector = std::vector<std::complex<double>>;
constexpr double kEps = std::numeric_limits<double>::epsilon();

// A square matrix in LAPACK's column-major order.
class TMatrix {
 public:
  explicit TMatrix(int Size = 0) : FSize(Size), FData(static_cast<std::size_t>(Size) * Size) {}
  int Size() const { return FSize; }
  double& operator()(int i, int j) { return FData[i + static_cast<std::size_t>(j) * FSize]; }
  double operator()(int i, int j) const { return FData[i + static_cast<std::size_t>(j) * FSize]; }
  double* Data() { return FData.data(); }

 private:
  int FSize;
  std::vector<double> FData;
};

// The nodal equations of one variant as P(s) x + w(s) V(input) = 0 with P = G + sC and
// w = Gin + s Cin, in siemens, farads and henries, s in rad/s. The unknowns are the free
// nodes' voltages (equation indexes 1 ... n as 0 ... n - 1), then the currents of the
// inductors that touch a free node. A node's row is its current balance, an amplifier
// output's row (1 + s/ωg) V(out) = A (V(+) − V(−)), an inductor's row s L I = V(a) − V(b).
struct TCircuitPencil {
  TMatrix G, C;
  std::vector<double> Gin, Cin;
  std::vector<int> Outputs;  // unknown of each output, in the circuit's order
};

TCircuitPencil BuildPencil(const TCircuit& Circuit, const TNodeOrder& Order) {
  const int n = std::max(Order.n, 0);
  const int s = Order.N;
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  auto isFree = [n](int i) { return i >= 1 && i <= n; };
  int currents = 0;
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    const int i = Order.IndexOf(p.KnP), j = Order.IndexOf(p.KnN);
    if (p.Typ == ptL && i != j && (isFree(i) || isFree(j))) ++currents;
  }
  const int size = n + currents;
  TCircuitPencil P{
      TMatrix(size), TMatrix(size), std::vector<double>(size), std::vector<double>(size), {}};
  // Adds y between equation indexes i and j to the matrix M and the input column w.
  auto stamp = [&](TMatrix& M, std::vector<double>& w, int i, int j, double y) {
    if (isFree(i)) M(i - 1, i - 1) += y;
    if (isFree(j)) M(j - 1, j - 1) += y;
    if (isFree(i) && isFree(j)) {
      M(i - 1, j - 1) -= y;
      M(j - 1, i - 1) -= y;
    }
    if (isFree(i) && j == s) w[i - 1] -= y;
    if (isFree(j) && i == s) w[j - 1] -= y;
  };
  int current = n;
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    const int i = Order.IndexOf(p.KnP), j = Order.IndexOf(p.KnN);
    if (p.Typ == ptOP || i == j) continue;
    if (p.Typ == ptR) stamp(P.G, P.Gin, i, j, 1.0 / p.Value);
    if (p.Typ == ptC) stamp(P.C, P.Cin, i, j, p.Value);
    if (p.Typ != ptL || !(isFree(i) || isFree(j))) continue;
    const int k = current++;
    // The current flows from pin 1 to pin 2: it leaves node i and enters node j.
    P.C(k, k) = p.Value;
    auto pin = [&](int node, double sign) {
      if (isFree(node)) {
        P.G(node - 1, k) += sign;
        P.G(k, node - 1) -= sign;
      } else if (node == s) {
        P.Gin[k] -= sign;
      }
    };
    pin(i, 1.0);
    pin(j, -1.0);
  }
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    const int k = Order.IndexOf(p.KnO);
    if (p.Typ != ptOP || !isFree(k)) continue;
    // The amplifier supplies whatever current its output node needs.
    for (int c = 0; c < size; ++c) P.G(k - 1, c) = P.C(k - 1, c) = 0.0;
    P.Gin[k - 1] = P.Cin[k - 1] = 0.0;
    P.G(k - 1, k - 1) = 1.0;
    P.C(k - 1, k - 1) = 1.0 / (2 * std::numbers::pi * p.Freq);
    auto input = [&](int node, double gain) {
      if (isFree(node)) {
        P.G(k - 1, node - 1) -= gain;
      } else if (node == s) {
        P.Gin[k - 1] -= gain;
      }
    };
    input(Order.IndexOf(p.KnP), p.Value);
    input(Order.IndexOf(p.KnN), -p.Value);
  }
  for (int k = 1; k <= Circuit.ONodeCount; ++k)
    P.Outputs.push_back(Order.IndexOf(Circuit.OutNodes[k]) - 1);
  return P;
}

// Powers of two for the rows, the columns and the eigenvalue of the pencil A − λB that bring
// the magnitudes of all entries near 1: the least-squares fit of their logarithms (as LAPACK's
// balancing does for the rows and columns), with λ = 2^t μ. Components from 1 Hz to 1 GHz and
// amplifier gains of 10^7 then meet in one pencil without losing the small ones.
struct TBalance {
  std::vector<int> Row, Col;
  int Lambda = 0;
};

TBalance Balance(const TMatrix& A, const TMatrix& B) {
  const int n = A.Size();
  std::vector<double> r(n), c(n);
  struct TEntry {
    int i, j;
    double Log;
    bool InB;
  };
  std::vector<TEntry> entries;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      if (A(i, j) != 0.0) entries.push_back({i, j, std::log2(std::fabs(A(i, j))), false});
      if (B(i, j) != 0.0) entries.push_back({i, j, std::log2(std::fabs(B(i, j))), true});
    }
  }
  double t = 0.0;
  std::vector<double> sum(n), cnt(n);
  for (int sweep = 0; sweep < 30; ++sweep) {
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(cnt.begin(), cnt.end(), 0.0);
    for (const TEntry& e : entries) {
      sum[e.i] += e.Log + c[e.j] + (e.InB ? t : 0.0);
      cnt[e.i] += 1;
    }
    for (int i = 0; i < n; ++i) r[i] = cnt[i] > 0 ? -sum[i] / cnt[i] : 0.0;
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(cnt.begin(), cnt.end(), 0.0);
    for (const TEntry& e : entries) {
      sum[e.j] += e.Log + r[e.i] + (e.InB ? t : 0.0);
      cnt[e.j] += 1;
    }
    for (int j = 0; j < n; ++j) c[j] = cnt[j] > 0 ? -sum[j] / cnt[j] : 0.0;
    double st = 0.0, nt = 0.0;
    for (const TEntry& e : entries) {
      if (!e.InB) continue;
      st += e.Log + r[e.i] + c[e.j];
      nt += 1;
    }
    t = nt > 0 ? -st / nt : 0.0;
  }
  TBalance b{std::vector<int>(n), std::vector<int>(n), 0};
  for (int i = 0; i < n; ++i) b.Row[i] = static_cast<int>(std::lround(r[i]));
  for (int j = 0; j < n; ++j) b.Col[j] = static_cast<int>(std::lround(c[j]));
  // B is multiplied by 2^t, so λ = 2^t μ.
  b.Lambda = static_cast<int>(std::lround(t));
  return b;
}

void ApplyBalance(const TBalance& b, TMatrix& A, TMatrix& B) {
  const int n = A.Size();
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      A(i, j) = std::ldexp(A(i, j), b.Row[i] + b.Col[j]);
      B(i, j) = std::ldexp(B(i, j), b.Row[i] + b.Col[j] + b.Lambda);
    }
  }
}

double MaxAbs(TMatrix& M, int n) {
  double m = 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(M(i, j)));
  return m;
}

// Removes from the leading Size × Size block of the pencil X − λY the eigenvalues at which Y
// is singular, as a staircase of rank decisions: rows that Y lacks (rank-revealing QR) are
// constraints of X alone; compressing them to the last columns splits off a block whose
// eigenvalues are all such. Repeats until Y is regular, so that a chain of any length goes
// without the spray of roots that QZ would make of it. With Y = B these are the infinite
// eigenvalues, with Y = A (X = B) the ones at 0. False for a singular pencil.
bool DeflateSingular(TMatrix& X, TMatrix& Y, int& Size) {
  const int ld = X.Size();
  TMatrix W(ld);
  std::vector<lapack_int> pivot(ld);
  std::vector<double> tau(ld);
  while (Size > 0) {
    const int n = Size;
    const double tol = 16 * n * kEps;
    const double scale = std::max(MaxAbs(X, n), MaxAbs(Y, n));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) W(i, j) = Y(i, j);
    std::fill(pivot.begin(), pivot.end(), 0);
    if (LAPACKE_dgeqp3(LAPACK_COL_MAJOR, n, n, W.Data(), ld, pivot.data(), tau.data()) != 0)
      throw EInternalFault("dgeqp3 failed");
    int rank = 0;
    while (rank < n && std::fabs(W(rank, rank)) > tol * scale) ++rank;
    if (rank == n) return true;
    // X = Q^T X; Y = Q^T Y = R P^T, its last rows dropped.
    if (LAPACKE_dormqr(LAPACK_COL_MAJOR, 'L', 'T', n, n, n, W.Data(), ld, tau.data(), X.Data(),
                       ld) != 0)
      throw EInternalFault("dormqr failed");
    for (int j = 0; j < n; ++j) {
      const int to = pivot[j] - 1;
      for (int i = 0; i < n; ++i) Y(i, to) = i <= j && i < rank ? W(i, j) : 0.0;
    }
    // The constraints: X's last k rows = [0 R] Z.
    const int k = n - rank;
    std::vector<double> rows(static_cast<std::size_t>(k) * n), tauRows(k);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < k; ++i) rows[i + static_cast<std::size_t>(j) * k] = X(rank + i, j);
    if (LAPACKE_dgerqf(LAPACK_COL_MAJOR, k, n, rows.data(), k, tauRows.data()) != 0)
      throw EInternalFault("dgerqf failed");
    for (int i = 0; i < k; ++i) {
      if (!(std::fabs(rows[i + static_cast<std::size_t>(n - k + i) * k]) > tol * scale))
        return false;
    }
    for (TMatrix* M : {&X, &Y}) {
      if (LAPACKE_dormrq(LAPACK_COL_MAJOR, 'R', 'T', n, n, k, rows.data(), k, tauRows.data(),
                         M->Data(), ld) != 0)
        throw EInternalFault("dormrq failed");
    }
    for (int j = 0; j < rank; ++j)
      for (int i = rank; i < n; ++i) X(i, j) = 0.0;
    Size = rank;
  }
  return true;
}

// The finite eigenvalues of the pencil A − λB.
struct TEigenvalues {
  bool Regular = true;  // false: det(A − λB) vanishes for every λ
  int AtZero = 0;       // eigenvalues that are exactly 0
  TComplexVector Other;
};

// The eigenvalues of one irreducible block.
void BlockEigenvalues(TMatrix A, TMatrix B, TEigenvalues& e) {
  if (A.Size() == 1) {
    // Exact: a constant is an infinite eigenvalue, a term in s alone one at 0.
    if (B(0, 0) == 0.0) return;
    if (A(0, 0) == 0.0) {
      ++e.AtZero;
    } else {
      e.Other.emplace_back(A(0, 0) / B(0, 0), 0.0);
    }
    return;
  }
  const TBalance balance = Balance(A, B);
  ApplyBalance(balance, A, B);
  int size = A.Size();
  if (!DeflateSingular(A, B, size)) {
    e.Regular = false;
    return;
  }
  const int finite = size;
  if (!DeflateSingular(B, A, size)) {
    e.Regular = false;
    return;
  }
  e.AtZero += finite - size;
  if (size == 0) return;
  const int ld = A.Size();
  std::vector<double> ar(size), ai(size), beta(size);
  double dummy = 0.0;
  if (LAPACKE_dggev(LAPACK_COL_MAJOR, 'N', 'N', size, A.Data(), ld, B.Data(), ld, ar.data(),
                    ai.data(), beta.data(), &dummy, 1, &dummy, 1) != 0)
    throw EInternalFault("dggev did not converge");
  for (int i = 0; i < size; ++i) {
    if (beta[i] == 0.0) continue;  // left by the deflation only on the edge of its tolerance
    const double scale = std::ldexp(1.0, balance.Lambda) / beta[i];
    e.Other.emplace_back(ar[i] * scale, ai[i] * scale);
  }
}

// The pencil's rows and columns grouped into the diagonal blocks of its block triangular form
// (Dulmage and Mendelsohn), found from where its entries are zero: a perfect matching of rows
// to columns, then the strongly connected parts of the graph it makes. Its determinant is the
// product of theirs, so the blocks are solved one by one: exactly, with permutations alone.
// That is what keeps a ladder's long chain of infinite zeros (a node held at 0 forces its
// neighbour to 0, and so on to the input) from spraying roots, makes a stage behind a buffer
// its own block, so that its poles cancel exactly where it is not seen, and keeps the QZ
// problems small. Empty for a pencil that is singular by its pattern.
struct TBlock {
  std::vector<int> Rows, Cols;
};

std::vector<TBlock> Blocks(const TMatrix& A, const TMatrix& B) {
  const int n = A.Size();
  std::vector<std::vector<int>> cols(n);  // the columns of each row's entries
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (A(i, j) != 0.0 || B(i, j) != 0.0) cols[i].push_back(j);
  // Kuhn's augmenting paths; n is at most some 75.
  std::vector<int> rowOf(n, -1), colOf(n, -1);
  std::vector<int> seen(n, -1);
  auto augment = [&](auto&& self, int row, int stamp) -> bool {
    for (int j : cols[row]) {
      if (seen[j] == stamp) continue;
      seen[j] = stamp;
      if (rowOf[j] < 0 || self(self, rowOf[j], stamp)) {
        rowOf[j] = row;
        colOf[row] = j;
        return true;
      }
    }
    return false;
  };
  for (int i = 0; i < n; ++i)
    if (!augment(augment, i, i)) return {};
  // Row i depends on row k where row i has an entry in the column matched to row k.
  // Tarjan's strongly connected components.
  std::vector<int> index(n, -1), low(n), stack;
  std::vector<bool> onStack(n);
  std::vector<TBlock> blocks;
  int counter = 0;
  auto connect = [&](auto&& self, int v) -> void {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    onStack[v] = true;
    for (int j : cols[v]) {
      const int w = rowOf[j];
      if (index[w] < 0) {
        self(self, w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack[w]) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    TBlock& b = blocks.emplace_back();
    int w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack[w] = false;
      b.Rows.push_back(w);
      b.Cols.push_back(colOf[w]);
    } while (w != v);
  };
  for (int v = 0; v < n; ++v)
    if (index[v] < 0) connect(connect, v);
  return blocks;
}

TEigenvalues FiniteEigenvalues(const TMatrix& A, const TMatrix& B) {
  TEigenvalues e;
  if (A.Size() == 0) return e;
  const std::vector<TBlock> blocks = Blocks(A, B);
  if (blocks.empty()) {
    e.Regular = false;
    return e;
  }
  for (const TBlock& b : blocks) {
    const int m = static_cast<int>(b.Rows.size());
    TMatrix X(m), Y(m);
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < m; ++i) {
        X(i, j) = A(b.Rows[i], b.Cols[j]);
        Y(i, j) = B(b.Rows[i], b.Cols[j]);
      }
    }
    BlockEigenvalues(std::move(X), std::move(Y), e);
    if (!e.Regular) break;
  }
  return e;
}

// Roots from eigenvalues: real parts within rounding of the jω axis put on it, so that a
// notch on the axis has no quality factor, and sorted by natural frequency, roots within
// RootTolerance of one frequency by Im from the top.
std::vector<TRoot> RootsOf(const TEigenvalues& e) {
  std::vector<TRoot> roots(static_cast<std::size_t>(e.AtZero));
  for (const std::complex<double>& z : e.Other) {
    TRoot r{z.real(), z.imag()};
    if (std::fabs(r.Re) <= 1e-12 * std::fabs(r.Im)) r.Re = 0.0;
    // No -0 in what is written out.
    r.Re += 0.0;
    r.Im += 0.0;
    roots.push_back(r);
  }
  return roots;
}

bool Near(const TRoot& a, const TRoot& b) {
  const double d = std::hypot(a.Re - b.Re, a.Im - b.Im);
  return d <= RootTolerance * std::max(std::hypot(a.Re, a.Im), std::hypot(b.Re, b.Im));
}

void SortRoots(std::vector<TRoot>& roots) {
  std::sort(roots.begin(), roots.end(), [](const TRoot& a, const TRoot& b) {
    return std::hypot(a.Re, a.Im) < std::hypot(b.Re, b.Im);
  });
  for (std::size_t first = 0; first < roots.size();) {
    const double f = std::hypot(roots[first].Re, roots[first].Im);
    std::size_t last = first + 1;
    while (last < roots.size() &&
           std::hypot(roots[last].Re, roots[last].Im) - f <= RootTolerance * f)
      ++last;
    std::stable_sort(roots.begin() + static_cast<std::ptrdiff_t>(first),
                     roots.begin() + static_cast<std::ptrdiff_t>(last),
                     [](const TRoot& a, const TRoot& b) { return a.Im > b.Im; });
    first = last;
  }
}

// The complex logarithm of k Π(s − z) / Π(s − p), which may be far beyond a double's range.
std::complex<double> LogProduct(const std::vector<TRoot>& Zeros, const std::vector<TRoot>& Poles,
                                std::complex<double> s) {
  std::complex<double> sum{};
  for (const TRoot& z : Zeros) sum += std::log(s - std::complex<double>(z.Re, z.Im));
  for (const TRoot& p : Poles) sum -= std::log(s - std::complex<double>(p.Re, p.Im));
  return sum;
}

// H of every output at s from the pencil itself (rows and columns scaled as balanced).
bool SolveAt(const TCircuitPencil& P, const TBalance& b, std::complex<double> s,
             TComplexVector& H) {
  const int n = P.G.Size();
  TComplexVector M(static_cast<std::size_t>(n) * n), x(n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double scale = std::ldexp(1.0, b.Row[i] + b.Col[j]);
      M[i + static_cast<std::size_t>(j) * n] = scale * (P.G(i, j) + s * P.C(i, j));
    }
  }
  for (int i = 0; i < n; ++i) x[i] = -std::ldexp(1.0, b.Row[i]) * (P.Gin[i] + s * P.Cin[i]);
  std::vector<lapack_int> pivot(n);
  if (n > 0 && LAPACKE_zgesv(LAPACK_COL_MAJOR, n, 1, M.data(), n, pivot.data(), x.data(), n) != 0)
    return false;
  H.clear();
  for (int u : P.Outputs) H.push_back(x[u] * std::ldexp(1.0, b.Col[u]));
  return std::all_of(H.begin(), H.end(),
                     [](std::complex<double> h) { return std::isfinite(std::abs(h)); });
}

// The frequencies to take k at, best first: near the middle of the roots, none within a per
// cent of a root.
std::vector<double> ReferenceFrequencies(const std::vector<TRoot>& Roots) {
  double logSum = 0.0;
  int count = 0;
  for (const TRoot& r : Roots) {
    const double m = std::hypot(r.Re, r.Im);
    if (m == 0.0) continue;
    logSum += std::log(m);
    ++count;
  }
  const double middle = count > 0 ? std::exp(logSum / count) : 1.0;
  std::vector<double> clear;
  for (int step = 0; step < 64 && clear.size() < 4; ++step) {
    // 1, 1.3, 1/1.3, 1.3^2, ... times the middle
    const int e = (step + 1) / 2 * (step % 2 == 1 ? 1 : -1);
    const double w = middle * std::pow(1.3, e);
    if (std::all_of(Roots.begin(), Roots.end(), [&](const TRoot& r) {
          return std::hypot(r.Re, r.Im - w) > 1e-2 * std::max(w, std::hypot(r.Re, r.Im));
        }))
      clear.push_back(w);
  }
  return clear;
}

// Matches each zero with a pole it cancels; returns the places of the cancelled poles and
// leaves the other zeros.
std::vector<int> Cancel(const std::vector<TRoot>& Poles, std::vector<TRoot>& Zeros) {
  std::vector<bool> taken(Poles.size());
  std::vector<int> cancelled;
  std::vector<TRoot> kept;
  for (const TRoot& z : Zeros) {
    int match = -1;
    for (std::size_t i = 0; i < Poles.size() && match < 0; ++i)
      if (!taken[i] && Near(z, Poles[i])) match = static_cast<int>(i);
    if (match < 0) {
      kept.push_back(z);
      continue;
    }
    taken[match] = true;
    cancelled.push_back(match);
  }
  Zeros = std::move(kept);
  std::sort(cancelled.begin(), cancelled.end());
  return cancelled;
}

// k of every output from H solved at one frequency away from all roots, and H(0) where it is
// neither a pole nor a zero. Outputs whose H vanishes keep k = 0.
void SetGains(const TCircuitPencil& P, const TMatrix& A, TVariantTransfer& t,
              const std::vector<bool>& Vanishes) {
  std::vector<TRoot> every = t.Poles;
  for (const TOutputTransfer& o : t.Outputs)
    every.insert(every.end(), o.Zeros.begin(), o.Zeros.end());
  const TBalance balance = Balance(A, P.C);
  TComplexVector H;
  std::complex<double> s0;
  bool solved = false;
  for (double w : ReferenceFrequencies(every)) {
    s0 = {0.0, w};
    if ((solved = SolveAt(P, balance, s0, H))) break;
  }
  // Away from every pole the network can be solved; not so only when the poles are wrong.
  if (!solved) throw EInternalFault("no frequency to take the transfer functions' gain at");
  TComplexVector H0;
  bool solvedAt0 = false, triedAt0 = false;
  auto atOrigin = [](const TRoot& r) { return r.Re == 0.0 && r.Im == 0.0; };
  for (std::size_t k = 0; k < t.Outputs.size(); ++k) {
    TOutputTransfer& o = t.Outputs[k];
    if (Vanishes[k] || H[k] == 0.0) {
      o.Zeros.clear();
      o.CancelledPoles.clear();
      continue;
    }
    const std::vector<TRoot> poles = OutputPoles(t, static_cast<int>(k));
    const std::complex<double> logK = std::log(H[k]) - LogProduct(o.Zeros, poles, s0);
    // k is real; its imaginary part is what rounding left.
    o.K = std::exp(logK.real()) * (std::cos(logK.imag()) < 0 ? -1.0 : 1.0);
    if (std::any_of(o.Zeros.begin(), o.Zeros.end(), atOrigin) ||
        std::any_of(poles.begin(), poles.end(), atOrigin))
      continue;
    if (!triedAt0) {
      triedAt0 = true;
      solvedAt0 = SolveAt(P, balance, 0.0, H0);
    }
    if (solvedAt0) o.AtZero = H0[k].real();
  }
}

TVariantTransfer TransferOf(const TCircuit& Circuit, int Variant) {
  TVariantTransfer t;
  t.Variant = Variant;
  const TCircuit circuit = VariantCircuit(Circuit, Variant);
  const TNodeOrder order = OrderNodes(circuit);
  {
    // The faults of the sweep's stamping, named as it names them.
    auto net = std::make_unique<TNetwork>();
    StampCircuit(circuit, order, *net);
  }
  const TCircuitPencil P = BuildPencil(circuit, order);
  const int n = P.G.Size();
  TMatrix A(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) A(i, j) = -P.G(i, j);
  const TEigenvalues poles = FiniteEigenvalues(A, P.C);
  if (!poles.Regular) return t;
  t.Solved = true;
  std::vector<TRoot> all = RootsOf(poles);
  SortRoots(all);

  // Each output's zeros, and which poles they cancel.
  const std::size_t outputs = P.Outputs.size();
  std::vector<std::vector<TRoot>> zeros(outputs);
  std::vector<std::vector<int>> cancelled(outputs);
  std::vector<bool> vanishes(outputs);
  std::vector<std::size_t> cancelCount(all.size());
  for (std::size_t k = 0; k < outputs; ++k) {
    TMatrix An = A, Bn = P.C;
    for (int i = 0; i < n; ++i) {
      An(i, P.Outputs[k]) = -P.Gin[i];
      Bn(i, P.Outputs[k]) = P.Cin[i];
    }
    const TEigenvalues e = FiniteEigenvalues(An, Bn);
    vanishes[k] = !e.Regular;
    if (vanishes[k]) continue;
    zeros[k] = RootsOf(e);
    SortRoots(zeros[k]);
    cancelled[k] = Cancel(all, zeros[k]);
    for (int i : cancelled[k]) ++cancelCount[i];
  }
  // Poles that every output cancels are no poles of H at all.
  std::vector<int> place(all.size(), -1);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (outputs > 0 && cancelCount[i] == outputs) continue;
    place[i] = static_cast<int>(t.Poles.size());
    t.Poles.push_back(all[i]);
  }
  for (std::size_t k = 0; k < outputs; ++k) {
    TOutputTransfer& o = t.Outputs.emplace_back();
    o.Output = static_cast<int>(k) + 1;
    o.Node = circuit.OutNodes[o.Output];
    o.Zeros = std::move(zeros[k]);
    for (int i : cancelled[k])
      if (place[i] >= 0) o.CancelledPoles.push_back(place[i]);
  }
  SetGains(P, A, t, vanishes);
  return t;
}

}  // namespace

std::vector<TRoot> OutputPoles(const TVariantTransfer& Variant, int Place) {
  const std::vector<int>& cancelled = Variant.Outputs[Place].CancelledPoles;
  std::vector<TRoot> poles;
  for (std::size_t i = 0; i < Variant.Poles.size(); ++i)
    if (!std::binary_search(cancelled.begin(), cancelled.end(), static_cast<int>(i)))
      poles.push_back(Variant.Poles[i]);
  return poles;
}

std::complex<double> EvaluateTransfer(const TVariantTransfer& Variant, int Place,
                                      std::complex<double> s) {
  const TOutputTransfer& o = Variant.Outputs[Place];
  if (o.K == 0.0) return 0.0;
  return o.K * std::exp(LogProduct(o.Zeros, OutputPoles(Variant, Place), s));
}

TVariantTransfer VariantTransfer(const TCircuit& Circuit, int Variant) {
  if (Variant < 0 || Variant > static_cast<int>(Circuit.VarValues.size()) ||
      (Variant > 0 && (Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)))
    throw EInternalFault("variant " + std::to_string(Variant) + " of a circuit without it");
  const TFlagScope flags;
  return TransferOf(Circuit, Variant);
}

std::vector<TVariantTransfer> CircuitTransfer(const TCircuit& Circuit) {
  const int count = static_cast<int>(Circuit.VarValues.size()) + 1;
  std::vector<TVariantTransfer> all(count);
  // On the helper threads the sweep keeps, which start faster than new ones; whatever a
  // variant throws reaches this thread.
  RunShared(std::min(WorkThreads(8), static_cast<unsigned>(count)), count,
            [&](TSharedItems& items) {
              for (int v; (v = items.Next()) >= 0;) all[v] = VariantTransfer(Circuit, v);
            });
  return all;
}

TTransferLimits TransferLimits(const TVariantTransfer& Variant, int Place) {
  TTransferLimits l;
  const TOutputTransfer& o = Variant.Outputs[Place];
  if (o.K == 0.0) {
    l.DcGain = l.HighFreqGain = 0.0;
    return l;
  }
  const std::vector<TRoot> poles = OutputPoles(Variant, Place);
  const int degree = static_cast<int>(o.Zeros.size()) - static_cast<int>(poles.size());
  l.HighFreqSlope = 20 * degree;
  if (degree < 0) l.HighFreqGain = 0.0;
  if (degree == 0) l.HighFreqGain = std::fabs(o.K);
  auto atOrigin = [](const std::vector<TRoot>& roots) {
    return std::count_if(roots.begin(), roots.end(),
                         [](const TRoot& r) { return r.Re == 0.0 && r.Im == 0.0; });
  };
  const auto zerosAt0 = atOrigin(o.Zeros), polesAt0 = atOrigin(poles);
  if (zerosAt0 > polesAt0) l.DcGain = 0.0;
  if (o.AtZero) {
    l.DcGain = std::fabs(*o.AtZero);
  } else if (zerosAt0 == polesAt0) {
    // k Π(−z) / Π(−p) over the roots away from the origin.
    std::vector<TRoot> z, p;
    for (const TRoot& r : o.Zeros)
      if (r.Re != 0.0 || r.Im != 0.0) z.push_back(r);
    for (const TRoot& r : poles)
      if (r.Re != 0.0 || r.Im != 0.0) p.push_back(r);
    l.DcGain = std::fabs(o.K) * std::exp(LogProduct(z, p, 0.0).real());
  }
  return l;
}

double NaturalFrequency(const TRoot& Root) {
  return std::hypot(Root.Re, Root.Im) / (2 * std::numbers::pi);
}

std::optional<double> QualityFactor(const TRoot& Root) {
  if (Root.Re == 0.0) return std::nullopt;
  return std::hypot(Root.Re, Root.Im) / (-2 * Root.Re);
}

}  // namespace tlm
