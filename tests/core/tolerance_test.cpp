#include "analysis/tolerance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "analysis/band_job.h"
#include "analysis/measure_table.h"
#include "core/analysis_helpers.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// R 1-2 1 kOhm, C 2-0 100 nF.
TCircuit RcLowPass() { return MakeCircuit({{ptR, 1, 2, 0, 1000}, {ptC, 2, 0, 0, 100e-9}}, 1, {2}); }

// Two RC sections: every amplitude falls as any value rises.
TCircuit RcLadder() {
  return MakeCircuit(
      {{ptR, 1, 2, 0, 1000}, {ptC, 2, 0, 0, 100e-9}, {ptR, 2, 3, 0, 10e3}, {ptC, 3, 0, 0, 10e-9}},
      1, {3});
}

// Clears the tolerances of the four kinds; a tolerance set on a part itself would still count.
TToleranceSettings AllZero() {
  TToleranceSettings s;
  s.KindPercent = {0, 0, 0, 0};
  return s;
}

// A failed calculation is recorded with its message but does not stop the test, so the caller gets
// a band in that case too.
std::unique_ptr<TToleranceBand> Band(const TCircuit& c, const TToleranceSettings& s,
                                     unsigned threads = 0) {
  auto band = std::make_unique<TToleranceBand>();
  std::string message;
  TToleranceControl control;
  control.Threads = threads;
  EXPECT_EQ(CalculateBand(c, TScales{}, s, *band, message, control), boDone) << message;
  return band;
}

// Values are compared exactly, without a margin, because the order in which threads finish must
// not show even in the last bit. Outputs count from 1. The minimum and maximum of a quantity are
// compared when it was found in some run, since otherwise they carry no result.
bool SameBand(const TToleranceBand& a, const TToleranceBand& b) {
  if (a.Outputs != b.Outputs || a.Runs != b.Runs || a.Failed != b.Failed) return false;
  for (int k = 1; k <= a.Outputs; ++k) {
    const TBandCurves &x = a.Out[k], &y = b.Out[k];
    if (x.AmplMin != y.AmplMin || x.AmplMax != y.AmplMax || x.PhaseMin != y.PhaseMin ||
        x.PhaseMax != y.PhaseMax)
      return false;
    const TMeasureSpread &u = a.Spread[k], &w = b.Spread[k];
    if (u.Runs != w.Runs) return false;
    for (std::size_t q = 0; q < MeasuredQuantityCount; ++q) {
      if (u.Q[q].Found != w.Q[q].Found) return false;
      if (!u.Q[q].Empty() && (u.Q[q].Min != w.Q[q].Min || u.Q[q].Max != w.Q[q].Max)) return false;
    }
  }
  return true;
}

// Searches the table, so the tests do not depend on the order of the quantities. A quantity that
// is missing gives MeasuredQuantityCount, which is past the end and must not be used as an index.
constexpr std::size_t QuantityIndex(TMeasuredQuantity q) {
  for (std::size_t i = 0; i < MeasuredQuantityCount; ++i)
    if (MeasuredQuantities[i] == q) return i;
  return MeasuredQuantityCount;
}

