// The plot of one quantity against the variable value, drawn into a recording canvas.
#include "plot/value_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plot/recording_canvas.h"

namespace tlm {
namespace {

constexpr TColor kCurve = 0x0000FF;

class ValuePlotTest : public ::testing::Test {
 protected:
  ValuePlotTest() {
    plot.SetPlotField({12, 8}, {0, 0, 0, 0});
    plot.SetClipWindow(plot.WindField);
    byValue.Column = {"cutoff_high_hz", "-3 dB above maximum (Hz)", false};
    byValue.Part = "R2";
  }
  void Draw() {
    canvas.Clear();
    DrawValuePlot(plot, {&byValue, "R2 (\u03A9)", "R2 = 10 k\u03A9", kCurve});
    frame = ValuePlotFrame(plot.PlotField, byValue);
  }
  // Where the engine puts a value pair, in logical units.
  TIPoint At(double value, double quantity) const {
    auto along = [](double v, const TScale& s, bool log, double from, double to) {
      const double t =
          log ? std::log(v / s.SBeg) / std::log(s.SEnd / s.SBeg) : (v - s.SBeg) / (s.SEnd - s.SBeg);
      return static_cast<int>(std::lround(100 * (from + t * (to - from))));
    };
    const TFRect& f = frame.Field;
    return {along(value, frame.Values, frame.ValuesLog, f.Left, f.Right),
            along(quantity, frame.Quantity, frame.QuantityLog, f.Bottom, f.Top)};
  }
  bool HasCurveLine(TIPoint a, TIPoint b) const {
    return std::any_of(canvas.Lines.begin(), canvas.Lines.end(), [&](const TRecordedLine& l) {
      auto near = [](TIPoint p, TIPoint q) {
        return std::abs(p.X - q.X) <= 1 && std::abs(p.Y - q.Y) <= 1;
      };
      return l.Color == kCurve &&
             ((near(l.From, a) && near(l.To, b)) || (near(l.From, b) && near(l.To, a)));
    });
  }
  bool HasText(const std::string& text) const {
    return std::any_of(canvas.Texts.begin(), canvas.Texts.end(),
                       [&](const TRecordedText& t) { return t.Text == text; });
  }

  TRecordingCanvas canvas;
  TPlot plot{&canvas};
  TMeasureByValue byValue;
  TValuePlotFrame frame;
};

// Values of an E-series on a logarithmic axis: the line joins the values that have the
// quantity and breaks at the one that has not; the fixed value's diamond sits on its point.
TEST_F(ValuePlotTest, TheQuantityOverTheValuesWithAGapAndTheFixedValue) {
  byValue.Points = {{4.7e3, 340.0, false},
                    {6.8e3, std::nullopt, false},
                    {10e3, 160.0, true},
                    {15e3, 106.0, false}};
  byValue.LogValues = true;
  Draw();
  EXPECT_TRUE(frame.ValuesLog);
  EXPECT_FALSE(frame.QuantityLog) << "340 / 106 is less than a decade";
  EXPECT_LT(frame.Values.SBeg, 4.7e3);
  EXPECT_GT(frame.Values.SEnd, 15e3);
  EXPECT_TRUE(HasCurveLine(At(10e3, 160), At(15e3, 106)));
  EXPECT_FALSE(HasCurveLine(At(4.7e3, 340), At(10e3, 160))) << "no line across the gap";
  const auto diamond =
      std::find_if(canvas.Fills.begin(), canvas.Fills.end(),
                   [](const TRecordedFill& f) { return f.Kind == rfPolygon && f.Color == kCurve; });
  ASSERT_NE(diamond, canvas.Fills.end());
  int x = 0, y = 0;
  for (const TIPoint& p : diamond->Points) x += p.X, y += p.Y;
  const TIPoint centre = At(10e3, 160);
  EXPECT_NEAR(x / 4, centre.X, 1);
  EXPECT_NEAR(y / 4, centre.Y, 1);
  for (const char* text : {"R2 = 10 k\u03A9", "R2 (\u03A9)", "-3 dB above maximum (Hz)"})
    EXPECT_TRUE(HasText(text)) << text;
  // Nothing leaves the plot field.
  for (const TRecordedLine& l : canvas.Lines)
    for (const TIPoint& p : {l.From, l.To})
      EXPECT_TRUE(p.X >= 0 && p.X <= 1200 && p.Y >= 0 && p.Y <= 800) << p.X << ", " << p.Y;
}

// Values in even steps stay on a linear axis; a frequency over more than a decade goes onto a
// logarithmic one, so that equal ratios are equal steps.
TEST_F(ValuePlotTest, AxesFollowTheValuesAndTheQuantity) {
  byValue.Points = {{1e3, 100.0, true}, {2e3, 1e3, false}, {3e3, 1e4, false}};
  byValue.LogValues = false;
  Draw();
  EXPECT_FALSE(frame.ValuesLog);
  ASSERT_TRUE(frame.QuantityLog);
  const TIPoint a = At(1e3, 100), b = At(2e3, 1e3), c = At(3e3, 1e4);
  EXPECT_NEAR(b.X - a.X, c.X - b.X, 1);
  EXPECT_NEAR(b.Y - a.Y, c.Y - b.Y, 1);
  EXPECT_TRUE(HasCurveLine(a, b));
  EXPECT_TRUE(HasCurveLine(b, c));

  // Degrees are never put on a logarithmic axis.
  byValue.Column = {"phase_margin_deg", "Phase margin (\u00B0)", true};
  Draw();
  EXPECT_FALSE(frame.QuantityLog);
}

TEST_F(ValuePlotTest, AQuantityThatNoValueHasLeavesANote) {
  byValue.Points = {{1e3, std::nullopt, true}, {2e3, std::nullopt, false}};
  Draw();
  EXPECT_TRUE(HasText("The quantity does not exist for any of the values."));
  EXPECT_TRUE(std::none_of(canvas.Lines.begin(), canvas.Lines.end(),
                           [](const TRecordedLine& l) { return l.Color == kCurve; }));
}

}  // namespace
}  // namespace tlm
