#pragma once
// The calculations of the open circuit. The calculator calculates the document's data, keeps
// the calculation shown and tells its subscribers of every one: each calculation (quick
// tuning steps too) and each full one that stays ("settled"), which is what the slower
// followers (the tolerance band, the measurements, the fields of the automatic axes) wait
// for. A change of the circuit drops the calculation shown.
//
// There is one results path: Calculate for a full calculation, Step for a tuning step (the
// variable component's fixed value alone, a rank-one update from kept solutions, or in full),
// and Settle, the step before any command that reads results, which replaces quick results by
// a full calculation of the same circuit.
#include <cstdint>
#include <functional>
#include <memory>

#include "analysis/rank_one.h"
#include "calc/calculation.h"
#include "env/notifier.h"
#include "persistence/circuit_document.h"

namespace tlm {

enum TCalcEvent : std::uint8_t {
  ceCalculated,  // a new calculation is shown (a quick step as well)
  ceSettled,     // the calculation shown is a full one and stays
  ceDropped,     // no calculation is shown
};

class TCalculator {
 public:
  explicit TCalculator(TCircuitDocument& document);
  TCalculator(const TCalculator&) = delete;
  TCalculator& operator=(const TCalculator&) = delete;

  // The calculation shown; null while there is none.
  const TCalculationPtr& Current() const { return FCurrent; }
  bool Calculated() const { return FCurrent != nullptr; }
  // The calculation shown comes from quick steps, not from a calculation of its own.
  bool QuickResults() const { return FCurrent && FCurrent->Quick; }
  // The calculation shown is a step's that Settle has not yet announced as settled.
  bool Unsettled() const { return FCurrent && !FSettled; }
  // Calculations run so far (Calculate, Step and Settle), whatever their outcome.
  int CalculationCount() const { return FCalculations; }

  // Told of every calculation shown (ceCalculated, with it), of each settled one (ceSettled,
  // after the automatic limits went into the document's data) and of the end of the last one
  // (ceDropped, with null).
  using TListener = std::function<void(TCalcEvent, const TCalculationPtr&)>;
  [[nodiscard]] TSubscription Subscribe(TListener listener) {
    return FListeners.Subscribe(std::move(listener));
  }

  // Calculates the document's data in full; the count of variable values and the automatic
  // axis limits go into the data. False, with nothing shown, when the circuit was refused or
  // an arithmetic fault stopped it (reported); a variant that cannot be solved is reported and
  // not drawn.
  bool Calculate(TCalcReporter& reporter);
  // A tuning step: the new calculation is shown only when it went through and the fixed value
  // was solved; otherwise the one shown stays and false is returned, the reports went to
  // `reporter`. When only the variable component's own value changed since the calculation
  // shown, and that solved every variant, only the fixed value is calculated anew: the outcome
  // is the same. When another R, L or C changed alone, the step is worked out from solutions
  // kept since the first step on that component (QuickResults() is then true): the results
  // agree with a calculation to rounding. Not settled.
  bool Step(TCalcReporter& reporter);
  // Full results before any other command: quick results are replaced by a full calculation
  // of the circuit they show, and the calculation shown is announced as settled. True when
  // nothing had to be done or the calculation went through; after a failure nothing is shown.
  bool Settle(TCalcReporter& reporter);
  // The calculation shown on other axes (a zoom, a pan): the same circuit, calculated anew
  // only when the frequency axis changed, else the same results with the limits of the
  // automatic axes worked out from them again. Settled. False, with the calculation shown
  // kept, when there is none or the new one failed (reported).
  bool Rescale(const TScales& scales, TCalcReporter& reporter);
  // Nothing is shown any more (a Show that failed before its calculation).
  void Drop();

 private:
  void Publish(std::shared_ptr<TCalculation> calculation, bool settled);
  void AnnounceSettled();
  bool StepFixedValue(TCalcReporter& reporter);
  bool StepFromKeptSolutions();
  // A store to calculate into: the spare one, or the results of a calculation replaced
  // earlier once nothing reads them any more (a fresh one costs its pages on every step).
  std::shared_ptr<TResults> Store();

  TCircuitDocument& FDocument;
  TCalculationPtr FCurrent;
  bool FSettled = true;
  std::shared_ptr<TResults> FSpare;
  std::shared_ptr<const TResults> FReplaced;
  TRankOneTuning FRankOne;
  int FCalculations = 0;
  std::uint64_t FSerial = 0;
  TNotifier<TCalcEvent, const TCalculationPtr&> FListeners;
  TSubscription FDocumentSubscription;
};

}  // namespace tlm
