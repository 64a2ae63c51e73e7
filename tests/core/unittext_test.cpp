/*
 * Checks how typed component values are read: the unit is cut off, typing variants are accepted,
 * and the rest is converted to a number. A shown value keeps its exact number beside the rounded
 * text, so reading back an unchanged field loses no digits.
 */
#include "env/unittext.h"

#include <gtest/gtest.h>

#include "env/decimal.h"

namespace tlm {
namespace {

TEST(RemoveUnit, CutsTheUnitAtTheEnd) {
  struct Case {
    const char* val;
    const char* units;
    const char* result;
  };
  // Blanks at both ends go, but one before the unit stays. Ohm matches in any letter case or as a
  // symbol, while F and H must be capitals.
  const Case cases[] = {
      {"4.7kOhm", "Ohm", "4.7k"},
      {"  4.7 k ohm\t", "Ohm", "4.7 k "},
      {"4.7kOHM", "Ohm", "4.7k"},
      {"4.7k\u03A9", "Ohm", "4.7k"},
      {"4.7 k \u2126", "Ohm", "4.7 k "},
      {"4.7nF", "F", "4.7n"},
      {"50f", "F", "50f"},    // femto stays: F is compared with its case
      {"10mh", "H", "10mh"},  // a lower-case h is no henry
      {"10mH", "H", "10m"},
      {"20 Hz", "Hz", "20 "},
      {"4.7k", "", "4.7k"},
      {"Ohm", "Ohm", ""},
      {"", "F", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveUnit(c.val, c.units), c.result) << c.val;
}

TEST(ReadValueText, AcceptsUnitsAndTypingHelps) {
  SetDecimalSeparator('.');
  struct Case {
    const char* text;
    const char* units;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"2.2 k Ohm", "Ohm", true, 2200}, {"4.7k\u03A9", "Ohm", true, 4700}, {"10u", "F", true, 1e-5},
      {"10\u03BCF", "F", true, 1e-5},   {"50f", "F", true, 5e-14},         {"2k2", "Ohm", false, 0},
      {"4,7k", "Ohm", false, 0},        {"4.7kF", "Ohm", false, 0},
  };
  for (const Case& c : cases) {
    // The -1 shows afterwards that a refused text leaves the variable untouched.
    double v = -1;
    EXPECT_EQ(ReadValueText(c.text, c.units, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -1) << c.text;
    }
  }
  EXPECT_EQ(ApplyTypingHelps("4.7u"), "4.7\u00B5");
  SetDecimalSeparator(0);
}

TEST(ShownValue, ReadsBackTheValueItselfWhileTheTextIsUnchanged) {
  SetDecimalSeparator('.');
  const TShownValue shown = ShowValue(1234.7);
  EXPECT_EQ(shown.Text, "1.235k");
  double v = 0;
  ASSERT_TRUE(ReadShownValue(shown, "1.235k", "Ohm", v));
  // The text alone would give 1235. Since it is unchanged, the stored 1234.7 is returned.
  EXPECT_EQ(v, 1234.7);
  ASSERT_TRUE(ReadShownValue(shown, "1.234k", "Ohm", v));
  EXPECT_DOUBLE_EQ(v, 1234);
  EXPECT_FALSE(ReadShownValue(shown, "1.2x", "Ohm", v));
  EXPECT_DOUBLE_EQ(v, 1234);
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
