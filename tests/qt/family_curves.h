#pragma once
// A family of curves for the diagram tests of this folder: two outputs and seven variable
// values of low passes, and a band about their fixed value. The reference pictures of the
// pages are drawn from them, so a change here means new pictures.
#include <cmath>
#include <limits>

#include "analysis/results.h"
#include "analysis/tolerance.h"

namespace tlm {

// Two outputs and seven variable values of low passes whose corner moves with Shift, with a
// gap of samples never calculated; Nyquist curves leave the panel on the left.
inline void FillFamily(TResults& r, double Shift) {
  const double q = std::exp(std::log(1e4) / TResults::NPkt);
  double f = 10;
  for (int i = 0; i <= TResults::NPkt; ++i, f *= q) r.Freq[i] = f;
  for (int v = 0; v <= 7; ++v) {
    for (int k = 1; k <= 2; ++k) {
      const int c = CurveIndex(v, k);
      const double fc = 200.0 * (v + 1) * Shift;
      for (int i = 0; i <= TResults::NPkt; ++i) {
        const double x = r.Freq[i] / fc;
        const double a = std::pow(1 + x * x, -0.5 * k);
        const double p = -k * std::atan(x);
        const bool missing = i >= 300 && i < 310;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        r.Ampl[c].Data[i] = missing ? nan : a;
        r.Phase[c].Data[i] = missing ? nan : p * 180 / M_PI;
        r.Real[c].Data[i] = 1.4 * a * std::cos(p) - 0.3;
        r.Imag[c].Data[i] = a * std::sin(p);
      }
    }
  }
}

inline void FillBand(TToleranceBand& b, const TResults& r) {
  b.Freq = r.Freq;
  b.Outputs = 2;
  for (int k = 1; k <= 2; ++k) {
    for (int i = 0; i <= TResults::NPkt; ++i) {
      const double a = r.Ampl[CurveIndex(0, k)].Data[i];
      const double p = r.Phase[CurveIndex(0, k)].Data[i];
      b.Out[k].AmplMin[i] = a * 0.9;
      b.Out[k].AmplMax[i] = a * 1.1;
      b.Out[k].PhaseMin[i] = p - 5;
      b.Out[k].PhaseMax[i] = p + 5;
    }
  }
}

}  // namespace tlm
