// The sparse solver: its accuracy against the long-double reference beside the sweep's own
// solver, its fallback, and the solves the other computations rely on (several right-hand
// sides, the transpose, the slope, lanes that do not change a point's bits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/nodal_solver.h"
#include "analysis/response.h"
#include "analysis/run_sweep.h"
#include "analysis/sweep.h"
#include "core/analysis_helpers.h"
#include "core/reference_solver.h"
#include "persistence/circuitfile.h"

namespace tlm {
namespace {

using TComplex = std::complex<double>;

struct TNamedCircuit {
  std::string Name;
  TCircuit Circuit;
  TScale Freq;
};

TCircuit Variant(const TCircuit& c, int v) {
  TCircuit out = c;
  if (v > 0) out.Parts[out.VarNdx].Value = out.VarValues[v - 1];
  out.VarValues.clear();
  return out;
}

// Largest error of any free node at a point, relative to the largest node there.
struct TErrors {
  double Sparse = 0.0, Householder = 0.0;
  int Points = 0;  // solved by both
  long Fallbacks = 0;
};

double NormwiseError(const std::vector<TComplex>& x,
                     const std::vector<std::complex<long double>>& r) {
  long double big = 0, err = 0;
  for (std::size_t i = 1; i < r.size(); ++i) {
    big = std::max(big, std::abs(r[i]));
    err = std::max(err, std::abs(std::complex<long double>(x[i].real(), x[i].imag()) - r[i]));
  }
  return big > 0 ? static_cast<double>(err / big) : 0.0;
}

// Every variant at every point of its sweep, solved by both solvers.
TErrors Errors(const TNamedCircuit& nc, bool MustPrepare = true) {
  TErrors out;
  const TCircuit& circuit = nc.Circuit;
  const TNodeOrder order = OrderNodes(circuit);
  const TSweepFrequencies sweep = SweepFrequencies(nc.Freq);
  const int n = order.n;
  auto net = std::make_unique<TNetwork>();
  StampCircuit(Variant(circuit, 0), order, *net);
  TNodalSolver solver;
  const bool prepared = solver.Prepare(circuit, order, *net, sweep.Freq.data(), sweep.Last + 1);
  if (MustPrepare) {
    EXPECT_TRUE(prepared);
  }
  auto work = std::make_unique<TSweepWork>();
  for (int v = 0; v <= static_cast<int>(circuit.VarValues.size()); ++v) {
    const TCircuit c = Variant(circuit, v);
    StampCircuit(c, order, *net);
    solver.Load(*net);
    // The long-double reference is slow: a circuit of many variants is checked at every
    // fifth point, with the points shifted from variant to variant.
    const int stride = circuit.VarValues.size() > 4 ? 5 : 1;
    for (int i = v % stride; i <= sweep.Last; i += stride) {
      const auto reference = ref::PrecisePoint(c, sweep.Freq[i]);
      if (reference.empty()) continue;
      if (!solver.Solve(&sweep.Freq[i], 1)) continue;
      std::vector<TComplex> sparse(n + 1), house(n + 1);
      for (int k = 1; k <= n; ++k) sparse[k] = solver.X(k, 0);
      BuildSystem(*net, sweep.Freq[i], work->M, work->b);
      if (!HouseholderSolve(2 * n, 2 * n, work->M, work->x, work->b, work->d)) continue;
      for (int k = 1; k <= n; ++k) house[k] = {work->x[k], work->x[n + k]};
      out.Sparse = std::max(out.Sparse, NormwiseError(sparse, reference));
      out.Householder = std::max(out.Householder, NormwiseError(house, reference));
      out.Points += stride;
    }
  }
  out.Fallbacks = solver.Fallbacks();
  return out;
}

TNamedCircuit FromFile(const std::string& path) {
  TCircuitData data;
  std::string message;
  EXPECT_TRUE(LoadCircuit(std::string(TALLOWMERE_SOURCE_DIR) + "/" + path, data, message))
      << message;
  return {path, data.Circuit, data.Scales.ScFreq};
}

TNamedCircuit Built(const std::string& name, const TCircuit& c) {
  return {name, c, TScales{}.ScFreq};
}

struct TAccuracyCase {
  TNamedCircuit Circuit;
  double Bound;  // the sparse solution's normwise error against the long-double reference
};

// The bounds are what the sparse solution reaches here, rounded up; the sweep's solver is
// checked to do no better. For the largest circuits the reference's own rounding (a condition
// of about 1e9 times the 1e-19 of long double) is a good part of what is measured.
std::vector<TAccuracyCase> AccuracyCases() {
  using test::MakeCircuit;
  return {
      {FromFile("examples/inverting-amplifier.nwd"), 1e-15},
      {FromFile("examples/mfb-bandpass.nwd"), 2e-15},
      {FromFile("examples/rc-ladder3.nwd"), 2e-15},
      {FromFile("examples/rc-lowpass.nwd"), 1e-15},
      {FromFile("examples/rlc-series.nwd"), 2e-15},
      {FromFile("examples/sallen-key-lowpass.nwd"), 1e-14},
      {FromFile("examples/twin-t-notch.nwd"), 1e-15},
      {FromFile("examples/variable-resistor.nwd"), 2e-15},
      {FromFile("tests/cli/circuits/descending-linear.nwd"), 2e-15},
      {FromFile("tests/cli/circuits/edge-cases.nwd"), 1e-15},
      {FromFile("bench/worst-case.nwd"), 2e-10},
      {Built("worst-case mesh", test::WorstCaseCircuit()), 2e-10},
      {Built("ladder", test::LadderCircuit()), 2e-11},
      {Built("Sallen-Key", test::SallenKeyCircuit({3, 4})), 2e-14},
      {Built("voltage divider", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}}, 1, {2})),
       1e-16},
      {Built("inverting amplifier",
             MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptOP, 0, 2, 3, 1e7, 20}}, 1,
                         {3})),
       1e-15},
      {Built("voltage follower", MakeCircuit({{ptOP, 1, 2, 2, 1e5, 10}}, 1, {2})), 1e-15},
  };
}

