// The calculations of the open circuit: one results path for full calculations, tuning steps
// and their settling, each published as a value that never changes afterwards.
#include "calc/calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "core/results_compare.h"
#include "env/decimal.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// A calculator over a document of its own.
class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    subscription = calc.Subscribe([this](TCalcEvent e, const TCalculationPtr& c) {
      events.push_back(e);
      shown.push_back(c);
    });
  }
  void TearDown() override { SetDecimalSeparator(0); }
  void SetCircuit(const TCircuit& circuit) {
    doc.Change("Circuit", chCircuit, [&](TCircuitData& d) {
      d.Circuit = circuit;
      return true;
    });
  }
  void Tune(int place, double value) {
    doc.Change("Tune", chView, [&](TCircuitData& d) {
      d.Circuit.Parts[place].Value = value;
      return true;
    });
  }
  static TCircuit LowPass() {
    return MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  }
  // Variant 1 (the capacitor at 0) leaves node 3 without an equation.
  static TCircuit WithUnsolvableVariant() {
    TCircuit circuit =
        MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 1e-9}}, 1, {2});
    circuit.VarNdx = 3;
    circuit.VarValues = {0.0, 2e-9};
    return circuit;
  }

  TCircuitDocument doc;
  TCalculator calc{doc};
  test::RecordingReporter reporter;
  std::vector<TCalcEvent> events;
  std::vector<TCalculationPtr> shown;
  TSubscription subscription;
};

TEST_F(CalculatorTest, TheCalculationKeepsWhatWasCalculatedAndHidesUnsolvedVariants) {
  SetCircuit(WithUnsolvableVariant());
  ASSERT_TRUE(calc.Calculate(reporter));
  EXPECT_EQ(reporter.Unsolved, std::vector<int>{1});
  const TResults& r = *calc.Current()->Results;
  EXPECT_FALSE(std::isnan(r.Ampl[CurveIndex(0, 1)].Data[10]));
  for (int i : {0, 250, NPkt}) EXPECT_TRUE(std::isnan(r.Ampl[CurveIndex(1, 1)].Data[i])) << i;
  EXPECT_FALSE(std::isnan(r.Ampl[CurveIndex(2, 1)].Data[10]));
  EXPECT_EQ(calc.Current()->Circuit.VarCount, 2);
  EXPECT_EQ(calc.Current()->Solved, (TSolvedVariants{true, false, true}));

  // Fields read after the calculation do not change what the diagram is drawn with.
  const TScales drawn = calc.Current()->Scales;
  doc.Change("Read fields", chControls, [](TCircuitData& d) {
    d.Scales.ScAmpl.SBeg = -7;
    d.Circuit.ONodeCount = 3;
    return true;
  });
  EXPECT_EQ(calc.Current()->Scales.ScAmpl.SBeg, drawn.ScAmpl.SBeg);
  EXPECT_EQ(calc.Current()->Circuit.ONodeCount, 1);
  EXPECT_FALSE(Describes(*calc.Current(), doc.Data().Circuit, doc.Data().Scales.ScFreq));
}

// The transfer functions of a calculation: every variant it solved, the others (a capacitor
// of 0 leaves a node without an equation; an inductor of 0 faults) unsolved without taking the
// rest with them.
TEST_F(CalculatorTest, TransfersOfEverySolvedVariant) {
  SetCircuit(WithUnsolvableVariant());
  ASSERT_TRUE(calc.Calculate(reporter));
  std::vector<TVariantTransfer> all = TransfersOf(*calc.Current());
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].Solved);
  EXPECT_FALSE(all[1].Solved);
  EXPECT_EQ(all[1].Variant, 1);
  EXPECT_EQ(all[2], VariantTransfer(calc.Current()->Circuit, 2));

  // A calculation that the sweep solved but whose pencil faults keeps its other variants.
  TCalculation faulting = *calc.Current();
  faulting.Circuit.Parts[3] = test::MakePart(ptL, 2, 3, 0, 0.0);
  faulting.Solved = {true, true, true};
  all = TransfersOf(faulting);
  EXPECT_FALSE(all[0].Solved);
  EXPECT_TRUE(all[2].Solved);
}

