// The plot command of tallowmere-cli, run as a separate process without a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

const char* const kCircuit =
    "[Global]\n"
    "Description=RC low pass\n"
    "PartCount=2\n"
    "InputNode=1\n"
    "OutputNode=2\n"
    "\n"
    "[Part01]\nType=0\nNumber=1\nNodeP=1\nNodeN=2\nNodeO=0\nValue=1.0000E3\n\n"
    "[Part02]\nType=2\nNumber=1\nNodeP=2\nNodeN=0\nNodeO=0\nValue=100.00E-9\n\n";

// Width and height from a PNG's header; {0, 0} when the bytes are no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto big = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = at; i < at + 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
  };
  return {big(16), big(20)};
}

class PlotCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    WriteAll(In(), kCircuit);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {TALLOWMERE_CLI, "plot"});
    // No display of any kind: the command chooses the offscreen platform itself.
    const TRunResult r = RunProgram(
        args,
        {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "LANGUAGE=C", "LC_ALL=C", "LANG=C"});
    errors = r.Err;
    return r.ExitCode;
  }

  std::string In() const { return dir + "/lowpass.nwd"; }
  std::string Out(const char* name) const { return dir + "/" + name; }

  std::string dir;
  std::string errors;
};

TEST_F(PlotCommand, WritesEachFormat) {
  EXPECT_EQ(Run({In(), "-o", Out("b.svg")}), 0) << errors;
  EXPECT_GT(std::filesystem::file_size(Out("b.svg")), 1000u);
  EXPECT_EQ(ReadAll(Out("b.svg")).rfind("<?xml", 0), 0u);
  EXPECT_EQ(Run({In(), "--nyquist", "-o", Out("n.pdf")}), 0) << errors;
  EXPECT_EQ(ReadAll(Out("n.pdf")).rfind("%PDF", 0), 0u);
  EXPECT_GT(std::filesystem::file_size(Out("n.pdf")), 1000u);
  // The default page at 100 and at the default 150 dots per inch.
  EXPECT_EQ(Run({In(), "-o", Out("b.png"), "--dpi", "100"}), 0) << errors;
  EXPECT_EQ(PngSize(ReadAll(Out("b.png"))), std::make_pair(748u, 1079u));
  EXPECT_EQ(Run({In(), "-o", Out("d.png")}), 0) << errors;
  EXPECT_EQ(PngSize(ReadAll(Out("d.png"))), std::make_pair(1122u, 1618u));
}

// The file asks for the curve labels and the legend on the page; without it the page has
// neither.
TEST_F(PlotCommand, DrawsCurveLabelsWhenTheFileAsksForThem) {
  const std::string family = std::string(kCircuit) + "[MultiVal]\nIndex=1\nCount=2\n" +
                             "Value01=470.00\nValue02=2.2000E3\n\n";
  WriteAll(In(), family);
  ASSERT_EQ(Run({In(), "-o", Out("plain.svg")}), 0) << errors;
  WriteAll(In(), family + "[Diagram]\nCurveLabels=1\n");
  ASSERT_EQ(Run({In(), "-o", Out("labels.svg")}), 0) << errors;
  const std::string plain = ReadAll(Out("plain.svg"));
  const std::string labels = ReadAll(Out("labels.svg"));
  for (const char* text : {">R1 = 1k<", ">470<", ">2.2k<", ">Output 1 (node 2)<"}) {
    EXPECT_EQ(plain.find(text), std::string::npos) << text;
    EXPECT_NE(labels.find(text), std::string::npos) << text;
  }
}

TEST_F(PlotCommand, RefusesBadCommandLinesAndFiles) {
  const std::vector<std::vector<std::string>> cases = {
      {In()},                                       // no output
      {"-o", Out("x.png")},                         // no circuit
      {In(), "-o", Out("x.emf")},                   // unknown format
      {In(), "-o", Out("x.png"), "--dpi", "12x"},   // not a number
      {In(), "-o", Out("x.png"), "--dpi", "5000"},  // out of range
      {In(), "-o", Out("x.png"), "--colour"},       // unknown option
      {Out("missing.nwd"), "-o", Out("x.png")},     // no such circuit
      {In(), "-o", dir + "/no/such/x.png"},         // folder missing
  };
  for (const std::vector<std::string>& args : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Run(args), 2);
    EXPECT_FALSE(errors.empty());
    EXPECT_FALSE(std::filesystem::exists(Out("x.png")));
  }
}

}  // namespace
}  // namespace tlm::test