TEST(SparseSolverAccuracy, EveryCircuitAgainstTheLongDoubleReference) {
  const std::vector<TAccuracyCase> cases = AccuracyCases();
  // Every circuit file of the examples, the tool's tests and the benchmarks has its bound.
  for (const char* folder : {"examples", "tests/cli/circuits", "bench"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TALLOWMERE_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".nwd") continue;
      const std::string name = std::string(folder) + "/" + entry.path().filename().string();
      EXPECT_TRUE(std::any_of(cases.begin(), cases.end(),
                              [&](const TAccuracyCase& c) { return c.Circuit.Name == name; }))
          << name << " has no bound here";
    }
  }
  for (const TAccuracyCase& c : cases) {
    SCOPED_TRACE(c.Circuit.Name);
    const TErrors e = Errors(c.Circuit);
    EXPECT_GT(e.Points, 0);
    EXPECT_EQ(e.Fallbacks, 0);
    EXPECT_LE(e.Sparse, c.Bound);
    EXPECT_LE(e.Sparse, e.Householder);
  }
}

// Random networks of up to 25 nodes with amplifiers, on log and linear axes: wherever the
// sweep's solver solves a circuit, the sparse one does at least as well.
TEST(SparseSolverAccuracy, RandomCircuits) {
  int compared = 0;
  for (const test::RandomCase& r : test::RandomCheckedCircuits(7, 40)) {
    const TNamedCircuit named{"random " + std::to_string(r.Trial), r.Circuit, r.Scales.ScFreq};
    SCOPED_TRACE(named.Name);
    const TErrors e = Errors(named, false);
    if (e.Points <= NPkt) continue;  // the sweep cannot solve it everywhere either
    ++compared;
    EXPECT_LE(e.Sparse, std::max(e.Householder, 1e-15));
  }
  EXPECT_GT(compared, 30);
}

