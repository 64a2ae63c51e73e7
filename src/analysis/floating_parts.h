#pragma once
// Parts of a circuit that float: nodes that the components join to one another but not,
// through any path, to the input node or to node 0. Their voltages are not fixed by
// anything, so the network cannot be solved.
#include <string>
#include <vector>

#include "analysis/circuit.h"

namespace tlm {

// The nodes of each floating part, ascending, the parts in the order of their lowest node.
// Resistors, inductors and capacitors join their two nodes; an amplifier drives its output
// against node 0, while its inputs take no current and join nothing. A node that no
// component connects (one with both pins on it does not) belongs to no part.
std::vector<std::vector<int>> FloatingParts(const TCircuit& Circuit);

// "Nodes 5 and 6 connect to nothing else.", one sentence for each floating part; empty when
// there is none. Translated.
std::string FloatingPartsText(const TCircuit& Circuit);

}  // namespace tlm
