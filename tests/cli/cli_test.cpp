// tallowmere-cli as a user runs it: usage errors, exit statuses, messages and the layout of
// what it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

// Writes one component section of a circuit file. In the circuits below `type` 0 stands for a
// resistor, 1 for an inductor and 2 for a capacitor, and `p` and `n` are the nodes it lies
// between. The value is taken as text, not as a number, so that a test decides its spelling:
// "1,0000E3" with a decimal comma reaches the program unchanged.
std::string Part(int place, int type, int p, int n, int o, const char* value,
                 const char* cofreq = "20.000") {
  std::ostringstream s;
  // The section name has two digits but the Number entry has none to spare: place 1 gives
  // "[Part01]" and "Number=1". The blank line at the end lets sections be joined with a plain +.
  s << "[Part" << (place < 10 ? "0" : "") << place << "]\nType=" << type << "\nNumber=" << place
    << "\nNodeP=" << p << "\nNodeN=" << n << "\nNodeO=" << o << "\nValue=" << value
    << "\nCoFreq=" << cofreq << "\n\n";
  return s.str();
}

// `parts` is written as given and not counted from the sections that follow, so a file can claim
// more than it holds: Global(51, 1, "2") stands alone as a whole file. `out` is text because it
// may be a list of nodes, as "2,3" for two outputs.
std::string Global(int parts, int in, const char* out) {
  return "[Global]\nDescription=test\nPartCount=" + std::to_string(parts) +
         "\nInputNode=" + std::to_string(in) + "\nOutputNode=" + out + "\n\n";
}

// R 1-2, C 2-0: the RC low pass.
const std::string kLowPass =
    Global(2, 1, "2") + Part(1, 0, 1, 2, 0, "1.0000E3") + Part(2, 2, 2, 0, 0, "100.00E-9");

// One file of the test folder. The text is a std::string and not a character pointer because the
// UTF-16 entry contains zero bytes, at which a C string would end.
struct TCircuitFile {
  const char* Name;
  std::string Text;
};

// The files are written to the folder of the tests and named there as "@name". Their order matters
// in one place: the test of standard input takes the text of input-node.nwd as kFiles[4], so a new
// entry belongs behind that one. kLowPass must stay defined above this table, since both are built
// at start-up in the order of their definitions.
const std::vector<TCircuitFile> kFiles = {
    {"lowpass.nwd", kLowPass},
    // Node 3 is used by no component: the system cannot be solved.
    {"gap.nwd",
     Global(2, 1, "2") + Part(1, 0, 1, 2, 0, "1.0000E3") + Part(2, 2, 2, 4, 0, "100.00E-9")},
    // Node 3 hangs on the variable capacitor alone; its value 0 leaves it without equation.
    {"variant.nwd", Global(3, 1, "2,3") + Part(1, 0, 1, 2, 0, "1.0000E3") +
                        Part(2, 0, 2, 0, 0, "1.0000E3") + Part(3, 2, 2, 3, 0, "10.000E-9") +
                        "[MultiVal]\nIndex=3\nCount=2\nValue01=0.00000\nValue02=22.000E-9\n"},
    {"zero-r.nwd",
     Global(2, 1, "2") + Part(1, 0, 1, 2, 0, "0.00000") + Part(2, 2, 2, 0, 0, "100.00E-9")},
    {"input-node.nwd",
     Global(2, 9, "2") + Part(1, 0, 1, 2, 0, "1.0000E3") + Part(2, 2, 2, 0, 0, "100.00E-9")},
    {"partcount.nwd", Global(51, 1, "2")},
    {"negative-freq.nwd", kLowPass + "[Frequency]\nAutoScale=1\nScaleType=0\nScaleFrom=-99.300\n"
                                     "ScaleTo=900.70\n"},
    // R 3-4 connects to nothing else.
    {"floating.nwd", Global(3, 1, "2") + Part(1, 0, 1, 2, 0, "1.0000E3") +
                         Part(2, 2, 2, 0, 0, "100.00E-9") + Part(3, 0, 3, 4, 0, "10.000E3")},
    {"descending-amplitude.nwd",
     kLowPass + "[Amplitude]\nAutoScale=0\nScaleType=2\nScaleFrom=50.000\nScaleTo=6.0200\n"},
    {"descending-frequency.nwd",
     kLowPass + "[Frequency]\nAutoScale=1\nScaleType=1\nScaleFrom=200.00E3\nScaleTo=100.00E3\n"},
    {"comma.nwd",
     Global(2, 1, "2") + Part(1, 0, 1, 2, 0, "1,0000E3") + Part(2, 2, 2, 0, 0, "100,00E-9")},
    // The low pass with R1 also 0 (whose arithmetic faults) and 2.2 k.
    {"bad-variant.nwd",
     kLowPass + "[MultiVal]\nIndex=1\nCount=2\nValue01=0.00000\nValue02=2.2000E3\n"},
    {"from-zero.nwd", kLowPass + "[Frequency]\nAutoScale=1\nScaleType=0\nScaleFrom=0\n"
                                 "ScaleTo=20.000E3\n"},
    // Inductors from the input through node 2 to node 0: no limit at 0 Hz.
    {"no-limit.nwd", Global(4, 1, "3") + Part(1, 1, 1, 2, 0, "1.0000E-3") +
                         Part(2, 1, 2, 0, 0, "1.0000E-3") + Part(3, 0, 2, 3, 0, "1.0000E3") +
                         Part(4, 2, 3, 0, 0, "100.00E-9") +
                         "[Frequency]\nAutoScale=1\nScaleType=0\nScaleFrom=0\nScaleTo=20.000E3\n"},
    {"letter.nwd", "Dear reader,\nno circuit here.\n"},
    // The low pass written as UTF-16 without a byte order mark.
    {"utf16.nwd",
     [] {
       // The low byte comes first, then a zero byte: "[G" becomes the four bytes '[', 0, 'G', 0.
       // The braces in std::string{c, '\0'} matter, as they make a string of these two characters;
       // with round brackets it would be c zero bytes.
       std::string wide;
       for (char c : kLowPass) wide += std::string{c, '\0'};
       return wide;
     }()},
};

