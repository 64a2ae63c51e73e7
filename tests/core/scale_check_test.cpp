// The check of the axis limits: which field a refusal names, for a diagram and for a
// calculation.
#include "analysis/scale_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "env/translate.h"

namespace tlm {
namespace {

// Runs CheckScales on axis limits and compares the field and the message it reports. Each entry of
// kCases changes a default TScales, and the parameterised test checks the result as for a diagram.
// Two separate tests cover the looser check for a calculation and the German wording.
struct ScaleCase {
  const char* name;
  std::function<void(TScales&)> change;
  TScaleField field;  // for a diagram
  const char* message;
};

// GoogleTest finds this by argument type and prints the case's name on a failure instead of its
// raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScaleCheckTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleCheckTest, NamesTheFieldOfTheFirstLimitThatADiagramCannotTake) {
  const ScaleCase& k = GetParam();
  TScales s;
  k.change(s);
  const TScaleProblem p = CheckScales(s);
  EXPECT_EQ(p.Field, k.field);
  EXPECT_EQ(p.Message, k.message);
}

TScale Manual(TScaleMode Mode, double From, double To) { return {false, Mode, From, To}; }

const ScaleCase kCases[] = {
    {"Defaults", [](TScales&) {}, sfNone, ""},
    {"DescendingAmplitude", [](TScales& s) { s.ScAmpl = Manual(scdB, 50, 6.02); }, sfAmplTo,
     "Amplitude axis, to: must be larger than the lower limit."},
    {"AutomaticAxisIsLeftToTheCalculation",
     [](TScales& s) {
       // The same limits as in the case before; only the automatic flag differs, and it lifts the
       // refusal.
       s.ScAmpl = {true, scdB, 50, 6.02};
     },
     sfNone, ""},
    {"EqualLimits", [](TScales& s) { s.ScPhase = Manual(scLin, 45, 45); }, sfPhaseTo,
     "Phase axis, to: the two limits of an axis must differ."},
    {"Huge", [](TScales& s) { s.ScAmpl = Manual(scdB, -50, 1e308); }, sfAmplTo,
     "Amplitude axis, to: too large for a readable axis (at most 1E15)."},
    // An empty field reads as 0, which a logarithmic axis cannot take.
    {"LogarithmicFromZero", [](TScales& s) { s.ScAmpl = Manual(scLog, 0, 10); }, sfAmplFrom,
     "Amplitude axis, from: a logarithmic axis needs limits above 0."},
    {"DescendingFrequency",
     [](TScales& s) {
       // The flag is not what lets this pass, since other frequency cases with it set are refused:
       // a frequency axis may descend.
       s.ScFreq = {true, scLog, 200e3, 100e3};
     },
     sfNone, ""},
    {"DescendingLinearFrequency",
     [](TScales& s) {
       s.ScFreq = {true, scLin, 20e3, 0};
     },
     sfNone, ""},
    {"FrequencyFromAlmostNothing", [](TScales& s) { s.ScFreq.SBeg = 1e-300; }, sfFreqFrom,
     "Frequency axis, from: too small for a readable logarithmic axis (at least 1E-15)."},
    {"SixteenDecades",
     [](TScales& s) {
       // log10(1e13 / 1e-3) = 16, one decade too many, although each limit is acceptable by
       // itself. The next case spans exactly 15 and passes.
       s.ScFreq = {true, scLog, 1e-3, 1e13};
     },
     sfFreqTo, "Frequency axis, to: the axis spans more than 15 decades."},
    {"FifteenDecades",
     [](TScales& s) {
       s.ScFreq = {true, scLog, 1e-3, 1e12};
     },
     sfNone, ""},
    {"DescendingRealAxis", [](TScales& s) { s.ScReal = Manual(scLin, 2, 1); }, sfRealTo,
     "Real axis, to: must be larger than the lower limit."},
    {"TooCloseForTheLabels", [](TScales& s) { s.ScImag = Manual(scLin, 1, 1.0000001); }, sfImagTo,
     "Imaginary axis, to: the limits lie too close together for readable labels."},
    {"CloseButReadable", [](TScales& s) { s.ScImag = Manual(scLin, 1, 1.00001); }, sfNone, ""},
    {"TinyAroundZero", [](TScales& s) { s.ScImag = Manual(scLin, -1e-15, 1e-15); }, sfImagTo,
     "Imaginary axis, to: the limits lie too close together for readable labels."},
    {"FirstFieldInTheWindowsOrder",
     [](TScales& s) {
       // Both axes are wrong, and the imaginary one is set first, yet the amplitude is reported:
       // the order of checking decides.
       s.ScImag = Manual(scLin, 3, 1);
       s.ScAmpl = Manual(scLin, 1, 1e20);
     },
     sfAmplTo, "Amplitude axis, to: too large for a readable axis (at most 1E15)."},
};

INSTANTIATE_TEST_SUITE_P(Limits, ScaleCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A calculation sweeps the frequency axis only and needs no readable panel of it.
TEST(CheckScales, ACalculationChecksOnlyWhatItSweeps) {
  TScales s;
  s.ScAmpl = Manual(scdB, 50, 6.02);
  // A diagram would refuse both this start and the descending amplitude above.
  s.ScFreq = {true, scLog, 1e-300, 1e5};
  EXPECT_EQ(CheckScales(s, suCalculation).Field, sfNone);
  s.ScFreq = {true, scLog, 10, 10};
  EXPECT_EQ(CheckScales(s, suCalculation).Message,
            "Frequency axis, to: the two limits of an axis must differ.");
}

TEST(CheckScales, NamesTheFieldInGerman) {
  ASSERT_TRUE(SwitchLanguage("de"));
  TScales s;
  s.ScReal = Manual(scLin, 2, 1);
  EXPECT_EQ(CheckScales(s).Message, "Realachse, bis: Muss größer als die untere Grenze sein.");
  // The language outlives this test, so later tests that expect English messages need it reset.
  // The check above is an EXPECT, so this line runs even when the text differs.
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm
