// tallowmere-cli poles, and the gains from H(s) among the measurements, as a user runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

// R1 1-2, C1 2-0, a follower from 2 to 3, R2 3-4, C2 4-0: two equal RC stages with a buffer
// between them, outputs 2 and 4; R2 also takes 2 kΩ.
const std::string kBuffered =
    "[Global]\nDescription=buffered\nPartCount=5\nInputNode=1\nOutputNode=2,4\n\n"
    "[Part01]\nType=0\nNumber=1\nNodeP=1\nNodeN=2\nNodeO=0\nValue=1.0000E3\nCoFreq=20\n\n"
    "[Part02]\nType=2\nNumber=1\nNodeP=2\nNodeN=0\nNodeO=0\nValue=1.0000E-6\nCoFreq=20\n\n"
    "[Part03]\nType=3\nNumber=1\nNodeP=2\nNodeN=3\nNodeO=3\nValue=100.00E3\nCoFreq=10\n\n"
    "[Part04]\nType=0\nNumber=2\nNodeP=3\nNodeN=4\nNodeO=0\nValue=1.0000E3\nCoFreq=20\n\n"
    "[Part05]\nType=2\nNumber=2\nNodeP=4\nNodeN=0\nNodeO=0\nValue=1.0000E-6\nCoFreq=20\n\n"
    "[MultiVal]\nIndex=4\nCount=1\nValue01=2.0000E3\n";

class PolesCli : public ::testing::Test {
 protected:
  void SetUp() override { Dir = MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  TRunResult Cli(std::vector<std::string> args, const std::string& input = kBuffered) const {
    for (std::string& a : args)
      if (a.rfind("@", 0) == 0) a = Dir + "/" + a.substr(1);
    args.insert(args.begin(), TALLOWMERE_CLI);
    return RunProgram(args, {"LANGUAGE=C", "LC_ALL=C", "LC_MESSAGES=C", "LANG=C"}, {input});
  }

  std::string Dir;
};

// The number after "key": from the position From on.
double Number(const std::string& text, const std::string& key, std::size_t& from) {
  from = text.find(key, from);
  if (from == std::string::npos) return NAN;
  from += key.size();
  return std::stod(text.substr(from));
}

TEST_F(PolesCli, JsonAndTextTellTheSameTransferFunctions) {
  const TRunResult json = Cli({"poles", "-", "--json", "-o", "@out.json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  EXPECT_EQ(json.Out, "");
  const std::string j = ReadAll(Dir + "/out.json");
  ASSERT_EQ(j.rfind("{\"variants\": [\n  {\"variant\": 0, \"value\": 1000,\n", 0), 0u) << j;
  // The second variant: R2 = 2 kΩ puts the second stage's pole at -500 rad/s, first of all.
  std::size_t at = j.find("{\"variant\": 1, \"value\": 2000,");
  ASSERT_NE(at, std::string::npos) << j;
  const double wa = 2 * std::numbers::pi * 10 * (1 + 1e5);
  const double poles[] = {-500, -1000, -wa};
  for (double p : poles) {
    const double re = Number(j, "{\"re\": ", at);
    EXPECT_NEAR(re / p, 1, 1e-12) << re;
    EXPECT_EQ(Number(j, "\"im\": ", at), 0);
    EXPECT_NEAR(Number(j, "\"f_hz\": ", at) / (-p / (2 * std::numbers::pi)), 1, 1e-12);
    EXPECT_EQ(Number(j, "\"q\": ", at), 0.5);
  }
  // Output 2 sees neither the second stage nor the follower; output 4 has both stages'
  // poles and the follower's, and k = 1/(R1 C1) · 1/(R2 C2) · wa A/(1 + A).
  const std::size_t out2 = j.find("{\"node\": 2, \"k\": ", at);
  ASSERT_NE(out2, std::string::npos);
  EXPECT_EQ(j.find("\"zeros\": [],\n      \"cancelled_poles\": [0, 2]}", out2),
            j.find("\"zeros\"", out2))
      << j;
  std::size_t out4 = j.find("{\"node\": 4, \"k\": ", at);
  EXPECT_NEAR(Number(j, "\"k\": ", out4) / (1000.0 * 500 * wa * 1e5 / (1 + 1e5)), 1, 1e-12);
  EXPECT_NE(j.find("\"cancelled_poles\": []}\n   ]}\n]}\n", out4), std::string::npos) << j;

  const TRunResult text = Cli({"poles", "-"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  at = text.Out.find("variant=1 value=2000\n  pole 0: re=-500 im=0 f_hz=79.57747155 q=0.5\n");
  ASSERT_NE(at, std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("  output node=2 k=1000 cancelled_poles=0,2\n", at), std::string::npos)
      << text.Out;
}

TEST_F(PolesCli, MeasureGivesTheGainsAtZeroAndBeyondTheAxis) {
  const TRunResult json = Cli({"measure", "-", "--json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  // Output 2 of the fixed value: H(0) = 1 (0 dB), falling by 20 dB a decade.
  std::size_t at = json.Out.find("\"output\": 1, \"variant\": 0");
  ASSERT_NE(at, std::string::npos) << json.Out;
  EXPECT_NEAR(Number(json.Out, "\"dc_gain\": ", at), 0, 1e-12);
  EXPECT_NE(json.Out.find("\"high_freq_gain\": null, \"high_freq_slope_db_per_decade\": -20}", at),
            std::string::npos)
      << json.Out;
  at = json.Out.find("\"output\": 2, \"variant\": 0");
  // The follower's A / (1 + A) at 0 Hz, -60 dB a decade beyond.
  EXPECT_NEAR(Number(json.Out, "\"dc_gain\": ", at), 20 * std::log10(1e5 / (1 + 1e5)), 1e-10);
  EXPECT_NE(json.Out.find("\"high_freq_slope_db_per_decade\": -60}", at), std::string::npos);
  const TRunResult text = Cli({"measure", "-"});
  EXPECT_NE(text.Out.find("  DC gain (dB)  "), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("  HF slope (dB/decade)       -60\n"), std::string::npos) << text.Out;
}

}  // namespace
}  // namespace tlm::test
