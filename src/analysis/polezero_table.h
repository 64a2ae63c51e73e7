#pragma once
// The transfer functions as the measurements window lists them: a line per pole of each
// variant and, for each output, a line with its gain factor k and a line per zero, each pole
// and zero with its natural frequency and quality factor. Copied as tab-separated text and
// saved as CSV.
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/polezero.h"

namespace tlm {

enum TRootLineKind : std::uint8_t { rlPole, rlGain, rlZero };

struct TRootLine {
  int Variant = 0;
  int Output = 0;  // 1 ... 4 for an output's gain and zeros; 0 for a pole of the variant
  int Node = 0;    // the output's node
  TRootLineKind Kind = rlPole;
  TRoot Root;    // of a pole or zero
  double K = 0;  // of the gain line
  bool operator==(const TRootLine&) const = default;
};

// The lines of every solved variant in order: its poles, then each output's gain and zeros.
std::vector<TRootLine> RootLines(const std::vector<TVariantTransfer>& All);

// "All outputs" or "All outputs, R2 = 330 Ω" for the poles of a variant, "Output 2" or
// "Output 2, R2 = 330 Ω" for an output's lines.
std::string RootLineCurve(const TCircuit& Circuit, const TRootLine& Line);

// A header line and a line per root line: curve, kind, Re and Im in 1/s, f in Hz, Q and k,
// numbers with DecSep and 10 significant digits, "—" where Q does not exist.
std::string TransferTabText(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All,
                            char DecSep);

// variant,variable_value,output,node,kind,re,im,f_hz,q,k with kind pole, k or zero, numbers
// with "." in the shortest form that reads back the same; cells that do not apply are empty.
std::string TransferCsv(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All);

}  // namespace tlm
