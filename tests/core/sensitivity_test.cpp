// Sensitivities of the measurements: the derivatives of H against the point solver and its
// differences, the closed forms of three filters, every example against central differences
// of the measurements, and the table's forms and linearised worst case.
#include "analysis/sensitivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>

#include "analysis/measure.h"
#include "analysis/measure_table.h"
#include "core/analysis_helpers.h"
#include "persistence/circuitfile.h"

namespace tlm {
namespace {

using test::MakeCircuit;

constexpr double kPi = std::numbers::pi;

struct Calculated {
  TCircuit Circuit;
  TScales Scales;
  std::unique_ptr<TResults> Results = std::make_unique<TResults>();
  std::vector<TMeasurement> Measured;
};

Calculated CalculateOver(TCircuit c, const TScales& scales) {
  Calculated out;
  out.Circuit = std::move(c);
  out.Scales = scales;
  test::RecordingReporter reporter;
  EXPECT_TRUE(Calculate(out.Circuit, out.Scales, *out.Results, reporter));
  out.Measured = Measure(out.Circuit, *out.Results);
  return out;
}

TScales LogAxis(double from, double to) {
  TScales s;
  s.ScFreq = {true, scLog, from, to};
  return s;
}

// The derivatives of one value of the first row by the parameter's name.
double D(const TSensitivities& s, TMeasuredQuantity q, const std::string& name) {
  for (std::size_t i = 0; i < s.Names.size(); ++i) {
    if (s.Names[i] != name) continue;
    for (std::size_t k = 0; k < MeasuredQuantityCount; ++k)
      if (MeasuredQuantities[k] == q) {
        const auto& d = s.Rows.at(0).D[k];
        return d ? (*d)[i] : NAN;
      }
  }
  ADD_FAILURE() << name;
  return NAN;
}

// (x / m) dm/dx of the first row.
double S(const TSensitivities& s, TMeasuredQuantity q, const std::string& name) {
  return D(s, q, name) / *(s.Rows.at(0).Nominal.*q);
}

// H and its derivatives against the point solver and against differences of H at the same
// frequency: the worst case (three amplifiers, one fed from the input), a ladder with
// followers and the Sallen-Key with its feedback to the amplifier's output.
TEST(ResponseDerivatives, AgreeWithThePointSolverAndDifferences) {
  for (const TCircuit& c :
       {test::WorstCaseCircuit(), test::LadderCircuit(), test::SallenKeyCircuit({2, 3, 4})}) {
    const std::vector<TSensitivityParam> params = SensitivityParams(c);
    TResponseDerivatives d(c, 0, params);
    ASSERT_TRUE(d.Valid());
    TPointSolver solver(c, 0);
    for (double f : {31.0, 1234.5, 45678.0}) {
      TResponseDerivatives::TPoint p;
      std::vector<TComplex> h, slope;
      ASSERT_TRUE(d.At(f, 1, true, p));
      ASSERT_TRUE(solver.Solve(f, h, &slope));
      EXPECT_LT(std::abs(p.H - h[1]), 1e-9 * std::abs(h[1]));
      // The slope of a nearly flat response is known to the rounding of H over f.
      EXPECT_LT(std::abs(p.Hf - slope[1]), 1e-7 * (std::abs(slope[1]) + std::abs(h[1]) / f));
      const double df = f * 1e-4;
      TResponseDerivatives::TPoint up, down;
      ASSERT_TRUE(d.At(f + df, 1, false, up));
      ASSERT_TRUE(d.At(f - df, 1, false, down));
      EXPECT_LT(std::abs((up.Hf - down.Hf) / (2 * df) - p.Hff),
                1e-5 * (std::abs(p.Hff) + std::abs(p.Hf) / f));
      for (std::size_t i = 0; i < params.size(); i += 3) {
        SCOPED_TRACE(SensitivityParamNames(c, params)[i]);
        // Large enough that the solutions' rounding does not swamp the difference.
        const double h0 = 1e-3;
        auto moved = [&](double factor) {
          TCircuit m = c;
          TPart& part = m.Parts[params[i].Place];
          (params[i].Kind == pkCorner ? part.Freq : part.Value) *= factor;
          TPointSolver s(m, 0);
          std::vector<TComplex> hm, sm;
          EXPECT_TRUE(s.Solve(f, hm, &sm));
          return std::pair{hm[1], sm[1]};
        };
        const auto [hu, su] = moved(std::exp(h0));
        const auto [hd, sd] = moved(std::exp(-h0));
        const double scale = std::abs(h[1]) + std::abs(p.Hx[i]);
        EXPECT_LT(std::abs((hu - hd) / (2 * h0) - p.Hx[i]), 1e-5 * scale);
        EXPECT_LT(std::abs((su - sd) / (2 * h0) - p.Hxf[i]),
                  1e-5 * (std::abs(slope[1]) + std::abs(p.Hxf[i]) + std::abs(h[1]) / f));
      }
    }
  }
}

// An RC low pass: |H| depends on f RC alone, so R and C move every frequency alike. Its
// corner relative to the value at the axis's lowest frequency f0 lies where
// (fc / f1)^2 = 1 + 2 (f0 / f1)^2, f1 = 1 / (2 pi RC): S = -1 + 2u^2 / (1 + 2u^2), u = f0 / f1.
TEST(Sensitivity, RcLowPassByHand) {
  const double r = 1e3, c = 1e-6;
  const Calculated calc =
      CalculateOver(MakeCircuit({{ptR, 1, 2, 0, r}, {ptC, 2, 0, 0, c}}, 1, {2}), LogAxis(10, 1e5));
  const TSensitivities s = CalculateSensitivities(calc.Circuit, calc.Results->Freq, calc.Measured);
  ASSERT_EQ(s.Names, (std::vector<std::string>{"R1", "C1"}));
  const double u = 10 * 2 * kPi * r * c;
  for (const char* name : {"R1", "C1"}) {
    EXPECT_NEAR(S(s, &TMeasurement::UpperCutoff, name), -1 + 2 * u * u / (1 + 2 * u * u), 1e-9);
    EXPECT_EQ(D(s, &TMeasurement::MaxFreq, name), 0);  // the maximum stays at the axis's end
    // |H(f0)| = 1 / sqrt(1 + u^2): (x / |H|) d|H|/dx = -u^2 / (1 + u^2).
    EXPECT_NEAR(S(s, &TMeasurement::LowestValue, name), -u * u / (1 + u * u), 1e-12);
  }
  // Far below the corner the textbook's -1 holds.
  const Calculated wide = CalculateOver(calc.Circuit, LogAxis(1e-3, 1e5));
  const TSensitivities sw = CalculateSensitivities(wide.Circuit, wide.Results->Freq, wide.Measured);
  EXPECT_NEAR(S(sw, &TMeasurement::UpperCutoff, "R1"), -1, 1e-6);
  EXPECT_NEAR(S(sw, &TMeasurement::UpperCutoff, "C1"), -1, 1e-6);
}

// Series L, C, R with the output across R: the peak at f0 = 1 / (2 pi sqrt(LC)), the bandwidth
// R / (2 pi L) and Q = sqrt(L / C) / R exactly.
TEST(Sensitivity, SeriesRlcBandPassByHand) {
  const Calculated calc = CalculateOver(
      MakeCircuit({{ptL, 1, 2, 0, 0.01}, {ptC, 2, 3, 0, 1e-6}, {ptR, 3, 0, 0, 30}}, 1, {3}),
      LogAxis(10, 1e5));
  const TSensitivities s = CalculateSensitivities(calc.Circuit, calc.Results->Freq, calc.Measured);
  ASSERT_TRUE(calc.Measured[0].Q);
  const struct {
    TMeasuredQuantity Q;
    const char* Name;
    double Want;
  } cases[] = {
      {&TMeasurement::MaxFreq, "L1", -0.5}, {&TMeasurement::MaxFreq, "C1", -0.5},
      {&TMeasurement::MaxFreq, "R1", 0.0},  {&TMeasurement::Q, "R1", -1.0},
      {&TMeasurement::Q, "L1", 0.5},        {&TMeasurement::Q, "C1", -0.5},
      {&TMeasurement::Bandwidth, "R1", 1},  {&TMeasurement::Bandwidth, "L1", -1},
      {&TMeasurement::Bandwidth, "C1", 0},  {&TMeasurement::MaxValue, "R1", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    EXPECT_NEAR(S(s, k.Q, k.Name), k.Want, 1e-6);
  }
}

// The unity-gain Sallen-Key low pass (R1 1-2, R2 2-3, C1 2-4 to the output, C2 3-0) with
// equal resistors and C1 = 2 C2 is a Butterworth filter: f0 = 1 / (2 pi sqrt(R1 R2 C1 C2)),
// Q = sqrt(R1 R2 C1 C2) / (C2 (R1 + R2)) = 1 / sqrt 2. S(f0, each) = -1/2; S(Q, R) = 0,
// S(Q, C1) = 1/2, S(Q, C2) = -1/2; and at Q = 1 / sqrt 2 the -3 dB corner moves as
// f0 Q, so S(fc, R) = -1/2, S(fc, C1) = 0, S(fc, C2) = -1. An amplifier near the ideal and an
// axis far below the corner leave them to 1e-6.
TEST(Sensitivity, SallenKeyTextbook) {
  TCircuit c = test::SallenKeyCircuit({4});
  c.Parts[5].Value = 1e9;
  c.Parts[5].Freq = 1e6;
  const Calculated calc = CalculateOver(c, LogAxis(0.01, 1e5));
  const TSensitivities s = CalculateSensitivities(calc.Circuit, calc.Results->Freq, calc.Measured);
  EXPECT_NEAR(S(s, &TMeasurement::UpperCutoff, "R1"), -0.5, 1e-6);
  EXPECT_NEAR(S(s, &TMeasurement::UpperCutoff, "R2"), -0.5, 1e-6);
  EXPECT_NEAR(S(s, &TMeasurement::UpperCutoff, "C1"), 0.0, 1e-6);
  EXPECT_NEAR(S(s, &TMeasurement::UpperCutoff, "C2"), -1.0, 1e-6);
  EXPECT_NEAR(S(s, &TMeasurement::UpperCutoff, "OP1.gain"), 0.0, 1e-6);
  EXPECT_NEAR(S(s, &TMeasurement::UpperCutoff, "OP1.fg"), 0.0, 1e-6);
}

void Scale(TCircuit& c, const TSensitivityParam& p, int variant, double factor) {
  TPart& part = c.Parts[p.Place];
  if (p.Kind == pkCorner) {
    part.Freq *= factor;
  } else if (variant > 0 && p.Place == c.VarNdx) {
    c.VarValues[variant - 1] *= factor;  // a variant's own value of the variable component
  } else {
    part.Value *= factor;
  }
}

// Every quantity of every example against central differences of the measurements: relative
// for the quantities in ratios and Hz, absolute for those in dB and degrees.
TEST(Sensitivity, EveryExampleAgreesWithDifferencesOfTheMeasurements) {
  const std::filesystem::path dir = std::filesystem::path(TALLOWMERE_SOURCE_DIR) / "examples";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".nwd") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TCircuitData data;
    std::string message;
    ASSERT_TRUE(LoadCircuit(entry.path().string(), data, message)) << message;
    const Calculated base = CalculateOver(data.Circuit, data.Scales);
    const TSensitivities s =
        CalculateSensitivities(base.Circuit, base.Results->Freq, base.Measured);
    const double h = 1e-4;
    for (std::size_t i = 0; i < s.Params.size(); ++i) {
      for (std::size_t r = 0; r < base.Measured.size(); ++r) {
        const int v = base.Measured[r].Variant;
        TCircuit up = data.Circuit, down = data.Circuit;
        Scale(up, s.Params[i], v, std::exp(h));
        Scale(down, s.Params[i], v, std::exp(-h));
        const Calculated cu = CalculateOver(up, data.Scales);
        const Calculated cd = CalculateOver(down, data.Scales);
        for (std::size_t q = 0; q < MeasuredQuantityCount; ++q) {
          const auto m0 = base.Measured[r].*MeasuredQuantities[q];
          const auto mu = cu.Measured[r].*MeasuredQuantities[q];
          const auto md = cd.Measured[r].*MeasuredQuantities[q];
          const auto& d = s.Rows[r].D[q];
          if (!m0 || !mu || !md) {
            EXPECT_FALSE(!m0 && d);
            continue;
          }
          // Only a notch down to the solution's rounding has no slope.
          if (!d) {
            EXPECT_EQ(q, 3u);
            EXPECT_LT(*m0, 1e-12);
            continue;
          }
          const bool absolute = q == 10 || q == 12;
          const double scale = absolute ? 1 : std::fabs(*m0);
          EXPECT_NEAR(((*mu - *md) / (2 * h) - (*d)[i]) / scale, 0, 1e-4)
              << s.Names[i] << " row " << r << " " << MeasureKeys[q];
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 400);
}

// The table's forms: relative sensitivities of ratios and frequencies, x dm/dx for dB and
// degrees, names of amplifiers and of numbers two components share, and the linearised worst
// case beside the band.
TEST(Sensitivity, TableFormsNamesAndLinearWorstCase) {
  TCircuit c = test::SallenKeyCircuit({4});
  c.Parts[2].Nr = 1;  // two resistors named R1
  const Calculated calc = CalculateOver(c, LogAxis(10, 1e5));
  TSensitivities s = CalculateSensitivities(calc.Circuit, calc.Results->Freq, calc.Measured);
  EXPECT_EQ(s.Names, (std::vector<std::string>{"R1#1", "R1#2", "C1", "C2", "OP1.gain", "OP1.fg"}));

  TToleranceSettings tol;  // R 1 %, C 5 %, gain 0 %
  c.Parts[3].Tolerance = 2;
  AddLinearWorstCase(s, c, tol);
  const auto& dc = *s.Rows[0].D[6];
  const double want = 0.01 * (std::fabs(dc[0]) + std::fabs(dc[1])) + 0.02 * std::fabs(dc[2]) +
                      0.05 * std::fabs(dc[3]);
  EXPECT_DOUBLE_EQ(*s.Rows[0].Deviation[6], want);

  auto band = std::make_unique<TToleranceBand>();
  band->Outputs = 1;
  TMeasureTable t = MakeMeasureTable(calc.Circuit, calc.Scales, calc.Measured, band.get());
  AddSensitivities(t, s);
  AddLinearWorstCase(t, s);
  ASSERT_TRUE(t.HasLinear);
  const TMeasureRow& row = t.Rows[0];
  const double fc = *calc.Measured[0].UpperCutoff;
  EXPECT_DOUBLE_EQ(row.Sensitivity[6]->at(3), dc[3] / fc);
  EXPECT_DOUBLE_EQ(*row.Spread[6].LinearMax, fc + want);
  // The maximum in dB: 20 lg e per unit of ln |H|, and its deviation in dB as well.
  EXPECT_TRUE(t.Columns[1].Absolute);
  const double aMax = *calc.Measured[0].MaxValue;
  const double perNeper = 20 / std::log(10.0);
  EXPECT_DOUBLE_EQ(row.Sensitivity[1]->at(2), (*s.Rows[0].D[1])[2] / aMax * perNeper);
  EXPECT_NEAR(*row.Spread[1].LinearMax - *row.Cells[1], *s.Rows[0].Deviation[1] / aMax * perNeper,
              1e-12);
  EXPECT_FALSE(row.Sensitivity[5]);  // no lower corner

  const std::string json = MeasureTableJson(t);
  EXPECT_NE(json.find("\"sensitivity\": {\"max_freq_hz\": {\"R1#1\": "), std::string::npos);
  EXPECT_NE(json.find("\"cutoff_low_hz\": null"), std::string::npos);
  EXPECT_NE(json.find("\"sensitivity_abs\": {\"lowest_freq_value\": {"), std::string::npos);
  EXPECT_NE(json.find(", \"found\": 0, \"linear_min\": "), std::string::npos) << json;
  const std::string text = MeasureTableText(t);
  EXPECT_NE(text.find("R1#1        R1#2        C1          C2          OP1.gain    OP1.fg\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(linear "), std::string::npos);

  // CSV: the linearised worst case after each quantity's spread, then a column per quantity
  // and parameter, each line as wide as the header and each number read back exactly.
  const std::string csv = MeasureTableCsv(t);
  std::vector<std::vector<std::string>> cells;
  for (std::size_t at = 0, next; (next = csv.find('\n', at)) != std::string::npos; at = next + 1) {
    std::vector<std::string>& line = cells.emplace_back();
    std::size_t from = at;
    for (std::size_t comma; (comma = csv.find(',', from)) < next; from = comma + 1)
      line.push_back(csv.substr(from, comma - from));
    line.push_back(csv.substr(from, next - from));
  }
  ASSERT_EQ(cells.size(), t.Rows.size() + 1);
  for (const auto& line : cells) EXPECT_EQ(line.size(), cells[0].size());
  auto column = [&](const std::string& key) {
    const auto it = std::find(cells[0].begin(), cells[0].end(), key);
    EXPECT_NE(it, cells[0].end()) << key;
    return static_cast<std::size_t>(it - cells[0].begin());
  };
  const std::size_t found = column("cutoff_high_hz_found");
  EXPECT_EQ(cells[0][found + 1], "cutoff_high_hz_linear_min");
  EXPECT_EQ(cells[0][found + 2], "cutoff_high_hz_linear_max");
  EXPECT_EQ(std::stod(cells[1][found + 2]), *row.Spread[6].LinearMax);
  EXPECT_EQ(std::stod(cells[1][column("cutoff_high_hz_sensitivity_C2")]),
            row.Sensitivity[6]->at(3));
  EXPECT_EQ(std::stod(cells[1][column("max_sensitivity_abs_C1")]), row.Sensitivity[1]->at(2));
  EXPECT_EQ(cells[1][column("cutoff_low_hz_sensitivity_R1#1")], "");
  EXPECT_EQ(cells[0].back(), "gain_margin_db_sensitivity_abs_OP1.fg");

  // Copied text: the linearised worst case is a line of its own under the spread, and the
  // sensitivities a block per row after the table.
  const std::string tab = MeasureTableTabText(t, ',');
  const std::string linearLine = "\n" + LinearCurveText(row) + "\t";
  ASSERT_NE(tab.find(linearLine), std::string::npos) << tab;
  EXPECT_GT(tab.find(linearLine), tab.find(SpreadCurveText(row)));
  EXPECT_NE(tab.find("\nOutput 1\tR1#1\tR1#2\tC1\tC2\tOP1.gain\tOP1.fg\n"), std::string::npos);
  EXPECT_NE(tab.find("\n-3 dB below maximum (Hz)\t\u2014\t"), std::string::npos);
}

}  // namespace
}  // namespace tlm
