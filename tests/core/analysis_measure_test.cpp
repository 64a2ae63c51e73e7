#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "analysis/group_delay.h"
#include "analysis/measure.h"
#include "analysis/measure_table.h"
#include "analysis/nodal_solver.h"
#include "core/analysis_helpers.h"
#include "persistence/circuitfile.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using test::RecordingReporter;

constexpr double kPi = std::numbers::pi;

// The circuit calculated over the frequency axis; results on the heap.
struct Calculated {
  TCircuit Circuit;
  TScales Scales;
  std::unique_ptr<TResults> Results = std::make_unique<TResults>();
};

Calculated CalculateOver(TCircuit c, TScale freq) {
  Calculated out;
  out.Circuit = std::move(c);
  out.Scales.ScFreq = freq;
  RecordingReporter reporter;
  EXPECT_TRUE(Calculate(out.Circuit, out.Scales, *out.Results, reporter));
  EXPECT_TRUE(reporter.Messages.empty());
  return out;
}

TScale LogAxis(double from, double to) { return {true, scLog, from, to}; }

constexpr double R = 1e3, C = 1e-6;  // 159.15 Hz
TCircuit RcLowPass() { return MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 0, 0, C}}, 1, {2}); }

// Series R, L, C with the output across C and Q = 1 / sqrt 2: f0 = 1591.55 Hz.
constexpr double BwL = 0.01, BwC = 1e-6;
const double BwR = std::sqrt(2 * BwL / BwC);
const double BwW0 = 1 / std::sqrt(BwL * BwC);
TCircuit Butterworth() {
  return MakeCircuit({{ptR, 1, 2, 0, BwR}, {ptL, 2, 3, 0, BwL}, {ptC, 3, 0, 0, BwC}}, 1, {3});
}

void ExpectRelative(const std::optional<double>& got, double want, double tol) {
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(*got / want, 1.0, tol) << *got << " vs " << want;
}

TEST(Measure, RcCutoffFollowsTheMaximumOnTheAxis) {
  const double fc = 1 / (2 * kPi * R * C);
  struct Case {
    TScale Freq;
    double Lowest;
  } cases[] = {
      {LogAxis(1e-3, 1e5), 1e-3},        // so far below fc that the cutoff is 1 / (2 pi RC)
      {LogAxis(10, 1e5), 10},            // the maximum at 10 Hz already lies below 1
      {{true, scLin, 1e4, 1e-3}, 1e-3},  // a descending linear axis
  };
  for (const Case& k : cases) {
    const Calculated c = CalculateOver(RcLowPass(), k.Freq);
    const std::vector<TMeasurement> m = Measure(c.Circuit, *c.Results);
    ASSERT_EQ(m.size(), 1u);
    // The accumulated last point of a descending axis lies a little off its limit.
    const double lowest = std::min(c.Results->Freq[0], c.Results->Freq[NPkt]);
    EXPECT_NEAR(lowest / k.Lowest, 1.0, 1e-7);
    const double x0 = lowest / fc;
    // |H| = 1 / sqrt(1 + x^2) falls to 1 / sqrt 2 of its value at x0 where x^2 = 1 + 2 x0^2.
    ExpectRelative(m[0].UpperCutoff, fc * std::sqrt(1 + 2 * x0 * x0), 1e-9);
    ExpectRelative(m[0].MaxFreq, lowest, 1e-15);
    ExpectRelative(m[0].LowestValue, 1 / std::sqrt(1 + x0 * x0), 1e-12);
    EXPECT_FALSE(m[0].LowerCutoff);
    EXPECT_FALSE(m[0].Bandwidth);
    EXPECT_FALSE(m[0].UnityFreq);
    EXPECT_FALSE(m[0].CrossFreq);
  }
  const Calculated wide = CalculateOver(RcLowPass(), LogAxis(1e-3, 1e5));
  ExpectRelative(Measure(wide.Circuit, *wide.Results)[0].UpperCutoff, fc, 1e-9);
}

