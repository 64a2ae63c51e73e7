#pragma once
// H at 0 Hz and beyond the axis, for the measurements: from the lowest and the highest terms
// of the determinants that give H(s) = N(s) / D(s) by Cramer's rule (analysis/pencil.h). Their
// degrees are counted on the same balanced blocks and with the same rank tolerance as the
// poles and zeros (analysis/polezero.h), by elimination instead of orthogonal steps, and
// without the eigenvalues themselves, which cost several times more and would round the
// limits through a product over every pole and zero.
#include <optional>
#include <vector>

#include "analysis/circuit.h"

namespace tlm {

// H(s) at 0 Hz and as s goes to infinity.
struct TTransferLimits {
  std::optional<double> DcGain;        // |H(0)|; empty where H has a pole at 0
  std::optional<double> HighFreqGain;  // |H| as f goes to infinity; empty where it grows
  int HighFreqSlope = 0;               // dB per decade far above the highest root
  bool operator==(const TTransferLimits&) const = default;
};

// The limits of every output of variant v (0 = the fixed value, v > 0 the variable value v)
// of a circuit that passes CheckCircuit, in the circuit's order of outputs; those of an output
// whose H vanishes at every frequency are 0. Empty where that variant's network cannot be
// solved at any frequency (where VariantTransfer's Solved is false). Throws EArithmeticFault
// as VariantTransfer does.
std::optional<std::vector<TTransferLimits>> VariantLimits(const TCircuit& Circuit, int Variant);

}  // namespace tlm
