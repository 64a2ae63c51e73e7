// Values chosen for a target: the search's results against a brute-force search of the same
// combinations (by closed forms where there are some, by the program's own measurements
// otherwise), the error as defined, refusals, cancelling and the threads.
#include "analysis/fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "analysis/measure.h"
#include "analysis/measure_table.h"
#include "core/analysis_helpers.h"

namespace tlm {
namespace {

using test::MakeCircuit;

constexpr double kPi = std::numbers::pi;

// Quantities by their keys.
int Q(const char* key) { return QuantityOfKey(key); }

TScales LogAxis(double from, double to) {
  TScales s;
  s.ScFreq = {true, scLog, from, to};
  return s;
}

// Every combination of the request, by the achieved values Achieve gives it, ranked as the
// search ranks: by error, ties by the distance from the present values.
std::vector<TFitResult> BruteForce(
    const TCircuit& circuit, const TFitRequest& request,
    const std::function<std::vector<double>(const TCircuit&)>& Achieve, bool decibels) {
  std::vector<std::vector<double>> values;
  for (int place : request.Places) values.push_back(FitCandidates(circuit, place, request));
  struct TScored {
    TFitResult Result;
    double Distance;
  };
  std::vector<TScored> all;
  std::vector<std::size_t> pick(values.size(), 0);
  for (bool more = true; more;) {
    TCircuit c = circuit;
    TScored s{{}, 0};
    for (std::size_t j = 0; j < values.size(); ++j) {
      const double v = values[j][pick[j]];
      s.Distance += std::fabs(std::log(v / circuit.Parts[request.Places[j]].Value));
      c.Parts[request.Places[j]].Value = v;
      s.Result.Values.push_back(v);
    }
    s.Result.Achieved = Achieve(c);
    s.Result.Error = FitError(request.Targets, s.Result.Achieved, decibels);
    if (s.Result.Error < INFINITY) all.push_back(s);
    more = false;
    for (std::size_t j = values.size(); j-- > 0;) {
      if (++pick[j] < values[j].size()) {
        more = true;
        break;
      }
      pick[j] = 0;
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const TScored& a, const TScored& b) {
    if (std::fabs(a.Result.Error - b.Result.Error) > FitTieTolerance)
      return a.Result.Error < b.Result.Error;
    return a.Distance < b.Distance;
  });
  std::vector<TFitResult> best;
  for (std::size_t i = 0; i < all.size() && i < static_cast<std::size_t>(request.Top); ++i)
    best.push_back(all[i].Result);
  return best;
}

// The program's own measurement of the fixed value.
std::vector<double> Measured(const TCircuit& circuit, const TScales& scales,
                             const TFitRequest& request) {
  TCircuit c = circuit;
  c.VarValues.clear();
  c.VarNdx = 0;
  TScales s = scales;
  auto results = std::make_unique<TResults>();
  test::RecordingReporter reporter;
  EXPECT_TRUE(Calculate(c, s, *results, reporter));
  const TMeasurement m = Measure(c, *results)[request.Output - 1];
  std::vector<double> out;
  for (const TFitTarget& t : request.Targets)
    out.push_back(InColumnUnit(t.Quantity, m.*MeasuredQuantities[t.Quantity], s.ScAmpl.Mode == scdB)
                      .value_or(NAN));
  return out;
}

void ExpectSameResults(const std::vector<TFitResult>& got, const std::vector<TFitResult>& want,
                       double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("result " + std::to_string(i));
    EXPECT_EQ(got[i].Values, want[i].Values);
    ASSERT_EQ(got[i].Achieved.size(), want[i].Achieved.size());
    for (std::size_t t = 0; t < got[i].Achieved.size(); ++t)
      EXPECT_NEAR(got[i].Achieved[t] / want[i].Achieved[t], 1, tolerance);
    EXPECT_NEAR(got[i].Error, want[i].Error, tolerance);
  }
}

std::vector<TFitResult> Fit(const TCircuit& circuit, const TScales& scales,
                            const TFitRequest& request, unsigned threads = 0) {
  std::vector<TFitResult> results;
  std::string message;
  TFitControl control;
  control.Threads = threads;
  EXPECT_EQ(FitValues(circuit, scales, request, results, message, control), foDone) << message;
  return results;
}

TFitRequest Request(std::vector<int> places, std::vector<TFitTarget> targets, int perDecade) {
  TFitRequest r;
  r.Places = std::move(places);
  r.Targets = std::move(targets);
  r.PerDecade = perDecade;
  return r;
}

// Low passes of first order with their closed forms: |H| depends on f tau alone, and the
// corner relative to |H| at the axis's lowest frequency f0 is sqrt(1 + 2 (f0 tau')^2) / tau',
// tau' = 2 pi tau.
TEST(Fit, FirstOrderLowPassesAgreeWithTheirClosedForms) {
  const TScales scales = LogAxis(10, 1e5);
  auto corner = [](double tau) {
    const double t = 2 * kPi * tau;
    return std::sqrt(1 + 2 * (10 * t) * (10 * t)) / t;
  };
  struct Case {
    const char* Name;
    TCircuit Circuit;
    std::function<double(const TCircuit&)> Tau;
  } cases[] = {
      {"RC", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 100e-9}}, 1, {2}),
       [](const TCircuit& c) { return c.Parts[1].Value * c.Parts[2].Value; }},
      {"RL", MakeCircuit({{ptL, 1, 2, 0, 0.1}, {ptR, 2, 0, 0, 1e3}}, 1, {2}),
       [](const TCircuit& c) { return c.Parts[1].Value / c.Parts[2].Value; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    const TFitRequest r = Request({1, 2}, {{Q("cutoff_high_hz"), 1234.0}}, 24);
    const auto want = BruteForce(
        k.Circuit, r, [&](const TCircuit& c) { return std::vector<double>{corner(k.Tau(c))}; },
        true);
    ExpectSameResults(Fit(k.Circuit, scales, r), want, 1e-9);
  }
}

