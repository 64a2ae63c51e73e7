// The gains at 0 Hz and beyond the axis from the network's determinants: networks that float
// at 0 Hz, poles and zeros there, every variant, and the factored form of every example and
// test circuit. The textbook sections are among the closed forms of polezero_test.cpp.
#include "analysis/transfer_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/polezero.h"
#include "analysis/solver.h"
#include "core/analysis_helpers.h"
#include "core/circuit_files.h"
#include "env/faults.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// Gains within Tol (relative) of the expected ones; an expected 0 must come out as 0 exactly.
void ExpectLimits(const TTransferLimits& got, const TTransferLimits& want, double tol) {
  EXPECT_EQ(got.HighFreqSlope, want.HighFreqSlope);
  for (auto gain : {&TTransferLimits::DcGain, &TTransferLimits::HighFreqGain}) {
    ASSERT_EQ((got.*gain).has_value(), (want.*gain).has_value());
    if (!(want.*gain)) continue;
    if (*(want.*gain) == 0.0) {
      EXPECT_EQ(*(got.*gain), 0.0);
    } else {
      EXPECT_LE(std::fabs(*(got.*gain) - *(want.*gain)), tol * *(want.*gain))
          << *(got.*gain) << " vs " << *(want.*gain);
    }
  }
}

struct TLimitsCase {
  const char* Name;
  TCircuit Circuit;
  std::vector<TTransferLimits> Outputs;
};

TEST(TransferLimits, NetworksThatFloatOrVanishAgreeWithTheirClosedForms) {
  constexpr double R = 1e3, C = 1e-6;
  const double wg = 2 * std::numbers::pi * 10;
  const TLimitsCase cases[] = {
      // Its node floats at 0 Hz: a capacitive divider at every frequency.
      {"capacitive divider",
       MakeCircuit({{ptC, 1, 2, 0, 1e-9}, {ptC, 2, 0, 0, 3e-9}}, 1, {2}),
       {{0.25, 0.25, 0}}},
      // The inductors make a loop through the source: a pole at 0 that the output cancels.
      {"inductors in series",
       MakeCircuit({{ptL, 1, 2, 0, 1e-3}, {ptL, 2, 0, 0, 3e-3}}, 1, {2}),
       {{0.75, 0.75, 0}}},
      // Nodes 3 and 4 hang on node 2 alone, which only capacitors hold: the three float
      // together at 0 Hz, where the sum of node 2's conductances leaves the network's matrix
      // singular only to rounding. Solving it at 0 Hz gave H(0) = 0; the amplifier behind
      // them gives A0 / 4 / (1 + s/ωg).
      {"floating resistors",
       MakeCircuit({{ptC, 1, 2, 0, C},
                    {ptC, 2, 0, 0, 3 * C},
                    {ptR, 2, 3, 0, R},
                    {ptR, 2, 4, 0, 3.3 * R},
                    {ptOP, 2, 0, 5, 1e5, 10},
                    {ptR, 5, 0, 0, R}},
                   1, {2, 5}),
       {{0.25, 0.25, 0}, {25e3, 0.0, -20}}},
      // (RC s)^2 / ((RC s)^2 + 3 RC s + 1): a double zero at 0 Hz.
      {"second-order high pass",
       MakeCircuit({{ptC, 1, 2, 0, C}, {ptR, 2, 0, 0, R}, {ptC, 2, 3, 0, C}, {ptR, 3, 0, 0, R}}, 1,
                   {3}),
       {{0.0, 1.0, 0}}},
      // Gain 1 with its output at its own + input: H = −ωg / s, a pole at 0 and no DC gain.
      {"integrating amplifier", MakeCircuit({{ptOP, 2, 1, 2, 1.0, 10}}, 1, {2}), {{{}, 0.0, -20}}},
      // Node 3 hangs on nothing but ground: H = 0 at every frequency.
      {"unconnected output",
       MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 0, 0, C}, {ptR, 3, 0, 0, R}}, 1, {2, 3}),
       {{1.0, 0.0, -20}, {0.0, 0.0, 0}}},
  };
  for (const TLimitsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto limits = VariantLimits(c.Circuit, 0);
    ASSERT_TRUE(limits.has_value());
    ASSERT_EQ(limits->size(), c.Outputs.size());
    for (std::size_t k = 0; k < c.Outputs.size(); ++k)
      ExpectLimits((*limits)[k], c.Outputs[k], 1e-12);
  }
  // The integrator's pole at 0, as the factored form has it.
  EXPECT_EQ(VariantTransfer(cases[4].Circuit, 0).Poles, (std::vector<TRoot>{{0.0, 0.0}}));
  EXPECT_LE(std::fabs(VariantTransfer(cases[4].Circuit, 0).Outputs[0].K + wg), 1e-12 * wg);
}