TEST(ToleranceBand, WithoutTolerancesItIsTheNominalCurveExactly) {
  // A variable component: the band belongs to its own value, the fixed value's curve.
  TCircuit circuit = test::SallenKeyCircuit({3, 4});
  circuit.VarNdx = 1;
  circuit.VarValues = {4.7e3, 22e3};
  auto results = std::make_unique<TResults>();
  TScales scales;
  test::RecordingReporter reporter;
  // Calculate works on a copy, so that Band later starts from the circuit as it was set up.
  TCircuit calculated = circuit;
  ASSERT_TRUE(Calculate(calculated, scales, *results, reporter));

  for (TToleranceMethod method : {tmMonteCarlo, tmWorstCase}) {
    TToleranceSettings s = AllZero();
    s.Method = method;
    // An own tolerance of 0 also counts as none.
    circuit.Parts[3].Tolerance = 0;
    const auto band = Band(circuit, s);
    EXPECT_EQ(band->Toleranced, 0);
    EXPECT_EQ(band->Runs, 0);
    ASSERT_EQ(band->Outputs, 2);
    EXPECT_EQ(band->Freq, results->Freq);
    for (int k = 1; k <= 2; ++k) {
      const TBandCurves& c = band->Out[k];
      // Variant 0 is the curve of the component's fixed value; the two variable values have curves
      // of their own that the band must not follow.
      EXPECT_EQ(c.NomAmpl, results->Ampl[CurveIndex(0, k)].Data);
      EXPECT_EQ(c.NomPhase, results->Phase[CurveIndex(0, k)].Data);
      // Without runs both edges must equal the nominal curve exactly; even a rounding difference
      // would show that something was recalculated.
      for (const TFreqArr* a : {&c.AmplMin, &c.AmplMax}) EXPECT_EQ(*a, c.NomAmpl);
      for (const TFreqArr* p : {&c.PhaseMin, &c.PhaseMax}) EXPECT_EQ(*p, c.NomPhase);
    }
  }
}

TEST(ToleranceBand, WorstCaseRcLowPassHasItsCornerFrequenciesAtTheEdges) {
  TToleranceSettings s;  // R 1 %, C 5 %
  s.Method = tmWorstCase;
  const auto band = Band(RcLowPass(), s);
  EXPECT_TRUE(band->WorstCase);
  EXPECT_EQ(band->Toleranced, 2);
  // Two components with two extremes give 2 * 2 = 4 corners.
  EXPECT_EQ(band->Runs, 4);
  const double rc = 1000 * 100e-9;
  // The corner frequency is highest when R and C are both at their lowest, and lowest when both
  // are at their highest. The other two corners lie between and do not touch the edges.
  const double fHigh = 1 / (2 * std::numbers::pi * rc * (1 - 0.01) * (1 - 0.05));
  const double fLow = 1 / (2 * std::numbers::pi * rc * (1 + 0.01) * (1 + 0.05));
  const TBandCurves& c = band->Out[1];
  for (int i = 0; i <= NPkt; ++i) {
    SCOPED_TRACE(i);
    const double f = band->Freq[i];
    // |H| = 1 / sqrt(1 + (f / fc)^2), phase = -atan(f / fc): each edge gives its corner.
    auto fromAmpl = [&](double a) { return f / std::sqrt(1 / (a * a) - 1); };
    // The phase is negative and in degrees, so the sign is turned and the angle converted before
    // the tangent.
    auto fromPhase = [&](double p) { return f / std::tan(-p * std::numbers::pi / 180); };
    // Far below the corner the amplitude is so close to 1 that 1 / a^2 - 1 loses most of its
    // digits. The phase has no such cancellation and is checked at all points.
    if (f > fLow / 100) {
      EXPECT_NEAR(fromAmpl(c.AmplMax[i]) / fHigh, 1, 1e-9);
      EXPECT_NEAR(fromAmpl(c.AmplMin[i]) / fLow, 1, 1e-9);
    }
    EXPECT_NEAR(fromPhase(c.PhaseMax[i]) / fHigh, 1, 1e-9);
    EXPECT_NEAR(fromPhase(c.PhaseMin[i]) / fLow, 1, 1e-9);
  }
}