TEST(Measure, ButterworthCutoffAndRlcBandPass) {
  const Calculated lp = CalculateOver(Butterworth(), LogAxis(1e-2, 1e6));
  ExpectRelative(Measure(lp.Circuit, *lp.Results)[0].UpperCutoff, BwW0 / (2 * kPi), 1e-9);

  // The same parts with the output across R: a band pass with its maximum 1 at f0 between
  // the samples and -3 dB points f0 (sqrt(1 + 1/(4Q^2)) -+ 1/(2Q)).
  TCircuit bp =
      MakeCircuit({{ptL, 1, 2, 0, BwL}, {ptC, 2, 3, 0, BwC}, {ptR, 3, 0, 0, BwR}}, 1, {3});
  const Calculated c = CalculateOver(bp, LogAxis(10, 1e5));
  const TMeasurement m = Measure(c.Circuit, *c.Results)[0];
  const double f0 = BwW0 / (2 * kPi);
  const double q = 1 / std::sqrt(2.0);
  const double root = std::sqrt(1 + 1 / (4 * q * q));
  ExpectRelative(m.MaxFreq, f0, 1e-9);
  ExpectRelative(m.MaxValue, 1.0, 1e-12);
  ExpectRelative(m.LowerCutoff, f0 * (root - 1 / (2 * q)), 1e-9);
  ExpectRelative(m.UpperCutoff, f0 * (root + 1 / (2 * q)), 1e-9);
  ExpectRelative(m.Bandwidth, f0 / q, 1e-9);
  ExpectRelative(m.Q, q, 1e-9);
  // A low pass has no peak with two corners, so no quality factor.
  EXPECT_FALSE(Measure(lp.Circuit, *lp.Results)[0].Q);
}

TEST(Measure, TwinTNotchMinimum) {
  const double r = 10e3, cap = 10e-9;
  const Calculated c = CalculateOver(test::TwinTNotchCircuit(), LogAxis(10, 1e5));
  const TMeasurement m = Measure(c.Circuit, *c.Results)[0];
  ExpectRelative(m.MinFreq, 1 / (2 * kPi * r * cap), 1e-9);
  ASSERT_TRUE(m.MinValue);
  EXPECT_LT(*m.MinValue, 1e-9);
}

// Three amplifiers of gain a, each with its pole fp, in a chain: a loop gain whose margins
// have closed forms. Each stage turns by 60 degrees at sqrt 3 fp, where |H| = a^3 / 8.
TEST(Measure, MarginsOfALoopGainByHand) {
  const double fp = 100, a = 1.5;
  TCircuit chain = MakeCircuit(
      {{ptR, 1, 0, 0, 1e3}, {ptOP, 1, 0, 2, a, fp}, {ptOP, 2, 0, 3, a, fp}, {ptOP, 3, 0, 4, a, fp}},
      1, {4});
  const Calculated c = CalculateOver(chain, LogAxis(1, 1e5));
  const TMeasurement m = Measure(c.Circuit, *c.Results)[0];
  // |H| = 1 where (1 + x^2)^(3/2) = a^3, x = f / fp.
  const double xu = std::sqrt(a * a - 1);
  ExpectRelative(m.UnityFreq, fp * xu, 1e-9);
  ASSERT_TRUE(m.PhaseMargin);
  EXPECT_NEAR(*m.PhaseMargin, 180 - 3 * std::atan(xu) * 180 / kPi, 1e-7);
  ExpectRelative(m.CrossFreq, fp * std::sqrt(3.0), 1e-9);
  ASSERT_TRUE(m.GainMargin);
  EXPECT_NEAR(*m.GainMargin, -20 * std::log10(a * a * a / 8), 1e-8);
}