TEST(TransferLimits, EveryVariantHasItsOwnAndFaultsAreTheSweeps) {
  // R1 (variable) from the input to node 2, R2 and C from node 2 to ground.
  TCircuit c =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptR, 2, 0, 0, 2e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2});
  c.VarNdx = 1;
  c.VarValues = {330, 4700};
  const double r1[] = {1e3, 330, 4700};
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    const auto limits = VariantLimits(c, v);
    ASSERT_TRUE(limits.has_value());
    ExpectLimits(limits->at(0), {2e3 / (r1[v] + 2e3), 0.0, -20}, 1e-14);
  }
  EXPECT_THROW(VariantLimits(c, 3), EInternalFault);
  c.VarValues = {330, 0.0};
  try {
    VariantLimits(c, 2);
    ADD_FAILURE() << "no fault";
  } catch (const EArithmeticFault& fault) {
    EXPECT_EQ(fault.Kind(), fkDivByZero);
    EXPECT_EQ(fault.Place().Part, "R1");
  }
}

// The limits as the factored form gives them: k and the degrees, and H(0) from the roots.
TTransferLimits FactoredLimits(const TVariantTransfer& t, int k) {
  const TOutputTransfer& o = t.Outputs[k];
  if (o.K == 0.0) return {0.0, 0.0, 0};
  const std::vector<TRoot> poles = OutputPoles(t, k);
  TTransferLimits l;
  const int degree = static_cast<int>(o.Zeros.size()) - static_cast<int>(poles.size());
  l.HighFreqSlope = 20 * degree;
  if (degree <= 0) l.HighFreqGain = degree < 0 ? 0.0 : std::fabs(o.K);
  auto atOrigin = [](const std::vector<TRoot>& roots) {
    return std::count(roots.begin(), roots.end(), TRoot{0.0, 0.0});
  };
  // Roots at the origin cancel: only one of the two lists can hold any.
  if (atOrigin(o.Zeros) > 0) l.DcGain = 0.0;
  if (atOrigin(o.Zeros) == 0 && atOrigin(poles) == 0)
    l.DcGain = std::abs(EvaluateTransfer(t, k, 0.0));
  return l;
}

// The factored form agrees with the sweep within 1e-9 (1e-7 with amplifiers); its DC gain is
// a product over every root, which the larger circuits round to a few 1e-9.
TEST(TransferLimits, AgreeWithTheFactoredFormOfEveryExampleAndTestCircuit) {
  std::vector<std::pair<std::string, TCircuit>> circuits;
  for (const test::TCircuitFile& file : test::ExampleAndTestCircuitFiles())
    circuits.emplace_back(file.Name, file.Data.Circuit);
  circuits.emplace_back("Sallen-Key", test::SallenKeyCircuit({2, 3, 4}));
  circuits.emplace_back("ladder", test::LadderCircuit());
  circuits.emplace_back("mesh", test::WorstCaseCircuit());
  for (const auto& [name, circuit] : circuits) {
    SCOPED_TRACE(name);
    bool amplifiers = false;
    for (int q = 1; q <= circuit.PartCount; ++q) amplifiers |= circuit.Parts[q].Typ == ptOP;
    for (const TVariantTransfer& t : CircuitTransfer(circuit)) {
      SCOPED_TRACE(t.Variant);
      const auto limits = VariantLimits(circuit, t.Variant);
      ASSERT_EQ(limits.has_value(), t.Solved);
      if (!limits) continue;
      for (std::size_t k = 0; k < limits->size(); ++k)
        ExpectLimits((*limits)[k], FactoredLimits(t, static_cast<int>(k)),
                     amplifiers ? 1e-7 : 1e-8);
    }
  }
}

}  // namespace
}  // namespace tlm
