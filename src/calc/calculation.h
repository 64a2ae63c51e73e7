#pragma once
// A calculation as one value: the circuit and the axes exactly as they were calculated, the
// results (shared and never changed once made), which variants were solved, whether they
// come from a quick tuning step, and a serial number. Whatever reads results (the diagram,
// the read-out, the measurements, the group delay, the tolerance band, copy, export, print,
// the command-line tool) reads them from one of these, never the present circuit beside
// older results.
#include <cstdint>
#include <memory>

#include "analysis/group_delay.h"
#include "analysis/measure_table.h"
#include "analysis/polezero.h"
#include "analysis/response.h"
#include "analysis/sweep.h"
#include "analysis/tolerance.h"
#include "plot/diagram.h"

namespace tlm {

struct TCalculation {
  TCircuit Circuit;  // VarCount set
  TScales Scales;    // with the limits the calculation set on the automatic axes
  std::shared_ptr<const TResults> Results;
  TSolvedVariants Solved;  // by variant
  bool Quick = false;      // worked out from kept solutions, equal to a calculation to rounding
  std::uint64_t Serial = 0;
};

using TCalculationPtr = std::shared_ptr<const TCalculation>;

// Passes every report on and remembers the variants left out.
class TUnsolvedRecorder : public TCalcReporter {
 public:
  explicit TUnsolvedRecorder(TCalcReporter& next) : FNext(next) {}
  void Report(TCalcReportKind kind, const std::string& message) override {
    FNext.Report(kind, message);
  }
  void ReportUnsolvable(int variant, const std::string& message) override {
    Unsolved.push_back(variant);
    FNext.ReportUnsolvable(variant, message);
  }
  void ReportVariantFault(int variant, const std::string& message) override {
    Unsolved.push_back(variant);
    FNext.ReportVariantFault(variant, message);
  }
  void ReportMissingPoint(int variant, const std::string& message) override {
    FNext.ReportMissingPoint(variant, message);
  }
  // Every variant of `circuit` solved but those reported.
  TSolvedVariants Solved(const TCircuit& circuit) const;
  std::vector<int> Unsolved;

 private:
  TCalcReporter& FNext;
};

// The circuit calculated in full on the axes (Calculate). Variants that could not be solved
// are not drawn and not marked as solved. Null, after the reports, when the circuit was
// refused or an arithmetic fault stopped the calculation. The results go into `store` when
// one is given (it is then no longer the caller's).
std::shared_ptr<TCalculation> CalculateInFull(TCircuit circuit, TScales scales,
                                              TCalcReporter& reporter,
                                              std::shared_ptr<TResults> store = {});

// Whether every variant of the calculation was solved.
bool EverySolved(const TCalculation& calculation);

// Whether the calculation is of this circuit on this frequency axis: equal but for the notes
// and what a calculation sets itself (the count of variable values).
bool Describes(const TCalculation& calculation, const TCircuit& circuit, const TScale& scFreq);

// The axes to draw the calculation with while `band` is shown: the limits of the axes that
// are on automatic scaling in the calculation and in `now` (the present settings) worked out
// from the curves and the band; without a band the calculation's own limits.
TScales ScalesHoldingBand(const TCalculation& calculation, const TScales& now,
                          const TToleranceBand* band);

// What a diagram of the calculation draws from it: axes, counts, results and the family its
// curves belong to. The caller adds the page's texts, the line settings and what else it
// shows.
TDiagramData DiagramDataOf(const TCalculation& calculation);

// The group delay of every output and variant of the calculation, with the automatic limits
// of its axis; null when the circuit cannot be calculated at all.
struct TGroupDelay {
  TDataMatrix Delay;
  TScale Scale{true, scLin, 0.0, 1e-3};
};
std::unique_ptr<TGroupDelay> GroupDelayOf(const TCalculation& calculation);

// The measurements of every output and variant solved, with their spread over `band` when
// one is given.
TMeasureTable MeasurementsOf(const TCalculation& calculation, const TToleranceBand* band);

// The transfer functions of the calculation's variants in factored form, by variant, side by
// side on the helper threads. A variant that was not solved, or whose values make the
// arithmetic fault, is left unsolved (Solved false).
std::vector<TVariantTransfer> TransfersOf(const TCalculation& calculation);

// What of them a tuning step can have at once: the fixed value's, worked out now, and the
// variable values' of `before` (the transfers of the circuit `was`) when nothing but the
// variable component's own value differs, since they cannot have changed. The variants left
// are unsolved and `complete` is false.
std::vector<TVariantTransfer> StepTransfersOf(const TCalculation& calculation, const TCircuit& was,
                                              const std::vector<TVariantTransfer>& before,
                                              bool& complete);

// The tolerance band of the calculation's fixed value (CalculateBand).
TBandOutcome BandOf(const TCalculation& calculation, const TToleranceSettings& settings,
                    TToleranceBand& band, std::string& message,
                    const TToleranceControl& control = {});

}  // namespace tlm