// The fixture of the tests here: a folder with the circuits of kFiles, and Cli() to run the
// program on them. The folder is shared by the tests of a suite, so what one test writes there is
// still present for the next; a test that reads a file back gives it a name of its own.
class CliTest : public ::testing::Test {
 protected:
  // Runs once per suite and not once per test. CliCaseTest inherits it and is a suite of its own,
  // so the folder is set up again for it and Dir is assigned a second time.
  static void SetUpTestSuite() {
    Dir = MakeTempDir();
    for (const TCircuitFile& f : kFiles) WriteAll(Dir + "/" + f.Name, f.Text);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Dir); }

  // Runs the program with `args` and returns its exit status and both outputs. The vectors are
  // taken by value because they are changed here. `env` holds entries of the form "NAME=value",
  // and an entry with nothing after the equals sign also counts as given.
  static TRunResult Cli(std::vector<std::string> args, std::vector<std::string> env = {},
                        const TRunStreams& streams = {}) {
    // Only a leading "@" is replaced: "@a.svg" becomes a path in the folder and a bare "@" the
    // folder itself. In "--output=..." the name is not at the start, so a test that wants such a
    // path has to build it from Dir.
    for (std::string& a : args)
      if (a.rfind("@", 0) == 0) a = Dir + "/" + a.substr(1);
    // The program's own path goes in last, after the loop over the arguments, so that it is not
    // searched for "@".
    args.insert(args.begin(), TALLOWMERE_CLI);
    // English messages whatever the machine's language, unless a test asks for another.
    for (const char* fallback : {"LANGUAGE=C", "LC_ALL=C", "LC_MESSAGES=C", "LANG=C"}) {
      // The part before the equals sign: "LC_ALL=C" gives "LC_ALL".
      const std::string name = std::string(fallback).substr(0, std::string(fallback).find('='));
      bool given = false;
      // The equals sign belongs to the comparison, otherwise an entry "LANGUAGE=fr:de" would pass
      // for LANG as well and the fallback for LANG would be left out. With only
      // "LC_ALL=de_DE.UTF-8" given, the other three variables are added with the value C.
      for (const std::string& e : env) given = given || e.rfind(name + "=", 0) == 0;
      if (!given) env.push_back(fallback);
    }
    return RunProgram(args, env, streams);
  }

  // Splits at line feeds and drops them. A line feed at the end of the text adds no empty line, so
  // a table of one header and 501 frequencies gives exactly 502 entries.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static inline std::string Dir;
};

// One run of the program and what it must answer. An empty string means different things in the
// two expectations: for Out it is found in whatever was written and so checks nothing, for Err it
// demands that nothing was written.
struct TCliCase {
  const char* Name;
  std::vector<std::string> Args;  // "@name" is a file in the test folder
  int ExitCode;
  const char* Out;  // expected part of stdout ("" for none), "-" for an empty stdout
  const char* Err;  // expected part of stderr ("" for an empty stderr)
};

// GoogleTest finds this by the type of its argument and uses it when it prints a parameter.
// Without it a failing case would be shown as a dump of the bytes of the structure.
void PrintTo(const TCliCase& c, std::ostream* os) { *os << c.Name; }