// Each corner measured on its own: the -3 dB frequency follows the corner's RC, relative to
// its own amplitude at the lowest frequency (10 Hz), where |H| = 1 / sqrt(1 + x^2) falls to
// 1 / sqrt 2 of its value at x0 = f0 / fc where x^2 = 1 + 2 x0^2.
TEST(ToleranceBand, WorstCaseRcLowPassMeasuresTheCutoffOfEveryCorner) {
  TToleranceSettings s;  // R 1 %, C 5 %
  s.Method = tmWorstCase;
  const auto band = Band(RcLowPass(), s);
  const double rc = 1000 * 100e-9;
  auto cutoff = [](double rcRun) {
    const double fc = 1 / (2 * std::numbers::pi * rcRun);
    const double x0 = 10 / fc;
    // The correction is small but needed: with fc near 1592 Hz, x0 is about 0.0063 and the result
    // rises by about 4e-5, far more than the allowed 1e-9.
    return fc * std::sqrt(1 + 2 * x0 * x0);
  };
  const TMeasureSpread& spread = band->Spread[1];
  EXPECT_EQ(spread.Runs, 4);
  const TQuantitySpread& upper = spread.Q[QuantityIndex(&TMeasurement::UpperCutoff)];
  EXPECT_EQ(upper.Found, 4);
  // The largest RC gives the lowest cutoff, so the minimum belongs to both upper tolerances.
  EXPECT_NEAR(upper.Min / cutoff(rc * 1.01 * 1.05), 1, 1e-9);
  EXPECT_NEAR(upper.Max / cutoff(rc * 0.99 * 0.95), 1, 1e-9);
  // The maximum lies at the lowest frequency in every corner; a low pass has no lower
  // -3 dB frequency in any.
  const TQuantitySpread& maxFreq = spread.Q[QuantityIndex(&TMeasurement::MaxFreq)];
  EXPECT_EQ(maxFreq.Min, 10);
  EXPECT_EQ(maxFreq.Max, 10);
  const TQuantitySpread& lower = spread.Q[QuantityIndex(&TMeasurement::LowerCutoff)];
  EXPECT_TRUE(lower.Empty());
  EXPECT_EQ(lower.Found, 0);
}

// Without tolerances there are no runs, and the measurements' spread is the nominal value of
// the fixed value, also when a component is variable.
TEST(ToleranceBand, WithoutTolerancesTheSpreadIsTheNominalMeasurement) {
  TCircuit circuit = test::SallenKeyCircuit({3, 4});
  circuit.VarNdx = 2;
  circuit.VarValues = {4.7e3};
  auto results = std::make_unique<TResults>();
  TScales scales;
  test::RecordingReporter reporter;
  TCircuit calculated = circuit;
  ASSERT_TRUE(Calculate(calculated, scales, *results, reporter));
  const auto band = Band(circuit, AllZero());
  EXPECT_EQ(band->Spread[1].Runs, 0);
  const TMeasureTable t =
      MakeMeasureTable(calculated, scales, Measure(calculated, *results), band.get());
  ASSERT_EQ(t.Rows.size(), 4u);  // two outputs, two variants
  int present = 0;
  for (const TMeasureRow& row : t.Rows) {
    SCOPED_TRACE(row.Curve);
    if (row.Variant != 0) {
      EXPECT_TRUE(row.Spread.empty());
      continue;
    }
    ASSERT_EQ(row.Spread.size(), MeasuredQuantityCount);  // the columns from H(s) have none
    for (std::size_t q = 0; q < MeasuredQuantityCount; ++q) {
      EXPECT_EQ(row.Spread[q].Min, row.Cells[q]) << q;
      EXPECT_EQ(row.Spread[q].Max, row.Cells[q]) << q;
      EXPECT_EQ(MeasureSpreadText(row.Spread[q], '.').find('('), std::string::npos);
      present += row.Cells[q].has_value();
    }
  }
  EXPECT_GE(present, 12);
}

