/*
 * Sends small circuits through node ordering, stamping, system building and the Householder
 * solver, and compares the complex transfer function with closed-form values. TransferAt chains
 * the steps in the order the data needs: the node order feeds the stamping, the stamped network
 * feeds a real-valued system, and the solution is read back through the same node order. The
 * parameterised cases check that whole path, while the other tests look at single stages: the node
 * permutation, the stamped entries and the solver on plain matrices. Equations and unknowns are
 * counted from 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

#include "analysis/solver.h"
#include "core/analysis_helpers.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using Complex = std::complex<double>;

// H at one output and one frequency through stamping, building and solving; nullopt-like
// failure is reported through solved.
Complex TransferAt(const TCircuit& c, int out, double f, bool* solved = nullptr) {
  const TNodeOrder order = OrderNodes(c);
  auto net = std::make_unique<TNetwork>();
  StampCircuit(c, order, *net);
  TSysMatrix M;
  TSysVector b{}, x{}, d{};
  BuildSystem(*net, f, M, b);
  // The n complex unknowns are solved as 2n real ones: x[1..n] holds the real parts, x[n+1..2n]
  // the imaginary parts.
  const bool ok = HouseholderSolve(2 * net->n, 2 * net->n, M, x, b, d);
  if (solved) *solved = ok;
  // The 0 returned here is also a genuine result of some circuits, so only solved tells the two
  // apart.
  if (!ok) return {};
  // out is a node number of the circuit, but the unknowns follow the permuted order.
  const int u = order.NodeMap[out];
  return {x[u], x[net->n + u]};
}

struct SolverCase {
  const char* name;
  TCircuit circuit;
  int out;
  double f;
  Complex expected;
  double tolerance;  // on the complex difference
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const SolverCase& c, std::ostream* os) { *os << c.name; }

class SolverCaseTest : public ::testing::TestWithParam<SolverCase> {};

TEST_P(SolverCaseTest, TransferFunction) {
  const SolverCase& s = GetParam();
  bool solved = false;
  const Complex h = TransferAt(s.circuit, s.out, s.f, &solved);
  ASSERT_TRUE(solved);
  EXPECT_NEAR(h.real(), s.expected.real(), s.tolerance) << h;
  EXPECT_NEAR(h.imag(), s.expected.imag(), s.tolerance) << h;
}

// Solves H = A * (1 - H) with A = gain / (1 + j f / fg), the output being tied back to the minus
// input. For gain 1e5, fg 20 and f 100 the denominator is 100001 + 5j, so H lies just below 1.
Complex Follower(double gain, double fg, double f) {
  return gain / (1.0 + gain + Complex(0.0, f / fg));
}

// In ParallelInside the two 2e3 resistors act as 1e3, so the output sees 1e3 of 3e3. The RC corner
// 1 / (2 pi * 1e3 * 1e-6) is given with eight digits only, hence the wider tolerance. The
// inverting amplifier still has a gain of about 2e5 at 1 kHz, which moves H from -10 by about 10 *
// 11 / 2e5 = 5.5e-4.
INSTANTIATE_TEST_SUITE_P(
    Circuits, SolverCaseTest,
    ::testing::Values(
        SolverCase{"Divider", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}}, 1, {2}), 2,
                   1e3, 0.5, 1e-14},
        SolverCase{
            "ParallelPair",
            MakeCircuit({{ptR, 1, 2, 0, 2e3}, {ptR, 1, 2, 0, 2e3}, {ptR, 2, 0, 0, 1e3}}, 1, {2}), 2,
            1e3, 0.5, 1e-14},
        SolverCase{"ParallelInside",
                   MakeCircuit({{ptR, 1, 2, 0, 1e3},
                                {ptR, 2, 3, 0, 2e3},
                                {ptR, 3, 2, 0, 2e3},
                                {ptR, 3, 0, 0, 1e3}},
                               1, {3}),
                   3, 1e3, 1.0 / 3.0, 1e-14},
        SolverCase{
            "BothPinsOnOneNode",
            MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptR, 2, 2, 0, 1e3}}, 1, {2}), 2,
            1e3, 0.5, 1e-14},
        SolverCase{"RcLowPassAtCorner",
                   MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2}), 2, 159.15494,
                   Complex(0.5, -0.5), 1e-6},
        SolverCase{"RlHighPassAtCorner",
                   MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptL, 2, 0, 0, 1.0}}, 1, {2}), 2,
                   159.15494309189535, Complex(0.5, 0.5), 1e-12},
        SolverCase{"InvertingAmplifier",
                   MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptOP, 0, 2, 3, 1e7, 20}},
                               1, {3}),
                   3, 1e3, -10.0, 1e-3},
        SolverCase{"Follower", MakeCircuit({{ptOP, 1, 2, 2, 1e5, 20}}, 1, {2}), 2, 100.0,
                   Follower(1e5, 20, 100.0), 1e-14},
        SolverCase{"FollowerAtHighFrequency", MakeCircuit({{ptOP, 1, 2, 2, 1e5, 20}}, 1, {2}), 2,
                   1e6, Follower(1e5, 20, 1e6), 1e-12},
        // Inputs tied together see no difference: the output stays at 0 V.
        SolverCase{"AmplifierInputsOnOneNode",
                   MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptOP, 2, 2, 3, 1e5, 20}},
                               1, {3}),
                   3, 1e3, 0.0, 1e-14},
        SolverCase{"AmplifierInputsOnTheInputNode", MakeCircuit({{ptOP, 1, 1, 2, 1e5, 20}}, 1, {2}),
                   2, 1e3, 0.0, 1e-14},
        SolverCase{"InputIsHighestNode",
                   MakeCircuit({{ptR, 2, 1, 0, 1e3}, {ptR, 1, 0, 0, 3e3}}, 2, {1}), 1, 50.0, 0.75,
                   1e-14},
        SolverCase{"InputInTheMiddle",
                   MakeCircuit({{ptR, 2, 1, 0, 1e3},
                                {ptR, 1, 0, 0, 1e3},
                                {ptR, 2, 3, 0, 1e3},
                                {ptR, 3, 0, 0, 3e3}},
                               2, {3}),
                   3, 50.0, 0.75, 1e-14}),
    [](const auto& p) { return std::string(p.param.name); });

// The input's voltage is known, so it trades places with the highest node 3; the n = 2 unknown
// nodes then fill indices 1 and 2 without a gap.
TEST(OrderNodes, SwapsInputAndHighestNode) {
  const TCircuit c =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptOP, 0, 2, 3, 1e5}}, 1, {3});
  const TNodeOrder order = OrderNodes(c);
  EXPECT_EQ(order.N, 3);
  EXPECT_EQ(order.n, 2);
  EXPECT_EQ(order.NodeMap[0], 0);
  EXPECT_EQ(order.NodeMap[1], 3);
  EXPECT_EQ(order.NodeMap[2], 2);
  EXPECT_EQ(order.NodeMap[3], 1);
}

TEST(OrderNodes, InputAtTheHighestNodeKeepsTheIdentity) {
  const TCircuit c = MakeCircuit({{ptR, 2, 1, 0, 1e3}, {ptR, 1, 0, 0, 1e3}}, 2, {1});
  const TNodeOrder order = OrderNodes(c);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(order.NodeMap[k], k);
}

TEST(Solver, NodeGapFails) {
  const TCircuit c =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 1e3}, {ptR, 4, 0, 0, 1e3}}, 1, {2});
  // Starts as true so that the false can only come from the solver. Node 3 has no component
  // although node 4 does.
  bool solved = true;
  TransferAt(c, 2, 1e3, &solved);
  EXPECT_FALSE(solved);
}

TEST(Stamping, AmplifierRowReplacesTheCurrentBalance) {
  const TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 1e4}, {ptC, 3, 0, 0, 1e-9}, {ptOP, 0, 2, 3, 1e7, 20}}, 1,
      {3});
  const TNodeOrder order = OrderNodes(c);  // input 1 <-> node 3
  auto net = std::make_unique<TNetwork>();
  StampCircuit(c, order, *net);
  ASSERT_EQ(net->n, 2);
  const int out = order.NodeMap[3];
  const int minus = order.NodeMap[2];
  // Output node 3 has index 1. Its resistor and capacitor must leave no trace in this row: the
  // diagonal is 1, not 0.1, and the 1 nF is absent.
  EXPECT_EQ(net->G[out][out], 1.0);
  EXPECT_EQ(net->G[out][minus], 0.0);
  EXPECT_EQ(net->Cm[out][out], 0.0);
  EXPECT_EQ(net->Am[out][minus], 1e7);
  EXPECT_EQ(net->p[out], 1000.0 / 20.0);
  EXPECT_EQ(net->p[minus], 0.0);
  EXPECT_DOUBLE_EQ(net->G[minus][minus], 1.0 + 0.1);  // mS
  EXPECT_DOUBLE_EQ(net->G[minus][out], -0.1);
  // The 1e3 resistor leads to the input node, which is no unknown, so its 1 mS is kept apart in
  // sG.
  EXPECT_DOUBLE_EQ(net->sG[minus], 1.0);
}

TEST(HouseholderSolve, SolvesADenseSystemAndLeastSquares) {
  TSysMatrix M{};
  TSysVector b{}, x{}, d{};
  // The leading 0 rules out a plain elimination that divides by the first diagonal element.
  const double a[3][3] = {{0.0, 2.0, -1.0}, {4.0, -1.0, 3.0}, {-2.0, 5.0, 1.0}};
  const double sol[3] = {1.0, -2.0, 3.0};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      M[r + 1][c + 1] = a[r][c];
      b[r + 1] += a[r][c] * sol[c];
    }
  }
  ASSERT_TRUE(HouseholderSolve(3, 3, M, x, b, d));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i + 1], sol[i], 1e-13);
  // |d| are the column norms at each step; the first is that of the first column.
  EXPECT_NEAR(std::abs(d[1]), std::sqrt(20.0), 1e-14);

  TSysMatrix L{};
  TSysVector lb{}, lx{}, ld{};
  // Two equations for one unknown, x = 1 and x = 3; least squares gives their mean, 2.
  L[1][1] = 1;
  L[2][1] = 1;
  lb[1] = 1;
  lb[2] = 3;
  ASSERT_TRUE(HouseholderSolve(2, 1, L, lx, lb, ld));
  EXPECT_NEAR(lx[1], 2.0, 1e-15);
}

TEST(HouseholderSolve, ZeroColumnFailsAndEmptySystemSucceeds) {
  TSysMatrix M{};
  TSysVector b{}, x{}, d{};
  // A marker: a failed solve must leave x untouched.
  x[1] = 42;
  M[1][1] = 1;
  M[2][1] = 1;  // column 2 stays empty
  b[1] = 1;
  EXPECT_FALSE(HouseholderSolve(2, 2, M, x, b, d));
  EXPECT_EQ(x[1], 42);
  EXPECT_TRUE(HouseholderSolve(0, 0, M, x, b, d));
}

}  // namespace
}  // namespace tlm
