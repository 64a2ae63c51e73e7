#pragma once
// Values chosen for a target: of one to four resistors, inductors or capacitors, the
// combinations of standard values whose measurements come nearest to one or more targets,
// found by trying every combination within the range.
//
// Each varied component changes the network by a rank-one term, so from the solutions of the
// present circuit (and one more per varied component) every combination's response follows at
// each frequency point from a small update, the outer components' once for all the values of
// the inner one. A combination is first bounded from its samples alone: the measurements
// refine every frequency between two known samples, so each quantity lies in a known interval
// and the error in a known range. Only a combination whose lower bound can still beat the
// best ones kept is measured fully, and the measurement stops where the next lower bound
// proves that nothing better remains.
//
// The full measurement is the one of the tolerance band's runs (refined on the sweep's
// samples); the results kept at the end are measured again on the exact response, as
// `measure` measures the circuit with those values.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/results.h"

namespace tlm {

inline constexpr int MaxFitParts = 4;
inline constexpr int MaxFitTop = 1000;
// A larger search would run for minutes on a small machine.
inline constexpr std::int64_t MaxFitCombinations = 20'000'000;

struct TFitTarget {
  int Quantity = 0;  // in MeasuredQuantities
  double Value = 0;  // in the quantity's column unit (an amplitude in the amplitude axis's)
  friend bool operator==(const TFitTarget&, const TFitTarget&) = default;
};

struct TFitRequest {
  std::vector<int> Places;  // the components varied, 1 ... MaxFitParts of them
  std::vector<TFitTarget> Targets;
  int Output = 1;      // whose fixed value is measured
  int PerDecade = 24;  // the series: 6, 12, 24, 48, 96 or 192
  double Decades = 1;  // the range either side of each present value
  int Top = 10;        // the best combinations kept
  friend bool operator==(const TFitRequest&, const TFitRequest&) = default;
};

struct TFitResult {
  std::vector<double> Values;    // one per place of the request
  std::vector<double> Achieved;  // one per target, in its unit
  double Error = 0;
  friend bool operator==(const TFitResult&, const TFitResult&) = default;
};

// How a search is driven from outside. Cancel is polled between the inner loops; Progress
// (combinations searched, all of them, the best so far in order) is called now and then on
// the calling thread. Threads 0 uses every core.
struct TFitControl {
  const std::atomic<bool>* Cancel = nullptr;
  std::function<void(std::int64_t Done, std::int64_t Total, const std::vector<TFitResult>& Best)>
      Progress;
  unsigned Threads = 0;
};

enum TFitOutcome : std::uint8_t { foDone, foCancelled, foFailed };

// Errors closer than this count as equal; the combination nearer the present values wins.
inline constexpr double FitTieTolerance = 1e-9;

// The empty string when the search can run, else the translated reason: the circuit or the
// axis refused, no or too many components, one twice or of no standard kind (an amplifier)
// or not positive, no target or one that cannot be reached (a frequency or ratio of 0 or
// below), an output the circuit does not have, a series that is none, a range below one
// decade, too many combinations.
std::string CheckFitRequest(const TCircuit& Circuit, const TScales& Scales,
                            const TFitRequest& Request);

// The series values a component takes: from its present value divided by 10^Decades to it
// multiplied by 10^Decades.
std::vector<double> FitCandidates(const TCircuit& Circuit, int Place, const TFitRequest& Request);

// The number of combinations of the request.
std::int64_t FitCombinations(const TCircuit& Circuit, const TFitRequest& Request);

// Sum over the targets of |ln(achieved / target)| for frequencies and ratios and of
// |achieved - target| / 1 dB (or / 1 degree) for quantities in dB or degrees; infinite where
// a quantity does not exist (NaN in Achieved) or a frequency or ratio is not above 0.
double FitError(const std::vector<TFitTarget>& Targets, const std::vector<double>& Achieved,
                bool Decibels);

// Searches the request's combinations of the circuit's fixed value (the variable values left
// aside) and returns the best Top in Results, ordered by their error, ties by
// sum |ln(value / present value)|. Only foDone replaces Results (an empty list when no
// combination has every target quantity); foFailed sets Message (translated). An exception
// from a helper thread or from Progress stops the search and is passed on.
TFitOutcome FitValues(const TCircuit& Circuit, const TScales& Scales, const TFitRequest& Request,
                      std::vector<TFitResult>& Results, std::string& Message,
                      const TFitControl& Control = {});

}  // namespace tlm