// A corner near the end of the axis: runs with a smaller RC have their -3 dB frequency
// beyond 100 kHz. Their count is kept, so that the spread can say in how many runs it exists.
TEST(ToleranceBand, AQuantityFoundInSomeRunsOnlyIsCounted) {
  const double c = 1 / (2 * std::numbers::pi * 1000 * 1e5);  // fc = 100 kHz, the axis's end
  TToleranceSettings s;
  s.Runs = 400;
  // The factor 0.999 puts the nominal corner at about 100.1 kHz, just past the axis. A run finds
  // its cutoff when RC rises by about 0.1 % or more, which happens in roughly half of the 400
  // runs; the limits 50 and 350 leave wide room for chance.
  const auto band = Band(MakeCircuit({{ptR, 1, 2, 0, 1000}, {ptC, 2, 0, 0, c * 0.999}}, 1, {2}), s);
  const TMeasureSpread& spread = band->Spread[1];
  EXPECT_EQ(spread.Runs, 400);
  const TQuantitySpread& upper = spread.Q[QuantityIndex(&TMeasurement::UpperCutoff)];
  EXPECT_GT(upper.Found, 50);
  EXPECT_LT(upper.Found, 350);
  EXPECT_LE(upper.Max, 1e5);
  // A maximum exists in any run, so its count shows that the missing cutoffs are not failed runs.
  EXPECT_EQ(spread.Q[QuantityIndex(&TMeasurement::MaxValue)].Found, 400);
}

TEST(ToleranceBand, OwnTolerancesTakePrecedenceOverTheKinds) {
  TCircuit c = RcLowPass();
  c.Parts[1].Tolerance = 0;   // R held exactly
  c.Parts[2].Tolerance = 20;  // C 20 % instead of 5 %
  TToleranceSettings s;
  s.Method = tmWorstCase;
  const auto band = Band(c, s);
  EXPECT_EQ(band->Toleranced, 1);
  // R no longer varies, so one component with two extremes is left.
  EXPECT_EQ(band->Runs, 2);
  const double f = band->Freq[NPkt];
  // C at 80 % of its value raises the corner from about 1592 Hz to about 1989 Hz, which gives the
  // upper edge.
  const double fHigh = 1 / (2 * std::numbers::pi * 1000 * 100e-9 * 0.8);
  EXPECT_NEAR(band->Out[1].AmplMax[NPkt], 1 / std::sqrt(1 + (f / fHigh) * (f / fHigh)), 1e-12);
}

// The number of corners doubles with every component, so beyond ten the calculation falls back to
// random runs and WorstCase says so.
TEST(ToleranceBand, WorstCaseTriesCornersUpToTenComponentsOnly) {
  // Eleven resistors in series with a capacitor at the end.
  TCircuit c;
  for (int k = 1; k <= 11; ++k) AddPart(c, test::MakePart(ptR, k, k + 1, 0, 100));
  AddPart(c, test::MakePart(ptC, 12, 0, 0, 1e-7));
  c.OutNodes[1] = 12;
  TToleranceSettings s;
  s.Method = tmWorstCase;
  s.Runs = 150;
  auto band = Band(c, s);
  EXPECT_FALSE(band->WorstCase);
  // Eleven resistors and the capacitor make twelve, and the number of runs comes from the
  // settings.
  EXPECT_EQ(band->Toleranced, 12);
  EXPECT_EQ(band->Runs, 150);
  // Parts count from 1: taking out the last resistor and the capacitor leaves ten, so 2^10 = 1024
  // corners are tried and the setting of 150 no longer matters.
  c.Parts[11].Tolerance = 0;
  c.Parts[12].Tolerance = 0;
  band = Band(c, s);
  EXPECT_TRUE(band->WorstCase);
  EXPECT_EQ(band->Runs, 1024);
}

TEST(ToleranceBand, FixedSeedGivesTheSameBandOnAnyNumberOfThreads) {
  for (TDeviationLaw law : {dlUniform, dlGaussian}) {
    SCOPED_TRACE(law);
    TToleranceSettings s;
    s.Law = law;
    s.Runs = 300;
    s.Seed = 4711;
    const auto first = Band(test::SallenKeyCircuit({3, 4}), s, 1);
    EXPECT_EQ(first->Runs, 300);
    EXPECT_EQ(first->Failed, 0);
    // The deviations of a run must depend on the seed and the run, not on the thread that happens
    // to calculate it.
    for (unsigned threads : {0u, 1u, 3u, 7u})
      EXPECT_TRUE(SameBand(*first, *Band(test::SallenKeyCircuit({3, 4}), s, threads)));
    s.Seed = 4712;
    // A neighbouring seed must give another band, otherwise the equality above would prove
    // nothing.
    EXPECT_FALSE(SameBand(*first, *Band(test::SallenKeyCircuit({3, 4}), s)));
  }
}