// A pivot that vanishes between the frequencies the order was chosen at: node 3 (the first
// free node once the input takes the highest place) is a parallel resonance of L 3-0 with
// C 1-3 and C 3-2, so its diagonal entry, the first pivot, passes through 0 at f0 while the
// matrix stays regular. That point falls back to the Householder solve, counted, with its
// result; the points around it stay sparse.
TEST(SparseSolver, SmallPivotFallsBackToTheHouseholderSolve) {
  const TCircuit c = test::MakeCircuit(
      {{ptC, 1, 3, 0, 100e-9}, {ptL, 3, 0, 0, 1e-3}, {ptC, 3, 2, 0, 1e-9}, {ptR, 2, 0, 0, 1e3}}, 1,
      {2});
  const TNodeOrder order = OrderNodes(c);
  auto net = std::make_unique<TNetwork>();
  StampCircuit(c, order, *net);
  TNodalSolver solver;
  const double samples[] = {1000.0, 100000.0};
  ASSERT_TRUE(solver.Prepare(c, order, *net, samples, 2));
  solver.Load(*net);
  const double f0 = 1.0 / (2 * std::numbers::pi * std::sqrt(1e-3 * 101e-9));
  const long before = TNodalSolver::TotalFallbacks();
  const double f[] = {f0 * 0.5, f0, f0 * 2.0};
  for (double fi : f) ASSERT_EQ(solver.Solve(&fi, 1), 1u) << fi;
  EXPECT_EQ(solver.Fallbacks(), 1);
  EXPECT_GE(TNodalSolver::TotalFallbacks() - before, 1);
  // The fallback's value is the Householder solve's, bit for bit.
  solver.Solve(&f0, 1);
  auto work = std::make_unique<TSweepWork>();
  BuildSystem(*net, f0, work->M, work->b);
  ASSERT_TRUE(HouseholderSolve(4, 4, work->M, work->x, work->b, work->d));
  const int out = order.IndexOf(2);
  EXPECT_EQ(solver.X(out, 0), TComplex(work->x[out], work->x[2 + out]));
}

// The worst-case mesh's fixed value, prepared on its sweep.
struct TMeshSolver {
  TCircuit Circuit = Variant(test::WorstCaseCircuit(), 0);
  TNodeOrder Order = OrderNodes(Circuit);
  TSweepFrequencies Sweep = SweepFrequencies(TScales{}.ScFreq);
  std::unique_ptr<TNetwork> Net = std::make_unique<TNetwork>();
  TNodalSolver Solver;
  TMeshSolver() {
    StampCircuit(Circuit, Order, *Net);
    EXPECT_TRUE(Solver.Prepare(Circuit, Order, *Net, Sweep.Freq.data(), NPkt + 1));
    Solver.Load(*Net);
  }
};

// Every lane runs the same operations, whatever the vector width: a point alone, in a full
// group or in a short one gives the same bits, solution and slope alike.
TEST(SparseSolver, LanesDoNotChangeAPointsBits) {
  TMeshSolver m;
  const int lanes = TNodalSolver::Lanes();
  for (int i0 = 0; i0 <= NPkt; i0 += lanes) {
    for (int count : {lanes, 3}) {
      const int n = std::min(count, NPkt + 1 - i0);
      ASSERT_EQ(m.Solver.Solve(&m.Sweep.Freq[i0], n, true), (1u << n) - 1);
      std::vector<TComplex> group, slope;
      for (int l = 0; l < n; ++l) {
        for (int k = 1; k <= m.Order.n; ++k) {
          group.push_back(m.Solver.X(k, l));
          slope.push_back(m.Solver.Slope(k, l));
        }
      }
      for (int l = 0; l < n; ++l) {
        ASSERT_EQ(m.Solver.Solve(&m.Sweep.Freq[i0 + l], 1, true), 1u);
        for (int k = 1; k <= m.Order.n; ++k) {
          ASSERT_EQ(m.Solver.X(k, 0), group[l * m.Order.n + k - 1]) << i0 + l << " " << k;
          ASSERT_EQ(m.Solver.Slope(k, 0), slope[l * m.Order.n + k - 1]) << i0 + l << " " << k;
        }
      }
    }
  }
  EXPECT_EQ(m.Solver.Fallbacks(), 0);
}