// The table shows the rule of the exit status: 0 comes with an empty stderr, 2 with an empty
// stdout and a message, and 1 means that a calculation failed, where csv still prints its table.
// The pole expected of the low pass follows from its parts: 1 / (1000 * 100E-9) = 10000 per
// second, and divided by 2 pi this is 1591.549431 Hz.
const TCliCase kCases[] = {
    {"NoArguments", {}, 2, "-", "Usage: tallowmere-cli"},
    {"Help", {"--help"}, 0, "Usage: tallowmere-cli COMMAND", ""},
    {"Version", {"--version"}, 0, "tallowmere-cli " TALLOWMERE_VERSION "\nCopyright", ""},
    {"VersionLicence", {"--version"}, 0, "License GPL-3.0-or-later", ""},
    {"UnknownCommand", {"frobnicate"}, 2, "-", "unknown command \"frobnicate\""},
    {"CsvHelp", {"csv", "--help"}, 0, "Usage: tallowmere-cli csv CIRCUIT.nwd", ""},
    {"NetlistHelp", {"netlist", "-h"}, 0, "Usage: tallowmere-cli netlist CIRCUIT.nwd", ""},
    {"CsvWithoutFile", {"csv"}, 2, "-", "no circuit file given"},
    {"CsvTwoFiles", {"csv", "@lowpass.nwd", "@gap.nwd"}, 2, "-", "only one circuit file"},
    {"CsvOutputWithoutName", {"csv", "@lowpass.nwd", "-o"}, 2, "-", "needs a file name"},
    {"CsvTwoOutputs",
     {"csv", "@lowpass.nwd", "-o", "@a", "-o", "@b"},
     2,
     "-",
     "only one output file"},
    {"CsvUnknownOption", {"csv", "--bogus", "@lowpass.nwd"}, 2, "-", "unknown option \"--bogus\""},
    {"CsvMissingFile", {"csv", "@missing.nwd"}, 2, "-", "missing.nwd\" not found!"},
    {"CsvFolder", {"csv", "@"}, 2, "-", "tallowmere-cli: "},
    {"CsvDevice", {"csv", "/dev/zero"}, 2, "-", "not a regular file"},
    {"CsvRefusedFile", {"csv", "@partcount.nwd"}, 2, "-", "PartCount"},
    {"CsvRefusedCircuit", {"csv", "@input-node.nwd"}, 2, "-", "input node"},
    {"CsvUnsolvable",
     {"csv", "@gap.nwd"},
     1,
     "f_Hz,v0_out1_ampl",
     "Error in calculation! No component connects to node 3. (variant 0)"},
    {"CsvOneVariantUnsolvable",
     {"csv", "@variant.nwd"},
     1,
     "v2_out2_im",
     "Error in calculation! (variant 1)"},
    {"CsvArithmeticFault",
     {"csv", "@zero-r.nwd"},
     1,
     "f_Hz",
     "division by zero (R1) (variant 0)\n"},
    {"CsvFloatingPart",
     {"csv", "@floating.nwd"},
     2,
     "-",
     "floating.nwd: Nodes 3 and 4 connect to nothing else.\n"},
    // Only a diagram needs the limits of its axes readable.
    {"CsvDescendingAmplitude", {"csv", "@descending-amplitude.nwd"}, 0, "f_Hz", ""},
    {"PlotDescendingAmplitude",
     {"plot", "@descending-amplitude.nwd", "-o", "@da.svg"},
     2,
     "-",
     "descending-amplitude.nwd: Amplitude axis, to: must be larger than the lower limit.\n"},
    {"NyquistDescendingAmplitude",
     {"plot", "@descending-amplitude.nwd", "--nyquist", "-o", "@da.svg"},
     0,
     "-",
     ""},
    {"PlotDescendingFrequency", {"plot", "@descending-frequency.nwd", "-o", "@df.svg"}, 0, "-", ""},
    {"CsvCommaFile", {"csv", "@comma.nwd"}, 0, "f_Hz", ""},
    {"CsvUnwritableOutput",
     {"csv", "@lowpass.nwd", "-o", "@no/such/folder/out.csv"},
     2,
     "-",
     "cannot write"},
    {"CsvAfterDoubleDash", {"csv", "--", "@lowpass.nwd"}, 0, "f_Hz", ""},
    {"NetlistMissingFile", {"netlist", "@missing.nwd"}, 2, "-", "not found!"},
    {"NetlistRefusedCircuit", {"netlist", "@input-node.nwd"}, 2, "-", "input node"},
    {"NetlistArithmeticFault", {"netlist", "@zero-r.nwd"}, 2, "-", "division by zero"},
    {"NetlistNegativeFrequencies",
     {"netlist", "@negative-freq.nwd"},
     2,
     "-",
     "Frequency axis, from: the frequency must not be negative."},
    {"NetlistVariantFault", {"netlist", "@bad-variant.nwd"}, 2, "-", "division by zero (R1)"},
    {"NetlistUnsolvableIsWritten", {"netlist", "@gap.nwd"}, 0, "VIN 1 0 DC 0 AC 1", ""},
    {"NetlistUnknownOption", {"netlist", "@lowpass.nwd", "-x"}, 2, "-", "unknown option"},
    {"NetlistTryHelp", {"netlist", "-x"}, 2, "-", "try \"tallowmere-cli netlist --help\""},
    {"PlotHelp", {"plot", "-h"}, 0, "Usage: tallowmere-cli plot CIRCUIT.nwd|- [--nyquist]", ""},
    {"PlotHelpBeforeOtherErrors",
     {"plot", "--help", "--bogus"},
     0,
     "Usage: tallowmere-cli plot",
     ""},
    {"PlotWithoutFile", {"plot", "-o", "@x.svg"}, 2, "-", "no circuit file given"},
    {"PlotTwoFiles", {"plot", "@lowpass.nwd", "@gap.nwd"}, 2, "-", "only one circuit file"},
    {"PlotWithoutOutput", {"plot", "@lowpass.nwd"}, 2, "-", "no output file given (-o OUT.svg"},
    {"PlotTryHelp", {"plot", "@lowpass.nwd"}, 2, "-", "try \"tallowmere-cli plot --help\""},
    {"PlotOutputWithoutName", {"plot", "@lowpass.nwd", "-o"}, 2, "-", "\"-o\" needs a file name"},
    {"PlotTwoOutputs",
     {"plot", "@lowpass.nwd", "-o", "@a.svg", "--output=b.svg"},
     2,
     "-",
     "only one output file"},
    {"PlotStdoutOutput", {"plot", "@lowpass.nwd", "-o", "-"}, 2, "-", "must end in .svg, .pdf"},
    {"PlotUnknownFormat", {"plot", "@lowpass.nwd", "-o", "@x.emf"}, 2, "-", "x.emf\": the output"},
    {"PlotDpiWithoutNumber",
     {"plot", "@lowpass.nwd", "-o", "@x.png", "--dpi"},
     2,
     "-",
     "option \"--dpi\" needs a number"},
    {"PlotDpiNotANumber",
     {"plot", "@lowpass.nwd", "-o", "@x.png", "--dpi", "12x"},
     2,
     "-",
     "--dpi needs a whole number from 30 to 600, not \"12x\""},
    {"PlotDpiTooHigh", {"plot", "@lowpass.nwd", "-o", "@x.png", "--dpi=601"}, 2, "-", "\"601\""},
    {"PlotDpiTooLow", {"plot", "@lowpass.nwd", "-o", "@x.png", "--dpi", "29"}, 2, "-", "\"29\""},
    {"PlotUnknownOption",
     {"plot", "@lowpass.nwd", "--colour"},
     2,
     "-",
     "unknown option \"--colour\""},
    {"PlotFlagWithValue",
     {"plot", "@lowpass.nwd", "-o", "@x.svg", "--nyquist=1"},
     2,
     "-",
     "unknown option \"--nyquist=1\""},
    {"PlotMissingFile",
     {"plot", "@missing.nwd", "-o", "@x.svg"},
     2,
     "-",
     "missing.nwd\" not found!"},
    {"PlotDevice", {"plot", "/dev/zero", "-o", "@x.svg"}, 2, "-", "not a regular file"},
    {"PlotRefusedFile", {"plot", "@partcount.nwd", "-o", "@x.svg"}, 2, "-", "PartCount"},
    {"PlotRefusedCircuit", {"plot", "@input-node.nwd", "-o", "@x.svg"}, 2, "-", "input node"},
    {"PlotUnsolvable",
     {"plot", "@gap.nwd", "-o", "@gap.svg"},
     1,
     "-",
     "gap.nwd: Error in calculation! No component connects to node 3. (variant 0)"},
    {"PlotOneVariantUnsolvable",
     {"plot", "@variant.nwd", "--nyquist", "-o", "@variant.pdf"},
     1,
     "-",
     "Error in calculation! (variant 1)"},
    {"PlotArithmeticFault",
     {"plot", "@zero-r.nwd", "-o", "@zero-r.svg"},
     1,
     "-",
     "division by zero"},
    {"ToleranceHelp", {"tolerance", "-h"}, 0, "Usage: tallowmere-cli tolerance CIRCUIT.nwd", ""},
    {"ToleranceRunsTooFew",
     {"tolerance", "@lowpass.nwd", "--runs", "99"},
     2,
     "-",
     "--runs needs a whole number from 100 to 10000, not \"99\""},
    {"ToleranceRunsWithoutNumber",
     {"tolerance", "@lowpass.nwd", "--runs"},
     2,
     "-",
     "option \"--runs\" needs a number"},
    {"ToleranceSeedTooLarge",
     {"tolerance", "@lowpass.nwd", "--seed=2147483648"},
     2,
     "-",
     "--seed needs a whole number from 0 to 2147483647, not \"2147483648\""},
    {"ToleranceMissingFile", {"tolerance", "@missing.nwd"}, 2, "-", "missing.nwd\" not found!"},
    {"ToleranceRefusedCircuit", {"tolerance", "@input-node.nwd"}, 2, "-", "input node"},
    {"ToleranceUnsolvable", {"tolerance", "@gap.nwd"}, 1, "-", "gap.nwd: Error in calculation!"},
    {"ToleranceArithmeticFault", {"tolerance", "@zero-r.nwd"}, 1, "-", "division by zero"},
    {"ToleranceWorstCase", {"tolerance", "@lowpass.nwd", "--worst-case"}, 0, "out1_ampl_min", ""},
    {"PlotUnwritableOutput",
     {"plot", "@lowpass.nwd", "-o", "@no/such/folder/out.svg"},
     2,
     "-",
     "tallowmere-cli: "},
    {"PolesHelp", {"poles", "--help"}, 0, "Usage: tallowmere-cli poles CIRCUIT.nwd|-", ""},
    {"PolesMissingFile", {"poles", "@missing.nwd"}, 2, "-", "missing.nwd\" not found!"},
    {"PolesRefusedCircuit", {"poles", "@input-node.nwd"}, 2, "-", "input node"},
    {"PolesUnknownOption", {"poles", "@lowpass.nwd", "--band"}, 2, "-", "unknown option"},
    {"PolesUnsolvable",
     {"poles", "@gap.nwd"},
     1,
     "variant=0 poles=\u2014\n",
     "gap.nwd: Error in calculation! No component connects to node 3. (variant 0)"},
    {"PolesOneVariantUnsolvable",
     {"poles", "@variant.nwd", "--json"},
     1,
     "{\"variant\": 1, \"value\": 0,\n   \"poles\": null, \"outputs\": null}",
     "Error in calculation! (variant 1)"},
    {"PolesArithmeticFault", {"poles", "@zero-r.nwd"}, 1, "-", "division by zero (R1)\n"},
    // The poles do not depend on the frequency axis, which this file cannot sweep.
    {"PolesWithoutTheFrequencyAxis",
     {"poles", "@negative-freq.nwd"},
     0,
     "  pole 0: re=-10000 im=0 f_hz=1591.549431 q=0.5\n  output node=2 k=10000\n",
     ""},
    // Not "The circuit has no components.": the file is no circuit file at all.
    {"CsvNotACircuitFile",
     {"csv", "@letter.nwd"},
     2,
     "-",
     "letter.nwd\" is not a circuit file: it has none of the sections of one."},
    {"PlotUtf16File", {"plot", "@utf16.nwd", "-o", "@utf16.svg"}, 2, "-", "is not a circuit file"},
};

