/*
 * Checks how a circuit is written to its ini-style file and read back: the exact bytes, the number
 * forms, the encodings, the defaults for missing keys, and the refusals that leave both the
 * circuit in memory and the file on disk as they were. The tests build data with Part() and
 * RcLowPass(), pass it through SaveCircuit and LoadCircuit in a temporary folder, and compare with
 * ExpectSameData or with the text in kRcLowPassFile. A save goes into the existing file and keeps
 * what it does not own there, so several tests save over a file on purpose. The parameterised
 * suites share the fixture CircuitFile.
 */
#include "persistence/circuitfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/case_name.h"
#include "core/file_bytes.h"
#include "env/decimal.h"
#include "env/inifile.h"
#include "env/outputfile.h"

namespace {

using namespace tlm;
using tlm::test::ReadAll;
using tlm::test::WriteAll;

// The default corner frequency of 20 is also what the reader gives a part without a CoFreq key.
TPart Part(TPartType typ, int nr, int p, int n, int o, double value, double freq = 20,
           std::string desc = {}) {
  TPart part;
  part.Typ = typ;
  part.Nr = nr;
  part.KnP = p;
  part.KnN = n;
  part.KnO = o;
  part.Value = value;
  part.Freq = freq;
  part.Desc = std::move(desc);
  return part;
}

// Sets just the description and the two parts. Input node 1, output node 2, scales and lines stay
// at the defaults of TCircuitData, which are therefore part of what kRcLowPassFile pins down.
TCircuitData RcLowPass() {
  TCircuitData d;
  d.Circuit.Description = "RC low pass";
  d.Circuit.PartCount = 2;
  d.Circuit.Parts[1] = Part(ptR, 1, 1, 2, 0, 1000);
  d.Circuit.Parts[2] = Part(ptC, 1, 2, 0, 0, 100e-9);
  return d;
}

// Compares field by field, so that a failure names the field. The counts are asserted before the
// loops that index by them; a failed ASSERT leaves this function, but the calling test goes on.
// Tolerances, the lower panel, the pole unit and the equal scale are not looked at here, so tests
// of those compare them themselves.
void ExpectSameData(const TCircuitData& a, const TCircuitData& b) {
  const TCircuit &x = a.Circuit, &y = b.Circuit;
  EXPECT_EQ(x.Description, y.Description);
  ASSERT_EQ(x.PartCount, y.PartCount);
  // Parts and output nodes count from 1, the variable values below from 0.
  for (int i = 1; i <= x.PartCount; ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    EXPECT_EQ(x.Parts[i].Typ, y.Parts[i].Typ);
    EXPECT_EQ(x.Parts[i].Nr, y.Parts[i].Nr);
    EXPECT_EQ(x.Parts[i].KnP, y.Parts[i].KnP);
    EXPECT_EQ(x.Parts[i].KnN, y.Parts[i].KnN);
    EXPECT_EQ(x.Parts[i].KnO, y.Parts[i].KnO);
    EXPECT_EQ(x.Parts[i].Desc, y.Parts[i].Desc);
    EXPECT_DOUBLE_EQ(x.Parts[i].Value, y.Parts[i].Value);
    EXPECT_DOUBLE_EQ(x.Parts[i].Freq, y.Parts[i].Freq);
  }
  EXPECT_EQ(x.InNode, y.InNode);
  ASSERT_EQ(x.ONodeCount, y.ONodeCount);
  for (int k = 1; k <= x.ONodeCount; ++k) EXPECT_EQ(x.OutNodes[k], y.OutNodes[k]);
  EXPECT_EQ(x.VarNdx, y.VarNdx);
  ASSERT_EQ(x.VarValues.size(), y.VarValues.size());
  for (std::size_t i = 0; i < x.VarValues.size(); ++i)
    EXPECT_DOUBLE_EQ(x.VarValues[i], y.VarValues[i]);
  // Both arrays must list the axes in the same order, and in that of ScaleSections, or the trace
  // would name the wrong axis.
  const TScale* sa[] = {&a.Scales.ScFreq, &a.Scales.ScAmpl, &a.Scales.ScPhase, &a.Scales.ScReal,
                        &a.Scales.ScImag};
  const TScale* sb[] = {&b.Scales.ScFreq, &b.Scales.ScAmpl, &b.Scales.ScPhase, &b.Scales.ScReal,
                        &b.Scales.ScImag};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(ScaleSections[i]);
    EXPECT_EQ(sa[i]->Auto, sb[i]->Auto);
    EXPECT_EQ(sa[i]->Mode, sb[i]->Mode);
    EXPECT_DOUBLE_EQ(sa[i]->SBeg, sb[i]->SBeg);
    EXPECT_DOUBLE_EQ(sa[i]->SEnd, sb[i]->SEnd);
  }
  EXPECT_TRUE(a.Lines == b.Lines);
  EXPECT_EQ(a.PageLabels, b.PageLabels);
}

class CircuitFile : public ::testing::Test {
 protected:
  // The expected texts hold decimal points, while the separator is a setting of the whole process;
  // without this a test would depend on what was set before it.
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator(0); }

  std::string Path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
  // Loads a file with the given text; on failure `data` must stay as it was.
  bool LoadText(std::string_view text, TCircuitData& data, std::string& message) {
    // A second call in the same test overwrites the first file. CircuitRefusals looks for this
    // name in the message, so the two must stay alike.
    const std::string name = Path("t.nwd");
    WriteAll(name, text);
    return LoadCircuit(name, data, message);
  }

  // Made anew for each test and removed with the fixture, so files of one test cannot turn up in
  // another.
  QTemporaryDir dir;
};

