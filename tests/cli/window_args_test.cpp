// The window program's command line as a user gives it: what it does not understand is named
// before any window or settings file is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

namespace tlm::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own home, configuration and runtime folders, so the user's settings neither
// affect a run nor are changed by it.
class WindowArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home + "/config");
    fs::create_directories(home + "/runtime");
    // Qt warns on standard error when the runtime folder is open to others, which would break the
    // exact comparisons of Err below.
    fs::permissions(home + "/runtime", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(home); }

  // The offscreen platform needs no display. LC_ALL=C with an empty LANGUAGE keeps messages in
  // English unless an argument picks another language.
  TRunResult Window(std::vector<std::string> args, const TRunStreams& streams = {}) const {
    args.insert(args.begin(), TALLOWMERE_APP);
    return RunProgram(
        args,
        {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
         "XDG_RUNTIME_DIR=" + home + "/runtime", "LANGUAGE=", "LC_ALL=C"},
        streams);
  }

  // Set when the fixture is constructed, so the path exists before SetUp adds folders to it.
  std::string home = MakeTempDir();
};

TEST_F(WindowArguments, AnUnknownOptionIsNamedAndNothingStarts) {
  const TRunResult english = Window({"--frobnicate", "circuit"});
  EXPECT_EQ(english.ExitCode, 2);
  EXPECT_EQ(english.Err,
            "tallowmere: unknown option \"--frobnicate\"\n"
            "tallowmere: try \"tallowmere --help\"\n");
  // The language option comes first and must already apply to the complaint about the option after
  // it.
  const TRunResult german = Window({"-lang:de", "-x"});
  EXPECT_EQ(german.ExitCode, 2);
  EXPECT_EQ(german.Err,
            "tallowmere: unbekannte Option \"-x\"\n"
            "tallowmere: siehe \"tallowmere --help\"\n");
  // No window was made, so no settings were written.
  EXPECT_FALSE(fs::exists(home + "/config/Brackenlore/tallowmere.ini"));
}

TEST_F(WindowArguments, HelpAndVersionAreWrittenOrTheFailureIsNamed) {
  const TRunResult help = Window({"--help"});
  EXPECT_EQ(help.ExitCode, 0) << help.Err;
  EXPECT_EQ(help.Out.rfind("Usage: tallowmere [OPTIONS] [CIRCUIT.nwd]\n", 0), 0u) << help.Out;
  // -style takes the next word as its value, so neither word may be reported as unknown or taken
  // for a circuit.
  const TRunResult version = Window({"-style", "fusion", "--version"});
  EXPECT_EQ(version.ExitCode, 0) << version.Err;
  EXPECT_EQ(version.Out.rfind("tallowmere ", 0), 0u) << version.Out;
  for (const char* option : {"--help", "--version"}) {
    // The second field is ClosedStdout: the write fails with EPIPE, which must give exit code 2
    // and the system's error text, not a silent success.
    const TRunResult closed = Window({option}, {"", true});
    EXPECT_EQ(closed.ExitCode, 2) << option;
    EXPECT_EQ(closed.Err, "tallowmere: cannot write to the standard output: Broken pipe\n");
  }
}

}  // namespace
}  // namespace tlm::test