// A series L, C, R band pass (output across R): its peak at 1 / (2 pi sqrt(LC)) and its Q of
// sqrt(L / C) / R exactly, for two targets at once.
TEST(Fit, SeriesRlcBandPassAgreesWithItsClosedForms) {
  const TCircuit c =
      MakeCircuit({{ptL, 1, 2, 0, 0.01}, {ptC, 2, 3, 0, 2.2e-6}, {ptR, 3, 0, 0, 68}}, 1, {3});
  const TFitRequest r = Request({1, 2}, {{Q("max_freq_hz"), 1500.0}, {Q("q"), 1.3}}, 12);
  const auto want = BruteForce(
      c, r,
      [](const TCircuit& x) {
        const double l = x.Parts[1].Value, cap = x.Parts[2].Value, res = x.Parts[3].Value;
        return std::vector<double>{1 / (2 * kPi * std::sqrt(l * cap)), std::sqrt(l / cap) / res};
      },
      true);
  ExpectSameResults(Fit(c, LogAxis(1, 1e6), r), want, 1e-8);
}

// Where no closed form is at hand, the program's own measurements of every combination: the
// Sallen-Key's corner and peak, a dB target on its maximum, and the margins of a loop gain,
// which the search cannot bound from amplitudes and so measures fully.
TEST(Fit, OtherCircuitsAgreeWithTheirMeasurements) {
  const TCircuit chain = MakeCircuit({{ptR, 1, 0, 0, 1e3},
                                      {ptR, 1, 2, 0, 1e3},
                                      {ptC, 2, 0, 0, 1e-6},
                                      {ptOP, 2, 0, 3, 10, 100},
                                      {ptR, 3, 4, 0, 1e3},
                                      {ptC, 4, 0, 0, 1e-7},
                                      {ptOP, 4, 0, 5, 10, 100}},
                                     1, {5});
  struct Case {
    const char* Name;
    TCircuit Circuit;
    TFitRequest Request;
  } cases[] = {
      {"Sallen-Key corner", test::SallenKeyCircuit({4}),
       Request({1, 3, 4}, {{Q("cutoff_high_hz"), 1800.0}}, 6)},
      {"Sallen-Key peak in dB", test::SallenKeyCircuit({4}),
       Request({3, 4}, {{Q("max"), 3.0}, {Q("max_freq_hz"), 700.0}}, 12)},
      {"margins", chain,
       Request({3, 6}, {{Q("phase_margin_deg"), 45.0}, {Q("gain_margin_db"), 10.0}}, 12)},
  };
  const TScales scales = LogAxis(10, 1e5);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    const auto want = BruteForce(
        k.Circuit, k.Request, [&](const TCircuit& c) { return Measured(c, scales, k.Request); },
        true);
    ASSERT_FALSE(want.empty());
    ExpectSameResults(Fit(k.Circuit, scales, k.Request), want, 1e-12);
  }
}

// The error: |ln(achieved / target)| for frequencies, ratios and the quality factor,
// |achieved - target| for dB and degrees; amplitudes follow the amplitude axis.
TEST(Fit, ErrorFollowsTheDefinition) {
  const std::vector<TFitTarget> t = {
      {Q("cutoff_high_hz"), 1000.0}, {Q("q"), 0.5}, {Q("phase_margin_deg"), 60.0}, {Q("max"), 2.0}};
  EXPECT_DOUBLE_EQ(FitError(t, {1100, 0.25, 55, 1.0}, false),
                   std::log(1.1) + std::log(2.0) + 5 + std::log(2.0));
  EXPECT_DOUBLE_EQ(FitError(t, {900, 1.0, 61, 3.5}, true),
                   std::log(1000.0 / 900) + std::log(2.0) + 1 + 1.5);
  EXPECT_EQ(FitError(t, {1100, NAN, 55, 1.0}, false), INFINITY);
  EXPECT_EQ(FitError(t, {1100, 0.5, 55, 0.0}, false), INFINITY);
  EXPECT_DOUBLE_EQ(FitError(t, {1100, 0.5, 55, -3.0}, true), std::log(1.1) + 5 + 5);
}

