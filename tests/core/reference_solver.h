/*
 * Calculates the outputs of a circuit at NPkt + 1 frequencies for an input of amplitude 1. Sweep
 * runs the steps in their required order: OrderNodes numbers the unknowns, Stamp fills the parts
 * that do not depend on frequency, then at each point Build assembles a real system of twice the
 * size and Householder solves it. Network is only read once the points begin, while System is
 * destroyed by the solution and starts from zeros each time. Unknowns are counted from 1; index 0
 * is the reference node.
 */
#pragma once
// A plain, step-by-step implementation of the network equations and their Householder
// solution, kept beside the tests to check the sparse production code against. Dense
// arrays, every sum over the full range, no shortcuts.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/sweep.h"

namespace tlm::ref {

struct Network {
  int N = 0, n = 0;
  int NodeMap[26] = {};
  double G[26][26] = {}, Cm[26][26] = {}, Lm[26][26] = {}, Am[26][26] = {};
  // p is nonzero only in the row of an amplifier's output, and Build uses it as the mark of such a
  // row.
  double p[26] = {}, sG[26] = {}, sC[26] = {}, sL[26] = {}, sA[26] = {};
};

// Swaps the input node with the highest number N, so that the unknown voltages are exactly 1 to n
// = N - 1. With N = 4 and input node 1, node 1 maps to 4, node 4 to 1, and n is 3.
inline void OrderNodes(const TCircuit& c, Network& net) {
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

// R and L divide by their value, so it must not be 0. Anything else is taken for a capacitor,
// which is why the callers skip ptOP first.
inline double Coefficient(const TPart& p) {
  if (p.Typ == ptR) return kG / p.Value;
  if (p.Typ == ptL) return kL / p.Value;
  return p.Value / kC;
}

inline void Stamp(const TCircuit& c, Network& net) {
  const int n = net.n, s = net.N;
  for (int a = 0; a < 26; ++a) {
    for (int b = 0; b < 26; ++b) net.G[a][b] = net.Cm[a][b] = net.Lm[a][b] = net.Am[a][b] = 0;
    net.p[a] = net.sG[a] = net.sC[a] = net.sL[a] = net.sA[a] = 0;
  }
  auto matrixOf = [&](const TPart& p) -> double(&)[26][26] {
    return p.Typ == ptR ? net.G : p.Typ == ptL ? net.Lm : net.Cm;
  };
  auto isFree = [&](int i) { return i >= 1 && i <= n; };
  for (int q = 1; q <= c.PartCount; ++q) {  // couplings
    const TPart& p = c.Parts[q];
    if (p.Typ == ptOP) continue;
    const int i = net.NodeMap[p.KnP], j = net.NodeMap[p.KnN];
    // A component with both ends on one node carries no current and is left out. One that ends at
    // the reference or the input appears only on the diagonal and, for the input, on the
    // right-hand side.
    if (i != j && isFree(i) && isFree(j)) {
      const double y = Coefficient(p);
      matrixOf(p)[i][j] -= y;
      matrixOf(p)[j][i] -= y;
    }
  }
  for (int m = 1; m <= n; ++m) {  // diagonal
    for (int q = 1; q <= c.PartCount; ++q) {
      const TPart& p = c.Parts[q];
      if (p.Typ == ptOP) continue;
      const int i = net.NodeMap[p.KnP], j = net.NodeMap[p.KnN];
      if (i != j && (i == m || j == m)) matrixOf(p)[m][m] += Coefficient(p);
    }
  }
  for (int q = 1; q <= c.PartCount; ++q) {  // input couplings
    const TPart& p = c.Parts[q];
    if (p.Typ == ptOP) continue;
    const int i = net.NodeMap[p.KnP], j = net.NodeMap[p.KnN];
    double* sv = p.Typ == ptR ? net.sG : p.Typ == ptL ? net.sL : net.sC;
    if (i == s && isFree(j)) sv[j] += Coefficient(p);
    if (j == s && isFree(i)) sv[i] += Coefficient(p);
  }
  for (int q = 1; q <= c.PartCount; ++q) {  // amplifiers
    const TPart& p = c.Parts[q];
    if (p.Typ != ptOP) continue;
    const int k = net.NodeMap[p.KnO];
    // The amplifier's equation replaces the whole current balance of its output node, so this pass
    // must come after the component passes. The column stays, since the output still drives its
    // neighbours.
    for (int col = 1; col <= n; ++col) net.G[k][col] = net.Cm[k][col] = net.Lm[k][col] = 0;
    net.sG[k] = net.sC[k] = net.sL[k] = 0;
    net.p[k] = 1000.0 / p.Freq;
    net.G[k][k] = 1;
    // The row reads x[k] - A (x[ip] - x[in]) = 0. A term of the known input moves to the
    // right-hand side and changes sign; the reference adds nothing.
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

struct System {
  double M[51][51] = {};
  double b[51] = {}, x[51] = {}, d[51] = {};
};

// Writes the complex equations as real ones: unknowns 1 to n are real parts, n + 1 to 2n imaginary
// parts. The upper right block is minus the imaginary part of the matrix, the lower left its
// negative. f must not be 0, since the inductor terms are divided by it.
inline void Build(const Network& net, double f, System& sys) {
  const int n = net.n;
  const double fk = f / 1000.0;
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      sys.M[r][c] = net.G[r][c];
      sys.M[r][n + c] = net.Lm[r][c] / fk - net.Cm[r][c] * fk;
      if (net.p[r] != 0) {
        // t is f over the amplifier's Freq, and the gain A / (1 + jt) splits into g and -g t. At f
        // = Freq, t is 1, so a gain of 1e5 gives 5e4 for both sizes.
        const double t = fk * net.p[r];
        const double g = net.Am[r][c] / (1 + t * t);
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
      const double t = fk * net.p[r];
      const double g = net.sA[r] / (1 + t * t);
      sys.b[r] = sys.b[r] + g;
      sys.b[n + r] = sys.b[n + r] - g * t;
    }
  }
}

inline bool Householder(int Rows, int Cols, double (&M)[51][51], double* x, double* b, double* d) {
  for (int k = 1; k <= Cols; ++k) {
    double sigma2 = 0;
    for (int r = k; r <= Rows; ++r) sigma2 += M[r][k] * M[r][k];
    // Stops only at a column that is exactly zero from the diagonal down; a nearly singular system
    // is still solved.
    if (sigma2 <= 0) return false;
    double sigma = std::sqrt(sigma2);
    // With the sign of the diagonal element, the sum in u cannot cancel. A column (3, 4) gives
    // sigma 5, u 8 and beta 1/40, and is reflected to (-5, 0).
    if (M[k][k] < 0) sigma = -sigma;
    const double u = M[k][k] + sigma;
    const double beta = 1 / (u * sigma);
    // The new diagonal goes to d because M[k][k] must hold u for the reflections that follow.
    d[k] = -sigma;
    M[k][k] = u;
    for (int j = k + 1; j <= Cols; ++j) {
      double sum = 0;
      for (int r = k; r <= Rows; ++r) sum += M[r][k] * M[r][j];
      const double tau = beta * sum;
      for (int r = k; r <= Rows; ++r) M[r][j] = M[r][j] - tau * M[r][k];
    }
    double sum = 0;
    for (int r = k; r <= Rows; ++r) sum += M[r][k] * b[r];
    const double tau = beta * sum;
    for (int r = k; r <= Rows; ++r) b[r] = b[r] - tau * M[r][k];
  }
  for (int i = Cols; i >= 1; --i) {
    double sum = 0;
    for (int c = i + 1; c <= Cols; ++c) sum += M[i][c] * x[c];
    x[i] = (b[i] - sum) / d[i];
  }
  return true;
}

// Real and imaginary parts of every output of one variant; empty when a point cannot be solved.
struct Curves {
  // Set only after the last point. After an early stop the points found so far remain, and freq
  // has one entry more than re and im.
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
    if (!Householder(2 * n, 2 * n, sys->M, sys->x, sys->b, sys->d)) return out;
    for (int k = 1; k <= c.ONodeCount; ++k) {
      const int u = net.NodeMap[c.OutNodes[k]];
      out.re[k - 1].push_back(sys->x[u]);
      out.im[k - 1].push_back(sys->x[n + u]);
    }
    // Each frequency is built from the one before, so rounding adds up and the last point only
    // comes close to SEnd.
    f = scFreq.Mode == scLin ? f + delta : f * q;
  }
  out.solved = true;
  return out;
}

}  // namespace tlm::ref
