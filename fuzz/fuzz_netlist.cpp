// The netlist reader on arbitrary bytes: a netlist is taken or refused with its reasons,
// never more. What was taken is a circuit the calculation accepts, with its nodes numbered
// 1 ... N as the mapping says, and it reads back from its circuit file; small ones are
// calculated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/sweep.h"
#include "env/inifile.h"
#include "fuzz_entry.h"
#include "persistence/netlist_import.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

class TQuietReporter : public tlm::TCalcReporter {
 public:
  void Report(tlm::TCalcReportKind, const std::string& Message) override {
    Require(!Message.empty());
  }
};

void RequireListed(const std::vector<tlm::TNetlistNote>& notes, int lines) {
  // Twenty listed, then one that counts the rest.
  Require(notes.size() <= 21);
  for (const tlm::TNetlistNote& n : notes)
    Require(!n.Text.empty() && n.Line >= 0 && n.Line <= lines);
}

// The file writes five digits: the values come back rounded, everything else as it was.
void RequireReadsBack(const tlm::TCircuitData& data) {
  tlm::TIniFile ini("imported.nwd");
  tlm::WriteCircuit(ini, data);
  tlm::TIniFile again("imported.nwd");
  again.SetBytes(ini.Bytes());
  tlm::TCircuitData back;
  std::string message;
  Require(tlm::ReadCircuit(again, back, message));
  for (int q = 1; q <= data.Circuit.PartCount; ++q) {
    for (auto field : {&tlm::TPart::Value, &tlm::TPart::Freq}) {
      const double a = data.Circuit.Parts[q].*field;
      double& b = back.Circuit.Parts[q].*field;
      Require(std::fabs(a - b) <= 1e-4 * std::fabs(a));
      b = a;
    }
  }
  auto& scale = back.Scales.ScFreq;
  const auto& was = data.Scales.ScFreq;
  Require(std::fabs(scale.SBeg - was.SBeg) <= 1e-4 * std::fabs(was.SBeg) &&
          std::fabs(scale.SEnd - was.SEnd) <= 1e-4 * std::fabs(was.SEnd));
  scale = was;
  Require(back == data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tlm::TNetlistImport result;
  const bool taken = tlm::ReadNetlist(bytes, result);
  Require(taken == result.Refusals.empty());
  // Every line counts at most one break; UTF-16 has two bytes a character.
  const int lines = static_cast<int>(size) + 1;
  RequireListed(result.Notes, lines);
  RequireListed(result.Refusals, lines);
  if (!taken) {
    Require(result.Data == tlm::TCircuitData{} && result.Nodes.empty());
    return 0;
  }
  const tlm::TCircuit& c = result.Data.Circuit;
  Require(tlm::CheckCircuit(c, result.Data.Scales).empty());
  Require(static_cast<int>(result.Nodes.size()) == tlm::HighestNode(c));
  for (std::size_t i = 0; i < result.Nodes.size(); ++i)
    Require(result.Nodes[i].Node == static_cast<int>(i) + 1 && !result.Nodes[i].Name.empty());
  RequireReadsBack(result.Data);
  // Larger circuits cost too many solves per input to keep the fuzzer fast.
  if (tlm::HighestNode(c) > 8) return 0;
  tlm::TCircuitData calculated = result.Data;
  auto results = std::make_unique<tlm::TResults>();
  TQuietReporter reporter;
  tlm::Calculate(calculated.Circuit, calculated.Scales, *results, reporter);
  return 0;
}
