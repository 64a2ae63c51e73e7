// The point at 0 Hz of a linear axis: the limit f -> 0 where it exists, else reported and left
// empty while the rest of the sweep is calculated.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "analysis/sweep.h"
#include "analysis/tolerance.h"
#include "core/analysis_helpers.h"
#include "env/decimal.h"

namespace tlm {
namespace {

using test::MakeCircuit;

constexpr double Gain = 1e5;

struct LimitCase {
  const char* name;
  TCircuit circuit;
  double h0;  // H at 0 Hz
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

const LimitCase kLimits[] = {
    {"RcLowPass", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2}), 1.0},
    {"SeriesInductor", MakeCircuit({{ptL, 1, 2, 0, 1e-3}, {ptR, 2, 0, 0, 1e3}}, 1, {2}), 1.0},
    {"ShuntInductor", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptL, 2, 0, 0, 1e-3}}, 1, {2}), 0.0},
    {"HighPass", MakeCircuit({{ptC, 1, 2, 0, 1e-6}, {ptR, 2, 0, 0, 1e3}}, 1, {2}), 0.0},
    // Two nodes joined by an inductor carry the resistors of both: 1k against 1k || 1k.
    {"InductorJoinsTwoNodes",
     MakeCircuit({{ptR, 1, 2, 0, 1e3},
                  {ptL, 2, 3, 0, 1e-3},
                  {ptR, 2, 0, 0, 1e3},
                  {ptR, 3, 0, 0, 1e3},
                  {ptC, 3, 0, 0, 1e-6}},
                 1, {3}),
     1.0 / 3.0},
    // The source drives an inductor across it without any effect on the nodes.
    {"InductorAcrossTheInput",
     MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 3e3}, {ptL, 1, 0, 0, 1e-3}}, 1, {2}), 0.75},
    {"InvertingAmplifier",
     MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptOP, 0, 2, 3, Gain, 20}}, 1, {3}),
     -10.0 / (1.0 + 11.0 / Gain)},
    {"Follower", MakeCircuit({{ptOP, 1, 2, 2, Gain, 20}, {ptR, 2, 0, 0, 1e3}}, 1, {2}),
     Gain / (1.0 + Gain)},
    // An amplifier drives a node through an inductor: the node follows its output.
    {"InductorAtAnAmplifierOutput",
     MakeCircuit({{ptOP, 1, 2, 2, Gain, 20}, {ptL, 2, 3, 0, 1e-3}, {ptR, 3, 0, 0, 1e3}}, 1, {3}),
     Gain / (1.0 + Gain)},
    {"SallenKey", test::SallenKeyCircuit({4}), 1e5 / (1.0 + 1e5)},
};

class ZeroHzLimit : public ::testing::TestWithParam<LimitCase> {};

// Up from 0 Hz and down to it: the point there is the limit of the curve beside it.
TEST_P(ZeroHzLimit, IsTheLimitOfTheCurve) {
  const LimitCase& c = GetParam();
  for (const TScale axis : {TScale{true, scLin, 0, 1e-3}, TScale{true, scLin, 1e3, 0}}) {
    SCOPED_TRACE(axis.SBeg);
    TCircuit circuit = c.circuit;
    TScales scales;
    scales.ScFreq = axis;
    auto results = std::make_unique<TResults>();
    MarkResultsMissing(*results);
    test::RecordingReporter reporter;
    ASSERT_TRUE(Calculate(circuit, scales, *results, reporter));
    EXPECT_TRUE(reporter.Messages.empty());
    const int zero = axis.SBeg == 0 ? 0 : NPkt;
    ASSERT_EQ(results->Freq[zero], 0.0);
    EXPECT_NEAR(results->Real[0].Data[zero], c.h0, 1e-12);
    EXPECT_EQ(results->Imag[0].Data[zero], 0.0);
    EXPECT_NEAR(results->Ampl[0].Data[zero], std::fabs(c.h0), 1e-12);
    if (axis.SBeg == 0) {
      // 2 uHz beside it, where the inductors' coefficients are 1e11 times the resistors' and
      // the solution there loses digits.
      EXPECT_NEAR(results->Real[0].Data[1], c.h0, 1e-5);
      EXPECT_NEAR(results->Imag[0].Data[1], 0.0, 1e-5);
    }
    // The phase goes on from the point at 0 Hz as from any other; H = 0 has no phase of its
    // own and starts at 0 degrees.
    const int next = axis.SBeg == 0 ? 1 : NPkt - 1;
    if (c.h0 != 0.0) {
      EXPECT_LT(std::fabs(results->Phase[0].Data[zero] - results->Phase[0].Data[next]), 1.0);
    }
    EXPECT_TRUE(std::isfinite(scales.ScAmpl.SBeg) && std::isfinite(scales.ScAmpl.SEnd));
  }
}

INSTANTIATE_TEST_SUITE_P(Circuits, ZeroHzLimit, ::testing::ValuesIn(kLimits),
                         [](const auto& p) { return std::string(p.param.name); });