// WithParamInterface adds the parameter alone. TestWithParam would bring a second ::testing::Test
// as a base beside the one of CliTest.
class CliCaseTest : public CliTest, public ::testing::WithParamInterface<TCliCase> {};

// Runs one row of kCases. Texts are compared as parts and not as a whole, so a row names just the
// words that matter and wording around them may change.
TEST_P(CliCaseTest, ExitStatusAndMessages) {
  const TCliCase& c = GetParam();
  const TRunResult r = Cli(c.Args);
  EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
  // "-" asks for an empty stdout and is not searched for as text. In the other branch the failure
  // message is cut to 400 characters, because the output can be a table of 502 long lines.
  if (std::string(c.Out) == "-")
    EXPECT_EQ(r.Out, "");
  else
    EXPECT_NE(r.Out.find(c.Out), std::string::npos) << r.Out.substr(0, 400);
  // An empty expectation needs this branch of its own: searching for "" succeeds in any text, so
  // unexpected messages would go unnoticed.
  if (*c.Err == '\0')
    EXPECT_EQ(r.Err, "");
  else
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
}

// The name of the row becomes the end of the test's name, so that one case can be chosen with a
// filter. GoogleTest therefore needs the names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CliCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// Pins the shape of the table, the order of its rows and the spelling of its numbers. The first
// half uses an example with variants and two outputs, the second the plain low pass.
TEST_F(CliTest, CsvLayoutHasAColumnGroupPerVariantAndOutput) {
  const TRunResult r = Cli({"csv", TALLOWMERE_SOURCE_DIR "/examples/variable-resistor.nwd"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  // One header line and 501 frequencies.
  ASSERT_EQ(lines.size(), 502u);
  // The fixed value (v0) first, then the three variable values; both outputs of each.
  EXPECT_EQ(lines[0],
            "f_Hz"
            ",v0_out1_ampl,v0_out1_phase_deg,v0_out1_re,v0_out1_im"
            ",v0_out2_ampl,v0_out2_phase_deg,v0_out2_re,v0_out2_im"
            ",v1_out1_ampl,v1_out1_phase_deg,v1_out1_re,v1_out1_im"
            ",v1_out2_ampl,v1_out2_phase_deg,v1_out2_re,v1_out2_im"
            ",v2_out1_ampl,v2_out1_phase_deg,v2_out1_re,v2_out1_im"
            ",v2_out2_ampl,v2_out2_phase_deg,v2_out2_re,v2_out2_im"
            ",v3_out1_ampl,v3_out1_phase_deg,v3_out1_re,v3_out1_im"
            ",v3_out2_ampl,v3_out2_phase_deg,v3_out2_re,v3_out2_im");
  // The frequency and 4 variants x 2 outputs x 4 numbers make 33 cells, hence 32 commas in the
  // header as well as in the rows.
  for (const std::string& line : lines)
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 32) << line;
  // Rows are formatted in blocks side by side: they come back in the order of the frequencies.
  double previous = 0;
  // `previous` begins at 0, so the first frequency must already be positive and each later one
  // larger than the one before. A cell that cannot be read leaves f at 0 and fails the same
  // comparison.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    double f = 0;
    std::from_chars(lines[i].data(), lines[i].data() + lines[i].find(','), f);
    EXPECT_GT(f, previous) << i;
    previous = f;
  }

  // The first step of the default axis, exactly as accumulated.
  const std::vector<std::string> low = Lines(Cli({"csv", "@lowpass.nwd"}).Out);
  ASSERT_EQ(low.size(), 502u);
  EXPECT_EQ(low[1].substr(0, 3), "10,");
  // The second frequency is 10 * 10^0.008. All digits are compared, so a different way of stepping
  // along the axis shows even when it differs in the last place alone.
  EXPECT_EQ(low[2].substr(0, low[2].find(',')), "10.185913880541168");
  // Every cell is the shortest text that reads back as its double.
  for (std::size_t i = 1; i < low.size(); ++i) {
    std::istringstream in(low[i]);
    for (std::string cell; std::getline(in, cell, ',');) {
      double value = 0;
      const auto read = std::from_chars(cell.data(), cell.data() + cell.size(), value);
      // Both conditions are needed: from_chars also succeeds on a text that merely begins with a
      // number, and the end pointer shows whether the whole cell was used. An empty cell fails on
      // the error code.
      ASSERT_TRUE(read.ec == std::errc() && read.ptr == cell.data() + cell.size()) << cell;
      char shortest[32];
      // Without a format or a precision, to_chars gives the shortest text that reads back as the
      // same double. That takes at most 24 characters, so 32 are enough. It writes no zero at the
      // end, which is why the string below is built from the two pointers.
      const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
      ASSERT_EQ(std::string(shortest, written.ptr), cell);
    }
  }
}