// A step of the variable component keeps the variable values' transfers, which cannot have
// changed; a step of another component has only the fixed value's at once.
TEST_F(CalculatorTest, StepTransfersKeepWhatCannotHaveChanged) {
  TCircuit circuit = LowPass();
  circuit.VarNdx = 1;
  circuit.VarValues = {2.2e3, 4.7e3};
  SetCircuit(circuit);
  ASSERT_TRUE(calc.Calculate(reporter));
  const TCircuit was = calc.Current()->Circuit;
  const std::vector<TVariantTransfer> before = TransfersOf(*calc.Current());

  Tune(1, 1.2e3);
  ASSERT_TRUE(calc.Step(reporter));
  bool complete = false;
  std::vector<TVariantTransfer> step = StepTransfersOf(*calc.Current(), was, before, complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(step[0], VariantTransfer(calc.Current()->Circuit, 0));
  EXPECT_NE(step[0], before[0]);
  EXPECT_EQ(step[1], before[1]);
  EXPECT_EQ(step[2], before[2]);

  Tune(2, 220e-9);
  ASSERT_TRUE(calc.Step(reporter));
  step = StepTransfersOf(*calc.Current(), was, before, complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(step[0], VariantTransfer(calc.Current()->Circuit, 0));
  EXPECT_FALSE(step[1].Solved);
  EXPECT_EQ(step[2].Variant, 2);
}

TEST_F(CalculatorTest, AnEmptyCircuitIsRefusedAndNotCalculated) {
  EXPECT_FALSE(calc.Calculate(reporter));
  EXPECT_FALSE(calc.Calculated());
  ASSERT_EQ(reporter.Messages.size(), 1u);
  EXPECT_EQ(reporter.Messages[0].first, ckRefused);
  EXPECT_TRUE(events.empty()) << "nothing was shown, so nothing is dropped";
}

// A full calculation is shown and settled at once, with its limits in the document's data; a
// step is shown and settles later; a change of the circuit drops it.
TEST_F(CalculatorTest, EachCalculationIsToldAndSettlesOnce) {
  SetCircuit(LowPass());
  doc.ClearModified();
  ASSERT_TRUE(calc.Calculate(reporter));
  EXPECT_EQ(events, (std::vector<TCalcEvent>{ceCalculated, ceSettled}));
  EXPECT_EQ(shown[0], calc.Current());
  EXPECT_EQ(doc.Data().Scales.ScAmpl.SBeg, calc.Current()->Scales.ScAmpl.SBeg);
  EXPECT_FALSE(doc.DataModified()) << "the limits are a result, not a change";
  const TScales first = calc.Current()->Scales;

  events.clear();
  Tune(1, 1e5);  // the corner moves two decades down
  ASSERT_TRUE(calc.Step(reporter));
  EXPECT_EQ(events, std::vector<TCalcEvent>{ceCalculated});
  EXPECT_TRUE(calc.Unsettled());
  EXPECT_NE(calc.Current()->Scales.ScAmpl.SBeg, first.ScAmpl.SBeg);
  EXPECT_EQ(doc.Data().Scales.ScAmpl.SBeg, first.ScAmpl.SBeg) << "the fields follow the pause";
  const std::uint64_t serial = calc.Current()->Serial;
  EXPECT_GT(serial, shown[0]->Serial);

  ASSERT_TRUE(calc.Settle(reporter));
  EXPECT_FALSE(calc.Unsettled());
  EXPECT_EQ(events.back(), ceSettled);
  EXPECT_EQ(doc.Data().Scales.ScAmpl.SBeg, calc.Current()->Scales.ScAmpl.SBeg);
  events.clear();
  ASSERT_TRUE(calc.Settle(reporter));
  EXPECT_TRUE(events.empty()) << "settled once";

  doc.Change("Edit R1", chCircuit,
             [](TCircuitData& d) { return d.Circuit.Parts[1].Value = 1, true; });
  EXPECT_EQ(events, std::vector<TCalcEvent>{ceDropped});
  EXPECT_FALSE(calc.Calculated());
  EXPECT_EQ(shown.back(), nullptr);
}

// What was published stays as it was, however many steps follow: a consumer that holds it
// reads the results it was given.
TEST_F(CalculatorTest, APublishedCalculationNeverChanges) {
  SetCircuit(LowPass());
  ASSERT_TRUE(calc.Calculate(reporter));
  const TCalculationPtr held = calc.Current();
  const auto copy = std::make_unique<TResults>(*held->Results);
  const TCircuit circuit = held->Circuit;
  for (double c : {2e-7, 3e-7, 4e-7, 5e-7}) {
    doc.Change("Tune C1", chView,
               [c](TCircuitData& d) { return d.Circuit.Parts[2].Value = c, true; });
    ASSERT_TRUE(calc.Step(reporter));
  }
  ASSERT_TRUE(calc.Settle(reporter));
  ASSERT_TRUE(calc.Calculate(reporter));
  EXPECT_NE(calc.Current(), held);
  EXPECT_TRUE(test::SameResults(*held->Results, *copy));
  EXPECT_EQ(held->Circuit, circuit);
}

// Settling calculates the circuit that the quick results show, also when the document's
// circuit has moved on to a value that cannot be calculated.
TEST_F(CalculatorTest, SettlingCalculatesWhatIsShown) {
  SetCircuit(MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 1e-9}}, 1, {2}));
  ASSERT_TRUE(calc.Calculate(reporter));
  Tune(2, 3e3);
  ASSERT_TRUE(calc.Step(reporter));
  ASSERT_TRUE(calc.QuickResults());
  Tune(3, 0.0);  // node 3 without an equation
  EXPECT_FALSE(calc.Step(reporter));
  const TCircuit quick = calc.Current()->Circuit;
  ASSERT_TRUE(calc.Settle(reporter));
  EXPECT_FALSE(calc.QuickResults());
  EXPECT_EQ(calc.Current()->Circuit, quick);
  EXPECT_NEAR(calc.Current()->Results->Ampl[CurveIndex(0, 1)].Data[0], 0.75, 1e-9);
  EXPECT_FALSE(Describes(*calc.Current(), doc.Data().Circuit, doc.Data().Scales.ScFreq));
}

