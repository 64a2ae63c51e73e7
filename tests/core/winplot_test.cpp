/*
 * Checks TPlot by letting it draw on a TRecordingCanvas, which keeps the lines, fills and texts it
 * receives as lists the tests inspect afterwards. Coordinates go in as centimetres and come out as
 * whole logical units of 0.01 cm; y grows upward in both, so a top edge has the larger value. Pen,
 * position, origin, font and background carry over from call to call, so the order of steps within
 * a test matters, and canvas.Clear() separates the recordings of one step from the next. Tests
 * that need another canvas, or none, build their own TPlot instead of using the PlotTest fixture.
 */
#include "plot/winplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "env/textutils.h"
#include "plot/recording_canvas.h"

namespace tlm {
namespace {

// The default page: 21.0 x 29.4 cm with 1 cm margins, plot field (1, 1) ... (20, 28.4).
class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plot.SetPlotField({21.0, 29.4}, {1, 1, 1, 1});
    plot.StartPlot(true, 15);
    // StartPlot paints the background, which is recorded as a fill. Dropping it here lets each
    // test count its own output from zero.
    canvas.Clear();
  }

  // Width of a text in the recording canvas's font model, logical units.
  static int ModelWidth(int height, int chars) {
    // With the factor of 0.6 that the expected positions below imply, a 50 unit font gives 30
    // units a character, so four characters make 120.
    return static_cast<int>(std::nearbyint(TRecordingCanvas::kCharWidthFactor * height * chars));
  }

  TRecordingCanvas canvas;
  // Declared after the canvas because it takes the canvas's address: members are built in this
  // order and destroyed in reverse, so the pointer stays valid for the plot's whole life.
  TPlot plot{&canvas};
};

// Compares with EXPECT_DOUBLE_EQ, which allows a few units in the last place, because the edges
// come from sums such as 29.4 - 2 that need not be exact in binary.
void ExpectRect(const TFRect& actual, const TFRect& expected) {
  EXPECT_DOUBLE_EQ(actual.Left, expected.Left);
  EXPECT_DOUBLE_EQ(actual.Top, expected.Top);
  EXPECT_DOUBLE_EQ(actual.Right, expected.Right);
  EXPECT_DOUBLE_EQ(actual.Bottom, expected.Bottom);
}

// Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2. Values beyond the 32-bit
// range stop at its ends and NaN gives 0. The -2147483647.7 case reaches the minimum by ordinary
// rounding, not by saturation.
TEST(PlotRounding, RndRoundsTiesToEvenAndSaturates) {
  struct Case {
    double x;
    std::int32_t expected;
  } cases[] = {{0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {-0.5, 0},
               {-1.5, -2},
               {-2.5, -2},
               {2.4999, 2},
               {2.5001, 3},
               {-7.6, -8},
               {2147483646.5, 2147483646},
               {-2147483646.5, -2147483646},
               {-2147483647.7, std::numeric_limits<std::int32_t>::min()},
               {1e20, std::numeric_limits<std::int32_t>::max()},
               {-1e20, std::numeric_limits<std::int32_t>::min()},
               {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(rnd(c.x), c.expected) << c.x;
}

TEST(PlotPalette, ColourNumbersAboveFifteenMeanWhite) {
  EXPECT_EQ(PaletteColor(0), 0);
  EXPECT_EQ(PaletteColor(1), 204 * 65536);
  EXPECT_EQ(PaletteColor(9), 117 + 117 * 256 + 255 * 65536);
  EXPECT_EQ(PaletteColor(15), 0xFFFFFF);
  EXPECT_EQ(PaletteColor(20), 0xFFFFFF);
}

TEST_F(PlotTest, SetPlotFieldDerivesAllFields) {
  // Four different margins show which edge each belongs to: left 1.5, top 2, right 0.5, bottom 1.
  // The top edge is 29.4 - 2 = 27.4 and the right edge 21 - 0.5 = 20.5. WindRand keeps the same
  // order in logical units.
  plot.SetPlotField({21.0, 29.4}, {1.5, 2, 0.5, 1});
  ExpectRect(plot.PlotField, {1.5, 27.4, 20.5, 1});
  ExpectRect(plot.UserField, plot.PlotField);
  EXPECT_EQ(plot.WindField, (TIRect{150, 2740, 2050, 100}));
  EXPECT_EQ(plot.WindRand, (TIRect{150, 200, 50, 100}));
  EXPECT_EQ(plot.PaperField, (TIRect{0, 2940, 2100, 0}));
}

// Each axis is clamped on its own and then rounded, so 3.125 cm becomes 312.5 units and, as a tie,
// 312. RawScale converts without clamping, and the edges of the field count as inside for
// InPlotField.
TEST_F(PlotTest, ScaleClampsIntoThePlotField) {
  struct Case {
    double x, y;
    int gx, gy;
  } cases[] = {
      {-5, 50, 100, 2840},  // both outside: onto the nearest corner
      {5.55, 3.125, 555, 312},
      {25, 0, 2000, 100},
      {10, 28.4, 1000, 2840},
  };
  for (const Case& c : cases) {
    int gx, gy;
    plot.Scale(c.x, c.y, gx, gy);
    EXPECT_EQ(gx, c.gx) << c.x << ", " << c.y;
    EXPECT_EQ(gy, c.gy) << c.x << ", " << c.y;
  }
  int gx, gy;
  plot.RawScale(-5, 50, gx, gy);
  EXPECT_EQ(gx, -500);
  EXPECT_EQ(gy, 5000);
  EXPECT_TRUE(plot.InPlotField(100, 2840));
  EXPECT_FALSE(plot.InPlotField(99, 500));
}

TEST_F(PlotTest, StartPlotClearsTheFieldWithTheBackground) {
  plot.StartPlot(true, 1);
  // ASSERT rather than EXPECT, because the lines after it index the list: a wrong count has to end
  // the test before an element that does not exist is read.
  ASSERT_EQ(canvas.Fills.size(), 1u);
  EXPECT_EQ(canvas.Fills[0].Color, PaletteColor(1));
  EXPECT_EQ(canvas.Fills[0].Points[0], (TIPoint{100, 2840}));
  EXPECT_EQ(canvas.Fills[0].Points[1], (TIPoint{2000, 100}));
  // The pen gets the bitwise complement of the background colour, so lines differ from it
  // whichever palette entry is chosen.
  EXPECT_EQ(canvas.PenColor(), PaletteColor(1) ^ 0xFFFFFF);
  EXPECT_EQ(canvas.PenWidth(), 1);
  EXPECT_EQ(plot.GetBackColor(), 1);
  EXPECT_EQ(canvas.Font().Height, 50);
  EXPECT_EQ(canvas.Font().Name, "Arial");
}

// Code 3 moves, code 2 draws, and code 1 goes on with the pen as the last call left it. The first
// call therefore only moves to (200, 200), while the third, made after a code 2, draws from (300,
// 200) to (400, 200).
TEST_F(PlotTest, CPlotPenCodes) {
  plot.CPlot(2, 2, 1);  // pen is up after InitPlot: a move
  EXPECT_TRUE(canvas.Lines.empty());
  plot.CPlot(3, 2, 2);
  plot.CPlot(4, 2, 1);  // the pen stays down
  ASSERT_EQ(canvas.Lines.size(), 2u);
  EXPECT_EQ(canvas.Lines[1].From, (TIPoint{300, 200}));
  EXPECT_EQ(canvas.Lines[1].To, (TIPoint{400, 200}));
  plot.CPlot(5, 5, 3);
  plot.CPlot(6, 6, 4);  // no such code: neither moves nor draws
  EXPECT_EQ(canvas.Lines.size(), 2u);
  EXPECT_EQ(canvas.PenPos(), (TIPoint{500, 500}));
  // Posit takes over the requested point even for a code that leaves the canvas's pen where it
  // was, so the two can differ.
  EXPECT_EQ(plot.Posit, (TFPoint{6, 6}));
}

// A negative code acts like its positive counterpart and then makes the point reached the new
// origin. With the origin at (2, 3), the user point (0, 0) is the pen's own place, hence a first
// line of zero length, and (1, 0) lands on (300, 300).
TEST_F(PlotTest, CPlotNegativeCodeMovesTheOrigin) {
  plot.CPlot(2, 3, -3);
  EXPECT_EQ(plot.UserOrigin, (TFPoint{2, 3}));
  plot.CPlot(0, 0, 2);
  plot.CPlot(1, 0, 2);
  ASSERT_EQ(canvas.Lines.size(), 2u);
  EXPECT_EQ(canvas.Lines[0].From, canvas.Lines[0].To);
  EXPECT_EQ(canvas.Lines[1].To, (TIPoint{300, 300}));
  // The user field follows the origin and InitPlot moves it back.
  EXPECT_DOUBLE_EQ(plot.UserField.Left, -1);
  // The field's edges are expressed relative to the origin: 1 - 2 = -1 on the left and 1 - 3 = -2
  // at the bottom.
  EXPECT_DOUBLE_EQ(plot.UserField.Bottom, -2);
  plot.InitPlot(false, 0xFFFFFF);
  ExpectRect(plot.UserField, plot.PlotField);
  EXPECT_EQ(plot.UserOrigin, (TFPoint{0, 0}));
}

TEST_F(PlotTest, CPlotScaledCodesApplyOffsetAndDivisor) {
  plot.Offset = {1, 1};
  plot.Fac = {2, 2};
  plot.CPlot(1.5, 1.5, 3);  // not scaled
  // Adding 10 to a pen code asks for scaling, so 12 is a scaled draw. The point becomes (value -
  // Offset) / Fac, here (5 - 1) / 2 = 2 and (3 - 1) / 2 = 1, and Posit holds the scaled result.
  plot.CPlot(5, 3, 12);
  ASSERT_EQ(canvas.Lines.size(), 1u);
  EXPECT_EQ(canvas.Lines[0].From, (TIPoint{150, 150}));
  EXPECT_EQ(canvas.Lines[0].To, (TIPoint{200, 100}));
  EXPECT_EQ(plot.Posit, (TFPoint{2, 1}));
}

// Pen code 0 with a mark draws the symbol without a line leading to it. Mark numbers outside 1 to
// 5 add no strokes. After a symbol the pen is back on its centre, so a following line starts at
// the point and not at the end of the last stroke.
TEST_F(PlotTest, MarksAreDrawnAroundThePointWithoutALineToIt) {
  struct Case {
    int mark;
    std::size_t strokes;
  } cases[] = {{1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 8}, {6, 0}, {-1, 0}};
  for (const Case& c : cases) {
    canvas.Clear();
    plot.CPlot(2, 2, 3);
    plot.CPlot(5, 5, 0, c.mark);
    EXPECT_EQ(canvas.Lines.size(), c.strokes) << "mark " << c.mark;
    for (const TRecordedLine& l : canvas.Lines) {
      EXPECT_LE(std::abs(l.From.X - 500), 35) << "mark " << c.mark;
      EXPECT_LE(std::abs(l.To.Y - 500), 35) << "mark " << c.mark;
    }
    if (c.strokes > 0) {
      EXPECT_EQ(canvas.PenPos(), (TIPoint{500, 500})) << "mark " << c.mark;
    }
  }
  // The plus with the default symbol size of 0.4.
  canvas.Clear();
  // Code 2 draws the line to the point first, which is Lines[0]; the two strokes of the plus
  // follow. A size of 0.4 cm gives arms of 20 units to either side of 500.
  plot.CPlot(5, 5, 2, 1);
  ASSERT_EQ(canvas.Lines.size(), 3u);
  EXPECT_EQ(canvas.Lines[1].From, (TIPoint{480, 500}));
  EXPECT_EQ(canvas.Lines[1].To, (TIPoint{520, 500}));
  EXPECT_EQ(canvas.Lines[2].From, (TIPoint{500, 520}));
  EXPECT_EQ(canvas.Lines[2].To, (TIPoint{500, 480}));
}

TEST_F(PlotTest, PenStylesWidthsAndColours) {
  struct Case {
    int number;
    TPenStyle style;
  } cases[] = {{0, psSolid},      {1, psDot},   {2, psDashDot}, {3, psDash},
               {4, psDashDotDot}, {5, psSolid}, {7, psSolid},   {-1, psSolid}};
  for (const Case& c : cases) {
    plot.SetLineStyle(c.number);
    EXPECT_EQ(canvas.PenStyle(), c.style) << c.number;
  }
  plot.SetLineWidth(2);
  EXPECT_EQ(canvas.PenWidth(), 2);
  EXPECT_EQ(plot.GetLineWidth(), 2);
  plot.SetColor(20);
  EXPECT_EQ(canvas.PenColor(), 0xFFFFFF);
  plot.SetColor(4);
  EXPECT_EQ(plot.PenColor(), 255);
  // The number is limited to the palette before it is stored, so the call returns 15 and not the
  // 99 it was given.
  EXPECT_EQ(plot.SetBackColor(99), 15);
  EXPECT_EQ(plot.ActBgColor, 0xFFFFFF);
}

// The line holds three periods of 33.3 units, each half dash and half gap. Every end is rounded
// from its exact position, so the error does not build up: the second dash starts at 233.3, drawn
// at 233, and the third at 266.7, drawn at 267.
TEST_F(PlotTest, DashedLineOfOneCentimetreAtThreeTenthsOfAMillimetre) {
  plot.SetLineWidth(3);
  plot.Posit = {2, 2};
  plot.PlotLine(3, 2, 255, lsDashed, pmCopy);
  ASSERT_EQ(canvas.Lines.size(), 3u);
  const int starts[] = {200, 233, 267};
  const int ends[] = {217, 250, 283};  // 1/6 cm each
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(canvas.Lines[i].From, (TIPoint{starts[i], 200}));
    EXPECT_EQ(canvas.Lines[i].To, (TIPoint{ends[i], 200}));
    EXPECT_EQ(canvas.Lines[i].Color, 255);
  }
  // Posit is the requested end, whereas the canvas's pen stops where the last dash does, 17 units
  // short. The next PlotLine must start from Posit or the gap would be lost.
  EXPECT_EQ(plot.Posit, (TFPoint{3, 2}));
  EXPECT_EQ(canvas.PenPos(), (TIPoint{283, 200}));
}

TEST_F(PlotTest, PlotLineOtherStyles) {
  plot.SetLineWidth(3);
  plot.Posit = {2, 2};
  plot.PlotLine(2, 3, 0, lsDotted, pmCopy);  // period 0.1 cm, dots of 0.03 cm
  ASSERT_EQ(canvas.Lines.size(), 10u);
  EXPECT_EQ(canvas.Lines[9].From, (TIPoint{200, 290}));
  EXPECT_EQ(canvas.Lines[9].To, (TIPoint{200, 293}));
  canvas.Clear();
  // lsNone draws nothing but still moves the pen, so the solid line after it is the only one
  // recorded and starts at (400, 400).
  plot.PlotLine(4, 4, 0, lsNone, pmCopy);
  EXPECT_TRUE(canvas.Lines.empty());
  EXPECT_EQ(canvas.PenPos(), (TIPoint{400, 400}));
  plot.PlotLine(5, 4, 0, lsSolid, pmXor);
  ASSERT_EQ(canvas.Lines.size(), 1u);
  EXPECT_EQ(canvas.Lines[0].Mode, pmXor);
  // A line far outside the sheet does not turn into billions of dashes.
  canvas.Clear();
  plot.PlotLine(1e12, 4, 0, lsDotted, pmCopy);
  EXPECT_LE(canvas.Lines.size(), 100000u);
  // Limiting the number of dots does not alter the end point: Posit still gets the full distance.
  EXPECT_EQ(plot.Posit, (TFPoint{1e12, 4}));
}

// Shapes put the canvas's brush colour back after filling. PlotPoly does leave the pen in the fill
// colour, and ClrBox makes its colour number the current background. Rectangles are recorded as
// top left and bottom right corner, whatever the order of the arguments.
TEST_F(PlotTest, FilledShapesRestoreTheBrush) {
  canvas.SetBrushColor(123);
  plot.PlotRect(2, 3, 4, 5, 255);
  ASSERT_EQ(canvas.Fills.size(), 1u);
  EXPECT_EQ(canvas.Fills[0].Color, 255);
  EXPECT_EQ(canvas.Fills[0].Points[0], (TIPoint{200, 500}));
  EXPECT_EQ(canvas.Fills[0].Points[1], (TIPoint{400, 300}));
  EXPECT_EQ(canvas.BrushColor(), 123);
  plot.PlotPoly({{2, 2}, {3, 2}, {2.5, 3}}, 65280);
  ASSERT_EQ(canvas.Fills.size(), 2u);
  EXPECT_EQ(canvas.Fills[1].Kind, rfPolygon);
  EXPECT_EQ(canvas.Fills[1].Points[2], (TIPoint{250, 300}));
  EXPECT_EQ(canvas.BrushColor(), 123);
  EXPECT_EQ(canvas.PenColor(), 65280);
  plot.ClrBox(2, 2, 3, 3, 14);
  EXPECT_EQ(canvas.Fills[2].Color, PaletteColor(14));
  EXPECT_EQ(plot.GetBackColor(), 14);
}

// The given point is the lower left corner. A height of 0 follows from the width: 4 cm * 20 / 40 =
// 2 cm, so the top is at 400. With both sizes 0, the 40 x 20 pixels take 40 x 20 units.
TEST_F(PlotTest, BitmapPlacement) {
  const TBitmap bmp{40, 20, std::vector<TColor>(800, 0)};
  plot.PlotBitmap(2, 2, 4, 0, bmp);  // height from the bitmap's aspect
  plot.PlotBitmap(2, 2, 0, 0, bmp);  // one logical unit per pixel
  plot.PlotBitmap(2, 2, 4, 1, 255, 0, bmp);
  ASSERT_EQ(canvas.Fills.size(), 3u);
  EXPECT_EQ(canvas.Fills[0].Points[0], (TIPoint{200, 400}));
  EXPECT_EQ(canvas.Fills[0].Points[1], (TIPoint{600, 200}));
  EXPECT_EQ(canvas.Fills[1].Points[0], (TIPoint{200, 220}));
  EXPECT_EQ(canvas.Fills[1].Points[1], (TIPoint{240, 200}));
  EXPECT_TRUE(canvas.Fills[2].ColorReplaced);
  EXPECT_EQ(canvas.Fills[2].Color, 255);
  EXPECT_NE(canvas.BrushColor(), 255);
}

TEST_F(PlotTest, FrameAndCrosshairInLogicalUnits) {
  plot.PlotFrame({100, 900, 500, 200}, 255, psDot, pmXor);
  ASSERT_EQ(canvas.Lines.size(), 4u);
  EXPECT_EQ(canvas.Lines[0].From, (TIPoint{100, 900}));
  EXPECT_EQ(canvas.Lines[1].To, (TIPoint{500, 200}));
  EXPECT_EQ(canvas.Lines[2].From, (TIPoint{100, 900}));
  EXPECT_EQ(canvas.Lines[3].To, (TIPoint{500, 200}));
  EXPECT_EQ(canvas.Lines[0].Mode, pmXor);
  // The drawing mode applies to the frame only. If pmXor stayed set, later lines would be combined
  // with what is under them.
  EXPECT_EQ(canvas.PenMode(), pmCopy);
  canvas.Clear();
  // The lines through the point run from edge to edge of the plot field, 100 to 2000 across and
  // 2840 to 100 down.
  plot.PlotCrosshair({700, 800}, 0, psSolid, pmNot);
  ASSERT_EQ(canvas.Lines.size(), 2u);
  EXPECT_EQ(canvas.Lines[0].From, (TIPoint{100, 800}));
  EXPECT_EQ(canvas.Lines[0].To, (TIPoint{2000, 800}));
  EXPECT_EQ(canvas.Lines[1].From, (TIPoint{700, 2840}));
  EXPECT_EQ(canvas.Lines[1].To, (TIPoint{700, 100}));
}

TEST_F(PlotTest, TextWithLevelShiftsIsDrawnInSegments) {
  plot.SetTextHeight(0.5);  // cells of 50 logical units, 30 per character
  const std::string text = "1,5\u00B710^3_";
  // '^' raises and '_' lowers the level, and each one ends a segment. The first has six code
  // points, so 180 units, and the next starts 2 units further on at 682. The closing '_' leaves an
  // empty segment, which is recorded too, back at the original height.
  plot.PlotColStr(5, 10, text, true, 0, 255);
  ASSERT_EQ(canvas.Texts.size(), 3u);
  EXPECT_EQ(canvas.Texts[0].Text, "1,5\u00B710");
  EXPECT_EQ(canvas.Texts[1].Text, "3");
  EXPECT_EQ(canvas.Texts[2].Text, "");
  EXPECT_EQ(canvas.Texts[0].Pos, (TIPoint{500, 1000}));
  // Raised by 0.4 * 0.9 * TextHgt = 0.18 cm, after 1.8 cm of text and 0.02 of spacing.
  EXPECT_EQ(canvas.Texts[1].Pos, (TIPoint{682, 1018}));
  EXPECT_EQ(canvas.Texts[2].Pos, (TIPoint{682 + 30 + 2, 1000}));
  EXPECT_EQ(canvas.Texts[0].Font.Color, 255);
  for (const TRecordedText& t : canvas.Texts) {
    EXPECT_EQ(t.Anchor, (TIPoint{500, 1000}));
    EXPECT_EQ(t.Align, 0);
    EXPECT_EQ(t.Whole, text);
  }

  // Without Format the markup is shown, and the alignment uses the width it is drawn with.
  canvas.Clear();
  // Nine code points, markup included, are 270 units wide, and code 7 puts the right end on the
  // point. The top lies 0.9 * 0.5 = 0.45 cm above it.
  plot.PlotColStr(10, 10, text, false, 7, 0);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_EQ(canvas.Texts[0].Text, text);
  EXPECT_EQ(canvas.Texts[0].Pos, (TIPoint{1000 - ModelWidth(50, 9), 1045}));

  // Markup characters add up; a text without any is drawn whole.
  canvas.Clear();
  // Two '^' in a row enclose an empty segment, hence three in all, and raise the last by 2 * 18 =
  // 36 units.
  plot.PlotColStr(5, 10, "a^^b", true, 0, 0);
  ASSERT_EQ(canvas.Texts.size(), 3u);
  EXPECT_EQ(canvas.Texts[2].Pos.Y, 1036);
  canvas.Clear();
  plot.PlotColStr(5, 10, "abc", true, 0, 0);
  ASSERT_EQ(canvas.Texts.size(), 1u);
}

TEST_F(PlotTest, SegmentsFollowOneAnotherWhenTheStartIsClamped) {
  plot.SetTextHeight(0.5);  // 30 units a character
  // Centred on 0.5 cm, the text starts left of the field and is moved in as a whole.
  plot.PlotColStr(0.5, 10, "abcd^ef_gh", true, 6, 0);
  ASSERT_EQ(canvas.Texts.size(), 3u);
  EXPECT_EQ(canvas.Texts[0].Pos.X, 100);
  EXPECT_EQ(canvas.Texts[1].Pos.X, 100 + 120 + 2);
  EXPECT_EQ(canvas.Texts[2].Pos.X, 100 + 120 + 2 + 60 + 2);
  EXPECT_EQ(canvas.Texts[1].Pos.Y - canvas.Texts[0].Pos.Y, 18);
  EXPECT_EQ(canvas.Texts[2].Pos.Y, canvas.Texts[0].Pos.Y);
}

TEST_F(PlotTest, AlignmentUsesTheWidthOfTheSegmentsAsDrawn) {
  plot.SetTextHeight(0.5);
  // "ab", "c" raised, "de", and an empty last segment: the ink ends with "de", 154 units
  // after the start (two spacings of 2 included).
  const std::string text = "ab^c_de^";
  struct {
    int align;
    int start;
  } cases[] = {{1, 1500}, {4, 1500 - 77}, {7, 1500 - 154}};
  for (const auto& c : cases) {
    canvas.Clear();
    plot.PlotColStr(15, 10, text, true, c.align, 0);
    ASSERT_EQ(canvas.Texts.size(), 4u);
    EXPECT_EQ(canvas.Texts[0].Pos.X, c.start) << c.align;
    EXPECT_EQ(canvas.Texts[2].Pos.X + ModelWidth(50, 2), c.start + 154) << c.align;
  }
  EXPECT_DOUBLE_EQ(plot.DrawnTextWidth(text, true), 1.54);
  EXPECT_DOUBLE_EQ(plot.DrawnTextWidth(text, false), ModelWidth(50, 8) / 100.0);
  // The level is a running sum that starts at 0: here it goes 1, 2, back to 0 and then to 3. In
  // the next text it goes to -1 and returns to 0, so the highest is the starting level.
  EXPECT_EQ(TPlot::HighestLevel("a^b^c__d^^^e"), 3);
  EXPECT_EQ(TPlot::HighestLevel("a_b^c"), 0);
}

// Code 0 takes the point as the top left corner. Codes 1 to 9 form three groups, left, centred and
// right, each with its top at 1, 0.55 and 0.1 times g above the point, where g is 0.9 of the text
// height. Code 15 gives the same place as 5. For 5, the corner is 60 units left and 24.75 up, so
// (940, 1025).
TEST_F(PlotTest, TextAlignmentCodes) {
  plot.SetTextHeight(0.5);
  const double w = ModelWidth(50, 4) / 100.0;  // "abcd"
  const double g = 0.45;
  struct Case {
    int align;
    double dx, dy;  // offset of the top left corner from the anchor, angle 0
  } cases[] = {
      {0, 0, 0},
      {1, 0, g},
      {2, 0, 0.55 * g},
      {3, 0, 0.1 * g},
      {4, -w / 2, g},
      {5, -w / 2, 0.55 * g},
      {6, -w / 2, 0.1 * g},
      {7, -w, g},
      {8, -w, 0.55 * g},
      {9, -w, 0.1 * g},
      {15, -w / 2, 0.55 * g},
  };
  for (const Case& c : cases) {
    canvas.Clear();
    plot.PlotColStr(10, 10, "abcd", true, c.align, 0);
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Pos, (TIPoint{rnd((10 + c.dx) * 100), rnd((10 + c.dy) * 100)}))
        << "align " << c.align;
  }
}

// The alignment offset turns with the text. Unrotated it is 0.6 cm to the left and 0.2475 up;
// after 90 degrees it is 0.2475 to the left and 0.6 down, which gives (975, 940). The font's
// orientation is in tenths of a degree.
TEST_F(PlotTest, RotatedTextIsCentredOnThePointRunningUpward) {
  plot.SetTextHeight(0.5);
  plot.SetTextDir(90);
  plot.PlotColStr(10, 10, "abcd", true, 5, 0);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  const TRecordedText& t = canvas.Texts[0];
  EXPECT_EQ(t.Font.Orientation, 900);
  // Half the width below the point, the cell's top half a cell left of it.
  EXPECT_EQ(t.Pos, (TIPoint{rnd(1000 - 0.55 * 45), 1000 - ModelWidth(50, 4) / 2}));
  // The engine's font is released again.
  EXPECT_EQ(canvas.Font().Orientation, 0);

  canvas.Clear();
  plot.SetReverseDir(true);
  plot.SetTextStyle(3);
  plot.PlotColStr(10, 10, "x", true, 0, 0);
  // The direction of 90 degrees set above is still in force, and SetReverseDir only changes its
  // sign.
  EXPECT_EQ(canvas.Texts[0].Font.Orientation, -900);
  EXPECT_EQ(canvas.Texts[0].Font.Weight, 600);
  EXPECT_TRUE(canvas.Texts[0].Font.Italic);
}

TEST_F(PlotTest, TextBackgroundAndClamping) {
  plot.SetTransparent(false);
  plot.PlotColStr(-3, 40, "x", false, 0, 0);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_FALSE(canvas.Texts[0].Transparent);
  EXPECT_EQ(canvas.Texts[0].Background, 0xFFFFFF);
  EXPECT_EQ(canvas.Texts[0].Pos, (TIPoint{100, 2840}));
  EXPECT_EQ(canvas.Texts[0].Anchor, (TIPoint{-300, 4000}));  // as given, not clamped
  plot.SetTransparent(true);
  plot.PlotColStr(3, 4, "x", false, 0, 0);
  EXPECT_TRUE(canvas.Texts[1].Transparent);
}

TEST_F(PlotTest, TextWidthIgnoresMarkupAndStrTruncCutsCodePoints) {
  plot.SetTextHeight(0.5);
  // GetTextWidth leaves out '^' and '_' and adds no spacing between segments, unlike
  // DrawnTextWidth: two characters are 0.6 cm.
  EXPECT_DOUBLE_EQ(plot.GetTextWidth("x^2_"), ModelWidth(50, 2) / 100.0);
  EXPECT_EQ(plot.StrTrunc("Hello", 1.0), "Hel");
  // Two code points need 0.6 cm and a third would need 0.9. Each takes two bytes, so the cut has
  // to fall between characters and not at a byte count.
  EXPECT_EQ(plot.StrTrunc("\u00B5\u00B5\u00B5", 0.7), "\u00B5\u00B5");
  EXPECT_EQ(plot.StrTrunc("Hello", 0), "");
  EXPECT_EQ(plot.StrTrunc("", 0), "");
}

// The longest start that fits, as removing one code point after another from the end finds it.
std::string ShortenedOneByOne(const TPlot& plot, std::string s, double x) {
  while (!s.empty() && plot.GetTextWidth(s) > x) PopCodePoint(s);
  // Empty if not even the first code point fits. Measuring the whole rest at each step is slow but
  // simple, which suits a reference for StrTrunc.
  return s;
}

TEST_F(PlotTest, StrTruncFindsTheLongestStartThatFits) {
  plot.SetTextHeight(0.5);  // 0.3 cm a code point
  // Code points of one to four bytes, plus a markup character that has no width and so always fits
  // behind the last visible one.
  const std::string pieces[] = {"a", "\u00B5", "\u20AC", "\U0001F600", "^"};
  std::string text;
  // Each run of five takes every piece once, and the order shifts from run to run, so cuts fall
  // next to different byte lengths.
  for (int i = 0; i < 300; ++i) text += pieces[(i * 7 + i / 5) % 5];
  for (std::size_t cut : {0u, 1u, 2u, 63u, 64u, 65u, 200u, 1000u}) {
    // The widths sit on and just below whole characters: 0.29 holds none and 0.3 one, while 19.0
    // holds 63 and 19.2 holds 64.
    const std::string s(FirstCodePoints(text, cut));
    for (double x : {0.0, 0.29, 0.3, 1.0, 19.0, 19.2, 37.5, 200.0}) {
      SCOPED_TRACE(testing::Message() << cut << " code points, " << x << " cm");
      EXPECT_EQ(plot.StrTrunc(s, x), ShortenedOneByOne(plot, s, x));
    }
  }
}

// Counts what is measured; marks (U+0300 ... U+036F) take no room, as on a real font.
class MeasuringCanvas : public TRecordingCanvas {
 public:
  // Adds up the bytes of every text measured, so a test can judge the cost of an operation without
  // a clock. The width is that of as many 'x' as there are code points other than marks.
  int TextWidth(const std::string& Text) const override {
    Measured += Text.size();
    std::size_t marks = 0;
    for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
      const auto lead = static_cast<unsigned char>(Text[i]);
      const auto next = static_cast<unsigned char>(Text[i + 1]);
      // In UTF-8, U+0300 to U+033F start with 0xCC, and U+0340 to U+036F are 0xCD followed by 0x80
      // to 0xAF. Both lead bytes lie above the range of continuation bytes, so they cannot match
      // inside another character.
      marks += lead == 0xCC || (lead == 0xCD && next < 0xB0);
    }
    return TRecordingCanvas::TextWidth(std::string(Utf8Length(Text) - marks, 'x'));
  }
  // Mutable because TextWidth is const in the base class and has to count all the same.
  mutable std::size_t Measured = 0;
};

