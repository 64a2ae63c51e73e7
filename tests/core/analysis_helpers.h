#pragma once
// Small builders and a recording reporter for the circuit analysis tests and benchmarks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/sweep.h"

namespace tlm::test {

struct PartDef {
  TPartType Typ;
  int KnP, KnN, KnO;
  double Value;
  double Freq = DefaultPartFreq;
};

// A component on the given nodes; the output node counts only for an amplifier.
inline TPart MakePart(TPartType typ, int p, int n, int o, double value,
                      double freq = DefaultPartFreq) {
  TPart part = NewPart();
  part.Typ = typ;
  part.KnP = p;
  part.KnN = n;
  part.KnO = typ == ptOP ? o : 0;
  part.Value = value;
  part.Freq = freq;
  return part;
}

inline TCircuit MakeCircuit(std::initializer_list<PartDef> parts, int inNode,
                            std::initializer_list<int> outNodes) {
  TCircuit c;
  for (const PartDef& s : parts) AddPart(c, MakePart(s.Typ, s.KnP, s.KnN, s.KnO, s.Value, s.Freq));
  c.InNode = inNode;
  c.ONodeCount = 0;
  for (int node : outNodes) c.OutNodes[++c.ONodeCount] = node;
  return c;
}

struct RecordingReporter : TCalcReporter {
  std::vector<std::pair<TCalcReportKind, std::string>> Messages;
  void Report(TCalcReportKind Kind, const std::string& Message) override {
    Messages.emplace_back(Kind, Message);
  }
  std::vector<int> Unsolved;
  void ReportUnsolvable(int Variant, const std::string& Message) override {
    Unsolved.push_back(Variant);
    TCalcReporter::ReportUnsolvable(Variant, Message);
  }
};

// A connected circuit of random R, L, C and amplifiers on the nodes 0 ... nodes, every node
// used, amplifier outputs on distinct nodes other than the input node.
inline TCircuit RandomCircuit(std::mt19937& rng, int nodes, int partCount, int amplifiers,
                              int inNode) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto value = [&](double lo, double hi) {
    return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(rng));
  };
  TCircuit c;
  auto add = [&](TPartType typ, int a, int b, int o) {
    TPart p = MakePart(typ, a, b, o, 0);
    switch (typ) {
      case ptR:
        p.Value = value(100, 1e5);
        break;
      case ptL:
        p.Value = value(1e-4, 1);
        break;
      case ptC:
        p.Value = value(1e-10, 1e-6);
        break;
      default:
        p.Value = value(1e4, 1e7);
        p.Freq = value(5, 100);
        break;
    }
    AddPart(c, p);
  };
  std::vector<int> driven;
  for (int a = 0; a < amplifiers; ++a) {
    int out;
    do out = pick(1, nodes);
    while (out == inNode || std::find(driven.begin(), driven.end(), out) != driven.end());
    driven.push_back(out);
    const int plus = pick(0, nodes);
    int minus;
    do minus = pick(0, nodes);
    while (minus == plus);
    add(ptOP, plus, minus, out);
  }
  // A spanning chain keeps every node in use and the network connected.
  for (int k = 1; k <= nodes && c.PartCount < partCount; ++k) {
    const TPartType typ = static_cast<TPartType>(pick(0, 2));
    add(typ, pick(0, k - 1), k, 0);
  }
  while (c.PartCount < partCount) {
    const int a = pick(0, nodes);
    int b;
    do b = pick(0, nodes);
    while (b == a);
    add(static_cast<TPartType>(pick(0, 2)), a, b, 0);
  }
  c.InNode = inNode;
  c.ONodeCount = 0;
  for (int k = 1; k <= nodes && c.ONodeCount < 4; ++k)
    if (k != inNode) c.OutNodes[++c.ONodeCount] = k;
  return c;
}

// Random circuits of 2 ... 25 nodes with up to three amplifiers, those that CheckCircuit takes,
// every third on a linear axis from 100 Hz to 20 kHz (else the default axis).
struct RandomCase {
  int Trial = 0;
  TCircuit Circuit;
  TScales Scales;
};
inline std::vector<RandomCase> RandomCheckedCircuits(unsigned seed, int trials) {
  std::mt19937 rng(seed);
  std::vector<RandomCase> out;
  for (int trial = 0; trial < trials; ++trial) {
    const int nodes = std::uniform_int_distribution<int>(2, MaxNode)(rng);
    const int parts = std::uniform_int_distribution<int>(nodes, MaxParts)(rng);
    const int amps = std::uniform_int_distribution<int>(0, std::min(3, nodes - 1))(rng);
    const int in = std::uniform_int_distribution<int>(1, nodes)(rng);
    TCircuit c = RandomCircuit(rng, nodes, parts, amps, in);
    if (!CheckCircuit(c, TScales{}).empty()) continue;
    TScales scales;
    if (trial % 3 == 1) scales.ScFreq = {true, scLin, 100.0, 20000.0};
    out.push_back({trial, c, scales});
  }
  return out;
}

