/*
 * Runs small circuits with known answers through Calculate and compares the frequencies, curves,
 * axis limits and reports with closed forms. SweepFixture marks the curves before a run, so a test
 * can tell a renewed curve from one left alone. Other tests call the steps directly: AutoRange,
 * AmplitudeAndPhase, SweepFrequencies, CheckCircuit and CheckScales. Table-driven suites cover
 * circuits refused before the sweep and variants left out by an arithmetic fault. The last tests
 * hold CalculateFixedValue to the exact bits of a full calculation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "analysis/sweep.h"
#include "core/analysis_helpers.h"
#include "core/results_compare.h"
#include "env/decimal.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using test::MakePart;
using test::RecordingReporter;
using test::SameLimits;

// Must differ from the first sample of a curve under test, because Renewed takes this value there
// to mean that the curve was not written.
constexpr double Sentinel = 1234.5;

// Equal resistors give H = 0.5 at each frequency. Part 2 lies between the output and node 0, so
// replacing its value by 3e3 gives 3 / (1 + 3) = 0.75.
TCircuit Divider() { return MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}}, 1, {2}); }
// RC = 1e3 * 1e-6 = 1 ms, so the corner lies at 1 / (2 pi RC) = 159.15 Hz, inside the default axis
// of 10 Hz to 100 kHz.
TCircuit RcLowPass() { return MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2}); }
// The resistors set a gain of -1e4 / 1e3 = -10. The amplifier's own gain of 1e7 with a corner at
// 20 Hz leaves only a tiny error at the low end of the axis.
TCircuit InvertingAmplifier() {
  return MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptOP, 0, 2, 3, 1e7, 20}}, 1, {3});
}

// Result storage on the heap, with every curve marked so that untouched curves show.
struct SweepFixture : ::testing::Test {
  std::unique_ptr<TResults> results = std::make_unique<TResults>();
  // Left at its defaults unless a test changes it. Calculate takes it by reference and writes the
  // limits it finds for the automatic axes back into it.
  TScales scales;
  RecordingReporter reporter;

  // The frequencies are not marked here. They keep the zero they were created with, which is why
  // tests of a calculation that stops early look for Freq[0] == 0.
  void SetUp() override {
    for (TDataMatrix* m : {&results->Ampl, &results->Phase, &results->Real, &results->Imag})
      for (TFreqData& curve : *m) {
        curve.Data.fill(Sentinel);
        // The limits are marked as well as the samples, so a stale curve that took part in the
        // automatic range would pull the axis towards 1234.5.
        curve.DMin = curve.DMax = Sentinel;
      }
  }
  // The circuit is not const because a run sets VarCount and puts the variants' values into the
  // variable component for a while. The tests therefore check that the component's own value is
  // back afterwards.
  bool Run(TCircuit& c) { return Calculate(c, scales, *results, reporter); }
  // Takes a curve index, not a variant number: variant v and output k share the index 4 v + k - 1,
  // so variant 1 of output 1 is curve 4. Only the first sample is examined, so a true result does
  // not show that the rest of the curve was written.
  bool Renewed(const TDataMatrix& m, int index) const { return m[index].Data[0] != Sentinel; }
};

TEST_F(SweepFixture, DefaultLogarithmicAxis) {
  TCircuit c = RcLowPass();
  ASSERT_TRUE(Run(c));
  // Each point is the one before times q = (1e5 / 10)^(1/500), rounded at every step.
  const double q = 1.0185913880541169;
  EXPECT_EQ(results->Freq[0], 10.0);
  EXPECT_EQ(results->Freq[1], 10.185913880541168);  // 10 * q
  // Compared for equality, not nearness: each point must come from the same multiplication of the
  // point before. Computing 10 * q^i directly would round differently and fail.
  for (int i = 1; i <= NPkt; ++i) ASSERT_EQ(results->Freq[i], results->Freq[i - 1] * q) << i;
  // Half of the 500 steps cover half of the four decades: 10 * 10^2 = 1000 Hz.
  EXPECT_NEAR(results->Freq[250], 1000.0, 1e-9);
  EXPECT_NEAR(results->Freq[500], 100000.0, 1e-6);
  // So the last point carries the rounding of 500 steps, not that of 10 * q^500
  // (99999.999999997061).
  EXPECT_EQ(results->Freq[500], 99999.999999996959);
  EXPECT_TRUE(reporter.Messages.empty());
}

TEST_F(SweepFixture, LinearAxisStepsEvenly) {
  TCircuit c = RcLowPass();
  scales.ScFreq = {true, scLin, 100.0, 1100.0};
  ASSERT_TRUE(Run(c));
  // The step is (1100 - 100) / 500 = 2 Hz. The tolerance leaves room for the rounding of the
  // points.
  for (int i = 1; i <= NPkt; ++i) ASSERT_NEAR(results->Freq[i] - results->Freq[i - 1], 2.0, 1e-9);
  EXPECT_NEAR(results->Freq[NPkt], 1100.0, 1e-9);
}

TEST_F(SweepFixture, OneOutputTwoVariableValuesFillCurves0_4_8) {
  TCircuit c = Divider();
  c.VarNdx = 2;
  c.VarValues = {3e3, 9e3};
  ASSERT_TRUE(Run(c));
  // The test gives only the values; the count is filled in by the calculation.
  EXPECT_EQ(c.VarCount, 2);
  // With four curve places per variant, variants 0, 1 and 2 of the single output fall on 0, 4 and
  // 8. The indices between them belong to outputs 2 to 4, which this circuit lacks, and 12 would
  // be a third variable value.
  for (int i : {0, 4, 8}) EXPECT_TRUE(Renewed(results->Ampl, i)) << i;
  for (int i : {1, 2, 3, 5, 12}) EXPECT_FALSE(Renewed(results->Real, i)) << i;
  // The lower resistor takes 1e3, 3e3 and 9e3 in turn: 1/2, 3/4 and 9/10.
  EXPECT_DOUBLE_EQ(results->Real[0].Data[100], 0.5);
  EXPECT_DOUBLE_EQ(results->Real[4].Data[100], 0.75);
  EXPECT_DOUBLE_EQ(results->Real[8].Data[100], 0.9);
  EXPECT_EQ(c.Parts[2].Value, 1e3);  // its own value back
}

TEST_F(SweepFixture, ThreeOutputsFillCurves0_1_2) {
  TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e3}, {ptR, 3, 4, 0, 1e3}, {ptR, 4, 0, 0, 1e3}}, 1,
      {2, 3, 4});
  ASSERT_TRUE(Run(c));
  // Without variable values the outputs fill neighbouring places. Index 3 would be a fourth output
  // and index 4 the first variant.
  for (int i : {0, 1, 2}) EXPECT_TRUE(Renewed(results->Phase, i)) << i;
  for (int i : {3, 4}) EXPECT_FALSE(Renewed(results->Phase, i)) << i;
  // Four equal resistors in a chain: node 2 has three of them below it, 3/4, and node 4 has one,
  // 1/4.
  EXPECT_DOUBLE_EQ(results->Real[0].Data[0], 0.75);
  EXPECT_DOUBLE_EQ(results->Real[2].Data[0], 0.25);
}

TEST_F(SweepFixture, RcLowPassPhaseFallsSmoothlyTowardsMinus90) {
  TCircuit c = RcLowPass();
  ASSERT_TRUE(Run(c));
  const TFreqArr& ph = results->Phase[0].Data;
  // At 10 Hz, w RC = 0.0628, so the curve starts at about -3.6 degrees.
  EXPECT_NEAR(ph[0], -std::atan(2 * std::numbers::pi * 10 * 1e-3) * 180 / std::numbers::pi, 1e-9);
  for (int i = 1; i <= NPkt; ++i) {
    ASSERT_LT(ph[i], ph[i - 1]);
    // The phase of one RC turns fastest at its corner, by half a radian per unit of ln f. A step
    // of the default axis is ln(1e4) / 500 = 0.0184, hence at most about 0.53 degrees per point.
    ASSERT_LT(ph[i - 1] - ph[i], 1.0);
  }
  EXPECT_GT(ph[NPkt], -90.0);
  EXPECT_LT(ph[NPkt], -89.0);
  // The amplitude of a low pass falls along the axis, so its maximum has to be the first sample
  // itself.
  EXPECT_DOUBLE_EQ(results->Ampl[0].DMax, results->Ampl[0].Data[0]);
}

TEST_F(SweepFixture, ThirdOrderLadderGoesOnBelowMinus180) {
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3},
                            {ptC, 2, 0, 0, 1e-7},
                            {ptR, 2, 3, 0, 1e3},
                            {ptC, 3, 0, 0, 1e-7},
                            {ptR, 3, 4, 0, 1e3},
                            {ptC, 4, 0, 0, 1e-7}},
                           1, {4});
  // RC is 1e-4 s here, so 1 MHz gives w RC = 628, far enough above the three poles for the phase
  // to come within a degree of -270.
  scales.ScFreq = {true, scLog, 10.0, 1e6};
  ASSERT_TRUE(Run(c));
  const TFreqArr& ph = results->Phase[0].Data;
  // A bare atan2 would jump by 360 degrees where the curve passes -180. Small steps throughout
  // show that the phase is carried on across that point.
  for (int i = 1; i <= NPkt; ++i) ASSERT_LT(std::abs(ph[i] - ph[i - 1]), 5.0) << i;
  EXPECT_LT(ph[NPkt], -250.0);
  EXPECT_GT(ph[NPkt], -270.0);
  EXPECT_EQ(results->Phase[0].DMin, ph[NPkt]);
}

TEST_F(SweepFixture, InvertingAmplifierStartsNear180) {
  TCircuit c = InvertingAmplifier();
  ASSERT_TRUE(Run(c));
  EXPECT_LT(results->Real[0].Data[0], 0.0);
  // The sign of the tiny imaginary part decides between +180 and -180. The amplifier's corner
  // makes H about -10 + j 5.5e-6 at 10 Hz, so the curve has to start just below +180.
  EXPECT_GE(results->Imag[0].Data[0], 0.0);
  EXPECT_NEAR(results->Phase[0].Data[0], 180.0, 0.1);
  // Point 250 is 1 kHz, where the amplifier still has ample gain to hold the amplitude at 10.
  EXPECT_NEAR(results->Ampl[0].Data[250], 10.0, 1e-2);
}

TEST_F(SweepFixture, UnsolvableVariantIsReportedOnceAndTheOthersAreComputed) {
  // A node held only by the variable capacitor: its value 0 leaves the node without equation.
  TCircuit c =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 1e-9}}, 1, {2});
  c.VarNdx = 3;
  c.VarValues = {0.0, 2e-9};
  // The run counts as done although one variant has no solution; the failure shows only in the
  // reports.
  ASSERT_TRUE(Run(c));
  ASSERT_EQ(reporter.Messages.size(), 1u);
  EXPECT_EQ(reporter.Messages[0].first, ckUnsolvable);
  EXPECT_EQ(reporter.Messages[0].second, "Error in calculation!");
  EXPECT_EQ(reporter.Unsolved, std::vector<int>{1});
  EXPECT_TRUE(Renewed(results->Real, 0));
  // Curve 4 is variant 1, the one with the capacitor of 0. It keeps its old contents and is not
  // filled with zeros or a partial result.
  EXPECT_FALSE(Renewed(results->Real, 4));
  EXPECT_FALSE(Renewed(results->Ampl, 4));
  EXPECT_TRUE(Renewed(results->Ampl, 8));
  EXPECT_EQ(c.Parts[3].Value, 1e-9);
}

TEST_F(SweepFixture, NodeGapIsAnUnsolvableVariant) {
  // Node 4 makes the circuit reach up to 4 while node 3 has no part. The resistor from 4 to node 0
  // keeps the check for floating parts quiet, so the gap is first met in the sweep.
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptR, 4, 0, 0, 1e3}}, 1, {2});
  EXPECT_TRUE(Run(c));
  ASSERT_EQ(reporter.Messages.size(), 1u);
  EXPECT_EQ(reporter.Messages[0].first, ckUnsolvable);
  EXPECT_EQ(reporter.Messages[0].second, "Error in calculation! No component connects to node 3.");
  // A component with both pins on one node connects nothing.
  reporter.Messages.clear();
  // The part names node 3 twice, so it adds no equation for that node and the report has to stay
  // the same.
  AddPart(c, MakePart(ptC, 3, 3, 0, 1e-9));
  EXPECT_TRUE(Run(c));
  ASSERT_EQ(reporter.Messages.size(), 1u);
  EXPECT_EQ(reporter.Messages[0].second, "Error in calculation! No component connects to node 3.");
}

TEST_F(SweepFixture, VariableAmplifierGainIsComputed) {
  // Inverting amplifier with gain 10 and a corner far above the sweep: H = -10 / (1 + 11 / A).
  TCircuit c =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptOP, 0, 2, 3, 1e7, 1e12}}, 1, {3});
  c.VarNdx = 3;
  c.VarValues = {10.0, 1e3};
  ASSERT_TRUE(Run(c));
  EXPECT_TRUE(reporter.Messages.empty());
  // Variant 1 with A = 10 gives -10 / 2.1 = -4.762 and variant 2 with A = 1e3 gives -10 / 1.011 =
  // -9.891. The 11 is 1 + R2 / R1. Low gains are used because the effect of A would hardly show at
  // 1e7.
  for (const auto& [v, gain] : {std::pair{0, 1e7}, std::pair{1, 10.0}, std::pair{2, 1e3}})
    EXPECT_NEAR(results->Real[CurveIndex(v, 1)].Data[0], -10.0 / (1.0 + 11.0 / gain), 1e-6) << v;
  EXPECT_EQ(c.Parts[3].Value, 1e7);
}

TEST_F(SweepFixture, AutomaticLimitsOnlyWhereAutoIsSet) {
  TCircuit c = Divider();
  scales.ScAmpl = {true, scdB, 0, 0};
  scales.ScReal = {true, scLin, 0, 0};
  // Limits that do not fit the data at all, so any automatic change to this axis would be noticed.
  scales.ScImag = {false, scLin, -3.0, 7.0};
  ASSERT_TRUE(Run(c));
  // The curve is constant at 0.5. These limits are 20 log10 of 0.2375 and of 1.05, the same two
  // amplitudes that the LogConstant case below expects.
  EXPECT_NEAR(scales.ScAmpl.SBeg, -12.4867, 1e-4);
  EXPECT_NEAR(scales.ScAmpl.SEnd, 0.4238, 1e-4);
  EXPECT_DOUBLE_EQ(scales.ScReal.SBeg, -0.05);
  EXPECT_DOUBLE_EQ(scales.ScReal.SEnd, 1.05);
  EXPECT_EQ(scales.ScImag.SBeg, -3.0);
  EXPECT_EQ(scales.ScImag.SEnd, 7.0);
  // The frequency axis is an input of the sweep; fitting applies to the axes of the results.
  EXPECT_EQ(scales.ScFreq.SBeg, 10.0);
}

// One automatic range: the smallest and largest curve value, and the limits wanted for them in the
// given scale mode. In decibel mode lo and hi are plain amplitudes, while sBeg and sEnd are in dB.
struct RangeCase {
  const char* name;
  TScaleMode mode;
  double lo, hi;  // the values of the curves
  double sBeg, sEnd;
  double tolerance;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// message; otherwise it would dump the bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class AutoRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AutoRangeTest, Limits) {
  const RangeCase& r = GetParam();
  auto data = std::make_unique<TDataMatrix>();
  // The other curves sit in the middle, and the two extremes are placed in different variants and
  // outputs. A range taken from one curve or one variant only would miss at least one of them.
  const double mid = (r.lo + r.hi) / 2;
  for (int v : {0, 1})
    for (int k : {1, 2}) (*data)[CurveIndex(v, k)].DMin = (*data)[CurveIndex(v, k)].DMax = mid;
  (*data)[CurveIndex(0, 2)].DMin = r.lo;
  (*data)[CurveIndex(1, 1)].DMax = r.hi;
  (*data)[CurveIndex(2, 1)].DMin = -1e9;  // variant 2 is not part of this calculation
  TScale s{true, r.mode, 0, 0};
  // The arguments after the data are the number of variable values and of outputs. With 1 and 2
  // the variants 0 and 1 count, and the -1e9 in variant 2 must be ignored.
  AutoRange(s, *data, 1, 2);
  EXPECT_NEAR(s.SBeg, r.sBeg, r.tolerance);
  EXPECT_NEAR(s.SEnd, r.sEnd, r.tolerance);
  // The same data with the automatic flag off: the limits must come back untouched.
  TScale fixed{false, r.mode, -1, 1};
  AutoRange(fixed, *data, 1, 2);
  EXPECT_EQ(fixed.SBeg, -1);
  EXPECT_EQ(fixed.SEnd, 1);
}

// A linear span gets 5 percent on each side: phases from -90 to -10 span 80, so 4 is added to
// either end. A constant has no span, so 0.5 is first spread to 0 ... 1 and then gets 0.05 on each
// side. A logarithmic constant spreads to 0.25 ... 1 instead, which keeps both limits above 0, and
// ends at 0.25 * 0.95 = 0.2375 and 1.05.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRangeTest,
    ::testing::Values(RangeCase{"LinearConstant", scLin, 0.5, 0.5, -0.05, 1.05, 1e-15},
                      RangeCase{"Phases", scLin, -90, -10, -94, -6, 1e-12},
                      RangeCase{"DecibelConstant", scdB, 0.5, 0.5, -12.4867, 0.4238, 1e-4},
                      RangeCase{"DecibelSpan", scdB, 0.001, 1, -66.02, 6.02, 1e-2},
                      RangeCase{"LogConstant", scLog, 0.5, 0.5, 0.2375, 1.05, 1e-15}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AutoRange, WithoutCurvesLeavesTheScale) {
  auto data = std::make_unique<TDataMatrix>();
  TScale s{true, scLin, -1, 1};
  // With zero outputs there is no value to fit, so even an automatic axis keeps its limits.
  AutoRange(s, *data, 0, 0);
  EXPECT_EQ(s.SBeg, -1);
  EXPECT_EQ(s.SEnd, 1);
}

TEST(DecibelOf, PositiveAndNot) {
  EXPECT_EQ(DecibelOf(1.0), 0.0);
  EXPECT_DOUBLE_EQ(DecibelOf(10.0), 20.0);
  EXPECT_DOUBLE_EQ(DecibelOf(0.001), -60.0);
  // The logarithm of 0 is minus infinity and that of a negative number is not a number. Both cases
  // give -200 dB, which keeps the curve finite and drawable.
  EXPECT_EQ(DecibelOf(0.0), -200.0);
  EXPECT_EQ(DecibelOf(-3.0), -200.0);
}

TEST(AmplitudeAndPhase, PurelyImaginaryPointsAreResults) {
  TFreqArr re, im, ampl, phase;
  re.fill(1.0);
  im.fill(0.0);
  // From the second quadrant through the third to the negative imaginary axis: 174 ... 270.
  re[0] = -1.0, im[0] = 0.1;
  re[1] = -1.0, im[1] = -0.1;
  re[2] = 0.0, im[2] = -1.0;
  re[3] = 0.0, im[3] = 0.0;
  re[4] = 0.0, im[4] = 2.0;
  // Flags stay raised until cleared, so leftovers of earlier tests would fail the check below.
  // That check shows that the samples with a real part of 0 are handled without dividing by it.
  std::feclearexcept(FE_ALL_EXCEPT);
  AmplitudeAndPhase(re, im, ampl, phase);
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
  EXPECT_NEAR(phase[0], 180.0 - std::atan(0.1) * 180 / std::numbers::pi, 1e-12);
  EXPECT_NEAR(phase[1], 180.0 + std::atan(0.1) * 180 / std::numbers::pi, 1e-12);
  EXPECT_EQ(phase[2], 270.0);
  EXPECT_EQ(phase[3], 270.0);  // H = 0 keeps the phase of the point before
  EXPECT_EQ(ampl[3], 0.0);
  EXPECT_EQ(phase[4], 450.0);  // quadrant 1 after 4: the counter stays at 2
  EXPECT_EQ(ampl[4], 2.0);
  // From point 5 on the samples are 1 + 0j. After the turn through 270 and 450 degrees this is 360
  // and not 0, because the phase remembers the full turn.
  EXPECT_EQ(phase[5], 360.0);

  re.fill(0.0);
  im.fill(-1.0);
  AmplitudeAndPhase(re, im, ampl, phase);
  // A fresh call starts without history: the same negative imaginary axis that was 270 degrees
  // above is -90 as a first point.
  EXPECT_EQ(phase[0], -90.0);
}

// The phase agrees with atan2 modulo 360 degrees.
void ExpectPhaseIsTheArgument(const TFreqArr& re, const TFreqArr& im, const TFreqArr& phase) {
  for (int i = 0; i <= NPkt; ++i) {
    const double arg = std::atan2(im[i], re[i]) * 180.0 / std::numbers::pi;
    // The remainder lies between -180 and 180, so whole turns drop out, and two angles on either
    // side of the cut at 180 degrees still compare as close.
    EXPECT_NEAR(std::remainder(phase[i] - arg, 360.0), 0.0, 1e-9) << i;
  }
}

TEST_F(SweepFixture, TwinTNotchBetweenTwoSamplesKeepsThePhase) {
  // Notch at 1 / (2 pi R C) = 1591.55 Hz, between two points of the default axis. The load
  // turns the way through the origin away from the imaginary axis.
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e4},
                            {ptR, 2, 4, 0, 1e4},
                            {ptC, 2, 0, 0, 2e-8},
                            {ptC, 1, 3, 0, 1e-8},
                            {ptC, 3, 4, 0, 1e-8},
                            {ptR, 3, 0, 0, 5e3},
                            {ptR, 4, 0, 0, 1e4}},
                           1, {4});
  ASSERT_TRUE(Run(c));
  const TFreqArr& re = results->Real[0].Data;
  const TFreqArr& im = results->Imag[0].Data;
  const TFreqArr& ph = results->Phase[0].Data;
  const double notch = 1.0 / (2 * std::numbers::pi * 1e4 * 1e-8);
  // Index of the last sample below the notch. The loop ends because the notch lies well inside the
  // axis.
  int before = 0;
  while (results->Freq[before + 1] < notch) ++before;
  // The loop would also stop at a sample exactly on the notch. The strict comparison makes sure
  // that the notch lies between two samples, as the checks below assume.
  ASSERT_GT(results->Freq[before + 1], notch);
  // Across the notch the value jumps between opposite quadrants, by nearly a half turn.
  EXPECT_LT(re[before] * re[before + 1], 0.0);
  // Both parts change sign between the two samples, which is what puts them in opposite quadrants.
  // Neither quadrant alone tells which way round the phase went.
  EXPECT_LT(im[before] * im[before + 1], 0.0);
  EXPECT_NEAR(std::abs(ph[before + 1] - ph[before]), 180.0, 10.0);
  ExpectPhaseIsTheArgument(re, im, ph);
  // Far above the notch the network passes the signal nearly unshifted.
  EXPECT_NEAR(ph[NPkt], std::atan2(im[NPkt], re[NPkt]) * 180.0 / std::numbers::pi, 1e-9);
  EXPECT_LT(std::abs(ph[NPkt]), 20.0);
  for (int i = 1; i <= NPkt; ++i) {
    // The step across the notch is the one place where a jump of about 180 degrees is right;
    // elsewhere the curve must be smooth.
    if (i == before + 1) continue;
    EXPECT_LT(std::abs(ph[i] - ph[i - 1]), 30.0) << i;
  }
}

TEST(AmplitudeAndPhase, JumpsBetweenOppositeQuadrantsTakeTheNearerHalfTurn) {
  struct {
    double re0, im0, re1, im1;
    double phase1;
  } cases[] = {
      {1.0, 0.1, -1.0, -0.2, -180 + 11.309932474020215},        // 1 -> 3: back to -169
      {1.0, 1.0, -1.0, -0.8, 180 + 38.659808254090095},         // 1 -> 3: on to 219
      {-1.0, 0.1, 1.0, -0.2, 360 - 11.309932474020215},         // 2 -> 4
      {-1.0, 0.1, 0.0, -1.0, 270},                              // 2 -> 4 on the imaginary axis
      {-1.0, -0.1, 1.0, 0.2, -180 - 180 + 11.309932474020215},  // 3 -> 1
      {0.1, -1.0, -0.2, 1.0, -(180 + 78.690067525979785)},      // 4 -> 2
  };
  // The first case goes from 5.7 degrees to a point at -168.7 or 191.3. The steps would be -174.4
  // and +185.6, so -168.7 is wanted. The second goes from 45 to 218.7, a step of 173.7, since the
  // other way takes -186.3.
  for (const auto& c : cases) {
    TFreqArr re, im, ampl, phase;
    re.fill(c.re1);
    im.fill(c.im1);
    re[0] = c.re0;
    im[0] = c.im0;
    AmplitudeAndPhase(re, im, ampl, phase);
    EXPECT_NEAR(phase[1], c.phase1, 1e-9) << c.re0 << " " << c.im0 << " " << c.re1 << " " << c.im1;
    EXPECT_LT(std::abs(phase[1] - phase[0]), 180.0);
    // The points after the jump are equal, so the phase must stand still; a turn counter that
    // moved on at each point would show at the end of the curve.
    EXPECT_EQ(phase[NPkt], phase[1]);
  }
}

TEST(AmplitudeAndPhase, ZeroSampleKeepsThePhaseOfThePointBefore) {
  // A curve near 180 degrees with H = 0 at one point, and a curve starting with H = 0.
  TFreqArr re, im, ampl, phase;
  re.fill(-1.0);
  im.fill(0.01);
  // The zero lies between two samples of the second quadrant and one of the third. If it reset the
  // phase, point 4 would come out as -179.4 instead of 180.6.
  re[3] = im[3] = 0.0;
  im[4] = -0.01;  // goes on into the third quadrant
  AmplitudeAndPhase(re, im, ampl, phase);
  EXPECT_EQ(phase[3], phase[2]);
  EXPECT_EQ(ampl[3], 0.0);
  EXPECT_NEAR(phase[4], 180.0 + std::atan(0.01) * 180 / std::numbers::pi, 1e-12);
  EXPECT_NEAR(phase[5], phase[2], 1e-12);  // back into the second quadrant

  re.fill(-1.0);
  im.fill(-0.01);
  re[0] = im[0] = 0.0;
  AmplitudeAndPhase(re, im, ampl, phase);
  // With no earlier point to take the phase from, H = 0 gives 0 degrees.
  EXPECT_EQ(phase[0], 0.0);
  // The first point with H != 0 starts the curve as point 0 would: in (-180, 180].
  EXPECT_NEAR(phase[1], -180.0 + std::atan(0.01) * 180 / std::numbers::pi, 1e-12);
}

TEST(FaultText, NamesTheComponentAndTheFrequency) {
  // The place holds the component's name, a flag that a frequency is known, a flag that turns "at"
  // into "after", and the frequency. What is absent is left out of the text, and an empty place
  // leaves out the brackets too.
  struct {
    TFaultKind kind;
    TFaultPlace place;
    char sep;
    const char* text;
  } cases[] = {
      {fkDivByZero, {"L1", true, false, 0.0}, '.', "Floating point division by zero (L1 at 0 Hz)"},
      {fkInvalid,
       {"", true, false, 1591.6},
       '.',
       "Invalid floating point operation (at 1.5916 kHz)"},
      {fkInvalid,
       {"", true, false, 1591.6},
       ',',
       "Invalid floating point operation (at 1,5916 kHz)"},
      {fkOverflow, {"", true, true, 2e4}, '.', "Floating point overflow (after 20 kHz)"},
      {fkOverflow, {"R3", false, false, 0.0}, '.', "Floating point overflow (R3)"},
      {fkInvalid, {}, '.', "Invalid floating point operation"},
  };
  for (const auto& c : cases) {
    SetDecimalSeparator(c.sep);
    EXPECT_EQ(FaultText(c.kind, c.place), c.text);
  }
  // The separator is not local to this test, so it must not stay at the last case's value for the
  // tests that run later in the process.
  SetDecimalSeparator(0);
}

// One change that makes an accepted circuit or scale unacceptable, with the exact message wanted.
struct RefusalCase {
  const char* name;
  std::function<void(TCircuit&, TScales&)> change;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusalTest : public SweepFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusedWithOneMessageAndNothingChanged) {
  const RefusalCase& r = GetParam();
  TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptC, 3, 0, 0, 1e-9}, {ptOP, 0, 2, 3, 1e7, 20}}, 1,
      {3});
  // The circuit is accepted before the change, so the refusal can only come from the change.
  ASSERT_EQ(CheckCircuit(c, scales), "");
  r.change(c, scales);
  // Copied after the change and before the run, so the comparison below sees only what Calculate
  // itself did.
  const TScales before = scales;
  const TCircuit copy = c;
  EXPECT_FALSE(Run(c));
  ASSERT_EQ(reporter.Messages.size(), 1u);
  EXPECT_EQ(reporter.Messages[0].first, ckRefused);
  EXPECT_EQ(reporter.Messages[0].second, r.message);
  // The check on its own must give the same words as the calculation, so that a caller can ask
  // first and show the same message.
  EXPECT_EQ(CheckCircuit(c, scales), r.message);
  EXPECT_FALSE(Renewed(results->Real, 0));
  EXPECT_EQ(results->Freq[0], 0.0);
  EXPECT_EQ(scales.ScAmpl.SBeg, before.ScAmpl.SBeg);
  EXPECT_EQ(c.VarCount, copy.VarCount);
}

// The circuit changed here has the nodes 0 to 3 and four parts counted from 1: R1, R2, C1 and OP1.
// A few cases break more than one rule and so also fix which is named first: a logarithmic axis to
// -1e3 is refused for the negative frequency, not for the logarithm.
const RefusalCase kRefusals[] = {
    {"NoComponents", [](TCircuit& c, TScales&) { SetEmptyCircuit(c); },
     "The circuit has no components."},
    {"InputNode0", [](TCircuit& c, TScales&) { c.InNode = 0; },
     "The input node must lie between 1 and the highest node of the circuit."},
    {"InputAboveHighest", [](TCircuit& c, TScales&) { c.InNode = 4; },
     "The input node must lie between 1 and the highest node of the circuit."},
    {"NegativeNode", [](TCircuit& c, TScales&) { c.Parts[3].KnN = -1; },
     "Node numbers must lie between 0 and 25: C1"},
    {"NodeAbove25", [](TCircuit& c, TScales&) { c.Parts[1].KnP = 26; },
     "Node numbers must lie between 0 and 25: R1"},
    {"AmplifierOutputAbove25", [](TCircuit& c, TScales&) { c.Parts[4].KnO = 30; },
     "Node numbers must lie between 0 and 25: OP1"},
    {"AmplifierOutputGround", [](TCircuit& c, TScales&) { c.Parts[4].KnO = 0; },
     "An amplifier output must not be node 0 or the input node: OP1"},
    {"AmplifierOutputInput", [](TCircuit& c, TScales&) { c.Parts[4].KnO = 1; },
     "An amplifier output must not be node 0 or the input node: OP1"},
    {"TwoAmplifiersOneNode",
     [](TCircuit& c, TScales&) {
       // The copy keeps its output node 3, so two amplifiers fix the voltage of one node. AddPart
       // gives the copy its own number, hence OP2 in the message.
       TPart p = c.Parts[4];
       p.KnP = 2;
       p.KnN = 0;
       AddPart(c, p);
     },
     "Two amplifiers drive the same node: OP1, OP2"},
    {"NoOutput", [](TCircuit& c, TScales&) { c.ONodeCount = 0; }, "No output node is given."},
    {"FiveOutputs", [](TCircuit& c, TScales&) { SetOutputNodes(c, "2,3,2,3,2"); },
     "At most four output nodes are possible."},
    {"OutputGround", [](TCircuit& c, TScales&) { SetOutputNodes(c, "3,0"); },
     "An output node must be a node of the circuit other than 0 and the input node."},
    {"OutputIsInput", [](TCircuit& c, TScales&) { SetOutputNodes(c, "1"); },
     "An output node must be a node of the circuit other than 0 and the input node."},
    {"OutputAboveHighest", [](TCircuit& c, TScales&) { SetOutputNodes(c, "2,4"); },
     "An output node must be a node of the circuit other than 0 and the input node."},
    {"TwentyVariableValues",
     [](TCircuit& c, TScales&) {
       // A valid component, so that the count of 20 is the only thing wrong.
       c.VarNdx = 1;
       c.VarValues.assign(20, 1e3);
     },
     "At most 19 variable values are possible."},
    {"VariableValuesWithoutComponent",
     [](TCircuit& c, TScales&) {
       c.VarNdx = 0;
       c.VarValues = {1e3};
     },
     "The variable values belong to no component of the circuit."},
    {"VariableValuesBeyondTable",
     [](TCircuit& c, TScales&) {
       // One past the four parts; the index counts from 1, and 0 means that no component is
       // variable.
       c.VarNdx = 5;
       c.VarValues = {1e3};
     },
     "The variable values belong to no component of the circuit."},
    {"FloatingPart", [](TCircuit& c, TScales&) { AddPart(c, MakePart(ptR, 4, 5, 0, 1e4)); },
     "Nodes 4 and 5 connect to nothing else."},
    {"NotANumberFrequency",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLin, std::nan(""), 1e3};
     },
     "Frequency axis, from: the limit must be a finite number."},
    {"InfiniteFrequency",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLog, 10, HUGE_VAL};
     },
     "Frequency axis, to: the limit must be a finite number."},
    {"EmptyFrequencyRange",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLin, 50, 50};
     },
     "Frequency axis, to: the two limits of an axis must differ."},
    {"LogFromZero",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLog, 0, 1e3};
     },
     "Frequency axis, from: a logarithmic axis needs limits above 0."},
    {"LogToNegative",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLog, 10, -1e3};
     },
     "Frequency axis, to: the frequency must not be negative."},
    {"LinearFromNegative",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLin, -100, 400};
     },
     "Frequency axis, from: the frequency must not be negative."},
    {"LinearToNegative",
     [](TCircuit&, TScales& s) {
       // Even the smallest step below zero is refused; there is no tolerance around 0 Hz.
       s.ScFreq = {true, scLin, 1e3, -1e-300};
     },
     "Frequency axis, to: the frequency must not be negative."},
    // Limits that hold as numbers, but whose step does not.
    {"LogRatioBeyondDoubles",
     [](TCircuit&, TScales& s) {
       // Both limits are positive finite doubles, but their ratio 1e325 exceeds the largest double
       // of about 1.8e308, so no step factor can be formed.
       s.ScFreq = {true, scLog, 1e-320, 1e5};
     },
     "Frequency axis, to: the limits lie too far apart."},
    {"HugeLogRange",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLog, 1e-300, 1e300};
     },
     "Frequency axis, to: the limits lie too far apart."},
    // A linear span beyond the doubles needs a limit below 0 Hz, which is named first.
    {"LinearSpanBeyondDoubles",
     [](TCircuit&, TScales& s) {
       s.ScFreq = {true, scLin, -1e308, 1e308};
     },
     "Frequency axis, from: the frequency must not be negative."},
};

// The names become part of the test names, so they must be unique and consist of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Checks, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CheckCircuit, AcceptsTheLimits) {
  TCircuit c = test::WorstCaseCircuit();
  EXPECT_EQ(CheckCircuit(c, TScales{}), "");
  TScales lin;
  lin.ScFreq = {true, scLin, 0, 100};  // a linear axis may start at 0 Hz
  EXPECT_EQ(CheckCircuit(c, lin), "");
  lin.ScFreq = {true, scLin, 100, 0};  // and end there
  EXPECT_EQ(CheckCircuit(c, lin), "");
}

// The window and the tool name the field of a refused limit; the other axes may be negative.
TEST(CheckScales, NamesTheFieldOfANegativeFrequency) {
  TScales s;
  s.ScAmpl = {false, scLin, -3, 1};
  s.ScPhase = {false, scLin, -270, -90};
  s.ScReal = s.ScImag = {false, scLin, -2, -1};
  EXPECT_EQ(CheckScales(s).Field, sfNone);
  EXPECT_EQ(CheckScales(s).Message, "");
  // Negative zero does not compare below 0, so a check written as a comparison accepts it; one
  // that looked at the sign bit would not.
  s.ScFreq = {true, scLin, -0.0, 10};  // -0 is 0 Hz
  EXPECT_EQ(CheckScales(s).Field, sfNone);
  // Both limits are negative here, and the first field is the one reported.
  s.ScFreq = {true, scLin, -1, -2};
  EXPECT_EQ(CheckScales(s).Field, sfFreqFrom);
  s.ScFreq = {true, scLog, 1, -2};
  const TScaleProblem problem = CheckScales(s);
  EXPECT_EQ(problem.Field, sfFreqTo);
  EXPECT_EQ(problem.Message, "Frequency axis, to: the frequency must not be negative.");
}

// A part that connects to neither the input nor node 0 is named by its nodes, each part in
// a sentence of its own; an amplifier's output holds its part to node 0, its inputs do not.
TEST(CheckCircuit, NamesThePartsThatConnectToNothingElse) {
  // Parts that share a node form one group: 3-4 and 5-4 meet in node 4 and give "3, 4 and 5",
  // while 7-6 stays apart and gets its own sentence, with its nodes in rising order. In the
  // amplifier case the output node 4 is held, so only the input node 3 is named. An empty message
  // means that the circuit is accepted.
  const struct {
    std::vector<TPart> added;
    const char* message;
  } cases[] = {
      {{MakePart(ptR, 3, 4, 0, 1e4)}, "Nodes 3 and 4 connect to nothing else."},
      {{MakePart(ptR, 3, 4, 0, 1e4), MakePart(ptL, 5, 4, 0, 1e-3), MakePart(ptC, 7, 6, 0, 1e-9)},
       "Nodes 3, 4 and 5 connect to nothing else. Nodes 6 and 7 connect to nothing else."},
      {{MakePart(ptOP, 3, 0, 4, 1e5, 20)}, "Node 3 connects to nothing else."},
      {{MakePart(ptOP, 2, 0, 3, 1e5, 20), MakePart(ptR, 3, 4, 0, 1e4)}, ""},
      // Both pins on one node connect nothing; the node gap is the sweep's to report.
      {{MakePart(ptR, 3, 3, 0, 1e4)}, ""},
  };
  for (const auto& k : cases) {
    TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-9}}, 1, {2});
    for (const TPart& p : k.added) AddPart(c, p);
    EXPECT_EQ(CheckCircuit(c, TScales{}), k.message) << PartName(k.added.back());
  }
}

struct FaultCase {
  const char* name;
  std::function<void(TCircuit&, TScales&)> change;
  // The variants left out, each with its report naming the component and the frequency.
  std::vector<std::pair<int, std::string>> leftOut;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public SweepFixture, public ::testing::WithParamInterface<FaultCase> {};

// A fault of a variant's arithmetic leaves that variant out as an unsolvable one is: reported
// for it, its curves not renewed; the other variants are calculated.
TEST_P(FaultTest, LeavesTheVariantOutAndCalculatesTheOthers) {
  const FaultCase& f = GetParam();
  // RL low pass with a variable resistor.
  TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptL, 2, 0, 0, 1e-3}, {ptR, 2, 3, 0, 1e3}, {ptC, 3, 0, 0, 1e-6}}, 1,
      {3});
  c.VarNdx = 1;
  c.VarValues = {2e3};
  f.change(c, scales);
  // The change must pass the check, or the run would be refused as a whole and no variant would be
  // calculated.
  ASSERT_EQ(CheckCircuit(c, scales), "");
  // Read after the change, because a case may alter the part's value; the run has to restore what
  // it was given.
  const double own = c.Parts[1].Value;
  // Start from known flags: earlier tests in the same process may leave some raised.
  std::feclearexcept(FE_ALL_EXCEPT);
  // Raised on purpose as the caller's own flag. The calculation uses the flags to notice faults,
  // and afterwards this one must still be set and none of its own left behind.
  std::feraiseexcept(FE_INEXACT);
  EXPECT_TRUE(Run(c));
  std::vector<int> leftOut;
  std::vector<std::pair<TCalcReportKind, std::string>> reports;
  for (const auto& [v, text] : f.leftOut) {
    leftOut.push_back(v);
    reports.emplace_back(ckUnsolvable, text);
  }
  EXPECT_EQ(reporter.Unsolved, leftOut);
  EXPECT_EQ(reporter.Messages, reports);
  EXPECT_EQ(c.Parts[1].Value, own);
  for (int v : {0, 1}) {
    const bool out = std::find(leftOut.begin(), leftOut.end(), v) != leftOut.end();
    EXPECT_EQ(Renewed(results->Ampl, CurveIndex(v, 1)), !out) << v;
    // The curves of a variant left out still hold the marker and say nothing about the
    // calculation.
    if (out) continue;
    for (const TDataMatrix* m : {&results->Ampl, &results->Phase, &results->Real, &results->Imag})
      for (double x : (*m)[CurveIndex(v, 1)].Data) ASSERT_TRUE(std::isfinite(x)) << v;
  }
  // The caller's flags are as they were.
  EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
  for (double v : results->Freq) ASSERT_TRUE(std::isfinite(v));
}

// A fault in a part with a fixed value hits both variants, while a variable value of 0 hits only
// its own variant 1. The text names the part where the part's own value fails, and the frequency
// where the fault appears in the sweep.
const FaultCase kFaults[] = {
    {"ResistorZero",
     [](TCircuit& c, TScales&) { c.Parts[3].Value = 0; },
     {{0, "Floating point division by zero (R2)"}, {1, "Floating point division by zero (R2)"}}},
    {"VariableResistorZero",
     [](TCircuit& c, TScales&) { c.VarValues = {0.0}; },
     {{1, "Floating point division by zero (R1)"}}},
    {"InductorZero",
     [](TCircuit& c, TScales&) { c.Parts[2].Value = 0; },
     {{0, "Floating point division by zero (L1)"}, {1, "Floating point division by zero (L1)"}}},
    {"ResistorBetweenInputAndGroundZero",
     [](TCircuit& c, TScales&) { AddPart(c, MakePart(ptR, 1, 0, 0, 0)); },
     {{0, "Floating point division by zero (R3)"}, {1, "Floating point division by zero (R3)"}}},
    {"AmplifierCornerZero",
     [](TCircuit& c, TScales&) {
       AddPart(c, MakePart(ptOP, 3, 4, 4, 1e5, 0));
       // Makes the new amplifier's node the output that is calculated.
       c.OutNodes[1] = 4;
     },
     {{0, "Floating point division by zero (OP1)"}, {1, "Floating point division by zero (OP1)"}}},
    {"TinyResistor",
     [](TCircuit& c, TScales&) { c.Parts[3].Value = 1e-307; },
     {{0, "Floating point overflow (R2)"}, {1, "Floating point overflow (R2)"}}},
    {"SweepBeyondTheLargestDouble",
     [](TCircuit&, TScales& s) {
       // The axis itself can be stepped through, so this is a fault of the variants and not of the
       // axis. It occurs at the very first point.
       s.ScFreq = {true, scLog, 1e300, 1.7e308};
     },
     {{0, "Floating point overflow (at 1.0000E300 Hz)"},
      {1, "Floating point overflow (at 1.0000E300 Hz)"}}},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& p) { return std::string(p.param.name); });

// A fault of the frequency axis itself belongs to no variant: it stops the calculation before
// any, and nothing changes. Here the steps from 1e300 Hz overflow before the last point.
TEST_F(SweepFixture, AFaultOfTheFrequencyAxisStopsTheCalculation) {
  TCircuit c = RcLowPass();
  scales.ScFreq = {true, scLin, 1e300, DBL_MAX};
  ASSERT_EQ(CheckCircuit(c, scales), "");
  // Last is the index of the last point reached, so a value below NPkt confirms that the axis
  // really breaks off on this platform before the calculation is tried.
  ASSERT_LT(SweepFrequencies(scales.ScFreq).Last, NPkt);
  const TScales before = scales;
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(Run(c));
  ASSERT_EQ(reporter.Messages.size(), 1u);
  EXPECT_EQ(reporter.Messages[0].first, ckFault);
  // Only the beginning is compared: rfind with position 0 matches at the start alone. The
  // frequency after it depends on the step at which the overflow comes.
  EXPECT_EQ(reporter.Messages[0].second.rfind("Floating point overflow (after ", 0), 0u)
      << reporter.Messages[0].second;
  EXPECT_FALSE(Renewed(results->Real, 0));
  EXPECT_EQ(results->Freq[0], 0.0);
  EXPECT_TRUE(SameLimits(scales, before));
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
}

// The step after the last point is never taken, so an axis that ends near the largest double
// has all its points.
TEST(SweepFrequencies, TheLastPointNeedsNoStepAfterIt) {
  // One more step of 1.796e308 / 500 would pass the largest double.
  const TSweepFrequencies sweep = SweepFrequencies({true, scLin, 0, 1.796e308});
  EXPECT_EQ(sweep.Last, NPkt);
  // No floating point fault was recorded while stepping. The step is 3.59e305, and adding it once
  // more to 1.796e308 would give 1.7996e308, above the largest double of 1.7977e308.
  EXPECT_EQ(sweep.StepFault, 0);
  EXPECT_TRUE(std::isfinite(sweep.Freq[NPkt]));
}

// The values the README names: a variable value of R = 0, L = 0 or a gain of 1e300 leaves
// only its own variant out. The others are the very curves and limits of a calculation
// without that value.
TEST(VariantFault, TheOtherVariantsAreThoseOfACalculationWithoutIt) {
  const struct {
    const char* name;
    TCircuit circuit;
    int place;
    double bad;
    const char* report;
  } cases[] = {
      {"R", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2}), 1, 0.0,
       "Floating point division by zero (R1)"},
      {"L", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptL, 2, 0, 0, 1e-3}}, 1, {2}), 2, 0.0,
       "Floating point division by zero (L1)"},
      {"gain", InvertingAmplifier(), 3, 1e300, "Floating point overflow (at 10 Hz)"},
  };
  for (const auto& [name, circuit, place, bad, report] : cases) {
    SCOPED_TRACE(name);
    const double good[] = {circuit.Parts[place].Value * 2, circuit.Parts[place].Value * 5};
    TCircuit withBad = circuit, without = circuit;
    withBad.VarNdx = without.VarNdx = place;
    // The bad value sits between two good ones, so a fault that disturbed the variants after it
    // would show in the last one.
    withBad.VarValues = {good[0], bad, good[1]};
    without.VarValues = {good[0], good[1]};
    TScales badScales, goodScales;
    auto badResults = std::make_unique<TResults>(), goodResults = std::make_unique<TResults>();
    // Both results start from the same state, so a difference can only come from the two
    // calculations.
    MarkResultsMissing(*badResults);
    MarkResultsMissing(*goodResults);
    RecordingReporter badReports, goodReports;
    ASSERT_TRUE(Calculate(withBad, badScales, *badResults, badReports));
    ASSERT_TRUE(Calculate(without, goodScales, *goodResults, goodReports));
    EXPECT_EQ(badReports.Unsolved, std::vector<int>{2});
    ASSERT_EQ(badReports.Messages.size(), 1u);
    EXPECT_EQ(badReports.Messages[0].second, report);
    EXPECT_TRUE(goodReports.Messages.empty());
    // Pairs the variants with equal values: without the bad one the numbers move up, so variant 3
    // here is variant 2 there.
    for (const auto& [b, g] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{3, 2}}) {
      for (const TDataMatrix TResults::*m :
           {&TResults::Ampl, &TResults::Phase, &TResults::Real, &TResults::Imag}) {
        EXPECT_TRUE(test::SameBits(((*badResults).*m)[CurveIndex(b, 1)].Data,
                                   ((*goodResults).*m)[CurveIndex(g, 1)].Data))
            << b;
      }
    }
    // The curves of the variant left out must not take part in the automatic limits either.
    EXPECT_TRUE(SameLimits(badScales, goodScales));
  }
}

TEST_F(SweepFixture, FaultInAMiddleVariantLeavesOnlyItOut) {
  TCircuit c = Divider();
  c.VarNdx = 2;
  c.VarValues = {3e3, 0.0, 9e3, 1e4};
  EXPECT_TRUE(Run(c));
  ASSERT_EQ(reporter.Messages.size(), 1u);
  EXPECT_EQ(reporter.Messages[0].second, "Floating point division by zero (R2)");
  EXPECT_EQ(reporter.Unsolved, std::vector<int>{2});
  for (int v : {0, 1, 3, 4}) EXPECT_TRUE(Renewed(results->Ampl, CurveIndex(v, 1))) << v;
  EXPECT_FALSE(Renewed(results->Real, CurveIndex(2, 1)));
  EXPECT_DOUBLE_EQ(results->Real[CurveIndex(1, 1)].Data[7], 0.75);
  EXPECT_DOUBLE_EQ(results->Real[CurveIndex(3, 1)].Data[7], 0.9);
  EXPECT_EQ(c.Parts[2].Value, 1e3);
}

// Whatever becomes of the variants, the frequencies are those of the axis.
TEST_F(SweepFixture, EveryFrequencyIsWrittenWhenNoVariantIsSolved) {
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptR, 4, 0, 0, 1e3}}, 1, {2});
  scales.ScFreq = {true, scLin, 100, 1100};
  EXPECT_TRUE(Run(c));
  EXPECT_EQ(reporter.Unsolved, std::vector<int>{0});
  // The sweep's own frequency function serves as the reference, bit for bit, although no curve was
  // calculated.
  EXPECT_TRUE(test::SameBits(results->Freq, SweepFrequencies(scales.ScFreq).Freq));
  TCircuit zero = Divider();
  // The fixed value and the variable value are both 0, so variants 0 and 1 both fail.
  zero.Parts[2].Value = 0;
  zero.VarNdx = 2;
  zero.VarValues = {0.0};
  EXPECT_TRUE(Run(zero));
  // The reporter collects over both runs: the first 0 is from the circuit with the node gap, and 0
  // and 1 are from the divider.
  EXPECT_EQ(reporter.Unsolved, (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(test::SameBits(results->Freq, SweepFrequencies(scales.ScFreq).Freq));
}

TEST_F(SweepFixture, UnsolvableVariantsAreReportedInTheirOrder) {
  TCircuit c =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 1e-9}}, 1, {2, 3});
  c.VarNdx = 3;
  c.VarValues = {0.0, 1e-9, 0.0, 2e-9, 0.0};
  ASSERT_TRUE(Run(c));
  ASSERT_EQ(reporter.Messages.size(), 3u);
  // Where the capacitor has a value, no current flows through it into the open node 3, so output 2
  // follows the divider's 0.5. With 0 farads node 3 has no equation and the variant fails.
  for (int v : {0, 2, 4}) EXPECT_DOUBLE_EQ(results->Real[CurveIndex(v, 2)].Data[0], 0.5) << v;
  for (int v : {1, 3, 5}) EXPECT_FALSE(Renewed(results->Real, CurveIndex(v, 2))) << v;
}

// The fast path of a tuning step: after a full calculation only the variable component's own
// value changes, by series and decade steps and to extremes. Every number, limit and report
// must be the full calculation's.
TEST(CalculateFixedValue, EqualsAFullCalculationBitForBit) {
  TCircuit sallenKey = MakeCircuit({{ptR, 1, 2, 0, 10e3},
                                    {ptR, 2, 3, 0, 10e3},
                                    {ptC, 2, 4, 0, 22e-9},
                                    {ptC, 3, 0, 0, 10e-9},
                                    {ptOP, 3, 4, 4, 1e5}},
                                   1, {4});
  sallenKey.VarNdx = 2;
  sallenKey.VarValues = {4.7e3, 22e3, 47e3};
  TCircuit gain =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptOP, 0, 2, 3, 1e7, 20}}, 1, {3});
  gain.VarNdx = 3;
  gain.VarValues = {10.0, 1e3};
  const struct {
    const char* name;
    TCircuit circuit;
  } circuits[] = {{"worst case", test::WorstCaseCircuit()},
                  {"Sallen-Key", sallenKey},
                  {"amplifier gain", gain}};
  // Factors on the value: E12 neighbours, decades, extremes; 0 faults for a resistor.
  const double factors[] = {1.2, 1 / 1.2, 10, 0.1, 1e-12, 1e12, 0.0};
  for (const auto& [name, circuit] : circuits) {
    TCircuit base = circuit;
    TScales scales;
    auto before = std::make_unique<TResults>();
    MarkResultsMissing(*before);
    RecordingReporter first;
    ASSERT_TRUE(Calculate(base, scales, *before, first)) << name;
    // The starting point must be free of faults, so that reports in the steps below come from the
    // changed value alone.
    ASSERT_TRUE(first.Messages.empty()) << name;
    for (const double factor : factors) {
      SCOPED_TRACE(std::string(name) + " x " + std::to_string(factor));
      TCircuit stepped = base;
      stepped.Parts[stepped.VarNdx].Value *= factor;
      // The precondition of the fast path: it recalculates for the fixed value only and relies on
      // the other variants still being valid.
      ASSERT_TRUE(OnlyFixedValueDiffers(base, stepped));
      TCircuit fullCircuit = stepped, fastCircuit = stepped;
      TScales fullScales = scales, fastScales = scales;
      // Both paths start from copies of the earlier results and scales. The fast one needs the
      // variants' curves in them, and when a step faults, both must leave the same old curve in
      // place.
      auto full = std::make_unique<TResults>(*before);
      auto fast = std::make_unique<TResults>(*before);
      RecordingReporter fullReports, fastReports;
      const bool fullDone = Calculate(fullCircuit, fullScales, *full, fullReports);
      const bool fastDone = CalculateFixedValue(fastCircuit, fastScales, *fast, fastReports);
      EXPECT_EQ(fastDone, fullDone);
      // The factor 0 makes a variable resistor divide by zero. The fast path must then give the
      // same reports in the same order as the full calculation.
      EXPECT_EQ(fastReports.Messages, fullReports.Messages);
      EXPECT_TRUE(test::SameResults(*fast, *full));
      EXPECT_TRUE(test::SameLimits(fastScales, fullScales));
    }
  }
}

TEST(OnlyFixedValueDiffers, AnythingElseACalculationReads) {
  const TCircuit base = test::WorstCaseCircuit();
  // Some part that is not the variable one, whichever that is, so that changing it must rule out
  // the fast path.
  const int other = base.VarNdx == 1 ? 2 : 1;
  // Only the variable component's own value may differ. Notes and tolerances are ignored because
  // the calculation does not read them. A wrong true here would let old curves stand for a changed
  // circuit, while a wrong false would only cost a full calculation.
  const struct {
    const char* name;
    std::function<void(TCircuit&)> change;
    bool only;
  } cases[] = {
      {"the fixed value", [](TCircuit& c) { c.Parts[c.VarNdx].Value *= 2; }, true},
      {"notes", [](TCircuit& c) { c.Description = "x", c.Parts[3].Desc = "y"; }, true},
      {"tolerances", [](TCircuit& c) { c.Parts[3].Tolerance = 5; }, true},
      {"another value", [&](TCircuit& c) { c.Parts[other].Value *= 2; }, false},
      {"a node", [&](TCircuit& c) { c.Parts[other].KnP = 7; }, false},
      {"a number", [&](TCircuit& c) { c.Parts[other].Nr = 42; }, false},
      {"a corner frequency", [&](TCircuit& c) { c.Parts[c.VarNdx].Freq = 1; }, false},
      {"a variable value", [](TCircuit& c) { c.VarValues[3] = 1; }, false},
      {"the variable component", [&](TCircuit& c) { c.VarNdx = other; }, false},
      {"an output", [](TCircuit& c) { c.OutNodes[2] = 3; }, false},
      {"the input", [](TCircuit& c) { c.InNode = 2; }, false},
      {"a zero's sign", [&](TCircuit& c) { c.Parts[other].Value = -0.0; }, false},
  };
  for (const auto& [name, change, only] : cases) {
    TCircuit changed = base;
    change(changed);
    EXPECT_EQ(OnlyFixedValueDiffers(base, changed), only) << name;
  }
}

}  // namespace
}  // namespace tlm
