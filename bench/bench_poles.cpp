// What the poles and zeros cost: the worst case (25 nodes, 50 components, 3 amplifiers, 4
// outputs, 20 variants) as `tallowmere-cli poles` computes it, with a target of 50 ms on two
// cores, and one variant of it, as a tuning step would recompute it; beside it the gains at
// 0 Hz and beyond the axis of that variant, which need no eigenvalues.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/polezero.h"
#include "analysis/transfer_limits.h"
#include "core/analysis_helpers.h"
#include "persistence/circuitfile.h"

namespace {

using namespace tlm;

// The worst case of the benchmarks' folder, read as the tool reads it.
const TCircuit& WorstCaseFile() {
  static const TCircuit circuit = [] {
    TCircuitData data;
    std::string message;
    if (!LoadCircuit(TALLOWMERE_SOURCE_DIR "/bench/worst-case.nwd", data, message))
      throw std::runtime_error(message);
    return data.Circuit;
  }();
  return circuit;
}

void BM_PolesWorstCase(benchmark::State& state) {
  const TCircuit& c = WorstCaseFile();
  for (auto _ : state) benchmark::DoNotOptimize(CircuitTransfer(c));
}

void BM_PolesWorstCaseOneVariant(benchmark::State& state) {
  const TCircuit& c = WorstCaseFile();
  for (auto _ : state) benchmark::DoNotOptimize(VariantTransfer(c, 0));
}

// The gains at 0 Hz and beyond the axis of the same variant, as the measurements take them.
void BM_LimitsWorstCaseOneVariant(benchmark::State& state) {
  const TCircuit& c = WorstCaseFile();
  for (auto _ : state) benchmark::DoNotOptimize(VariantLimits(c, 0));
}

// The random mesh and the 24-section ladder of the sweep's benchmarks.
void BM_PolesMesh(benchmark::State& state) {
  const TCircuit c = test::WorstCaseCircuit();
  for (auto _ : state) benchmark::DoNotOptimize(CircuitTransfer(c));
}

void BM_PolesLadder(benchmark::State& state) {
  const TCircuit c = test::LadderCircuit();
  for (auto _ : state) benchmark::DoNotOptimize(CircuitTransfer(c));
}

void BM_PolesSallenKey(benchmark::State& state) {
  const TCircuit c = test::SallenKeyCircuit({4});
  for (auto _ : state) benchmark::DoNotOptimize(VariantTransfer(c, 0));
}

}  // namespace

BENCHMARK(BM_PolesWorstCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolesWorstCaseOneVariant)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LimitsWorstCaseOneVariant)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolesMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolesLadder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolesSallenKey)->Unit(benchmark::kMicrosecond)->UseRealTime();
