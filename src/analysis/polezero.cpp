#include "analysis/polezero.h"

// LAPACK's C interface with std::complex for its complex numbers.
#include <complex>
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <dlfcn.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "analysis/fp_flags.h"
#include "analysis/pencil.h"
#include "analysis/shared_work.h"
#include "env/faults.h"

namespace tlm {

namespace {

using pencil::ApplyBalance;
using pencil::Balance;
using pencil::MaxAbs;
using pencil::TBalance;
using pencil::TCircuitPencil;
using pencil::TMatrix;
using TComplexVector = std::vector<std::complex<double>>;
constexpr double kEps = std::numeric_limits<double>::epsilon();

// LAPACK is loaded at the first pole or zero rather than linked: its libraries (BLAS,
// gfortran, OpenMP) would add a millisecond or two to the start of every run of the tool,
// most of which never need them.
struct TLapack {
  decltype(&LAPACKE_dgeqp3) dgeqp3 = nullptr;
  decltype(&LAPACKE_dormqr) dormqr = nullptr;
  decltype(&LAPACKE_dgerqf) dgerqf = nullptr;
  decltype(&LAPACKE_dormrq) dormrq = nullptr;
  decltype(&LAPACKE_dggev) dggev = nullptr;
  decltype(&LAPACKE_zgesv) zgesv = nullptr;
};

TLapack LoadLapack() {
  constexpr const char* kLibrary = "liblapacke.so.3";
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    throw EInternalFault(std::string("LAPACK could not be loaded (") + kLibrary +
                         "): " + (why ? why : "unknown error"));
  }
  TLapack lapack;
  const auto resolve = [&](auto& function, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) throw EInternalFault(std::string("LAPACK lacks ") + name);
    static_assert(sizeof(function) == sizeof(symbol));
    std::memcpy(&function, &symbol, sizeof(symbol));
  };
  resolve(lapack.dgeqp3, "LAPACKE_dgeqp3");
  resolve(lapack.dormqr, "LAPACKE_dormqr");
  resolve(lapack.dgerqf, "LAPACKE_dgerqf");
  resolve(lapack.dormrq, "LAPACKE_dormrq");
  resolve(lapack.dggev, "LAPACKE_dggev");
  resolve(lapack.zgesv, "LAPACKE_zgesv");
  return lapack;  // the library stays loaded for the rest of the process
}

// Thread-safe: the first caller loads, the others wait; a failed load is tried again.
const TLapack& Lapack() {
  static const TLapack lapack = LoadLapack();
  return lapack;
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
    if (Lapack().dgeqp3(LAPACK_COL_MAJOR, n, n, W.Data(), ld, pivot.data(), tau.data()) != 0)
      throw EInternalFault("dgeqp3 failed");
    int rank = 0;
    while (rank < n && std::fabs(W(rank, rank)) > tol * scale) ++rank;
    if (rank == n) return true;
    // X = Q^T X; Y = Q^T Y = R P^T, its last rows dropped.
    if (Lapack().dormqr(LAPACK_COL_MAJOR, 'L', 'T', n, n, n, W.Data(), ld, tau.data(), X.Data(),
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
    if (Lapack().dgerqf(LAPACK_COL_MAJOR, k, n, rows.data(), k, tauRows.data()) != 0)
      throw EInternalFault("dgerqf failed");
    for (int i = 0; i < k; ++i) {
      if (!(std::fabs(rows[i + static_cast<std::size_t>(n - k + i) * k]) > tol * scale))
        return false;
    }
    for (TMatrix* M : {&X, &Y}) {
      if (Lapack().dormrq(LAPACK_COL_MAJOR, 'R', 'T', n, n, k, rows.data(), k, tauRows.data(),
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
  if (Lapack().dggev(LAPACK_COL_MAJOR, 'N', 'N', size, A.Data(), ld, B.Data(), ld, ar.data(),
                     ai.data(), beta.data(), &dummy, 1, &dummy, 1) != 0)
    throw EInternalFault("dggev did not converge");
  for (int i = 0; i < size; ++i) {
    if (beta[i] == 0.0) continue;  // left by the deflation only on the edge of its tolerance
    const double scale = std::ldexp(1.0, balance.Lambda) / beta[i];
    e.Other.emplace_back(ar[i] * scale, ai[i] * scale);
  }
}

TEigenvalues FiniteEigenvalues(const TMatrix& A, const TMatrix& B) {
  TEigenvalues e;
  if (!pencil::EachBlock(A, B, [&](TMatrix& X, TMatrix& Y) {
        BlockEigenvalues(std::move(X), std::move(Y), e);
        return e.Regular;
      }))
    e.Regular = false;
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
  if (n > 0 && Lapack().zgesv(LAPACK_COL_MAJOR, n, 1, M.data(), n, pivot.data(), x.data(), n) != 0)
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

// k of every output from H solved at one frequency away from all roots. Outputs whose H
// vanishes keep k = 0.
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
  }
}

TVariantTransfer TransferOf(const TCircuit& Circuit, int Variant) {
  TVariantTransfer t;
  t.Variant = Variant;
  const pencil::TVariantPencil V = pencil::VariantPencil(Circuit, Variant);
  const TCircuitPencil& P = V.P;
  const TMatrix& A = V.A;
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
    TMatrix An, Bn;
    pencil::OutputPencil(V, static_cast<int>(k), An, Bn);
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
    o.Node = Circuit.OutNodes[o.Output];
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

double NaturalFrequency(const TRoot& Root) {
  return std::hypot(Root.Re, Root.Im) / (2 * std::numbers::pi);
}

std::optional<double> QualityFactor(const TRoot& Root) {
  if (Root.Re == 0.0) return std::nullopt;
  return std::hypot(Root.Re, Root.Im) / (-2 * Root.Re);
}

}  // namespace tlm
