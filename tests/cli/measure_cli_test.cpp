// tallowmere-cli measure and csv --group-delay as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

// R 1-2 (1 k), C 2-0 (100 n): an RC low pass on the default axis, 10 Hz to 100 kHz.
const std::string kPartsRc =
    "[Part01]\nType=0\nNumber=1\nNodeP=1\nNodeN=2\nNodeO=0\nValue=1.0000E3\nCoFreq=20\n\n"
    "[Part02]\nType=2\nNumber=1\nNodeP=2\nNodeN=0\nNodeO=0\nValue=100.00E-9\nCoFreq=20\n\n";
const std::string kCircuit =
    "[Global]\nDescription=test\nPartCount=2\nInputNode=1\nOutputNode=2\n\n" + kPartsRc;
// The same with a variable capacitor from node 2 to node 3, which hangs on it alone: its
// further value 0 leaves node 3 without an equation; the output does not see it otherwise.
const std::string kVariants =
    "[Global]\nDescription=test\nPartCount=3\nInputNode=1\nOutputNode=2\n\n" + kPartsRc +
    "[Part03]\nType=2\nNumber=2\nNodeP=2\nNodeN=3\nNodeO=0\nValue=10.000E-9\nCoFreq=20\n\n"
    "[MultiVal]\nIndex=3\nCount=2\nValue01=0.00000\nValue02=22.000E-9\n";

class MeasureCli : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = MakeTempDir();
    WriteAll(Dir + "/rc.nwd", kCircuit);
    WriteAll(Dir + "/variants.nwd", kVariants);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  TRunResult Cli(std::vector<std::string> args) const { return RunCliIn(Dir, std::move(args)); }

  std::string Dir;
};

// The number after "key": in a JSON text, from the position of the row's start.
double JsonNumber(const std::string& json, const std::string& key, std::size_t from = 0) {
  const std::size_t at = json.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return NAN;
  return std::stod(json.substr(at + key.size() + 4));
}