// A zoom shows the calculation shown on other axes: the same results while the frequency axis
// stays, the automatic limits as a calculation sets them, and the shown circuit even where
// the document's has changed since.
TEST_F(CalculatorTest, RescaleShowsTheSameCircuitOnOtherAxes) {
  SetCircuit(LowPass());
  ASSERT_TRUE(calc.Calculate(reporter));
  const TCalculationPtr first = calc.Current();
  Tune(1, 2e3);  // not shown yet
  TScales scales = first->Scales;
  scales.ScAmpl = {false, scdB, -30, -10};
  events.clear();
  ASSERT_TRUE(calc.Rescale(scales, reporter));
  EXPECT_EQ(events, (std::vector<TCalcEvent>{ceCalculated, ceSettled}));
  EXPECT_EQ(calc.Current()->Results, first->Results) << "nothing calculated anew";
  EXPECT_EQ(calc.Current()->Scales.ScAmpl, scales.ScAmpl);
  EXPECT_EQ(calc.Current()->Circuit, first->Circuit);
  EXPECT_EQ(first->Scales.ScAmpl.Auto, true) << "the earlier calculation stays as it was";
  // Back on automatic scaling: the limits of a calculation.
  scales.ScAmpl.Auto = true;
  ASSERT_TRUE(calc.Rescale(scales, reporter));
  EXPECT_EQ(calc.Current()->Scales.ScAmpl, first->Scales.ScAmpl);
  // Another frequency axis is calculated, still the circuit shown.
  scales.ScFreq.SEnd = 1e3;
  ASSERT_TRUE(calc.Rescale(scales, reporter));
  EXPECT_NE(calc.Current()->Results, first->Results);
  EXPECT_NEAR(calc.Current()->Results->Freq[NPkt], 1e3, 1e-9);
  EXPECT_EQ(calc.Current()->Circuit.Parts[1].Value, 1e3);
  calc.Drop();
  EXPECT_FALSE(calc.Rescale(scales, reporter));
}

TEST(CalculatorStep, AStepThatCannotBeCalculatedKeepsThePreviousResults) {
  SetDecimalSeparator('.');
  struct TCollect : TCalcReporter {
    std::vector<TCalcReportKind> kinds;
    void Report(TCalcReportKind kind, const std::string&) override { kinds.push_back(kind); }
  } reports;
  TCircuitDocument doc;
  TCalculator calc{doc};
  doc.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit =
        MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 1e-9}}, 1, {2});
    return true;
  });
  ASSERT_TRUE(calc.Step(reports));
  const double drawn = calc.Current()->Results->Ampl[CurveIndex(0, 1)].Data[0];
  EXPECT_NEAR(drawn, 0.5, 1e-9);
  // The capacitor at 0 leaves node 3 without an equation.
  doc.Change("Tune C1", chView, [](TCircuitData& d) { return d.Circuit.Parts[3].Value = 0, true; });
  EXPECT_FALSE(calc.Step(reports));
  EXPECT_TRUE(calc.Calculated());
  EXPECT_EQ(calc.Current()->Results->Ampl[CurveIndex(0, 1)].Data[0], drawn);
  EXPECT_EQ(reports.kinds, std::vector<TCalcReportKind>{ckUnsolvable});
  EXPECT_EQ(doc.Data().Circuit.Parts[3].Value, 0.0);
  // A step that works takes its results over.
  doc.Change("Tune R2", chView, [](TCircuitData& d) {
    d.Circuit.Parts[3].Value = 1e-9;
    d.Circuit.Parts[2].Value = 3e3;
    return true;
  });
  EXPECT_TRUE(calc.Step(reports));
  EXPECT_NEAR(calc.Current()->Results->Ampl[CurveIndex(0, 1)].Data[0], 0.75, 1e-9);
  SetDecimalSeparator(0);
}

