// Values chosen for a target and the sensitivities behind them, on the worst-case circuit (25
// nodes, 50 components) and on a Sallen-Key low pass. The searches have a target of 1 s on two
// cores: run them pinned to two (taskset -c 2,3); they use two threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <thread>

#include "analysis/fit.h"
#include "analysis/measure.h"
#include "analysis/sensitivity.h"
#include "bench_support.h"
#include "core/analysis_helpers.h"

namespace {

using namespace tlm;

using bench::TWorstCase;
using bench::WorstCase;

// The worst case's measurements, which the sensitivities start from.
const std::vector<TMeasurement>& WorstCaseMeasured() {
  static const std::vector<TMeasurement> measured =
      Measure(WorstCase().Circuit, *WorstCase().Results);
  return measured;
}

// The resistors, inductors and capacitors that move the peak of output 2 most, as a user
// would pick them from the sensitivities.
std::vector<int> StrongestParts(int Count) {
  const TWorstCase& w = WorstCase();
  const TSensitivities s = CalculateSensitivities(w.Circuit, w.Results->Freq, WorstCaseMeasured());
  const std::size_t row =
      static_cast<std::size_t>(w.Circuit.VarCount) + 1;  // output 2, fixed value
  const std::vector<double>& d = *s.Rows[row].D[2];
  std::vector<std::size_t> order(d.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return std::fabs(d[a]) > std::fabs(d[b]); });
  std::vector<int> places;
  for (std::size_t i : order) {
    if (s.Params[i].Kind != pkValue || s.Params[i].Place == w.Circuit.VarNdx) continue;
    places.push_back(s.Params[i].Place);
    if (static_cast<int>(places.size()) == Count) break;
  }
  return places;
}

void RunFit(benchmark::State& state, const TCircuit& circuit, const TFitRequest& request) {
  TFitControl control;
  control.Threads = 2;
  for (auto _ : state) {
    std::vector<TFitResult> results;
    std::string message;
    if (FitValues(circuit, TScales{}, request, results, message, control) != foDone)
      state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["combinations"] = static_cast<double>(FitCombinations(circuit, request));
}

// The peak of output 2 (37 Hz, Q 5.4) moved to 40 Hz with a Q of 5.
TFitRequest PeakRequest(int Parts, int PerDecade) {
  TFitRequest r;
  r.Places = StrongestParts(Parts);
  r.Output = 2;
  r.Targets = {{2, 40.0}, {8, 5.0}};
  r.PerDecade = PerDecade;
  return r;
}

void BM_FitWorstCaseTwoE96(benchmark::State& state) {
  RunFit(state, WorstCase().Circuit, PeakRequest(2, 96));
}

void BM_FitWorstCaseThreeE24(benchmark::State& state) {
  RunFit(state, WorstCase().Circuit, PeakRequest(3, 24));
}

// All four passive parts of a unity-gain Sallen-Key low pass (1.1 kHz) in E12 for a corner of
// 2 kHz.
void BM_FitSallenKeyFourE12(benchmark::State& state) {
  TFitRequest r;
  r.Places = {1, 2, 3, 4};
  r.Targets = {{6, 2000.0}};
  r.PerDecade = 12;
  RunFit(state, test::SallenKeyCircuit({4}), r);
}

// Esc in the window's dialog: the time from the cancel flag to the search's return, which the
// window waits for, once a search of three components in E96 (7.2 million combinations) on the
// worst case is under way (its first progress), run from a thread of its own as the window
// runs it.
void BM_FitStopWorstCaseThreeE96(benchmark::State& state) {
  const TFitRequest request = PeakRequest(3, 96);
  for (auto _ : state) {
    std::atomic<bool> cancel{false}, going{false};
    TFitControl control;
    control.Threads = 2;
    control.Cancel = &cancel;
    control.Progress = [&](std::int64_t, std::int64_t, const std::vector<TFitResult>&) {
      going = true;
    };
    std::vector<TFitResult> results;
    std::string message;
    std::thread search(
        [&] { FitValues(WorstCase().Circuit, TScales{}, request, results, message, control); });
    while (!going) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto from = std::chrono::steady_clock::now();
    cancel = true;
    search.join();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
  }
}

// Every measured quantity of the 80 curves of the worst case to every component value.
void BM_SensitivitiesWorstCase(benchmark::State& state) {
  const TWorstCase& w = WorstCase();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        CalculateSensitivities(w.Circuit, w.Results->Freq, WorstCaseMeasured()));
}

}  // namespace

BENCHMARK(BM_FitWorstCaseTwoE96)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitWorstCaseThreeE24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitSallenKeyFourE12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitStopWorstCaseThreeE96)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_SensitivitiesWorstCase)->Unit(benchmark::kMillisecond)->UseRealTime();
