// The solvers on the largest circuit the model allows (25 nodes, 50 components, 20 variants):
// the sparse LU beside the sweep's batched Householder solve, per frequency point and variant on
// the calling thread. "per_point" is the time of one point of one variant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "analysis/batch_solver.h"
#include "analysis/nodal_solver.h"
#include "analysis/sweep.h"
#include "core/analysis_helpers.h"

namespace {

using namespace tlm;

struct TMesh {
  TCircuit Circuit = test::WorstCaseCircuit();
  TNodeOrder Order = OrderNodes(Circuit);
  TSweepFrequencies Sweep = SweepFrequencies(TScales{}.ScFreq);
  std::vector<std::unique_ptr<TNetwork>> Nets;  // one per variant
  TMesh() {
    for (int v = 0; v <= static_cast<int>(Circuit.VarValues.size()); ++v) {
      TCircuit c = Circuit;
      if (v > 0) c.Parts[c.VarNdx].Value = c.VarValues[v - 1];
      Nets.push_back(std::make_unique<TNetwork>());
      StampCircuit(c, Order, *Nets.back());
    }
  }
};

const TMesh& Mesh() {
  static const TMesh mesh;
  return mesh;
}

void PerPoint(benchmark::State& state) {
  const double points = static_cast<double>(Mesh().Nets.size()) * (NPkt + 1);
  state.counters["per_point"] = benchmark::Counter(
      points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every variant's 501 points through the factorisation and one solve, lanes at a time; the
// pattern is worked out once, as for a circuit.
void BM_SparseSolveMesh(benchmark::State& state) {
  const TMesh& mesh = Mesh();
  TSparsePattern pattern;
  if (!pattern.Analyse(mesh.Circuit, mesh.Order, *mesh.Nets[0], mesh.Sweep.Freq.data(), NPkt + 1))
    state.SkipWithError("no order");
  TSparseFactor factor;
  TSparseValues values;
  const int lanes = TSparseFactor::Lanes();
  unsigned failed = 0;
  double sink = 0;
  for (auto _ : state) {
    for (const auto& net : mesh.Nets) {
      pattern.Load(*net, values);
      for (int i0 = 0; i0 <= NPkt; i0 += lanes) {
        const int count = std::min(lanes, NPkt + 1 - i0);
        const unsigned ok = factor.Factor(pattern, values, &mesh.Sweep.Freq[i0], count);
        failed += count - std::popcount(ok);
        factor.SetInput(0);
        factor.Solve(0, 1);
        sink += factor.Get(0, 2, 0).real();
      }
    }
  }
  benchmark::DoNotOptimize(sink);
  PerPoint(state);
  state.counters["failed"] = failed;
  state.counters["updates"] = pattern.Updates();
  state.counters["multipliers"] = pattern.Multipliers();
  state.counters["solve_ops"] = pattern.SolveOperations();
}

// The same through the solver with its fallback, as the band and the measurements use it.
void BM_NodalSolverMesh(benchmark::State& state) {
  const TMesh& mesh = Mesh();
  TNodalSolver solver;
  solver.Prepare(mesh.Circuit, mesh.Order, *mesh.Nets[0], mesh.Sweep.Freq.data(), NPkt + 1);
  const int lanes = TNodalSolver::Lanes();
  double sink = 0;
  for (auto _ : state) {
    for (const auto& net : mesh.Nets) {
      solver.Load(*net);
      for (int i0 = 0; i0 <= NPkt; i0 += lanes) {
        solver.Solve(&mesh.Sweep.Freq[i0], std::min(lanes, NPkt + 1 - i0), state.range(0) != 0);
        sink += solver.X(2, 0).real();
      }
    }
  }
  benchmark::DoNotOptimize(sink);
  PerPoint(state);
  state.counters["fallbacks"] = static_cast<double>(solver.Fallbacks());
}

// The sweep's own solver on the same points.
void BM_HouseholderBatchMesh(benchmark::State& state) {
  const TMesh& mesh = Mesh();
  auto plan = std::make_unique<TBatchPlan>();
  auto work = std::make_unique_for_overwrite<TBatchWork>();
  const int lanes = BatchLanes();
  double sink = 0;
  for (auto _ : state) {
    for (const auto& net : mesh.Nets) {
      PlanBatch(*net, *plan);
      for (int i0 = 0; i0 <= NPkt; i0 += lanes) {
        double f[MaxBatchLanes];
        for (int l = 0; l < lanes; ++l) f[l] = mesh.Sweep.Freq[std::min(i0 + l, NPkt)];
        SolveBatch(*net, *plan, f, *work);
        sink += work->X(2, 0);
      }
    }
  }
  benchmark::DoNotOptimize(sink);
  PerPoint(state);
}

// Working out the order and the fill, once per circuit.
void BM_SparseAnalyseMesh(benchmark::State& state) {
  const TMesh& mesh = Mesh();
  TSparsePattern pattern;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        pattern.Analyse(mesh.Circuit, mesh.Order, *mesh.Nets[0], mesh.Sweep.Freq.data(), NPkt + 1));
}

}  // namespace

BENCHMARK(BM_SparseSolveMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodalSolverMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseholderBatchMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SparseAnalyseMesh)->Unit(benchmark::kMicrosecond);