// The refined maximum and minimum of a run from the samples around them alone are the bits
// that the whole run's measurement gives: peaks inside the axis, near either end of it and at
// an end, on ascending and descending axes.
TEST(SweepMeasurer, ExtremumFromItsNeighboursIsTheMeasurement) {
  const TCircuit bp =
      MakeCircuit({{ptL, 1, 2, 0, BwL}, {ptC, 2, 3, 0, BwC}, {ptR, 3, 0, 0, BwR}}, 1, {3});
  const double f0 = BwW0 / (2 * kPi);
  const struct {
    TCircuit Circuit;
    TScale Freq;
  } cases[] = {
      {bp, LogAxis(10, 1e5)},
      {bp, LogAxis(f0 * 0.99, 1e5)},        // the peak at the second sample or so
      {bp, LogAxis(10, f0 * 1.02)},         // near the last
      {bp, {true, scLin, 3 * f0, f0 / 2}},  // descending
      {test::SallenKeyCircuit({4}), LogAxis(10, 1e5)},
      {RcLowPass(), LogAxis(10, 1e5)},  // at the end
  };
  for (const auto& k : cases) {
    TScales scales;
    scales.ScFreq = k.Freq;
    TCircuit c = k.Circuit;
    auto run = std::make_unique<TVariantRun>();
    auto net = std::make_unique<TNetwork>();
    auto work = std::make_unique<TSweepWork>();
    ASSERT_TRUE(CheckCircuit(c, scales).empty());
    SweepCircuit(c, OrderNodes(c), k.Freq, *run, *net, *work);
    ASSERT_TRUE(run->Solved);
    const TSweepMeasurer measurer(run->Freq);
    std::array<TMeasurement, MaxOutNodes + 1> whole;
    measurer.Measure(*run, 1, whole);
    // The samples in ascending frequency, as the measurer holds them.
    const bool descending = run->Freq[NPkt] < run->Freq[0];
    std::vector<TComplex> h(NPkt + 1);
    std::vector<double> a(NPkt + 1);
    for (int i = 0; i <= NPkt; ++i) {
      const int j = descending ? NPkt - i : i;
      h[i] = {run->Real[1].Data[j], run->Imag[1].Data[j]};
      a[i] = run->Ampl[1].Data[j];
    }
    for (const bool maximum : {true, false}) {
      const auto at =
          maximum ? std::max_element(a.begin(), a.end()) : std::min_element(a.begin(), a.end());
      double f = 0, value = 0;
      ASSERT_TRUE(measurer.Extremum(static_cast<int>(at - a.begin()), h.data(), a.data(), maximum,
                                    f, value));
      EXPECT_EQ(f, maximum ? *whole[1].MaxFreq : *whole[1].MinFreq);
      EXPECT_EQ(value, maximum ? *whole[1].MaxValue : *whole[1].MinValue);
    }
  }
}

TEST(Measure, UnsolvedVariantsAndOutputsInOrder) {
  TCircuit c = RcLowPass();
  c.OutNodes = {0, 2, 1, 0, 0};
  c.OutNodes[2] = 2;
  c.ONodeCount = 2;
  c.VarNdx = 1;
  c.VarValues = {330, 3300};
  const Calculated calc = CalculateOver(c, LogAxis(10, 1e5));
  const std::vector<TMeasurement> m = Measure(calc.Circuit, *calc.Results, {true, false, true});
  ASSERT_EQ(m.size(), 6u);
  for (std::size_t i = 0; i < m.size(); ++i) {
    EXPECT_EQ(m[i].Output, static_cast<int>(i / 3) + 1);
    EXPECT_EQ(m[i].Variant, static_cast<int>(i % 3));
    EXPECT_EQ(m[i].MaxValue.has_value(), m[i].Variant != 1);
  }
  // The variant's own resistor sets the cutoff.
  const double fc = 1 / (2 * kPi * 3300 * C);
  const double x0 = 10 / fc;
  ExpectRelative(m[2].UpperCutoff, fc * std::sqrt(1 + 2 * x0 * x0), 1e-9);
}