// Several right-hand sides at once give what each gives alone; the transposed solve agrees
// with the plain one by c^T (A^-1 b) = (A^-T c)^T b.
TEST(SparseSolver, SeveralRightHandSidesAndTheTranspose) {
  TMeshSolver m;
  const int n = m.Order.n;
  const int lanes = TNodalSolver::Lanes();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  TSparseFactor& factor = m.Solver.Factor();
  for (int i0 : {0, 248, NPkt + 1 - lanes}) {
    ASSERT_EQ(m.Solver.Solve(&m.Sweep.Freq[i0], lanes), (1u << lanes) - 1);
    ASSERT_EQ(m.Solver.SparseLanes(), (1u << lanes) - 1);
    factor.SetColumns(6);
    for (int col = 0; col < 3; ++col) {
      for (int k = 1; k <= n; ++k)
        for (int l = 0; l < lanes; ++l) {
          const TComplex v(u(rng), u(rng));
          factor.Set(col, k, l, v);
          factor.Set(col + 3, k, l, v);
        }
    }
    factor.Solve(0, 3);
    for (int col = 3; col < 6; ++col) factor.Solve(col, 1);
    for (int col = 0; col < 3; ++col)
      for (int k = 1; k <= n; ++k)
        for (int l = 0; l < lanes; ++l) ASSERT_EQ(factor.Get(col, k, l), factor.Get(col + 3, k, l));

    // Column 0: b, then x; column 1: c, then y.
    std::vector<TComplex> b(n + 1), c(n + 1);
    factor.SetColumns(2);
    for (int l = 0; l < lanes; ++l) {
      for (int k = 1; k <= n; ++k) {
        b[k] = {u(rng), u(rng)};
        c[k] = {u(rng), u(rng)};
        factor.Set(0, k, l, b[k]);
        factor.Set(1, k, l, c[k]);
      }
      factor.Solve(0, 1);
      factor.SolveTransposed(1, 1);
      TComplex cx, yb;
      double size = 0;
      for (int k = 1; k <= n; ++k) {
        cx += c[k] * factor.Get(0, k, l);
        yb += factor.Get(1, k, l) * b[k];
        size += std::abs(c[k] * factor.Get(0, k, l));
      }
      EXPECT_LE(std::abs(cx - yb), 1e-12 * size) << i0 << " " << l;
    }
  }
}

// The slope, against the long-double derivative: at least as close as the one the measurements
// used so far (from the Householder factor), and on the scale of |H| / f (a slope near 0 is
// known only that well) within 1e-9.
TEST(SparseSolver, SlopeAgainstTheLongDoubleReference) {
  TMeshSolver m;
  TPointSolver point(m.Circuit, 0);
  ASSERT_TRUE(point.Valid());
  std::vector<TComplex> h, slope;
  double sparse = 0, house = 0;
  for (int i = 0; i <= NPkt; i += 10) {
    const double f = m.Sweep.Freq[i];
    ASSERT_EQ(m.Solver.Solve(&f, 1, true), 1u);
    ASSERT_TRUE(point.Solve(f, h, &slope));
    const auto reference = ref::PreciseSlope(m.Circuit, f);
    const auto value = ref::PrecisePoint(m.Circuit, f);
    ASSERT_FALSE(reference.empty());
    for (int k = 1; k <= m.Circuit.ONodeCount; ++k) {
      const int node = m.Order.IndexOf(m.Circuit.OutNodes[k]);
      const std::complex<long double> r = reference[node];
      const long double scale = std::abs(r) + std::abs(value[node]) / f;
      auto error = [&](TComplex x) {
        return static_cast<double>(std::abs(std::complex<long double>(x.real(), x.imag()) - r) /
                                   scale);
      };
      sparse = std::max(sparse, error(m.Solver.Slope(node, 0)));
      house = std::max(house, error(slope[k]));
    }
  }
  EXPECT_LE(sparse, house);
  EXPECT_LE(sparse, 1e-9);
}

