#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "env/decimal.h"
#include "plot/recording_canvas.h"
#include "plot/winplot.h"

namespace tlm {
namespace {

// What an axis left on the recording canvas, sorted by position along the axis (logical
// units): ticks crossing the axis line and grid lines across the user field.
struct TAxisPicture {
  std::vector<int> coarse, fine, grid;
  std::vector<std::string> labels;
  std::vector<TRecordedText> texts;
};

// The expectations are written with a comma, as the German pages show them.
class AxisTest : public ::testing::Test {
 protected:
  // The amplitude panel of the default page: 2.2 ... 19.75 across, 15.65 ... 26.6 up.
  static constexpr double xl = 2.2, xr = 19.75, yb = 15.65, yt = 26.6;

  void SetUp() override {
    SetDecimalSeparator(',');
    plot.SetPlotField({21.0, 29.4}, {1, 1, 1, 1});
    plot.StartPlot(true, 15);
    plot.DefUserField(1, xl, xr, yb, yt);
    canvas.Clear();
  }
  void TearDown() override { SetDecimalSeparator(0); }

  TAxisPicture Draw(int n, double pos, double grob, int teil, TAxisStyles styles,
                    TColor grid = clAxisColor) {
    canvas.Clear();
    plot.PlotColAxis(n, pos, grob, teil, styles, 0, grid);
    return Picture(n, pos);
  }

  TAxisPicture Picture(int n, double pos) const {
    const bool vertical = !plot.Xsc[n - 1].hor;
    const int p = rnd(pos * 100);
    const int xg = rnd(plot.AxisProperties.XG * 100), xf = rnd(plot.AxisProperties.XF * 100);
    TAxisPicture pic;
    for (const TRecordedLine& l : canvas.Lines) {
      const int a0 = vertical ? l.From.X : l.From.Y, a1 = vertical ? l.To.X : l.To.Y;
      const int u0 = vertical ? l.From.Y : l.From.X, u1 = vertical ? l.To.Y : l.To.X;
      if (u0 != u1) continue;  // along the axis
      if (a0 == p - xg && a1 == p + xg)
        pic.coarse.push_back(u0);
      else if (a0 == p - xf && a1 == p + xf)
        pic.fine.push_back(u0);
      else if (a0 != a1)
        pic.grid.push_back(u0);
    }
    for (auto* v : {&pic.coarse, &pic.fine, &pic.grid}) std::sort(v->begin(), v->end());
    for (const TRecordedText& t : canvas.Texts) pic.labels.push_back(t.Text);
    pic.texts = canvas.Texts;
    return pic;
  }

  std::vector<int> At(int n, std::initializer_list<double> values) const {
    std::vector<int> u;
    for (double v : values) u.push_back(rnd(plot.UserScale(n, v) * 100));
    std::sort(u.begin(), u.end());
    return u;
  }

  const TRecordedText* Label(const TAxisPicture& pic, const std::string& text) const {
    for (const TRecordedText& t : pic.texts)
      if (t.Text == text) return &t;
    return nullptr;
  }