TEST(GroupDelay, MatchesTheClosedForms) {
  struct Case {
    TCircuit Circuit;
    double (*Delay)(double w);
  } cases[] = {
      {RcLowPass(), [](double w) { return R * C / (1 + (w * R * C) * (w * R * C)); }},
      {Butterworth(),
       [](double w) {
         const double x = w / BwW0;
         return std::sqrt(2.0) / BwW0 * (1 + x * x) / (1 + x * x * x * x);
       }},
  };
  for (Case& k : cases) {
    Calculated c = CalculateOver(k.Circuit, LogAxis(1, 1e6));
    auto delay = std::make_unique<TDataMatrix>();
    ASSERT_TRUE(CalculateGroupDelay(c.Circuit, *c.Results, {}, *delay));
    const TFreqData& curve = (*delay)[CurveIndex(0, 1)];
    for (int i = 0; i <= NPkt; ++i) {
      const double want = k.Delay(2 * kPi * c.Results->Freq[i]);
      ASSERT_NEAR(curve.Data[i] / want, 1.0, 1e-6) << "point " << i;
    }
    TScale axis{true, scLin, 0, 0};
    GroupDelayRange(axis, *delay, 0, 1);
    EXPECT_LT(axis.SBeg, curve.DMin);
    EXPECT_GT(axis.SEnd, curve.DMax);
  }
}

// An unsolved variant has no delay and no say in the axis, whatever its curves held before.
TEST(GroupDelay, UnsolvedVariantsAndRefusedCircuits) {
  TCircuit c = RcLowPass();
  c.VarNdx = 2;
  c.VarValues = {10e-6};
  Calculated calc = CalculateOver(c, LogAxis(1, 1e6));
  auto delay = std::make_unique<TDataMatrix>();
  for (TFreqData& d : *delay) d.DMin = d.DMax = 1.0;  // left from an earlier calculation
  ASSERT_TRUE(CalculateGroupDelay(calc.Circuit, *calc.Results, {true, false}, *delay));
  const TFreqData& v1 = (*delay)[CurveIndex(1, 1)];
  EXPECT_TRUE(std::all_of(v1.Data.begin(), v1.Data.end(), [](double x) { return std::isnan(x); }));
  TScale axis;
  GroupDelayRange(axis, *delay, 1, 1);
  EXPECT_LT(axis.SEnd, 2 * R * C);

  calc.Circuit.InNode = 9;
  EXPECT_FALSE(CalculateGroupDelay(calc.Circuit, *calc.Results, {}, *delay));
  EXPECT_TRUE(std::isnan((*delay)[0].Data[0]));
  EXPECT_TRUE(Measure(calc.Circuit, *calc.Results).front().MaxValue == std::nullopt);
}

