/*
 * Measures a calculation into a set, with sensitivities and transfer functions only on request,
 * and builds the table from that set, so the table can be made again for another band or other
 * tolerances without measuring anew.
 */
#include "calc/measurement_set.h"

namespace tlm {

TMeasurementSet MeasureCalculation(const TCalculation& Calculation,
                                   const TMeasurementRequest& Request) {
  TMeasurementSet set;
  if (!Calculation.Results) return set;
  const TCircuit& circuit = Calculation.Circuit;
  set.Measurements = Measure(circuit, *Calculation.Results, Calculation.Solved);
  // Works from the measurements just made, so it has to follow them.
  if (Request.Sensitivities)
    set.Sensitivities =
        CalculateSensitivities(circuit, Calculation.Results->Freq, set.Measurements);
  if (Request.Transfers) set.Transfers = TransfersOf(Calculation);
  return set;
}

TMeasureTable MeasurementTable(const TCalculation& Calculation, const TMeasurementSet& Set,
                               const TToleranceBand* Band, const TToleranceSettings& Tolerances,
                               bool WithSensitivities) {
  TMeasureTable table =
      MakeMeasureTable(Calculation.Circuit, Calculation.Scales, Set.Measurements, Band);
  if (!Set.Sensitivities) return table;
  if (WithSensitivities) AddSensitivities(table, *Set.Sensitivities);
  // The worst case depends on the spread alone: it is added even when the sensitivities themselves
  // are not wanted in the table.
  if (table.HasSpread) {
    // The deviations belong to these tolerances; the set stays as it was measured.
    TSensitivities sens = *Set.Sensitivities;
    AddLinearWorstCase(sens, Calculation.Circuit, Tolerances);
    AddLinearWorstCase(table, sens);
  }
  return table;
}

}  // namespace tlm
