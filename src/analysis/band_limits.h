#pragma once
// Automatic axis limits that hold the tolerance band as well as the curves, so that the band
// is not cut off at the edges of the diagram.
#include "analysis/results.h"
#include "analysis/tolerance.h"

namespace tlm {

// The smallest and largest value a set of curves or a band puts on one axis; empty (Lo > Hi)
// until a finite value is added.
struct TValueRange {
  double Lo = 1.0;
  double Hi = -1.0;
  bool Empty() const { return Lo > Hi; }
  void Add(double Value);
};

// The extent of the band's outputs 1 ... ONodeCount on each value axis: amplitude (plain
// ratio) and phase from its edges, real and imaginary part from the pieces of annulus that
// the Nyquist diagram fills between the amplitude and phase limits of every point.
struct TBandExtent {
  TValueRange Ampl, Phase, Real, Imag;
};
TBandExtent BandExtent(const TToleranceBand& Band, int ONodeCount);

// The automatic limits of the amplitude, phase, real and imaginary axes from the curves of
// variants 0 ... VarCount and outputs 1 ... ONodeCount, and from Band when it is given, with
// the margins of each axis mode. Axes without Auto keep their limits; the frequency axis is
// never touched.
void AutoRangeWithBand(TScales& Scales, const TResults& Results, int VarCount, int ONodeCount,
                       const TToleranceBand* Band);

}  // namespace tlm