// Measurements and the group delay on the sparse solver agree with those on the sweep's own
// solver (the Householder solve at every point) to 1e-9 relative: every quantity of every
// output and variant, on the examples and small filters. A few quantities are known only to the
// rounding of the samples whatever the solver, and are compared as well as they are defined:
// the frequency of a flat maximum (Q = 1 / sqrt 2) and a unity crossing that a gain of 0.99999
// only grazes to 1e-6, the depth of a notch that cancels exactly to 1e-15 absolute. (On the
// largest circuits the sweep's solver itself is off by up to 1e-7: there the solvers are
// compared with the long-double reference, in the sparse solver's tests.)
TEST(Measure, SparseSolverAgreesWithTheSweepsSolver) {
  struct TLoose {
    TMeasuredQuantity Quantity;
    double Relative, Absolute;
  };
  struct TCase {
    std::string Name;
    Calculated Calc;
    std::vector<TLoose> Loose;
  };
  const std::vector<TLoose> flatAndGrazing{{&TMeasurement::MaxFreq, 1e-6, 0},
                                           {&TMeasurement::UnityFreq, 1e-6, 0},
                                           {&TMeasurement::PhaseMargin, 1e-6, 0}};
  std::vector<TCase> cases;
  cases.push_back({"butterworth", CalculateOver(Butterworth(), LogAxis(10, 1e5)), {}});
  cases.push_back({"sallen-key", CalculateOver(test::SallenKeyCircuit({3, 4}), LogAxis(10, 1e5)),
                   flatAndGrazing});
  for (const char* name : {"inverting-amplifier", "rc-ladder3", "rc-lowpass", "rlc-series",
                           "sallen-key-lowpass", "twin-t-notch", "variable-resistor"}) {
    TCircuitData data;
    std::string message;
    const std::string path = std::string(TALLOWMERE_SOURCE_DIR) + "/examples/" + name + ".nwd";
    ASSERT_TRUE(LoadCircuit(path, data, message)) << message;
    std::vector<TLoose> loose;
    if (std::string(name) == "twin-t-notch") loose = {{&TMeasurement::MinValue, 0, 1e-15}};
    cases.push_back({name, CalculateOver(data.Circuit, data.Scales.ScFreq), loose});
  }
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto sparse = Measure(c.Calc.Circuit, *c.Calc.Results);
    auto delay = std::make_unique<TDataMatrix>();
    ASSERT_TRUE(CalculateGroupDelay(c.Calc.Circuit, *c.Calc.Results, {}, *delay));
    std::vector<TMeasurement> householder;
    auto expectedDelay = std::make_unique<TDataMatrix>();
    {
      const TNodalSolver::THouseholderOnly only;
      householder = Measure(c.Calc.Circuit, *c.Calc.Results);
      ASSERT_TRUE(CalculateGroupDelay(c.Calc.Circuit, *c.Calc.Results, {}, *expectedDelay));
    }
    ASSERT_EQ(sparse.size(), householder.size());
    for (std::size_t r = 0; r < sparse.size(); ++r) {
      for (TMeasuredQuantity q : MeasuredQuantities) {
        const auto &a = sparse[r].*q, &b = householder[r].*q;
        ASSERT_EQ(a.has_value(), b.has_value()) << r;
        if (!a) continue;
        double relative = 1e-9, absolute = 0;
        for (const TLoose& l : c.Loose) {
          if (l.Quantity != q) continue;
          relative = l.Relative;
          absolute = l.Absolute;
        }
        EXPECT_NEAR(*a, *b, relative * std::fabs(*b) + absolute) << r;
      }
    }
    for (int v = 0; v <= c.Calc.Circuit.VarCount; ++v) {
      for (int k = 1; k <= c.Calc.Circuit.ONodeCount; ++k) {
        const TFreqArr &a = (*delay)[CurveIndex(v, k)].Data,
                       &b = (*expectedDelay)[CurveIndex(v, k)].Data;
        for (int i = 0; i <= NPkt; ++i) EXPECT_NEAR(a[i], b[i], 1e-9 * std::fabs(b[i])) << i;
      }
    }
  }
}