// Checks the band of the tolerance command from three sides: the nominal value lies within it in
// each row, its width at the upper end fits the parts, and the seed alone decides the random
// draws.
TEST_F(CliTest, ToleranceTableHoldsNominalAndEdgesAndFollowsTheSeed) {
  const TRunResult r = Cli({"tolerance", "@lowpass.nwd", "--runs", "200", "--seed", "9"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 502u);
  EXPECT_EQ(lines[0],
            "f_Hz,out1_ampl,out1_ampl_min,out1_ampl_max,out1_phase_deg,out1_phase_min_deg,"
            "out1_phase_max_deg");
  // Turns a row into numbers. A cell that cannot be read counts as 0, which is good enough here
  // because the rows of the low pass are expected to be full.
  auto numbers = [](const std::string& line) {
    std::vector<double> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) {
      double value = 0;
      std::from_chars(cell.data(), cell.data() + cell.size(), value);
      cells.push_back(value);
    }
    return cells;
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<double> cells = numbers(lines[i]);
    // The frequency, then nominal, lowest and highest amplitude in cells 1 to 3 and the same for
    // the phase in cells 4 to 6. The comparisons allow equality, since an edge may coincide with
    // the nominal value.
    ASSERT_EQ(cells.size(), 7u) << lines[i];
    EXPECT_LE(cells[2], cells[1]);
    EXPECT_GE(cells[3], cells[1]);
    EXPECT_LE(cells[5], cells[4]);
    EXPECT_GE(cells[6], cells[4]);
  }
  // Far above the corner the spread is that of R C: at most (1.01 * 1.05) / (0.99 * 0.95).
  const std::vector<double> c = numbers(lines.back());
  // High above the corner the amplitude is about 1 / (2 pi f R C), so highest over lowest is the
  // largest R C over the smallest. The extreme is 1.0605 / 0.9405 = 1.1276, just under the 1.128
  // allowed below. The lower bound of 1.05 makes sure that 200 runs really spread the values.
  EXPECT_GT(c[3] / c[2], 1.05);
  EXPECT_LT(c[3] / c[2], 1.128);

  // The same seed must repeat the table to the last character. The next line is the counterpart:
  // without it a program that ignored the seed would pass.
  EXPECT_EQ(Cli({"tolerance", "@lowpass.nwd", "--runs", "200", "--seed", "9"}).Out, r.Out);
  EXPECT_NE(Cli({"tolerance", "@lowpass.nwd", "--runs", "200", "--seed", "10"}).Out, r.Out);
}

// The second variable value in this file gives a variant without a solution. The run ends with
// status 1, yet the table keeps its full width, so a reader finds the later variants in their
// usual columns.
TEST_F(CliTest, UnsolvableVariantLeavesOnlyItsCellsEmpty) {
  const TRunResult r = Cli({"csv", "@variant.nwd"});
  ASSERT_EQ(r.ExitCode, 1);
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 502u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // f, variant 0 (2 outputs x 4 cells) filled, variant 1 empty, variant 2 filled.
    std::vector<std::string> cells;
    // The added comma is for a last cell that is empty: getline gives nothing for the text after a
    // final separator, so such a cell would be lost. With a filled last cell it changes nothing.
    std::istringstream in(line + ",");
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    // The frequency and 3 variants x 2 outputs x 4 numbers are 25 cells. Cell 0 is the frequency,
    // 1 to 8 are variant 0, 9 to 16 variant 1 and 17 to 24 variant 2, which gives the range in the
    // loop.
    ASSERT_EQ(cells.size(), 25u) << line;
    for (std::size_t c = 0; c < cells.size(); ++c)
      EXPECT_EQ(cells[c].empty(), c >= 9 && c < 17) << "column " << c << ": " << line;
  }
}

// The cells of each line, the empty ones included.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  // As an example, "0,,,," becomes "0,,,,," and gives five cells, a 0 and four empty ones. Without
  // the extra comma the last of them would be missing.
  std::istringstream in(line + ",");
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

// R1 = 0 as a variable value: only its variant is left out, in every output of the tool.
TEST_F(CliTest, OneBadVariantLeavesTheOthersInEveryOutput) {
  // The number of the variant is part of the expected text: 0 is the fixed value, so the first
  // entry of [MultiVal] is variant 1. The same message is looked for in csv, plot and measure.
  const char* message = "bad-variant.nwd: Floating point division by zero (R1) (variant 1)\n";
  const TRunResult csv = Cli({"csv", "@bad-variant.nwd"});
  EXPECT_EQ(csv.ExitCode, 1);
  EXPECT_NE(csv.Err.find(message), std::string::npos) << csv.Err;
  const std::vector<std::string> lines = Lines(csv.Out);
  ASSERT_EQ(lines.size(), 502u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = Cells(lines[i]);
    // With a single output a variant takes 4 cells, so 1 + 3 x 4 = 13. Variant 1 fills cells 5 to
    // 8.
    ASSERT_EQ(cells.size(), 13u) << lines[i];
    for (std::size_t c = 0; c < cells.size(); ++c)
      EXPECT_EQ(cells[c].empty(), c >= 5 && c < 9) << "column " << c << ": " << lines[i];
  }
  // The path is built from Dir because the file is read back below. Its closing tag shows that the
  // drawing was written to the end although the program reports status 1.
  const std::string svg = Dir + "/bad-variant.svg";
  const TRunResult plot = Cli({"plot", "@bad-variant.nwd", "-o", svg});
  EXPECT_EQ(plot.ExitCode, 1);
  EXPECT_NE(plot.Err.find(message), std::string::npos) << plot.Err;
  EXPECT_NE(ReadAll(svg).find("</svg>"), std::string::npos);
  const TRunResult measure = Cli({"measure", "--json", "@bad-variant.nwd"});
  EXPECT_EQ(measure.ExitCode, 1);
  EXPECT_NE(measure.Err.find(message), std::string::npos) << measure.Err;
  // The variants are listed in ascending order, so the text from here to the next position belongs
  // to variant 1 and the rest to variant 2. A null must occur in the first stretch and must not in
  // the second.
  const std::size_t v1 = measure.Out.find("\"variant\": 1");
  const std::size_t v2 = measure.Out.find("\"variant\": 2");
  ASSERT_NE(v1, std::string::npos) << measure.Out;
  ASSERT_NE(v2, std::string::npos) << measure.Out;
  EXPECT_NE(measure.Out.substr(v1, v2 - v1).find("\"max\": null"), std::string::npos);
  EXPECT_EQ(measure.Out.substr(v2).find("\"max\": null"), std::string::npos) << measure.Out;
  // The band belongs to the fixed value, which is sound.
  EXPECT_EQ(Cli({"tolerance", "@bad-variant.nwd"}).ExitCode, 0);
}