// A network of another circuit does not fit the pattern: its values are not taken, and every
// point is solved by the fallback.
TEST(SparseSolver, NetworkOfAnotherCircuitIsNotLoaded) {
  const TCircuit a =
      test::MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 3, 0, 0, 1e-6}}, 1, {3});
  const TCircuit b =
      test::MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 3, 0, 1e-6}, {ptR, 3, 0, 0, 1e3}}, 1, {3});
  const TNodeOrder order = OrderNodes(a);
  auto na = std::make_unique<TNetwork>(), nb = std::make_unique<TNetwork>();
  StampCircuit(a, order, *na);
  StampCircuit(b, order, *nb);
  TSparsePattern pattern;
  const double f[] = {1000.0};
  ASSERT_TRUE(pattern.Analyse(a, order, *na, f, 1));
  TSparseValues values;
  EXPECT_TRUE(pattern.Load(*na, values));
  EXPECT_FALSE(pattern.Load(*nb, values));
  EXPECT_FALSE(pattern.Analyse(a, order, *nb, f, 1));
}

// Runs of the worst-case mesh with every value deviated by up to 10 %, as the tolerance band
// sweeps them: every amplitude within 1e-9 relative of the long-double reference, and never
// further from it than the sweep's own solver is.
TEST(RunSweeper, MeshRunsAgainstTheLongDoubleReference) {
  const TCircuit nominal = Variant(test::WorstCaseCircuit(), 0);
  const TNodeOrder order = OrderNodes(nominal);
  auto net = std::make_unique<TNetwork>();
  auto work = std::make_unique<TSweepWork>();
  auto swept = std::make_unique<TVariantRun>();
  SweepCircuit(nominal, order, TScales{}.ScFreq, *swept, *net, *work);
  ASSERT_TRUE(swept->Solved);
  const TFreqArr freq = swept->Freq;
  TRunSweeper sweeper(nominal, order, *net, freq);
  auto run = std::make_unique<TVariantRun>();
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> deviation(-0.1, 0.1);
  double sparse = 0, house = 0;
  for (int r = 0; r < 12; ++r) {
    TCircuit c = nominal;
    for (int q = 1; q <= c.PartCount; ++q) c.Parts[q].Value *= 1 + deviation(rng);
    sweeper.Sweep(c, *run);
    ASSERT_TRUE(run->Solved);
    EXPECT_EQ(run->Freq, freq);
    SweepCircuit(c, order, TScales{}.ScFreq, *swept, *net, *work);
    ASSERT_TRUE(swept->Solved);
    for (int i = r % 10; i <= NPkt; i += 10) {
      const auto reference = ref::PrecisePoint(c, freq[i]);
      for (int k = 1; k <= c.ONodeCount; ++k) {
        const long double a = std::abs(reference[order.IndexOf(c.OutNodes[k])]);
        sparse = std::max(sparse, static_cast<double>(std::fabs(run->Ampl[k].Data[i] - a) / a));
        house = std::max(house, static_cast<double>(std::fabs(swept->Ampl[k].Data[i] - a) / a));
      }
    }
  }
  EXPECT_LE(sparse, 1e-9);
  EXPECT_LE(sparse, house);
  EXPECT_EQ(sweeper.Fallbacks(), 0);
}

}  // namespace
}  // namespace tlm
