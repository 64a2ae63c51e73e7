// Every example circuit, calculated by tallowmere-cli csv, against ngspice running the netlist
// that tallowmere-cli netlist writes for it: the frequencies, amplitudes, phases (modulo 360
// degrees), real and imaginary parts must agree at each of the 501 points.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

// Bounds the real and imaginary parts too: the length of their complex difference is divided by
// the same amplitude, so a part near zero is not judged by its own size.
constexpr double kAmplTol = 1e-6;   // relative
constexpr double kPhaseTol = 1e-4;  // degrees
constexpr double kFreqTol = 1e-12;  // relative

// The files of the examples and of a folder of the tests with that extension, in order.
std::vector<std::string> ExamplesAnd(const char* testFolder, const char* extension) {
  std::vector<std::string> files;
  for (const std::string& folder : {std::string(TALLOWMERE_SOURCE_DIR "/examples"),
                                    TALLOWMERE_SOURCE_DIR + std::string(testFolder)})
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().extension() == extension) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The examples, and circuits that exercise the corners of the netlist writer.
std::vector<std::string> Circuits() { return ExamplesAnd("/tests/cli/circuits", ".nwd"); }

// Vector names from the raw file and from the netlist's comments both pass through here, so a
// difference in case cannot spoil the lookup. The cast matters because std::tolower is undefined
// for negative char values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct TSpicePoint {
  double Freq = 0.0;
  std::map<std::string, std::complex<double>> Values;  // by lower-case vector name
};

// The complex plots of a binary raw file (the AC analyses), one after the other, as points;
// real plots of other analyses are passed over.
bool ReadRaw(const std::string& bytes, std::vector<TSpicePoint>& points, std::string& error) {
  std::size_t pos = 0;
  const std::string marker = "Binary:\n";
  while (true) {
    const std::size_t bin = bytes.find(marker, pos);
    if (bin == std::string::npos) break;
    std::istringstream header(bytes.substr(pos, bin - pos));
    std::string line;
    int variables = 0, count = 0;
    std::vector<std::string> names;
    bool inVariables = false, complex = false;
    while (std::getline(header, line)) {
      if (line.rfind("Flags:", 0) == 0) complex = line.find("complex") != std::string::npos;
      if (line.rfind("No. Variables:", 0) == 0) variables = std::stoi(line.substr(14));
      if (line.rfind("No. Points:", 0) == 0) count = std::stoi(line.substr(11));
      if (line.rfind("Variables:", 0) == 0) {
        inVariables = true;
        continue;
      }
      if (inVariables && !line.empty() && (line[0] == '\t' || line[0] == ' ')) {
        std::istringstream fields(line);
        std::string index, name;
        fields >> index >> name;
        names.push_back(Lower(name));
      }
    }
    if (variables <= 0 || static_cast<int>(names.size()) != variables) {
      error = "unexpected raw file header";
      return false;
    }
    const std::size_t data = bin + marker.size();
    const std::size_t size =
        static_cast<std::size_t>(variables) * (complex ? 2 : 1) * count * sizeof(double);
    if (data + size > bytes.size()) {
      error = "raw file too short";
      return false;
    }
    if (!complex) {
      pos = data + size;
      continue;
    }
    for (int p = 0; p < count; ++p) {
      TSpicePoint point;
      for (int v = 0; v < variables; ++v) {
        double re = 0.0, im = 0.0;
        const char* at = bytes.data() + data + (static_cast<std::size_t>(p) * variables + v) * 16;
        std::memcpy(&re, at, 8);
        std::memcpy(&im, at + 8, 8);
        if (v == 0) point.Freq = re;
        point.Values[names[v]] = {re, im};
      }
      points.push_back(std::move(point));
    }
    pos = data + size;
  }
  return true;
}

// ReadCsv makes sure that each row is as long as Header, so a position found in Header is valid in
// any row.
struct TCsv {
  std::vector<std::string> Header;
  std::vector<std::vector<double>> Rows;
};