// When no variant can be calculated, the frequencies are still those of the axis.
TEST_F(CliTest, EveryFrequencyIsListedWhenEveryVariantFails) {
  // The sound low pass serves as the reference for the frequencies. The two failing circuits have
  // no [Frequency] section either, so they run over the same default axis.
  const std::vector<std::string> good = Lines(Cli({"csv", "@lowpass.nwd"}).Out);
  ASSERT_EQ(good.size(), 502u);
  // Two different ways to fail: gap.nwd has a node without any component, and zero-r.nwd divides
  // by its resistance of 0.
  for (const char* circuit : {"@gap.nwd", "@zero-r.nwd"}) {
    SCOPED_TRACE(circuit);
    const TRunResult r = Cli({"csv", circuit});
    EXPECT_EQ(r.ExitCode, 1);
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 502u);
    // The expected row is the reference cut at its first comma, with four empty cells behind it:
    // "10,,,,". The header is not compared.
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], good[i].substr(0, good[i].find(',')) + ",,,,") << i;
  }
}

// A linear axis from 0 Hz: the low pass starts at H = 1; where the limit does not exist, that
// point is reported and empty and the rest is there, in every output of the tool.
TEST_F(CliTest, ThePointAt0HzIsTheLimitOrLeftEmpty) {
  // The axis runs from 0 to 20 kHz in 500 equal steps of 40 Hz, so the first two rows are 0 and
  // 40. At 0 Hz the row "0,1,0,1,0" says amplitude 1, phase 0, real part 1 and imaginary part 0.
  const TRunResult csv = Cli({"csv", "@from-zero.nwd"});
  EXPECT_EQ(csv.ExitCode, 0) << csv.Err;
  EXPECT_EQ(csv.Err, "");
  const std::vector<std::string> lines = Lines(csv.Out);
  ASSERT_EQ(lines.size(), 502u);
  EXPECT_EQ(lines[1], "0,1,0,1,0");
  EXPECT_EQ(lines[2].substr(0, 3), "40,");
  const TRunResult band = Cli({"tolerance", "@from-zero.nwd"});
  EXPECT_EQ(band.ExitCode, 0) << band.Err;
  EXPECT_EQ(Lines(band.Out).at(1).substr(0, 4), "0,1,");
  EXPECT_EQ(Cli({"measure", "@from-zero.nwd"}).ExitCode, 0);
  EXPECT_EQ(Cli({"plot", "@from-zero.nwd", "-o", Dir + "/from-zero.svg"}).ExitCode, 0);

  // The common beginning of the message. The check of csv adds the variant to it, while those of
  // tolerance and measure look for this part alone.
  const char* message = "no-limit.nwd: Invalid floating point operation (at 0 Hz)";
  const TRunResult gap = Cli({"csv", "@no-limit.nwd"});
  EXPECT_EQ(gap.ExitCode, 1);
  EXPECT_NE(gap.Err.find(std::string(message) + " (variant 0)\n"), std::string::npos) << gap.Err;
  const std::vector<std::string> rows = Lines(gap.Out);
  ASSERT_EQ(rows.size(), 502u);
  EXPECT_EQ(rows[1], "0,,,,");
  // Starts at row 2, the one for 40 Hz, because row 1 is the gap just checked. It stops at the
  // first empty cell instead of reporting hundreds.
  for (std::size_t i = 2; i < rows.size(); ++i)
    for (const std::string& cell : Cells(rows[i])) ASSERT_FALSE(cell.empty()) << rows[i];
  const TRunResult gapBand = Cli({"tolerance", "@no-limit.nwd"});
  EXPECT_EQ(gapBand.ExitCode, 1);
  EXPECT_NE(gapBand.Err.find(message), std::string::npos) << gapBand.Err;
  const std::vector<std::string> bandRows = Lines(gapBand.Out);
  ASSERT_EQ(bandRows.size(), 502u);
  // The band has six cells behind the frequency, so the gap at 0 Hz is a 0 followed by six commas.
  EXPECT_EQ(bandRows[1], "0,,,,,,");
  for (const std::string& cell : Cells(bandRows[2])) EXPECT_FALSE(cell.empty()) << bandRows[2];
  const TRunResult measure = Cli({"measure", "@no-limit.nwd"});
  EXPECT_EQ(measure.ExitCode, 1);
  EXPECT_NE(measure.Err.find(message), std::string::npos) << measure.Err;
  EXPECT_NE(measure.Out, "");
  const std::string svg = Dir + "/no-limit.svg";
  EXPECT_EQ(Cli({"plot", "@no-limit.nwd", "-o", svg}).ExitCode, 1);
  EXPECT_NE(ReadAll(svg).find("</svg>"), std::string::npos);
}

// The same text has to come out whichever way the output is named. When a file is given, nothing
// may appear on stdout, and "-" stands for stdout itself.
TEST_F(CliTest, OutputFileHoldsWhatStdoutWouldShow) {
  for (const char* command : {"csv", "netlist"}) {
    const std::string out = Dir + "/out-" + command;
    const TRunResult toFile = Cli({command, "@lowpass.nwd", "-o", out});
    ASSERT_EQ(toFile.ExitCode, 0) << toFile.Err;
    EXPECT_EQ(toFile.Out, "");
    const TRunResult toStdout = Cli({command, "@lowpass.nwd", "-o", "-"});
    EXPECT_EQ(ReadAll(out), toStdout.Out);
    // Without this, two empty outputs would count as equal and the comparison above would prove
    // nothing.
    EXPECT_FALSE(toStdout.Out.empty());
  }
}

TEST_F(CliTest, PlotTakesOptionsWithEqualsAndTheCircuitAfterDoubleDash) {
  const std::string out = Dir + "/equals.png";
  // The output needs its full path here, since Cli() replaces "@" only at the start of an
  // argument. The circuit behind "--" is still replaced, because that happens before the program
  // sees it.
  const TRunResult r = Cli({"plot", "--output=" + out, "--dpi=100", "--", "@lowpass.nwd"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  // The width in the PNG header: 190 mm at 100 dpi.
  const std::string png = ReadAll(out);
  // The width is in bytes 16 to 19 of a PNG file and the height in 20 to 23, so a shorter text
  // could not be read as follows.
  ASSERT_GT(png.size(), 24u);
  // Byte 0 is not a letter; the name of the format begins at byte 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Where char is signed, a byte above 127 would turn negative and spoil the number put together
  // from four of them, hence the cast.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
  // The four bytes have the highest first. 190 mm / 25.4 * 100 = 748.03, which gives 748 pixels.
  EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), 748);
}

