/*
 * Turns a circuit and its axes into a finished calculation, and works out from such a calculation
 * what its readers need: axes, diagram data, group delay, measurements, transfer functions and the
 * tolerance band. In the full path a recorder stands between Calculate and the reporter, so that
 * the variants reported as unsolved can be hidden and flagged before the results are handed over
 * as const. The readers take circuit, results and solved flags from the same calculation, which
 * keeps their indexes in step. Variant 0 is the fixed value, so lists by variant have VarCount + 1
 * places.
 */
#include "calc/calculation.h"

#include <algorithm>

#include "analysis/band_limits.h"
#include "analysis/shared_work.h"
#include "analysis/solver.h"

namespace tlm {

TSolvedVariants TUnsolvedRecorder::Solved(const TCircuit& circuit) const {
  // With VarCount 3 this gives four flags, for variants 0 to 3; a negative count still leaves the
  // one of the fixed value.
  TSolvedVariants solved(static_cast<std::size_t>(std::max(circuit.VarCount, 0)) + 1, true);
  for (int v : Unsolved)
    if (v >= 0 && v < static_cast<int>(solved.size())) solved[v] = false;
  return solved;
}

std::shared_ptr<TCalculation> CalculateInFull(TCircuit circuit, TScales scales,
                                              TCalcReporter& reporter,
                                              std::shared_ptr<TResults> store) {
  if (!store) store = std::make_shared<TResults>();
  // The store may still hold the curves of an earlier calculation; points not written this time
  // must read as missing, not as old values.
  MarkResultsMissing(*store);
  TUnsolvedRecorder recorder(reporter);
  // Sets VarCount in the circuit and the limits of the automatic axes, so both are our own copies
  // and go into the calculation only after this call.
  if (!Calculate(circuit, scales, *store, recorder)) return nullptr;
  for (int v : recorder.Unsolved) HideVariant(*store, v);
  store->Calculated = true;
  auto calculation = std::make_shared<TCalculation>();
  calculation->Solved = recorder.Solved(circuit);
  calculation->Circuit = std::move(circuit);
  calculation->Scales = scales;
  calculation->Results = std::move(store);
  return calculation;
}

bool EverySolved(const TCalculation& calculation) {
  const TSolvedVariants& solved = calculation.Solved;
  // A calculation without any flags has not been filled in and does not count as solved.
  return !solved.empty() && std::find(solved.begin(), solved.end(), false) == solved.end();
}

bool Describes(const TCalculation& calculation, const TCircuit& circuit, const TScale& scFreq) {
  // The notes are words only, the count of variable values is the calculation's own, and the
  // places behind the last component are no part of the circuit.
  const auto calculated = [](TCircuit c) {
    c.Description.clear();
    c.VarCount = 0;
    // Places count from 1: with PartCount 3, places 1 to 3 lose only their notes and the later
    // ones are emptied, so leftovers there cannot make equal circuits differ.
    for (int i = 1; i <= MaxParts; ++i) {
      if (i > c.PartCount)
        c.Parts[i] = TPart{};
      else
        c.Parts[i].Desc.clear();
    }
    return c;
  };
  return calculation.Scales.ScFreq == scFreq &&
         calculated(calculation.Circuit) == calculated(circuit);
}

TScales ScalesHoldingBand(const TCalculation& calculation, const TScales& now,
                          const TToleranceBand* band) {
  TScales fitted = calculation.Scales;
  if (band == nullptr || !calculation.Results) return fitted;
  TScales all = fitted;
  AutoRangeWithBand(all, *calculation.Results, calculation.Circuit.VarCount,
                    calculation.Circuit.ONodeCount, band);
  // An axis that is automatic in the calculation but fixed in `now` keeps the calculation's
  // limits, hence the fitting on the copy `all`.
  for (TScale TScales::*axis : AutoScaledAxes)
    if ((now.*axis).Auto) fitted.*axis = all.*axis;
  return fitted;
}

TDiagramData DiagramDataOf(const TCalculation& calculation) {
  TDiagramData data;
  data.Scales = calculation.Scales;
  data.ONodeCount = calculation.Circuit.ONodeCount;
  data.VarCount = calculation.Circuit.VarCount;
  // A bare pointer that does not keep the results alive: the calculation must outlive the diagram
  // data.
  data.Results = calculation.Results.get();
  data.Family = DiagramFamilyOf(calculation.Circuit);
  return data;
}

std::unique_ptr<TGroupDelay> GroupDelayOf(const TCalculation& calculation) {
  auto delay = std::make_unique<TGroupDelay>();
  const TCircuit& circuit = calculation.Circuit;
  if (!calculation.Results ||
      !CalculateGroupDelay(circuit, *calculation.Results, calculation.Solved, delay->Delay))
    return nullptr;
  GroupDelayRange(delay->Scale, delay->Delay, circuit.VarCount, circuit.ONodeCount);
  return delay;
}

TMeasureTable MeasurementsOf(const TCalculation& calculation, const TToleranceBand* band) {
  if (!calculation.Results) return {};
  const TCircuit& circuit = calculation.Circuit;
  return MakeMeasureTable(circuit, calculation.Scales,
                          Measure(circuit, *calculation.Results, calculation.Solved), band);
}

namespace {

// Variant v of the calculation; unsolved where the calculation did not solve it or its
// values fault.
TVariantTransfer SolvedTransfer(const TCalculation& calculation, int v) {
  TVariantTransfer unsolved;
  unsolved.Variant = v;
  if (!IsSolved(calculation.Solved, v)) return unsolved;
  try {
    // A fault is caught here for this one variant, so the loop over the others goes on.
    return VariantTransfer(calculation.Circuit, v);
  } catch (const EArithmeticFault&) {
    return unsolved;
  }
}

}  // namespace

std::vector<TVariantTransfer> TransfersOf(const TCalculation& calculation) {
  const int count = std::max(calculation.Circuit.VarCount, 0) + 1;
  std::vector<TVariantTransfer> all(count);
  // With VarCount 4 there are five items and at most five threads. `all` has its full size
  // beforehand and item v writes only place v, so different items never touch the same element.
  RunShared(std::min(WorkThreads(8), static_cast<unsigned>(count)), count,
            [&](TSharedItems& items) {
              for (int v; (v = items.Next()) >= 0;) all[v] = SolvedTransfer(calculation, v);
            });
  return all;
}

std::vector<TVariantTransfer> StepTransfersOf(const TCalculation& calculation, const TCircuit& was,
                                              const std::vector<TVariantTransfer>& before,
                                              bool& complete) {
  const int count = std::max(calculation.Circuit.VarCount, 0) + 1;
  std::vector<TVariantTransfer> all(count);
  for (int v = 0; v < count; ++v) all[v].Variant = v;
  all[0] = SolvedTransfer(calculation, 0);
  // The size check also guards the copy below: `before` must have one entry for each variant of
  // this calculation.
  const bool reuse =
      static_cast<int>(before.size()) == count && OnlyFixedValueDiffers(was, calculation.Circuit);
  complete = reuse || count == 1;
  // Place 0 is left out, because the old transfer belongs to the fixed value before the step.
  if (reuse) std::copy(before.begin() + 1, before.end(), all.begin() + 1);
  return all;
}

TBandOutcome BandOf(const TCalculation& calculation, const TToleranceSettings& settings,
                    TToleranceBand& band, std::string& message, const TToleranceControl& control) {
  return CalculateBand(calculation.Circuit, calculation.Scales, settings, band, message, control);
}

}  // namespace tlm
