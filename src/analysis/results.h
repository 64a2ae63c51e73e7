#pragma once
// What a calculation fills in and a diagram or a circuit file reads: the five axes and the
// result storage of all curves, without the solver behind them.
#include <array>
#include <cstdint>

#include "analysis/circuit.h"

namespace tlm {

enum TScaleMode : std::uint8_t { scLin = 0, scLog = 1, scdB = 2 };

// One diagram axis. Limits in hertz, degrees, decibels (scdB) or plain ratios.
struct TScale {
  bool Auto = true;  // Calculate overwrites SBeg and SEnd
  TScaleMode Mode = scLin;
  double SBeg = 0.0;
  double SEnd = 0.0;
  bool operator==(const TScale&) const = default;
};

// The five axes, with the settings of the empty circuit.
struct TScales {
  TScale ScFreq{true, scLog, 10.0, 100000.0};  // Auto has no effect here
  TScale ScAmpl{true, scdB, -50.0, 10.0};
  TScale ScPhase{true, scLin, -90.0, 80.0};
  TScale ScReal{true, scLin, -1.0, 1.0};
  TScale ScImag{true, scLin, -1.0, 1.0};
  // The Nyquist diagram draws both axes at the same scale, so that a circle stays round.
  bool EqualScale = false;
  bool operator==(const TScales&) const = default;
};

// The axes whose limits a calculation sets while they are on automatic scaling; the frequency
// axis has none.
inline constexpr std::array<TScale TScales::*, 4> AutoScaledAxes = {
    &TScales::ScAmpl, &TScales::ScPhase, &TScales::ScReal, &TScales::ScImag};

inline constexpr std::int32_t NPkt = 500;  // frequency steps; every curve has NPkt + 1 points
inline constexpr int MaxVariants = MaxVarValues + 1;
inline constexpr int NCurves = 4 * MaxVariants;

using TFreqArr = std::array<double, NPkt + 1>;  // points 0 ... 500

struct TFreqData {
  TFreqArr Data{};
  std::int32_t DColor = 0;  // kept for the layout; the diagrams use the line settings
  double DMin = 0.0;
  double DMax = 0.0;
};

using TDataMatrix = std::array<TFreqData, NCurves>;

// Curve of variant v (0 = fixed value) and output k (1 ... 4).
constexpr int CurveIndex(int v, int k) { return 4 * v + k - 1; }

// The result storage (about 1.3 MB: keep it on the heap). Curves of outputs and variants that
// the circuit does not have keep what they held.
struct TResults {
  static constexpr std::int32_t NPkt = tlm::NPkt;
  TFreqArr Freq{};
  TDataMatrix Ampl{}, Phase{}, Real{}, Imag{};
  bool Calculated = false;  // set by the owner; Calculate leaves it alone
};

}  // namespace tlm
