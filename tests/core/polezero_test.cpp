// The poles, zeros and gains of textbook circuits against their closed forms, and the factored
// form against the sweep of every example and test circuit.
#include "analysis/polezero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/transfer_limits.h"
#include "core/analysis_helpers.h"
#include "core/circuit_files.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using Cx = std::complex<double>;
constexpr double kPi = std::numbers::pi;

Cx AsComplex(const TRoot& r) { return {r.Re, r.Im}; }

// The roots in the order the program lists them, each within Tol (relative) of its closed form;
// a closed form of 0 must come out as 0 exactly.
void ExpectRoots(const std::vector<TRoot>& got, const std::vector<Cx>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] == 0.0) {
      EXPECT_EQ(AsComplex(got[i]), 0.0) << i;
    } else {
      EXPECT_LE(std::abs(AsComplex(got[i]) - want[i]), tol * std::abs(want[i]))
          << i << ": " << AsComplex(got[i]) << " vs " << want[i];
    }
  }
}

void ExpectRelative(double got, double want, double tol) {
  EXPECT_LE(std::fabs(got - want), tol * std::fabs(want)) << got << " vs " << want;
}

// A complex pair from ω0 and Q, the one with Im > 0 first.
std::vector<Cx> Pair(double w0, double q) {
  const double re = -w0 / (2 * q), im = w0 * std::sqrt(1 - 1 / (4 * q * q));
  return {{re, im}, {re, -im}};
}

struct TClosedForm {
  const char* Name;
  TCircuit Circuit;
  std::vector<Cx> Poles, Zeros;
  double K;
  TTransferLimits Limits;
};

void ExpectClosedForm(const TClosedForm& c, double tol) {
  SCOPED_TRACE(c.Name);
  const TVariantTransfer t = VariantTransfer(c.Circuit, 0);
  ASSERT_TRUE(t.Solved);
  ASSERT_EQ(t.Outputs.size(), 1u);
  ExpectRoots(t.Poles, c.Poles, tol);
  ExpectRoots(t.Outputs[0].Zeros, c.Zeros, tol);
  EXPECT_TRUE(t.Outputs[0].CancelledPoles.empty());
  ExpectRelative(t.Outputs[0].K, c.K, tol);
  const auto limits = VariantLimits(c.Circuit, 0);
  ASSERT_TRUE(limits.has_value());
  const TTransferLimits& l = limits->at(0);
  EXPECT_EQ(l.HighFreqSlope, c.Limits.HighFreqSlope);
  for (auto gain : {&TTransferLimits::DcGain, &TTransferLimits::HighFreqGain}) {
    ASSERT_EQ((l.*gain).has_value(), (c.Limits.*gain).has_value());
    if ((c.Limits.*gain).has_value()) {
      if (*(c.Limits.*gain) == 0.0) {
        EXPECT_EQ(*(l.*gain), 0.0);
      } else {
        ExpectRelative(*(l.*gain), *(c.Limits.*gain), tol);
      }
    }
  }
}

constexpr double R = 1e3, C = 1e-6, L = 0.1;

TEST(PoleZero, PassiveSectionsAgreeWithTheirClosedForms) {
  const double w0 = 1 / std::sqrt(L * C);
  const double rs = 100;  // in series: Q = 3.16
  const double qSeries = std::sqrt(L / C) / rs;
  const double qParallel = 2 * R * std::sqrt(C / L);
  const TClosedForm cases[] = {
      {"RC low pass",
       MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 0, 0, C}}, 1, {2}),
       {-1 / (R * C)},
       {},
       1 / (R * C),
       {1.0, 0.0, -20}},
      {"RC high pass",
       MakeCircuit({{ptC, 1, 2, 0, C}, {ptR, 2, 0, 0, R}}, 1, {2}),
       {-1 / (R * C)},
       {0.0},
       1.0,
       {0.0, 1.0, 0}},
      {"RL low pass",
       MakeCircuit({{ptL, 1, 2, 0, L}, {ptR, 2, 0, 0, R}}, 1, {2}),
       {-R / L},
       {},
       R / L,
       {1.0, 0.0, -20}},
      {"RL high pass",
       MakeCircuit({{ptR, 1, 2, 0, R}, {ptL, 2, 0, 0, L}}, 1, {2}),
       {-R / L},
       {0.0},
       1.0,
       {0.0, 1.0, 0}},
      // 1 / (LC s^2 + RC s + 1) across C; across R, RC s / (...).
      {"series RLC across C",
       MakeCircuit({{ptR, 1, 2, 0, rs}, {ptL, 2, 3, 0, L}, {ptC, 3, 0, 0, C}}, 1, {3}),
       Pair(w0, qSeries),
       {},
       1 / (L * C),
       {1.0, 0.0, -40}},
      {"series RLC across R",
       MakeCircuit({{ptL, 1, 2, 0, L}, {ptC, 2, 3, 0, C}, {ptR, 3, 0, 0, rs}}, 1, {3}),
       Pair(w0, qSeries),
       {0.0},
       rs / L,
       {0.0, 0.0, -20}},
      // R from the input to L parallel C: (s / RC) / (s^2 + s / RC + 1 / LC).
      {"parallel RLC",
       MakeCircuit({{ptR, 1, 2, 0, 2 * R}, {ptL, 2, 0, 0, L}, {ptC, 2, 0, 0, C}}, 1, {2}),
       Pair(w0, qParallel),
       {0.0},
       1 / (2 * R * C),
       {0.0, 0.0, -20}},
  };
  for (const TClosedForm& c : cases) ExpectClosedForm(c, 1e-9);
  // f and Q read back from the poles.
  const TVariantTransfer t = VariantTransfer(cases[4].Circuit, 0);
  for (const TRoot& p : t.Poles) {
    ExpectRelative(NaturalFrequency(p), w0 / (2 * kPi), 1e-9);
    ExpectRelative(QualityFactor(p).value(), qSeries, 1e-9);
  }
  EXPECT_EQ(QualityFactor(TRoot{-1000.0, 0.0}), 0.5);
  EXPECT_EQ(QualityFactor(TRoot{0.0, 1000.0}), std::nullopt);
  EXPECT_EQ(NaturalFrequency(TRoot{0.0, 0.0}), 0.0);
}

