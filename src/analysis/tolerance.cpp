/*
 * Sweeps the nominal circuit once, then repeats the sweep with deviated component values and
 * keeps, for each output and frequency, the smallest and largest amplitude and phase. A run plan
 * turns a run's number into component values, either as a corner or through a deviation source
 * seeded with that number, so any thread can take any run. Each thread widens a private band that
 * starts as the nominal curves and merges it under a lock when it has no more runs. The caller's
 * band is written only after the last cancel check.
 */
#include "analysis/tolerance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/fp_flags.h"
#include "analysis/run_sweep.h"
#include "analysis/shared_work.h"

namespace tlm {

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must lie in 1 ... 63: with 0 the right shift would be by 64 bits, which is undefined.
constexpr std::uint64_t RotL(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct TTolerancedPart {
  int Place = 0;
  double Value = 0;
  double Tol = 0;  // fraction
};

// What one run does to the components: the corners by the bits of the run's number, Monte
// Carlo runs by their own deviation source.
class TRunPlan {
 public:
  TRunPlan(const TCircuit& Circuit, const TToleranceSettings& Settings) : FSettings(Settings) {
    for (int q = 1; q <= Circuit.PartCount; ++q) {
      const double tol = PartTolerance(Circuit.Parts[q], Settings);
      // Parts with zero tolerance are left out, so they use up neither a corner bit nor a random
      // draw.
      if (tol > 0) FParts.push_back({q, Circuit.Parts[q].Value, tol});
    }
    const int count = static_cast<int>(FParts.size());
    // With more than MaxCornerParts toleranced parts the worst case falls through to random runs,
    // their number taken from the settings.
    FCorners = Settings.Method == tmWorstCase && count <= MaxCornerParts;
    if (count == 0) {
      FRuns = 0;
    } else if (FCorners) {
      FRuns = 1 << count;
    } else {
      FRuns = std::clamp<int>(Settings.Runs, MinToleranceRuns, MaxToleranceRuns);
    }
  }

  int Runs() const { return FRuns; }
  bool Corners() const { return FCorners; }
  int Toleranced() const { return static_cast<int>(FParts.size()); }

  // Starts from the stored nominal values and sets every toleranced part, so one circuit copy can
  // serve many runs in any order without deviations piling up.
  void Apply(int Run, TCircuit& Circuit) const {
    if (FCorners) {
      for (std::size_t j = 0; j < FParts.size(); ++j) {
        const TTolerancedPart& p = FParts[j];
        // Bit j of the run's number picks the side for part j: run 5 (binary 101) raises parts 0
        // and 2 and lowers part 1.
        const double sign = (Run >> j) & 1 ? 1.0 : -1.0;
        Circuit.Parts[p.Place].Value = p.Value * (1 + sign * p.Tol);
      }
      return;
    }
    TDeviationSource source(FSettings.Seed, Run);
    for (const TTolerancedPart& p : FParts) {
      // The division by 3 maps the Gaussian range [-3, 3] to [-1, 1], the full tolerance. A draw
      // of -1.5 gives d = -0.5, so a 10 % part gets 0.95 of its value.
      const double d = FSettings.Law == dlGaussian ? source.Gaussian() / 3 : source.Uniform();
      Circuit.Parts[p.Place].Value = p.Value * (1 + d * p.Tol);
    }
  }

 private:
  const TToleranceSettings& FSettings;
  std::vector<TTolerancedPart> FParts;
  int FRuns = 0;
  bool FCorners = false;
};

// Widens the band by one run. The phase is taken within half a turn of the nominal phase at
// each point, so that a run continued across +-180 degrees in another place does not count
// as a whole turn of spread.
void Widen(TToleranceBand& Band, const TVariantRun& Run) {
  for (int k = 1; k <= Band.Outputs; ++k) {
    TBandCurves& c = Band.Out[k];
    const TFreqArr& a = Run.Ampl[k].Data;
    const TFreqArr& p = Run.Phase[k].Data;
    for (int i = 0; i <= NPkt; ++i) {
      // The band's value stays the first argument: std::min and std::max return it when the
      // comparison is false, so a NaN in the run leaves the edge as it was.
      c.AmplMin[i] = std::min(c.AmplMin[i], a[i]);
      c.AmplMax[i] = std::max(c.AmplMax[i], a[i]);
      // With a nominal phase of 179 and a run at -178, 357 / 360 rounds to 1 and the run counts as
      // 182. The edges may therefore lie beyond +-180.
      const double phase = p[i] + 360.0 * std::round((c.NomPhase[i] - p[i]) / 360.0);
      c.PhaseMin[i] = std::min(c.PhaseMin[i], phase);
      c.PhaseMax[i] = std::max(c.PhaseMax[i], phase);
    }
  }
}

void Measure(TToleranceBand& Band, const TSweepMeasurer& Measurer, const TVariantRun& Run) {
  std::array<TMeasurement, MaxOutNodes + 1> m;
  Measurer.Measure(Run, Band.Outputs, m);
  for (int k = 1; k <= Band.Outputs; ++k) Band.Spread[k].Widen(m[k]);
}

// Both bands must come from the same nominal curves: their phases are then already on the same
// turn and can be compared directly.
void Merge(TToleranceBand& Band, const TToleranceBand& Part) {
  for (int k = 1; k <= Band.Outputs; ++k) {
    Band.Spread[k].Merge(Part.Spread[k]);
    TBandCurves& c = Band.Out[k];
    const TBandCurves& o = Part.Out[k];
    for (int i = 0; i <= NPkt; ++i) {
      c.AmplMin[i] = std::min(c.AmplMin[i], o.AmplMin[i]);
      c.AmplMax[i] = std::max(c.AmplMax[i], o.AmplMax[i]);
      c.PhaseMin[i] = std::min(c.PhaseMin[i], o.PhaseMin[i]);
      c.PhaseMax[i] = std::max(c.PhaseMax[i], o.PhaseMax[i]);
    }
  }
}

bool Cancelled(const TToleranceControl& Control) {
  return Control.Cancel != nullptr && Control.Cancel->load(std::memory_order_relaxed);
}

}  // namespace

double PartTolerance(const TPart& Part, const TToleranceSettings& Settings) {
  // A part's own 0 counts as a setting and excludes it; a negative value falls back to its kind's
  // percentage. Types above ptOP share the entry of ptOP.
  const double percent =
      Part.Tolerance >= 0 ? Part.Tolerance : Settings.KindPercent[std::min<int>(Part.Typ, ptOP)];
  if (!(percent > 0)) return 0;  // NaN as well
  return std::min(percent, MaxTolerancePercent) / 100;
}

TDeviationSource::TDeviationSource(std::uint32_t Seed, int Run) {
  // Seed and run fill separate halves, so no two pairs start alike: seed 1 with run 2 gives
  // 0x100000002.
  std::uint64_t x = (std::uint64_t{Seed} << 32) | static_cast<std::uint32_t>(Run);
  // SplitMix advances x at each call and maps different x to different results, so the four words
  // differ and the state cannot be all zero, where Next would stay stuck.
  for (std::uint64_t& s : FState) s = SplitMix(x);
}

std::uint64_t TDeviationSource::Next() {
  std::uint64_t* s = FState;
  // The result and t need s[1] as it was before the update; moving either below the XOR steps
  // changes the whole sequence.
  const std::uint64_t result = RotL(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = RotL(s[3], 45);
  return result;
}

// The shift leaves 53 bits, which a double holds exactly. Scaled they cover [0, 2), so 0 gives -1
// and 2^52 gives 0.
double TDeviationSource::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-52 - 1.0; }

double TDeviationSource::Gaussian() {
  for (;;) {
    double z;
    if (FHasSpare) {
      FHasSpare = false;
      z = FSpare;
    } else {
      // The polar method: two normal values from a point inside the unit circle.
      double u, v, s;
      // A point at s = 0 would break the logarithm and the division, and one outside the circle
      // would put a negative number under the root.
      do {
        u = Uniform();
        v = Uniform();
        s = u * u + v * v;
      } while (s >= 1 || s == 0);
      const double f = std::sqrt(-2 * std::log(s) / s);
      z = u * f;
      FSpare = v * f;
      FHasSpare = true;
    }
    // A value beyond 3 is drawn again, not clamped, as clamping would pile up runs exactly at the
    // tolerance limits.
    if (std::fabs(z) <= 3) return z;
  }
}

TBandOutcome CalculateBand(const TCircuit& Circuit, const TScales& Scales,
                           const TToleranceSettings& Settings, TToleranceBand& Band,
                           std::string& Message, const TToleranceControl& Control) {
  Message = CheckCircuit(Circuit, Scales);
  if (!Message.empty()) return boFailed;
  const TFlagScope flags;
  const TNodeOrder order = OrderNodes(Circuit);
  const TScale& scFreq = Scales.ScFreq;

  auto result = std::make_unique<TToleranceBand>();
  std::string missing;  // the nominal circuit's point at 0 Hz without a limit
  // The nominal network: the runs' solver takes its pivot order from it.
  auto nominalNet = std::make_unique<TNetwork>();
  {
    TNetwork* net = nominalNet.get();
    auto work = std::make_unique_for_overwrite<TSweepWork>();
    auto run = std::make_unique<TVariantRun>();
    SweepCircuit(Circuit, order, scFreq, *run, *net, *work);
    if (run->Faulted) {
      Message = FaultText(run->Fault, run->FaultPlace);
      return boFailed;
    }
    if (!run->Solved) {
      Message = UnsolvableText(Circuit);
      return boFailed;
    }
    if (run->MissingPoint >= 0) missing = FaultText(run->PointFault, run->PointPlace);
    result->Freq = run->Freq;
    result->Outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
    for (int k = 1; k <= result->Outputs; ++k) {
      TBandCurves& c = result->Out[k];
      // Starting both edges at the nominal curve keeps it inside the band, even if every run
      // fails.
      c.NomAmpl = c.AmplMin = c.AmplMax = run->Ampl[k].Data;
      c.NomPhase = c.PhaseMin = c.PhaseMax = run->Phase[k].Data;
    }
  }

  const TRunPlan plan(Circuit, Settings);
  const int total = plan.Runs();
  result->WorstCase = plan.Corners();
  result->Toleranced = plan.Toleranced();
  result->Runs = total;

  // Every run has the nominal circuit's frequencies.
  const TSweepMeasurer measurer(result->Freq);
  std::atomic<int> done{0}, failed{0};
  // The threads copy their starting band from this constant snapshot, since *result may be
  // changing in another thread's Merge at that moment.
  const auto nominal = std::make_unique<const TToleranceBand>(*result);
  std::mutex mergeLock;
  const std::thread::id caller = std::this_thread::get_id();
  // Each thread widens a band of its own and merges it at its end; minima and maxima do not
  // depend on the order in which the runs are taken over. An exception (out of memory, or the
  // progress callback's own) stops the runs and is passed on.
  const unsigned threads = Control.Threads == 0 ? UsableCores() : Control.Threads;
  // Never more threads than runs: 16 cores with 4 corners give 4. With no runs the lower limit
  // still gives one.
  RunShared(std::clamp(std::min(threads, static_cast<unsigned>(total)), 1u, 256u), total,
            [&](TSharedItems& items) {
              const bool reports = std::this_thread::get_id() == caller;
              auto own = std::make_unique<TToleranceBand>(*nominal);
              TRunSweeper sweeper(Circuit, order, *nominalNet, result->Freq);
              auto run = std::make_unique<TVariantRun>();
              // Apply writes into the circuit, so each thread needs its own copy.
              TCircuit circuit = Circuit;
              circuit.VarValues.clear();
              for (int r; !Cancelled(Control) && (r = items.Next()) >= 0;) {
                plan.Apply(r, circuit);
                sweeper.Sweep(circuit, *run);
                if (run->Solved && !run->Faulted) {
                  Widen(*own, *run);
                  Measure(*own, measurer, *run);
                } else {
                  failed.fetch_add(1);
                }
                // Failed runs count as done too. The count is shared by all threads, so the
                // numbers the caller reports can skip.
                const int count = done.fetch_add(1) + 1;
                if (reports && Control.Progress) Control.Progress(count, total);
              }
              const std::lock_guard<std::mutex> lock(mergeLock);
              Merge(*result, *own);
            });
  // After a cancel the merged band may lack runs, so it is dropped and Band keeps its old content.
  if (Cancelled(Control)) return boCancelled;
  if (Control.Progress && total > 0) Control.Progress(total, total);
  result->Failed = failed.load();
  Band = *result;
  Message = missing;
  return boDone;
}

}  // namespace tlm
