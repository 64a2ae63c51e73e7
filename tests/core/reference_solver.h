#pragma once
// A plain, step-by-step implementation of the network equations and their Householder
// solution, kept beside the tests to check the sparse production code against. Dense
// arrays, every sum over the full range, no shortcuts. In double it is the sweep's algorithm
// operation for operation; in long double it is the reference for the accuracy of both
// solvers.
#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/sweep.h"

namespace tlm::ref {

// Solves a circuit of resistors, inductors, capacitors and amplifiers for each free node's
// response to a unit input, by nodal analysis. OrderNodes and then Stamp, which needs its node
// map, run once per circuit and fill a network free of the swept frequency. Build combines that
// network at one frequency into a real system of twice the size, which Householder solves in
// place. Sweep repeats these two steps along a frequency axis; PrecisePoint and PreciseSlope take
// them at a single frequency in long double.
template <typename T>
struct BasicNetwork {
  int N = 0, n = 0;
  int NodeMap[26] = {};
  // Row r is free node r's equation: G counts as it is, Cm times fk, Lm over fk, and Am over 1 +
  // jt, where t is the frequency relative to the amplifier's corner.
  T G[26][26] = {}, Cm[26][26] = {}, Lm[26][26] = {}, Am[26][26] = {};
  T p[26] = {}, sG[26] = {}, sC[26] = {}, sL[26] = {}, sA[26] = {};
};
using Network = BasicNetwork<double>;

// Swaps the input with the highest node, so that the unknowns are 1 to n without a gap. With N = 4
// and input 1, NodeMap[1] = 4, NodeMap[4] = 1 and nodes 1 to 3 are free. Ground stays 0. Node
// numbers must not exceed 25, NodeMap's last index.
template <typename T>
void OrderNodes(const TCircuit& c, BasicNetwork<T>& net) {
  int N = 0;
  for (int q = 1; q <= c.PartCount; ++q) {
    const TPart& p = c.Parts[q];
    N = std::max({N, p.KnP, p.KnN});
    if (p.Typ == ptOP) N = std::max(N, p.KnO);
  }
  net.N = N;
  for (int k = 0; k <= N; ++k) net.NodeMap[k] = k;
  if (N != c.InNode) {
    for (int i = 1; i <= N; ++i) {
      if (net.NodeMap[i] == c.InNode) {
        net.NodeMap[i] = N;
        net.NodeMap[N] = c.InNode;
        break;
      }
    }
  }
  net.n = N - 1;
}

// The admittance without its frequency factor, which Build applies. Callers must skip amplifiers,
// which would be taken for capacitors here.
template <typename T = double>
T Coefficient(const TPart& p) {
  // The program's constants, as doubles: they belong to the equations.
  const T v = p.Value;
  if (p.Typ == ptR) return T(kG) / v;
  if (p.Typ == ptL) return T(kL) / v;
  return v / T(kC);
}

template <typename T>
void Stamp(const TCircuit& c, BasicNetwork<T>& net) {
  const int n = net.n, s = net.N;
  for (int a = 0; a < 26; ++a) {
    for (int b = 0; b < 26; ++b) net.G[a][b] = net.Cm[a][b] = net.Lm[a][b] = net.Am[a][b] = 0;
    net.p[a] = net.sG[a] = net.sC[a] = net.sL[a] = net.sA[a] = 0;
  }
  auto matrixOf = [&](const TPart& p) -> T(&)[26][26] {
    return p.Typ == ptR ? net.G : p.Typ == ptL ? net.Lm : net.Cm;
  };
  auto isFree = [&](int i) { return i >= 1 && i <= n; };
  for (int q = 1; q <= c.PartCount; ++q) {  // couplings
    const TPart& p = c.Parts[q];
    if (p.Typ == ptOP) continue;
    const int i = net.NodeMap[p.KnP], j = net.NodeMap[p.KnN];
    // Ground and the input have no row, so parts ending there add nothing off the diagonal. A
    // conductance y between free nodes 1 and 2 gives -y at [1][2] and [2][1], and +y at [1][1] and
    // [2][2] below.
    if (i != j && isFree(i) && isFree(j)) {
      const T y = Coefficient<T>(p);
      matrixOf(p)[i][j] -= y;
      matrixOf(p)[j][i] -= y;
    }
  }
  for (int m = 1; m <= n; ++m) {  // diagonal
    for (int q = 1; q <= c.PartCount; ++q) {
      const TPart& p = c.Parts[q];
      if (p.Typ == ptOP) continue;
      const int i = net.NodeMap[p.KnP], j = net.NodeMap[p.KnN];
      if (i != j && (i == m || j == m)) matrixOf(p)[m][m] += Coefficient<T>(p);
    }
  }
  for (int q = 1; q <= c.PartCount; ++q) {  // input couplings
    const TPart& p = c.Parts[q];
    if (p.Typ == ptOP) continue;
    const int i = net.NodeMap[p.KnP], j = net.NodeMap[p.KnN];
    T* sv = p.Typ == ptR ? net.sG : p.Typ == ptL ? net.sL : net.sC;
    // The input voltage is known to be 1, so its term moves to the right side and changes sign.
    if (i == s && isFree(j)) sv[j] += Coefficient<T>(p);
    if (j == s && isFree(i)) sv[i] += Coefficient<T>(p);
  }
  for (int q = 1; q <= c.PartCount; ++q) {  // amplifiers
    const TPart& p = c.Parts[q];
    if (p.Typ != ptOP) continue;
    const int k = net.NodeMap[p.KnO];
    // An amplifier's output supplies whatever current is needed, so its node's current sum gives
    // way to V(k) - A (V(ip) - V(in)) / (1 + jt) = 0. This must follow the passive parts, whose
    // entries it clears.
    for (int col = 1; col <= n; ++col) net.G[k][col] = net.Cm[k][col] = net.Lm[k][col] = 0;
    net.sG[k] = net.sC[k] = net.sL[k] = 0;
    // Per kHz, to match Build's fk: a corner at 10 Hz gives p = 100, so at 1000 Hz t = 100 and the
    // gain's real part is A / 10001.
    net.p[k] = T(1000) / T(p.Freq);
    net.G[k][k] = 1;
    const int ip = net.NodeMap[p.KnP], in = net.NodeMap[p.KnN];
    if (ip == s)
      net.sA[k] += p.Value;
    else if (ip != 0)
      net.Am[k][ip] -= p.Value;
    if (in == s)
      net.sA[k] -= p.Value;
    else if (in != 0)
      net.Am[k][in] += p.Value;
  }
}

template <typename T>
struct BasicSystem {
  T M[51][51] = {};
  T b[51] = {}, x[51] = {}, d[51] = {};
};
using System = BasicSystem<double>;

// Writes (A + jB)(xr + j xi) = br + j bi as the real blocks [A -B; B A], with imaginary parts at n
// + 1 to 2n. f must not be 0: the inductor terms would become 0 / 0 even without an inductor.
template <typename T>
void Build(const BasicNetwork<T>& net, double f, BasicSystem<T>& sys) {
  const int n = net.n;
  const T fk = T(f) / T(1000);
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      sys.M[r][c] = net.G[r][c];
      sys.M[r][n + c] = net.Lm[r][c] / fk - net.Cm[r][c] * fk;
      if (net.p[r] != 0) {
        const T t = fk * net.p[r];
        // Am / (1 + jt) has the imaginary part -g t; the upper right block holds -B, hence the
        // plus sign below.
        const T g = net.Am[r][c] / (1 + t * t);
        sys.M[r][c] = sys.M[r][c] + g;
        sys.M[r][n + c] = sys.M[r][n + c] + g * t;
      }
      sys.M[n + r][n + c] = sys.M[r][c];
      sys.M[n + r][c] = -sys.M[r][n + c];
    }
  }
  for (int r = 1; r <= n; ++r) {
    sys.b[r] = net.sG[r];
    sys.b[n + r] = net.sC[r] * fk - net.sL[r] / fk;
    if (net.p[r] != 0) {
      const T t = fk * net.p[r];
      const T g = net.sA[r] / (1 + t * t);
      sys.b[r] = sys.b[r] + g;
      sys.b[n + r] = sys.b[n + r] - g * t;
    }
  }
}

