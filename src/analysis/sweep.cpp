// The sweep's checks and entry points; the points are solved in sweep_points.cpp, their
// curves made in sweep_curves.cpp and the variants shared out in sweep_schedule.cpp.
#include "analysis/sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/floating_parts.h"
#include "analysis/sweep_internal.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

// Decides whether a circuit can be swept, words the refusal or failure messages, and passes
// accepted calls on to CalculateVariants, which runs CheckCircuit before anything else.
// CheckCircuit returns the first reason it meets, and an empty string means accepted. Its order
// matters: the part count and node numbers are bounded first, because later tests use them as
// array indices. UnsolvableText looks for a cause once a variant could not be solved.
// OnlyFixedValueDiffers tests what CalculateFixedValue requires of the circuit whose results are
// being reused.
std::string CheckCircuit(const TCircuit& Circuit, const TScales& Scales) {
  if (Circuit.PartCount <= 0) return Tr("The circuit has no components.");
  if (Circuit.PartCount > MaxParts) return Tr("The circuit has more than 50 components.");
  for (int q = 1; q <= Circuit.PartCount; ++q) {
    const TPart& p = Circuit.Parts[q];
    auto out = [](std::int32_t node) { return node < 0 || node > MaxNode; };
    if (out(p.KnP) || out(p.KnN) || (p.Typ == ptOP && out(p.KnO)))
      return Tr("Node numbers must lie between 0 and 25: ") + PartName(p);
  }
  const std::int32_t highest = HighestNode(Circuit);
  if (Circuit.InNode < 1 || Circuit.InNode > highest)
    return Tr("The input node must lie between 1 and the highest node of the circuit.");
  std::array<int, MaxNode + 1> driver{};
  for (int q = 1; q <= Circuit.PartCount; ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ != ptOP) continue;
    if (p.KnO == 0 || p.KnO == Circuit.InNode)
      return Tr("An amplifier output must not be node 0 or the input node: ") + PartName(p);
    if (driver[p.KnO] != 0)
      return Tr("Two amplifiers drive the same node: ") + PartName(Circuit.Parts[driver[p.KnO]]) +
             ", " + PartName(p);
    driver[p.KnO] = q;
  }
  if (Circuit.ONodeCount <= 0) return Tr("No output node is given.");
  if (Circuit.ONodeCount > MaxOutNodes) return Tr("At most four output nodes are possible.");
  for (int k = 1; k <= Circuit.ONodeCount; ++k) {
    const std::int32_t node = Circuit.OutNodes[k];
    if (node <= 0 || node == Circuit.InNode || node > highest)
      return Tr("An output node must be a node of the circuit other than 0 and the input node.");
  }
  if (!Circuit.VarValues.empty()) {
    if (Circuit.VarValues.size() > static_cast<std::size_t>(MaxVarValues))
      return Tr("At most 19 variable values are possible.");
    // An amplifier's gain may vary as any other value does.
    if (Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)
      return Tr("The variable values belong to no component of the circuit.");
  }
  if (std::string floating = FloatingPartsText(Circuit); !floating.empty()) return floating;
  return CheckScales(Scales, suCalculation).Message;
}

// Counts and node numbers are bounded again here, so the function does not depend on CheckCircuit
// having run.
std::string UnsolvableText(const TCircuit& Circuit) {
  std::array<bool, MaxNode + 1> used{};
  auto use = [&](std::int32_t node) {
    if (node >= 0 && node <= MaxNode) used[node] = true;
  };
  for (int q = 1; q <= std::clamp<int>(Circuit.PartCount, 0, MaxParts); ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ == ptOP) {
      use(p.KnP);
      use(p.KnN);
      // A part with both ends on one node joins it to nothing, so it does not mark the node as
      // used. A node 4 that carries only such a part is still named in the message.
      use(p.KnO);
    } else if (p.KnP != p.KnN) {
      use(p.KnP);
      use(p.KnN);
    }
  }
  const std::int32_t highest = std::clamp<std::int32_t>(HighestNode(Circuit), 0, MaxNode);
  for (std::int32_t node = 1; node <= highest; ++node) {
    // The lowest unconnected node is the one named. The input node is passed over even when no
    // part touches it.
    if (node != Circuit.InNode && !used[node])
      return FormatText(Tr("Error in calculation! No component connects to node %1."),
                        {std::to_string(node)});
  }
  return Tr("Error in calculation!");
}

bool Calculate(TCircuit& Circuit, TScales& Scales, TResults& Results, TCalcReporter& Reporter) {
  // False asks for every variant, the fixed value and all variable values.
  return CalculateVariants(Circuit, Scales, Results, Reporter, false);
}

bool OnlyFixedValueDiffers(const TCircuit& a, const TCircuit& b) {
  return OnlyPartValueDiffers(a, b, a.VarNdx);
}

// Place is the one part whose value may differ; its type, nodes and number must still match. A
// Place that no part has, such as 0, exempts nothing, so every value must then be equal.
bool OnlyPartValueDiffers(const TCircuit& a, const TCircuit& b, int Place) {
  // Bit for bit: 0 and -0 are different resistors.
  auto same = [](double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
  };
  // The bounds on PartCount must hold before the loop below indexes Parts. Testing a alone is
  // enough, since both counts are equal by then.
  if (a.PartCount != b.PartCount || a.InNode != b.InNode || a.ONodeCount != b.ONodeCount ||
      a.OutNodes != b.OutNodes || a.VarNdx != b.VarNdx || a.VarValues != b.VarValues ||
      a.PartCount < 0 || a.PartCount > MaxParts)
    return false;
  for (int q = 1; q <= a.PartCount; ++q) {
    const TPart& p = a.Parts[q];
    const TPart& r = b.Parts[q];
    // The number names the component in a fault's message.
    if (p.Typ != r.Typ || p.Nr != r.Nr || p.KnP != r.KnP || p.KnN != r.KnN || p.KnO != r.KnO ||
        !same(p.Freq, r.Freq) || (q != Place && !same(p.Value, r.Value)))
      return false;
  }
  return true;
}

bool CalculateFixedValue(TCircuit& Circuit, TScales& Scales, TResults& Results,
                         TCalcReporter& Reporter) {
  // True computes variant 0 only. The automatic axis limits still take in the variable values'
  // curves already in Results, so those must be valid beforehand.
  return CalculateVariants(Circuit, Scales, Results, Reporter, true);
}

}  // namespace tlm