// The unloaded twin-T: (s^2 + w0^2) / (s^2 + 4 w0 s + w0^2), w0 = 1 / RC. Its third natural
// frequency is neither seen at the output nor excited from the input: it cancels.
TEST(PoleZero, TwinTNotchHasItsZerosOnTheAxis) {
  const double w0 = 1 / (10e3 * 10e-9);
  const TClosedForm notch{"twin-T",
                          test::TwinTNotchCircuit(),
                          {w0 * (std::sqrt(3.0) - 2), -w0 * (2 + std::sqrt(3.0))},
                          {{0, w0}, {0, -w0}},
                          1.0,
                          {1.0, 1.0, 0}};
  ExpectClosedForm(notch, 1e-9);
  const TVariantTransfer t = VariantTransfer(notch.Circuit, 0);
  for (const TRoot& z : t.Outputs[0].Zeros) {
    EXPECT_EQ(z.Re, 0.0);
    EXPECT_EQ(QualityFactor(z), std::nullopt);
  }
}

// Doubly terminated, 1 kΩ, 1 kHz: the poles lie on the circle of radius wc at the angles
// π/2 + (2k - 1) π / 10; H(0) = 1/2.
TEST(PoleZero, ButterworthLadderHasItsPolesOnTheCircle) {
  const double wc = 2 * kPi * 1e3;
  const TCircuit ladder = test::ButterworthLadderCircuit();
  // All at one natural frequency: listed by Im from the top.
  std::vector<Cx> poles;
  for (int k = 1; k <= 5; ++k) poles.push_back(std::polar(wc, kPi / 2 + (2 * k - 1) * kPi / 10));
  poles[2] = -wc;  // on the real axis, not a rounding off it
  ExpectClosedForm({"Butterworth", ladder, poles, {}, std::pow(wc, 5) / 2, {0.5, 0.0, -100}}, 1e-9);
}

// Roots of a real cubic with one real root, in long double: Newton for the real root from
// the sum of the roots, then the quadratic left.
std::vector<Cx> CubicRoots(long double b3, long double b2, long double b1, long double b0) {
  long double x = -b2 / b3;
  for (int i = 0; i < 100; ++i) {
    const long double f = ((b3 * x + b2) * x + b1) * x + b0;
    const long double d = (3 * b3 * x + 2 * b2) * x + b1;
    const long double step = f / d;
    x -= step;
    if (std::fabs(step) <= 1e-19L * std::fabs(x)) break;
  }
  // b3 (s - x)(s^2 + p s + q)
  const long double p = b2 / b3 + x, q = -b0 / (b3 * x);
  const long double re = -p / 2, im = std::sqrt(q - re * re);
  return {{static_cast<double>(re), static_cast<double>(im)},
          {static_cast<double>(re), static_cast<double>(-im)},
          {static_cast<double>(x), 0.0}};
}

