// Whole calculations: the RC low pass (one variant) and the largest circuit the model allows
// (25 nodes, 50 components, 20 variants: 20 x 501 solves of a 48 x 48 system), as a random
// mesh and as a ladder. Wall time counts; the variants run side by side.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/rank_one.h"
#include "analysis/sweep.h"
#include "calc/calculator.h"
#include "core/analysis_helpers.h"

namespace {

using namespace tlm;

void RunCalculation(benchmark::State& state, TCircuit circuit) {
  auto results = std::make_unique<TResults>();
  TScales scales;
  test::RecordingReporter reporter;
  for (auto _ : state) {
    const bool done = Calculate(circuit, scales, *results, reporter);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(results->Ampl[0].Data[250]);
  }
  if (!reporter.Messages.empty()) state.SkipWithError(reporter.Messages.front().second.c_str());
}

void BM_RcLowPass(benchmark::State& state) {
  RunCalculation(state, test::MakeCircuit({{ptR, 1, 2, 0, 1000}, {ptC, 2, 0, 0, 1e-6}}, 1, {2}));
}

void BM_WorstCaseMesh(benchmark::State& state) { RunCalculation(state, test::WorstCaseCircuit()); }

void BM_WorstCaseLadder(benchmark::State& state) { RunCalculation(state, test::LadderCircuit()); }

// One variant of the mesh alone: 501 solves on the calling thread.
void BM_WorstCaseMeshOneVariant(benchmark::State& state) {
  TCircuit circuit = test::WorstCaseCircuit();
  circuit.VarValues.clear();
  RunCalculation(state, circuit);
}

// The calculation of one tuning step of a resistor of the mesh that is not the variable one,
// through the calculator, as the window makes it: all 20 variants follow. Arg 0: the steps
// worked out from kept solutions; arg 1: each step a full calculation, for comparison.
void BM_MeshTuningStepCalculation(benchmark::State& state) {
  TCircuitDocument doc;
  TCalculator calc(doc);
  test::RecordingReporter reporter;
  doc.Change("Mesh", chCircuit, [](TCircuitData& d) {
    d.Circuit = test::WorstCaseCircuit();
    return true;
  });
  calc.Calculate(reporter);
  const TCircuit& circuit = doc.Data().Circuit;
  int place = 1;
  while (circuit.Parts[place].Typ != ptR || place == circuit.VarNdx ||
         circuit.Parts[place].KnP == circuit.InNode || circuit.Parts[place].KnN == circuit.InNode)
    ++place;
  const double base = circuit.Parts[place].Value;
  bool up = true;
  bool quick = true;
  for (auto _ : state) {
    doc.Change("Tune", chView, [&](TCircuitData& d) {
      d.Circuit.Parts[place].Value = up ? base * 1.2 : base;
      return true;
    });
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(calc.Step(reporter));
      quick = quick && calc.QuickResults();
    } else {
      benchmark::DoNotOptimize(calc.Calculate(reporter));
    }
    up = !up;
  }
  if (!quick) state.SkipWithError("a step was not quick");
}

// The first step of a gesture: the base solutions and those of the component's column, kept
// for every variant and point (the sparse solver, two right-hand sides on one factorisation).
void BM_MeshTuningPrepare(benchmark::State& state) {
  TCircuit circuit = test::WorstCaseCircuit();
  TScales scales;
  auto results = std::make_unique<TResults>();
  test::RecordingReporter reporter;
  Calculate(circuit, scales, *results, reporter);
  int place = 1;
  while (circuit.Parts[place].Typ != ptR || place == circuit.VarNdx ||
         circuit.Parts[place].KnP == circuit.InNode || circuit.Parts[place].KnN == circuit.InNode)
    ++place;
  TRankOneTuning tuning;
  for (auto _ : state)
    if (!tuning.Prepare(circuit, scales.ScFreq, place)) state.SkipWithError("not prepared");
}

}  // namespace

BENCHMARK(BM_MeshTuningPrepare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshTuningStepCalculation)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RcLowPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WorstCaseMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorstCaseLadder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorstCaseMeshOneVariant)->Unit(benchmark::kMillisecond)->UseRealTime();
