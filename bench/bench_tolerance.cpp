// Tolerance bands: 1,000 Monte Carlo runs of the largest circuit (25 nodes, 50 components)
// and of a typical filter, on every core and on one. Wall time counts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "analysis/tolerance.h"
#include "core/analysis_helpers.h"

namespace {

using namespace tlm;

void RunBand(benchmark::State& state, const TCircuit& circuit, TToleranceMethod method,
             unsigned threads) {
  TToleranceSettings settings;
  settings.Method = method;
  settings.Runs = 1000;
  TToleranceControl control;
  control.Threads = threads;
  auto band = std::make_unique<TToleranceBand>();
  std::string message;
  for (auto _ : state) {
    const TBandOutcome outcome =
        CalculateBand(circuit, TScales{}, settings, *band, message, control);
    if (outcome != boDone) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(band->Out[1].AmplMax[250]);
  }
  state.counters["runs"] = band->Runs;
}

void BM_WorstCaseMeshMonteCarlo(benchmark::State& state) {
  RunBand(state, test::WorstCaseCircuit(), tmMonteCarlo, 0);
}

void BM_SallenKeyMonteCarlo(benchmark::State& state) {
  RunBand(state, test::SallenKeyCircuit({4}), tmMonteCarlo, 0);
}

void BM_SallenKeyMonteCarloOneThread(benchmark::State& state) {
  RunBand(state, test::SallenKeyCircuit({4}), tmMonteCarlo, 1);
}

// 4 toleranced components (the amplifier's gain has none): 16 corners.
void BM_SallenKeyWorstCase(benchmark::State& state) {
  RunBand(state, test::SallenKeyCircuit({4}), tmWorstCase, 0);
}

}  // namespace

BENCHMARK(BM_WorstCaseMeshMonteCarlo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SallenKeyMonteCarlo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SallenKeyMonteCarloOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SallenKeyWorstCase)->Unit(benchmark::kMillisecond)->UseRealTime();