std::vector<std::string> SplitComma(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    // At the last cell comma is npos and the length comes out huge; substr cuts it at the end of
    // the line. Empty cells are kept: "1,,2" gives three.
    cells.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return cells;
}

bool ReadCsv(const std::string& text, TCsv& csv, std::string& error) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line)) {
    error = "empty table";
    return false;
  }
  csv.Header = SplitComma(line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    for (const std::string& cell : SplitComma(line)) {
      double value = std::nan("");
      // from_chars ignores the locale, and the whole cell must be used up: "1.5x" and an empty
      // cell are both refused. A table with the blank cells of an unsolvable variant therefore
      // fails here.
      const auto r = std::from_chars(cell.data(), cell.data() + cell.size(), value);
      if (r.ec != std::errc() || r.ptr != cell.data() + cell.size()) {
        error = "not a number: \"" + cell + "\"";
        return false;
      }
      row.push_back(value);
    }
    if (row.size() != csv.Header.size()) {
      error = "row of " + std::to_string(row.size()) + " cells";
      return false;
    }
    csv.Rows.push_back(std::move(row));
  }
  return true;
}

// "*   v1_out2 = v(3_v1)": which simulator vector holds which curve.
std::map<std::string, std::string> CurveVectors(const std::string& netlist) {
  std::map<std::string, std::string> map;
  // The whole line must match; other netlist lines are passed over. The first group is the curve's
  // name as it begins the CSV column names, the second the simulator's vector: here "v1_out2"
  // leads to "v(3_v1)".
  const std::regex pattern(R"(^\*\s+(v\d+_out\d+) = (v\([^)]+\))\s*$)");
  std::istringstream in(netlist);
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_match(line, m, pattern)) map[m[1]] = Lower(m[2]);
  return map;
}

// tallowmere-cli csv on the circuit against ngspice on the netlist tallowmere-cli writes.
void ExpectNetlistAgreesAtEveryPoint(const std::string& example) {
  const std::string dir = MakeTempDir();
  const std::string cir = dir + "/circuit.cir", raw = dir + "/circuit.raw",
                    csvPath = dir + "/circuit.csv";
  TRunResult r = RunProgram({TALLOWMERE_CLI, "netlist", example, "-o", cir});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = RunProgram({TALLOWMERE_NGSPICE, "-b", "-r", raw, cir});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  r = RunProgram({TALLOWMERE_CLI, "csv", example, "-o", csvPath});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  const std::map<std::string, std::string> vectors = CurveVectors(ReadAll(cir));
  ASSERT_FALSE(vectors.empty());
  std::string error;
  TCsv csv;
  ASSERT_TRUE(ReadCsv(ReadAll(csvPath), csv, error)) << error;
  ASSERT_EQ(csv.Rows.size(), 501u);
  std::vector<TSpicePoint> points;
  ASSERT_TRUE(ReadRaw(ReadAll(raw), points, error)) << error;
  // One analysis per point lists them in an order of the simulator's choosing; the program's
  // sweep may run downwards.
  const bool downwards = csv.Rows.back()[0] < csv.Rows.front()[0];
  std::stable_sort(points.begin(), points.end(), [&](const TSpicePoint& a, const TSpicePoint& b) {
    return downwards ? a.Freq > b.Freq : a.Freq < b.Freq;
  });
  ASSERT_EQ(points.size(), 501u);
  ASSERT_EQ(csv.Header.size(), 1 + 4 * vectors.size());

  double worstFreq = 0.0, worstAmpl = 0.0, worstPhase = 0.0, worstReIm = 0.0;
  for (std::size_t i = 0; i < csv.Rows.size(); ++i) {
    const std::vector<double>& row = csv.Rows[i];
    worstFreq = std::max(worstFreq, std::fabs(points[i].Freq / row[0] - 1.0));
    for (const auto& [curve, vector] : vectors) {
      const auto column = std::find(csv.Header.begin(), csv.Header.end(), curve + "_ampl");
      ASSERT_NE(column, csv.Header.end()) << curve;
      const std::size_t c = static_cast<std::size_t>(column - csv.Header.begin());
      ASSERT_EQ(points[i].Values.count(vector), 1u) << vector;
      const std::complex<double> h = points[i].Values.at(vector);
      const double ampl = row[c], phase = row[c + 1], re = row[c + 2], im = row[c + 3];
      worstAmpl = std::max(worstAmpl, std::fabs(std::abs(h) - ampl) / ampl);
      double d = std::fmod(std::arg(h) * 180.0 / M_PI - phase, 360.0);
      if (d < 0) d += 360.0;
      worstPhase = std::max(worstPhase, std::min(d, 360.0 - d));
      worstReIm = std::max(worstReIm, std::abs(h - std::complex<double>(re, im)) / ampl);
    }
  }
  EXPECT_LE(worstFreq, kFreqTol);
  EXPECT_LE(worstAmpl, kAmplTol);
  EXPECT_LE(worstPhase, kPhaseTol);
  EXPECT_LE(worstReIm, kAmplTol);
  std::filesystem::remove_all(dir);
}

class NgspiceCrossCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(NgspiceCrossCheck, AgreesAtEveryPoint) { ExpectNetlistAgreesAtEveryPoint(GetParam()); }

// The form the netlist's help shows first: without a rawfile ngspice prints a table of
// amplitude and phase per result, each with its 501 points.
TEST(NgspiceTables, PlainBatchRunPrintsEveryResult) {
  const std::string dir = MakeTempDir();
  const std::string cir = dir + "/v.cir";
  const std::string example = TALLOWMERE_SOURCE_DIR "/examples/variable-resistor.nwd";
  TRunResult r = RunProgram({TALLOWMERE_CLI, "netlist", example, "-o", cir});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = RunProgram({TALLOWMERE_NGSPICE, "-b", cir});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // Without its first letter the word matches both "Error" and "error".
  EXPECT_EQ((r.Out + r.Err).find("rror"), std::string::npos) << r.Err;
  for (const char* node : {"2", "3", "2_v1", "3_v1", "2_v3", "3_v3"}) {
    const std::string header = std::string("vm(\"") + node + "\")";
    EXPECT_NE(r.Out.find(header), std::string::npos) << header;
  }
  // The rows are numbered from 0.
  EXPECT_NE(r.Out.find("\n500\t"), std::string::npos);  // the last of the 501 rows
  std::filesystem::remove_all(dir);
}

// GoogleTest allows only letters, digits and underscores here, so "variable-resistor" becomes
// "variable_resistor". The results must be unique: two files whose names differ only in replaced
// characters would collide.
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// The folders are read when the tests are registered, so a new .nwd file there becomes a test of
// its own without a change here.
INSTANTIATE_TEST_SUITE_P(Circuits, NgspiceCrossCheck, ::testing::ValuesIn(Circuits()), TestName);

// The example netlist and netlists in the styles users keep them in: as a schematic editor
// exports them, written by hand for ngspice, kept from another simulator.
std::vector<std::string> Netlists() { return ExamplesAnd("/tests/cli/netlists", ".cir"); }

