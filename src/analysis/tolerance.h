#pragma once
// The tolerance band: the spread of the frequency response when the components deviate from
// their values within their tolerances, by Monte Carlo runs or by the corners of all
// tolerances (worst case). At every frequency the band holds the smallest and largest
// amplitude and phase of each output over the nominal circuit and all runs.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "analysis/circuit.h"
#include "analysis/measure.h"
#include "analysis/sweep.h"

namespace tlm {

enum TToleranceMethod : std::uint8_t { tmMonteCarlo = 0, tmWorstCase = 1 };

// Gaussian deviations take the tolerance as three standard deviations and are drawn again
// beyond it, so that no run leaves the tolerance.
enum TDeviationLaw : std::uint8_t { dlUniform = 0, dlGaussian = 1 };

inline constexpr int MinToleranceRuns = 100;
inline constexpr int MaxToleranceRuns = 10000;
// Up to this many toleranced components the worst case tries every corner (1024 runs).
inline constexpr int MaxCornerParts = 10;
// A larger tolerance could make a value 0 or negative.
inline constexpr double MaxTolerancePercent = 99.0;
// Seeds are stored as non-negative integers of 32 bits.
inline constexpr std::int32_t MaxToleranceSeed = 2147483647;

struct TToleranceSettings {
  std::array<double, 4> KindPercent{1.0, 10.0, 5.0, 0.0};  // by TPartType: R, L, C, gain
  TToleranceMethod Method = tmMonteCarlo;
  TDeviationLaw Law = dlUniform;
  std::int32_t Runs = 1000;
  std::uint32_t Seed = 1;
  bool ShowBand = false;
  friend bool operator==(const TToleranceSettings&, const TToleranceSettings&) = default;
};

// Tolerance of the component as a fraction: its own or that of its kind.
double PartTolerance(const TPart& Part, const TToleranceSettings& Settings);

struct TBandCurves {
  TFreqArr NomAmpl{}, NomPhase{};  // the nominal circuit
  TFreqArr AmplMin{}, AmplMax{};
  TFreqArr PhaseMin{}, PhaseMax{};  // degrees
};

// About 120 kB: keep it on the heap.
struct TToleranceBand {
  TFreqArr Freq{};
  int Outputs = 0;                                 // outputs 1 ... Outputs are set
  std::array<TBandCurves, MaxOutNodes + 1> Out{};  // places 1 ... 4
  bool WorstCase = false;                          // every corner was run
  int Toleranced = 0;                              // components with a tolerance above 0
  int Runs = 0;                                    // runs besides the nominal circuit
  int Failed = 0;  // of those, left out as they could not be calculated
  // Each run measured on its own: the spread of a peak or of a corner relative to the run's
  // own maximum, which the edges of the band do not tell.
  std::array<TMeasureSpread, MaxOutNodes + 1> Spread{};
};

// How a band calculation is driven from outside. Cancel is polled before every run;
// Progress (done, total) is called on the calling thread. Threads 0 uses every core the
// process may run on.
struct TToleranceControl {
  const std::atomic<bool>* Cancel = nullptr;
  std::function<void(int Done, int Total)> Progress;
  unsigned Threads = 0;
};

enum TBandOutcome : std::uint8_t { boDone, boCancelled, boFailed };

// Runs the circuit's fixed value (a variable component keeps its own value) with the
// deviations of the settings, and measures every run into Band.Spread. Only boDone replaces Band;
// boFailed sets Message (translated) when the circuit is refused or its nominal values cannot be
// calculated; boDone leaves it empty, or says why the nominal circuit's point at 0 Hz, which
// has no limit there, is left empty. Runs whose deviations make the network unsolvable are counted
// in Band.Failed and left out. The band depends on the circuit, the settings and the seed alone,
// not on the number of threads. An exception in a run (out of memory) or from Progress stops all
// threads and is passed on, with Band unchanged.
TBandOutcome CalculateBand(const TCircuit& Circuit, const TScales& Scales,
                           const TToleranceSettings& Settings, TToleranceBand& Band,
                           std::string& Message, const TToleranceControl& Control = {});

// The deviation generator of run Run: a fixed sequence for every seed and run, the same on
// every platform.
class TDeviationSource {
 public:
  TDeviationSource(std::uint32_t Seed, int Run);
  std::uint64_t Next();
  double Uniform();   // [-1, 1)
  double Gaussian();  // standard normal, truncated to [-3, 3]

 private:
  std::uint64_t FState[4];
  double FSpare = 0;
  bool FHasSpare = false;
};

}  // namespace tlm