// The amplifier A(s) = A0 / (1 + s / wg) in the closed forms, its own pole included.
TEST(PoleZero, AmplifierCircuitsAgreeWithTheirClosedForms) {
  const double a0 = 1e5, fg = 10, wg = 2 * kPi * fg;
  const double w = wg * (1 + a0);
  // Unity-gain Sallen-Key: R1 1-2, R2 2-3, C1 2-4, C2 3-0, follower at 4:
  // H = A0 wg / (b3 s^3 + b2 s^2 + b1 s + b0).
  const double r1 = 10e3, r2 = 10e3, c1 = 20e-9, c2 = 10e-9;
  const long double b3 = (long double)c1 * c2 * r1 * r2;
  const long double b2 = (long double)c1 * r1 + (long double)c2 * (r1 + r2) + w * b3;
  const long double b1 =
      1 + w * ((long double)c1 * r1 + (long double)c2 * (r1 + r2)) - (long double)c1 * r1 * a0 * wg;
  const std::vector<Cx> sk = CubicRoots(b3, b2, b1, w);
  ExpectClosedForm({"Sallen-Key",
                    test::SallenKeyCircuit({4}),
                    sk,
                    {},
                    static_cast<double>(a0 * wg / b3),
                    {a0 / (1 + a0), 0.0, -60}},
                   1e-7);

  // Inverting integrator, R 1-2, C 2-3, amplifier + at 0, - at 2: H = -A0 wg / (RC s^2 +
  // (1 + wg RC (1 + A0)) s + wg). Its slow pole, near -1 / (A0 RC), is 13 decades below the
  // fast one.
  const double ag = 1e7;
  const double qa = R * C, qb = 1 + 2 * kPi * 20 * R * C * (1 + ag), qc = 2 * kPi * 20;
  const double big = -(qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
  ExpectClosedForm(
      {"integrator",
       MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 3, 0, C}, {ptOP, 0, 2, 3, ag, 20}}, 1, {3}),
       {qc / (qa * big), big},
       {},
       -ag * qc / qa,
       {ag, 0.0, -40}},
      1e-7);
}

TEST(PoleZero, EveryVariantHasItsOwnPoles) {
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 0, 0, C}}, 1, {2});
  c.VarNdx = 1;
  c.VarValues = {330, 4700};
  const std::vector<TVariantTransfer> all = CircuitTransfer(c);
  ASSERT_EQ(all.size(), 3u);
  const double values[] = {R, 330, 4700};
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(all[v].Variant, v);
    ExpectRoots(all[v].Poles, {-1 / (values[v] * C)}, 1e-12);
    ExpectRelative(all[v].Outputs[0].K, 1 / (values[v] * C), 1e-12);
  }
}

// Structure that QZ alone would blur: natural frequencies that the output does not see,
// repeated poles, zeros at the origin, and networks with no transfer at all.
TEST(PoleZero, CancelledAndDegenerateTransfers) {
  // A capacitive divider: its floating node's pole at 0 cancels the zero there.
  const TVariantTransfer divider =
      VariantTransfer(MakeCircuit({{ptC, 1, 2, 0, 1e-9}, {ptC, 2, 0, 0, 3e-9}}, 1, {2}), 0);
  EXPECT_TRUE(divider.Poles.empty());
  EXPECT_TRUE(divider.Outputs[0].Zeros.empty());
  ExpectRelative(divider.Outputs[0].K, 0.25, 1e-15);
  // Inductors in series: the current around them through the source has its pole at 0.
  const TVariantTransfer inductive =
      VariantTransfer(MakeCircuit({{ptL, 1, 2, 0, 1e-3}, {ptL, 2, 0, 0, 3e-3}}, 1, {2}), 0);
  EXPECT_TRUE(inductive.Poles.empty());
  ExpectRelative(inductive.Outputs[0].K, 0.75, 1e-15);
  // Second-order high pass: a double zero at the origin, exactly.
  const TVariantTransfer highPass = VariantTransfer(
      MakeCircuit({{ptC, 1, 2, 0, C}, {ptR, 2, 0, 0, R}, {ptC, 2, 3, 0, C}, {ptR, 3, 0, 0, R}}, 1,
                  {3}),
      0);
  // (RC s)^2 / ((RC s)^2 + 3 RC s + 1)
  const double a = 1 / (R * C);
  ExpectRoots(highPass.Poles, {-a * (3 - std::sqrt(5.0)) / 2, -a * (3 + std::sqrt(5.0)) / 2},
              1e-12);
  ExpectRoots(highPass.Outputs[0].Zeros, {0.0, 0.0}, 0);

  // Two equal RC stages with a follower between them, an output behind each: the first
  // output sees neither the second stage's pole (the variant's double pole: either of the
  // two) nor the follower's.
  const TVariantTransfer buffered = VariantTransfer(MakeCircuit({{ptR, 1, 2, 0, R},
                                                                 {ptC, 2, 0, 0, C},
                                                                 {ptOP, 2, 3, 3, 1e5, 10},
                                                                 {ptR, 3, 4, 0, R},
                                                                 {ptC, 4, 0, 0, C}},
                                                                1, {2, 4}),
                                                    0);
  const double wa = 2 * kPi * 10 * (1 + 1e5);
  ExpectRoots(buffered.Poles, {-a, -a, -wa}, 1e-12);
  EXPECT_EQ(buffered.Outputs[0].CancelledPoles, (std::vector<int>{0, 2}));
  EXPECT_TRUE(buffered.Outputs[0].Zeros.empty());
  ExpectRoots(OutputPoles(buffered, 0), {-a}, 1e-12);
  EXPECT_TRUE(buffered.Outputs[1].CancelledPoles.empty());
  ExpectRelative(buffered.Outputs[1].K, a * a * 2 * kPi * 10 * 1e5, 1e-12);

  // Node 3 hangs on nothing but ground: H = 0 at every frequency.
  const TCircuit deadCircuit =
      MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 0, 0, C}, {ptR, 3, 0, 0, R}}, 1, {3});
  const TVariantTransfer dead = VariantTransfer(deadCircuit, 0);
  ASSERT_TRUE(dead.Solved);
  EXPECT_EQ(dead.Outputs[0].K, 0.0);
  EXPECT_TRUE(dead.Outputs[0].Zeros.empty());
  EXPECT_EQ(VariantLimits(deadCircuit, 0), (std::vector<TTransferLimits>{{0.0, 0.0, 0}}));
  EXPECT_EQ(EvaluateTransfer(dead, 0, {0, 1000}), 0.0);

  // No component at node 3: no network to solve, as the sweep finds.
  const TCircuit gapCircuit =
      MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 4, 0, C}, {ptR, 4, 0, 0, R}}, 1, {2});
  const TVariantTransfer gap = VariantTransfer(gapCircuit, 0);
  EXPECT_FALSE(gap.Solved);
  EXPECT_TRUE(gap.Poles.empty());
  EXPECT_TRUE(gap.Outputs.empty());
  EXPECT_EQ(VariantLimits(gapCircuit, 0), std::nullopt);
}

