#pragma once
// The transfer function of every output and variant in factored form,
//   H(s) = k · Π(s − zᵢ) / Π(s − pⱼ),  s in rad/s,
// from the nodal equations written as a pencil G + sC with the inductor currents as further
// unknowns and the amplifiers' own pole in their output rows. The finite generalized
// eigenvalues of that pencil are the poles (shared by the outputs of a variant); those of the
// pencil with an output's column replaced by the input couplings (Cramer's rule) are that
// output's zeros; k follows from H solved at one frequency.
#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/circuit.h"

namespace tlm {

// A pole or zero in rad/s. Complex ones come in conjugate pairs, the one with Im > 0 first.
struct TRoot {
  double Re = 0.0;
  double Im = 0.0;
  bool operator==(const TRoot&) const = default;
};

// The axes of a map of poles and zeros: s / 2π in hertz, or s in rad/s.
enum TPoleUnit : std::uint8_t { puHertz = 0, puRadPerSecond = 1 };

// f = |p| / 2π in hertz.
double NaturalFrequency(const TRoot& Root);
// Q = |p| / (−2 Re p): 0.5 for a real root in the left half plane, negative in the right
// one; empty on the jω axis (the origin included).
std::optional<double> QualityFactor(const TRoot& Root);

// Roots that agree within this (relative) cancel, and count as one natural frequency when
// sorted.
inline constexpr double RootTolerance = 1e-9;

struct TOutputTransfer {
  int Output = 1;  // place 1 ... 4 in the circuit's list of outputs
  int Node = 0;
  // 0 when H vanishes at every frequency (then there are no zeros); infinite only when k is
  // beyond the range of a double.
  double K = 0.0;
  std::vector<TRoot> Zeros;  // finite zeros, sorted; zeros at infinity are not listed
  // Places (from 0) in the variant's poles that a zero of this output cancels: this output's
  // H has the variant's poles without these.
  std::vector<int> CancelledPoles;
  bool operator==(const TOutputTransfer&) const = default;
};

struct TVariantTransfer {
  int Variant = 0;  // 0 = the fixed value
  // False when the network of this variant cannot be solved at any frequency (a node that
  // nothing connects to, say): it then has no poles and no outputs.
  bool Solved = false;
  std::vector<TRoot> Poles;  // sorted; poles that a zero cancels in every output left out
  std::vector<TOutputTransfer> Outputs;
  bool operator==(const TVariantTransfer&) const = default;
};

// H of Outputs[Place] at s (rad/s) from k, its zeros and its poles.
std::complex<double> EvaluateTransfer(const TVariantTransfer& Variant, int Place,
                                      std::complex<double> s);

// The poles of Outputs[Place]: the variant's without those it cancels.
std::vector<TRoot> OutputPoles(const TVariantTransfer& Variant, int Place);

// The transfer function of variant v (0 = the fixed value, v > 0 the variable value v) of a
// circuit that passes CheckCircuit. A value that makes the arithmetic fault (a resistor or
// inductor of 0, an amplifier corner frequency of 0) throws EArithmeticFault as the sweep's
// stamping does. Takes well under a millisecond for a few nodes and a few milliseconds for
// the largest circuit, so it can follow a tuning step.
TVariantTransfer VariantTransfer(const TCircuit& Circuit, int Variant);

// Variants 0 ... VarCount of a circuit that passes CheckCircuit, side by side on the kept
// helper threads; the first EArithmeticFault (in variant order) is thrown once all have
// ended.
std::vector<TVariantTransfer> CircuitTransfer(const TCircuit& Circuit);

}  // namespace tlm