TEST_F(MeasureCli, TextAndJsonTellTheSameCutoff) {
  const double fc = 1 / (2 * std::numbers::pi * 1e3 * 100e-9);
  const TRunResult text = Cli({"measure", "@rc.nwd"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out.rfind("Output 1\n", 0), 0u) << text.Out;
  EXPECT_NE(text.Out.find("  -3 dB below maximum (Hz)   \u2014\n"), std::string::npos) << text.Out;

  const TRunResult json = Cli({"measure", "--json", "@rc.nwd", "-o", "@m.json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  EXPECT_EQ(json.Out, "");
  const std::string j = ReadAll(Dir + "/m.json");
  EXPECT_NE(j.find("\"amplitude_unit\": \"dB\""), std::string::npos);
  EXPECT_NE(j.find("\"cutoff_low_hz\": null"), std::string::npos);
  // 10 Hz lies 2.2 decades below the cutoff, which moves the -3 dB point by (10 / fc)^2.
  const double x0 = 10 / fc;
  EXPECT_NEAR(JsonNumber(j, "cutoff_high_hz") / (fc * std::sqrt(1 + 2 * x0 * x0)), 1, 1e-9);
  // The text shows the same frequency to 10 digits.
  std::ostringstream ten;
  ten.precision(10);
  ten << JsonNumber(j, "cutoff_high_hz");
  EXPECT_NE(text.Out.find("-3 dB above maximum (Hz)   " + ten.str() + "\n"), std::string::npos)
      << text.Out;
}

// The worst case of R 1 % and C 5 %: the -3 dB spread follows the corners' RC (10 Hz below
// each corner's cutoff, as above).
TEST_F(MeasureCli, BandGivesTheSpreadOfEveryQuantity) {
  WriteAll(Dir + "/worst.nwd", kCircuit + "[Tolerance]\nMethod=1\n");
  const TRunResult json = Cli({"measure", "--band", "--json", "@worst.nwd"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  auto cutoff = [](double rc) {
    const double fc = 1 / (2 * std::numbers::pi * rc);
    return fc * std::sqrt(1 + 2 * (10 / fc) * (10 / fc));
  };
  const std::size_t band = json.Out.find("\"band\": {\"runs\": 4, ");
  ASSERT_NE(band, std::string::npos) << json.Out;
  const std::size_t high = json.Out.find("\"cutoff_high_hz\": {", band);
  EXPECT_NEAR(JsonNumber(json.Out, "min", high) / cutoff(1e-4 * 1.01 * 1.05), 1, 1e-9);
  EXPECT_NEAR(JsonNumber(json.Out, "max", high) / cutoff(1e-4 * 0.99 * 0.95), 1, 1e-9);
  EXPECT_EQ(JsonNumber(json.Out, "found", high), 4);
  // Beside it the linearised worst case: fc (1 -+ |S| (1 % + 5 %)), S = -1 + 2u^2 / (1 + 2u^2).
  const double fc = cutoff(1e-4), u = 10 * 2 * std::numbers::pi * 1e-4;
  const double s = 1 - 2 * u * u / (1 + 2 * u * u);
  EXPECT_NEAR(JsonNumber(json.Out, "linear_min", high) / (fc * (1 - 0.06 * s)), 1, 1e-9);
  EXPECT_NEAR(JsonNumber(json.Out, "linear_max", high) / (fc * (1 + 0.06 * s)), 1, 1e-9);

  const TRunResult text = Cli({"measure", "--band", "@worst.nwd"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  const std::size_t line = text.Out.find("  -3 dB above maximum (Hz)   ");
  ASSERT_NE(line, std::string::npos) << text.Out;
  const std::string rest = text.Out.substr(line, text.Out.find('\n', line) - line);
  EXPECT_NE(rest.find(" \u2026 "), std::string::npos) << rest;
  EXPECT_NE(rest.find("  (linear "), std::string::npos) << rest;
  // Without --band the output is as before.
  EXPECT_EQ(Cli({"measure", "@worst.nwd"}).Out, Cli({"measure", "@rc.nwd"}).Out);
}

// The RC low pass's corner moves against R and C alike; amplitudes in dB have x dm/dx. A
// variant that cannot be calculated has no sensitivities.
TEST_F(MeasureCli, SensitivitiesOfEveryQuantity) {
  const TRunResult json = Cli({"measure", "--sensitivity", "--json", "@variants.nwd"});
  EXPECT_EQ(json.ExitCode, 1);
  const std::size_t rel = json.Out.find("\"sensitivity\": {");
  ASSERT_NE(rel, std::string::npos) << json.Out;
  const std::size_t high = json.Out.find("\"cutoff_high_hz\": {\"R1\": ", rel);
  ASSERT_NE(high, std::string::npos) << json.Out;
  const double u = 10 * 2 * std::numbers::pi * 1e-4;
  EXPECT_NEAR(JsonNumber(json.Out, "R1", high), -1 + 2 * u * u / (1 + 2 * u * u), 1e-9);
  EXPECT_NEAR(JsonNumber(json.Out, "C1", high), -1 + 2 * u * u / (1 + 2 * u * u), 1e-9);
  EXPECT_NEAR(JsonNumber(json.Out, "C2", high), 0, 1e-12);  // hangs on node 2 alone
  EXPECT_NE(json.Out.find("\"cutoff_low_hz\": null", rel), std::string::npos);
  const std::size_t abs = json.Out.find("\"sensitivity_abs\": {\"lowest_freq_value\": {\"R1\": ");
  EXPECT_NE(abs, std::string::npos);
  const std::size_t v1 = json.Out.find("\"variant\": 1");
  const std::size_t v2 = json.Out.find("\"variant\": 2");
  EXPECT_NE(json.Out.substr(v1, v2 - v1).find("\"sensitivity\": {\"max_freq_hz\": null"),
            std::string::npos);

  const TRunResult text = Cli({"measure", "--sensitivity", "@rc.nwd"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_NE(text.Out.find("                               R1          C1\n"), std::string::npos)
      << text.Out;
  EXPECT_NE(text.Out.find("    -3 dB above maximum (Hz)   -0.9999     -0.9999\n"),
            std::string::npos)
      << text.Out;
}

TEST_F(MeasureCli, UnsolvableVariantHasNoValuesAndExitsWithOne) {
  const TRunResult r = Cli({"measure", "--json", "@variants.nwd"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Error in calculation! (variant 1)"), std::string::npos) << r.Err;
  const std::size_t v1 = r.Out.find("\"variant\": 1");
  const std::size_t v2 = r.Out.find("\"variant\": 2");
  ASSERT_NE(v1, std::string::npos);
  ASSERT_NE(v2, std::string::npos);
  EXPECT_NE(r.Out.substr(v1, v2 - v1).find("\"max\": null"), std::string::npos);
  EXPECT_NEAR(JsonNumber(r.Out, "variable_value", v2), 22e-9, 1e-20);
  EXPECT_FALSE(std::isnan(JsonNumber(r.Out, "max", v2)));
}

// Two columns for scripts: the variable value and the quantity, in the order of the values
// and the same numbers as the JSON rows.
TEST_F(MeasureCli, ByValuePrintsTwoColumns) {
  WriteAll(Dir + "/family.nwd",
           kCircuit + "[MultiVal]\nIndex=1\nCount=2\nValue01=4.7000E3\n" + "Value02=330.00\n");
  const TRunResult r = Cli({"measure", "@family.nwd", "--by-value", "cutoff_high_hz"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::istringstream lines(r.Out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "variable_value,cutoff_high_hz");
  const TRunResult json = Cli({"measure", "--json", "@family.nwd"});
  const std::size_t variant[] = {json.Out.find("\"variant\": 2"), json.Out.find("\"variant\": 0"),
                                 json.Out.find("\"variant\": 1")};
  for (const double value : {330.0, 1000.0, 4700.0}) {
    ASSERT_TRUE(std::getline(lines, line));
    const std::size_t comma = line.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    EXPECT_EQ(std::stod(line.substr(0, comma)), value);
    const std::size_t row = variant[value == 330 ? 0 : value == 1000 ? 1 : 2];
    EXPECT_EQ(std::stod(line.substr(comma + 1)), JsonNumber(json.Out, "cutoff_high_hz", row));
  }
  EXPECT_FALSE(std::getline(lines, line));

  // A variant that cannot be calculated leaves its quantity empty.
  const TRunResult failed = Cli({"measure", "@variants.nwd", "--by-value=max", "--for-output=1"});
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_NE(failed.Out.find("\n0,\n"), std::string::npos) << failed.Out;
}

TEST_F(MeasureCli, ByValueRefusals) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"@rc.nwd", "--by-value", "max"}, "no variable component"},
      {{"@variants.nwd", "--by-value", "maximum"}, "unknown quantity \"maximum\" (known: "},
      {{"@variants.nwd", "--by-value", "max", "--for-output", "2"}, "has no output 2"},
      {{"@variants.nwd", "--by-value", "max", "--for-output", "5"}, "from 1 to 4, not \"5\""},
      {{"@variants.nwd", "--by-value", "max", "--json"}, "does not go with --json"},
      {{"@variants.nwd", "--by-value", "max", "--band"}, "does not go with --json, --band"},
      {{"@variants.nwd", "--by-value", "max", "--sensitivity"}, "or --sensitivity"},
      {{"@variants.nwd", "--for-output", "1"}, "--for-output goes with --by-value"},
      {{"@variants.nwd", "--by-value"}, "needs a quantity's name"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "measure");
    const TRunResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 2) << c.message;
    EXPECT_EQ(r.Out, "") << c.message;
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
}

TEST_F(MeasureCli, UsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"measure"},
                                               {"measure", "--csv", "@rc.nwd"},
                                               {"measure", "@missing.nwd"},
                                               {"csv", "--group-delay=1", "@rc.nwd"}}) {
    const TRunResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 2) << args.back();
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("tallowmere-cli: "), std::string::npos);
  }
  EXPECT_EQ(Cli({"measure", "--help"}).Out.rfind("Usage: tallowmere-cli measure", 0), 0u);
}

TEST_F(MeasureCli, CsvGroupDelayColumnFollowsEachPhase) {
  const TRunResult r = Cli({"csv", "--group-delay", "@variants.nwd"});
  EXPECT_EQ(r.ExitCode, 1);
  std::istringstream in(r.Out);
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_EQ(header.substr(0, header.find(",v1_")),
            "f_Hz,v0_out1_ampl,v0_out1_phase_deg,v0_out1_group_delay_s,v0_out1_re,v0_out1_im");
  std::vector<std::string> cells;
  std::istringstream cellIn(row + ",");
  for (std::string cell; std::getline(cellIn, cell, ',');) cells.push_back(cell);
  ASSERT_EQ(cells.size(), 16u) << row;
  // RC / (1 + (omega RC)^2) at 10 Hz; the unsolvable variant's five cells stay empty.
  const double w = 2 * std::numbers::pi * 10, rc = 1e3 * 100e-9;
  EXPECT_NEAR(std::stod(cells[3]) / (rc / (1 + w * w * rc * rc)), 1, 1e-9);
  for (int c = 6; c <= 10; ++c) EXPECT_TRUE(cells[c].empty()) << c;
  EXPECT_FALSE(cells[13].empty());
}

}  // namespace
}  // namespace tlm::test
