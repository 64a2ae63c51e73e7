// tallowmere-cli import as a user runs it: the circuit file it writes, the notes and the node
// mapping on stderr, refusals with their lines, exit statuses and the output path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

const std::string kRc =
    "* RC low pass\n"
    "V1 in 0 AC 1\n"
    "R1 in out 1.5k\n"
    "C1 out 0 100n\n"
    ".tran 1u 1m\n"
    ".ac dec 10 10 100k\n"
    ".print ac vdb(out)\n"
    ".end\n";

const std::string kRefused = "t\nV1 in 0 AC 1\nX1 in out filter\nR1 in out {r}\n";

// One folder serves all tests of a suite, so they must leave rc.cir and refused.cir unchanged and
// write their own files under other names. ImportCliCase is a suite of its own and runs the setup
// again, which gives Dir a new folder.
class ImportCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = MakeTempDir();
    WriteAll(Dir + "/rc.cir", kRc);
    WriteAll(Dir + "/refused.cir", kRefused);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Dir); }

  // Runs the program with each leading "@" replaced by the test folder: "@rc.cir" becomes Dir +
  // "/rc.cir", and "@" alone the folder itself. Other arguments pass unchanged.
  static TRunResult Cli(std::vector<std::string> args, std::vector<std::string> env = {},
                        const TRunStreams& streams = {}) {
    for (std::string& a : args)
      if (a.rfind("@", 0) == 0) a = Dir + "/" + a.substr(1);
    args.insert(args.begin(), TALLOWMERE_CLI);
    // Fixes the language of the messages, which the tests compare as English text, whatever the
    // locale of the machine.
    env.insert(env.begin(), {"LANGUAGE=C", "LC_ALL=C", "LC_MESSAGES=C", "LANG=C"});
    return RunProgram(args, env, streams);
  }

  // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object.
  static inline std::string Dir;
};

