#pragma once
// Everything measured of one calculation: the measurements of every output and variant, their
// sensitivities to every component value and the transfer functions with their poles and
// zeros. Working it out takes tens of milliseconds on the largest circuits, so the window does
// it off its own thread; the table is then made from it as often as the tolerance band comes
// and goes, without measuring again.
#include <optional>
#include <vector>

#include "analysis/measure_table.h"
#include "analysis/polezero.h"
#include "analysis/sensitivity.h"
#include "calc/calculation.h"

namespace tlm {

struct TMeasurementSet {
  std::vector<TMeasurement> Measurements;
  std::optional<TSensitivities> Sensitivities;  // when asked for
  // One per variant, when asked for; a variant that was not solved has Solved false.
  std::optional<std::vector<TVariantTransfer>> Transfers;
};

struct TMeasurementRequest {
  bool Sensitivities = true;
  bool Transfers = true;
};

// Measures the calculation; safe on any thread while the calculation is held.
TMeasurementSet MeasureCalculation(const TCalculation& Calculation,
                                   const TMeasurementRequest& Request = {});

// The table of the set: with the spread over Band when one is given (and, where the set has
// sensitivities, the linearised worst case for Tolerances beside it), and the sensitivities of
// every row when WithSensitivities.
TMeasureTable MeasurementTable(const TCalculation& Calculation, const TMeasurementSet& Set,
                               const TToleranceBand* Band, const TToleranceSettings& Tolerances,
                               bool WithSensitivities);

}  // namespace tlm