// The exact bytes of RcLowPass() on disk. Numbers have five significant digits and an exponent
// that is a multiple of three: 1000 is 1.0000E3, 100e-9 is 0.10000E-6. Empty descriptions are
// written, while settings such as LowerPanel, EqualScale, Shades and the tolerances have no key at
// their defaults. Other tests switch such a setting on and off and expect this text again, so a
// new key written unconditionally breaks them all.
const char* const kRcLowPassFile =
    "[Global]\n"
    "Description=RC low pass\n"
    "PartCount=2\n"
    "InputNode=1\n"
    "OutputNode=2\n"
    "\n"
    "[Part01]\n"
    "Type=0\n"
    "Number=1\n"
    "NodeP=1\n"
    "NodeN=2\n"
    "NodeO=0\n"
    "Description=\n"
    "Value=1.0000E3\n"
    "CoFreq=20.000\n"
    "\n"
    "[Part02]\n"
    "Type=2\n"
    "Number=1\n"
    "NodeP=2\n"
    "NodeN=0\n"
    "NodeO=0\n"
    "Description=\n"
    "Value=0.10000E-6\n"
    "CoFreq=20.000\n"
    "\n"
    "[MultiVal]\n"
    "Index=0\n"
    "Count=0\n"
    "\n"
    "[Frequency]\n"
    "AutoScale=1\n"
    "ScaleType=1\n"
    "ScaleFrom=10.000\n"
    "ScaleTo=100.00E3\n"
    "\n"
    "[Amplitude]\n"
    "AutoScale=1\n"
    "ScaleType=2\n"
    "ScaleFrom=-50.000\n"
    "ScaleTo=10.000\n"
    "\n"
    "[Phase]\n"
    "AutoScale=1\n"
    "ScaleType=0\n"
    "ScaleFrom=-90.000\n"
    "ScaleTo=80.000\n"
    "\n"
    "[RealPart]\n"
    "AutoScale=1\n"
    "ScaleType=0\n"
    "ScaleFrom=-1.0000\n"
    "ScaleTo=1.0000\n"
    "\n"
    "[ImagPart]\n"
    "AutoScale=1\n"
    "ScaleType=0\n"
    "ScaleFrom=-1.0000\n"
    "ScaleTo=1.0000\n"
    "\n"
    "[FixLine]\n"
    "Style=0\n"
    "Width=2\n"
    "Color1=255\n"
    "Color2=32768\n"
    "Color3=8388736\n"
    "Color4=8421376\n"
    "\n"
    "[VarLine]\n"
    "Style=3\n"
    "Width=1\n"
    "Color1=4227327\n"
    "Color2=4259584\n"
    "Color3=16711935\n"
    "Color4=16776960\n"
    "\n";

TEST_F(CircuitFile, WritesTheRcLowPassExactly) {
  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("rc.nwd"), RcLowPass(), message)) << message;
  EXPECT_EQ(ReadAll(Path("rc.nwd")), kRcLowPassFile);

  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("rc.nwd"), back, message)) << message;
  ExpectSameData(back, RcLowPass());
}

TEST_F(CircuitFile, RoundTripsEveryField) {
  TCircuitData d;
  TCircuit& c = d.Circuit;
  // Holds two-byte UTF-8 as well as brackets and an equals sign, which have a meaning of their own
  // in an ini file and must survive inside a value.
  c.Description = "Sallen-Key \xC3\xA4 & [x]=1";
  c.PartCount = 4;
  c.Parts[1] = Part(ptR, 7, 1, 2, 0, 4.7e3, 20, "metal film");
  c.Parts[2] = Part(ptL, 12, 2, 3, 0, 2.2e-3, 1);
  c.Parts[3] = Part(ptC, 998, 3, 0, 0, 47e-9, 0);
  // Node 25 is the highest the reader accepts; 26 is among the refusals further down.
  c.Parts[4] = Part(ptOP, 2, 0, 3, 25, 1e7, 12.5e3);
  c.InNode = 1;
  // SetOutputNodes returns false when the text is accepted. Four outputs are the most a file may
  // name, and node 0 is allowed among them.
  ASSERT_FALSE(SetOutputNodes(c, "2,3,25,0"));
  c.VarNdx = 3;
  c.VarValues = {10e-9, 22e-9, 1.5e12};
  // The five axes get different values, so that a mix-up of sections or of the two limits shows in
  // the comparison.
  d.Scales.ScFreq = {false, scLin, 0.5, 2e6};
  d.Scales.ScAmpl = {false, scLog, 1e-3, 10};
  d.Scales.ScPhase = {true, scLin, -180, 0};
  d.Scales.ScReal = {false, scLin, -0.25, 3};
  d.Scales.ScImag = {false, scdB, -2, 0.125};
  // The file has the keys Color1 to Color4, which belong to the elements 1 to 4; element 0 has no
  // key.
  d.Lines.CvFixColors = {0, 1, 2, 3, 16777215};
  d.Lines.CvVarColors = {0, 0, 65280, 99, 123456};
  d.Lines.CvFixStyle = 1;
  d.Lines.CvVarStyle = 0;
  d.Lines.CvFixWidth = 7;
  d.Lines.CvVarWidth = 30;

  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("all.nwd"), d, message)) << message;
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("all.nwd"), back, message)) << message;
  ExpectSameData(back, d);
  // VarCount was not set above; after loading it is the number of the three values.
  EXPECT_EQ(back.Circuit.VarCount, 3);

  // Values with more digits come back as they were, typed axis limits too, and those of the
  // frequency axis whatever its AutoScale says, since no calculation sets them.
  c.Parts[1].Value = 1234.5678;
  c.VarValues[0] = 1.0 / 3;
  d.Scales.ScReal.SEnd = 3.14159265;
  d.Scales.ScFreq = {true, scLog, 12.345678, 98765.432};
  ASSERT_TRUE(SaveCircuit(Path("all.nwd"), d, message)) << message;
  ASSERT_TRUE(LoadCircuit(Path("all.nwd"), back, message)) << message;
  ExpectSameData(back, d);
  // ExpectSameData allows a few units in the last place, this comparison allows none.
  EXPECT_EQ(back.Scales.ScFreq, d.Scales.ScFreq);
  // The limits of an automatic value axis are the calculation's: five digits do.
  d.Scales.ScPhase = {true, scLin, -180.123456, 0.987654321};
  ASSERT_TRUE(SaveCircuit(Path("all.nwd"), d, message)) << message;
  ASSERT_TRUE(LoadCircuit(Path("all.nwd"), back, message)) << message;
  EXPECT_EQ(back.Scales.ScPhase, (TScale{true, scLin, -180.12, 0.98765}));
}

// The write end of the pipe on which a child names its temporary file before it is killed.
int gTempNamePipe = -1;

// Runs in the child as the hook before the rename. It sends the temporary file's name, ended by a
// newline, and then stays here for good, so the parent knows that the new file is written but not
// yet in place. The loop is needed because pause returns after a handled signal.
void StopAtTheRename(const std::string& tempName) {
  const std::string line = tempName + "\n";
  (void)!::write(gTempNamePipe, line.data(), line.size());
  for (;;) ::pause();
}

