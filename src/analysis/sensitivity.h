#pragma once
// What moves the response: the derivative of every measured quantity with respect to every
// component value, exact rather than by finite differences. At each frequency a measurement
// depends on, one factorisation of the network gives H and its derivatives in frequency, and
// one solve with the transposed system per output (the adjoint) gives dH/dx for every
// component at once; the quantities follow by implicit differentiation of the conditions
// that define them (|H| = maximum / sqrt 2 at a corner, d|H|/df = 0 at a peak, ...).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/measure.h"
#include "analysis/response.h"
#include "analysis/results.h"
#include "analysis/tolerance.h"

namespace tlm {

// A value the response depends on: a resistor's, inductor's or capacitor's value, an
// amplifier's open-loop gain or its corner frequency.
enum TParamKind : std::uint8_t { pkValue, pkGain, pkCorner };

struct TSensitivityParam {
  int Place = 0;  // in the component table
  TParamKind Kind = pkValue;
  friend bool operator==(const TSensitivityParam&, const TSensitivityParam&) = default;
};

// Every value of the circuit's components in table order; an amplifier gives its gain and
// then its corner frequency.
std::vector<TSensitivityParam> SensitivityParams(const TCircuit& Circuit);

// "R1", "OP1.gain", "OP1.fg"; a name that several components share gets "#" and the place
// ("R1#3"), so that every name stands for one value.
std::vector<std::string> SensitivityParamNames(const TCircuit& Circuit,
                                               const std::vector<TSensitivityParam>& Params);

// The response of one variant and its derivatives at any frequency.
class TResponseDerivatives {
 public:
  // Variant 0 is the fixed value. Valid() is false for a circuit that CheckCircuit refuses,
  // a variant it does not have or values that fault.
  TResponseDerivatives(const TCircuit& Circuit, int Variant,
                       const std::vector<TSensitivityParam>& Params);
  ~TResponseDerivatives();
  TResponseDerivatives(const TResponseDerivatives&) = delete;
  TResponseDerivatives& operator=(const TResponseDerivatives&) = delete;
  bool Valid() const { return FValid; }

  struct TPoint {
    TComplex H, Hf, Hff;            // H, dH/df and d2H/df2, per hertz
    std::vector<TComplex> Hx, Hxf;  // per parameter x dH/dx and, with Curvature, d/df of it
  };
  // At f hertz for output k (1 ... ONodeCount). Hff and Hxf only with Curvature. False where
  // the network cannot be solved or the arithmetic faults; the caller's floating-point flags
  // are left as they were.
  bool At(double f, int Output, bool Curvature, TPoint& Point);

 private:
  struct TImpl;
  bool FValid = false;
  std::unique_ptr<TImpl> F;
};

// x dm/dx of one measurement's quantities for every parameter, in the quantities' own units
// (|H| as a ratio, Hz, degrees, dB); empty where the quantity does not exist or where its
// derivative does not (a maximum whose curvature vanishes).
struct TMeasureDerivatives {
  TMeasurement Nominal;
  std::array<std::optional<std::vector<double>>, MeasuredQuantityCount> D;
  // The linearised worst case: sum of |x dm/dx| times the tolerance of x, in the same units.
  std::array<std::optional<double>, MeasuredQuantityCount> Deviation;
};

struct TSensitivities {
  std::vector<TSensitivityParam> Params;
  std::vector<std::string> Names;         // one per parameter
  std::vector<TMeasureDerivatives> Rows;  // one per measurement, in their order
};

// The derivatives of the measurements of a calculation (Freq: its frequency points, whose
// ends are the axis limits). Variants run side by side on up to four threads.
TSensitivities CalculateSensitivities(const TCircuit& Circuit, const TFreqArr& Freq,
                                      const std::vector<TMeasurement>& Measurements);

// Fills the linearised worst case of every row from the tolerances (a variable component's
// own value has its tolerance as well; an amplifier's corner frequency has none).
void AddLinearWorstCase(TSensitivities& Sens, const TCircuit& Circuit,
                        const TToleranceSettings& Settings);

}  // namespace tlm