  TRecordingCanvas canvas;
  TPlot plot{&canvas};
};

TEST(PlotMath, HelpersGiveExactDecades) {
  EXPECT_EQ(Lg(1000), 3.0);
  EXPECT_EQ(PowerValue(10, 1), 10.0);
  for (int k = 0; k <= 8; ++k) {
    const double p = std::pow(10.0, k);
    EXPECT_EQ(PowerValue(10, k), p) << k;
    EXPECT_EQ(Lg(p), k) << k;
  }
  EXPECT_EQ(PowerValue(10, -3), 0.001);
  EXPECT_NEAR(PowerValue(2, 0.5), std::sqrt(2.0), 1e-15);
  EXPECT_EQ(FloorValue(-2.5), -3);
  EXPECT_EQ(FloorValue(2.5), 2);
  EXPECT_NEAR(RealMod(19.99999, 20), -0.00001, 1e-9);
  EXPECT_NEAR(RealMod(-19.99999, 20), 0.00001, 1e-9);
  EXPECT_EQ(RealMod(-40, 20), 0);
  EXPECT_EQ(RealMod(-50, 20), -10);
  EXPECT_EQ(RealMod(7, 3), 1);
}

TEST(PlotLabels, FloatToPlotStrRaisesTheExponent) {
  EXPECT_EQ(FloatToPlotStr(4700, 2, ','), "4,7\u00B710^3_");
  EXPECT_EQ(FloatToPlotStr(12, 3, ','), "12,0");
  EXPECT_EQ(FloatToPlotStr(0, 2, ','), "0,00");
  EXPECT_EQ(FloatToPlotStr(-0.0022, 2, ','), "-2,2\u00B710^-3_");
  EXPECT_EQ(FloatToPlotStr(-0.0022, 2, '.'), "-2.2\u00B710^-3_");
}

TEST(PlotLabels, FloatToDigitsStr) {
  struct Case {
    int digits;
    double value;
    const char* expected;
  } cases[] = {
      {1, 2.5, "2"},        {1, 3.5, "4"},         {1, -4700.4, "-4700"}, {0, 47, "5E1"},
      {0, 0.3, "0,3"},      {0, -5, "-5"},         {0, 0.0002, "0,0002"}, {203, 3.14159, "3,14"},
      {3, 3.14159, "3,14"}, {3, 12345, "1,23E+4"}, {3, 0.00123, "0,001"}, {3, 1.23e-5, "1,23E-5"},
      {3, 0, "0,00"},       {4, -47.25, "-47,25"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToDigitsStr(c.digits, ',', c.value), c.expected) << c.digits << " " << c.value;

  // Values without digits are written as the other number writers write them.
  const double inf = std::numeric_limits<double>::infinity();
  for (int digits : {0, 1, 2, 3, 203, -5}) {
    EXPECT_EQ(FloatToDigitsStr(digits, ',', inf), "INF") << digits;
    EXPECT_EQ(FloatToDigitsStr(digits, ',', -inf), "-INF") << digits;
    EXPECT_EQ(FloatToDigitsStr(digits, ',', std::nan("")), "NAN") << digits;
  }
  EXPECT_EQ(FloatToPlotStr(inf, 2, ','), "INF");

  // More decimals than a double has: the exact digits, then zeros, never a bare "0".
  const std::string many = FloatToDigitsStr(120003, ',', 3.25);
  EXPECT_EQ(many.size(), 2u + 1200u);
  EXPECT_EQ(many.substr(0, 6), "3,2500");
  EXPECT_EQ(many.find_first_not_of('0', 4), std::string::npos);
}

TEST_F(AxisTest, UserFieldAndScales) {
  plot.DefUserField(0, 1, 2, 3, 4);  // margins inside the plot field
  EXPECT_DOUBLE_EQ(plot.UserField.Left, 2);
  EXPECT_DOUBLE_EQ(plot.UserField.Right, 18);
  EXPECT_DOUBLE_EQ(plot.UserField.Bottom, 4);
  EXPECT_DOUBLE_EQ(plot.UserField.Top, 24.4);
  EXPECT_TRUE(plot.InUserField(2, 24.4));
  EXPECT_FALSE(plot.InUserField(1.9, 5));

  plot.DefUserField(1, xl, xr, yb, yt);
  plot.DefUserScale(1, {stLog}, 10, 100000);
  plot.DefUserScale(-2, {stLin, stVert}, -50, 10);
  EXPECT_DOUBLE_EQ(plot.UserScale(1, 10), xl);
  EXPECT_DOUBLE_EQ(plot.UserScale(1, 100000), xr);
  EXPECT_NEAR(plot.InvUserScale(1, plot.UserScale(1, 1000)), 1000, 1e-9);
  EXPECT_DOUBLE_EQ(plot.RelUserScale(1, 10), (xr - xl) / 4);
  EXPECT_DOUBLE_EQ(plot.UserScale(2, -50), yb);
  EXPECT_DOUBLE_EQ(plot.UserScale(2, 10), yt);
  EXPECT_NEAR(plot.InvUserScale(2, plot.UserScale(2, -20)), -20, 1e-12);
  EXPECT_DOUBLE_EQ(plot.GetUserMinValue(2), -50);
  EXPECT_DOUBLE_EQ(plot.GetUserMaxValue(2), 10);

  // Scale numbers outside 1 ... 8 give the defaults and change nothing.
  plot.DefUserScale(9, {stLog}, 1, 2);
  EXPECT_EQ(plot.UserScale(9, 5), 1);
  EXPECT_EQ(plot.RelUserScale(9, 5), 1);
  EXPECT_EQ(plot.InvUserScale(9, 5), 1);
  EXPECT_EQ(plot.GetUserMinValue(9), 0);
  EXPECT_EQ(plot.GetUserMaxValue(9), 10);
  EXPECT_EQ(plot.GetUserMinValue(0), 0);
}

TEST_F(AxisTest, InUserRangeOnADecreasingScale) {
  plot.DefUserScale(3, {}, 10, 0);
  double v = 5;
  EXPECT_TRUE(plot.InUserRange(3, v));
  EXPECT_EQ(v, 5);
  v = 12;
  EXPECT_FALSE(plot.InUserRange(3, v));
  EXPECT_EQ(v, 10);
  v = -1;
  EXPECT_FALSE(plot.InUserRange(3, v));
  EXPECT_EQ(v, 0);
  v = 3;
  EXPECT_FALSE(plot.InUserRange(9, v));
  EXPECT_EQ(v, 3);
}

TEST_F(AxisTest, GridSteps) {
  struct Case {
    double from, to, grid, degreeGrid;
  } cases[] = {
      {-50, 10, 20, 10}, {0, 10, 2, 1.5},   {0, 1, 0.2, 0.15},
      {-90, 80, 50, 25}, {0, 180, 50, 25},  {0, 360, 100, 50},
      {0, 90, 20, 15},   {5, 5, 0.5, 0.25}, {1e-9, 3e-9, 5e-10, 5e-10},
  };
  for (const Case& c : cases) {
    plot.DefUserScale(4, {stVert}, c.from, c.to);
    EXPECT_NEAR(plot.GetGrid(4), c.grid, c.grid * 1e-12) << c.from << " ... " << c.to;
    EXPECT_NEAR(plot.GetDegreeGrid(4), c.degreeGrid, c.degreeGrid * 1e-12)
        << c.from << " ... " << c.to;
  }
  plot.DefUserScale(2, {stVert}, -50, 10);
  EXPECT_EQ(plot.GetFGrid(2, 20), 10);  // t = 45.6
  EXPECT_EQ(plot.GetFGrid(2, 5), 5);    // t = 11.4
  EXPECT_EQ(plot.GetFGrid(2, 2), 2);    // t = 4.6
}

TEST_F(AxisTest, DecibelAxis) {
  plot.DefUserScale(2, {stLin, stVert}, -50, 10);
  const double G = plot.GetGrid(2);
  ASSERT_EQ(G, 20);
  const int teil = plot.GetFGrid(2, G);
  ASSERT_EQ(teil, 10);
  const TAxisPicture pic = Draw(2, xl, G, teil, {asGrid, asLeft});
  EXPECT_EQ(pic.coarse, At(2, {-40, -20, 0}));
  EXPECT_EQ(pic.grid, At(2, {-40, -20, 0}));
  EXPECT_EQ(pic.fine, At(2, {-50, -48, -46, -44, -42, -38, -36, -34, -32, -30, -28, -26, -24, -22,
                             -18, -16, -14, -12, -10, -8,  -6,  -4,  -2,  2,   4,   6,   8,   10}));
  EXPECT_EQ(pic.labels, (std::vector<std::string>{"-40", "-20", "0,00"}));
  // Labels stand left of the axis, right-aligned and vertically centred on their tick.
  const TRecordedText* t = Label(pic, "-40");
  ASSERT_NE(t, nullptr);
  // Anchored on its tick, 0.25 cm left of the axis at x = 2.2 cm; three characters of a
  // 0.3 cm font are 0.54 cm wide on the recording canvas.
  const int tick = pic.coarse.front();  // -40 dB, the lowest tick
  EXPECT_EQ(t->Anchor, (TIPoint{195, tick}));
  EXPECT_EQ(t->Pos, (TIPoint{141, 1762}));
  EXPECT_EQ(t->Font.Height, 30);
  EXPECT_EQ(t->Align, 8);
  // Axis line along the whole panel.
  const TRecordedLine& line = canvas.Lines.back();
  EXPECT_EQ(line.From, (TIPoint{220, 2660}));
  EXPECT_EQ(line.To, (TIPoint{220, 1565}));
  EXPECT_EQ(line.Width, 3);

  const TAxisPicture prefixed = Draw(2, xl, G, teil, {asGrid, asPrefix, asLeft});
  EXPECT_EQ(prefixed.labels, (std::vector<std::string>{"-40", "-20", "0,00"}));
}

TEST_F(AxisTest, LogarithmicFrequencyAxis) {
  plot.DefUserScale(1, {stLog, stHor}, 10, 100000);
  const double G = plot.GetGrid(1);
  const TAxisPicture pic = Draw(1, yb, G, plot.GetFGrid(1, G), {asGrid, asPrefix, asBottom});
  EXPECT_EQ(pic.labels,
            (std::vector<std::string>{"50", "100", "500", "1,0k", "5,0k", "10k", "50k"}));
  EXPECT_EQ(pic.coarse, At(1, {50, 100, 500, 1000, 5000, 10000, 50000}));
  EXPECT_EQ(pic.grid, pic.coarse);
  // Fine ticks at 1.5 ... 4.5 in halves and at 6 ... 9 of every decade.
  EXPECT_EQ(pic.fine,
            At(1, {15,    20,    25,    30,    35,    40,    45,    60,    70,    80,    90,
                   150,   200,   250,   300,   350,   400,   450,   600,   700,   800,   900,
                   1500,  2000,  2500,  3000,  3500,  4000,  4500,  6000,  7000,  8000,  9000,
                   15000, 20000, 25000, 30000, 35000, 40000, 45000, 60000, 70000, 80000, 90000}));
  // Nothing at the ends of the scale.
  for (const std::vector<int>* v : {&pic.coarse, &pic.fine}) {
    EXPECT_EQ(std::count(v->begin(), v->end(), 220), 0);
    EXPECT_EQ(std::count(v->begin(), v->end(), 1975), 0);
  }
  // The axis line is drawn piece by piece from the left to the right end.
  int minX = 1 << 30, maxX = -(1 << 30);
  for (const TRecordedLine& l : canvas.Lines)
    if (l.From.Y == 1565 && l.To.Y == 1565) {
      minX = std::min({minX, l.From.X, l.To.X});
      maxX = std::max({maxX, l.From.X, l.To.X});
    }
  EXPECT_EQ(minX, 220);
  EXPECT_EQ(maxX, 1975);
  // Labels centred below the axis.
  const TRecordedText* t = Label(pic, "1,0k");
  ASSERT_NE(t, nullptr);
  // "1,0k" at 1 kHz, halfway along the four decades: 10.975 cm, less half of four characters
  // (0.36 cm); 0.25 cm below the axis at 15.65 cm.
  EXPECT_EQ(t->Pos, (TIPoint{1062, 1543}));
}

TEST_F(AxisTest, LogarithmicAxisOverLessThanADecade) {
  plot.DefUserScale(1, {stLog}, 1, 2);
  const TAxisPicture pic = Draw(1, yb, 1, 10, {asPrefix});
  EXPECT_EQ(pic.labels, (std::vector<std::string>{"1,1", "1,2", "1,3", "1,4", "1,5", "1,6", "1,7",
                                                  "1,8", "1,9"}));
  EXPECT_EQ(pic.coarse, At(1, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9}));
  EXPECT_TRUE(pic.grid.empty());
  // Three fine ticks between neighbouring labels, a quarter of a step apart.
  EXPECT_EQ(pic.fine,
            At(1, {1.025, 1.05,  1.075, 1.125, 1.15,  1.175, 1.225, 1.25,  1.275, 1.325,
                   1.35,  1.375, 1.425, 1.45,  1.475, 1.525, 1.55,  1.575, 1.625, 1.65,
                   1.675, 1.725, 1.75,  1.775, 1.825, 1.85,  1.875, 1.925, 1.95,  1.975}));
}

TEST_F(AxisTest, LogarithmicDecadePatterns) {
  struct Case {
    double from, to;
    std::size_t coarse, fine, labels;
  } cases[] = {
      {1, 4, 14, 39, 11},   // 2 < q <= 5: labels every 0.2 up to 3.2; 3.4 ... 3.8 unlabelled
      {1, 10, 17, 33, 10},  // 5 < q <= 20: labels every 0.5 up to 3, then every 1
      {1, 50, 12, 40, 8},   // 20 < q < 100, two decades: no labels at 6 ... 9
      {2, 100, 16, 44, 8},  // the same, starting inside the first decade
      // q = 100 walks three decades: the finer pattern, all labelled but 8 and 9, which
      // would run into their neighbours
      {1, 100, 17, 122, 15},
      {1, 1e7, 6, 62, 6},  // q > 500000: only the powers of ten
  };
  for (const Case& c : cases) {
    plot.DefUserScale(1, {stLog}, c.from, c.to);
    const TAxisPicture pic = Draw(1, yb, 1, 10, {asPrefix});
    EXPECT_EQ(pic.coarse.size(), c.coarse) << c.from << " ... " << c.to;
    EXPECT_EQ(pic.fine.size(), c.fine) << c.from << " ... " << c.to;
    EXPECT_EQ(pic.labels.size(), c.labels) << c.from << " ... " << c.to;
  }
}

TEST_F(AxisTest, DegreeAxis) {
  plot.DefUserScale(2, {stVert}, -90, 80);
  const double G = plot.GetDegreeGrid(2);
  ASSERT_EQ(G, 25);
  const TAxisPicture pic = Draw(2, xl, G, plot.GetFGrid(2, G), {asGrid, asPrefix});
  EXPECT_EQ(pic.coarse, At(2, {-75, -50, -25, 0, 25, 50, 75}));
  EXPECT_EQ(pic.fine.size(), 62u);  // every 2.5 degrees from -90 to 80, the ends included
  EXPECT_EQ(pic.labels.size(), 7u);
}

// Every coarse label names its own value: the digit count from the range alone would
// round 165 to 160 on a phase step of 15 and write -200 for every label of a 1 dB range
// around -200. Where that count suffices the labels stay as they were.
TEST_F(AxisTest, LabelsNameTheirValuesExactly) {
  struct Case {
    const char* name;
    double beg, end;
    bool degrees;
    std::vector<std::string> labels;
  } cases[] = {
      {"PhaseStepOf15", 90, 182, true, {"90", "105", "120", "135", "150", "165", "180"}},
      {"PhaseStepOf25", 0, 180, true, {"0,00", "25", "50", "75", "100", "125", "150", "175"}},
      {"FarFromZero", -200.5, -199.5, false, {"-200,4", "-200,2", "-200", "-199,8", "-199,6"}},
      {"Kilo", 1000, 1010, false, {"1,0k", "1,002k", "1,004k", "1,006k", "1,008k", "1,01k"}},
      {"Decibel", -50, 10, false, {"-40", "-20", "0,00"}},
      {"Unit", 0, 1, false, {"0,00", "0,20", "0,40", "0,60", "0,80", "1,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plot.DefUserScale(2, {stVert}, c.beg, c.end);
    const double G = c.degrees ? plot.GetDegreeGrid(2) : plot.GetGrid(2);
    EXPECT_EQ(Draw(2, xl, G, plot.GetFGrid(2, G), {asGrid, asPrefix}).labels, c.labels);
  }
}

// Every label writer takes the program's one separator: the English page shows the numbers
// as the fields beside it do.
TEST_F(AxisTest, LabelsTakeTheProgramsDecimalSeparator) {
  plot.DefUserScale(2, {stVert}, -1, 1);
  for (const char sep : {'.', ','}) {
    SetDecimalSeparator(sep);
    const auto with = [sep](std::string text) {
      std::replace(text.begin(), text.end(), '.', sep);
      return text;
    };
    const std::vector<std::string> expected = {with("-1.0"), with("-0.50"), with("0.00"),
                                               with("0.50"), with("1.0")};
    EXPECT_EQ(Draw(2, xl, 0.5, 5, {asPrefix}).labels, expected) << sep;
    EXPECT_EQ(Draw(2, xl, 0.5, 5, {}).labels, expected) << sep;
    EXPECT_EQ(Draw(2, xl, 0.5, 5, {asFixed}).labels,
              (std::vector<std::string>{with("-1.0"), with("-0.50"), with("0.0"), with("0.50"),
                                        with("1.0")}))
        << sep;
  }
}

TEST_F(AxisTest, XMaxLabelLeavesOutLabelsButNotTicks) {
  plot.DefUserScale(1, {}, 0, 10);
  plot.XMaxLabel(5);
  const TAxisPicture pic = Draw(1, yb, 2, 10, {asGrid});
  EXPECT_EQ(pic.labels, (std::vector<std::string>{"0,00", "2,0", "4,0"}));
  EXPECT_EQ(pic.coarse, At(1, {0, 2, 4, 6, 8, 10}));
  // Vertical axes ignore it.
  plot.DefUserScale(2, {stVert}, 0, 10);
  EXPECT_EQ(Draw(2, xl, 2, 10, {}).labels.size(), 6u);
  plot.XMaxLabel(0);
  EXPECT_EQ(Draw(1, yb, 2, 10, {}).labels.size(), 6u);
}

TEST_F(AxisTest, NoZeroLeavesOutTheZeroLabel) {
  plot.DefUserScale(2, {stVert}, -1, 1);
  const double G = plot.GetGrid(2);
  ASSERT_EQ(G, 0.5);
  const TAxisPicture pic = Draw(2, 10, G, 5, {asPrefix, asNoZero});
  EXPECT_EQ(pic.coarse, At(2, {-1, -0.5, 0, 0.5, 1}));
  EXPECT_EQ(pic.labels, (std::vector<std::string>{"-1,0", "-0,50", "0,50", "1,0"}));
  EXPECT_EQ(std::count(pic.labels.begin(), pic.labels.end(), "0,00"), 0);
  const TAxisPicture plain = Draw(2, 10, G, 5, {asPrefix});
  EXPECT_EQ(std::count(plain.labels.begin(), plain.labels.end(), "0,00"), 1);
}

TEST_F(AxisTest, LabelSidesAndRotation) {
  plot.DefUserScale(1, {}, 0, 10);
  plot.DefUserScale(2, {stVert}, 0, 10);
  const double g = 0.9 * 0.3;
  const double w = 3 * TRecordingCanvas::kCharWidthFactor * 0.3;  // "4,0"
  const double u1 = plot.UserScale(1, 4), u2 = plot.UserScale(2, 4);
  struct Case {
    int n;
    TAxisStyles styles;
    double x, y;  // expected top left corner of the label "4,0"
    int orientation;
  } cases[] = {
      {2, {}, 5 - 0.25 - w, u2 + 0.55 * g, 0},
      {2, {asRight}, 5.25, u2 + 0.55 * g, 0},
      {2, {asRotate}, 4.75 - g, u2 - w / 2, 900},
      {2, {asRotate, asRight}, 5.25 - 0.1 * g, u2 - w / 2, 900},
      {1, {}, u1 - w / 2, 4.75 + 0.1 * g, 0},
      {1, {asTop}, u1 - w / 2, 5.25 + g, 0},
      {1, {asRotate, asBottom}, u1 - w / 2, 4.75 + 0.1 * g, 0},
      {1, {asCenterText}, u1 - w / 2 - 0.1 * plot.Xsc[0].scfak, 4.75 + 0.1 * g, 0},
  };
  for (const Case& c : cases) {
    const TAxisPicture pic = Draw(c.n, 5, 2, 10, c.styles);
    const TRecordedText* t = Label(pic, "4,0");
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->Pos.X, c.x * 100, 0.5001) << "scale " << c.n;
    EXPECT_NEAR(t->Pos.Y, c.y * 100, 0.5001) << "scale " << c.n;
    EXPECT_EQ(t->Font.Orientation, c.orientation) << "scale " << c.n;
  }
  EXPECT_TRUE(Draw(1, 5, 2, 10, {asNoText}).labels.empty());
  EXPECT_TRUE(Draw(1, 5, 2, 10, {asNoText, asGrid}).labels.empty());
}

TEST_F(AxisTest, AxisRestoresPenAndTextAndColoursTheGrid) {
  plot.DefUserScale(2, {stVert}, 0, 10);
  canvas.SetPenColor(777);
  canvas.SetPenWidth(5);
  plot.SetTextHeight(0.5);
  plot.SetTextDir(30);
  plot.SetTextStyle(2);
  canvas.Clear();
  plot.PlotColAxis(2, xl, 2, 10, {asGrid, asRotate}, 255, 65280);
  for (const TRecordedLine& l : canvas.Lines) {
    const bool gridLine = l.From.X == 220 && l.To.X == 1975;
    EXPECT_EQ(l.Color, gridLine ? 65280 : 255);
  }
  EXPECT_EQ(canvas.PenColor(), 777);
  EXPECT_EQ(canvas.PenWidth(), 5);
  EXPECT_FLOAT_EQ(plot.GetTextHeight(), 0.5f);
  EXPECT_FLOAT_EQ(plot.TextAngle, 30);
  EXPECT_TRUE(plot.TextStyle.Has(fsBold));

  canvas.Clear();
  plot.Axis(2, xl, 2, 10, {asGrid}, 4);
  for (const TRecordedLine& l : canvas.Lines) EXPECT_EQ(l.Color, 255);
}

TEST_F(AxisTest, UnusableScalesDrawNoTicksAndDoNotHang) {
  plot.DefUserScale(1, {}, 0, 10);
  EXPECT_TRUE(Draw(1, yb, 0, 10, {}).coarse.empty());  // coarse step 0
  EXPECT_TRUE(Draw(1, yb, 1e-300, 10, {}).fine.empty());
  EXPECT_TRUE(Draw(1, yb, 2, std::numeric_limits<int>::min(), {}).fine.empty());
  // A negative number of parts counts by its magnitude.
  EXPECT_EQ(Draw(1, yb, 2, -5, {}).fine.size(), 20u);
  plot.Xsc[0] = TUserScale{false, true, -1, 100, 1, 0};  // logarithmic through 0
  EXPECT_TRUE(Draw(1, yb, 1, 10, {}).coarse.empty());
  canvas.Clear();
  plot.PlotColAxis(9, yb, 1, 10, {}, 0, clAxisColor);
  EXPECT_TRUE(canvas.Lines.empty());
}

// Labels that would run into each other are left out, the powers of ten kept: a crowded
// axis (a narrow drawing area, large text) stays readable.
TEST_F(AxisTest, CrowdedLabelsKeepClearOfEachOtherAndKeepTheirDecades) {
  for (const double width : {17.55, 6.0, 3.0}) {
    plot.DefUserField(1, xl, xl + width, yb, yt);
    plot.DefUserScale(1, {stLog}, 1, 1e5);
    const TAxisPicture pic = Draw(1, yb, 1, 10, {asPrefix});
    std::vector<std::pair<int, int>> spans;
    for (const TRecordedText& t : pic.texts) {
      const int w = static_cast<int>(
          std::lround(t.Text.size() * TRecordingCanvas::kCharWidthFactor * t.Font.Height));
      spans.emplace_back(t.Pos.X, t.Pos.X + w);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
      EXPECT_LT(spans[i - 1].second, spans[i].first) << width << ": " << i;
    // On 3 cm not even the decades fit side by side; on 6 cm they do, without the fives.
    if (width < 6) continue;
    for (const char* decade : {"10", "100", "1,0k", "10k"})
      EXPECT_NE(Label(pic, decade), nullptr) << width << ": " << decade;
    EXPECT_EQ(Label(pic, "50") != nullptr, width > 6) << width;
  }
}

// A descending scale, which a circuit file may hold for the frequency axis, gets the ticks,
// grid lines and labels of the ascending one at the mirrored places, and one axis line.
TEST_F(AxisTest, DescendingScalesAreDrawnAsTheAscendingOnes) {
  for (const bool logarithmic : {false, true}) {
    const TScaleTypes type = logarithmic ? TScaleTypes{stLog, stHor} : TScaleTypes{stLin, stHor};
    const double lo = logarithmic ? 10 : -50, hi = logarithmic ? 1e5 : 10;
    auto draw = [&](double from, double to) {
      plot.DefUserScale(1, type, from, to);
      const double G = plot.GetGrid(1);
      return Draw(1, yb, G, plot.GetFGrid(1, G), {asGrid, asPrefix});
    };
    const TAxisPicture up = draw(lo, hi);
    const TAxisPicture down = draw(hi, lo);
    // Within the rounding to logical units.
    auto mirrored = [](const std::vector<int>& a, std::vector<int> b) {
      for (int& x : b) x = rnd(xl * 100) + rnd(xr * 100) - x;
      std::sort(b.begin(), b.end());
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                [](int x, int y) { return std::abs(x - y) <= 1; });
    };
    ASSERT_FALSE(up.coarse.empty()) << logarithmic;
    EXPECT_TRUE(mirrored(down.coarse, up.coarse)) << logarithmic;
    EXPECT_TRUE(mirrored(down.fine, up.fine)) << logarithmic;
    EXPECT_TRUE(mirrored(down.grid, up.grid)) << logarithmic;
    std::vector<std::string> upLabels = up.labels, downLabels = down.labels;
    std::sort(upLabels.begin(), upLabels.end());
    std::sort(downLabels.begin(), downLabels.end());
    EXPECT_EQ(downLabels, upLabels) << logarithmic;
    // The pieces of the axis line cover it once, as the ascending ones do.
    int along = 0;
    for (const TRecordedLine& l : canvas.Lines)
      if (l.From.Y == rnd(yb * 100) && l.To.Y == l.From.Y) along += std::abs(l.To.X - l.From.X);
    EXPECT_EQ(along, rnd(xr * 100) - rnd(xl * 100)) << logarithmic;
  }
}

}  // namespace
}  // namespace tlm