// The runs are solved by the sparse solver; the band is the one the sweep's own solver gives
// for the same runs, to 1e-9 relative in amplitude, with the same measured spread. (On the
// worst-case mesh the sweep's own solver is off by up to 1e-7, so there the runs are checked
// against the long-double reference instead, in the run sweeper's test.)
TEST(ToleranceBand, RunsAgreeWithTheSweepsSolver) {
  struct TCase {
    TCircuit Circuit;
    TDeviationLaw Law;
    int Runs;
  };
  for (const TCase& c : {TCase{RcLadder(), dlUniform, 200},
                         TCase{test::SallenKeyCircuit({3, 4}), dlGaussian, 300}}) {
    TToleranceSettings s;
    s.Law = c.Law;
    s.Runs = c.Runs;
    const auto band = Band(c.Circuit, s);
    ASSERT_EQ(band->Failed, 0);
    // The same runs through SweepCircuit, widened alike.
    TCircuit run = c.Circuit;
    run.VarValues.clear();
    const TNodeOrder order = OrderNodes(run);
    auto net = std::make_unique<TNetwork>();
    auto work = std::make_unique<TSweepWork>();
    auto swept = std::make_unique<TVariantRun>();
    auto expected = std::make_unique<TToleranceBand>(*band);
    const TSweepMeasurer measurer(band->Freq);
    for (int k = 1; k <= band->Outputs; ++k) {
      expected->Out[k].AmplMin = expected->Out[k].AmplMax = band->Out[k].NomAmpl;
      expected->Spread[k] = {};
    }
    for (int r = -1; r < c.Runs; ++r) {  // -1: the nominal circuit
      if (r >= 0) {
        TDeviationSource source(s.Seed, r);
        for (int q = 1; q <= run.PartCount; ++q) {
          const double tol = PartTolerance(c.Circuit.Parts[q], s);
          if (tol == 0) continue;
          const double d = c.Law == dlGaussian ? source.Gaussian() / 3 : source.Uniform();
          run.Parts[q].Value = c.Circuit.Parts[q].Value * (1 + d * tol);
        }
      }
      SweepCircuit(run, order, TScales{}.ScFreq, *swept, *net, *work);
      ASSERT_TRUE(swept->Solved);
      std::array<TMeasurement, MaxOutNodes + 1> m;
      measurer.Measure(*swept, band->Outputs, m);
      for (int k = 1; k <= band->Outputs; ++k) {
        TBandCurves& e = expected->Out[k];
        for (int i = 0; i <= NPkt; ++i) {
          e.AmplMin[i] = std::min(e.AmplMin[i], swept->Ampl[k].Data[i]);
          e.AmplMax[i] = std::max(e.AmplMax[i], swept->Ampl[k].Data[i]);
        }
        if (r >= 0) expected->Spread[k].Widen(m[k]);
      }
    }
    for (int k = 1; k <= band->Outputs; ++k) {
      for (int i = 0; i <= NPkt; ++i) {
        const TBandCurves &b = band->Out[k], &e = expected->Out[k];
        EXPECT_NEAR(b.AmplMin[i], e.AmplMin[i], 1e-9 * e.AmplMin[i]) << k << " " << i;
        EXPECT_NEAR(b.AmplMax[i], e.AmplMax[i], 1e-9 * e.AmplMax[i]) << k << " " << i;
      }
      // The frequency of a flat maximum and a crossing of |H| = 1 that the curve only grazes
      // move far with the last digits of the samples: only the well-posed quantities.
      for (TMeasuredQuantity quantity : {&TMeasurement::LowestValue, &TMeasurement::MaxValue,
                                         &TMeasurement::MinValue, &TMeasurement::UpperCutoff}) {
        const std::size_t q = QuantityIndex(quantity);
        const TQuantitySpread &b = band->Spread[k].Q[q], &e = expected->Spread[k].Q[q];
        EXPECT_EQ(b.Found, e.Found) << k << " " << q;
        if (e.Empty()) continue;
        EXPECT_NEAR(b.Min, e.Min, 1e-9 * std::fabs(e.Min) + 1e-12) << k << " " << q;
        EXPECT_NEAR(b.Max, e.Max, 1e-9 * std::fabs(e.Max) + 1e-12) << k << " " << q;
      }
    }
  }
}

