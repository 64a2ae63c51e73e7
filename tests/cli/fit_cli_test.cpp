// tallowmere-cli fit as a user runs it: the results in text and JSON, the circuit with the
// best values, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

// R1 1-2 (1 k), C1 2-0 (100 n): an RC low pass on the default axis, 10 Hz to 100 kHz, and a
// follower behind it.
const std::string kCircuit =
    "[Global]\nDescription=test\nPartCount=3\nInputNode=1\nOutputNode=3\n\n"
    "[Part01]\nType=0\nNumber=1\nNodeP=1\nNodeN=2\nNodeO=0\nValue=1.0000E3\nCoFreq=20\n\n"
    "[Part02]\nType=2\nNumber=1\nNodeP=2\nNodeN=0\nNodeO=0\nValue=100.00E-9\nCoFreq=20\n\n"
    "[Part03]\nType=3\nNumber=1\nNodeP=2\nNodeN=3\nNodeO=3\nValue=1E7\nCoFreq=20\n\n";

class FitCli : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = MakeTempDir();
    WriteAll(Dir + "/rc.nwd", kCircuit);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  TRunResult Cli(std::vector<std::string> args) const { return RunCliIn(Dir, std::move(args)); }

  std::string Dir;
};

// Finds the quoted key and reads the number behind it. The 4 added to the key's length covers two
// quotes, the colon and the space, so "error" skips 9 characters. A missing key gives NAN, which
// fails both EXPECT_NEAR and EXPECT_EQ, while text that is no number makes std::stod throw. The
// search runs on past the end of a row, so a key absent from one row is taken from a later one.
double NumberAfter(const std::string& text, const std::string& key, std::size_t from = 0) {
  const std::size_t at = text.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return NAN;
  return std::stod(text.substr(at + key.size() + 4));
}

// The JSON rows come sorted by their error, which follows from what they achieve; the best
// circuit, measured again, achieves exactly that.
TEST_F(FitCli, ResultsAndTheBestCircuit) {
  // The circuit starts at 1 / (2 pi 1 k 100 n), about 1592 Hz, so reaching 2 kHz needs other
  // values than the present ones.
  const TRunResult r = Cli({"fit", "@rc.nwd", "--vary", "R1,C1", "--target", "cutoff_high_hz=2k",
                            "--series", "E12", "--top", "4", "--json", "-o", "@best.nwd"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // rfind with position 0 can match at the very start alone, so this tests a prefix.
  EXPECT_EQ(r.Out.rfind("{\"results\": [\n  {\"values\": {\"R1\": ", 0), 0u) << r.Out;
  double last = 0;
  std::size_t at = 0;
  for (int row = 0; row < 4; ++row) {
    // Starting one past the previous hit moves on to the next row. The first search may skip
    // position 0 because the outer "results" object opens there.
    at = r.Out.find("{\"values\"", at + 1);
    ASSERT_NE(at, std::string::npos) << r.Out;
    const double achieved = NumberAfter(r.Out, "cutoff_high_hz", at);
    const double error = NumberAfter(r.Out, "error", at);
    // The error is the absolute natural logarithm of achieved over target, so equal ratios above
    // and below count the same: 2200 Hz and 1818.18 Hz both give ln 1.1, about 0.0953.
    EXPECT_NEAR(error, std::fabs(std::log(achieved / 2000)), 1e-12);
    EXPECT_GE(error, last - 1e-9);  // equal errors go by the distance from the present values
    last = error;
  }
  // The loop shows that there are at least four rows; this shows that --top 4 allows no fifth.
  EXPECT_EQ(r.Out.find("{\"values\"", at + 1), std::string::npos);

  const TRunResult m = Cli({"measure", "--json", "@best.nwd"});
  ASSERT_EQ(m.ExitCode, 0) << m.Err;
  // Without a start position NumberAfter takes the first match, which in the fit's output is the
  // best row. The comparison is exact, so the written file must carry the values without any
  // rounding that would shift the result.
  EXPECT_EQ(NumberAfter(m.Out, "cutoff_high_hz"), NumberAfter(r.Out, "cutoff_high_hz"));
  const std::string best = ReadAll(Dir + "/best.nwd");
  // The description and the follower, which is not varied, have to survive into the written
  // circuit.
  EXPECT_NE(best.find("Description=test"), std::string::npos);
  EXPECT_NE(best.find("[Part03]"), std::string::npos);

  const TRunResult text = Cli({"fit", "@rc.nwd", "--vary", "R1,C1", "--target",
                               "cutoff_high_hz=2000", "--series", "E12", "--top", "4"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out.rfind("#  R1", 0), 0u) << text.Out;
  EXPECT_NE(text.Out.find("cutoff_high_hz  error\n1  "), std::string::npos) << text.Out;
  // One heading line and four rows make five line ends.
  EXPECT_EQ(std::count(text.Out.begin(), text.Out.end(), '\n'), 5);
}

// A low pass has no peak, so no quality factor: no combination reaches the target.
TEST_F(FitCli, NoCombinationWithTheQuantity) {
  const TRunResult r =
      Cli({"fit", "@rc.nwd", "--vary", "C1", "--target", "q=1", "--json", "-o", "@best.nwd"});
  // An unreachable target exits with 1, unlike the refused arguments in Refusals, which exit with
  // 2. The JSON stays well formed with an empty list.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "{\"results\": []}\n");
  EXPECT_NE(r.Err.find("no combination has every target quantity"), std::string::npos) << r.Err;
  // Although -o was given, no file may appear when there is no best combination to write.
  EXPECT_FALSE(std::filesystem::exists(Dir + "/best.nwd"));
}

TEST_F(FitCli, Refusals) {
  // Args follow "fit @rc.nwd" on the command line; Says is a part of the message expected on
  // stderr, not the whole of it.
  const struct {
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {{"--vary", "R9", "--target", "cutoff_high_hz=1k"}, "no component \"R9\""},
      {{"--vary", "OP1", "--target", "cutoff_high_hz=1k"}, "OP1 is an amplifier"},
      {{"--vary", "R1", "--target", "corner=1k"}, "unknown target \"corner\""},
      {{"--vary", "R1", "--target", "dc_gain=0"}, "dc_gain comes from H(s)"},
      {{"--vary", "R1", "--target", "cutoff_high_hz="}, "needs a number"},
      {{"--vary", "R1", "--target", "cutoff_high_hz=1k", "--series", "E10"}, "unknown series"},
      {{"--vary", "R1", "--target", "cutoff_high_hz=1k", "--decades", "0.5"}, "--decades"},
      {{"--vary", "R1", "--target", "cutoff_high_hz=-1"}, "must be above 0"},
      {{"--vary", "R1,R1", "--target", "cutoff_high_hz=1k"}, "chosen twice"},
      {{"--target", "cutoff_high_hz=1k"}, "--vary"},
      {{"--vary", "R1"}, "--target"},
      {{"--vary", "R1", "--target", "cutoff_high_hz=1k", "-o", "-"}, "standard output"},
      {{"--vary", "R1", "--target", "cutoff_high_hz=1k", "--output-number", "5"},
       "--output-number"},
  };
  for (const auto& k : cases) {
    std::vector<std::string> args = {"fit", "@rc.nwd"};
    args.insert(args.end(), k.Args.begin(), k.Args.end());
    const TRunResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 2) << k.Says;
    // A refusal leaves standard output empty, so a script reading it gets no partial result.
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(k.Says), std::string::npos) << r.Err;
  }
  EXPECT_EQ(Cli({"fit", "--help"}).Out.rfind("Usage: tallowmere-cli fit", 0), 0u);
}

}  // namespace
}  // namespace tlm::test