TEST(Fit, RefusedRequests) {
  const TCircuit c = test::SallenKeyCircuit({4});
  const TScales scales;
  struct Case {
    const char* Name;
    std::function<void(TFitRequest&)> Change;
    const char* Says;
  } cases[] = {
      {"no component", [](TFitRequest& r) { r.Places.clear(); }, "Choose one to 4"},
      {"five",
       [](TFitRequest& r) {
         r.Places = {1, 2, 3, 4, 1};
       },
       "Choose one to 4"},
      {"amplifier", [](TFitRequest& r) { r.Places = {5}; }, "OP1 is an amplifier"},
      {"twice",
       [](TFitRequest& r) {
         r.Places = {1, 1};
       },
       "R1 is chosen twice"},
      {"no target", [](TFitRequest& r) { r.Targets.clear(); }, "at least one target"},
      {"zero frequency",
       [](TFitRequest& r) {
         r.Targets = {{Q("max_freq_hz"), 0.0}};
       },
       "must be above 0"},
      {"output", [](TFitRequest& r) { r.Output = 2; }, "no output 2"},
      {"series", [](TFitRequest& r) { r.PerDecade = 10; }, "E6, E12"},
      {"range", [](TFitRequest& r) { r.Decades = 0.5; }, "at least one decade"},
      {"too many",
       [](TFitRequest& r) {
         r.Places = {1, 2, 3, 4};
         r.PerDecade = 192;
       },
       "combinations are more than"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TFitRequest r = Request({1}, {{Q("cutoff_high_hz"), 1000.0}}, 12);
    k.Change(r);
    EXPECT_NE(CheckFitRequest(c, scales, r).find(k.Says), std::string::npos)
        << CheckFitRequest(c, scales, r);
    std::vector<TFitResult> results = {TFitResult{{1.0}, {2.0}, 3.0}};
    std::string message;
    EXPECT_EQ(FitValues(c, scales, r, results, message), foFailed);
    EXPECT_EQ(results.size(), 1u);  // as it was
  }
  // A network that cannot be solved is named as a calculation names it.
  TCircuit gap = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}, {ptR, 3, 4, 0, 1e3}, {ptR, 4, 0, 0, 1e3}}, 1,
      {2});
  gap.Parts[3].KnP = 4;  // node 3 is left without a component
  std::vector<TFitResult> results;
  std::string message;
  EXPECT_EQ(
      FitValues(gap, scales, Request({1}, {{Q("cutoff_high_hz"), 1000.0}}, 12), results, message),
      foFailed);
  EXPECT_NE(message.find("Error in calculation!"), std::string::npos) << message;
}

// Esc stops the search and leaves the results; progress comes on the calling thread with the
// best so far; the threads do not change the outcome.
TEST(Fit, ProgressCancelAndThreads) {
  const TCircuit c = test::SallenKeyCircuit({4});
  const TFitRequest r = Request({1, 2, 3, 4}, {{Q("cutoff_high_hz"), 2000.0}}, 6);
  const std::vector<TFitResult> one = Fit(c, TScales{}, r, 1);
  EXPECT_EQ(Fit(c, TScales{}, r, 3), one);
  EXPECT_EQ(one.size(), 10u);

  std::atomic<bool> cancel{false};
  TFitControl control;
  control.Cancel = &cancel;
  std::int64_t last = -1, total = 0;
  control.Progress = [&](std::int64_t done, std::int64_t all, const std::vector<TFitResult>&) {
    EXPECT_GE(done, last);
    last = done;
    total = all;
  };
  std::vector<TFitResult> results;
  std::string message;
  ASSERT_EQ(FitValues(c, TScales{}, r, results, message, control), foDone);
  EXPECT_EQ(last, FitCombinations(c, r));
  EXPECT_EQ(total, last);
  EXPECT_EQ(results, one);

  control.Progress = [&](std::int64_t, std::int64_t, const std::vector<TFitResult>&) {
    cancel = true;
  };
  control.Threads = 1;
  results = {TFitResult{{1.0}, {2.0}, 3.0}};
  cancel = true;
  EXPECT_EQ(FitValues(c, TScales{}, r, results, message, control), foCancelled);
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
}  // namespace tlm