TEST(MeasureTable, TextsUnitsAndMissingQuantities) {
  TCircuit c = RcLowPass();
  c.VarNdx = 1;
  c.VarValues = {330};
  Calculated calc = CalculateOver(c, LogAxis(10, 1e5));
  const TMeasureTable t =
      MakeMeasureTable(calc.Circuit, calc.Scales, Measure(calc.Circuit, *calc.Results));
  ASSERT_EQ(t.Rows.size(), 2u);
  EXPECT_TRUE(t.Decibels);
  EXPECT_EQ(t.Rows[0].Curve, "Output 1, R1 = 1 k\u03A9");
  EXPECT_EQ(t.Rows[1].Curve, "Output 1, R1 = 330 \u03A9");
  EXPECT_EQ(MeasureCellText(std::nullopt, ','), "\u2014");
  EXPECT_EQ(ValueWithUnit(772.7, "Hz"), "772.7 Hz");
  EXPECT_EQ(ValueWithUnit(2.5e-5, "s"), "25 \u00B5s");
  EXPECT_EQ(MeasureCellText(1591.5494309189535, ','), "1591,549431");
  // As the window shows them: short, prefixed, dB and degrees to a hundredth.
  const TMeasureColumn hz{"cutoff_high_hz", "", false}, dB{"max", "", true};
  EXPECT_EQ(MeasureShownText(hz, 100000.0, ','), "100k");
  EXPECT_EQ(MeasureShownText(hz, -5.880327232e-05, ','), "-58,8\u00B5");
  EXPECT_EQ(MeasureShownText(hz, 1591.5494309189535, '.'), "1.592k");
  EXPECT_EQ(MeasureShownText(dB, -5.880327232e-05, ','), "0,00");
  EXPECT_EQ(MeasureShownText(dB, -3.0103, '.'), "-3.01");
  EXPECT_EQ(MeasureShownText(dB, std::nullopt, '.'), "\u2014");
  // A spread and its linear estimate in the same form in the window; copies keep 6 digits.
  TMeasureSpreadCell spread;
  spread.Min = 1063.59, spread.Max = 1181.7, spread.LinearMin = 1051.3, spread.LinearMax = 1185.47;
  spread.Runs = 1000, spread.Found = 999;
  EXPECT_EQ(MeasureSpreadText(spread, ',', &hz), "1,064k \u2026 1,182k (in 999 of 1000 runs)");
  EXPECT_EQ(MeasureSpreadText(spread, ','), "1063,59 \u2026 1181,7 (in 999 of 1000 runs)");
  EXPECT_EQ(MeasureLinearText(spread, '.', &hz), "linear 1.051k \u2026 1.185k");

  const std::string json = MeasureTableJson(t);
  EXPECT_NE(json.find("\"cutoff_low_hz\": null"), std::string::npos);
  EXPECT_NE(json.find("\"variable_value\": 330,"), std::string::npos);
  const std::string csv = MeasureTableCsv(t);
  EXPECT_EQ(csv.substr(0, csv.find('\n')).find("output,variant,variable_value,lowest_freq_value"),
            0u);
  EXPECT_NE(csv.find("\n1,1,330,"), std::string::npos);
  const std::string tab = MeasureTableTabText(t, ',');
  EXPECT_NE(tab.find("\t\u2014\t"), std::string::npos);
}

// One quantity against the variable value: every variant of the output in the order of the
// values, the fixed value marked, in the unit of its column.
TEST(MeasureTable, QuantityAgainstTheVariableValue) {
  TCircuit c = RcLowPass();
  c.VarNdx = 1;
  c.VarValues = {4.7e3, 330, 2.2e3};
  Calculated calc = CalculateOver(c, LogAxis(10, 1e5));
  const TMeasureTable t =
      MakeMeasureTable(calc.Circuit, calc.Scales, Measure(calc.Circuit, *calc.Results));
  EXPECT_EQ(t.VariablePart, "R1");
  const std::optional<TMeasureByValue> b = MeasureByValue(t, "cutoff_high_hz", 1);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->Part, "R1");
  EXPECT_EQ(b->Column.Key, "cutoff_high_hz");
  EXPECT_EQ(b->Column.Header, "-3 dB above maximum (Hz)");
  ASSERT_EQ(b->Points.size(), 4u);
  const double values[] = {330, 1e3, 2.2e3, 4.7e3};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(b->Points[i].Value, values[i]);
    EXPECT_EQ(b->Points[i].Fixed, values[i] == 1e3);
    // 10 Hz below the corner moves the -3 dB point by (10 / fc)^2.
    const double fc = 1 / (2 * kPi * values[i] * C);
    ExpectRelative(b->Points[i].Quantity, fc * std::sqrt(1 + 2 * (10 / fc) * (10 / fc)), 1e-9);
  }
  EXPECT_TRUE(b->LogValues);
  const std::string csv = MeasureByValueCsv(*b);
  EXPECT_EQ(csv.rfind("variable_value,cutoff_high_hz\n330,482.4", 0), 0u) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
  const std::string tab = MeasureByValueTabText(*b, ',');
  EXPECT_EQ(tab.rfind("R1 (\u03A9)\t-3 dB above maximum (Hz)\n330\t482,4", 0), 0u) << tab;
  // A quantity missing in a variant is an empty cell.
  const std::optional<TMeasureByValue> low = MeasureByValue(t, "cutoff_low_hz", 1);
  ASSERT_TRUE(low.has_value());
  EXPECT_FALSE(low->Points[0].Quantity.has_value());
  EXPECT_NE(MeasureByValueCsv(*low).find("\n330,\n"), std::string::npos);
  EXPECT_NE(MeasureByValueTabText(*low, '.').find("\n330\t\u2014\n"), std::string::npos);

  EXPECT_FALSE(MeasureByValue(t, "nothing", 1).has_value());
  EXPECT_FALSE(MeasureByValue(t, "max", 2).has_value());
  c.VarValues.clear();
  c.VarNdx = 0;
  calc = CalculateOver(c, LogAxis(10, 1e5));
  const TMeasureTable plain =
      MakeMeasureTable(calc.Circuit, calc.Scales, Measure(calc.Circuit, *calc.Results));
  EXPECT_EQ(plain.VariablePart, "");
  EXPECT_FALSE(MeasureByValue(plain, "max", 1).has_value());
}

