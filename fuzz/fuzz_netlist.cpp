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
#include "fuzz_support.h"
#include "persistence/netlist_import.h"

namespace {

using tlm::fuzz::Near;
using tlm::fuzz::Require;
using tlm::fuzz::TQuietReporter;

void RequireListed(const std::vector<tlm::TNetlistNote>& notes, int lines) {
  // Twenty listed, then one that counts the rest.
  Require(notes.size() <= 21);
  for (const tlm::TNetlistNote& n : notes)
    Require(!n.Text.empty() && n.Line >= 0 && n.Line <= lines);
}

// The file writes five digits: the values come back rounded, everything else as it was.
void RequireReadsBack(const tlm::TCircuitData& data) {
  tlm::TCircuitData back = tlm::fuzz::Rewritten(data);
  for (int q = 1; q <= data.Circuit.PartCount; ++q) {
    for (auto field : {&tlm::TPart::Value, &tlm::TPart::Freq}) {
      double& b = back.Circuit.Parts[q].*field;
      Require(Near(data.Circuit.Parts[q].*field, b));
      b = data.Circuit.Parts[q].*field;
    }
  }
  for (auto limit : {&tlm::TScale::SBeg, &tlm::TScale::SEnd}) {
    Require(Near(data.Scales.ScFreq.*limit, back.Scales.ScFreq.*limit));
    back.Scales.ScFreq.*limit = data.Scales.ScFreq.*limit;
  }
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