TEST(PoleZero, ValuesThatFaultAreNamedAsTheSweepNamesThem) {
  TCircuit c = MakeCircuit({{ptC, 1, 2, 0, C}, {ptR, 2, 0, 0, 0.0}}, 1, {2});
  try {
    VariantTransfer(c, 0);
    ADD_FAILURE() << "no fault";
  } catch (const EArithmeticFault& fault) {
    EXPECT_EQ(fault.Kind(), fkDivByZero);
    EXPECT_EQ(fault.Place().Part, "R1");
  }
  // In the variable values, the first in variant order wins.
  c.Parts[2].Value = R;
  c.VarNdx = 2;
  c.VarValues = {330, 0.0};
  EXPECT_THROW(CircuitTransfer(c), EArithmeticFault);
}

// H(j 2π f) from k, zeros and poles against the sweep at each of its 501 points.
void ExpectFactoredFormEqualsSweep(TCircuit circuit, TScales scales, const std::string& name) {
  SCOPED_TRACE(name);
  auto results = std::make_unique<TResults>();
  test::RecordingReporter reporter;
  ASSERT_TRUE(Calculate(circuit, scales, *results, reporter));
  ASSERT_TRUE(reporter.Unsolved.empty());
  bool amplifiers = false;
  for (int q = 1; q <= circuit.PartCount; ++q) amplifiers |= circuit.Parts[q].Typ == ptOP;
  const double tol = amplifiers ? 1e-7 : 1e-9;
  for (const TVariantTransfer& v : CircuitTransfer(circuit)) {
    ASSERT_TRUE(v.Solved);
    for (int k = 1; k <= circuit.ONodeCount; ++k) {
      const int c = CurveIndex(v.Variant, k);
      double worst = 0;
      for (int i = 0; i <= NPkt; ++i) {
        const Cx swept(results->Real[c].Data[i], results->Imag[c].Data[i]);
        const Cx factored = EvaluateTransfer(v, k - 1, {0, 2 * kPi * results->Freq[i]});
        worst = std::max(worst, std::abs(factored - swept) / std::abs(swept));
      }
      EXPECT_LE(worst, tol) << "variant " << v.Variant << ", output " << k;
    }
  }
}

TEST(PoleZero, FactoredFormEqualsTheSweepOfEveryExampleAndTestCircuit) {
  for (const test::TCircuitFile& file : test::ExampleAndTestCircuitFiles())
    ExpectFactoredFormEqualsSweep(file.Data.Circuit, file.Data.Scales, file.Name);
  ExpectFactoredFormEqualsSweep(test::SallenKeyCircuit({2, 3, 4}), {}, "Sallen-Key");
  ExpectFactoredFormEqualsSweep(test::LadderCircuit(), {}, "ladder");
  ExpectFactoredFormEqualsSweep(test::WorstCaseCircuit(), {}, "mesh");
}

}  // namespace
}  // namespace tlm