TEST(MeasureTable, LogarithmicAxisWhereTheValuesSuggestIt) {
  const struct {
    std::vector<double> values;
    bool log;
  } cases[] = {
      {{4.7e3, 6.8e3, 10e3, 15e3}, true},
      {{1e3, 2e3, 4e3, 8e3}, true},
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, false},
      {{1, 2, 3, 4, 5}, false},
      {{1e3, 1.2e3}, false},
      {{1e3, 10e3}, true},
      {{1, 2, 3, 2000}, true},
      {{-1, 5, 10}, false},
      {{0, 1, 10, 100}, false},
      {{}, false},
      {{5}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    EXPECT_EQ(SuggestsLogAxis(c.values), c.log);
  }
}

// The spread beside the fixed value's row: amplitudes in the axis's unit, a note where a
// quantity exists in some runs only, and the band's columns in CSV and JSON only with a band.
TEST(MeasureTable, SpreadOfTheBandBesideTheFixedValue) {
  TCircuit c = RcLowPass();
  c.VarNdx = 1;
  c.VarValues = {330};
  Calculated calc = CalculateOver(c, LogAxis(10, 1e5));
  const std::vector<TMeasurement> m = Measure(calc.Circuit, *calc.Results);
  auto band = std::make_unique<TToleranceBand>();
  band->Outputs = 1;
  TMeasureSpread& spread = band->Spread[1];
  TMeasurement low, high;
  low.MaxValue = 0.1;
  low.UpperCutoff = 150.0;
  high.MaxValue = 1.0;
  high.UpperCutoff = 170.0;
  high.LowerCutoff = 12.5;
  spread.Widen(low);
  spread.Widen(high);
  const TMeasureTable t = MakeMeasureTable(calc.Circuit, calc.Scales, m, band.get());
  ASSERT_TRUE(t.HasSpread);
  ASSERT_EQ(t.Rows.size(), 2u);
  EXPECT_TRUE(t.Rows[1].Spread.empty());  // the variable value has no band
  const std::vector<TMeasureSpreadCell>& cells = t.Rows[0].Spread;
  ASSERT_EQ(cells.size(), MeasuredQuantityCount);  // the columns from H(s) have no band
  EXPECT_EQ(*cells[1].Min, -20.0);                 // maximum: 0.1 ... 1 as dB
  EXPECT_EQ(*cells[1].Max, 0.0);
  EXPECT_EQ(cells[6].Min, 150.0);
  EXPECT_EQ(cells[6].Max, std::max(170.0, *m[0].UpperCutoff));
  EXPECT_EQ(MeasureSpreadText(cells[6], ','), "150 \u2026 170");
  EXPECT_EQ(MeasureSpreadText(cells[5], '.'), "12.5 \u2026 12.5 (in 1 of 2 runs)");
  EXPECT_EQ(MeasureSpreadText(cells[9], '.'), "\u2014");  // never unity gain
  EXPECT_EQ(SpreadCurveText(t.Rows[0]), "Output 1, R1 = 1 k\u03A9 (tolerance band)");

  const std::string text = MeasureTableText(t);
  EXPECT_NE(text.find("  150 \u2026 170\n"), std::string::npos) << text;
  const std::string tab = MeasureTableTabText(t, ',');
  EXPECT_NE(tab.find("\nOutput 1, R1 = 1 k\u03A9 (tolerance band)\t"), std::string::npos);
  const std::string csv = MeasureTableCsv(t);
  const std::string header = csv.substr(0, csv.find('\n'));
  EXPECT_NE(header.find(",high_freq_slope_db_per_decade,band_runs,lowest_freq_value_min,"),
            std::string::npos);
  EXPECT_EQ(header.substr(header.size() - 21), ",gain_margin_db_found");
  EXPECT_NE(csv.find(",150,170,2,"), std::string::npos) << csv;
  // Every line has as many cells as the header.
  for (std::size_t at = 0, next; (next = csv.find('\n', at)) != std::string::npos; at = next + 1)
    EXPECT_EQ(std::count(csv.begin() + at, csv.begin() + next, ','),
              std::count(header.begin(), header.end(), ','));
  const std::string json = MeasureTableJson(t);
  EXPECT_NE(json.find("\"band\": {\"runs\": 2, \"lowest_freq_value\": {"), std::string::npos);
  EXPECT_NE(json.find("\"cutoff_high_hz\": {\"min\": 150, \"max\": 170, \"found\": 2}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"unity_gain_freq_hz\": {\"min\": null, \"max\": null, \"found\": 0}"),
            std::string::npos);

  // Without runs (no tolerances) the spread is the nominal value itself, the one run, found
  // exactly where the value exists.
  band->Spread[1] = {};
  const TMeasureTable collapsed = MakeMeasureTable(calc.Circuit, calc.Scales, m, band.get());
  for (std::size_t i = 0; i < MeasuredQuantityCount; ++i) {
    const TMeasureSpreadCell& cell = collapsed.Rows[0].Spread[i];
    EXPECT_EQ(cell.Min, collapsed.Rows[0].Cells[i]) << i;
    EXPECT_EQ(cell.Max, collapsed.Rows[0].Cells[i]) << i;
    EXPECT_EQ(cell.Runs, 1) << i;
    EXPECT_EQ(cell.Found, collapsed.Rows[0].Cells[i] ? 1 : 0) << i;
  }
  EXPECT_EQ(MeasureSpreadText(collapsed.Rows[0].Spread[6], '.').find("runs"), std::string::npos);
  const std::string nominalJson = MeasureTableJson(collapsed);
  EXPECT_NE(nominalJson.find("\"band\": {\"runs\": 1, "), std::string::npos) << nominalJson;
  EXPECT_NE(
      nominalJson.find("\"unity_gain_freq_hz\": {\"min\": null, \"max\": null, \"found\": 0}"),
      std::string::npos);
  EXPECT_NE(MeasureTableCsv(collapsed).find(",1,"), std::string::npos);

  // Without a band nothing of it shows.
  const TMeasureTable plain = MakeMeasureTable(calc.Circuit, calc.Scales, m);
  EXPECT_FALSE(plain.HasSpread);
  EXPECT_EQ(MeasureTableCsv(plain).find("band_runs"), std::string::npos);
  EXPECT_EQ(MeasureTableJson(plain).find("\"band\""), std::string::npos);
}

}  // namespace
}  // namespace tlm