// A save killed at its rename leaves the file as it was; its temporary file goes with the
// next write into that folder.
TEST_F(CircuitFile, ASaveKilledAtTheRenameLeavesTheOldFileWhole) {
  const std::string name = Path("c.nwd");
  std::string message;
  ASSERT_TRUE(SaveCircuit(name, RcLowPass(), message)) << message;
  const std::string before = ReadAll(name);
  TCircuitData bigger = RcLowPass();
  // 3 << 20 is 3145728 characters, so the new file is far larger than the old one and a mixture of
  // both could not pass for either.
  bigger.Circuit.Description = std::string(3 << 20, 'd');

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The hook and the pipe's descriptor are set after the fork and so in the child's memory alone;
  // the saves the parent makes later run without a stop.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    gTempNamePipe = fds[1];
    SetBeforeRenameHook(StopAtTheRename);
    std::string ignored;
    SaveCircuit(name, bigger, ignored);
    ::_exit(1);  // not reached: the hook waits to be killed
  }
  ::close(fds[1]);
  // Reads up to the newline. The parent has closed its own write end, so if the child dies before
  // it has written anything, read reports the end of the pipe and the loop stops instead of
  // waiting for ever.
  std::string tempName;
  char ch = 0;
  while (::read(fds[0], &ch, 1) == 1 && ch != '\n') tempName += ch;
  ::close(fds[0]);
  // SIGKILL cannot be caught, so no clean-up code of the child runs and the temporary file is left
  // behind, as after a real crash.
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // True because the child ended by the signal; had the save returned, it would have left through
  // _exit(1) and this would be false.
  EXPECT_TRUE(WIFSIGNALED(status));

  // Compared as a truth value, so that a failure does not print the contents, which could be
  // megabytes.
  EXPECT_TRUE(ReadAll(name) == before);
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(name, back, message)) << message;
  ExpectSameData(back, RcLowPass());
  ASSERT_TRUE(std::filesystem::exists(tempName)) << tempName;
  // rfind with position 0 matches at the very start or not at all. The temporary file lies in the
  // same folder under a hidden name made from the target's name.
  EXPECT_EQ(std::filesystem::path(tempName).filename().string().rfind(".c.nwd.", 0), 0u);

  // Any other file saved into the folder clears it away.
  ASSERT_TRUE(SaveCircuit(Path("other.nwd"), RcLowPass(), message)) << message;
  EXPECT_FALSE(std::filesystem::exists(tempName));
  EXPECT_TRUE(ReadAll(name) == before);
}

// Files whose values have five digits or fewer are written again byte for byte.
TEST_F(CircuitFile, AnExampleLoadedAndSavedStaysAsItWas) {
  const std::filesystem::path examples = std::filesystem::path(TALLOWMERE_SOURCE_DIR) / "examples";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".nwd") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++count;
    // Saved over a copy, which leaves the examples in the source tree untouched and also takes the
    // path of updating an existing file.
    const std::string copy = Path("copy.nwd");
    WriteAll(copy, ReadAll(entry.path().string()));
    TCircuitData data;
    std::string message;
    ASSERT_TRUE(LoadCircuit(copy, data, message)) << message;
    ASSERT_TRUE(SaveCircuit(copy, data, message)) << message;
    EXPECT_EQ(ReadAll(copy), ReadAll(entry.path().string()));
  }
  // Without a lower bound the test would pass on a folder that holds no circuit files at all.
  EXPECT_GE(count, 5);
}

TEST_F(CircuitFile, LowerPanelKeyOnlyForTheGroupDelay) {
  TCircuitData d = RcLowPass();
  d.Lower = lpGroupDelay;
  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("gd.nwd"), d, message)) << message;
  const std::string withKey = ReadAll(Path("gd.nwd"));
  // The key stands at the end of the [Phase] section, directly before the blank line that closes
  // it.
  EXPECT_NE(withKey.find("ScaleTo=80.000\nLowerPanel=1\n\n[RealPart]"), std::string::npos)
      << withKey;
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("gd.nwd"), back, message)) << message;
  EXPECT_EQ(back.Lower, lpGroupDelay);

  // Back to the phase, the file is the one written before the key existed.
  back.Lower = lpPhase;
  // Saved over the file that still holds LowerPanel=1. Since a save keeps keys already there, the
  // writer has to remove this one; merely not writing it would leave the old choice in force.
  ASSERT_TRUE(SaveCircuit(Path("gd.nwd"), back, message)) << message;
  EXPECT_EQ(ReadAll(Path("gd.nwd")), kRcLowPassFile);

  // A value this program does not know shows the phase.
  std::string other = withKey;
  // Twelve is the length of the replaced text. An unknown number falls back to the phase here,
  // whereas an unknown scale type refuses the file.
  other.replace(other.find("LowerPanel=1"), 12, "LowerPanel=7");
  WriteAll(Path("gd.nwd"), other);
  ASSERT_TRUE(LoadCircuit(Path("gd.nwd"), back, message)) << message;
  EXPECT_EQ(back.Lower, lpPhase);
}

// The map of poles and zeros and its unit: written only when chosen, read back, and a file
// without them is the one written before they existed; a unit this program does not know is
// hertz.
TEST_F(CircuitFile, PoleMapAndItsUnitOnlyWhenChosen) {
  TCircuitData d = RcLowPass();
  d.Lower = lpPoles;
  d.PoleUnit = puRadPerSecond;
  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("pz.nwd"), d, message)) << message;
  const std::string text = ReadAll(Path("pz.nwd"));
  EXPECT_NE(text.find("ScaleTo=80.000\nLowerPanel=2\nPoleUnit=1\n\n[RealPart]"), std::string::npos)
      << text;
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("pz.nwd"), back, message)) << message;
  // Compares the whole data, because ExpectSameData leaves out the lower panel and its unit.
  EXPECT_EQ(back, d);

  back.Lower = lpPhase;
  back.PoleUnit = puHertz;
  ASSERT_TRUE(SaveCircuit(Path("pz.nwd"), back, message)) << message;
  EXPECT_EQ(ReadAll(Path("pz.nwd")), kRcLowPassFile);

  std::string other = text;
  other.replace(other.find("PoleUnit=1"), 10, "PoleUnit=9");
  WriteAll(Path("pz.nwd"), other);
  ASSERT_TRUE(LoadCircuit(Path("pz.nwd"), back, message)) << message;
  // The unknown unit changes the unit alone: the map stays chosen, although the data held the
  // phase before this load.
  EXPECT_EQ(back.Lower, lpPoles);
  EXPECT_EQ(back.PoleUnit, puHertz);
}

TEST_F(CircuitFile, EqualScaleKeyOnlyWhenSwitchedOn) {
  TCircuitData d = RcLowPass();
  d.Scales.EqualScale = true;
  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("eq.nwd"), d, message)) << message;
  const std::string withKey = ReadAll(Path("eq.nwd"));
  EXPECT_NE(withKey.find("\nEqualScale=1\n\n[ImagPart]"), std::string::npos) << withKey;
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("eq.nwd"), back, message)) << message;
  EXPECT_EQ(back, d);

  // Switched off, the file is the one written before the key existed.
  back.Scales.EqualScale = false;
  ASSERT_TRUE(SaveCircuit(Path("eq.nwd"), back, message)) << message;
  EXPECT_EQ(ReadAll(Path("eq.nwd")), kRcLowPassFile);

  // A key that is no number refuses the file, as every other key does.
  std::string other = withKey;
  // Text in place of a number refuses the file, unlike the number out of range in LowerPanel=7
  // above, which loads with a default.
  other.replace(other.find("EqualScale=1"), 12, "EqualScale=yes");
  WriteAll(Path("eq.nwd"), other);
  EXPECT_FALSE(LoadCircuit(Path("eq.nwd"), back, message));
  EXPECT_NE(message.find("EqualScale"), std::string::npos) << message;
}

