// What reading a netlist costs: a circuit as large as the program takes (25 nodes, 50
// components) and inputs as large as a file may be (4 MB) in the shapes that could make a
// reader slow: a refused line after another, one statement continued over and over, an output
// list without end and comments.
#include <benchmark/benchmark.h>

#include <string>

#include "persistence/netlist_import.h"

namespace {

using namespace tlm;

constexpr std::size_t kLargest = std::size_t{4} * 1024 * 1024;

// A ladder of 24 sections (R along, C to ground) and two parts more: 25 nodes, 50 components.
std::string LargestCircuit() {
  std::string text = "ladder\nV1 n1 0 AC 1\n";
  for (int k = 1; k < 25; ++k) {
    const std::string a = "n" + std::to_string(k), b = "n" + std::to_string(k + 1);
    text += "R" + std::to_string(k) + " " + a + " " + b + " 1.5k\n";
    text += "C" + std::to_string(k) + " " + b + " 0 10n\n";
  }
  text += "R25 n25 0 10k\nL1 n12 0 10m\n.ac dec 10 10 100k\n.print ac vdb(n25) vp(n25)\n.end\n";
  return text;
}

std::string Repeated(std::string head, const std::string& line) {
  while (head.size() + line.size() <= kLargest) head += line;
  return head;
}

std::string LargeInput(int shape) {
  const std::string rc = "big\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1n\n";
  switch (shape) {
    case 0:
      return Repeated(rc, "Q1 a b c qmodel\n");
    case 1:
      return Repeated(rc + ".print ac v(out)\n", "+ vdb(out) vp(out) v(in)\n");
    case 2:
      return Repeated(rc + ".print ac", " v(out)");
    default:
      return Repeated(rc, "* a comment line of the usual length, as editors write them\n");
  }
}

void BM_ReadLargestCircuit(benchmark::State& state) {
  const std::string text = LargestCircuit();
  for (auto _ : state) {
    TNetlistImport result;
    benchmark::DoNotOptimize(ReadNetlist(text, result));
  }
}

void BM_ReadFourMegabytes(benchmark::State& state) {
  const std::string text = LargeInput(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TNetlistImport result;
    benchmark::DoNotOptimize(ReadNetlist(text, result));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_ReadLargestCircuit)->Unit(benchmark::kMicrosecond);
// 0 refused lines, 1 a continued statement, 2 an output list, 3 comments.
BENCHMARK(BM_ReadFourMegabytes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