// An ExitCode of 2 also demands an empty standard output, and an empty Err demands an empty
// stderr. Name becomes part of the test's name, so it must be unique and made of characters
// GoogleTest accepts there.
struct TImportCase {
  const char* Name;
  std::vector<std::string> Args;  // "@name" is a file in the test folder
  int ExitCode;
  const char* Err;  // expected part of stderr
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TImportCase; otherwise a failure prints the parameter as raw bytes.
void PrintTo(const TImportCase& c, std::ostream* os) { *os << c.Name; }

// A case checks one part of stderr, which is why the refused netlist appears twice, once for each
// refused line.
const TImportCase kCases[] = {
    {"Help", {"import", "--help"}, 0, ""},
    {"WithoutNetlist", {"import"}, 2, "tallowmere-cli: no netlist given\n"},
    {"TwoNetlists", {"import", "@rc.cir", "@refused.cir"}, 2, "only one circuit file"},
    {"UnknownOption", {"import", "@rc.cir", "--nyquist"}, 2, "unknown option \"--nyquist\""},
    {"TryHelp", {"import", "-x"}, 2, "try \"tallowmere-cli import --help\""},
    {"Missing", {"import", "@missing.cir"}, 2, "missing.cir\" not found!"},
    {"Folder", {"import", "@"}, 2, "It is a folder."},
    {"Refused",
     {"import", "@refused.cir"},
     2,
     "refused.cir:3: X1: subcircuit calls cannot be imported\n"},
    {"EveryRefusedLine", {"import", "@refused.cir"}, 2, "refused.cir:4: R1: values in braces"},
    {"Unwritable", {"import", "@rc.cir", "-o", "@no/such/folder/rc.nwd"}, 2, "cannot write"},
    {"OutputIsTheNetlist",
     {"import", "@rc.cir", "-o", "@rc.cir"},
     2,
     "rc.cir\" is the netlist itself"},
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ImportCli.
class ImportCliCase : public ImportCli, public ::testing::WithParamInterface<TImportCase> {};

TEST_P(ImportCliCase, ExitStatusAndMessages) {
  const TImportCase& c = GetParam();
  const TRunResult r = Cli(c.Args);
  EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
  if (c.ExitCode == 2) {
    EXPECT_EQ(r.Out, "");
  }
  // Searching for an empty string succeeds in any text, so an empty expectation needs the exact
  // comparison.
  if (*c.Err == '\0') {
    EXPECT_EQ(r.Err, "");
  } else {
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportCliCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TImportCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(ImportCli, WritesTheCircuitAndSaysWhatItSkippedAndHowTheNodesAreNumbered) {
  const TRunResult r = Cli({"import", "@rc.cir"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string name = Dir + "/rc.cir";
  // Comparing the whole of stderr also shows that .ac and .print cause no note.
  EXPECT_EQ(r.Err, "tallowmere-cli: " + name + ":5: note: .tran is skipped\n" +
                       "tallowmere-cli: " + name + ": nodes in=1, out=2\n");
  EXPECT_EQ(r.Out.rfind("[Global]\nDescription=RC low pass (in=1, out=2)\nPartCount=2\n"
                        "InputNode=1\nOutputNode=2\n",
                        0),
            0u)
      << r.Out;
  // What it writes is a circuit the other commands take, from a file or through a pipe.
  const TRunResult csv = Cli({"csv", "-"}, {}, {r.Out});
  ASSERT_EQ(csv.ExitCode, 0) << csv.Err;
  EXPECT_EQ(csv.Out.rfind("f_Hz,v0_out1_ampl,", 0), 0u);
  // A full path instead of "@rc.nwd", because ReadAll needs it too and Cli passes it on unchanged.
  const std::string out = Dir + "/rc.nwd";
  ASSERT_EQ(Cli({"import", "@rc.cir", "-o", out}).ExitCode, 0);
  EXPECT_EQ(ReadAll(out), r.Out);
  EXPECT_EQ(Cli({"csv", out}).Out, csv.Out);
}

TEST_F(ImportCli, ExampleCircuitIsWhatItsNetlistImportsTo) {
  const std::string example = TALLOWMERE_SOURCE_DIR "/examples/mfb-bandpass";
  const TRunResult r = Cli({"import", example + ".cir"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The comparison is byte for byte, so a change in what the import writes also calls for a new
  // mfb-bandpass.nwd.
  EXPECT_EQ(r.Out, ReadAll(example + ".nwd"));
}

TEST_F(ImportCli, NetlistFromStandardInputIsNamedSo) {
  const TRunResult piped = Cli({"import", "-"}, {}, {kRc});
  ASSERT_EQ(piped.ExitCode, 0) << piped.Err;
  // The source's name shows in the messages alone; the circuit is the same as from the file.
  EXPECT_EQ(piped.Out, Cli({"import", "@rc.cir"}).Out);
  EXPECT_NE(piped.Err.find("tallowmere-cli: standard input:5: note: .tran is skipped\n"),
            std::string::npos)
      << piped.Err;
  const TRunResult refused = Cli({"import", "-"}, {}, {kRefused});
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_EQ(refused.Err.rfind("tallowmere-cli: standard input:3: X1: ", 0), 0u) << refused.Err;
}

// The earlier content survives only if the output is left untouched until the netlist has been
// accepted.
TEST_F(ImportCli, RefusedNetlistLeavesAnEarlierOutputFile) {
  const std::string out = Dir + "/kept.nwd";
  WriteAll(out, "earlier circuit\n");
  EXPECT_EQ(Cli({"import", "@refused.cir", "-o", out}).ExitCode, 2);
  EXPECT_EQ(ReadAll(out), "earlier circuit\n");
}

// Nothing ever opens the FIFO for writing, so a plain blocking open for reading would hang the
// test instead of failing it.
TEST_F(ImportCli, NetlistThatIsNoFileIsNotWaitedFor) {
  const std::string fifo = Dir + "/netlist.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const TRunResult r = Cli({"import", fifo});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("It is not a regular file."), std::string::npos) << r.Err;
}

TEST_F(ImportCli, MessagesFollowTheUserLanguage) {
  // The option has to win over the C locale that Cli sets in the environment.
  const TRunResult de = Cli({"--lang=de", "import", "@rc.cir"});
  ASSERT_EQ(de.ExitCode, 0) << de.Err;
  EXPECT_NE(de.Err.find(":5: Hinweis: .tran wird übergangen\n"), std::string::npos) << de.Err;
  EXPECT_NE(de.Err.find(": Knoten in=1, out=2\n"), std::string::npos) << de.Err;
  // The language affects messages, never the circuit written.
  EXPECT_EQ(de.Out, Cli({"import", "@rc.cir"}).Out);
  const TRunResult help = Cli({"--lang=de", "import", "--help"});
  EXPECT_NE(help.Out.find("Aufruf: tallowmere-cli import NETZLISTE"), std::string::npos)
      << help.Out;
}

}  // namespace
}  // namespace tlm::test
