#pragma once
// Measurements of every output and variant: the value at the lowest frequency, maximum and
// minimum, the -3 dB frequencies around the maximum, the bandwidth between them and the
// quality factor of the peak, the unity-gain frequency with the phase margin and the -180 degree
// crossing with the gain margin. Every frequency is refined beyond the sweep's points on the exact
// response.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/response.h"
#include "analysis/sweep.h"

namespace tlm {

// A quantity that does not exist within the frequency axis is empty.
struct TMeasurement {
  int Variant = 0;                    // 0 = the fixed value
  int Output = 1;                     // 1 ... 4
  std::optional<double> LowestValue;  // |H| at the lowest frequency of the axis
  std::optional<double> MaxValue, MaxFreq;
  std::optional<double> MinValue, MinFreq;
  std::optional<double> LowerCutoff, UpperCutoff, Bandwidth;  // |H| = maximum / sqrt 2
  std::optional<double> Q;  // frequency of the maximum / bandwidth, where both corners exist
  // The first |H| = 1; 180 degrees + the phase there, brought into (-180, 180] degrees.
  std::optional<double> UnityFreq, PhaseMargin;
  // The first crossing of -180 degrees (or a whole number of turns from it) by the continued
  // phase; -20 lg |H| there in dB.
  std::optional<double> CrossFreq, GainMargin;
  // From H(s) rather than the axis, and so not among the band's quantities: |H| at 0 Hz and
  // as f goes to infinity, and the slope there in dB per decade (analysis/polezero.h).
  std::optional<double> DcGain, HighFreqGain, HighFreqSlope;
};

// The quantities of a measurement in the order of the measurement table's columns.
using TMeasuredQuantity = std::optional<double> TMeasurement::*;
inline constexpr std::array<TMeasuredQuantity, 13> MeasuredQuantities{
    &TMeasurement::LowestValue, &TMeasurement::MaxValue,    &TMeasurement::MaxFreq,
    &TMeasurement::MinValue,    &TMeasurement::MinFreq,     &TMeasurement::LowerCutoff,
    &TMeasurement::UpperCutoff, &TMeasurement::Bandwidth,   &TMeasurement::Q,
    &TMeasurement::UnityFreq,   &TMeasurement::PhaseMargin, &TMeasurement::CrossFreq,
    &TMeasurement::GainMargin};
inline constexpr std::size_t MeasuredQuantityCount = MeasuredQuantities.size();

// The smallest and largest value of one quantity over a set of measurements, and in how many
// of them it exists.
struct TQuantitySpread {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();
  int Found = 0;
  bool Empty() const { return !(Min <= Max); }
};

// The spread of one output's measurements over a tolerance band's runs.
struct TMeasureSpread {
  std::array<TQuantitySpread, MeasuredQuantityCount> Q{};
  int Runs = 0;
  void Widen(const TMeasurement& M);
  void Merge(const TMeasureSpread& Other);
};

// Measures variants 0 ... Circuit.VarCount (as set by the calculation) and outputs
// 1 ... ONodeCount, output by output and within each output variant by variant. Variants not
// in Solved, or with points that were never calculated, have only empty quantities.
std::vector<TMeasurement> Measure(const TCircuit& Circuit, const TResults& Results,
                                  const TSolvedVariants& Solved = {});

// Measures sweeps over the frequencies Freq as Measure does, but refined on the polynomial
// through the six nearest points instead of new solutions of the network, which would cost
// more than the sweep: a response that the 501 points sample well (on a log axis over four
// decades) is measured to about 1e-10 relative. For the runs of a tolerance band.
class TSweepMeasurer {
 public:
  explicit TSweepMeasurer(const TFreqArr& Freq);
  // Outputs 1 ... Outputs of Run, swept over Freq, into Out[1 ... Outputs].
  void Measure(const TVariantRun& Run, int Outputs,
               std::array<TMeasurement, MaxOutNodes + 1>& Out) const;
  // The maximum (or minimum) at sample Index of one curve, refined as Measure refines it:
  // its frequency and value. H and Ampl are the curve's samples and amplitudes in ascending
  // frequency; only those within ExtremumReach samples of Index (ExtremumSamples in all, at
  // an end of the axis) are read. False when they are not finite.
  static constexpr int ExtremumReach = 5;
  static constexpr int ExtremumSamples = 2 * ExtremumReach + 1;
  bool Extremum(int Index, const TComplex* H, const double* Ampl, bool Maximum, double& Freq,
                double& Value) const;

 private:
  bool FValid, FDescending;
  std::vector<double> FFreq;  // ascending
  bool FLog;                  // interpolated in ln f
  std::vector<double> FU;     // ln f or f
};

// The zero of G between A and B, where G(A) and G(B) have opposite signs (GA, GB), to
// about 1e-13 relative by Brent's method. G returns false when it cannot be evaluated; the
// secant through the bracket is then the answer.
template <typename TFunc>
double RefineRoot(TFunc&& G, double A, double B, double GA, double GB);

template <typename TFunc>
double RefineRoot(TFunc&& G, double A, double B, double GA, double GB) {
  const double secant = GA == GB ? (A + B) / 2 : A - GA * (B - A) / (GB - GA);
  if (GA == 0) return A;
  if (GB == 0) return B;
  constexpr double eps = std::numeric_limits<double>::epsilon();
  double a = A, b = B, fa = GA, fb = GB;
  double c = a, fc = fa, d = b - a, e = d;
  for (int iter = 0; iter < 200; ++iter) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2 * eps * std::fabs(b) + 0.5e-13 * std::fabs(b);
    const double m = 0.5 * (c - b);
    if (std::fabs(m) <= tol || fb == 0) return b;
    if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
      d = e = m;
    } else {
      double p, q;
      const double s = fb / fa;
      if (a == c) {
        p = 2 * m * s;
        q = 1 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0)
        q = -q;
      else
        p = -p;
      if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = e = m;
      }
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    double value = 0;
    if (!G(b, value) || std::isnan(value)) return secant;
    fb = value;
  }
  return b;
}

}  // namespace tlm
