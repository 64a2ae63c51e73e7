/*
 * Groups nodes with a union-find over node numbers. Resistors, inductors and capacitors merge
 * their two nodes, while amplifier outputs and the input node merge with node 0. Used nodes whose
 * root is not 0 are then collected by root, and the text function turns each group into one
 * translated sentence.
 */
#include "analysis/floating_parts.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

bool InRange(std::int32_t node) { return node >= 0 && node <= MaxNode; }

// "5", "5 and 6", "5, 6 and 7".
std::string NodeList(const std::vector<int>& Nodes) {
  // Nodes must not be empty, since front() is read before the size is looked at.
  std::string list = std::to_string(Nodes.front());
  for (std::size_t i = 1; i + 1 < Nodes.size(); ++i) list += ", " + std::to_string(Nodes[i]);
  if (Nodes.size() < 2) return list;
  return FormatText(Tr("%1 and %2"), {list, std::to_string(Nodes.back())});
}

}  // namespace

std::vector<std::vector<int>> FloatingParts(const TCircuit& Circuit) {
  std::array<int, MaxNode + 1> root{};
  std::iota(root.begin(), root.end(), 0);
  // Each step points n at its grandparent, which shortens the chain for later lookups.
  auto find = [&](int n) {
    while (root[n] != n) n = root[n] = root[root[n]];
    return n;
  };
  // Node 0 stays the root of its part, so that the part of node 0 is found by it.
  auto join = [&](int a, int b) {
    a = find(a);
    b = find(b);
    if (a != b) root[std::max(a, b)] = std::min(a, b);
  };
  std::array<bool, MaxNode + 1> used{};
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  for (int q = 1; q <= count; ++q) {
    const TPart& p = Circuit.Parts[q];
    const bool op = p.Typ == ptOP;
    // The range test comes before the node numbers index the arrays; KnO counts only for an
    // amplifier.
    if (!InRange(p.KnP) || !InRange(p.KnN) || (op && !InRange(p.KnO))) continue;
    if (op) {
      // The inputs are marked but not joined, so an input pin that nothing else connects forms a
      // part of its own.
      used[p.KnP] = used[p.KnN] = used[p.KnO] = true;
      join(p.KnO, 0);
    } else if (p.KnP != p.KnN) {
      used[p.KnP] = used[p.KnN] = true;
      join(p.KnP, p.KnN);
    }
  }
  // The source drives the input node against node 0.
  if (InRange(Circuit.InNode)) join(Circuit.InNode, 0);

  std::vector<std::vector<int>> parts;
  std::array<int, MaxNode + 1> partOf{};
  partOf.fill(-1);
  // Scanning upwards yields ascending nodes and numbers the parts by their lowest node.
  for (int n = 1; n <= MaxNode; ++n) {
    if (!used[n] || find(n) == 0) continue;
    int& part = partOf[find(n)];
    if (part < 0) {
      part = static_cast<int>(parts.size());
      parts.emplace_back();
    }
    parts[part].push_back(n);
  }
  return parts;
}

std::string FloatingPartsText(const TCircuit& Circuit) {
  std::string text;
  for (const std::vector<int>& nodes : FloatingParts(Circuit)) {
    if (!text.empty()) text += ' ';
    text += FormatText(nodes.size() == 1 ? Tr("Node %1 connects to nothing else.")
                                         : Tr("Nodes %1 connect to nothing else."),
                       {NodeList(nodes)});
  }
  return text;
}

}  // namespace tlm