// Reduces M to a triangle by one reflection per column, applied to b as well, then substitutes
// back. M and b are overwritten; the triangle's diagonal goes to d, since M's own diagonal keeps
// part of the reflection vector. Returns false, with x unwritten, when the rest of a column is
// zero.
template <typename T>
bool Householder(int Rows, int Cols, T (&M)[51][51], T* x, T* b, T* d) {
  for (int k = 1; k <= Cols; ++k) {
    T sigma2 = 0;
    for (int r = k; r <= Rows; ++r) sigma2 += M[r][k] * M[r][k];
    if (sigma2 <= 0) return false;
    T sigma = std::sqrt(sigma2);
    // With the sign of M[k][k], sigma cannot cancel it in u. A column (3, 4) gives sigma = 5, u =
    // 8, beta = 1 / 40 and d = -5.
    if (M[k][k] < 0) sigma = -sigma;
    const T u = M[k][k] + sigma;
    const T beta = 1 / (u * sigma);
    d[k] = -sigma;
    M[k][k] = u;
    for (int j = k + 1; j <= Cols; ++j) {
      T sum = 0;
      for (int r = k; r <= Rows; ++r) sum += M[r][k] * M[r][j];
      const T tau = beta * sum;
      for (int r = k; r <= Rows; ++r) M[r][j] = M[r][j] - tau * M[r][k];
    }
    T sum = 0;
    for (int r = k; r <= Rows; ++r) sum += M[r][k] * b[r];
    const T tau = beta * sum;
    for (int r = k; r <= Rows; ++r) b[r] = b[r] - tau * M[r][k];
  }
  for (int i = Cols; i >= 1; --i) {
    T sum = 0;
    for (int c = i + 1; c <= Cols; ++c) sum += M[i][c] * x[c];
    x[i] = (b[i] - sum) / d[i];
  }
  return true;
}