// On a linear axis from 0 Hz the runs take the point at 0 Hz as the calculation does, as the
// limit f -> 0: the RC ladder passes 1 there whatever its values, and no run fails.
TEST(ToleranceBand, RunsTakeThePointAtZeroHzAsTheLimit) {
  TScales scales;
  scales.ScFreq = {true, scLin, 0.0, 5000.0};
  TToleranceSettings s;
  s.Runs = 200;
  auto band = std::make_unique<TToleranceBand>();
  std::string message;
  ASSERT_EQ(CalculateBand(RcLadder(), scales, s, *band, message), boDone) << message;
  EXPECT_EQ(band->Failed, 0);
  EXPECT_EQ(band->Freq[0], 0.0);
  EXPECT_NEAR(band->Out[1].AmplMin[0], 1.0, 1e-12);
  EXPECT_NEAR(band->Out[1].AmplMax[0], 1.0, 1e-12);
  EXPECT_LT(band->Out[1].AmplMin[NPkt], band->Out[1].AmplMax[NPkt] * 0.99);
}

// In this ladder the amplitude is monotonic in the four values, so its extremes lie in the 2^4 =
// 16 corners and random values between them cannot go beyond.
TEST(ToleranceBand, MonteCarloStaysInsideTheWorstCase) {
  TToleranceSettings s;
  s.Method = tmWorstCase;
  const auto worst = Band(RcLadder(), s);
  ASSERT_EQ(worst->Runs, 16);
  for (TDeviationLaw law : {dlUniform, dlGaussian}) {
    SCOPED_TRACE(law);
    s.Method = tmMonteCarlo;
    s.Law = law;
    const auto mc = Band(RcLadder(), s);
    const TBandCurves &w = worst->Out[1], &m = mc->Out[1];
    bool narrower = false;
    for (int i = 0; i <= NPkt; ++i) {
      // The small margins allow for rounding, relative for amplitudes and absolute in degrees for
      // phases.
      EXPECT_LE(m.AmplMax[i], w.AmplMax[i] * (1 + 1e-12));
      EXPECT_GE(m.AmplMin[i], w.AmplMin[i] * (1 - 1e-12));
      EXPECT_LE(m.PhaseMax[i], w.PhaseMax[i] + 1e-9);
      EXPECT_GE(m.PhaseMin[i], w.PhaseMin[i] - 1e-9);
      EXPECT_LE(m.AmplMin[i], m.NomAmpl[i]);
      EXPECT_GE(m.AmplMax[i], m.NomAmpl[i]);
      // One point clearly inside the corners is enough to show that the random runs did not simply
      // repeat the worst case.
      narrower = narrower || m.AmplMax[i] < w.AmplMax[i] * (1 - 1e-6);
    }
    EXPECT_TRUE(narrower);
  }
}

// A band far from zero phase: an inverting amplifier starts near -180 or +180 degrees, and
// runs continued from the other side would count a whole turn of spread.
TEST(ToleranceBand, PhaseSpreadStaysNearTheNominalPhase) {
  // The resistors set a gain of about -10, which puts the phase at half a turn. A run unwrapped to
  // the other side would add 360 degrees, far above the 45 allowed below.
  const TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 10e3}, {ptC, 2, 3, 0, 1e-9}, {ptOP, 0, 2, 3, 1e5, 10}},
      1, {3});
  TToleranceSettings s;
  s.KindPercent[ptOP] = 20;
  const auto band = Band(c, s);
  for (int i = 0; i <= NPkt; ++i) {
    EXPECT_LT(band->Out[1].PhaseMax[i] - band->Out[1].PhaseMin[i], 45) << i;
  }
}