// Both choices are written only when set: files without them are saved byte for byte as they
// were, and switching them off again gives that file back.
TEST_F(CircuitFile, ShadesAndPageLabelsOnlyWhenSet) {
  TCircuitData d = RcLowPass();
  d.Lines.Shades = true;
  d.PageLabels = true;
  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("s.nwd"), d, message)) << message;
  const std::string text = ReadAll(Path("s.nwd"));
  // Shades closes the [VarLine] section, and [Diagram] is a section of its own at the end of the
  // file.
  EXPECT_NE(text.find("Color4=16776960\nShades=1\n\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n[Diagram]\nCurveLabels=1\n\n")) << text;
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("s.nwd"), back, message)) << message;
  ExpectSameData(back, d);

  back.Lines.Shades = false;
  back.PageLabels = false;
  ASSERT_TRUE(SaveCircuit(Path("s.nwd"), back, message)) << message;
  EXPECT_EQ(ReadAll(Path("s.nwd")), kRcLowPassFile);

  // Keys of a later program in the section stay, and keep the section.
  WriteAll(Path("s.nwd"), text + "Zoom=2\n");
  ASSERT_TRUE(LoadCircuit(Path("s.nwd"), back, message)) << message;
  EXPECT_TRUE(back.PageLabels);
  back.PageLabels = false;
  ASSERT_TRUE(SaveCircuit(Path("s.nwd"), back, message)) << message;
  // CurveLabels is gone but Zoom holds the section. In the step before, where nothing else was in
  // it, the heading went too.
  EXPECT_TRUE(ReadAll(Path("s.nwd")).ends_with("\n[Diagram]\nZoom=2\n\n"));
}

struct NumberForm {
  double value;
  const char* text;
};

// GoogleTest finds this by the argument's type and prints the text for a failing case instead of
// the bytes of the struct. The other parameter types below have one for the same reason.
void PrintTo(const NumberForm& c, std::ostream* os) { *os << c.text; }

// Joins the fixture, with its separator and temporary folder, to a parameter, which is what TEST_P
// needs.
class CircuitNumberForms : public CircuitFile, public ::testing::WithParamInterface<NumberForm> {};

TEST_P(CircuitNumberForms, WritesValueInNormalForm) {
  TCircuitData d;
  d.Circuit.PartCount = 1;
  d.Circuit.Parts[1] = Part(ptC, 1, 1, 0, 0, GetParam().value);
  // Nothing goes to disk here: the circuit is written into the ini object and read from it again,
  // so the test sees the number's text by itself.
  TIniFile ini;
  WriteCircuit(ini, d);
  EXPECT_EQ(ini.ReadString("Part01", "Value", ""), GetParam().text);
  TCircuitData back;
  std::string message;
  ASSERT_TRUE(ReadCircuit(ini, back, message)) << message;
  // Exact equality on purpose: the text has to give back the very same double, not a near one.
  EXPECT_EQ(back.Circuit.Parts[1].Value, GetParam().value);
}

// Five digits are used where they read back as the same number, as in 47.000E-9. With five digits
// 1234.567 would become 1234.6, so it gets the seven it needs, and a third gets sixteen.
// 4.9407E-324 is the smallest positive double and must not turn into zero.
INSTANTIATE_TEST_SUITE_P(
    Values, CircuitNumberForms,
    ::testing::Values(NumberForm{47e-9, "47.000E-9"}, NumberForm{4.7e3, "4.7000E3"},
                      NumberForm{0, "0.00000"}, NumberForm{1e7, "10.000E6"},
                      NumberForm{-90, "-90.000"},
                      // below the smallest prefix
                      NumberForm{5e-16, "0.50000E-15"}, NumberForm{1e-18, "1.0000E-18"},
                      NumberForm{-2.2e-20, "-22.000E-21"}, NumberForm{4.9e-324, "4.9407E-324"},
                      // more digits, where five would not read back as the same number
                      NumberForm{1234.567, "1.234567E3"}, NumberForm{3141.59, "3.14159E3"},
                      NumberForm{1.0 / 3, "0.3333333333333333"},
                      NumberForm{-1.23456789e-20, "-12.3456789E-21"},
                      NumberForm{1.5e300, "1.5000E300"}, NumberForm{123456789e15, "123.456789E21"}),
    [](const auto& info) { return tlm::test::CaseName(info.index, info.param.text); });

TEST_F(CircuitFile, SavingASmallerCircuitKeepsOldSections) {
  TCircuitData big;
  big.Circuit.PartCount = 5;
  // Five resistors from 100 to 500 in a chain, node i to node i + 1, so that the old sections can
  // be told from the new ones.
  for (int i = 1; i <= 5; ++i) big.Circuit.Parts[i] = Part(ptR, i, i, i + 1, 0, 100.0 * i);
  big.Circuit.VarNdx = 1;
  big.Circuit.VarValues = {1, 2, 3};
  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("c.nwd"), big, message)) << message;

  TCircuitData small = RcLowPass();
  small.Circuit.VarValues = {5};
  // Saved over the file with five parts. Part01 and Part02 are rewritten, the sections beyond the
  // new count are left alone.
  ASSERT_TRUE(SaveCircuit(Path("c.nwd"), small, message)) << message;
  const std::string text = ReadAll(Path("c.nwd"));
  for (const char* sec : {"[Part03]", "[Part04]", "[Part05]"})
    EXPECT_NE(text.find(sec), std::string::npos) << sec;
  // The third value of the larger circuit is still there, although the new Count is 1.
  EXPECT_NE(text.find("Value03=3.0000\n"), std::string::npos);
  // The second resistor's section now describes the capacitor: sections in use are fully
  // overwritten, not merged.
  EXPECT_NE(text.find("[Part02]\nType=2\nNumber=1\nNodeP=2\nNodeN=0\n"), std::string::npos);
  // The sections stay in their places: Part03 follows Part02, before MultiVal.
  EXPECT_LT(text.find("[Part03]"), text.find("[MultiVal]"));

  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("c.nwd"), back, message)) << message;
  // The leftovers do no harm on loading, because the reader goes by PartCount and Count: two parts
  // and one value.
  ExpectSameData(back, small);
}