// The bound on the bytes measured depends on the result, not on the input. For 63 characters it is
// 2520 bytes, so measuring the 20,000 byte text even once would fail. The 950 code points of the
// second case are 1899 bytes, which allows 75,960 of about 400,000.
TEST(PlotTextLength, ShorteningCostsAboutWhatIsShownWhateverTheLength) {
  MeasuringCanvas canvas;
  TPlot plot(&canvas);
  plot.SetTextHeight(0.5);
  const double room = 19;  // 63 characters of 0.3 cm
  struct Case {
    std::string text;
    std::size_t shown;  // code points
  } cases[] = {
      {std::string(20'000, 'x'), 63},
      // Marks on one letter all fit: they are cut where no line could show that many.
      {"a" +
           [] {
             std::string marks;
             for (int i = 0; i < 200'000; ++i) marks += "\u0301";
             return marks;
           }(),
       950},
  };
  for (const Case& c : cases) {
    canvas.Measured = 0;
    const std::string title = plot.StrTrunc(c.text, room);
    EXPECT_EQ(Utf8Length(title), c.shown);
    // The result is an exact start of the text, with nothing such as dots appended.
    EXPECT_EQ(title, c.text.substr(0, title.size()));
    // Each try measures a start of at most twice the result.
    EXPECT_LT(canvas.Measured, 40 * title.size());
  }
}

TEST_F(PlotTest, TextFontAndSize) {
  // A known font is found regardless of case and set under its usual spelling; another name is
  // passed on as given.
  plot.SetTextFont("ARIAL");
  EXPECT_EQ(canvas.Font().Name, "Arial");
  plot.SetTextFont("DejaVu Sans");
  EXPECT_EQ(canvas.Font().Name, "DejaVu Sans");
  plot.SetTextSize(12);  // 12 pt = 4.23 mm
  // 12 / 72 inch is 0.4233 cm, or 42.33 units, rounded to 42. GetTextHeight reports the rounded
  // 0.42, not the size asked for.
  EXPECT_EQ(canvas.Font().Height, 42);
  EXPECT_FLOAT_EQ(plot.GetTextHeight(), 0.42f);
  plot.SetTextHeight(0.3);
  EXPECT_EQ(canvas.Font().Height, 30);
}

TEST_F(PlotTest, PrintAndClipWindowsPutTheRectangleAtTheDeviceOrigin) {
  // 254 dpi: one device pixel per logical unit.
  plot.SetPrintWindow(shMargin);
  EXPECT_EQ(canvas.MapMode(), mmMetric);
  EXPECT_EQ(canvas.LPtoDP({0, 2940}), (TIPoint{0, 0}));
  EXPECT_EQ(canvas.LPtoDP({100, 2840}), (TIPoint{100, 100}));
  plot.SetPrintWindow(shNoMargin);
  EXPECT_EQ(canvas.LPtoDP({100, 2840}), (TIPoint{0, 0}));
  plot.SetClipWindow(plot.WindField);
  TIPoint p{2000, 100};
  plot.WindowToView(p);
  // The distances from the field's top left corner: 2000 - 100 and 2840 - 100. ViewToWindow undoes
  // this exactly at one pixel per unit.
  EXPECT_EQ(p, (TIPoint{1900, 2740}));
  plot.ViewToWindow(p);
  EXPECT_EQ(p, (TIPoint{2000, 100}));
}

TEST_F(PlotTest, ScreenWindowStretchesIndependently) {
  plot.SetScreenWindow(shNoMargin, {950, 685});
  EXPECT_EQ(canvas.MapMode(), mmAnisotropic);
  EXPECT_EQ(canvas.LPtoDP({100, 2840}), (TIPoint{0, 0}));
  EXPECT_EQ(canvas.LPtoDP({2000, 100}), (TIPoint{950, 685}));
  // Horizontal over vertical scale: 950 / 19 = 50 pixels a centimetre across and 685 / 27.4 = 25
  // down, so 2.
  EXPECT_DOUBLE_EQ(plot.Ratio, 950 * 27.4 / (685 * 19.0));
  std::uint16_t x = 0, y = 0;
  plot.GetActWindow(x, y);
  EXPECT_EQ(x, 1900);
  // The vertical extent is negative because y grows upward, and in an unsigned 16-bit value it
  // wraps to 65536 - 2740 = 62796.
  EXPECT_EQ(y, static_cast<std::uint16_t>(-2740));
}

// The origin is a percentage of the part that the zoom leaves out of view. At zoom 2 the window is
// 950 x 1370 units, so 50 % gives 100 + 475 = 575 and 2840 - 685 = 2155. At 100 % it ends exactly
// at the field's edge. A NaN origin counts as 0.
TEST_F(PlotTest, ScreenWindowExZoom) {
  struct Case {
    TFPoint origin, zoom;
    TIPoint windowOrg, windowExt;
  } cases[] = {
      {{0, 0}, {1, 1}, {100, 2840}, {1900, -2740}},
      {{50, 50}, {2, 2}, {575, 2155}, {950, -1370}},  // the middle half
      {{0, 0}, {2, 2}, {100, 2840}, {950, -1370}},    // the upper left quarter
      {{100, 100}, {2, 2}, {1050, 1470}, {950, -1370}},
      {{50, 50}, {0, -1}, {100, 2840}, {1900, -2740}},      // unusable zoom: whole field
      {{1e12, -1e12}, {2, 2}, {1050, 2840}, {950, -1370}},  // origin held to 0 ... 100 %
      {{std::nan(""), 250}, {2, 2}, {100, 1470}, {950, -1370}},
  };
  for (const Case& c : cases) {
    plot.SetScreenWindowEx({800, 600}, c.origin, c.zoom);
    EXPECT_EQ(canvas.WindowOrg(), c.windowOrg);
    EXPECT_EQ(canvas.WindowExt(), c.windowExt);
    EXPECT_EQ(canvas.ViewportExt(), (TIPoint{800, 600}));
  }
  plot.SetScreenWindowEx({800, 600}, {50, 50}, {2, 2});
  // The window's far corner, 575 + 950 and 2155 - 1370, falls on the last corner of the viewport.
  EXPECT_EQ(canvas.LPtoDP({1525, 785}), (TIPoint{800, 600}));
  EXPECT_EQ(canvas.DPtoLP({0, 0}), (TIPoint{575, 2155}));
}

TEST(PlotPaper, PaperSizeAndMargins) {
  TPlot plot;
  double w = 0, h = 0;
  plot.GetPaperSize({}, w, h);
  EXPECT_DOUBLE_EQ(w, 29.48);
  EXPECT_DOUBLE_EQ(h, 21.0);
  plot.GetPaperSize({1, 287, 200}, w, h);
  EXPECT_DOUBLE_EQ(w, 28.7);
  EXPECT_DOUBLE_EQ(h, 20.0);
  plot.GetPaperSize({1, 0, -5}, w, h);
  EXPECT_DOUBLE_EQ(w, 29.4);
  EXPECT_DOUBLE_EQ(h, 21.0);
  TFRect m;
  plot.GetDefMargins(poPortrait, m);
  EXPECT_EQ(m, (TFRect{1, 0, 0, 0}));
  plot.GetDefMargins(poLandscape, m);
  EXPECT_EQ(m, (TFRect{0, 1, 0, 0}));
  plot.Units(unEnglish);
  plot.GetPaperSize({}, w, h);
  EXPECT_NEAR(w, 11.606, 0.001);
  EXPECT_NEAR(h, 8.267, 0.001);
  plot.GetDefMargins(poPortrait, m);
  EXPECT_EQ(m, (TFRect{0.4, 0, 0, 0}));
}

// A switch of units changes the canvas's mapping mode and reloads the axis defaults together. The
// English sizes are rounded inches, 0.12 for 0.3 cm, and going back restores the metric ones.
TEST(PlotUnits, UnitsSwitchMappingAndAxisDefaults) {
  TRecordingCanvas canvas;
  TPlot plot(&canvas);
  EXPECT_DOUBLE_EQ(plot.AxisProperties.TSz, 0.3);
  plot.Units(unEnglish);
  EXPECT_EQ(canvas.MapMode(), mmInch);
  EXPECT_DOUBLE_EQ(plot.AxisProperties.TSz, 0.12);
  EXPECT_DOUBLE_EQ(plot.AxisProperties.Abst, 0.1);
  plot.Units(unMetric);
  EXPECT_EQ(canvas.MapMode(), mmMetric);
  EXPECT_DOUBLE_EQ(plot.AxisProperties.XG, 0.17);
}

TEST(PlotWithoutCanvas, OperationsHaveNoEffect) {
  TPlot plot;
  plot.SetPlotField({21.0, 29.4}, {1, 1, 1, 1});
  plot.StartPlot(true, 15);
  plot.SetScreenWindowEx({800, 600}, {0, 0}, {1, 1});
  plot.CPlot(2, 2, 2, 3);
  plot.PlotLine(5, 5, 0, lsDashed, pmCopy);
  plot.PlotColStr(1, 1, "x", true, 0, 0);
  plot.PlotRect(1, 1, 2, 2, 0);
  plot.SetLineWidth(3);
  // The position is kept by the plot itself and follows the calls even though nothing is drawn.
  // Line width, pen colour and text width come from the canvas, so they read 0 without one, even
  // after SetLineWidth(3).
  EXPECT_EQ(plot.Posit, (TFPoint{5, 5}));
  EXPECT_EQ(plot.GetTextWidth("abc"), 0);
  EXPECT_EQ(plot.GetLineWidth(), 0);
  EXPECT_EQ(plot.PenColor(), 0);
}

TEST_F(PlotTest, OemTextIsConvertedBeforeDrawing) {
  plot.OEMConvert(true);
  // The bytes are in the DOS character set, where 0x81 is a u umlaut and 0xF8 the degree sign; the
  // canvas receives them as UTF-8. The literal is split because "b" and "e" are hex digits and
  // would otherwise be read as part of the \x81 escape.
  plot.PlotColStr(2, 2,
                  std::string("\x81"
                              "ber 5\xF8"),
                  false, 0, 0);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_EQ(canvas.Texts[0].Text, "\u00FCber 5\u00B0");
}

}  // namespace
}  // namespace tlm