TEST(ToleranceBand, CancellingLeavesThePreviousBand) {
  TToleranceSettings s;
  s.Runs = 2000;
  auto band = std::make_unique<TToleranceBand>();
  // These two numbers could not come from this calculation, which has two outputs and 2000 runs,
  // so any overwriting would show.
  band->Outputs = 3;
  band->Runs = 77;
  std::string message;
  std::atomic<bool> cancel{false};
  int calls = 0;
  TToleranceControl control;
  control.Cancel = &cancel;
  // The counter is a plain int, so the test relies on progress being reported by one thread at a
  // time.
  control.Progress = [&](int done, int total) {
    EXPECT_EQ(total, 2000);
    EXPECT_LE(done, total);
    if (++calls == 5) cancel = true;
  };
  EXPECT_EQ(CalculateBand(test::SallenKeyCircuit({3, 4}), TScales{}, s, *band, message, control),
            boCancelled);
  // No report may follow the one that set the flag, even if other threads are still finishing
  // their runs.
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(band->Outputs, 3);
  EXPECT_EQ(band->Runs, 77);

  // Cancelled before it starts.
  control.Progress = nullptr;
  // The flag is still set from the first part, so this call has to stop without any progress
  // function to trigger it.
  EXPECT_EQ(CalculateBand(test::SallenKeyCircuit({3, 4}), TScales{}, s, *band, message, control),
            boCancelled);
  EXPECT_EQ(band->Runs, 77);
}

TEST(ToleranceBand, FailingProgressStopsTheRunsAndReachesTheCaller) {
  auto band = std::make_unique<TToleranceBand>();
  band->Runs = 77;
  std::string message;
  TToleranceControl control;
  // An exception may come up while other threads are calculating; it must end the runs and arrive
  // with its own type, leaving the band alone.
  control.Progress = [](int done, int) {
    if (done >= 3) throw std::runtime_error("stop");
  };
  EXPECT_THROW(CalculateBand(test::SallenKeyCircuit({3, 4}), TScales{}, TToleranceSettings{}, *band,
                             message, control),
               std::runtime_error);
  EXPECT_EQ(band->Runs, 77);
}