struct MissingCase {
  const char* name;
  TCircuit circuit;
  const char* report;  // as a calculation at 0 Hz has always reported it
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

const MissingCase kMissing[] = {
    // The source shorted through a node: the inductors' divider of the equations is no
    // circuit's answer.
    {"InductorsJoinTheInputToNode0",
     MakeCircuit(
         {{ptL, 1, 2, 0, 1e-3}, {ptL, 2, 0, 0, 1e-3}, {ptR, 2, 3, 0, 1e3}, {ptC, 3, 0, 0, 1e-6}}, 1,
         {3}),
     "Invalid floating point operation (at 0 Hz)"},
    {"AmplifierOutputShortedToNode0",
     MakeCircuit({{ptOP, 1, 2, 2, Gain, 20},
                  {ptL, 2, 3, 0, 1e-3},
                  {ptL, 3, 0, 0, 1e-3},
                  {ptR, 3, 4, 0, 1e3},
                  {ptC, 4, 0, 0, 1e-6}},
                 1, {4}),
     "Invalid floating point operation (at 0 Hz)"},
    // Node 3 hangs between two capacitors: at 0 Hz it has no path to anything.
    {"NodeWithoutAPath",
     MakeCircuit({{ptR, 1, 2, 0, 1e3},
                  {ptR, 2, 0, 0, 1e3},
                  {ptC, 2, 3, 0, 1e-6},
                  {ptC, 3, 0, 0, 1e-6},
                  {ptL, 3, 4, 0, 1e-3},
                  {ptR, 4, 3, 0, 1e3}},
                 1, {2, 4}),
     "Floating point division by zero (L1 at 0 Hz)"},
};

class ZeroHzMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ZeroHzMissing, IsReportedAndLeftEmptyAndTheRestCalculated) {
  SetDecimalSeparator('.');
  const MissingCase& c = GetParam();
  TCircuit circuit = c.circuit;
  circuit.VarNdx = 1;
  circuit.VarValues = {circuit.Parts[1].Value * 2};
  TScales scales;
  scales.ScFreq = {true, scLin, 0, 2e4};
  auto results = std::make_unique<TResults>();
  MarkResultsMissing(*results);
  test::RecordingReporter reporter;
  ASSERT_TRUE(Calculate(circuit, scales, *results, reporter));
  const std::pair<TCalcReportKind, std::string> missing{ckPointMissing, c.report};
  EXPECT_EQ(reporter.Messages, (decltype(reporter.Messages){missing, missing}));
  EXPECT_TRUE(reporter.Unsolved.empty());
  for (int v : {0, 1}) {
    for (int k = 1; k <= circuit.ONodeCount; ++k) {
      const int curve = CurveIndex(v, k);
      for (const TDataMatrix* m :
           {&results->Ampl, &results->Phase, &results->Real, &results->Imag}) {
        EXPECT_TRUE(std::isnan((*m)[curve].Data[0])) << v;
        for (int i = 1; i <= NPkt; ++i) ASSERT_TRUE(std::isfinite((*m)[curve].Data[i])) << i;
        EXPECT_TRUE(std::isfinite((*m)[curve].DMin) && std::isfinite((*m)[curve].DMax));
      }
    }
  }
  EXPECT_EQ(results->Freq[0], 0.0);
  EXPECT_EQ(results->Freq[1], 40.0);
  for (const TScale* s : {&scales.ScAmpl, &scales.ScPhase, &scales.ScReal, &scales.ScImag})
    EXPECT_TRUE(std::isfinite(s->SBeg) && std::isfinite(s->SEnd));

  // The band of the same circuit lacks the point as well and says why.
  TToleranceBand band;
  std::string message;
  ASSERT_EQ(CalculateBand(circuit, scales, TToleranceSettings{}, band, message), boDone);
  EXPECT_EQ(message, c.report);
  EXPECT_TRUE(std::isnan(band.Out[1].NomAmpl[0]));
  EXPECT_TRUE(std::isfinite(band.Out[1].AmplMin[1]));
  SetDecimalSeparator(0);
}

INSTANTIATE_TEST_SUITE_P(Circuits, ZeroHzMissing, ::testing::ValuesIn(kMissing),
                         [](const auto& p) { return std::string(p.param.name); });

// Every run of the band starts at the limit as the nominal circuit does.
TEST(ZeroHzBand, StartsAtTheLimit) {
  const TCircuit circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2});
  TScales scales;
  scales.ScFreq = {true, scLin, 0, 2e4};
  TToleranceBand band;
  std::string message;
  ASSERT_EQ(CalculateBand(circuit, scales, TToleranceSettings{}, band, message), boDone);
  EXPECT_EQ(message, "");
  EXPECT_EQ(band.Failed, 0);
  EXPECT_EQ(band.Out[1].NomAmpl[0], 1.0);
  EXPECT_DOUBLE_EQ(band.Out[1].AmplMin[0], 1.0);
  EXPECT_DOUBLE_EQ(band.Out[1].AmplMax[0], 1.0);
  EXPECT_LT(band.Out[1].AmplMin[1], band.Out[1].AmplMax[1]);
}

}  // namespace
}  // namespace tlm
