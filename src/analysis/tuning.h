#pragma once
// Turning a component's value step by step through its standard series: the rule behind the
// mouse wheel and Alt+Up / Alt+Down in the window.
#include <array>

#include "analysis/circuit.h"
#include "analysis/stdvalues.h"

namespace tlm {

// The series each kind steps through until the user picks another in the standard values
// dialog (an amplifier steps by decades).
inline constexpr std::array<TSeries, 4> DefaultTuningSeries = {csE12, csE6, csE6, csE6};

// The value `steps` steps up (positive) or down (negative) from `value`: through the series,
// where a value that is not in it first goes to its neighbour in the direction of the step;
// with `decade`, or for an amplifier's gain, by factors of ten. `value` itself when it is not
// a positive finite number or `steps` is 0.
double TunedValue(TPartType typ, TSeries series, double value, int steps, bool decade);

}  // namespace tlm
