#pragma once
// What the fuzz targets that read circuits share: a check that stops at once, so that the
// fuzzer keeps the input, and a reporter of the calculation that only wants a message.
#include <cmath>
#include <limits>
#include <string>

#include "analysis/sweep.h"
#include "env/inifile.h"
#include "persistence/circuitfile.h"

namespace tlm::fuzz {

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

class TQuietReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind, const std::string& Message) override { Require(!Message.empty()); }
};

// Five digits come back from a circuit file; subnormal values hold fewer, up to the smallest
// step of double.
inline bool Near(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b || std::fabs(a - b) <= 1e-4 * std::fmax(std::fabs(a), std::fabs(b)) +
                                           std::numeric_limits<double>::denorm_min();
}

// The circuit written into a circuit file and read from it again, which must succeed.
inline TCircuitData Rewritten(const TCircuitData& data) {
  TIniFile ini("rewritten.nwd");
  WriteCircuit(ini, data);
  TIniFile again("rewritten.nwd");
  again.SetBytes(ini.Bytes());
  TCircuitData back;
  std::string message;
  Require(ReadCircuit(again, back, message));
  return back;
}

}  // namespace tlm::fuzz
