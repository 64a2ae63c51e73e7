/*
 * Checks the tables of standard component values and the functions that search them, step through
 * them and turn their entries into text. A start value goes through PlaceStartValue, which yields
 * a mantissa, a factor and a prefix button; NearestSeriesIndex finds the table index for that
 * mantissa, and SeriesEntryText writes index and factor as text. PreferredValues lists the values
 * in a range and is held against the same tables. The texts depend on the decimal separator, a
 * shared setting that the fixture sets before each test.
 */
#include "analysis/stdvalues.h"

#include <gtest/gtest.h>

#include <cmath>

#include "env/decimal.h"

namespace tlm {
namespace {

// The expected texts are written with a point, so each test starts from '.', even after one that
// switched to a comma.
class StdValues : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator(0); }
};

TEST_F(StdValues, SeriesTableIsAscendingWithinOneDecade) {
  // The cast requires the series enumerators to run from 0 without gaps.
  for (int s = 0; s < kSeriesCount; ++s) {
    const TSeriesInfo& info = SeriesInfo(static_cast<TSeries>(s));
    EXPECT_EQ(info.Values[0], 1.0) << info.Caption;
    // Strictly less, so a duplicated entry fails as well as one out of order.
    for (int i = 1; i < info.Count; ++i) EXPECT_LT(info.Values[i - 1], info.Values[i]);
    EXPECT_LT(info.Values[info.Count - 1], 10.0);
  }
  EXPECT_EQ(SeriesInfo(csE24).Values[17], 5.1);
  EXPECT_EQ(SeriesInfo(csE48m).Values[16], 4.75);
}

TEST_F(StdValues, PrefixButtonsAreCountedInCharacters) {
  EXPECT_EQ(PrefixButtons(ptR), (std::vector<std::string>{"m", " ", "k", "M", "G"}));
  // The micro sign takes two bytes in UTF-8, so splitting the prefixes by byte would break this
  // entry.
  EXPECT_EQ(PrefixButtons(ptL), (std::vector<std::string>{"\u00B5", "m", " "}));
  EXPECT_EQ(PrefixButtons(ptC).size(), 5u);
  EXPECT_TRUE(PrefixButtons(ptOP).empty());
}

