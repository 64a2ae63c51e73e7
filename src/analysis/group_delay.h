#pragma once
// Group delay -d(phase)/d(omega) in seconds of every output and variant, from the exact
// derivative of the response rather than from differences of the sampled phase.
#include <cstdint>

#include "analysis/response.h"
#include "analysis/sweep.h"

namespace tlm {

// What the lower panel of the Bode page shows: the phase, the group delay, or the map of the
// poles and zeros in the s-plane.
enum TLowerPanel : std::uint8_t { lpPhase = 0, lpGroupDelay = 1, lpPoles = 2 };

// Group delay in seconds of H at f, given H and dH/df there.
double GroupDelayOf(const TComplex& H, const TComplex& Slope);

// Fills the curves of variants 0 ... Circuit.VarCount and outputs 1 ... ONodeCount at the
// frequencies of Results (with their ranges); points where the network cannot be solved, and
// variants not in Solved, are NaN. False when the circuit cannot be calculated at all.
bool CalculateGroupDelay(const TCircuit& Circuit, const TResults& Results,
                         const TSolvedVariants& Solved, TDataMatrix& Delay);

// Automatic limits of the group-delay axis (linear, in seconds) from the curves; NaN points
// are left out. Nothing changes without a finite point.
void GroupDelayRange(TScale& Scale, const TDataMatrix& Delay, int VarCount, int ONodeCount);

}  // namespace tlm