// Real and imaginary parts of every output of one variant; empty when a point cannot be solved.
struct Curves {
  bool solved = false;
  std::vector<double> freq;
  std::vector<std::vector<double>> re, im;  // [output k - 1][point]
};

inline Curves Sweep(const TCircuit& c, const TScale& scFreq) {
  Network net;
  OrderNodes(c, net);
  Stamp(c, net);
  Curves out;
  out.re.assign(c.ONodeCount, {});
  out.im.assign(c.ONodeCount, {});
  const int n = net.n;
  double delta = 0, q = 0;
  if (scFreq.Mode == scLin)
    delta = (scFreq.SEnd - scFreq.SBeg) / NPkt;
  else
    q = std::exp(std::log(scFreq.SEnd / scFreq.SBeg) / NPkt);
  double f = scFreq.SBeg;
  auto sys = std::make_unique<System>();
  for (int i = 0; i <= NPkt; ++i) {
    out.freq.push_back(f);
    *sys = System{};
    Build(net, f, *sys);
    // On failure solved stays false and freq holds one entry more than each curve, so check solved
    // before using the points.
    if (!Householder(2 * n, 2 * n, sys->M, sys->x, sys->b, sys->d)) return out;
    for (int k = 1; k <= c.ONodeCount; ++k) {
      const int u = net.NodeMap[c.OutNodes[k]];
      out.re[k - 1].push_back(sys->x[u]);
      out.im[k - 1].push_back(sys->x[n + u]);
    }
    // Rounding builds up from step to step, so the last point need not equal SEnd exactly.
    f = scFreq.Mode == scLin ? f + delta : f * q;
  }
  out.solved = true;
  return out;
}

