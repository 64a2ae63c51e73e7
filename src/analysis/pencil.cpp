/*
 * Turns the nodal equations of a circuit variant into real matrices and prepares them for an
 * eigenvalue solve. VariantPencil checks the variant and stamps it through BuildPencil;
 * OutputPencil swaps one column of the result, so that the determinant gives an output's zeros
 * instead of the poles. EachBlock cuts such a pencil into the blocks that Blocks finds, and
 * Balance with ApplyBalance scales one by powers of two. Nothing is kept between calls.
 */
#include "analysis/pencil.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "env/faults.h"

namespace tlm::pencil {

TCircuitPencil BuildPencil(const TCircuit& Circuit, const TNodeOrder& Order) {
  const int n = std::max(Order.n, 0);
  const int s = Order.N;
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  auto isFree = [n](int i) { return i >= 1 && i <= n; };
  int currents = 0;
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    const int i = Order.IndexOf(p.KnP), j = Order.IndexOf(p.KnN);
    // Has to agree with the tests in the stamping loop, where each inductor counted here takes one
    // row and column.
    if (p.Typ == ptL && i != j && (isFree(i) || isFree(j))) ++currents;
  }
  const int size = n + currents;
  TCircuitPencil P{
      TMatrix(size), TMatrix(size), std::vector<double>(size), std::vector<double>(size), {}};
  // Adds y between equation indexes i and j to the matrix M and the input column w.
  auto stamp = [&](TMatrix& M, std::vector<double>& w, int i, int j, double y) {
    // The input's voltage is known, so its coupling goes to w: 2 ohms from free node 1 to the
    // input add 0.5 to M(0, 0) and take 0.5 from w[0].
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
    // Writes both sides of the coupling: the current in the node's balance and the voltage in the
    // inductor's row, which reads s L I - V(i) + V(j) = 0.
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
  // Runs after all other parts because it wipes the output node's row; the node's column stays, so
  // its neighbours still see its voltage.
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    const int k = Order.IndexOf(p.KnO);
    if (p.Typ != ptOP || !isFree(k)) continue;
    // The amplifier supplies whatever current its output node needs.
    for (int c = 0; c < size; ++c) P.G(k - 1, c) = P.C(k - 1, c) = 0.0;
    P.Gin[k - 1] = P.Cin[k - 1] = 0.0;
    P.G(k - 1, k - 1) = 1.0;
    P.C(k - 1, k - 1) = 1.0 / (2 * std::numbers::pi * p.Freq);
    // Subtracts rather than assigns, as an input may be the output node itself: a follower of gain
    // 100000 gets 1 + 100000 on its diagonal.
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

TVariantPencil VariantPencil(const TCircuit& Circuit, int Variant) {
  if (Variant < 0 || Variant > static_cast<int>(Circuit.VarValues.size()) ||
      (Variant > 0 && (Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)))
    throw EInternalFault("variant " + std::to_string(Variant) + " of a circuit without it");
  const TCircuit circuit = VariantCircuit(Circuit, Variant);
  const TNodeOrder order = OrderNodes(circuit);
  {
    // The faults of the sweep's stamping, named as it names them.
    auto net = std::make_unique<TNetwork>();
    StampCircuit(circuit, order, *net);
  }
  TVariantPencil v{BuildPencil(circuit, order), TMatrix()};
  const int n = v.P.G.Size();
  v.A = TMatrix(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) v.A(i, j) = -v.P.G(i, j);
  return v;
}

void OutputPencil(const TVariantPencil& V, int Place, TMatrix& An, TMatrix& Bn) {
  An = V.A;
  Bn = V.P.C;
  const int u = V.P.Outputs[Place];
  for (int i = 0; i < An.Size(); ++i) {
    // The column stands for -(Gin + s Cin), as the others stand for -(G + s C), so in An - s Bn
    // only Gin changes sign.
    An(i, u) = -V.P.Gin[i];
    Bn(i, u) = V.P.Cin[i];
  }
}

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
  // Each pass fits rows, columns and t in turn with the other two held, 30 times with no test for
  // convergence. While c and t are 0, a row with entries 8 and 2 has logarithms 3 and 1, so r = -2
  // brings them to 2 and 0.5.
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
      // With Row = 2, Col = -1 and Lambda = 3, A is multiplied by 2 and B by 16; the eigenvalues
      // found must then be multiplied by 2^Lambda.
      A(i, j) = std::ldexp(A(i, j), b.Row[i] + b.Col[j]);
      B(i, j) = std::ldexp(B(i, j), b.Row[i] + b.Col[j] + b.Lambda);
    }
  }
}

double MaxAbs(const TMatrix& M, int n) {
  double m = 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(M(i, j)));
  return m;
}

std::vector<TBlock> Blocks(const TMatrix& A, const TMatrix& B) {
  const int n = A.Size();
  std::vector<std::vector<int>> cols(n);  // the columns of each row's entries
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (A(i, j) != 0.0 || B(i, j) != 0.0) cols[i].push_back(j);
  // Kuhn's augmenting paths; n is at most some 75.
  std::vector<int> rowOf(n, -1), colOf(n, -1);
  // Holds the row the search started from, so it needs no clearing between searches.
  std::vector<int> seen(n, -1);
  // Takes a free column or makes the row that holds one move on: if row 0 has columns 0 and 1 and
  // row 1 only column 0, row 1 pushes row 0 to column 1.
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
  // A row left without a column means that every term of the determinant is zero, hence the empty
  // result.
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
    // When v reaches nothing lower on the stack, the rows down to v form one block; each brings
    // its matched column, which keeps the block square.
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

bool EachBlock(const TMatrix& A, const TMatrix& B,
               const std::function<bool(TMatrix& X, TMatrix& Y)>& Each) {
  // Caught here because Blocks returns an empty list both for no rows and for a singular pattern.
  if (A.Size() == 0) return true;
  const std::vector<TBlock> blocks = Blocks(A, B);
  if (blocks.empty()) return false;
  for (const TBlock& b : blocks) {
    const int m = static_cast<int>(b.Rows.size());
    TMatrix X(m), Y(m);
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < m; ++i) {
        X(i, j) = A(b.Rows[i], b.Cols[j]);
        Y(i, j) = B(b.Rows[i], b.Cols[j]);
      }
    }
    // Stopping early still returns true; a caller that must tell the difference keeps its own
    // flag, as FiniteEigenvalues does with Regular.
    if (!Each(X, Y)) break;
  }
  return true;
}

}  // namespace tlm::pencil
