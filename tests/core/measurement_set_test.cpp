// Everything measured of one calculation, worked out in one go: the measurements, their
// sensitivities and the transfer functions, and the table made from them with and without the
// tolerance band.
#include "calc/measurement_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/analysis_helpers.h"
#include "env/decimal.h"

namespace tlm {
namespace {

using test::MakeCircuit;

std::shared_ptr<TCalculation> Calculated(const TCircuit& circuit) {
  TScales scales;
  scales.ScFreq = {true, scLog, 1e-2, 1e5};  // the RC corner against its maximum at 0 Hz
  test::RecordingReporter reporter;
  return CalculateInFull(circuit, scales, reporter);
}

// A two-stage RC whose second resistor is variable, one of its values 0: that variant faults
// and is left out, the others are measured, and its transfer function is missing alone (the
// transfer functions of the whole circuit would throw).
TEST(MeasurementSet, EveryVariantThatWasSolvedIsMeasuredAndFactored) {
  TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}, {ptR, 2, 3, 0, 1e4}, {ptC, 3, 0, 0, 1e-8}}, 1,
      {2, 3});
  c.VarNdx = 3;
  c.VarValues = {0.0, 2.2e4};
  const auto calculation = Calculated(c);
  ASSERT_NE(calculation, nullptr);
  ASSERT_EQ(calculation->Solved, (TSolvedVariants{true, false, true}));
  EXPECT_THROW(CircuitTransfer(calculation->Circuit), EArithmeticFault);

  const TMeasurementSet set = MeasureCalculation(*calculation);
  const std::vector<TMeasurement> measured =
      Measure(calculation->Circuit, *calculation->Results, calculation->Solved);
  ASSERT_EQ(set.Measurements.size(), measured.size());
  for (std::size_t i = 0; i < measured.size(); ++i)
    EXPECT_EQ(set.Measurements[i].UpperCutoff, measured[i].UpperCutoff) << i;
  ASSERT_TRUE(set.Transfers.has_value());
  ASSERT_EQ(set.Transfers->size(), 3u);
  EXPECT_FALSE((*set.Transfers)[1].Solved);
  for (int v : {0, 2}) {
    SCOPED_TRACE(v);
    EXPECT_EQ((*set.Transfers)[v], VariantTransfer(calculation->Circuit, v));
    ASSERT_EQ((*set.Transfers)[v].Poles.size(), 2u);
  }
  ASSERT_TRUE(set.Sensitivities.has_value());
  EXPECT_EQ(set.Sensitivities->Rows.size(), measured.size());

  const TMeasurementSet plain = MeasureCalculation(*calculation, {false, false});
  EXPECT_FALSE(plain.Sensitivities.has_value());
  EXPECT_FALSE(plain.Transfers.has_value());
}

// The table from the set: the band's spread with the linearised worst case beside it, and the
// sensitivities only when asked for; the set itself stays as it was measured.
TEST(MeasurementSet, TheTableFollowsTheBandAndTheTolerances) {
  SetDecimalSeparator('.');
  const auto calculation =
      Calculated(MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2}));
  ASSERT_NE(calculation, nullptr);
  const TMeasurementSet set = MeasureCalculation(*calculation);
  TToleranceSettings tolerances;  // R 1 %, C 5 %
  const TMeasureTable plain = MeasurementTable(*calculation, set, nullptr, tolerances, false);
  EXPECT_FALSE(plain.HasSpread);
  EXPECT_FALSE(HasSensitivities(plain));

  auto band = std::make_unique<TToleranceBand>();
  std::string message;
  ASSERT_EQ(BandOf(*calculation, tolerances, *band, message), boDone) << message;
  const TMeasureTable banded = MeasurementTable(*calculation, set, band.get(), tolerances, true);
  ASSERT_TRUE(banded.HasLinear);
  ASSERT_TRUE(HasSensitivities(banded));
  // S(fc, R) = S(fc, C) = -1: the corner moves by 1 % + 5 % either way.
  const double fc = *banded.Rows[0].Cells[6];
  EXPECT_NEAR(*banded.Rows[0].Spread[6].LinearMin, fc * (1 - 0.06), 1e-6 * fc);
  EXPECT_NEAR(*banded.Rows[0].Spread[6].LinearMax, fc * (1 + 0.06), 1e-6 * fc);
  tolerances.KindPercent[ptC] = 10;
  const TMeasureTable wider = MeasurementTable(*calculation, set, band.get(), tolerances, true);
  EXPECT_NEAR(*wider.Rows[0].Spread[6].LinearMax, fc * (1 + 0.11), 1e-6 * fc);
  EXPECT_FALSE(set.Sensitivities->Rows[0].Deviation[6].has_value());
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