TEST_F(StdValues, NearestIndexUsesMidpointsAndGoesUpOnOne) {
  // An index of -1 means the mantissa is outside what this decade covers: for E12 the upper limit
  // is (8.2 + 10) / 2 = 9.1, which itself already belongs to the next decade.
  struct Case {
    TSeries series;
    double mantissa;
    int index;
  };
  const Case cases[] = {
      {csE12, 4.9, 8},                     // 4.7
      {csE12, 5.15, 9},                    // the midpoint between 4.7 and 5.6 goes up
      {csE6, 3.9, 3},                      // 3.3: below the midpoint 4.0
      {csE6, 4.0, 4},                      // 4.7
      {csE12, 1.0, 0},  {csE12, 9.0, 11},  // 8.2: below (8.2 + 10) / 2
      {csE12, 9.1, -1},                    // no value in this decade
      {csE6, 8.2, 5},                      // 6.8: below (6.8 + 10) / 2
      {csE6, 8.4, -1},  {csE12, 0.49, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NearestSeriesIndex(c.series, c.mantissa), c.index) << c.mantissa;
}

TEST_F(StdValues, StepsThroughTheSeriesAcrossDecades) {
  EXPECT_DOUBLE_EQ(NextSeriesValue(csE12, 4700), 5600);
  // A value between two entries goes to the next higher one, although 4700 is nearer.
  EXPECT_DOUBLE_EQ(NextSeriesValue(csE12, 4750), 5600);
  EXPECT_DOUBLE_EQ(NextSeriesValue(csE12, 8200), 10000);
  EXPECT_DOUBLE_EQ(NextSeriesValue(csE6, 6.8e-9), 1e-8);
  EXPECT_DOUBLE_EQ(PreviousSeriesValue(csE12, 4700), 3900);
  EXPECT_DOUBLE_EQ(PreviousSeriesValue(csE12, 1000), 820);
  EXPECT_DOUBLE_EQ(PreviousSeriesValue(csE24, 1e-7), 9.1e-8);
  EXPECT_DOUBLE_EQ(NearestSeriesValue(csE12, 4900), 4700);
  // Mantissa 9.5 lies above the 9.1 limit, so the result is the first value of the next decade.
  EXPECT_DOUBLE_EQ(NearestSeriesValue(csE12, 9500), 10000);
  // Each step up and back down returns to the same value (no drift across 3 decades).
  double v = 1.0;
  // E12 has 12 values per decade, so 36 steps cover three decades, from 1 to 1000.
  for (int i = 0; i < 36; ++i) v = NextSeriesValue(csE12, v);
  EXPECT_NEAR(v, 1000.0, 1e-9);
  for (int i = 0; i < 36; ++i) v = PreviousSeriesValue(csE12, v);
  EXPECT_NEAR(v, 1.0, 1e-12);
  // Values without a decade come back unchanged; NaN needs its own check because it never compares
  // equal.
  for (double bad : {0.0, -5.0, HUGE_VAL}) EXPECT_EQ(NextSeriesValue(csE12, bad), bad);
  EXPECT_TRUE(std::isnan(PreviousSeriesValue(csE12, std::nan(""))));
}

TEST_F(StdValues, StartValuePlacement) {
  struct Case {
    TPartType typ;
    double x;
    // The factor is a power of ten applied to the mantissa, and the button an index into
    // PrefixButtons, -1 if none fits. For 0.47 Ohm, 470 m gives factor 2, button 0 and mantissa
    // 4.7, hence "470".
    int factor, button;
    TSeries series;
    int index;
    std::string entry;
  };
  const Case cases[] = {
      {ptR, 4700, 0, 2, csE12, 8, "4.7"},   // k
      {ptC, 1e-7, 2, 1, csE6, 0, "100"},    // n
      {ptC, 1e-8, 1, 1, csE6, 0, "10"},     // n
      {ptR, 0.47, 2, 0, csE12, 8, "470"},   // m
      {ptL, 1e-6, 0, 0, csE6, 0, "1.0"},    // µ
      {ptC, 5e-13, 2, -1, csE6, 4, "470"},  // 500 f: no such button
      {ptL, 1000, 0, -1, csE6, 0, "1.0"},   // 1 kH
      {ptR, 1e12, 0, -1, csE12, 0, "1.0"},  // 1 TOhm
      {ptR, 1e-4, 2, -1, csE12, 0, "100"},  // 100 µOhm
      {ptOP, 10, 1, -1, csE6, 0, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const TStartPlacement p = PlaceStartValue(c.typ, c.x);
    ASSERT_TRUE(p.Applies);
    EXPECT_EQ(p.FactorIndex, c.factor);
    EXPECT_EQ(p.PrefixButton, c.button);
    // The lookup uses the returned mantissa, so placement and search are tested together: 5e-13
    // gives 5, below the E6 midpoint 5.75, hence 4.7.
    const int index = NearestSeriesIndex(c.series, p.Mantissa);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(SeriesEntryText(c.series, index, p.FactorIndex), c.entry);
  }
  EXPECT_FALSE(PlaceStartValue(ptR, 0).Applies);
  EXPECT_FALSE(PlaceStartValue(ptR, -1).Applies);
  EXPECT_FALSE(PlaceStartValue(ptR, std::nan("")).Applies);
}

TEST_F(StdValues, EntryAndFieldTexts) {
  EXPECT_EQ(SeriesEntryText(csE12, 8, 3), "4700");
  EXPECT_EQ(SeriesEntryText(csE48m, 2, 1), "12.1");
  EXPECT_EQ(SeriesEntryText(csE48m, 2, 0), "1.21");
  // Unlike the list entries, the field text keeps a decimal place on whole numbers, and a blank
  // prefix is dropped.
  EXPECT_EQ(SeriesValueText(csE12, 8, 1, "k"), "47.0k");
  EXPECT_EQ(SeriesValueText(csE12, 8, 3, "k"), "4700.0k");
  EXPECT_EQ(SeriesValueText(csE12, 8, 0, " "), "4.7");
  // The start value keeps its own digits, four of them here, and is not rounded to the series.
  EXPECT_EQ(StartValueText(PlaceStartValue(ptR, 9500), 9500), "9.500k");
  EXPECT_EQ(StartValueText(PlaceStartValue(ptR, 999), 999), "999.0");
  EXPECT_EQ(StartValueText(PlaceStartValue(ptC, 5e-13), 5e-13), "500.0f");
  SetDecimalSeparator(',');
  EXPECT_EQ(SeriesEntryText(csE12, 8, 0), "4,7");
  // The prefix appears in the text even where no button exists for it, as with 1 kH.
  EXPECT_EQ(StartValueText(PlaceStartValue(ptL, 1000), 1000), "1,000k");
}

// The IEC series for the target search: counts per range, the standard's 9.20 in E192, the
// dialog's E6 ... E24 as subsets, and values as if typed.
TEST_F(StdValues, PreferredSeriesOverARange) {
  // Both ends count: two decades of 96 values plus the closing 1e4 make 193.
  EXPECT_EQ(PreferredValues(96, 100, 1e4).size(), 193u);
  EXPECT_EQ(PreferredValues(24, 1e-9, 1e-7).size(), 49u);
  EXPECT_EQ(PreferredValues(6, 0.1, 1).size(), 7u);
  // Rounding 10^(185/192) would give 9.19, so a purely computed series fails here.
  const std::vector<double> e192 = PreferredValues(192, 9, 9.4);
  EXPECT_EQ(e192, (std::vector<double>{9.09, 9.2, 9.31}));
  const std::vector<double> e48 = PreferredValues(48, 1, 1.3);
  EXPECT_EQ(e48, (std::vector<double>{1.0, 1.05, 1.1, 1.15, 1.21, 1.27}));
  for (int series = 0; series < 3; ++series) {
    const TSeriesInfo& info = SeriesInfo(static_cast<TSeries>(series));
    // Count doubles as the series number, and the range stops at 9.99 to keep out the 10 of the
    // next decade.
    const std::vector<double> iec = PreferredValues(info.Count, 1, 9.99);
    EXPECT_EQ(iec, std::vector<double>(info.Values.begin(), info.Values.begin() + info.Count));
  }
  // 4.7 nF is the double that "4.7e-9" reads as, not 4.7 * 1e-9.
  const std::vector<double> nano = PreferredValues(12, 4.6e-9, 4.8e-9);
  ASSERT_EQ(nano.size(), 1u);
  EXPECT_EQ(nano[0], 4.7e-9);
  // An unknown series number, a lower bound of zero and a reversed range each give an empty list.
  EXPECT_TRUE(PreferredValues(10, 1, 10).empty());
  EXPECT_TRUE(PreferredValues(12, 0, 10).empty());
  EXPECT_TRUE(PreferredValues(12, 10, 1).empty());
}

}  // namespace
}  // namespace tlm
