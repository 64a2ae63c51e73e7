/*
 * Holds the one calculation shown and replaces it when the document is calculated, stepped,
 * rescaled or settled. New calculations go through Publish, which numbers them, keeps the replaced
 * results for reuse and tells the listeners. A settled one also writes its variable count and axes
 * back to the document. Steps stay unsettled until Settle, which recalculates quick results and
 * merely announces the others. Stores come from Store, which does not hand out the results still
 * shown, so a failed step leaves them intact.
 */
#include "calc/calculator.h"

#include <algorithm>

namespace tlm {

TCalculator::TCalculator(TCircuitDocument& document) : FDocument(document) {
  FDocumentSubscription = document.Subscribe([this](const TDocumentChange& change) {
    // A replaced document drops the calculation whatever the kind of change; a changed or restored
    // one does so only when the circuit itself is concerned.
    const bool named = change.Event == deChanged || change.Event == deRestored;
    if (change.Event == deReplaced || (named && change.Kind == chCircuit)) Drop();
  });
}

std::shared_ptr<TResults> TCalculator::Store() {
  if (FSpare) return std::move(FSpare);
  // A count of 1 means that no calculation or reader holds these results any more, so they may be
  // written again. After a Rescale that kept its results, the calculation shown shares them, the
  // count is higher and a fresh store is made.
  if (FReplaced && FReplaced.use_count() == 1) {
    auto store = std::const_pointer_cast<TResults>(std::move(FReplaced));
    FReplaced.reset();
    return store;
  }
  return std::make_shared<TResults>();
}

void TCalculator::Publish(std::shared_ptr<TCalculation> calculation, bool settled) {
  calculation->Serial = ++FSerial;
  // Must be taken before FCurrent is overwritten, or the old results could not be reused.
  FReplaced = FCurrent ? FCurrent->Results : nullptr;
  FCurrent = std::move(calculation);
  // Listeners to ceCalculated still find the calculation unsettled, even where ceSettled follows
  // at once.
  FSettled = false;
  FListeners.Notify(ceCalculated, FCurrent);
  if (settled) AnnounceSettled();
}

void TCalculator::AnnounceSettled() {
  FSettled = true;
  FDocument.SetCalculatedFields(FCurrent->Circuit.VarCount, FCurrent->Scales);
  FListeners.Notify(ceSettled, FCurrent);
}

void TCalculator::Drop() {
  FSettled = true;
  // Without a calculation shown there is no ceDropped, so repeated drops are announced once.
  if (!FCurrent) return;
  FReplaced = FCurrent->Results;
  FCurrent.reset();
  FListeners.Notify(ceDropped, FCurrent);
}

bool TCalculator::Calculate(TCalcReporter& reporter) {
  ++FCalculations;
  const TCircuitData& data = FDocument.Data();
  auto calculation = CalculateInFull(data.Circuit, data.Scales, reporter, Store());
  // Unlike a failed step, a failed full calculation also ends the one shown.
  if (!calculation) {
    Drop();
    return false;
  }
  Publish(std::move(calculation), true);
  return true;
}

bool TCalculator::Step(TCalcReporter& reporter) {
  ++FCalculations;
  const TCircuitData& data = FDocument.Data();
  // The two short ways build on the results shown, so every variant must be solved there and the
  // frequency points must be the same.
  const bool fromShown =
      FCurrent && EverySolved(*FCurrent) && FCurrent->Scales.ScFreq == data.Scales.ScFreq;
  if (fromShown && OnlyFixedValueDiffers(FCurrent->Circuit, data.Circuit))
    return StepFixedValue(reporter);
  // A false here is no failure of the step: it falls through to the full calculation.
  // StepFixedValue's false, by contrast, is final.
  if (fromShown && StepFromKeptSolutions()) return true;
  TUnsolvedRecorder recorder(reporter);
  auto calculation = CalculateInFull(data.Circuit, data.Scales, recorder, Store());
  if (!calculation) return false;
  if (!IsSolved(calculation->Solved, 0)) {
    // The unpublished results go back as the spare store; the local calculation ends on return and
    // leaves FSpare the only owner.
    FSpare = std::const_pointer_cast<TResults>(calculation->Results);
    return false;
  }
  Publish(std::move(calculation), false);
  return true;
}

// The variable values' curves stay those of the calculation shown; what failed leaves it as
// it was.
bool TCalculator::StepFixedValue(TCalcReporter& reporter) {
  const TCircuitData& data = FDocument.Data();
  std::shared_ptr<TResults> store = Store();
  *store = *FCurrent->Results;
  auto calculation = std::make_shared<TCalculation>();
  calculation->Circuit = data.Circuit;
  calculation->Scales = data.Scales;
  TUnsolvedRecorder recorder(reporter);
  // A fixed value reported as unsolved fails the step too, even if the call itself returned true.
  if (!CalculateFixedValue(calculation->Circuit, calculation->Scales, *store, recorder) ||
      !recorder.Unsolved.empty()) {
    FSpare = std::move(store);
    return false;
  }
  calculation->Results = std::move(store);
  calculation->Solved = FCurrent->Solved;
  calculation->Quick = FCurrent->Quick;  // the variable values' curves are still its own
  Publish(std::move(calculation), false);
  return true;
}

// A step of one R, L or C alone. The solutions kept for the component serve every later step
// on it, whatever the steps between them.
bool TCalculator::StepFromKeptSolutions() {
  const TCircuitData& data = FDocument.Data();
  const TCircuit& now = data.Circuit;
  const TCircuit& shown = FCurrent->Circuit;
  int place = 0;
  // Finds the first component whose value differs; the check after the loop refuses the step if
  // anything else does. Values 10, 22, 47 shown and 10, 27, 47 now give place 2; equal values
  // leave 0.
  for (int q = 1; q <= std::min<int>(now.PartCount, MaxParts) && q <= shown.PartCount; ++q) {
    if (shown.Parts[q].Value != now.Parts[q].Value) {
      place = q;
      break;
    }
  }
  if (place == 0 || !OnlyPartValueDiffers(shown, now, place)) return false;
  // Kept solutions that fit are used again; otherwise they are prepared from the circuit shown,
  // with the value before this step.
  if (!FRankOne.Fits(now, data.Scales.ScFreq) &&
      !FRankOne.Prepare(shown, FCurrent->Scales.ScFreq, place))
    return false;
  std::shared_ptr<TResults> store = Store();
  MarkResultsMissing(*store);
  auto calculation = std::make_shared<TCalculation>();
  calculation->Scales = data.Scales;
  if (!FRankOne.Step(now, calculation->Scales, *store)) {
    FSpare = std::move(store);
    return false;
  }
  store->Calculated = true;
  calculation->Circuit = now;
  // CalculateInFull does not run on this path, so the count is taken over from the calculation
  // shown, as are the solved flags.
  calculation->Circuit.VarCount = shown.VarCount;
  calculation->Results = std::move(store);
  calculation->Solved = FCurrent->Solved;
  calculation->Quick = true;
  Publish(std::move(calculation), false);
  return true;
}

bool TCalculator::Rescale(const TScales& scales, TCalcReporter& reporter) {
  if (!FCurrent) return false;
  ++FCalculations;
  // Quick results are no calculation's own: they are replaced here as Settle would.
  if (FCurrent->Quick || !(scales.ScFreq == FCurrent->Scales.ScFreq)) {
    // Takes the circuit shown, not the document's, since a rescale changes only the axes.
    auto calculation = CalculateInFull(FCurrent->Circuit, scales, reporter, Store());
    if (!calculation) return false;
    Publish(std::move(calculation), true);
    return true;
  }
  // The copy shares the results with the calculation it replaces; only its axes change, and
  // Publish gives it a new serial number.
  auto calculation = std::make_shared<TCalculation>(*FCurrent);
  calculation->Scales = scales;
  const TResults& results = *calculation->Results;
  const TCircuit& circuit = calculation->Circuit;
  const auto fit = [&](TScale& scale, const TDataMatrix& data) {
    AutoRange(scale, data, circuit.VarCount, circuit.ONodeCount);
  };
  fit(calculation->Scales.ScReal, results.Real);
  fit(calculation->Scales.ScImag, results.Imag);
  fit(calculation->Scales.ScAmpl, results.Ampl);
  fit(calculation->Scales.ScPhase, results.Phase);
  Publish(std::move(calculation), true);
  return true;
}

bool TCalculator::Settle(TCalcReporter& reporter) {
  if (!FCurrent || FSettled) return true;
  // Results that are not quick need no second calculation, only the announcement.
  if (!FCurrent->Quick) {
    AnnounceSettled();
    return true;
  }
  ++FCalculations;
  auto calculation = CalculateInFull(FCurrent->Circuit, FCurrent->Scales, reporter, Store());
  if (!calculation) {
    Drop();
    return false;
  }
  Publish(std::move(calculation), true);
  return true;
}

}  // namespace tlm