TEST(ToleranceBand, RefusedOrUnsolvableCircuitLeavesTheBand) {
  // The parts use nodes 0, 1, 2 and 4, so node 3 is a gap in the numbering.
  TCircuit gap = MakeCircuit({{ptR, 1, 2, 0, 1000}, {ptC, 2, 4, 0, 1e-7}}, 1, {2});
  // A resistor of 0 ohms has no finite conductance; the message has to name the part.
  TCircuit zeroR = MakeCircuit({{ptR, 1, 2, 0, 0}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  const struct {
    TCircuit Circuit;
    const char* Message;
  } cases[] = {
      {TCircuit{}, "The circuit has no components."},
      {gap, "Error in calculation! No component connects to node 3."},
      {zeroR, "Floating point division by zero (R1)"},
  };
  for (const auto& c : cases) {
    auto band = std::make_unique<TToleranceBand>();
    band->Runs = 5;
    std::string message;
    EXPECT_EQ(CalculateBand(c.Circuit, TScales{}, TToleranceSettings{}, *band, message), boFailed);
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(band->Runs, 5);
  }
}

TEST(DeviationSource, UniformAndTruncatedGaussianDeviations) {
  // The same pair of numbers must repeat a sequence, and a different second number must start
  // another one.
  TDeviationSource a(7, 3), b(7, 3), other(7, 4);
  EXPECT_EQ(a.Next(), b.Next());
  EXPECT_NE(a.Next(), other.Next());

  TDeviationSource s(1, 0);
  constexpr int n = 200000;
  double sum = 0, square = 0, lo = 1, hi = -1;
  for (int i = 0; i < n; ++i) {
    const double u = s.Uniform();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    sum += u;
  }
  EXPECT_GE(lo, -1);
  // The range is half open: -1 may occur, 1 may not.
  EXPECT_LT(hi, 1);
  // With 200000 draws about 100 are expected within 0.001 of either end, so missing one of them by
  // chance is practically impossible.
  EXPECT_LT(lo, -0.999);
  EXPECT_GT(hi, 0.999);
  EXPECT_NEAR(sum / n, 0, 0.01);
  sum = 0;
  double widest = 0;
  for (int i = 0; i < n; ++i) {
    const double z = s.Gaussian();
    widest = std::max(widest, std::fabs(z));
    sum += z;
    square += z * z;
  }
  EXPECT_LE(widest, 3);
  // About 200 of the draws should lie between 2.9 and 3 in size, so this shows that the cut is at
  // 3 and not lower.
  EXPECT_GT(widest, 2.9);
  EXPECT_NEAR(sum / n, 0, 0.01);
  // The variance of a standard normal cut off at 3.
  EXPECT_NEAR(square / n, 0.9733, 0.01);
}

// Percentages go in and fractions come out, so 2.5 gives 0.025. An own value above the limit is
// capped below 100 %, which keeps the lowest value of a component above zero.
TEST(DeviationSource, PartToleranceFallsBackToTheKindAndStaysBelowAWhole) {
  TToleranceSettings s;
  TPart p;
  p.Typ = ptL;
  EXPECT_DOUBLE_EQ(PartTolerance(p, s), 0.10);
  p.Tolerance = 2.5;
  EXPECT_DOUBLE_EQ(PartTolerance(p, s), 0.025);
  p.Tolerance = 150;
  EXPECT_DOUBLE_EQ(PartTolerance(p, s), MaxTolerancePercent / 100);
  p.Tolerance = std::nan("");  // not a tolerance of its own
  EXPECT_DOUBLE_EQ(PartTolerance(p, s), 0.10);
  p.Typ = ptOP;
  p.Tolerance = -1;
  EXPECT_EQ(PartTolerance(p, s), 0);
}

// The band in the background: the band CalculateBand gives, with its end told on the job's
// own thread; a cancelled job tells nothing; a failure is an outcome with its message.
TEST(BandJob, RunsInTheBackgroundAndTellsItsEnd) {
  TToleranceSettings s;
  s.Runs = 300;
  const auto direct = Band(RcLadder(), s);
  std::atomic<bool> told{false}, elsewhere{false};
  const std::thread::id caller = std::this_thread::get_id();
  TBandJob job(RcLadder(), TScales{}, s, 2, [&] {
    elsewhere = std::this_thread::get_id() != caller;
    told = true;
  });
  job.Wait();
  EXPECT_TRUE(told.load());
  EXPECT_TRUE(elsewhere.load());
  EXPECT_EQ(job.Outcome(), boDone);
  EXPECT_EQ(job.Message(), "");
  EXPECT_EQ(job.Done(), 300);
  EXPECT_EQ(job.Total(), 300);
  const std::unique_ptr<TToleranceBand> band = job.TakeBand();
  ASSERT_NE(band, nullptr);
  EXPECT_TRUE(SameBand(*band, *direct));
  EXPECT_EQ(job.TakeBand(), nullptr);

  std::atomic<bool> cancelledTold{false};
  s.Runs = MaxToleranceRuns;
  TBandJob cancelled(test::WorstCaseCircuit(), TScales{}, s, 2, [&] { cancelledTold = true; });
  cancelled.Cancel();
  EXPECT_EQ(cancelled.Outcome(), boCancelled);
  EXPECT_FALSE(cancelledTold.load());
  EXPECT_EQ(cancelled.TakeBand(), nullptr);

  // Node 3 is used by no component.
  TBandJob failed(MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 4, 0, 0, 1e3}}, 1, {2}), TScales{}, s);
  failed.Wait();
  EXPECT_EQ(failed.Outcome(), boFailed);
  EXPECT_EQ(failed.Message(), "Error in calculation! No component connects to node 3.");
}

}  // namespace
}  // namespace tlm
