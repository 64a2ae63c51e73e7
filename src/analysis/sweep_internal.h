#pragma once
// What the three parts of the sweep share: the frequency loop over the points of a variant
// (sweep_points.cpp), the curves made of its points (sweep_curves.cpp) and the scheduling of
// the variants on threads (sweep_schedule.cpp). Not for use outside the sweep.
#include <string>

#include "analysis/sweep.h"

namespace tlm {

// How far the points of one piece of a sweep got: one past the last point whose frequency was
// written and one past the last whose values were.
struct TPiecePoints {
  int Reached = 0;
  int Stored = 0;
};

// The place of a fault at the frequency f, naming the component Part when one causes it.
TFaultPlace FaultAt(double f, std::string Part = {});

// The frequency loop over the points From ... To of one variant with its stamped network and
// plan; From is a multiple of the lanes, so that the groups are those of the whole sweep. False
// when the system cannot be solved at some point: the points before it have their new real and
// imaginary parts. A point at 0 Hz is the limit f -> 0, or NaN and Run.MissingPoint where that
// does not exist. Throws EArithmeticFault.
bool SolvePoints(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
                 const TSweepFrequencies& Sweep, int From, int To, TVariantRun& Run,
                 TPiecePoints& Points, TSweepWork& Work);

// What follows once every point is solved: the fault of a frequency step that failed, the
// amplitude and phase curves and the ranges. Throws EArithmeticFault.
void FinishVariant(const TCircuit& Circuit, const TSweepFrequencies& Sweep, TVariantRun& Run);

// Calculate for the variants 0 ... VarCount, or for the fixed value alone with the curves of
// the other variants taken as they are in Results.
bool CalculateVariants(TCircuit& Circuit, TScales& Scales, TResults& Results,
                       TCalcReporter& Reporter, bool FixedOnly);

}  // namespace tlm