// A document on the worst case, calculated in full.
struct QuickStepFixture : ::testing::Test {
  TCircuitDocument doc;
  TCalculator calc{doc};
  test::RecordingReporter reports;
  void SetUp() override {
    doc.Change("Worst case", chCircuit, [](TCircuitData& d) {
      d.Circuit = test::WorstCaseCircuit();
      return true;
    });
    ASSERT_TRUE(calc.Calculate(reports));
  }
  void Tune(int place, double value) {
    doc.Change("Tune", chView, [&](TCircuitData& d) {
      d.Circuit.Parts[place].Value = value;
      return true;
    });
  }
};

// Quick steps of the variable component (which only calculate its fixed value) and of another
// one, in turn: each time the outcome is the full calculation's, bit for bit.
TEST_F(QuickStepFixture, StepsEqualAFullCalculation) {
  const int var = doc.Data().Circuit.VarNdx;
  const int other = var == 1 ? 2 : 1;
  const double start = doc.Data().Circuit.Parts[var].Value;
  const struct {
    int place;
    double value;
  } steps[] = {{var, start * 1.2}, {var, start * 10}, {other, 3.3e3}, {var, start / 10}};
  for (const auto& [place, value] : steps) {
    SCOPED_TRACE(std::to_string(place) + " at " + std::to_string(value));
    Tune(place, value);
    const int count = calc.CalculationCount();
    ASSERT_TRUE(calc.Step(reports));
    // A step worked out from kept solutions counts once it is settled.
    const bool kept = calc.QuickResults();
    ASSERT_TRUE(calc.Settle(reports));
    EXPECT_EQ(calc.CalculationCount(), count + (kept ? 2 : 1));
    const auto quick = std::make_unique<TResults>(*calc.Current()->Results);
    const TScales quickScales = calc.Current()->Scales;
    ASSERT_TRUE(calc.Calculate(reports));
    EXPECT_TRUE(test::SameResults(*quick, *calc.Current()->Results));
    EXPECT_TRUE(test::SameLimits(quickScales, calc.Current()->Scales));
  }
  EXPECT_TRUE(reports.Messages.empty());
}

TEST_F(QuickStepFixture, AFailedStepOfTheVariableComponentLeavesEveryBitOfTheResults) {
  const auto before = std::make_unique<TResults>(*calc.Current()->Results);
  const TScales scales = calc.Current()->Scales;
  Tune(doc.Data().Circuit.VarNdx, 0.0);  // a resistor of 0
  EXPECT_FALSE(calc.Step(reports));
  ASSERT_EQ(reports.Messages.size(), 1u);
  // The fixed value's variant is left out, with the fault; a step needs the fixed value.
  EXPECT_EQ(reports.Messages[0].first, ckUnsolvable);
  EXPECT_EQ(reports.Unsolved, std::vector<int>{0});
  EXPECT_TRUE(calc.Calculated());
  EXPECT_TRUE(test::SameResults(*before, *calc.Current()->Results));
  EXPECT_TRUE(test::SameLimits(scales, calc.Current()->Scales));
}

// A variant that a quick step cannot solve is known as unsolved (the measurements leave it
// out), and the next step of the fixed value reports it again, as a full calculation does.
TEST(CalculatorStep, UnsolvedVariantsAreRecordedAndReportedAgain) {
  SetDecimalSeparator('.');
  TCircuitDocument doc;
  TCalculator calc{doc};
  test::RecordingReporter reports;
  doc.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit =
        MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 1e-9}}, 1, {2});
    d.Circuit.VarNdx = 3;
    d.Circuit.VarValues = {1e-9, 2e-9};
    return true;
  });
  ASSERT_TRUE(calc.Calculate(reports));
  EXPECT_EQ(calc.Current()->Solved, (TSolvedVariants{true, true, true}));
  doc.Change("Values", chCircuit, [](TCircuitData& d) { return d.Circuit.VarValues[1] = 0, true; });
  ASSERT_TRUE(calc.Step(reports));
  EXPECT_EQ(calc.Current()->Solved, (TSolvedVariants{true, true, false}));
  EXPECT_EQ(reports.Unsolved, std::vector<int>{2});
  doc.Change("Tune C1", chView,
             [](TCircuitData& d) { return d.Circuit.Parts[3].Value = 2.2e-9, true; });
  ASSERT_TRUE(calc.Step(reports));
  EXPECT_EQ(reports.Unsolved, (std::vector<int>{2, 2}));
  EXPECT_TRUE(std::isnan(calc.Current()->Results->Ampl[CurveIndex(2, 1)].Data[0]));
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