// The largest circuit the model allows: 25 nodes with the input node not the highest,
// 50 components among them two amplifiers, and 19 values of a variable resistor.
inline TCircuit WorstCaseCircuit() {
  std::mt19937 rng(20240607);
  TCircuit c = RandomCircuit(rng, MaxNode, MaxParts, 3, 1);
  for (int q = 1; q <= c.PartCount; ++q) {
    if (c.Parts[q].Typ == ptR) {
      c.VarNdx = q;
      break;
    }
  }
  for (int v = 1; v <= MaxVarValues; ++v) c.VarValues.push_back(100.0 * v);
  c.OutNodes = {0, 2, 9, 17, 25};
  c.ONodeCount = 4;
  return c;
}

// Unity-gain Sallen-Key low pass: R 1-2, R 2-3, C 2-4, C 3-0, follower at 4; the band
// spreads most near its corner.
inline TCircuit SallenKeyCircuit(std::initializer_list<int> outputs) {
  return MakeCircuit({{ptR, 1, 2, 0, 10e3},
                      {ptR, 2, 3, 0, 10e3},
                      {ptC, 2, 4, 0, 20e-9},
                      {ptC, 3, 0, 0, 10e-9},
                      {ptOP, 3, 4, 4, 1e5, 10}},
                     1, outputs);
}

// 5th-order Butterworth LC ladder, doubly terminated in 1 kΩ, 1 kHz: g_k = 2 sin((2k - 1) π /
// 10), shunt C first. Its poles lie on the circle of 2π · 1 kHz at the angles
// π/2 + (2k - 1) π / 10; H(0) = 1/2.
inline TCircuit ButterworthLadderCircuit() {
  constexpr double kPi = 3.14159265358979323846;
  const double r0 = 1e3, wc = 2 * kPi * 1e3;
  auto g = [](int k) { return 2 * std::sin((2 * k - 1) * kPi / 10); };
  return MakeCircuit({{ptR, 1, 2, 0, r0},
                      {ptC, 2, 0, 0, g(1) / (r0 * wc)},
                      {ptL, 2, 3, 0, g(2) * r0 / wc},
                      {ptC, 3, 0, 0, g(3) / (r0 * wc)},
                      {ptL, 3, 4, 0, g(4) * r0 / wc},
                      {ptC, 4, 0, 0, g(5) / (r0 * wc)},
                      {ptR, 4, 0, 0, r0}},
                     1, {4});
}

// The unloaded twin-T notch, R 10 k and C 10 n: (s^2 + w0^2) / (s^2 + 4 w0 s + w0^2) with
// w0 = 1 / RC (1.59 kHz), its zeros on the jω axis, its poles at (-2 ± √3) w0.
inline TCircuit TwinTNotchCircuit() {
  const double r = 10e3, c = 10e-9;
  return MakeCircuit({{ptR, 1, 2, 0, r},
                      {ptR, 2, 4, 0, r},
                      {ptC, 2, 0, 0, 2 * c},
                      {ptC, 1, 3, 0, c},
                      {ptC, 3, 4, 0, c},
                      {ptR, 3, 0, 0, r / 2}},
                     1, {4});
}

// A ladder of 24 sections (series R or L, shunt C) with two followers inside it.
inline TCircuit LadderCircuit() {
  TCircuit c;
  auto add = [&](TPartType typ, int a, int b, int o, double v) {
    AddPart(c, MakePart(typ, a, b, o, v, 10));
  };
  for (int k = 1; k < MaxNode; ++k) {
    if (k == 8 || k == 16) {
      add(ptOP, k, k + 1, k + 1, 1e6);
    } else {
      add(k % 3 == 0 ? ptL : ptR, k, k + 1, 0, k % 3 == 0 ? 0.01 : 1000.0 * k);
    }
    add(ptC, k + 1, 0, 0, 1e-8 * k);
  }
  add(ptR, MaxNode, 0, 0, 1e5);
  add(ptR, 2, 0, 0, 1e5);
  c.InNode = 1;
  c.ONodeCount = 4;
  c.OutNodes = {0, 5, 12, 20, 25};
  c.VarNdx = 1;
  for (int v = 1; v <= MaxVarValues; ++v) c.VarValues.push_back(100.0 * v);
  return c;
}

}  // namespace tlm::test
