// The circuit file reader on arbitrary bytes: a file is accepted or refused with a message,
// never more; what was accepted passes the check or is refused by it, and small accepted
// circuits are calculated. A circuit written back must read again to the same circuit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/sweep.h"
#include "env/inifile.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "persistence/circuitfile.h"

namespace {

using tlm::fuzz::Near;
using tlm::fuzz::Require;
using tlm::fuzz::TQuietReporter;

bool SameScale(const tlm::TScale& a, const tlm::TScale& b) {
  return a.Auto == b.Auto && a.Mode == b.Mode && Near(a.SBeg, b.SBeg) && Near(a.SEnd, b.SEnd);
}

void CheckRewrite(const tlm::TCircuitData& data) {
  const tlm::TCircuitData back = tlm::fuzz::Rewritten(data);
  const tlm::TCircuit& a = data.Circuit;
  const tlm::TCircuit& b = back.Circuit;
  Require(a.PartCount == b.PartCount && a.InNode == b.InNode && a.ONodeCount == b.ONodeCount);
  for (int k = 1; k <= a.ONodeCount; ++k) Require(a.OutNodes[k] == b.OutNodes[k]);
  for (int q = 1; q <= a.PartCount; ++q) {
    const tlm::TPart& p = a.Parts[q];
    const tlm::TPart& r = b.Parts[q];
    Require(p.Typ == r.Typ && p.Nr == r.Nr && p.KnP == r.KnP && p.KnN == r.KnN && p.KnO == r.KnO &&
            Near(p.Value, r.Value) && Near(p.Freq, r.Freq));
  }
  Require(a.VarNdx == b.VarNdx && a.VarValues.size() == b.VarValues.size());
  for (std::size_t i = 0; i < a.VarValues.size(); ++i)
    Require(Near(a.VarValues[i], b.VarValues[i]));
  Require(SameScale(data.Scales.ScFreq, back.Scales.ScFreq) &&
          SameScale(data.Scales.ScAmpl, back.Scales.ScAmpl) &&
          SameScale(data.Scales.ScPhase, back.Scales.ScPhase) &&
          SameScale(data.Scales.ScReal, back.Scales.ScReal) &&
          SameScale(data.Scales.ScImag, back.Scales.ScImag));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tlm::TIniFile ini("fuzz.nwd");
  ini.SetBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  tlm::TCircuitData circuit;
  std::string message;
  if (!tlm::ReadCircuit(ini, circuit, message)) {
    Require(!message.empty());
    return 0;
  }
  CheckRewrite(circuit);
  if (!tlm::CheckCircuit(circuit.Circuit, circuit.Scales).empty()) return 0;
  // Larger circuits cost too many solves per input to keep the fuzzer fast.
  if (circuit.Circuit.VarValues.size() > 2 || tlm::HighestNode(circuit.Circuit) > 8) return 0;
  const tlm::TCircuit before = circuit.Circuit;
  auto results = std::make_unique<tlm::TResults>();
  TQuietReporter reporter;
  tlm::Calculate(circuit.Circuit, circuit.Scales, *results, reporter);
  for (int q = 1; q <= before.PartCount; ++q)
    Require(Near(before.Parts[q].Value, circuit.Circuit.Parts[q].Value));
  return 0;
}
