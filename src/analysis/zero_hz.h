#pragma once
// The point at 0 Hz, where the network's equations divide by the frequency, as the limit
// f -> 0: capacitors open, inductors shorts that join their nodes, amplifiers at their DC
// gain. The limit is a real number.
#include <array>

#include "analysis/circuit.h"
#include "analysis/solver.h"

namespace tlm {

// H at 0 Hz of the outputs 1 ... ONodeCount (places 1 ... 4 of Re) of a checked circuit with
// the values it holds and its node order. False where the limit does not exist: inductors
// that join two of the input node, node 0 and amplifier outputs (a source shorted), a part of
// the network that is left without a path to them at 0 Hz, or a system that cannot be solved
// there.
bool SolveAtZeroHz(const TCircuit& Circuit, const TNodeOrder& Order,
                   std::array<double, MaxOutNodes + 1>& Re);

}  // namespace tlm
