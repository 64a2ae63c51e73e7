#include "analysis/rank_one.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/calculator.h"
#include "core/analysis_helpers.h"
#include "core/results_compare.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// How closely a quick step agrees with a full calculation. On the worst case a full calculation
// itself is only good to about 1e-7 (against extended precision: its rounding, amplified by the
// condition of the system), and the quick step to a few times that. The filter's amplifier
// gain of 1e5 beside small admittances costs digits as well.
constexpr double WorstCaseTolerance = 1e-5;
constexpr double FilterTolerance = 1e-7;

struct TFull {
  std::unique_ptr<TResults> Results = std::make_unique<TResults>();
  TScales Scales;
};

// The full calculation of the document's present circuit, apart from the document.
TFull FullCalculation(const TCircuitDocument& doc) {
  TFull full;
  TCircuit circuit = doc.Data().Circuit;
  full.Scales = doc.Data().Scales;
  test::RecordingReporter reports;
  MarkResultsMissing(*full.Results);
  EXPECT_TRUE(Calculate(circuit, full.Scales, *full.Results, reports));
  EXPECT_TRUE(reports.Messages.empty());
  return full;
}

::testing::AssertionResult Near(double quick, double full, double scale, double tolerance) {
  if (std::abs(quick - full) <= tolerance * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << quick << " against " << full;
}

// Amplitude and phase of every drawn curve and the automatic limits, relative to the tolerance.
::testing::AssertionResult AgreeClosely(const TCalculator& calc, const TFull& full,
                                        double tolerance) {
  const TResults& quick = *calc.Current()->Results;
  const TCircuit& c = calc.Current()->Circuit;
  for (int v = 0; v <= c.VarCount; ++v)
    for (int k = 1; k <= c.ONodeCount; ++k) {
      const int curve = CurveIndex(v, k);
      for (int i = 0; i <= NPkt; ++i) {
        const double a = full.Results->Ampl[curve].Data[i];
        const double p = full.Results->Phase[curve].Data[i];
        auto amplitude = Near(quick.Ampl[curve].Data[i], a, std::abs(a), tolerance);
        // A phase near 0 has no scale of its own: relative to a full turn.
        auto phase = Near(quick.Phase[curve].Data[i], p, std::max(360.0, std::abs(p)), tolerance);
        if (!amplitude || !phase)
          return ::testing::AssertionFailure()
                 << "variant " << v << " output " << k << " point " << i << ": "
                 << (amplitude ? phase : amplitude).message();
      }
    }
  const TScales& s = calc.Current()->Scales;
  for (const auto& [x, y] :
       {std::pair{s.ScAmpl, full.Scales.ScAmpl}, std::pair{s.ScPhase, full.Scales.ScPhase},
        std::pair{s.ScReal, full.Scales.ScReal}, std::pair{s.ScImag, full.Scales.ScImag}}) {
    const double span = std::abs(y.SEnd - y.SBeg);
    if (!Near(x.SBeg, y.SBeg, span, tolerance) || !Near(x.SEnd, y.SEnd, span, tolerance))
      return ::testing::AssertionFailure() << "axis limits differ";
  }
  return ::testing::AssertionSuccess();
}

void SetCircuit(TCircuitDocument& doc, const TCircuit& circuit) {
  doc.Change("Circuit", chCircuit, [&](TCircuitData& d) {
    d.Circuit = circuit;
    return true;
  });
}

void Tune(TCircuitDocument& doc, int place, double value) {
  doc.Change("Tune", chView, [&](TCircuitData& d) {
    d.Circuit.Parts[place].Value = value;
    return true;
  });
}

// The first component that is not the variable one and fits the test.
int Find(const TCircuit& c, const std::function<bool(const TPart&)>& fits) {
  for (int q = 1; q <= c.PartCount; ++q)
    if (q != c.VarNdx && fits(c.Parts[q])) return q;
  return 0;
}

bool OffInput(const TCircuit& c, const TPart& p) {
  return p.KnP != c.InNode && p.KnN != c.InNode && p.KnP != p.KnN;
}

TCircuit SallenKey() {
  return MakeCircuit({{ptR, 1, 2, 0, 10e3},
                      {ptR, 2, 3, 0, 10e3},
                      {ptC, 2, 4, 0, 22e-9},
                      {ptC, 3, 0, 0, 10e-9},
                      {ptOP, 3, 4, 4, 1e5}},
                     1, {4});
}

struct TStepCase {
  const char* Name;
  std::function<TCircuit()> Circuit;
  std::function<bool(const TCircuit&, const TPart&)> Part;
  std::vector<double> Factors;  // of the value before the gesture, one step each
  double Tolerance;
};

// Steps of one component of every kind, on the worst case and a small filter: each step is
// quick (the first at least) and agrees with a full calculation.
TEST(RankOneTuning, StepsAgreeWithAFullCalculation) {
  // Any R, L or C for ptOP.
  auto kind = [](TPartType typ, bool toReference) {
    return [typ, toReference](const TCircuit& c, const TPart& p) {
      return (p.Typ == typ || (typ == ptOP && p.Typ != ptOP)) && OffInput(c, p) &&
             (!toReference || p.KnP == 0 || p.KnN == 0);
    };
  };
  const std::vector<double> series = {1.2, 1.5, 1.2, 1.0, 0.82, 10.0, 0.1, 100.0};
  const TStepCase cases[] = {
      {"worst case resistor", test::WorstCaseCircuit, kind(ptR, false), series, WorstCaseTolerance},
      {"worst case capacitor", test::WorstCaseCircuit, kind(ptC, false), series,
       WorstCaseTolerance},
      {"worst case inductor", test::WorstCaseCircuit, kind(ptL, false), series, WorstCaseTolerance},
      {"worst case to the reference", test::WorstCaseCircuit, kind(ptOP, true), series,
       WorstCaseTolerance},
      {"Sallen-Key resistor", SallenKey, kind(ptR, false), series, FilterTolerance},
      {"Sallen-Key capacitor to the reference", SallenKey, kind(ptC, true), series,
       FilterTolerance},
      // Its admittance does not enter the amplifier's row, only the other node's.
      {"Sallen-Key capacitor to the amplifier's output", SallenKey, kind(ptC, false), series,
       FilterTolerance},
  };
  for (const TStepCase& sc : cases) {
    SCOPED_TRACE(sc.Name);
    TCircuitDocument doc;
    TCalculator calc(doc);
    test::RecordingReporter reports;
    SetCircuit(doc, sc.Circuit());
    ASSERT_TRUE(calc.Calculate(reports));
    const int place =
        Find(doc.Data().Circuit, [&](const TPart& p) { return sc.Part(doc.Data().Circuit, p); });
    ASSERT_GT(place, 0);
    const double base = doc.Data().Circuit.Parts[place].Value;
    for (std::size_t s = 0; s < sc.Factors.size(); ++s) {
      SCOPED_TRACE("step " + std::to_string(s));
      Tune(doc, place, base * sc.Factors[s]);
      ASSERT_TRUE(calc.Step(reports));
      if (s == 0) {
        EXPECT_TRUE(calc.QuickResults());
      }
      EXPECT_TRUE(AgreeClosely(calc, FullCalculation(doc), sc.Tolerance));
    }
    EXPECT_TRUE(reports.Messages.empty());
  }
}

// A resistor turned from one end of the range to the other and back.
TEST(RankOneTuning, ExtremeValuesAgreeWithAFullCalculation) {
  for (const auto& [circuit, tolerance] : {std::pair{test::WorstCaseCircuit(), WorstCaseTolerance},
                                           std::pair{SallenKey(), FilterTolerance}}) {
    TCircuitDocument doc;
    TCalculator calc(doc);
    test::RecordingReporter reports;
    SetCircuit(doc, circuit);
    ASSERT_TRUE(calc.Calculate(reports));
    const int place = Find(doc.Data().Circuit, [&](const TPart& p) {
      return p.Typ == ptR && OffInput(doc.Data().Circuit, p);
    });
    for (double value : {1.0, 10e6, 1.0, 10e6}) {
      SCOPED_TRACE(value);
      Tune(doc, place, value);
      ASSERT_TRUE(calc.Step(reports));
      EXPECT_TRUE(AgreeClosely(calc, FullCalculation(doc), tolerance));
    }
  }
}

// Where the quick step does not hold, the step is the full calculation's, bit for bit.
TEST(RankOneTuning, FallbacksGiveTheFullCalculation) {
  const struct {
    const char* Name;
    TCircuit Circuit;
    int Place;
    double Value;
  } cases[] = {
      {"at the input node", SallenKey(), 1, 4.7e3},
      {"an amplifier", SallenKey(), 5, 1e6},
      // 1 / R1 + 1 / R2 nearly 0: the denominator cancels to 1e-8.
      {"tiny denominator", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}}, 1, {2}), 2,
       -1e3 * (1 + 1e-8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCircuitDocument doc;
    TCalculator calc(doc);
    test::RecordingReporter reports;
    SetCircuit(doc, c.Circuit);
    ASSERT_TRUE(calc.Calculate(reports));
    Tune(doc, c.Place, c.Value);
    ASSERT_TRUE(calc.Step(reports));
    EXPECT_FALSE(calc.QuickResults());
    const TFull full = FullCalculation(doc);
    EXPECT_TRUE(test::SameResults(*calc.Current()->Results, *full.Results));
    EXPECT_TRUE(test::SameLimits(calc.Current()->Scales, full.Scales));
  }
}

