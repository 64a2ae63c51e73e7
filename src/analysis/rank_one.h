#pragma once
// Quick steps of one resistor, inductor or capacitor. Its change adds dy * v * u^T to the
// nodal matrix at every frequency (u = e_p - e_n, v = u but 0 in the rows of amplifier
// outputs, which the component does not enter), so with the base solution x0 and
// w = A^-1 v, both solved once by the sparse solver, the solution for any other value is
// x = x0 - w * dy * (u^T x0) / (1 + dy * u^T w): a few operations per point and output
// instead of a solve. The results agree with a full calculation to rounding, not bit for bit.
#include <complex>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/results.h"

namespace tlm {

class TRankOneTuning {
 public:
  // Solves x0 and w for every variant of a checked, calculated circuit (VarCount set) whose
  // every variant was solved, for the component at Place. False, with nothing prepared, when
  // that is not the plain case: an amplifier, the variable component, a component at the
  // input node or shorted, a frequency step that faults, a system that cannot be solved or
  // anything not finite. Throws EInternalFault or std::bad_alloc from the helper threads.
  bool Prepare(const TCircuit& Circuit, const TScale& ScFreq, int Place);
  // Whether Circuit is the prepared one but for the prepared component's value.
  bool Fits(const TCircuit& Circuit, const TScale& ScFreq) const;
  int Place() const { return FReady ? FPlace : 0; }
  // Every curve of Circuit (which Fits) and the automatic axis limits, as a calculation gives
  // them to rounding. False when the step cannot be taken safely (a value that faults, a
  // denominator near 0, an output that cancels out, anything not finite); Scales are then
  // unchanged, Results not usable.
  bool Step(const TCircuit& Circuit, TScales& Scales, TResults& Results) const;
  void Clear() { FReady = false; }

  // Below this share of 1 + |dy * u^T w| the denominator counts as cancelled.
  static constexpr double MinDenominator = 1e-6;
  // The most an output may be smaller than the terms it is the difference of: beyond that the
  // update loses more digits than a calculation does.
  static constexpr double MaxCancellation = 1e3;

 private:
  using TComplex = std::complex<double>;
  struct TPoint {
    TComplex X0[MaxOutNodes + 1];  // outputs 1 ... 4
    TComplex W[MaxOutNodes + 1];
    TComplex UX0, UW;
  };
  TPoint& At(int v, int i) { return FPoints[static_cast<std::size_t>(v) * (NPkt + 1) + i]; }
  const TPoint& At(int v, int i) const {
    return FPoints[static_cast<std::size_t>(v) * (NPkt + 1) + i];
  }

  bool FReady = false;
  TCircuit FBase;
  TScale FFreq;
  int FPlace = 0;
  double FBaseY = 0.0;  // the stamped coefficient of the base value
  TFreqArr FFrequencies{};
  std::vector<TPoint> FPoints;  // variant-major
};

// The coefficient a component's value is stamped with: kG / R, kL / L or C / kC.
double StampedCoefficient(TPartType Typ, double Value);

}  // namespace tlm