// "tallowmere-cli: NAME: nodes in=1, out=2" on stderr: the node names by number.
std::map<int, std::string> NodeNames(const std::string& err) {
  std::map<int, std::string> names;
  const std::size_t at = err.rfind(": nodes ");
  if (at == std::string::npos) return names;
  std::istringstream list(err.substr(at + 8, err.find('\n', at) - at - 8));
  for (std::string entry; std::getline(list, entry, ',');) {
    if (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    const std::size_t eq = entry.rfind('=');
    if (eq != std::string::npos)
      names[std::stoi(entry.substr(eq + 1))] = Lower(entry.substr(0, eq));
  }
  return names;
}

std::vector<int> OutputNodes(const std::string& circuitFile) {
  std::vector<int> nodes;
  const std::smatch m = [&] {
    std::smatch found;
    static const std::regex key(R"(\nOutputNode=([0-9,]+)\n)");
    std::regex_search(circuitFile, found, key);
    return found;
  }();
  std::istringstream list(m.size() > 1 ? m[1].str() : "");
  for (std::string node; std::getline(list, node, ',');) nodes.push_back(std::stoi(node));
  return nodes;
}

class NetlistImportCrossCheck : public ::testing::TestWithParam<std::string> {};

// The imported circuit's csv against ngspice on the original netlist, wherever the two sweeps
// share a frequency and |H| is above 1e-3 of its maximum; then the netlist that
// tallowmere-cli writes for the imported circuit against the csv at every point.
TEST_P(NetlistImportCrossCheck, AgreesWithTheOriginalNetlistAndTheWayBack) {
  const std::string netlist = GetParam();
  const std::string dir = MakeTempDir();
  const std::string nwd = dir + "/imported.nwd", raw = dir + "/original.raw",
                    csvPath = dir + "/imported.csv";
  TRunResult r = RunProgram({TALLOWMERE_CLI, "import", netlist, "-o", nwd}, {"LC_ALL=C"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::map<int, std::string> names = NodeNames(r.Err);
  ASSERT_FALSE(names.empty()) << r.Err;
  r = RunProgram({TALLOWMERE_NGSPICE, "-b", "-r", raw, netlist});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  r = RunProgram({TALLOWMERE_CLI, "csv", nwd, "-o", csvPath});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  std::string error;
  TCsv csv;
  ASSERT_TRUE(ReadCsv(ReadAll(csvPath), csv, error)) << error;
  std::vector<TSpicePoint> points;
  ASSERT_TRUE(ReadRaw(ReadAll(raw), points, error)) << error;
  const std::vector<int> outputs = OutputNodes(ReadAll(nwd));
  ASSERT_EQ(csv.Header.size(), 1 + 4 * outputs.size());
  const std::string input = "v(" + names.at(1) + ")";

  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const std::string vector = "v(" + names.at(outputs[k]) + ")";
    const std::size_t c = 1 + 4 * k;
    double largest = 0.0;
    for (const std::vector<double>& row : csv.Rows) largest = std::max(largest, row[c]);
    int shared = 0;
    double worstAmpl = 0.0, worstPhase = 0.0;
    for (const TSpicePoint& point : points) {
      const auto row = std::find_if(csv.Rows.begin(), csv.Rows.end(), [&](const auto& row) {
        return std::fabs(point.Freq / row[0] - 1.0) < 1e-9;
      });
      if (row == csv.Rows.end() || (*row)[c] <= 1e-3 * largest) continue;
      ASSERT_EQ(point.Values.count(vector), 1u) << vector;
      // Saved vectors may leave the input out; every source here drives it with 1 V.
      const auto in = point.Values.find(input);
      const std::complex<double> h =
          point.Values.at(vector) / (in == point.Values.end() ? 1.0 : in->second);
      worstAmpl = std::max(worstAmpl, std::fabs(std::abs(h) / (*row)[c] - 1.0));
      double d = std::fmod(std::arg(h) * 180.0 / M_PI - (*row)[c + 1], 360.0);
      if (d < 0) d += 360.0;
      worstPhase = std::max(worstPhase, std::min(d, 360.0 - d));
      ++shared;
    }
    EXPECT_GE(shared, 10) << vector;
    EXPECT_LE(worstAmpl, kAmplTol) << vector;
    EXPECT_LE(worstPhase, kPhaseTol) << vector;
  }
  ExpectNetlistAgreesAtEveryPoint(nwd);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Netlists, NetlistImportCrossCheck, ::testing::ValuesIn(Netlists()),
                         TestName);

}  // namespace
}  // namespace tlm::test
