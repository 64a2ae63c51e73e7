#include "analysis/zero_hz.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/fp_flags.h"

namespace tlm {

namespace {

// Sets of equation indexes 0 ... MaxNode.
class TIndexSets {
 public:
  TIndexSets() {
    for (int i = 0; i <= MaxNode; ++i) FUp[i] = i;
  }
  int Find(int i) {
    while (FUp[i] != i) i = FUp[i] = FUp[FUp[i]];
    return i;
  }
  void Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a != b) FUp[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::array<int, MaxNode + 1> FUp{};
};

constexpr int kNone = -1;

}  // namespace

bool SolveAtZeroHz(const TCircuit& Circuit, const TNodeOrder& Order,
                   std::array<double, MaxOutNodes + 1>& Re) {
  const int n = Order.n;
  const int input = Order.N;
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  const TFlagScope flags;

  // The amplifier driving each free node; its row is the amplifier's voltage, not a balance of
  // currents, so an inductor to it enters no equation through that node.
  std::array<int, MaxNode + 1> amplifier{};
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    const int k = Order.IndexOf(p.KnO);
    if (p.Typ == ptOP && k >= 1 && k <= n) amplifier[k] = q;
  }
  const auto balanced = [&](int i) { return i >= 1 && i <= n && amplifier[i] == 0; };

  // Inductors join their nodes where they enter a current balance.
  TIndexSets groups;
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ != ptL || p.KnP == p.KnN) continue;
    const int i = Order.IndexOf(p.KnP);
    const int j = Order.IndexOf(p.KnN);
    if (balanced(i) || balanced(j)) groups.Join(i, j);
  }
  // What holds each group's voltage: node 0, the input or an amplifier. Two of them joined are
  // a source shorted, for which the limit of the equations is no circuit's answer.
  std::array<int, MaxNode + 1> holder;
  holder.fill(kNone);
  const auto hold = [&](int i) {
    int& h = holder[groups.Find(i)];
    if (h != kNone) return false;
    h = i;
    return true;
  };
  if (!hold(0) || !hold(input)) return false;
  for (int k = 1; k <= n; ++k)
    if (amplifier[k] != 0 && !hold(k)) return false;

  // One unknown for each group that node 0 or the input does not hold.
  std::array<int, MaxNode + 1> unknown;
  unknown.fill(kNone);
  int m = 0;
  for (int i = 1; i <= n; ++i) {
    const int r = groups.Find(i);
    if (holder[r] != 0 && holder[r] != input && unknown[r] == kNone) unknown[r] = ++m;
  }

  // Every group without a holder needs a path of resistors to one.
  TIndexSets paths;
  for (int i = 0; i <= input; ++i) paths.Join(i, groups.Find(i));
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ == ptR) paths.Join(Order.IndexOf(p.KnP), Order.IndexOf(p.KnN));
  }
  std::array<bool, MaxNode + 1> held{};
  for (int i = 0; i <= input; ++i)
    if (holder[groups.Find(i)] != kNone) held[paths.Find(i)] = true;
  for (int i = 1; i <= n; ++i)
    if (!held[paths.Find(i)]) return false;

  TSysMatrix M;
  TSysVector b{}, x{}, d{};
  for (int r = 1; r <= m; ++r) std::memset(&M[r][1], 0, sizeof(double) * m);
  // Coefficient c of the voltage at index i in row `row`: a known voltage goes to the right.
  const auto add = [&](int row, int i, double c) {
    const int r = groups.Find(i);
    if (holder[r] == 0) return;
    if (holder[r] == input) {
      b[row] -= c;
    } else {
      M[row][unknown[r]] += c;
    }
  };
  for (int k = 1; k <= n; ++k) {
    if (amplifier[k] == 0) continue;
    // V(out) = A (V(+) - V(-)) at DC.
    const TPart& p = Circuit.Parts[amplifier[k]];
    const int row = unknown[groups.Find(k)];
    M[row][row] += 1.0;
    add(row, Order.IndexOf(p.KnP), -p.Value);
    add(row, Order.IndexOf(p.KnN), p.Value);
  }
  // The balance of the currents of a group is the sum of its nodes' balances; a resistor
  // inside a group carries nothing.
  const auto freeRow = [&](int i) {
    const int r = groups.Find(i);
    return holder[r] == kNone ? unknown[r] : kNone;
  };
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ != ptR) continue;
    const int i = Order.IndexOf(p.KnP);
    const int j = Order.IndexOf(p.KnN);
    if (groups.Find(i) == groups.Find(j)) continue;
    const double y = kG / p.Value;
    for (const auto& [from, to] : {std::pair{i, j}, std::pair{j, i}}) {
      const int row = freeRow(from);
      if (row == kNone) continue;
      add(row, from, y);
      add(row, to, -y);
    }
  }
  if (!HouseholderSolve(m, m, M, x, b, d) || TFlagScope::Faulted()) return false;

  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  for (int k = 1; k <= outputs; ++k) {
    const int r = groups.Find(Order.IndexOf(Circuit.OutNodes[k]));
    Re[k] = holder[r] == 0 ? 0.0 : holder[r] == input ? 1.0 : x[unknown[r]];
    if (!std::isfinite(Re[k])) return false;
  }
  return true;
}

}  // namespace tlm