// Tolerance keys are new: files without them stay byte for byte as before (see the RC low
// pass above), and readers that do not know them skip the section and the part keys.
TEST_F(CircuitFile, ToleranceSettingsRoundTripByteForByte) {
  TCircuitData d = RcLowPass();
  TToleranceSettings& t = d.Tolerances;
  // The order is resistors, inductors, capacitors, amplifiers, as the expected text further down
  // shows.
  t.KindPercent = {0.5, 20, 2.5, 3};
  t.Method = tmWorstCase;
  t.Law = dlGaussian;
  t.Runs = 2500;
  // 2147483647 is the largest 32-bit signed number, so the seed must not pass through anything
  // narrower.
  t.Seed = 2147483647;
  t.ShowBand = true;
  // Zero is a tolerance of its own and is written. A part without one holds -1, which leaves the
  // key out.
  d.Circuit.Parts[2].Tolerance = 0;
  d.Circuit.Parts[1].Tolerance = 0.1;
  std::string message;
  ASSERT_TRUE(SaveCircuit(Path("a.nwd"), d, message)) << message;
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("a.nwd"), back, message)) << message;
  // Checked separately, because ExpectSameData does not look at tolerances.
  EXPECT_TRUE(back.Tolerances == t);
  EXPECT_DOUBLE_EQ(back.Circuit.Parts[1].Tolerance, 0.1);
  EXPECT_EQ(back.Circuit.Parts[2].Tolerance, 0);
  ExpectSameData(back, d);
  // Written to a fresh name, so that the equal bytes come from the loaded data and not from keys
  // already in the file.
  ASSERT_TRUE(SaveCircuit(Path("b.nwd"), back, message)) << message;
  const std::string text = ReadAll(Path("a.nwd"));
  EXPECT_EQ(ReadAll(Path("b.nwd")), text);
  EXPECT_NE(text.find("[Tolerance]\nResistors=0.50000\nInductors=20.000\nCapacitors=2.5000\n"
                      "Amplifiers=3.0000\nMethod=1\nDistribution=1\nRuns=2500\n"
                      "Seed=2147483647\nShowBand=1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("CoFreq=20.000\nTolerance=0.10000\n"), std::string::npos) << text;

  // Back to the defaults: the section and the part keys go again.
  back.Tolerances = TToleranceSettings{};
  // Part 2 had zero, so it needs the -1 just as part 1 does; with zero left in place its Tolerance
  // key would stay.
  back.Circuit.Parts[1].Tolerance = back.Circuit.Parts[2].Tolerance = -1;
  ASSERT_TRUE(SaveCircuit(Path("a.nwd"), back, message)) << message;
  EXPECT_EQ(ReadAll(Path("a.nwd")), kRcLowPassFile);
}

TEST_F(CircuitFile, GlobalOnlyGivesTheEmptyCircuit) {
  // Starts out filled, so the empty result shows that loading replaces the circuit and does not
  // merge into it.
  TCircuitData back = RcLowPass();
  std::string message;
  ASSERT_TRUE(LoadText("[Global]\nPartCount=0\n", back, message)) << message;
  ExpectSameData(back, TCircuitData{});
}

// Any other file would load as the empty circuit with no word: a text, random bytes, an
// empty file, a circuit file saved as UTF-16 without its byte order mark or as UTF-32. One
// section of a circuit file, in any case, is enough to be one.
TEST_F(CircuitFile, AFileWithNoneOfTheSectionsIsNoCircuitFile) {
  std::string random(100'000, '\0');
  unsigned state = 2024;
  // A linear congruential generator with a fixed start gives the same bytes in each run. Unsigned
  // arithmetic wraps without undefined behaviour, and the shift skips the low bits, which repeat
  // after short periods.
  for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  // Follows each character with width - 1 zero bytes, which for ASCII is little-endian UTF-16 or
  // UTF-32: a bracket becomes 5B 00 for width 2. Width 4 starts with the UTF-32 byte order mark,
  // width 2 without any. The length 4 is given because the mark holds zero bytes, at which a plain
  // literal would end.
  const auto wide = [](std::string_view text, int width) {
    std::string out = width == 2 ? std::string() : std::string("\xFF\xFE\0\0", 4);
    for (char c : text) {
      out += c;
      out.append(width - 1, '\0');
    }
    return out;
  };
  const std::string circuit = "[Global]\nPartCount=0\n";
  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"text", "Dear reader,\nthis is a letter = no circuit.\n"},
      {"empty", ""},
      {"random bytes", random},
      {"another ini file", "[Settings]\nPartCount=2\n"},
      {"UTF-16", wide(circuit, 2)},
      {"UTF-32", wide(circuit, 4)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    WriteAll(Path("x.nwd"), c.bytes);
    TCircuitData data = RcLowPass();
    std::string message;
    EXPECT_FALSE(LoadCircuit(Path("x.nwd"), data, message));
    EXPECT_EQ(message, "\"" + Path("x.nwd") +
                           "\" is not a circuit file: it has none of the sections of one.");
    ExpectSameData(data, RcLowPass());
  }
  // One known heading is enough: in lower case, from the line settings alone, for a part that no
  // count refers to, and in UTF-16 once its byte order mark FF FE is there.
  for (const std::string& text :
       std::vector<std::string>{"[global]\n", "[FixLine]\nStyle=1\n", "; note\n[Part07]\n",
                                "\xFF\xFE" + wide(circuit, 2)}) {
    SCOPED_TRACE(text);
    TCircuitData data = RcLowPass();
    std::string message;
    EXPECT_TRUE(LoadText(text, data, message)) << message;
  }
}

TEST_F(CircuitFile, MissingKeysGiveDefaults) {
  TCircuitData back;
  std::string message;
  // The four keys Type, NodeP, NodeN and Value are given because a part without one of them is
  // refused; the others may be missing. Whole numbers may be hexadecimal, with $ or 0x in front:
  // $1F is 31.
  ASSERT_TRUE(
      LoadText("[Global]\nPartCount=2\n[Part01]\nType=0\nNodeP=0\nNodeN=0\nValue=1000\n"
               "[Part02]\nType=0\nNodeP=0\nNodeN=0\nValue=1000\nNumber=$1F\n"
               "[Phase]\nAutoScale=-1\nScaleType=0x0\n"
               "[FixLine]\nWidth=$10005\nColor2=0x00FF00\n",
               back, message))
      << message;
  const TCircuit& c = back.Circuit;
  ASSERT_EQ(c.PartCount, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(c.Parts[i].KnO, 0);
    EXPECT_EQ(c.Parts[i].Freq, 20.0);
  }
  EXPECT_EQ(c.Parts[1].Nr, 1);
  EXPECT_EQ(c.Parts[2].Nr, 31);
  EXPECT_EQ(c.InNode, 1);
  ASSERT_EQ(c.ONodeCount, 1);
  EXPECT_EQ(c.OutNodes[1], 2);
  EXPECT_TRUE(c.VarValues.empty());
  const TScale phase = back.Scales.ScPhase;
  // The file says -1, and a number other than zero switches it on.
  EXPECT_TRUE(phase.Auto);
  EXPECT_EQ(phase.Mode, scLin);
  EXPECT_EQ(phase.SBeg, -90.0);
  // The [Phase] section is there but has no limits, so defaults go by key and not by whole
  // section.
  EXPECT_EQ(phase.SEnd, 80.0);
  EXPECT_EQ(back.Lines.CvFixWidth, 5);  // 16 bits of the value
  // Color1 is missing from the same section and keeps its default of 255, while Color2 is taken
  // from the file.
  EXPECT_EQ(back.Lines.CvFixColors[2], 0xFF00);
  EXPECT_EQ(back.Lines.CvFixColors[1], 255);
}

struct OutputCase {
  const char* text;
  std::vector<int> nodes;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CircuitOutputs : public CircuitFile, public ::testing::WithParamInterface<OutputCase> {};

// A text that stops making sense ends the list without refusing the file: "3,x" gives node 3. For
// "x" the list is empty and the default node 2 does not step in. A node out of range or a fifth
// node does refuse the file, as the cases of CircuitRefusals show.
TEST_P(CircuitOutputs, ReadsNodesUpToAFault) {
  TCircuitData back;
  std::string message;
  ASSERT_TRUE(
      LoadText(std::string("[Global]\nOutputNode=") + GetParam().text + "\n", back, message))
      << message;
  std::vector<int> nodes;
  for (int k = 1; k <= back.Circuit.ONodeCount; ++k) nodes.push_back(back.Circuit.OutNodes[k]);
  EXPECT_EQ(nodes, GetParam().nodes);
  EXPECT_TRUE(message.empty()) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CircuitOutputs,
    ::testing::Values(OutputCase{"3,4", {3, 4}}, OutputCase{"3,x", {3}}, OutputCase{"x", {}},
                      OutputCase{"1,2,3,25", {1, 2, 3, 25}}, OutputCase{" 7 ", {7}}),
    [](const auto& info) { return tlm::test::CaseName(info.index, info.param.text); });

// A file written under one decimal separator loads under the other.
TEST_F(CircuitFile, ReadsBothDecimalSeparators) {
  TCircuitData d = RcLowPass();
  d.Circuit.VarValues = {1.5e-9};
  std::string message;
  // The setting decides how numbers are written, so the file gets 0,10000E-6. The reader takes a
  // comma or a point whatever is set.
  SetDecimalSeparator(',');
  ASSERT_TRUE(SaveCircuit(Path("comma.nwd"), d, message)) << message;
  const std::string text = ReadAll(Path("comma.nwd"));
  EXPECT_NE(text.find("Value=0,10000E-6\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Value01=1,5000E-9\n"), std::string::npos);

  SetDecimalSeparator('.');
  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(Path("comma.nwd"), back, message)) << message;
  ExpectSameData(back, d);

  ASSERT_TRUE(SaveCircuit(Path("point.nwd"), d, message)) << message;
  // The same in the other direction: a file with points is read while the comma is set.
  SetDecimalSeparator(',');
  ASSERT_TRUE(LoadCircuit(Path("point.nwd"), back, message)) << message;
  ExpectSameData(back, d);
}

// One description in two spellings: the raw bytes in the file and the UTF-8 the program holds
// after loading.
struct EncodedFile {
  const char* name;
  std::string head;         // bytes before "[Global]"
  std::string rawDesc;      // description as the file holds it
  std::string description;  // and as UTF-8
};

void PrintTo(const EncodedFile& c, std::ostream* os) { *os << c.name; }

class CircuitEncodings : public CircuitFile, public ::testing::WithParamInterface<EncodedFile> {};

TEST_P(CircuitEncodings, RoundTripInTheirEncoding) {
  const EncodedFile& f = GetParam();
  const std::string name = Path("enc.nwd");
  // The lines end in CR LF, which a save has to keep just like the encoding.
  WriteAll(name, f.head + "[Global]\r\nDescription=" + f.rawDesc + "\r\nPartCount=0\r\n");
  TCircuitData data;
  std::string message;
  ASSERT_TRUE(LoadCircuit(name, data, message)) << message;
  EXPECT_EQ(data.Circuit.Description, f.description);

  data.Circuit.PartCount = 1;
  // The same description goes into a section the file did not have, so new text must be written in
  // the old encoding too.
  data.Circuit.Parts[1] = Part(ptR, 1, 1, 2, 0, 10, 20, f.description);
  ASSERT_TRUE(SaveCircuit(name, data, message)) << message;
  const std::string bytes = ReadAll(name);
  // Ten is the length of "[Global]" with its CR LF. The byte order mark, where there is one, must
  // still stand before it, and exactly once.
  EXPECT_EQ(bytes.substr(0, f.head.size() + 10), f.head + "[Global]\r\n");
  EXPECT_NE(bytes.find("\r\nDescription=" + f.rawDesc + "\r\nPartCount=1\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("[Part01]\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("Description=" + f.rawDesc + "\r\nValue=10.000\r\n"), std::string::npos);

  TCircuitData back;
  ASSERT_TRUE(LoadCircuit(name, back, message)) << message;
  EXPECT_EQ(back.Circuit.Parts[1].Desc, f.description);
}

// The literals are broken after some bytes because a hex escape takes in all hex digits that
// follow: "\xB5F" would be read as a single escape, so the F starts a new literal. B5 and E4 are
// the micro sign and a-umlaut in Windows-1252, C2 B5 and C3 A4 the same in UTF-8.
INSTANTIATE_TEST_SUITE_P(Files, CircuitEncodings,
                         ::testing::Values(EncodedFile{"Windows1252", "",
                                                       "10 \xB5"
                                                       "F, M\xE4rz",
                                                       "10 \xC2\xB5"
                                                       "F, M\xC3\xA4rz"},
                                           EncodedFile{"Utf8Bom", "\xEF\xBB\xBF",
                                                       "Gr\xC3\xBC\xC3\x9F"
                                                       "e \xCE\xA9",
                                                       "Gr\xC3\xBC\xC3\x9F"
                                                       "e \xCE\xA9"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Refusal {
  const char* name;
  const char* text;  // the whole file
  const char* key;
  const char* value;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class CircuitRefusals : public CircuitFile, public ::testing::WithParamInterface<Refusal> {};

// A refused file names itself, the key and the value, and leaves the circuit alone.
TEST_P(CircuitRefusals, LeaveTheCircuitAsItWas) {
  TCircuitData data = RcLowPass();
  // A value that is neither the default nor in the files, so a refused load that reset or partly
  // filled the circuit would be noticed.
  data.Scales.ScAmpl.SEnd = 33;
  std::string message;
  EXPECT_FALSE(LoadText(GetParam().text, data, message));
  EXPECT_NE(message.find(Path("t.nwd")), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("\"") + GetParam().key + "\""), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("\"") + GetParam().value + "\""), std::string::npos)
      << message;
  TCircuitData expected = RcLowPass();
  expected.Scales.ScAmpl.SEnd = 33;
  ExpectSameData(data, expected);
}

// $100 is 256, whose low byte would be the valid type 0, so the whole number is checked before it
// is narrowed. 1e309 is beyond the largest double, about 1.8e308. 1e-400 and -2e-324 would round
// to zero, the latter because it is less than half of the smallest double, 4.9e-324. 2147483648 is
// one more than an int holds. Hexadecimal is for whole numbers: 0x3E8 is refused as a Value.
INSTANTIATE_TEST_SUITE_P(
    Files, CircuitRefusals,
    ::testing::Values(
        Refusal{"TooManyParts", "[Global]\nPartCount=51\n", "PartCount", "51"},
        Refusal{"NegativeParts", "[Global]\nPartCount=-1\n", "PartCount", "-1"},
        Refusal{"InputNode", "[Global]\nInputNode=26\n", "InputNode", "26"},
        Refusal{"FiveOutputs", "[Global]\nOutputNode=1,2,3,4,5\n", "OutputNode", "1,2,3,4,5"},
        Refusal{"OutputNode", "[Global]\nOutputNode=2,-3\n", "OutputNode", "2,-3"},
        Refusal{"Type", "[Global]\nPartCount=1\n[Part01]\nType=4\n", "Type", "4"},
        Refusal{"TypeLowByte", "[Global]\nPartCount=1\n[Part01]\nType=$100\n", "Type", "$100"},
        Refusal{"NodeP", "[Global]\nPartCount=2\n[Part02]\nNodeP=26\n", "NodeP", "26"},
        Refusal{"NodeN", "[Global]\nPartCount=1\n[Part01]\nNodeN=-1\n", "NodeN", "-1"},
        Refusal{"NodeO", "[Global]\nPartCount=1\n[Part01]\nNodeO=1000\n", "NodeO", "1000"},
        Refusal{"Index", "[MultiVal]\nIndex=51\n", "Index", "51"},
        Refusal{"NegativeCount", "[MultiVal]\nCount=-1\n", "Count", "-1"},
        Refusal{"HugeCount", "[MultiVal]\nCount=2000000000\n", "Count", "2000000000"},
        Refusal{"ScaleType", "[ImagPart]\nScaleType=3\n", "ScaleType", "3"},
        Refusal{"Shades", "[VarLine]\nShades=yes\n", "Shades", "yes"},
        Refusal{"CurveLabels", "[Diagram]\nCurveLabels=on\n", "CurveLabels", "on"},
        Refusal{"ToleranceRuns", "[Tolerance]\nRuns=99\n", "Runs", "99"},
        Refusal{"ToleranceMethod", "[Tolerance]\nMethod=2\n", "Method", "2"},
        Refusal{"ToleranceSeed", "[Tolerance]\nSeed=-5\n", "Seed", "-5"},
        Refusal{"KindTolerance", "[Tolerance]\nCapacitors=100\n", "Capacitors", "100"},
        Refusal{"PartTolerance", "[Global]\nPartCount=1\n[Part01]\nTolerance=-2\n", "Tolerance",
                "-2"},
        // Values that do not read as what the key holds; the window's prefix notation
        // included, since a silent default would compute another circuit.
        Refusal{"PrefixValue", "[Global]\nPartCount=1\n[Part01]\nValue=100n\n", "Value", "100n"},
        Refusal{"NanValue", "[Global]\nPartCount=1\n[Part01]\nValue=nan\n", "Value", "nan"},
        Refusal{"InfCorner", "[Global]\nPartCount=1\n[Part01]\nCoFreq=inf\n", "CoFreq", "inf"},
        Refusal{"OverflowingValue", "[Global]\nPartCount=1\n[Part01]\nValue=1e309\n", "Value",
                "1e309"},
        Refusal{"UnderflowingValue", "[Global]\nPartCount=1\n[Part01]\nValue=1e-400\n", "Value",
                "1e-400"},
        Refusal{"UnderflowingLimit", "[Frequency]\nScaleFrom=-2e-324\n", "ScaleFrom", "-2e-324"},
        Refusal{"EmptyValue", "[Global]\nPartCount=1\n[Part01]\nValue=\n", "Value", ""},
        Refusal{"HexValue", "[Global]\nPartCount=1\n[Part01]\nValue=0x3E8\n", "Value", "0x3E8"},
        Refusal{"OverflowingNode", "[Global]\nPartCount=1\n[Part01]\nNodeN=2147483648\n", "NodeN",
                "2147483648"},
        Refusal{"TextType", "[Global]\nPartCount=1\n[Part01]\nType=abc\n", "Type", "abc"},
        Refusal{"TextNumber", "[Global]\nPartCount=1\n[Part01]\nNumber=1.5\n", "Number", "1.5"},
        Refusal{"VariableValue", "[MultiVal]\nCount=1\nValue01=4,7k\n", "Value01", "4,7k"},
        Refusal{"ScaleFrom", "[Phase]\nScaleFrom=x\n", "ScaleFrom", "x"},
        Refusal{"AutoScale", "[Phase]\nAutoScale=no\n", "AutoScale", "no"},
        Refusal{"Width", "[FixLine]\nWidth=thin\n", "Width", "thin"},
        Refusal{"Color", "[VarLine]\nColor3=red\n", "Color3", "red"}),
    [](const auto& p) { return std::string(p.param.name); });

// A file cut off inside its components or variable values would compute another circuit.
TEST_F(CircuitFile, IncompleteFilesAreRefused) {
  // Just the keys a part cannot do without. The cases leave out one of them at a time, or a whole
  // section or value that a count promises.
  const std::string part = "Type=0\nNodeP=1\nNodeN=0\nValue=1000\n";
  struct Case {
    std::string text;
    const char* named;  // the section or key the message names
  } cases[] = {
      {"[Global]\nPartCount=2\n[Part01]\n" + part, "[Part02]"},
      {"[Global]\nPartCount=1\n[Part01]\nType=0\nNodeP=1\nNodeN=0\n", "\"Value\""},
      {"[Global]\nPartCount=1\n[Part01]\nType=0\nNodeN=0\nValue=1\n", "\"NodeP\""},
      {"[Global]\nPartCount=1\n[Part01]\nNodeP=1\nNodeN=0\nValue=1\n", "\"Type\""},
      {"[Global]\nPartCount=1\n[Part01]\nType=0\nNodeP=1\nValue=1\n", "\"NodeN\""},
      {"[Global]\nPartCount=1\n[Part01]\n" + part + "[MultiVal]\nIndex=1\nCount=2\nValue01=5\n",
       "\"Value02\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCircuitData data = RcLowPass();
    std::string message;
    EXPECT_FALSE(LoadText(c.text, data, message));
    // The word tells these files from those with a wrong value, whose messages name a value
    // instead.
    EXPECT_NE(message.find("incomplete"), std::string::npos) << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    ExpectSameData(data, RcLowPass());
  }
  // What the count does not reach may be missing, and extra sections are left alone.
  TCircuitData data;
  std::string message;
  // Part03 and Value05 hold text that would refuse the file if it were read; with one part and no
  // values counted, the reader never gets to them.
  EXPECT_TRUE(LoadText("[Global]\nPartCount=1\n[Part01]\n" + part +
                           "[Part03]\nType=x\n[MultiVal]\nCount=0\nValue05=y\n",
                       data, message))
      << message;
}

struct Unsaveable {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*change)(TCircuit&);
  const char* key;
  const char* value;
};

void PrintTo(const Unsaveable& c, std::ostream* os) { *os << c.name; }

class CircuitUnsaveable : public CircuitFile, public ::testing::WithParamInterface<Unsaveable> {};

// The node fields of the main window take any number; a circuit that the reader would
// refuse is not written, so that the file on disk stays loadable.
TEST_P(CircuitUnsaveable, LeavesTheOldFile) {
  const std::string name = Path("keep.nwd");
  std::string message;
  // A good file has to be there first; the last check then compares it byte for byte, so a save
  // that wrote anything before refusing would fail.
  ASSERT_TRUE(SaveCircuit(name, RcLowPass(), message)) << message;
  TCircuitData data = RcLowPass();
  GetParam().change(data.Circuit);
  EXPECT_FALSE(SaveCircuit(name, data, message));
  EXPECT_NE(message.find(name), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("\"") + GetParam().key + "\""), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("\"") + GetParam().value + "\""), std::string::npos)
      << message;
  EXPECT_EQ(ReadAll(name), kRcLowPassFile);
}

// The output text "2,26" is set in the circuit although node 26 is out of range, and the refusal
// comes at the save. For the variable values it is their number that is refused, hence the key
// Count and the value 20.
INSTANTIATE_TEST_SUITE_P(
    Circuits, CircuitUnsaveable,
    ::testing::Values(
        Unsaveable{"InputNode", [](TCircuit& c) { c.InNode = 30; }, "InputNode", "30"},
        Unsaveable{"NegativeInput", [](TCircuit& c) { c.InNode = -1; }, "InputNode", "-1"},
        Unsaveable{"OutputNode", [](TCircuit& c) { SetOutputNodes(c, "2,26"); }, "OutputNode",
                   "2,26"},
        Unsaveable{"PartNode", [](TCircuit& c) { c.Parts[2].KnN = 99; }, "NodeN", "99"},
        Unsaveable{"TwentyValues",
                   [](TCircuit& c) {
                     c.VarNdx = 1;
                     c.VarValues.assign(20, 1.0);
                   },
                   "Count", "20"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CircuitFile, MissingFileKeepsTheCircuit) {
  TCircuitData data = RcLowPass();
  std::string message;
  // Starts as false, so the true checked below must come from the call.
  bool notFound = false;
  const std::string name = Path("gone.nwd");
  EXPECT_FALSE(LoadCircuit(name, data, message, &notFound));
  EXPECT_TRUE(notFound);
  EXPECT_EQ(message, "File \"" + name + "\" not found!");
  ExpectSameData(data, RcLowPass());
}

TEST_F(CircuitFile, UnreadableAndUnwritableFilesReportTheSystem) {
  TCircuitData data = RcLowPass();
  std::string message;
  // Starts as true, the other way round: the call has to clear it when the path exists but cannot
  // be read.
  bool notFound = true;
  // The folder itself serves as a path that exists and yet cannot be read as a file.
  EXPECT_FALSE(LoadCircuit(dir.path().toStdString(), data, message, &notFound));
  EXPECT_FALSE(notFound);
  EXPECT_NE(message.find(dir.path().toStdString()), std::string::npos) << message;
  ExpectSameData(data, RcLowPass());

  message.clear();
  const std::string nowhere = Path("missing/folder/c.nwd");
  EXPECT_FALSE(SaveCircuit(nowhere, data, message));
  EXPECT_NE(message.find(nowhere), std::string::npos) << message;
  // The system's own text for the error is passed on, so the user learns that the folder is
  // missing.
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;

  // A file that cannot be read is not overwritten either.
  message.clear();
  EXPECT_FALSE(SaveCircuit(dir.path().toStdString(), data, message));
  EXPECT_FALSE(message.empty());
}

// Qt cannot hold a file name that is not valid UTF-8; loading it used to give an empty
// circuit as success and saving wrote another file.
TEST_F(CircuitFile, RefusesFileNamesThatAreNotUtf8) {
  // Built by hand: Path() would turn the bytes into U+FFFD.
  const std::filesystem::path folder = dir.path().toStdString();
  // E4 opens a three-byte sequence in UTF-8, but a plain letter follows, so the name is not valid
  // UTF-8.
  const std::string name = (folder / "M\xE4rz.nwd").string();  // Windows-1252 bytes
  // Lists the folder's names as raw bytes, without Qt, so that a file written under an altered
  // name would appear too. It returns a finished list, which lets the last loop delete files
  // without disturbing a running iteration.
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    return names;
  };
  WriteAll(name, "[Global]\nDescription=kept\nPartCount=0\n");
  TCircuitData data = RcLowPass();
  std::string message;
  EXPECT_FALSE(LoadCircuit(name, data, message));
  EXPECT_NE(message.find(name), std::string::npos) << message;
  ExpectSameData(data, RcLowPass());

  message.clear();
  EXPECT_FALSE(SaveCircuit(name, data, message));
  EXPECT_FALSE(message.empty());
  // Read back under the raw name: the refused save has not touched the file.
  EXPECT_EQ(ReadAll(name), "[Global]\nDescription=kept\nPartCount=0\n");

  // A byte FF cannot occur in UTF-8 at all. Here the file does not exist yet, so the refusal must
  // also not create one, which the listing after it confirms.
  TIniFile fresh((folder / "new\xFF.ini").string());
  EXPECT_FALSE(fresh.UpdateFile(message));
  EXPECT_EQ(files(), std::vector<std::string>{"M\xE4rz.nwd"});
  // QTemporaryDir cannot remove what Qt cannot name.
  for (const std::string& f : files()) std::filesystem::remove(folder / f);
}

}  // namespace
