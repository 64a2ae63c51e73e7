/*
 * Checks the conversions between numbers and text: values written with a prefix letter or an
 * exponent, the same texts read back, fixed and zero-padded forms, digit grouping and the choice
 * of decimal separator. Tables pin exact texts, while loops with seeded generators play writers
 * and readers against each other over wide ranges. The separator is state shared by the whole
 * process, so the fixture sets a point before its tests and drops that setting after them. The
 * tests of the separator's own rules do without the fixture.
 */
#include "env/numtext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/env_guard.h"

namespace {

using tlm::FloatToFixedStr;
using tlm::FloatToNormStr;
using tlm::FloatToPrefixStr;
using tlm::GroupDigits;
using tlm::TryPrefixStrToDouble;
using tlm::TryPrefixStrToFloat;

// The micro sign U+00B5 in UTF-8, two bytes long, so a prefix is a string and not a single char.
const std::string kMu = "\xC2\xB5";

// Pins the user's separator, so that results do not depend on the machine's locale.
class NumText : public ::testing::Test {
 protected:
  void SetUp() override { tlm::SetDecimalSeparator('.'); }
  // Zero ends the override, so a test that sets a comma itself leaves nothing behind for the next
  // one.
  void TearDown() override { tlm::SetDecimalSeparator(0); }
};

// The expected texts hold a decimal point. A digit count of 0, in norm0, gives the four-digit
// number without its trailing zeros: 12345.678 becomes 12.35E3 and 4700 becomes 4.7E3.
struct WriteCase {
  double value;
  const char* prefix4;
  const char* norm5;
  const char* norm0;
};

// The prefix is chosen before rounding: 998 stays plain, while 999 already counts as 0.999 of the
// next unit. A scaled value below 1 gets as many decimals as digits asked for, so 0.99996 at four
// digits rounds to 1.0000, not 1.000. From 100 up there are three fewer decimals than digits,
// which leaves 1e15 as 1000.0T. A value too small for the table, such as 5e-16, is written as a
// zero without prefix, and a zero never carries a minus sign.
const WriteCase kWriteCases[] = {
    {4700, "4.700k", "4.7000E3", "4.7E3"},
    {4.7e-7, "0.4700\xC2\xB5", "0.47000E-6", "0.47E-6"},
    {1, "1.000", "1.0000", "1"},
    {0, "0.0000", "0.00000", "0"},
    {-0.0, "0.0000", "0.00000", "0"},
    {998, "998.0", "998.00", "998"},
    {999, "0.9990k", "0.99900E3", "0.999E3"},
    {9.9e-8, "99.00n", "99.000E-9", "99E-9"},
    {1e-7, "0.1000\xC2\xB5", "0.10000E-6", "0.1E-6"},
    {9.995e-8, "0.1000\xC2\xB5", "0.09995E-6", "0.1E-6"},
    {0.09992, "0.0999", "0.09992", "0.0999"},
    {0.99996, "1.0000", "0.99996", "1"},
    {-0.0022, "-2.200m", "-2.2000E-3", "-2.2E-3"},
    {12345.678, "12.35k", "12.346E3", "12.35E3"},
    {4.7e-11, "47.00p", "47.000E-12", "47E-12"},
    {1e-15, "1.000f", "1.0000E-15", "1E-15"},
    {5e-16, "0.0000", "0.00000", "0"},
    {1e15, "1000.0T", "1000.00E12", "1000E12"},
    // Each row of the prefix table once, and values on both sides of a switching point.
    {2.2e-12, "2.200p", "2.2000E-12", "2.2E-12"},
    {3.3e-9, "3.300n", "3.3000E-9", "3.3E-9"},
    {1e-5, "10.00\xC2\xB5", "10.000E-6", "10E-6"},
    {0.1, "0.1000", "0.10000", "0.1"},
    {470, "470.0", "470.00", "470"},
    {2.2e6, "2.200M", "2.2000E6", "2.2E6"},
    {1e9, "1.000G", "1.0000E9", "1E9"},
    {5e12, "5.000T", "5.0000E12", "5E12"},
    {-1e6, "-1.000M", "-1.0000E6", "-1E6"},
    {998999, "999.0k", "999.00E3", "999E3"},
    {999000, "0.9990M", "0.99900E6", "0.999E6"},
};

// Works on a copy and turns each point into a comma, so one table serves both separators.
std::string WithComma(std::string s) {
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

TEST_F(NumText, WritingTable) {
  for (const auto& c : kWriteCases) {
    SCOPED_TRACE(c.prefix4);
    EXPECT_EQ(FloatToPrefixStr(c.value, 4), c.prefix4);
    EXPECT_EQ(FloatToNormStr(c.value, 5), c.norm5);
    EXPECT_EQ(FloatToNormStr(c.value, 0), c.norm0);
    // The separator passed in wins over the point the fixture has set.
    EXPECT_EQ(FloatToPrefixStr(c.value, 4, "", ','), WithComma(c.prefix4));
    EXPECT_EQ(FloatToNormStr(c.value, 5, ','), WithComma(c.norm5));
    EXPECT_EQ(FloatToNormStr(c.value, 0, ','), WithComma(c.norm0));
  }
}

struct DigitsCase {
  double value;
  int digits;
  const char* prefix;
  const char* norm;
};

TEST_F(NumText, DigitCounts) {
  // At two digits, 998 keeps no prefix and rounds to 1000, whereas 999 has moved on to 0.999k,
  // whose two decimals round up to 1.00k. The ties use values a double holds exactly, so the rule
  // for halves decides and not an error in storage: 1.0625 goes down to 1.062 and 1.1875 up to
  // 1.188.
  const DigitsCase cases[] = {
      // One digit: the rounded integer, ties to even, no prefix.
      {2.5, 1, "2", "2"},
      {3.5, 1, "4", "4"},
      {-2.5, 1, "-2", "-2"},
      {-0.4, 1, "0", "0"},
      {4700, 1, "4700", "4700"},
      {1e20, 1, "100000000000000000000", "100000000000000000000"},
      {998, 2, "1000", "1000"},
      {999, 2, "1.00k", "1.00E3"},
      {12345.678, 8, "12.345678k", "12.345678E3"},
      // Counts outside 2 ... 8 are clamped.
      {12345.678, 12, "12.345678k", "12.345678E3"},
      {4700, -3, "4.7k", "4.7E3"},
      {0, 2, "0.00", "0.00"},
      // Ties to even on exactly representable halves.
      {0.125, 2, "0.12", "0.12"},
      {0.375, 2, "0.38", "0.38"},
      {2.5e3, 2, "2.5k", "2.5E3"},
      {1.0625, 4, "1.062", "1.062"},
      {1.1875, 4, "1.188", "1.188"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " digits " << c.digits);
    EXPECT_EQ(FloatToPrefixStr(c.value, c.digits), c.prefix);
    EXPECT_EQ(FloatToNormStr(c.value, c.digits), c.norm);
  }
}

TEST_F(NumText, GapAndSeparator) {
  EXPECT_EQ(FloatToPrefixStr(4700, 4, " ", ','), "4,700 k");
  // The gap belongs to the letter: a value without a prefix gets no trailing blank.
  EXPECT_EQ(FloatToPrefixStr(1, 4, " ", ','), "1,000");
  EXPECT_EQ(FloatToPrefixStr(4.7e-7, 4, " ", ','), "0,4700 " + kMu);
  EXPECT_EQ(FloatToNormStr(4.7e-7, 5, ','), "0,47000E-6");
  EXPECT_EQ(FloatToNormStr(4700, 0, ','), "4,7E3");
  EXPECT_EQ(FloatToNormStr(1, 0, ','), "1");

  // Zero as separator is the user's.
  tlm::SetDecimalSeparator(',');
  EXPECT_EQ(tlm::DecimalSeparator(), ',');
  EXPECT_EQ(FloatToPrefixStr(4700, 4), "4,700k");
  EXPECT_EQ(FloatToNormStr(12345.678, 0), "12,35E3");
  // An explicit point still beats the user's comma.
  EXPECT_EQ(FloatToPrefixStr(4700, 4, "", '.'), "4.700k");
}

TEST_F(NumText, SelectPrefixAndMantissa) {
  long double scaled = 0;
  // The return value is a place in the prefix table counted from 1, so 7 is k, and the value
  // divided by that prefix comes back through the second argument.
  EXPECT_EQ(tlm::SelectPrefix(4700, scaled), 7);
  EXPECT_EQ(scaled, 4.7L);
  EXPECT_EQ(tlm::SelectPrefix(-0.0022, scaled), 5);
  // The double nearest to -0.0022 is not exact, so its scaled value can only be compared within a
  // tolerance.
  EXPECT_NEAR(static_cast<double>(scaled), -2.2, 1e-15);
  EXPECT_EQ(tlm::SelectPrefix(0, scaled), tlm::kPrefixNone);
  // 2e15 is past the reach of T, so it comes back undivided with no prefix; the writers then turn
  // to an exponent.
  EXPECT_EQ(tlm::SelectPrefix(2e15, scaled), tlm::kPrefixNone);
  EXPECT_EQ(scaled, 2e15L);

  int index = 0;
  EXPECT_EQ(tlm::FormatMantissa(4, '.', 4.7e-11, index), "47.00");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(tlm::FormatMantissa(4, ',', 470, index), "470,0");
  EXPECT_EQ(index, tlm::kPrefixNone);

  const char* letters[] = {"f", "p", "n", "\xC2\xB5", "m", "", "k", "M", "G", "T"};
  const int exponents[] = {-15, -12, -9, -6, -3, 0, 3, 6, 9, 12};
  // The table counts from 1 and the arrays from 0, hence i - 1. Both arrays must have as many
  // entries as kPrefixCount, in the same order.
  for (int i = 1; i <= tlm::kPrefixCount; ++i) {
    EXPECT_EQ(tlm::PrefixLetter(i), letters[i - 1]);
    EXPECT_EQ(tlm::PrefixExponent(i), exponents[i - 1]) << tlm::PrefixLetter(i);
  }
  // Places just outside the table give an empty letter.
  EXPECT_EQ(tlm::PrefixLetter(0), "");
  EXPECT_EQ(tlm::PrefixLetter(11), "");
}

// Beyond the prefix table the digit rule keeps its count of digits, with an exponent.
TEST_F(NumText, BeyondThePrefixTable) {
  EXPECT_EQ(FloatToPrefixStr(2e15, 4), "2.000E15");
  EXPECT_EQ(FloatToNormStr(1e20, 5), "100.00E18");
  EXPECT_EQ(FloatToNormStr(-1.5e300, 0), "-1.5E300");
  EXPECT_EQ(FloatToNormStr(DBL_MAX, 5), "179.77E306");
  // Digits beyond the count asked for become zeros, so 123 at two digits is 120 and the exponent
  // stays a multiple of three.
  EXPECT_EQ(FloatToPrefixStr(123e15, 2), "120E15");
  // 999.96E15 rounds to 1000 at four digits, so the exponent moves up a step and the mantissa
  // becomes 1.000.
  EXPECT_EQ(FloatToPrefixStr(9.9996e17, 4), "1.000E18");

  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // With the 1 taken off below, the powers run from 15 to 306, so the products stay under 1e307
  // and cannot overflow a double.
  std::uniform_int_distribution<int> exponent(16, 307);
  for (int i = 0; i < 200; ++i) {
    const double x = mantissa(rng) * std::pow(10.0, exponent(rng) - 1);
    for (int digits : {2, 5, 8}) {
      const std::string text = FloatToNormStr(x, digits);
      long double back = 0;
      ASSERT_TRUE(TryPrefixStrToFloat(text, back)) << text;
      // Rounding may cost half a unit of the last digit, which weighs most for a mantissa near 1:
      // 0.05 at two digits. The factor 0.51 leaves a little room for the arithmetic.
      EXPECT_NEAR(static_cast<double>(back / x), 1.0, 0.51 * std::pow(10.0, 1 - digits)) << text;
    }
  }
}

TEST_F(NumText, NonFiniteValuesAreNotNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(FloatToPrefixStr(inf, 4), "INF");
  EXPECT_EQ(FloatToNormStr(-inf, 5), "-INF");
  EXPECT_EQ(FloatToNormStr(nan, 1), "NAN");
  EXPECT_EQ(FloatToFixedStr(nan, 5, 2), "NAN");
  double v = 3;
  // The writers' own words for infinity and NaN are refused in any of these spellings, and v must
  // keep its 3.
  for (const char* text : {"INF", "-INF", "NAN", "inf", "nan", "Inf", "infinity"})
    EXPECT_FALSE(TryPrefixStrToDouble(text, v)) << text;
  EXPECT_EQ(v, 3);
}

// Where ok is false, value is not looked at.
struct ReadCase {
  const char* text;
  char decSep;
  bool ok;
  long double value;
};

// Blank text counts as a successful 0. An exponent and a prefix multiply, so 1e-3m is 1e-6.
// Letters are matched by case, and digits may be missing before the separator but not after it. An
// absurdly large exponent is refused, while an absurdly small one reads as 0. 1e400 and 1e-400 lie
// outside double and need the wider range of long double.
const ReadCase kReadCases[] = {
    {"4.7k", '.', true, 4700},
    {"4.7 k", '.', true, 4700},
    {" \t10\xC2\xB5 \r\n", '.', true, 1e-5L},
    {"1E3", '.', true, 1000},
    {"1e-3m", '.', true, 1e-6L},
    {"-2.2m", '.', true, -0.0022L},
    {"+47p", '.', true, 47e-12L},
    {".5", '.', true, 0.5L},
    {"4,7k", ',', true, 4700},
    {"4.7k", ',', false, 0},
    {"", '.', true, 0},
    {"   ", '.', true, 0},
    {"4.7K", '.', false, 0},
    {"4.7u", '.', false, 0},
    {"k", '.', false, 0},
    {" k", '.', false, 0},
    {"4.", '.', false, 0},
    {"4.k", '.', false, 0},
    {"1 000", '.', false, 0},
    {"1,000.5", '.', false, 0},
    {"1e", '.', false, 0},
    {"1e+", '.', false, 0},
    {"--1", '.', false, 0},
    {"+", '.', false, 0},
    {"4.7kk", '.', false, 0},
    {"4.7 \xC2\xB5", '.', true, 4.7e-6L},
    {"4.7\xB5", '.', false, 0},      // a lone byte of the micro sign
    {"4.7\xCE\xBC", '.', false, 0},  // Greek mu is not the micro sign
    {"4.7\xC2\xB5\xC2\xB5", '.', false, 0},
    {"0x10", '.', false, 0},
    {"1e400", '.', true, 1e400L},
    {"1e-400", '.', true, 1e-400L},
    {"1e99999999999999", '.', false, 0},
    {"1e-99999999999999", '.', true, 0},
    {"2.5T", '.', true, 2.5e12L},
    {"1M", '.', true, 1e6L},
    {"3G", '.', true, 3e9L},
    {"7f", '.', true, 7e-15L},
    {"5n", '.', true, 5e-9L},
};

void ExpectRead(const std::string& text, char decSep, bool ok, long double expected) {
  SCOPED_TRACE(text + " with " + decSep);
  // A mark that no row expects, so a refused text that still wrote to its target would show.
  long double v = -123;
  EXPECT_EQ(TryPrefixStrToFloat(text, v, decSep), ok);
  if (!ok) {
    EXPECT_EQ(v, -123);
  } else if (expected == 0) {
    // Zero has no relative error, as the division below would be by 0.
    EXPECT_EQ(v, 0);
  } else {
    // Applying a prefix can round once more than reading the literal does, so a few units in the
    // last place are allowed.
    EXPECT_LE(std::fabs(v / expected - 1), 4 * LDBL_EPSILON) << static_cast<double>(v);
  }
}

TEST_F(NumText, ReadingList) {
  for (const auto& c : kReadCases) {
    ExpectRead(c.text, c.decSep, c.ok, c.value);
    // The same text under a comma separator, where it has a point and no comma.
    const std::string text = c.text;
    // Rows without a point, such as 1E3, run again unchanged. Rows that hold a comma are left out,
    // since swapping would change what they test.
    if (c.decSep == '.' && text.find(',') == std::string::npos)
      ExpectRead(WithComma(text), ',', c.ok, c.value);
  }
}

TEST_F(NumText, ReadingIntoDouble) {
  double v = 5;
  EXPECT_TRUE(TryPrefixStrToDouble("4.7k", v));
  // Compared exactly: the double must be the one the compiler picks for the same number, with no
  // extra error from the prefix.
  EXPECT_EQ(v, 4700.0);
  EXPECT_TRUE(TryPrefixStrToDouble("10 \xC2\xB5", v));
  EXPECT_EQ(v, 1e-5);
  EXPECT_TRUE(TryPrefixStrToDouble("0.1", v));
  EXPECT_EQ(v, 0.1);
  EXPECT_TRUE(TryPrefixStrToDouble("100n", v));
  EXPECT_EQ(v, 1e-7);
  EXPECT_TRUE(TryPrefixStrToDouble("", v));
  EXPECT_EQ(v, 0);

  // Out of the range of double: the target keeps its value.
  v = 7;
  long double wide = 0;
  EXPECT_TRUE(TryPrefixStrToFloat("1E400", wide));
  EXPECT_FALSE(TryPrefixStrToDouble("1E400", v));
  EXPECT_FALSE(TryPrefixStrToDouble("-1E400", v));
  // This lies more than half a step above the largest double and would round to infinity. The text
  // ending in 57 two lines on is the largest double itself.
  EXPECT_FALSE(TryPrefixStrToDouble("1.7976931348623159E308", v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(TryPrefixStrToDouble("1.7976931348623157E308", v));
  EXPECT_EQ(v, DBL_MAX);
  EXPECT_TRUE(TryPrefixStrToDouble("-179.76931348623157E306", v));
  EXPECT_EQ(v, -DBL_MAX);
  // Too small for a double is refused like too large, rather than read as 0; the smallest
  // subnormal and a zero with any exponent still read.
  for (const char* tiny : {"1e-400", "-2e-324", "1e-99999999999999", "1e-320f"}) {
    // Set anew for each text, so one wrong write cannot hide behind another. -2e-324 is under half
    // the smallest subnormal, and 1e-320f only drops out of range through its prefix, as 1e-320
    // alone would fit.
    v = 7;
    EXPECT_FALSE(TryPrefixStrToDouble(tiny, v)) << tiny;
    EXPECT_EQ(v, 7);
  }
  EXPECT_TRUE(TryPrefixStrToDouble("0e-400", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(TryPrefixStrToDouble("4.9406564584124654e-324", v));
  EXPECT_EQ(v, std::numeric_limits<double>::denorm_min());

  EXPECT_FALSE(TryPrefixStrToDouble("4.7u", v));
  EXPECT_FALSE(TryPrefixStrToDouble("4,7k", v, '.'));
  // The value left by the last successful read, untouched by the two refusals.
  EXPECT_EQ(v, std::numeric_limits<double>::denorm_min());
}

// The plain reader of the circuit file: no prefix letters, no empty text.
TEST_F(NumText, PlainReader) {
  double v = 9;
  EXPECT_TRUE(tlm::TryStrToDouble(" 47.000E-9 ", v));
  EXPECT_EQ(v, 47e-9);
  EXPECT_TRUE(tlm::TryStrToDouble("4,7000E3", v, ','));
  EXPECT_EQ(v, 4700);
  v = 9;
  // With the fixture's point in force, 4,7 is refused here though the same form is read above with
  // a comma passed in.
  for (const char* text : {"", "4.7k", "4,7", "1e400", "1e-400", "-2e-324", "x"})
    EXPECT_FALSE(tlm::TryStrToDouble(text, v));
  EXPECT_EQ(v, 9);
}

// What the writers produce reads back as the value to the digits written.
TEST_F(NumText, RoundTrip) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // Keeps the magnitudes between 1e-15 and 1e15, within the prefix table.
  std::uniform_int_distribution<int> exponent(-15, 14);
  for (char sep : {'.', ','}) {
    for (int i = 0; i < 2000; ++i) {
      double x = mantissa(rng) * std::pow(10.0, exponent(rng));
      if (i % 2) x = -x;
      for (int digits : {2, 4, 5, 8}) {
        double back = 0;
        // Every third value is written with a blank before its prefix, which the reader has to
        // accept.
        const std::string prefixed = FloatToPrefixStr(x, digits, i % 3 ? "" : " ", sep);
        ASSERT_TRUE(TryPrefixStrToDouble(prefixed, back, sep)) << prefixed;
        // Half a unit of the last digit relative to the smallest mantissa, 0.0005 at four digits;
        // the 1e-15 covers the rounding of the doubles themselves.
        EXPECT_LE(std::fabs(back / x - 1), 0.5 * std::pow(10.0, 1 - digits) + 1e-15) << prefixed;
        const std::string normed = FloatToNormStr(x, digits, sep);
        ASSERT_TRUE(TryPrefixStrToDouble(normed, back, sep)) << normed;
        EXPECT_LE(std::fabs(back / x - 1), 0.5 * std::pow(10.0, 1 - digits) + 1e-15) << normed;
      }
    }
  }
}

// Every double, whatever its magnitude, reads back from its exact form; a value read from the
// five-digit form is written with that text again.
TEST_F(NumText, ExactFormReadsBackAsTheSameDouble) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> fiveDigits(1, 99999), exponent(-330, 305);
  for (char sep : {'.', ','}) {
    for (int i = 0; i < 20000; ++i) {
      // Any bit pattern that is a finite double: subnormals and the extremes included.
      double x = std::bit_cast<double>(rng());
      // Patterns with all exponent bits set are infinities or NaN, which have no text that reads
      // back.
      if (!std::isfinite(x)) continue;
      const std::string exact = tlm::FloatToExactNormStr(x, 5, sep);
      double back = 0;
      ASSERT_TRUE(tlm::TryStrToDouble(exact, back, sep)) << exact;
      ASSERT_EQ(back, x) << exact;

      // What today's files hold: the five-digit form of any value.
      const std::string text = tlm::FloatToFileNormStr(
          fiveDigits(rng) * std::pow(10.0, exponent(rng)) * (i % 2 ? -1 : 1), 5, sep);
      double y = 0;
      // The random powers overshoot both ends on purpose of range: 1e-330 is already 0 and
      // 99999e305 is past the largest double. Texts that do not read, or read as zero or a
      // subnormal, are passed over.
      if (!tlm::TryStrToDouble(text, y, sep) || !std::isnormal(y)) continue;
      // The exact form may add digits where a value needs them, but here five already identify the
      // double, so no longer text may appear.
      EXPECT_EQ(tlm::FloatToExactNormStr(y, 5, sep), text);
    }
  }
}

TEST_F(NumText, FixedText) {
  // precision limits the digits before the point: 123456 has six, more than 5, and changes to an
  // exponent, as does 99999.6, which only reaches six by rounding. A value that rounds to zero
  // loses its minus sign, and negative decimals act as none. 2.675 gives 2.67 because the stored
  // double lies just below the tie.
  struct {
    double value;
    int precision, decimals;
    const char* text;
  } cases[] = {
      {1.2, 5, 1, "1.2"},     {8.2, 5, 2, "8.20"},        {10, 5, 0, "10"},
      {8200, 5, 0, "8200"},   {12.1, 5, 1, "12.1"},       {0.004, 5, 2, "0.00"},
      {-0.004, 5, 2, "0.00"}, {-1.25, 5, 1, "-1.2"},      {2.675, 5, 2, "2.67"},
      {0.5, 5, 0, "0"},       {1.5, 5, 0, "2"},           {9.999, 5, 2, "10.00"},
      {47, 5, -1, "47"},      {123456, 5, 0, "1.2346E5"}, {99999.6, 5, 0, "1.0000E5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToFixedStr(c.value, c.precision, c.decimals), c.text);
  }
  EXPECT_EQ(FloatToFixedStr(47.0, 5, 1, ','), "47,0");
}

TEST_F(NumText, ZeroPaddedIntegers) {
  EXPECT_EQ(tlm::IntToZeroStr(5, 2), "05");
  // The width counts digits only; the sign comes on top.
  EXPECT_EQ(tlm::IntToZeroStr(-5, 2), "-05");
  EXPECT_EQ(tlm::IntToZeroStr(10, 2), "10");
  EXPECT_EQ(tlm::IntToZeroStr(100, 2), "100");
  EXPECT_EQ(tlm::IntToZeroStr(0, 0), "0");
  EXPECT_EQ(tlm::IntToZeroStr(7, -4), "7");
  // The magnitude of INT64_MIN does not fit in an int64_t, so simply negating the value would
  // overflow.
  EXPECT_EQ(tlm::IntToZeroStr(INT64_MIN, 2), "-9223372036854775808");
  EXPECT_EQ(tlm::IntToZeroStr(INT64_MAX, 21), "009223372036854775807");
}

TEST_F(NumText, Blanks) {
  EXPECT_EQ(tlm::RemoveBlanks(" 1 234,5 k "), "1234,5k");
  // Only the plain space goes; tab and no-break space stay. The literal is split because a hex
  // escape takes in all hex digits that follow, and c is one.
  EXPECT_EQ(tlm::RemoveBlanks("a\tb\xC2\xA0"
                              "c"),
            "a\tb\xC2\xA0"
            "c");
}

TEST_F(NumText, Grouping) {
  // Groups of three are counted away from the separator on both sides, and the exponent is left
  // alone. Blanks at the ends are dropped, a text with a leading plus stays as it is, and so does
  // one without digits.
  struct {
    const char* text;
    const char* grouped;
  } cases[] = {
      {"-1234567.1234", "-1 234 567.123 4"},
      {"12345E3", "12 345E3"},
      {"+1234", "+1234"},
      {"1234567", "1 234 567"},
      {"123.5", "123.5"},
      {"0.1234567", "0.123 456 7"},
      {"0.123456", "0.123 456"},
      {"0.123", "0.123"},
      {"1234.5678E-3", "1 234.567 8E-3"},
      {"  4700.5 k ", "4 700.5 k"},
      {"", ""},
      {"-", "-"},
      {"abc", "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupDigits(c.text, ' '), c.grouped) << c.text;
  // A zero as group separator turns grouping off, but the ends are still trimmed.
  EXPECT_EQ(GroupDigits(" 1234567 ", 0), "1234567");

  // The fraction is found at the user's separator.
  tlm::SetDecimalSeparator(',');
  EXPECT_EQ(GroupDigits("1234567,1234", '.'), "1.234.567,123.4");
}

TEST(DecimalSeparator, FromLocaleNames) {
  // Encoding and modifier after the name play no part, a bare language is enough, and an unknown
  // or empty name falls back to the point.
  struct {
    const char* name;
    char sep;
  } cases[] = {
      {"de_DE.UTF-8", ','}, {"de_AT", ','}, {"fr_FR@euro", ','}, {"nl_NL.ISO-8859-15@euro", ','},
      {"en_US.UTF-8", '.'}, {"en_GB", '.'}, {"C", '.'},          {"C.UTF-8", '.'},
      {"POSIX", '.'},       {"", '.'},      {"xx_YY", '.'},      {"de", ','},
  };
  for (const auto& c : cases) EXPECT_EQ(tlm::DecimalSeparatorOfLocale(c.name), c.sep) << c.name;
}

TEST(DecimalSeparator, FromTheEnvironment) {
  tlm::test::EnvGuard env({"LC_ALL", "LC_NUMERIC", "LANG"});
  // The first variable with a non-empty value decides, in the order LC_ALL, LC_NUMERIC, LANG. It
  // decides even when it yields a point, so C in LC_ALL beats a German LANG.
  struct {
    const char *all, *numeric, *lang;
    char sep;
  } cases[] = {
      {nullptr, nullptr, nullptr, '.'},
      {nullptr, nullptr, "de_DE.UTF-8", ','},
      {nullptr, "en_US.UTF-8", "de_DE.UTF-8", '.'},
      {nullptr, "de_CH", "en_US", '.'},  // Swiss German writes a point
      {"de_DE", "en_US.UTF-8", "en_US.UTF-8", ','},
      {"", "fr_FR.UTF-8", "en_US", ','},  // an empty value does not count
      {"C", "de_DE", "de_DE", '.'},
  };
  for (const auto& c : cases) {
    tlm::test::SetEnv("LC_ALL", c.all);
    tlm::test::SetEnv("LC_NUMERIC", c.numeric);
    tlm::test::SetEnv("LANG", c.lang);
    EXPECT_EQ(tlm::DecimalSeparatorOfEnvironment(), c.sep)
        << (c.all ? c.all : "-") << " " << (c.numeric ? c.numeric : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(DecimalSeparator, OverrideAndReset) {
  // Read before any override, so the last check holds whatever the machine's locale is.
  const char system = tlm::DecimalSeparator();
  tlm::SetDecimalSeparator(',');
  EXPECT_EQ(tlm::DecimalSeparator(), ',');
  tlm::SetDecimalSeparator(0);
  EXPECT_EQ(tlm::DecimalSeparator(), system);
}

// Switches the C library to a locale with a decimal comma; builds a German one into a
// temporary folder when the machine has none installed.
bool SwitchToCommaLocale() {
  // A failed setlocale returns null and changes nothing, so the names can be tried in turn.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, name)) return true;
  const std::string folder = testing::TempDir() + "tallowmere_locales";
  const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" +
                              folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // glibc looks for locales in the folder LOCPATH names, so it has to be set before the next call.
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Qt switches the C library to the user's locale; the texts must not follow it.
TEST_F(NumText, IndependentOfTheCLocale) {
  // Called with null, setlocale only reports the current locale. The result is copied because
  // later calls may overwrite the buffer it points to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!SwitchToCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma available";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the C library did switch
  long double v = 0;
  EXPECT_TRUE(TryPrefixStrToFloat("4.7k", v, '.'));
  EXPECT_EQ(v, 4700);
  EXPECT_EQ(FloatToNormStr(1e20, 5, '.'), "100.00E18");
  EXPECT_EQ(FloatToFixedStr(123456.0, 5, 0, '.'), "1.2346E5");
  EXPECT_EQ(FloatToPrefixStr(4.7e-7, 4, "", '.'), "0.4700\xC2\xB5");
  // The locale belongs to the process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, saved.c_str());
}

// Whatever bytes come in, the readers answer and the writers' texts read back.
TEST_F(NumText, ArbitraryText) {
  // Bytes are drawn singly, so the two of the micro sign mostly turn up apart, as malformed UTF-8
  // next to a control character and 0xFF.
  const std::string alphabet = std::string("0123456789.,+-eE kKmMufpnGT\t\x01\xff") + kMu;
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 12);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    long double wide = 0;
    double narrow = 0;
    // Random text has no known answer, so only properties are checked: a wide result is not NaN,
    // and a double is finite because values out of range must be refused.
    if (TryPrefixStrToFloat(text, wide)) {
      EXPECT_FALSE(std::isnan(wide)) << text;
    }
    if (TryPrefixStrToDouble(text, narrow)) {
      EXPECT_TRUE(std::isfinite(narrow)) << text;
    }
    const std::string grouped = GroupDigits(text, ' ');
    // The 1 lets the bound hold for an empty text too.
    EXPECT_LE(grouped.size(), 2 * text.size() + 1);
  }
}

}  // namespace