// Every free node's H = V(node) / V(input) at f in long double, the stamping included: the
// reference for the accuracy of the double solvers. Empty when the system cannot be solved.
inline std::vector<std::complex<long double>> PrecisePoint(const TCircuit& c, double f) {
  auto net = std::make_unique<BasicNetwork<long double>>();
  OrderNodes(c, *net);
  Stamp(c, *net);
  auto sys = std::make_unique<BasicSystem<long double>>();
  Build(*net, f, *sys);
  const int n = net->n;
  if (!Householder(2 * n, 2 * n, sys->M, sys->x, sys->b, sys->d)) return {};
  // Indexed by NodeMap's numbers, not the circuit's own; entry 0 is ground and stays 0.
  std::vector<std::complex<long double>> x(n + 1);
  for (int i = 1; i <= n; ++i) x[i] = {sys->x[i], sys->x[n + i]};
  return x;
}

// The derivative by f (per hertz) of every free node's H at f in long double: the real system
// differentiated entry by entry, M dx = db - dM x, solved as the system itself is.
inline std::vector<std::complex<long double>> PreciseSlope(const TCircuit& c, double f) {
  using T = long double;
  auto net = std::make_unique<BasicNetwork<T>>();
  OrderNodes(c, *net);
  Stamp(c, *net);
  auto sys = std::make_unique<BasicSystem<T>>();
  Build(*net, f, *sys);
  const int n = net->n;
  if (!Householder(2 * n, 2 * n, sys->M, sys->x, sys->b, sys->d)) return {};
  std::vector<T> x(sys->x, sys->x + 2 * n + 1);
  const T fk = T(f) / T(1000);
  auto dm = std::make_unique<BasicSystem<T>>();  // dM in M, db in b
  for (int r = 1; r <= n; ++r) {
    const T p = net->p[r], t = fk * p, den = 1 + t * t;
    const T dInv = -2 * t * p / (den * den);  // d(1 / den)
    for (int col = 1; col <= n; ++col) {
      // Derivatives are by fk. G is constant and drops out, which leaves re at 0 outside amplifier
      // rows.
      T re = 0, im = -net->Lm[r][col] / (fk * fk) - net->Cm[r][col];
      if (p != 0) {
        const T g = net->Am[r][col] / den, dg = net->Am[r][col] * dInv;
        re += dg;
        im += dg * t + g * p;
      }
      dm->M[r][col] = re;
      dm->M[r][n + col] = im;
      dm->M[n + r][n + col] = re;
      dm->M[n + r][col] = -im;
    }
    T br = 0, bi = net->sC[r] + net->sL[r] / (fk * fk);
    if (p != 0) {
      const T gs = net->sA[r] / den, dgs = net->sA[r] * dInv;
      br += dgs;
      bi -= dgs * t + gs * p;
    }
    dm->b[r] = br;
    dm->b[n + r] = bi;
  }
  // The first solve overwrote M and b, so the matrix is built afresh; b then becomes db - dM x.
  Build(*net, f, *sys);
  for (int r = 1; r <= 2 * n; ++r) {
    T acc = dm->b[r];
    for (int col = 1; col <= 2 * n; ++col) acc -= dm->M[r][col] * x[col];
    sys->b[r] = acc;
  }
  if (!Householder(2 * n, 2 * n, sys->M, sys->x, sys->b, sys->d)) return {};
  std::vector<std::complex<long double>> dx(n + 1);
  // Dividing by 1000 turns the slope per kHz into one per hertz.
  for (int i = 1; i <= n; ++i) dx[i] = std::complex<T>(sys->x[i], sys->x[n + i]) / T(1000);
  return dx;
}

}  // namespace tlm::ref
