/*
 * Checks the way from typed text to a number and back: cutting a unit off the end, reading the
 * rest as a value, the examples a refusal offers, and a rounded display that still gives back the
 * full value. The readers take their decimal separator either as an argument or from
 * SetDecimalSeparator. That separator and the language outlive a test, so the tests that set them
 * reset them as their last step.
 */
#include "env/unittext.h"

#include <gtest/gtest.h>

#include "env/decimal.h"
#include "env/translate.h"

namespace tlm {
namespace {

TEST(RemoveUnit, CutsTheUnitAtTheEnd) {
  struct Case {
    const char* val;
    const char* units;
    const char* result;
  };
  // Outer blanks go, but the blank before the unit stays: "  4.7 k ohm\t" gives "4.7 k ". Ohm
  // matches in any case and also as either omega character, while F and H must match exactly.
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
      {"2.2 k Ohm", "Ohm", true, 2200}, {"4.7k\u03A9", "Ohm", true, 4700},
      {"10u", "F", true, 1e-5},         {"10\u03BCF", "F", true, 1e-5},
      {"50f", "F", true, 5e-14},        {"4.7kF", "Ohm", false, 0},
  };
  for (const Case& c : cases) {
    // No accepted case yields -1, so finding it afterwards proves that a refused text left the
    // output untouched.
    double v = -1;
    EXPECT_EQ(ReadValueText(c.text, c.units, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -1) << c.text;
    }
  }
  // The typed u becomes the micro sign U+00B5; the reader above also takes the Greek mu U+03BC.
  EXPECT_EQ(ApplyTypingHelps("4.7u"), "4.7\u00B5");
  SetDecimalSeparator(0);
}

// What schematics and the other locale write: K for kilo, the letter as the decimal point,
// the other separator where it cannot group thousands, the field's unit behind the value.
TEST(ReadValueText, TakesTheFormsOfSchematicsAndOfTheOtherLocale) {
  struct Case {
    char sep;
    const char* text;
    TValueKind kind;
    bool ok;
    double value;
  };
  // A single foreign separator followed by exactly three digits is refused as possible grouping,
  // unless only a zero stands before it: "1,500" fails, "0,500" gives 0.5 and "1,2345" has four
  // digits. A letter inside the number both scales and marks the point, so 4k7 is 4.7 * 1000, and
  // a second letter or point is refused.
  const Case cases[] = {
      {'.', "10K", vkResistance, true, 1e4},
      {'.', "4k7", vkResistance, true, 4700},
      {'.', "4K7 Ohm", vkResistance, true, 4700},
      {'.', "-4k7", vkFrequency, true, -4700},
      {'.', "2R2", vkResistance, true, 2.2},
      {'.', "R47", vkResistance, true, 0.47},
      {'.', "10R", vkResistance, true, 10},
      {'.', "1M5", vkResistance, true, 1.5e6},
      {'.', "1m5", vkInductance, true, 1.5e-3},
      {'.', "4n7", vkCapacitance, true, 4.7e-9},
      {'.', "4u7F", vkCapacitance, true, 4.7e-6},
      {'.', "2R2", vkCapacitance, false, 0},  // R is the ohms' letter only
      {'.', "4k7k", vkResistance, false, 0},
      {'.', "4k7.5", vkResistance, false, 0},
      {'.', "k", vkResistance, false, 0},
      {'.', "1,5k", vkResistance, true, 1500},
      {'.', "0,500", vkRatio, true, 0.5},
      {'.', "1,2345", vkRatio, true, 1.2345},
      {'.', "1,500", vkRatio, false, 0},  // could be 1500
      {'.', "12,500k", vkResistance, false, 0},
      {'.', "1,2,3", vkRatio, false, 0},
      {'.', "1,234.5", vkRatio, false, 0},
      {',', "4.7k", vkResistance, true, 4700},
      {',', "4,7k", vkResistance, true, 4700},
      {',', "1.5E3", vkFrequency, true, 1500},
      {',', "4.700", vkRatio, false, 0},
      {'.', "10Hz", vkFrequency, true, 10},
      {'.', "10 kHz", vkFrequency, true, 1e4},
      {'.', "-6 dB", vkDecibel, true, -6},
      {'.', "90\u00B0", vkDegree, true, 90},
      {'.', "20\u00B5s", vkTime, true, 2e-5},
      {'.', "5 %", vkPercent, true, 5},
      {'.', "10Hz", vkDecibel, false, 0},
      {'.', "1E400", vkRatio, false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(ReadValueText(c.text, c.kind, v, c.sep), c.ok) << c.text << " " << c.sep;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -1) << c.text;
    }
  }
}

// Every example that a refusal shows is a value its field takes, under either separator.
TEST(ValueRefusalText, NamesTheFieldAndShowsWhatItTakes) {
  EXPECT_EQ(ValueRefusalText("Value", vkResistance, '.'),
            "Value: cannot read this as a value; type one such as 4.7k, 4k7 or 220 \u03A9.");
  for (const char sep : {'.', ','}) {
    // Relies on the kinds being numbered without gaps from vkResistance to vkPercent; a kind
    // outside that range would go untested.
    for (int k = vkResistance; k <= vkPercent; ++k) {
      const auto kind = static_cast<TValueKind>(k);
      std::string examples = ValueExamples(kind, sep);
      // Makes ", " the only delimiter. Each kind needs at least two examples, since replace throws
      // if " or " is not found. A decimal comma has no blank after it and does not split.
      examples.replace(examples.find(" or "), 4, ", ");
      for (std::size_t at = 0; at <= examples.size();) {
        // After the last example find returns npos; clamping it to the size puts the next start
        // past the end and stops the loop.
        const std::size_t end = std::min(examples.find(", ", at), examples.size());
        const std::string example = examples.substr(at, end - at);
        double v = 0;
        EXPECT_TRUE(ReadValueText(example, kind, v, sep)) << example << " " << sep;
        at = end + 2;
      }
    }
  }
  ASSERT_TRUE(SwitchLanguage("de"));
  EXPECT_EQ(ValueRefusalText("Wert", vkCapacitance, ','),
            "Wert: Das l\u00E4sst sich nicht als Wert lesen; geben Sie einen ein wie 100n, 4n7 "
            "oder 2,2 \u00B5F.");
  SwitchLanguage("en");
}

TEST(ShownValue, ReadsBackTheValueItselfWhileTheTextIsUnchanged) {
  SetDecimalSeparator('.');
  const TShownValue shown = ShowValue(1234.7);
  EXPECT_EQ(shown.Text, "1.235k");
  double v = 0;
  ASSERT_TRUE(ReadShownValue(shown, "1.235k", "Ohm", v));
  // Compared exactly: parsing "1.235k" would give 1235, so the stored number must be returned.
  EXPECT_EQ(v, 1234.7);
  // An edited text is parsed afresh, which gives 1234 and not the stored 1234.7.
  ASSERT_TRUE(ReadShownValue(shown, "1.234k", "Ohm", v));
  EXPECT_DOUBLE_EQ(v, 1234);
  EXPECT_FALSE(ReadShownValue(shown, "1.2x", "Ohm", v));
  EXPECT_DOUBLE_EQ(v, 1234);
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