// Refusals at two different points, an input node that does not exist and a division by zero, must
// both come before the output file is opened for writing. Opening it earlier would already empty
// it.
TEST_F(CliTest, RefusedCircuitLeavesAnEarlierOutputFile) {
  const std::string out = Dir + "/kept.csv";
  WriteAll(out, "earlier results\n");
  EXPECT_EQ(Cli({"csv", "@input-node.nwd", "-o", out}).ExitCode, 2);
  EXPECT_EQ(Cli({"netlist", "@zero-r.nwd", "-o", out}).ExitCode, 2);
  EXPECT_EQ(ReadAll(out), "earlier results\n");
}

// German writes a decimal comma, which must not get into a table whose cells are separated by
// commas. In the other direction a circuit file with decimal commas must be read to the same
// values, here with the C locale.
TEST_F(CliTest, NumbersDoNotFollowTheLocale) {
  const TRunResult c = Cli({"csv", "@lowpass.nwd"}, {"LC_ALL=C", "LANG=C"});
  const TRunResult de = Cli({"csv", "@lowpass.nwd"}, {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
  ASSERT_EQ(c.ExitCode, 0);
  ASSERT_EQ(de.ExitCode, 0) << de.Err;
  EXPECT_EQ(c.Out, de.Out);
  const TRunResult comma = Cli({"csv", "@comma.nwd"}, {"LC_ALL=C", "LANG=C"});
  EXPECT_EQ(comma.Out, c.Out);
  const TRunResult net = Cli({"netlist", "@lowpass.nwd"}, {"LC_ALL=de_DE.UTF-8"});
  // 100.00E-9 is written as 1e-07, between nodes 2 and 0, with a point although the locale is
  // German.
  EXPECT_NE(net.Out.find("C2 2 0 1e-07\n"), std::string::npos) << net.Out;
}

TEST_F(CliTest, MessagesFollowTheUserLanguageButTheTableDoesNot) {
  // LANGUAGE is a list in order of preference. French stands first, yet the German text is
  // expected.
  const TRunResult de = Cli({"csv", "@missing.nwd"}, {"LC_ALL=de_DE.UTF-8", "LANGUAGE=fr:de"});
  EXPECT_EQ(de.ExitCode, 2);
  EXPECT_NE(de.Err.find("nicht gefunden!"), std::string::npos) << de.Err;
  // Scripts rely on LC_ALL=C for English whatever LANGUAGE says; C.UTF-8, a container's
  // default, is no such promise and honours it, as every gettext program does.
  const TRunResult c = Cli({"csv", "@missing.nwd"}, {"LC_ALL=C", "LANGUAGE=de"});
  EXPECT_EQ(c.Err.find("nicht gefunden!"), std::string::npos) << c.Err;
  // LC_ALL and LC_MESSAGES are passed empty, which counts as not set. Leaving them out would let
  // Cli() add "LC_ALL=C", which goes before LANG, and the run would repeat the one above.
  const TRunResult utf8 =
      Cli({"csv", "@missing.nwd"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8", "LANGUAGE=de"});
  EXPECT_NE(utf8.Err.find("nicht gefunden!"), std::string::npos) << utf8.Err;
  const TRunResult table = Cli({"csv", "@lowpass.nwd"}, {"LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(table.Out, Cli({"csv", "@lowpass.nwd"}).Out);
  EXPECT_EQ(table.Out.substr(0, 5), "f_Hz,");
}

TEST_F(CliTest, CircuitFromStandardInputIsNamedSo) {
  const TRunResult file = Cli({"csv", "@lowpass.nwd"});
  // The third argument describes the streams: its first member is the text that the program reads
  // from its standard input.
  const TRunResult piped = Cli({"csv", "-"}, {}, {kLowPass});
  ASSERT_EQ(piped.ExitCode, 0) << piped.Err;
  EXPECT_EQ(piped.Out, file.Out);
  const std::string refused = kFiles[4].Text;  // input-node.nwd
  for (const char* command : {"csv", "netlist", "plot"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, "-"};
    // plot refuses to run without an output file, so it gets one; otherwise the message would be
    // about that and not about the circuit.
    if (std::string(command) == "plot") args.insert(args.end(), {"-o", "@stdin.svg"});
    const TRunResult r = Cli(args, {}, {refused});
    EXPECT_EQ(r.ExitCode, 2);
    // rfind with position 0 tests the beginning of the text: the message has to open with these
    // words in the place where a file name would stand.
    EXPECT_EQ(r.Err.rfind("tallowmere-cli: standard input: ", 0), 0u) << r.Err;
  }
  // A text that fails while being loaded, in contrast to the circuit above, which loads and is
  // then refused. Here the name stands in quotation marks within the sentence.
  const TRunResult broken = Cli({"csv", "-"}, {}, {"[Global]\nPartCount=1\n[Part01]\nValue=1k\n"});
  EXPECT_EQ(broken.ExitCode, 2);
  EXPECT_NE(broken.Err.find("\"standard input\" cannot be loaded"), std::string::npos)
      << broken.Err;
}

TEST_F(CliTest, StandardOutputByEveryName) {
  const std::string expected = Cli({"csv", "@lowpass.nwd"}).Out;
  ASSERT_FALSE(expected.empty());
  for (const char* name : {"-", "/dev/stdout"}) {
    const TRunResult r = Cli({"csv", "@lowpass.nwd", "-o", name});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, expected) << name;
  }
  // A reader that has gone away, with SIGPIPE ignored: exit 2 and the system's reason.
  const TRunResult closed = Cli({"csv", "@lowpass.nwd"}, {}, {"", true});
  EXPECT_EQ(closed.ExitCode, 2);
  EXPECT_EQ(closed.Err, "tallowmere-cli: cannot write to the standard output: Broken pipe\n");
  // Help and version texts are outputs like any other.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--version"}, {"measure", "--help"}}) {
    const TRunResult text = Cli(args, {}, {"", true});
    EXPECT_EQ(text.ExitCode, 2) << args.back();
    EXPECT_EQ(text.Err, "tallowmere-cli: cannot write to the standard output: Broken pipe\n");
  }
  // The same pipe through its link, which names no file to replace: it is opened as it is.
  const TRunResult link = Cli({"csv", "@lowpass.nwd", "-o", "/proc/self/fd/1"}, {}, {"", true});
  EXPECT_EQ(link.ExitCode, 2);
  EXPECT_EQ(link.Err, "tallowmere-cli: cannot write \"/proc/self/fd/1\": Broken pipe\n");
}

// Writing never turns a device or a pipe into an ordinary file.
TEST_F(CliTest, OutputIntoDevicesAndPipes) {
  const std::string fifo = Dir + "/out.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader needs a thread of its own: opening a pipe for writing waits until someone opens it
  // for reading, and the other way round. It ends when the program closes its side.
  std::thread reader([&] { received = ReadAll(fifo); });
  const TRunResult r = Cli({"netlist", "@lowpass.nwd", "-o", fifo});
  // Must come before `received` is used, as the thread writes to it until then.
  reader.join();
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(received, Cli({"netlist", "@lowpass.nwd"}).Out);
  // lstat looks at the entry itself and does not follow a link, so it shows whether the pipe is
  // still in its place.
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // From here on root is needed, because the devices are created in the test folder. For other
  // users the test is reported as skipped, but the checks of the pipe above have already run.
  if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  const std::string null = Dir + "/null", full = Dir + "/full";
  // On Linux the character device 1, 3 takes whatever is written, and 1, 7 answers each write with
  // "No space left on device". Own nodes are made so that the system's entries in /dev are not at
  // stake.
  ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  EXPECT_EQ(Cli({"csv", "@lowpass.nwd", "-o", null}).ExitCode, 0);
  // plot chooses its format by the ending of the name, so the device is reached through a link
  // that ends in .svg. The message must name that link, as the user typed it.
  ASSERT_EQ(symlink(full.c_str(), (Dir + "/full.svg").c_str()), 0);
  const TRunResult r2 = Cli({"plot", "@lowpass.nwd", "-o", Dir + "/full.svg"});
  EXPECT_EQ(r2.ExitCode, 2);
  EXPECT_EQ(r2.Err,
            "tallowmere-cli: cannot write \"" + Dir + "/full.svg\": No space left on device\n");
  // Both must still be character devices after a successful and a failed write. An ordinary file
  // in their place would mean that the output had been put there under a new name.
  for (const std::string& device : {null, full}) {
    ASSERT_EQ(lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
  }
}

TEST_F(CliTest, UnwritableOutputNamesTheSystemsReason) {
  // The folder "x" is not created, so the system itself gives the reason. For a folder as output,
  // below, the text after the colon is the program's own sentence.
  const std::string out = Dir + "/x/a.png";
  const TRunResult r = Cli({"plot", "@lowpass.nwd", "-o", out});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Err, "tallowmere-cli: cannot write \"" + out + "\": No such file or directory\n");
  const TRunResult folder = Cli({"csv", "@lowpass.nwd", "-o", Dir});
  EXPECT_EQ(folder.ExitCode, 2);
  EXPECT_EQ(folder.Err, "tallowmere-cli: cannot write \"" + Dir + "\": It is a folder.\n");
}

TEST_F(CliTest, OutputThatIsTheCircuitItselfIsRefusedBeforeWriting) {
  const std::string circuit = Dir + "/self.nwd";
  WriteAll(circuit, kLowPass);
  // The link ends in .svg because plot would otherwise refuse the name for its ending before it
  // compared the files.
  ASSERT_EQ(symlink(circuit.c_str(), (Dir + "/self-link.svg").c_str()), 0);
  // Three ways to name the same file: the identical path, a path with "/./" in it, and a link.
  // Comparing the names as text would recognise the first alone.
  const std::vector<std::vector<std::string>> runs = {
      {"csv", circuit, "-o", circuit},
      {"netlist", circuit, "-o", Dir + "/./self.nwd"},
      {"plot", circuit, "-o", Dir + "/self-link.svg"},
  };
  for (const auto& args : runs) {
    const TRunResult r = Cli(args);
    EXPECT_EQ(r.ExitCode, 2) << args[0];
    EXPECT_NE(r.Err.find("is the circuit file itself"), std::string::npos) << r.Err;
  }
  // Looked at after all three runs, so that none of them may have changed or emptied the circuit.
  EXPECT_EQ(ReadAll(circuit), kLowPass);
}

TEST_F(CliTest, LanguageFromOptionsAndConfigurationFile) {
  const std::string config = Dir + "/config";
  std::filesystem::create_directories(config);
  // The configuration is looked for in the folder named by XDG_CONFIG_HOME, under this file name.
  WriteAll(config + "/tallowmere-cli.cfg", "[Language]\nLangID=de\n");
  const std::string german = "nicht gefunden!";
  // `isGerman` tells which language the message of a missing file must have. No case sets LC_ALL,
  // so Cli() adds "LC_ALL=C" to each: German can come from the option or the configuration alone
  // and has to win over the locale. The fourth case shows that the option goes before the
  // configuration. The options stand in front of the command, behind it and at the end.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool isGerman;
  } cases[] = {
      {{"-lang:de", "csv", "@missing.nwd"}, {}, true},
      {{"csv", "@missing.nwd", "--lang=de"}, {}, true},
      {{"csv", "@missing.nwd"}, {"XDG_CONFIG_HOME=" + config}, true},
      {{"-lang:en", "csv", "@missing.nwd"}, {"XDG_CONFIG_HOME=" + config}, false},
      {{"plot", "-l:de", "@missing.nwd", "-o", "@x.svg"}, {}, true},
  };
  for (const Case& c : cases) {
    const TRunResult r = Cli(c.args, c.env);
    EXPECT_EQ(r.ExitCode, 2);
    // Works in both directions: the German words must be found when isGerman is true and must be
    // absent when it is false.
    EXPECT_EQ(r.Err.find(german) != std::string::npos, c.isGerman) << r.Err;
  }
}

// Neither Qt's notes on stderr nor, for csv and netlist, its GUI libraries in the process.
TEST_F(CliTest, QuietAndLeanStartUp) {
  // Both variables are passed empty, as on a machine without a desktop session. The picture must
  // still be drawn and stderr stay empty.
  const TRunResult plot =
      Cli({"plot", "@lowpass.nwd", "-o", "@quiet.png"}, {"XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM="});
  EXPECT_EQ(plot.ExitCode, 0);
  EXPECT_EQ(plot.Err, "");
  // ldd lists the libraries that are linked to the program, directly or through others. It does
  // not show one that is loaded later while the program runs.
  const TRunResult libraries = RunProgram({"/usr/bin/ldd", TALLOWMERE_CLI});
  ASSERT_EQ(libraries.ExitCode, 0) << libraries.Err;
  // Shows that the list is a real one; on an empty list the two checks below would pass as well.
  EXPECT_NE(libraries.Out.find("libQt6Core"), std::string::npos) << libraries.Out;
  EXPECT_EQ(libraries.Out.find("libQt6Gui"), std::string::npos) << libraries.Out;
  EXPECT_EQ(libraries.Out.find("libQt6Svg"), std::string::npos) << libraries.Out;
}

}  // namespace
}  // namespace tlm::test