// A value that makes the network singular: the step fails as a full calculation does and the
// results before it stay.
TEST(RankOneTuning, ASingularStepLeavesTheResults) {
  TCircuitDocument doc;
  TCalculator calc(doc);
  test::RecordingReporter reports;
  SetCircuit(doc, MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}}, 1, {2}));
  ASSERT_TRUE(calc.Calculate(reports));
  Tune(doc, 2, 2e3);
  ASSERT_TRUE(calc.Step(reports));
  ASSERT_TRUE(calc.QuickResults());
  const auto before = std::make_unique<TResults>(*calc.Current()->Results);
  Tune(doc, 2, -1e3);  // node 2 then has no admittance at all
  EXPECT_FALSE(calc.Step(reports));
  EXPECT_EQ(reports.Unsolved, std::vector<int>{0});
  EXPECT_TRUE(test::SameResults(*before, *calc.Current()->Results));
}

// Settling replaces quick results by the full calculation's, bit for bit; the kept solutions
// still serve the next step.
TEST(RankOneTuning, SettlingGivesTheFullCalculationBitForBit) {
  TCircuitDocument doc;
  TCalculator calc(doc);
  test::RecordingReporter reports;
  SetCircuit(doc, test::WorstCaseCircuit());
  ASSERT_TRUE(calc.Calculate(reports));
  const int place = Find(doc.Data().Circuit, [&](const TPart& p) {
    return p.Typ == ptC && OffInput(doc.Data().Circuit, p);
  });
  const double base = doc.Data().Circuit.Parts[place].Value;
  for (double factor : {1.5, 2.2}) {
    Tune(doc, place, base * factor);
    ASSERT_TRUE(calc.Step(reports));
    ASSERT_TRUE(calc.QuickResults());
    const int count = calc.CalculationCount();
    ASSERT_TRUE(calc.Settle(reports));
    EXPECT_EQ(calc.CalculationCount(), count + 1);
    EXPECT_FALSE(calc.QuickResults());
    const TFull full = FullCalculation(doc);
    EXPECT_TRUE(test::SameResults(*calc.Current()->Results, *full.Results));
    EXPECT_TRUE(test::SameLimits(calc.Current()->Scales, full.Scales));
    ASSERT_TRUE(calc.Settle(reports));
    EXPECT_EQ(calc.CalculationCount(), count + 1);  // nothing left to settle
  }
  EXPECT_TRUE(reports.Messages.empty());
}

}  // namespace
}  // namespace tlm
