// The sparse and batched production solver against the plain reference of the same algorithm.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "analysis/sweep.h"
#include "core/analysis_helpers.h"
#include "core/reference_solver.h"

namespace tlm {
namespace {

// Equal values, with +0 and -0 taken as equal; a relative tolerance of 1e-12 is the bound the
// sweep promises, but the same operations in the same order give the same bits.
// Returns whether the reference solved every point; up to its failure the curves must agree.
bool ExpectSameCurves(const TCircuit& circuit, const TScale& scFreq, const TResults& results,
                      int v) {
  const ref::Curves expected = ref::Sweep(circuit, scFreq);
  const int points = static_cast<int>(expected.re.empty() ? 0 : expected.re[0].size());
  for (int i = 0; i < static_cast<int>(expected.freq.size()); ++i)
    EXPECT_EQ(results.Freq[i], expected.freq[i]) << i;
  for (int k = 1; k <= circuit.ONodeCount; ++k) {
    const int c = CurveIndex(v, k);
    for (int i = 0; i < points; ++i) {
      EXPECT_EQ(results.Real[c].Data[i], expected.re[k - 1][i])
          << "v " << v << " k " << k << " i " << i;
      EXPECT_EQ(results.Imag[c].Data[i], expected.im[k - 1][i])
          << "v " << v << " k " << k << " i " << i;
    }
  }
  return expected.solved;
}

void ExpectMatchesReference(TCircuit circuit, const TScales& scales) {
  auto results = std::make_unique<TResults>();
  TScales sc = scales;
  test::RecordingReporter reporter;
  ASSERT_TRUE(Calculate(circuit, sc, *results, reporter));
  TCircuit variant = circuit;
  std::size_t failures = 0;
  for (int v = 0; v <= circuit.VarCount; ++v) {
    if (v > 0) variant.Parts[circuit.VarNdx].Value = circuit.VarValues[v - 1];
    if (!ExpectSameCurves(variant, scales.ScFreq, *results, v)) ++failures;
  }
  EXPECT_EQ(reporter.Messages.size(), failures);
  for (const auto& [kind, text] : reporter.Messages) EXPECT_EQ(kind, ckUnsolvable) << text;
}

TEST(SolverReference, RandomSparseCircuits) {
  for (const test::RandomCase& r : test::RandomCheckedCircuits(7, 40)) {
    SCOPED_TRACE(r.Trial);
    ExpectMatchesReference(r.Circuit, r.Scales);
  }
}

TEST(SolverReference, WorstCaseCircuits) {
  ExpectMatchesReference(test::WorstCaseCircuit(), TScales{});
  ExpectMatchesReference(test::LadderCircuit(), TScales{});
}

// The single solve used where a group of points fails, on the same random systems.
TEST(SolverReference, SingleSolveMatchesReference) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 30; ++trial) {
    const int nodes = std::uniform_int_distribution<int>(2, MaxNode)(rng);
    TCircuit c = test::RandomCircuit(rng, nodes, std::min(MaxParts, 2 * nodes), 1, 1);
    const TNodeOrder order = OrderNodes(c);
    auto net = std::make_unique<TNetwork>();
    StampCircuit(c, order, *net);
    ref::Network rnet;
    ref::OrderNodes(c, rnet);
    ref::Stamp(c, rnet);
    const double f = std::uniform_real_distribution<double>(1.0, 1e5)(rng);
    auto work = std::make_unique<TSweepWork>();
    BuildSystem(*net, f, work->M, work->b);
    auto sys = std::make_unique<ref::System>();
    ref::Build(rnet, f, *sys);
    const int size = 2 * net->n;
    const bool ok = HouseholderSolve(size, size, work->M, work->x, work->b, work->d);
    const bool rok = ref::Householder(size, size, sys->M, sys->x, sys->b, sys->d);
    ASSERT_EQ(ok, rok) << trial;
    if (!ok) continue;
    for (int i = 1; i <= size; ++i) {
      ASSERT_EQ(work->x[i], sys->x[i]) << trial << " " << i;
      ASSERT_EQ(work->d[i], sys->d[i]) << trial << " " << i;
    }
  }
}

}  // namespace
}  // namespace tlm
