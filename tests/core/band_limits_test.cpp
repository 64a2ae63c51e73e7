#include "analysis/band_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "calc/calculator.h"
#include "core/analysis_helpers.h"

namespace tlm {
namespace {

using test::MakeCircuit;

TToleranceSettings WideWorstCase() {
  TToleranceSettings s;
  s.KindPercent = {20, 20, 20, 0};
  s.Method = tmWorstCase;
  return s;
}

struct Calculated {
  TCircuit Circuit = test::SallenKeyCircuit({3, 4});
  TScales Scales;
  std::unique_ptr<TResults> Results = std::make_unique<TResults>();
  std::unique_ptr<TToleranceBand> Band = std::make_unique<TToleranceBand>();
  Calculated() {
    test::RecordingReporter reporter;
    EXPECT_TRUE(Calculate(Circuit, Scales, *Results, reporter));
    std::string message;
    EXPECT_EQ(CalculateBand(Circuit, Scales, WideWorstCase(), *Band, message), boDone) << message;
  }
};

// Smallest and largest value of a band edge over both outputs.
double Lowest(const TToleranceBand& b, TFreqArr TBandCurves::*edge) {
  return std::min(*std::ranges::min_element(b.Out[1].*edge),
                  *std::ranges::min_element(b.Out[2].*edge));
}
double Highest(const TToleranceBand& b, TFreqArr TBandCurves::*edge) {
  return std::max(*std::ranges::max_element(b.Out[1].*edge),
                  *std::ranges::max_element(b.Out[2].*edge));
}

TEST(BandLimits, WithoutABandTheLimitsAreTheCalculationsOwn) {
  Calculated c;
  TScales again = c.Scales;
  again.ScAmpl.SBeg = again.ScPhase.SEnd = 123;
  AutoRangeWithBand(again, *c.Results, c.Circuit.VarCount, c.Circuit.ONodeCount, nullptr);
  for (TScale TScales::*axis :
       {&TScales::ScAmpl, &TScales::ScPhase, &TScales::ScReal, &TScales::ScImag}) {
    EXPECT_EQ((again.*axis).SBeg, (c.Scales.*axis).SBeg);
    EXPECT_EQ((again.*axis).SEnd, (c.Scales.*axis).SEnd);
  }
}

TEST(BandLimits, AutomaticAxesTakeTheBandWithTheirMarginsAndTypedOnesStay) {
  Calculated c;
  const TToleranceBand& b = *c.Band;
  const double amplLo = Lowest(b, &TBandCurves::AmplMin);
  const double amplHi = Highest(b, &TBandCurves::AmplMax);
  const double phaseLo = Lowest(b, &TBandCurves::PhaseMin);
  const double phaseHi = Highest(b, &TBandCurves::PhaseMax);
  const TBandExtent e = BandExtent(b, 2);
  // The nominal limits cut the band off: at the bottom of the amplitude panel (all four
  // values 20 % high drop the slope by more than the factor of 2 margin) and on the left and
  // the bottom of the Nyquist diagram.
  ASSERT_LT(DecibelOf(amplLo), c.Scales.ScAmpl.SBeg);
  ASSERT_LT(e.Real.Lo, c.Scales.ScReal.SBeg);
  ASSERT_LT(e.Imag.Lo, c.Scales.ScImag.SBeg);

  TScales s = c.Scales;
  AutoRangeWithBand(s, *c.Results, 0, 2, &b);
  // The same margins as the curves get: a factor of 2 on the dB axis, 5 % on a linear one.
  EXPECT_DOUBLE_EQ(s.ScAmpl.SBeg, DecibelOf(amplLo / 2));
  EXPECT_DOUBLE_EQ(s.ScAmpl.SEnd, DecibelOf(amplHi * 2));
  const double d = (phaseHi - phaseLo) * 0.05;
  EXPECT_DOUBLE_EQ(s.ScPhase.SBeg, phaseLo - d);
  EXPECT_DOUBLE_EQ(s.ScPhase.SEnd, phaseHi + d);
  EXPECT_LT(s.ScReal.SBeg, e.Real.Lo);
  EXPECT_GT(s.ScReal.SEnd, e.Real.Hi);
  EXPECT_LT(s.ScImag.SBeg, e.Imag.Lo);
  EXPECT_GT(s.ScImag.SEnd, e.Imag.Hi);

  TScales typed = c.Scales;
  typed.ScAmpl = {false, scLog, 0.5, 2};
  typed.ScPhase = {false, scLin, -10, 10};
  AutoRangeWithBand(typed, *c.Results, 0, 2, &b);
  EXPECT_EQ(typed.ScAmpl.SBeg, 0.5);
  EXPECT_EQ(typed.ScAmpl.SEnd, 2);
  EXPECT_EQ(typed.ScPhase.SBeg, -10);
  EXPECT_EQ(typed.ScPhase.SEnd, 10);
  EXPECT_EQ(typed.ScReal.SBeg, s.ScReal.SBeg);
  EXPECT_EQ(typed.ScFreq.SEnd, c.Scales.ScFreq.SEnd);

  // Only the outputs the diagram shows count.
  TBandExtent first = BandExtent(b, 1);
  EXPECT_GE(first.Ampl.Lo, e.Ampl.Lo);
  EXPECT_EQ(first.Ampl.Lo, *std::ranges::min_element(b.Out[1].AmplMin));
}

// The Nyquist band fills, at each frequency, the piece of annulus between the amplitude and
// phase limits: its extent is where the arcs end or pass a quarter turn.
TEST(BandLimits, NyquistExtentOfOnePieceOfAnnulus) {
  struct Case {
    const char* name;
    double a0, a1, p0, p1;
    double reLo, reHi, imLo, imHi;
  };
  const double c10 = std::cos(10 * std::numbers::pi / 180);
  const double s10 = std::sin(10 * std::numbers::pi / 180);
  const double c100 = std::cos(100 * std::numbers::pi / 180);
  const Case cases[] = {
      {"through 0 and -90 degrees", 1, 2, -100, 10, 2 * c100, 2, -2, 2 * s10},
      {"across 180 degrees", 1, 2, 170, 190, -2, -c10, -2 * s10, 2 * s10},
      {"no quarter turn inside", 1, 2, 10, 80, std::cos(80 * std::numbers::pi / 180), 2 * c10, s10,
       2 * std::sin(80 * std::numbers::pi / 180)},
      // The phase continued below -180 degrees: -270 is +90.
      {"continued phase", 0.5, 0.5, -280, -260, -0.5 * s10, 0.5 * s10, 0.5 * c10, 0.5},
      // More than a turn is one turn, a whole circle.
      {"more than a turn", 1, 3, -400, 100, -3, 3, -3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto band = std::make_unique<TToleranceBand>();
    band->Outputs = 1;
    TBandCurves& o = band->Out[1];
    o.AmplMin.fill(c.a0);
    o.AmplMax.fill(c.a1);
    o.PhaseMin.fill(c.p0);
    o.PhaseMax.fill(c.p1);
    const TBandExtent e = BandExtent(*band, 1);
    EXPECT_NEAR(e.Real.Lo, c.reLo, 1e-12);
    EXPECT_NEAR(e.Real.Hi, c.reHi, 1e-12);
    EXPECT_NEAR(e.Imag.Lo, c.imLo, 1e-12);
    EXPECT_NEAR(e.Imag.Hi, c.imHi, 1e-12);
    EXPECT_EQ(e.Phase.Lo, c.p0);
    EXPECT_EQ(e.Phase.Hi, c.p1);
  }
}

TEST(BandLimits, PointsThatAreNotNumbersAreLeftOutAndHugePhasesEnd) {
  auto band = std::make_unique<TToleranceBand>();
  band->Outputs = 1;
  TBandCurves& o = band->Out[1];
  o.AmplMin.fill(1);
  o.AmplMax.fill(1);
  o.PhaseMin.fill(0);
  o.PhaseMax.fill(0);
  o.AmplMax[7] = std::numeric_limits<double>::infinity();
  o.PhaseMin[9] = std::numeric_limits<double>::quiet_NaN();
  const TBandExtent e = BandExtent(*band, 1);
  EXPECT_EQ(e.Ampl.Hi, 1);
  EXPECT_EQ(e.Phase.Lo, 0);
  EXPECT_EQ(e.Real.Lo, 1);
  EXPECT_EQ(e.Imag.Hi, 0);
  EXPECT_TRUE(BandExtent(*band, 0).Ampl.Empty());
  // A phase too large for whole degrees still ends, within the circle of its amplitude.
  o.PhaseMin[3] = 1e20;
  o.PhaseMax[3] = 1e20 + 1e5;
  const TBandExtent far = BandExtent(*band, 1);
  EXPECT_GE(far.Real.Lo, -1);
  EXPECT_LE(far.Imag.Hi, 1);
}

// The band's limits go into what is drawn and into the data (the fields show them, a save
// stores them) only where both are on automatic scaling, and the calculation's own limits
// come back without the band.
TEST(BandLimits, TheAutomaticAxesHoldTheBandAndGiveItBack) {
  Calculated c;
  TCircuitDocument doc;
  TCalculator calc(doc);
  doc.Change("circuit", chCircuit, [&](TCircuitData& d) {
    d.Circuit = c.Circuit;
    return true;
  });
  doc.ClearModified();
  test::RecordingReporter reporter;
  ASSERT_TRUE(calc.Calculate(reporter));
  const TScales nominal = doc.Data().Scales;
  // A typed phase axis after the calculation, not yet shown.
  doc.Change("phase", chView, [](TCircuitData& d) {
    d.Scales.ScPhase = {false, scLin, -50, 50};
    return true;
  });
  doc.ClearModified();
  int told = 0;
  const TSubscription subscription = doc.Subscribe([&](const TDocumentChange&) { ++told; });

  const TCalculation& shown = *calc.Current();
  const TScales drawn = ScalesHoldingBand(shown, doc.Data().Scales, c.Band.get());
  doc.SetCalculatedFields(shown.Circuit.VarCount, drawn);
  TScales expected = nominal;
  AutoRangeWithBand(expected, *shown.Results, 0, 2, c.Band.get());
  EXPECT_EQ(doc.Data().Scales.ScAmpl.SEnd, expected.ScAmpl.SEnd);
  EXPECT_EQ(drawn.ScAmpl.SEnd, expected.ScAmpl.SEnd);
  EXPECT_EQ(drawn.ScImag.SBeg, expected.ScImag.SBeg);
  EXPECT_NE(expected.ScAmpl.SEnd, nominal.ScAmpl.SEnd);
  EXPECT_EQ(doc.Data().Scales.ScPhase.SEnd, 50);
  EXPECT_EQ(drawn.ScPhase.SEnd, nominal.ScPhase.SEnd);
  EXPECT_EQ(told, 0);
  EXPECT_FALSE(doc.DataModified());

  const TScales own = ScalesHoldingBand(shown, doc.Data().Scales, nullptr);
  doc.SetCalculatedFields(shown.Circuit.VarCount, own);
  EXPECT_EQ(doc.Data().Scales.ScAmpl.SBeg, nominal.ScAmpl.SBeg);
  EXPECT_EQ(doc.Data().Scales.ScAmpl.SEnd, nominal.ScAmpl.SEnd);
  EXPECT_EQ(own.ScReal.SEnd, nominal.ScReal.SEnd);
}

}  // namespace
}  // namespace tlm
