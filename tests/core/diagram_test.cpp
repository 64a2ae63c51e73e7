#include "plot/diagram.h"

#include <gtest/gtest.h>

#include <QRect>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <regex>
#include <tuple>

#include "core/env_guard.h"
#include "env/translate.h"
#include "plot/recording_canvas.h"

namespace tlm {
namespace {

constexpr TColor kFix1 = 0x0000FF, kFix2 = 0x00FF00, kVar1 = 0xFF0000, kVar2 = 0xFF00FF;

// A diagram drawn on the default page into a recording canvas.
class DiagramTest : public ::testing::Test {
 protected:
  DiagramTest() : results(std::make_unique<TResults>()) {
    SetPageField(plot, DefaultPageSize);
    plot.SetClipWindow(plot.WindField);
    data.Description = "RC filter";
    data.SchName = "/home/user/circuits/my_filter.nwd";
    data.Date = std::chrono::year(2026) / 3 / 5;
    data.Results = results.get();
    const double q = std::exp(std::log(1e4) / TResults::NPkt);
    double f = 10;
    for (int i = 0; i <= TResults::NPkt; ++i, f *= q) results->Freq[i] = f;
    for (TFreqData& c : results->Ampl) c.Data.fill(0.5);
    for (TFreqData& c : results->Phase) c.Data.fill(-45);
    for (TFreqData& c : results->Real) c.Data.fill(0.5);
    for (TFreqData& c : results->Imag) c.Data.fill(-0.5);
  }

  void Draw() {
    canvas.Clear();
    DrawDiagram(plot, data);
  }

  const TRecordedText* FindText(const std::string& Text) const {
    for (const TRecordedText& t : canvas.Texts)
      if (t.Text == Text) return &t;
    return nullptr;
  }

  bool HasLine(TIPoint From, TIPoint To) const {
    return std::any_of(canvas.Lines.begin(), canvas.Lines.end(), [&](const TRecordedLine& l) {
      return (l.From == From && l.To == To) || (l.From == To && l.To == From);
    });
  }

  std::vector<TRecordedLine> CurveLines() const {
    std::vector<TRecordedLine> out;
    for (const TRecordedLine& l : canvas.Lines)
      if (l.Color != 0) out.push_back(l);
    return out;
  }

  TRecordingCanvas canvas;
  TPlot plot{&canvas};
  std::unique_ptr<TResults> results;
  TDiagramData data;
};

TEST_F(DiagramTest, BodePageOfTheDefaultPaper) {
  Draw();
  // The phase panel is the last user field defined.
  EXPECT_DOUBLE_EQ(plot.UserField.Left, 2.2);
  EXPECT_DOUBLE_EQ(plot.UserField.Right, 19.75);
  EXPECT_NEAR(plot.UserField.Bottom, 3.0, 1e-12);
  EXPECT_NEAR(plot.UserField.Top, 13.95, 1e-12);
  // Vertical axis lines stand at xl over the full height of each panel.
  EXPECT_TRUE(HasLine({220, 2660}, {220, 1565}));
  EXPECT_TRUE(HasLine({220, 1395}, {220, 300}));

  // Alignment 1 puts the top of the cell 0.9 text heights above the given point.
  const TRecordedText* amplitude = FindText("Amplitude / dB");
  ASSERT_NE(amplitude, nullptr);
  EXPECT_EQ(amplitude->Pos, (TIPoint{120, 2727}));
  const TRecordedText* phase = FindText("Phase / °");
  ASSERT_NE(phase, nullptr);
  EXPECT_EQ(phase->Pos, (TIPoint{120, 1462}));
  const TRecordedText* version = FindText("Tallowmere (Vers. 4.1)");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->Pos, (TIPoint{120, 152}));

  // The description, centred on P.Left + 0.5, is clamped to the left edge of the field.
  const TRecordedText* title = FindText("RC filter");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Pos.X, 100);
  EXPECT_EQ(title->Font.Height, 50);

  // Both panels get "f / Hz" under the right end of their frequency axis.
  int units = 0;
  for (const TRecordedText& t : canvas.Texts) units += t.Text == "f / Hz";
  EXPECT_EQ(units, 2);
}

// The captions carry the unit of their axis: decibels, degrees, hertz; a ratio has none.
TEST_F(DiagramTest, CaptionsNameTheUnitOfTheirAxis) {
  for (const auto& [mode, caption] :
       {std::pair{scdB, "Amplitude / dB"}, std::pair{scLin, "Amplitude"},
        std::pair{scLog, "Amplitude"}}) {
    data.Scales.ScAmpl.Mode = mode;
    Draw();
    EXPECT_NE(FindText(caption), nullptr) << caption;
  }
  ASSERT_TRUE(SwitchLanguage("de"));
  data.Scales.ScAmpl.Mode = scdB;
  Draw();
  for (const char* caption : {"Amplitude / dB", "Phase / °", "f / Hz"})
    EXPECT_NE(FindText(caption), nullptr) << caption;
  data.Lower = lpGroupDelay;
  Draw();
  EXPECT_NE(FindText("Gruppenlaufzeit / s"), nullptr);
  SwitchLanguage("en");
}

TEST_F(DiagramTest, FileNameIsShownWithItsUnderscoreAndTheDate) {
  Draw();
  const TRecordedText* file = FindText("my_filter.nwd (2026-03-05)");
  ASSERT_NE(file, nullptr);
  // Right aligned on P.Right - 0.2 by the width it is drawn with, underscore included: 26
  // characters of 0.6 * 0.3 cm in the recording font.
  EXPECT_EQ(file->Pos.X, 1980 - 468);
  EXPECT_EQ(file->Pos.Y, 152);
}

TEST_F(DiagramTest, LongTextsAreShortenedAndStayOnThePage) {
  // 30 units a character for the title, 18 for the footer; the field is 1900 units wide.
  data.Description = "x^2_ " + std::string(95, 'a');
  data.SchName = "/c/" + std::string(80, 'n') + ".nwd";
  Draw();
  const TIRect& field = plot.WindField;
  std::vector<const TRecordedText*> title;
  for (const TRecordedText& t : canvas.Texts)
    if (t.Font.Height == 50) title.push_back(&t);
  ASSERT_EQ(title.size(), 3u);
  // Shortened by StrTrunc, not cut: the last segment ends inside the field.
  const TRecordedText& last = *title.back();
  EXPECT_LE(last.Pos.X + 30 * static_cast<int>(last.Text.size()), field.Right);
  EXPECT_GT(last.Pos.X + 30 * static_cast<int>(last.Text.size()), field.Right - 30 - 4);
  EXPECT_EQ(title[0]->Pos.X, field.Left);
  // The raised part's cell lies below the top edge of the page, the rest lower still.
  EXPECT_EQ(title[1]->Text, "2");
  EXPECT_LE(title[1]->Pos.Y, field.Top);
  EXPECT_GT(title[1]->Pos.Y, field.Top - 3);
  EXPECT_EQ(title[0]->Pos.Y, title[1]->Pos.Y - 18);

  // The file name gives way to the version text and keeps the date.
  const TRecordedText* version = FindText("Tallowmere (Vers. 4.1)");
  ASSERT_NE(version, nullptr);
  const TRecordedText* file = nullptr;
  for (const TRecordedText& t : canvas.Texts)
    if (t.Text.find("(2026-03-05)") != std::string::npos) file = &t;
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Text.substr(file->Text.size() - 17), "n\u2026 (2026-03-05)");
  EXPECT_GE(file->Pos.X, version->Pos.X + 18 * 22 + 50 - 18);
  const int codePoints = static_cast<int>(file->Text.size()) - 2;  // the ellipsis takes 3 bytes
  EXPECT_EQ(file->Pos.X + 18 * codePoints, 1980);                  // right aligned on P.Right - 0.2
}

// The axis labels on screen in device pixels, drawn on Page stretched onto Area.
double LabelDevicePixels(const TFPoint& Page, const TIPoint& Area) {
  TRecordingCanvas canvas;
  TPlot plot(&canvas);
  SetPageField(plot, Page);
  SetScreenView(plot, Area);
  TDiagramData data;
  DrawDiagram(plot, data);
  const auto& t = std::find_if(canvas.Texts.begin(), canvas.Texts.end(),
                               [](const TRecordedText& x) { return x.Text == "f / Hz"; });
  if (t == canvas.Texts.end()) return 0;
  return t->Font.Height *
         std::fabs(static_cast<double>(canvas.ViewportExt().Y) / canvas.WindowExt().Y);
}

// The screen's page keeps the labels at least kScreenLabelPixels widget pixels high: at
// twice the pixel density they are twice as many device pixels high, on a small window as
// high as the floor; a large drawing area shows the paper itself.
TEST(ScreenPage, LabelsFollowThePixelRatio) {
  const TFPoint paper = DefaultPageSize;
  const TIPoint large{1300, 950}, small{520, 480};
  EXPECT_EQ(ScreenPageSize(paper, large, 1), paper);
  const double plain = LabelDevicePixels(paper, large);
  EXPECT_GT(plain, kScreenLabelPixels);
  for (const auto& [area, ratio] :
       {std::pair{large, 2.0}, std::pair{small, 1.0}, std::pair{small, 1.5}}) {
    const TFPoint page = ScreenPageSize(paper, area, ratio);
    EXPECT_LT(page.Y, paper.Y);
    EXPECT_NEAR(page.X / page.Y, paper.X / paper.Y, 1e-12);
    EXPECT_NEAR(LabelDevicePixels(page, area), kScreenLabelPixels * ratio, 0.6)
        << area.Y << " at " << ratio;
  }
  EXPECT_GT(LabelDevicePixels(ScreenPageSize(paper, large, 2), large), 1.7 * plain);
  // Never so small that the panels lose their room; a ratio that is no number changes nothing.
  const TFPoint least = ScreenPageSize(paper, {100, 80}, 2);
  EXPECT_NEAR(least.Y, kSmallestScreenPage, 1e-12);
  TPlot plot;
  SetPageField(plot, least);
  for (const TDiagramPanel& p : DiagramPanels(plot.PlotField, TDiagramData{}))
    EXPECT_GT(p.Field.Top - p.Field.Bottom, 1.5);
  for (double junk : {0.0, -1.0, std::nan("")})
    EXPECT_EQ(ScreenPageSize(paper, large, junk), paper);
}

// The short date of the language in use: German as the pages always showed it, English in
// ISO form.
TEST(DiagramText, DateInTheFormOfTheLanguage) {
  using std::chrono::year;
  test::EnvGuard env({"LANGUAGE"});
  EXPECT_EQ(DiagramDateText(year(2027) / 1 / 4), "2027-01-04");
  EXPECT_EQ(DiagramDateText(year(1999) / 12 / 31), "1999-12-31");
  EXPECT_TRUE(std::regex_match(TodayDateText(), std::regex(R"(\d{4}-\d\d-\d\d)")))
      << TodayDateText();
  ASSERT_TRUE(SwitchLanguage("de"));
  EXPECT_EQ(DiagramDateText(year(2027) / 1 / 4), "4.1.2027");
  EXPECT_EQ(DiagramDateText(year(1999) / 12 / 31), "31.12.1999");
  EXPECT_TRUE(std::regex_match(TodayDateText(), std::regex(R"([1-9]\d?\.[1-9]\d?\.\d{4})")))
      << TodayDateText();
}

TEST(DiagramText, FileCaption) {
  EXPECT_EQ(DiagramFileCaption("/a/b/lowpass.nwd", "1.1.2027"), "lowpass.nwd (1.1.2027)");
  EXPECT_EQ(DiagramFileCaption("", "1.1.2027"), " (1.1.2027)");
}

struct NyquistCase {
  const char* name;
  double reBeg, reEnd, imBeg, imEnd;
  TFRect panel;                         // Left, Top, Right, Bottom
  TIPoint imagAxisTop, imagAxisBottom;  // the vertical axis line
  int realAxisY;                        // logical y of the horizontal axis
  bool imagLabelsRight, realLabelsAbove, zeroLabels;
};

void PrintTo(const NyquistCase& c, std::ostream* os) { *os << c.name; }

class NyquistPlacement : public DiagramTest, public ::testing::WithParamInterface<NyquistCase> {};

TEST_P(NyquistPlacement, AxesStandWhereTheOtherQuantityIsZero) {
  const NyquistCase& c = GetParam();
  data.Kind = dkNyquist;
  data.Scales.ScReal = {false, scLin, c.reBeg, c.reEnd};
  data.Scales.ScImag = {false, scLin, c.imBeg, c.imEnd};
  Draw();
  EXPECT_NEAR(plot.UserField.Left, c.panel.Left, 1e-12);
  EXPECT_NEAR(plot.UserField.Right, c.panel.Right, 1e-12);
  EXPECT_NEAR(plot.UserField.Bottom, c.panel.Bottom, 1e-12);
  EXPECT_NEAR(plot.UserField.Top, c.panel.Top, 1e-12);
  EXPECT_TRUE(HasLine(c.imagAxisTop, c.imagAxisBottom));

  const int x0 = c.imagAxisTop.X;
  bool right = false, left = false, above = false, below = false, zero = false;
  const std::regex zeroLabel("-?0([.,]0*)?");
  for (const TRecordedText& t : canvas.Texts) {
    const bool label = t.Font.Height == 30 && !t.Text.empty() &&
                       (std::isdigit(static_cast<unsigned char>(t.Text[0])) || t.Text[0] == '-');
    if (!label) continue;
    zero = zero || std::regex_match(t.Text, zeroLabel);
    // Labels of the vertical axis start 0.25 cm beside it; those of the horizontal axis
    // have their cell top 0.25 + 0.27 cm above it or 0.25 - 0.03 cm below it.
    const bool isAbove = t.Pos.Y == c.realAxisY + 52;
    const bool isBelow = t.Pos.Y == c.realAxisY - 22;
    above = above || isAbove;
    below = below || isBelow;
    if (isAbove || isBelow) continue;
    right = right || t.Pos.X == x0 + 25;
    left = left || t.Pos.X < x0 - 25;
  }
  EXPECT_EQ(right, c.imagLabelsRight);
  EXPECT_EQ(left, !c.imagLabelsRight);
  EXPECT_EQ(above, c.realLabelsAbove);
  EXPECT_EQ(below, !c.realLabelsAbove);
  EXPECT_EQ(zero, c.zeroLabels);
}

// clang-format off
const NyquistCase kNyquistCases[] = {
    {"AroundOrigin",       -1,  1, -1,  1,   {1.25, 26.6, 19.75, 1.8},
     {1050, 2660}, {1050, 180}, 1420, false, false, false},
    {"ImaginaryBelowZero", -1,  1, -2, -0.5, {1.25, 26.6, 19.75, 1.8},
     {1050, 2660}, {1050, 180}, 2660, true,  false, false},
    {"BothBelowZero",      -3, -1, -2, -0.5, {1.25, 26.6, 18.8, 1.8},
     {1880, 2660}, {1880, 180}, 2660, true,  true,  false},
    {"RealBelowZero",      -3, -1, -1,  1,   {1.25, 26.6, 18.8, 1.8},
     {1880, 2660}, {1880, 180}, 1420, false, true,  false},
    {"BothPositive",        0,  2,  0,  2,   {2.2, 26.6, 19.75, 3.0},
     {220, 2660},  {220, 300},  300,  false, false, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DefaultPage, NyquistPlacement, ::testing::ValuesIn(kNyquistCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The cell of a recorded text in logical units, by the recording canvas's font model.
QRect TextCell(const TRecordedText& t) {
  const int n = static_cast<int>(t.Text.size());
  const int w =
      static_cast<int>(std::lround(n * TRecordingCanvas::kCharWidthFactor * t.Font.Height));
  return QRect(t.Pos.X, t.Pos.Y - t.Font.Height, w, t.Font.Height);
}

TEST_P(NyquistPlacement, CaptionAndLabelsKeepClearOfTheTitleAndOfEachOther) {
  const NyquistCase& c = GetParam();
  data.Kind = dkNyquist;
  data.Scales.ScReal = {false, scLin, c.reBeg, c.reEnd};
  data.Scales.ScImag = {false, scLin, c.imBeg, c.imEnd};
  // A title as wide as the field.
  data.Description = std::string(60, 'W');
  Draw();
  const TRecordedText* title = FindText(data.Description);
  const TRecordedText* caption = FindText("Imaginary part");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(caption, nullptr);
  for (const TRecordedText& t : canvas.Texts) {
    if (&t == title) continue;
    EXPECT_FALSE(TextCell(t).intersects(TextCell(*title))) << t.Text;
    if (&t != caption) {
      EXPECT_FALSE(TextCell(t).intersects(TextCell(*caption))) << t.Text;
    }
  }
}

// Tick labels stand beside their ticks and the captions in a gap of the grid: no line of the
// frame (axis, tick, grid line, the mark of -1) runs through a text, at either scale.
TEST_P(NyquistPlacement, LabelsAndCaptionsKeepClearOfEveryLine) {
  const NyquistCase& c = GetParam();
  data.Kind = dkNyquist;
  data.Scales.ScReal = {false, scLin, c.reBeg, c.reEnd};
  data.Scales.ScImag = {false, scLin, c.imBeg, c.imEnd};
  for (const bool equal : {false, true}) {
    data.Scales.EqualScale = equal;
    Draw();
    int texts = 0;
    for (const TRecordedText& t : canvas.Texts) {
      if (t.Font.Height != 30) continue;  // the title lies above everything
      ++texts;
      const QRect cell = TextCell(t).adjusted(1, 1, -1, -1);
      for (const TRecordedLine& l : canvas.Lines) {
        if (l.Color != 0) continue;
        const QRect line = QRect(QPoint(l.From.X, l.From.Y), QPoint(l.To.X, l.To.Y)).normalized();
        EXPECT_FALSE(cell.intersects(line.adjusted(0, 0, 1, 1)))
            << t.Text << " and the line from " << l.From.X << "," << l.From.Y << " to " << l.To.X
            << "," << l.To.Y << (equal ? " at equal scale" : "");
      }
    }
    EXPECT_GT(texts, 6);
  }
}

// At equal scale a unit is as long across as up, the limits asked for stay inside, and the
// axes keep their places and sides: a circle comes out round.
TEST_P(NyquistPlacement, EqualScaleDrawsACircleRound) {
  const NyquistCase& c = GetParam();
  data.Kind = dkNyquist;
  data.Scales.ScReal = {false, scLin, c.reBeg, c.reEnd};
  data.Scales.ScImag = {false, scLin, c.imBeg, c.imEnd};
  data.ONodeCount = 1;
  const double cx = (c.reBeg + c.reEnd) / 2, cy = (c.imBeg + c.imEnd) / 2;
  const double radius = std::min(c.reEnd - c.reBeg, c.imEnd - c.imBeg) / 3;
  for (int i = 0; i <= TResults::NPkt; ++i) {
    const double a = 2 * std::numbers::pi * i / TResults::NPkt;
    results->Real[0].Data[i] = cx + radius * std::cos(a);
    results->Imag[0].Data[i] = cy + radius * std::sin(a);
  }
  const TDiagramPanel plain = DiagramPanels(plot.PlotField, data)[0];
  data.Scales.EqualScale = true;
  const TDiagramPanel p = DiagramPanels(plot.PlotField, data)[0];
  EXPECT_EQ(p.Field, plain.Field);
  const double across = (p.XEnd - p.XBeg) / (p.Field.Right - p.Field.Left);
  const double up = (p.YEnd - p.YBeg) / (p.Field.Top - p.Field.Bottom);
  EXPECT_NEAR(across / up, 1, 1e-12);
  EXPECT_LE(p.XBeg, c.reBeg);
  EXPECT_GE(p.XEnd, c.reEnd);
  EXPECT_LE(p.YBeg, c.imBeg);
  EXPECT_GE(p.YEnd, c.imEnd);
  // On the page, and on a screen that stretches the page to twice its width.
  for (const TIPoint area : {TIPoint{0, 0}, TIPoint{1600, 560}}) {
    if (area.X > 0) {
      SetScreenView(plot, area);
      data.PixelAspect = ScreenPixelAspect(DefaultPageSize, area);
      ASSERT_GT(data.PixelAspect, 2);
    }
    Draw();
    TIPoint lo{1 << 30, 1 << 30}, hi{-(1 << 30), -(1 << 30)};
    for (const TRecordedLine& l : CurveLines()) {
      for (const TIPoint& q : {l.From, l.To}) {
        lo = {std::min(lo.X, q.X), std::min(lo.Y, q.Y)};
        hi = {std::max(hi.X, q.X), std::max(hi.Y, q.Y)};
      }
    }
    const double sx = std::fabs(static_cast<double>(canvas.ViewportExt().X) / canvas.WindowExt().X);
    const double sy = std::fabs(static_cast<double>(canvas.ViewportExt().Y) / canvas.WindowExt().Y);
    EXPECT_NEAR((hi.X - lo.X) * sx, (hi.Y - lo.Y) * sy, 3 * std::max(sx, sy)) << area.X;
  }
}

// The point -1 is marked by a small circle on the real axis wherever the panel shows it.
TEST_F(DiagramTest, NyquistMarksThePointMinusOne) {
  data.Kind = dkNyquist;
  auto markSegments = [&] {
    Draw();
    const double x = plot.UserScale(1, -1.0), y = plot.UserScale(2, 0.0);
    int n = 0;
    for (const TRecordedLine& l : canvas.Lines) {
      auto onCircle = [&](TIPoint q) {
        return std::abs(std::hypot(q.X - x * 100, q.Y - y * 100) - 20) < 1.5;
      };
      n += l.Color == 0 && onCircle(l.From) && onCircle(l.To);
    }
    return n;
  };
  for (const auto& [re, im, marked] :
       {std::tuple{TScale{false, scLin, -2, 1}, TScale{false, scLin, -1, 1}, true},
        std::tuple{TScale{false, scLin, -1, 1}, TScale{false, scLin, -2, 0}, true},
        std::tuple{TScale{false, scLin, -0.5, 1}, TScale{false, scLin, -1, 1}, false},
        std::tuple{TScale{false, scLin, -2, 1}, TScale{false, scLin, 0.5, 1}, false}}) {
    data.Scales.ScReal = re;
    data.Scales.ScImag = im;
    EXPECT_EQ(markSegments() >= 16, marked) << re.SBeg << " " << im.SBeg;
  }
}

TEST_F(DiagramTest, VariableValuesComeFirstAndTheFixedValueLast) {
  data.ONodeCount = 2;
  data.VarCount = 3;
  data.Lines.CvFixColors = {0, kFix1, kFix2, 1, 1};
  data.Lines.CvVarColors = {0, kVar1, kVar2, 1, 1};
  data.Scales.ScAmpl = {false, scLin, 0, 5};
  for (int o = 1; o <= 2; ++o)
    for (int v = 0; v <= 3; ++v) results->Ampl[CurveIndex(v, o)].Data.fill(v + 1);
  Draw();

  // Runs of consecutive curve segments in the amplitude panel, by pen and height.
  struct Run {
    TColor color;
    int y;
    TPenStyle style;
    int width;
    int segments;
  };
  std::vector<Run> runs;
  for (const TRecordedLine& l : CurveLines()) {
    if (l.From.Y < 1565) continue;
    if (runs.empty() || runs.back().color != l.Color || runs.back().y != l.To.Y) {
      runs.push_back({l.Color, l.To.Y, l.Style, l.Width, 0});
    }
    ++runs.back().segments;
  }
  ASSERT_EQ(runs.size(), 8u);
  const TColor colors[8] = {kVar1, kVar1, kVar1, kFix1, kVar2, kVar2, kVar2, kFix2};
  const int variant[8] = {3, 2, 1, 0, 3, 2, 1, 0};
  // Amplitudes 4, 3, 2, 1 on the 0 ... 5 scale of the panel from 15.65 to 26.6 cm.
  const int height[8] = {2441, 2222, 2003, 1784, 2441, 2222, 2003, 1784};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].color, colors[i]);
    EXPECT_EQ(runs[i].y, height[i]);
    EXPECT_EQ(runs[i].segments, TResults::NPkt);
    EXPECT_EQ(runs[i].style, variant[i] == 0 ? psSolid : psDash);
    EXPECT_EQ(runs[i].width, variant[i] == 0 ? 2 : 1);
  }
}

// Widths come from the circuit file unchecked; a pen of metres would bury the page.
TEST_F(DiagramTest, CurveWidthsStayWithinTheLinesPageRange) {
  data.VarCount = 1;
  data.Lines.CvFixWidth = 30000;
  data.Lines.CvVarWidth = -7;
  data.Lines.CvFixColors[1] = kFix1;
  data.Lines.CvVarColors[1] = kVar1;
  Draw();
  bool fix = false, var = false;
  for (const TRecordedLine& l : CurveLines()) {
    if (l.Color == kFix1) {
      fix = true;
      EXPECT_EQ(l.Width, kMaxCurveWidth);
    } else if (l.Color == kVar1) {
      var = true;
      EXPECT_EQ(l.Width, 0);
    }
  }
  EXPECT_TRUE(fix && var);
}

TEST_F(DiagramTest, ZeroAmplitudeInDecibelsEndsAtTheLowerPanelEdge) {
  data.Scales.ScAmpl = {false, scdB, -50, 10};
  TFreqArr& a = results->Ampl[0].Data;
  a.fill(1.0);
  a[200] = 0.0;
  Draw();
  bool reachesEdge = false;
  for (const TRecordedLine& l : CurveLines()) {
    if (l.From.Y < 1565 && l.To.Y < 1565) continue;  // phase panel
    EXPECT_GE(std::min(l.From.Y, l.To.Y), 1565);
    EXPECT_LE(std::max(l.From.Y, l.To.Y), 2660);
    reachesEdge = reachesEdge || l.To.Y == 1565;
  }
  EXPECT_TRUE(reachesEdge);
}

TEST_F(DiagramTest, UnusableLimitsStillGiveADiagram) {
  data.Scales.ScAmpl = {false, scLog, 0, 0};
  data.Scales.ScPhase = {false, scLin, 7, 7};
  data.Scales.ScFreq.SBeg = std::nan("");
  data.Scales.ScReal = {false, scLin, 1e308, -1e308};
  data.Scales.ScImag = {false, scLin, 0, 0};
  for (TDiagramKind kind : {dkBode, dkNyquist}) {
    data.Kind = kind;
    Draw();
    EXPECT_NE(FindText(kind == dkBode ? "Amplitude" : "Imaginary part"), nullptr);
    EXPECT_GT(canvas.Lines.size(), 100u);
    for (const TRecordedLine& l : canvas.Lines) {
      ASSERT_GE(std::min(l.From.X, l.To.X), 100);
      ASSERT_LE(std::max(l.From.X, l.To.X), 2000);
      ASSERT_GE(std::min(l.From.Y, l.To.Y), 100);
      ASSERT_LE(std::max(l.From.Y, l.To.Y), 2840);
    }
  }
}

// Limits 600 decades apart: the curve of amplitude 1 still lies halfway up the panel, not
// along its lower edge.
TEST_F(DiagramTest, LogarithmicLimitsTooFarApartKeepTheCurveInPlace) {
  data.Scales.ScAmpl = {false, scLog, 1e-300, 1e300};
  for (TFreqData& c : results->Ampl) c.Data.fill(1.0);
  Draw();
  int amplitude = 0;
  for (const TRecordedLine& l : CurveLines()) {
    if (l.From.Y < 1565) continue;  // phase panel
    ++amplitude;
    EXPECT_EQ(l.From.Y, rnd((15.65 + 10.95 / 2) * 100));
  }
  EXPECT_EQ(amplitude, TResults::NPkt);
}

// A page with a clip box from (2, 2) to (12, 12) cm and nothing drawn yet.
struct TClipPage {
  TRecordingCanvas canvas;
  TPlot plot{&canvas};
  TClipBox box;
  TClipPage() {
    SetPageField(plot, DefaultPageSize);
    plot.StartPlot(true, 15);
    canvas.Clear();
    box.SetClipBox(2, 2, 12, 12);
  }
};

class ClipPlot : public ::testing::Test, protected TClipPage {};

// A curve that leaves the panel is drawn to the border, interrupted, and taken up again
// where it comes back.
TEST_F(ClipPlot, LeavesAndReentersThePanel) {
  box.ClipPlot(plot, 3, 7, 7);
  box.ClipPlot(plot, 2, 7, 10);
  box.ClipPlot(plot, 2, 7, 16);  // leaves through the top
  box.ClipPlot(plot, 2, 8, 18);  // outside: nothing
  box.ClipPlot(plot, 2, 9, 10);  // comes back
  box.ClipPlot(plot, 2, 20, 4);  // leaves through the right edge
  ASSERT_EQ(canvas.Lines.size(), 4u);
  EXPECT_EQ(canvas.Lines[0].From, (TIPoint{700, 700}));
  EXPECT_EQ(canvas.Lines[0].To, (TIPoint{700, 1000}));
  EXPECT_EQ(canvas.Lines[1].To, (TIPoint{700, 1200}));
  // Entry from (8, 18) towards (9, 10): through y = 12 at x = 8.75.
  EXPECT_EQ(canvas.Lines[2].From, (TIPoint{875, 1200}));
  EXPECT_EQ(canvas.Lines[2].To, (TIPoint{900, 1000}));
  // Exit from (9, 10) towards (20, 4): through x = 12 at y = 10 - 3 * 6 / 11.
  EXPECT_EQ(canvas.Lines[3].To, (TIPoint{1200, rnd((10 - 18.0 / 11) * 100)}));
}

// An infinite sample (the logarithm of 0) lies beyond the nearest border; a NaN sample
// was never computed and interrupts the curve.
TEST_F(ClipPlot, NonFiniteSamples) {
  box.ClipPlot(plot, 3, 5, 5);
  box.ClipPlot(plot, 2, 5, -INFINITY);
  box.ClipPlot(plot, 2, 6, 6);
  ASSERT_EQ(canvas.Lines.size(), 2u);
  EXPECT_EQ(canvas.Lines[0].To, (TIPoint{500, 200}));
  EXPECT_EQ(canvas.Lines[1].From.Y, 200);
  EXPECT_EQ(canvas.Lines[1].To, (TIPoint{600, 600}));

  canvas.Clear();
  box.ClipPlot(plot, 2, 7, std::nan(""));
  box.ClipPlot(plot, 2, std::nan(""), 7);
  box.ClipPlot(plot, 2, 8, 8);  // starts afresh
  box.ClipPlot(plot, 2, 9, 9);
  ASSERT_EQ(canvas.Lines.size(), 1u);
  EXPECT_EQ(canvas.Lines[0].From, (TIPoint{800, 800}));
  EXPECT_EQ(canvas.Lines[0].To, (TIPoint{900, 900}));
}

// Curves that share their x values take the prepared path; it must draw exactly what the
// plain one draws, across entries, exits, infinite and missing samples.
TEST_F(ClipPlot, PreparedXDrawsAsPlain) {
  const double pts[][2] = {{5, 5},      {7, 10},    {7, 16},        {8, 18},           {9, 10},
                           {20, 4},     {3, 3},     {4, -INFINITY}, {6, std::nan("")}, {6.5, 7},
                           {-1e9, 1e9}, {11.9, 2.1}};
  auto record = [&](bool prepared) {
    TClipPage page;
    auto& [rec, onPage, clip] = page;
    int pen = 3;
    for (const auto& p : pts) {
      if (prepared) {
        double s, xd;
        clip.PrepareX(p[0], s, xd);
        clip.ClipPlotAt(onPage, pen, s, xd, p[1]);
      } else {
        clip.ClipPlot(onPage, pen, p[0], p[1]);
      }
      pen = 2;
    }
    std::vector<std::array<int, 4>> lines;
    for (const TRecordedLine& l : rec.Lines) lines.push_back({l.From.X, l.From.Y, l.To.X, l.To.Y});
    return std::make_pair(lines, rec.MoveCount);
  };
  const auto plain = record(false);
  EXPECT_GE(plain.first.size(), 5u);
  EXPECT_EQ(record(true), plain);
}

// The command-line tool leaves the samples of a variant that failed part way NaN: the
// curve ends at its last computed sample, on the dB scale as well.
TEST_F(DiagramTest, MissingSamplesEndTheCurve) {
  for (TScaleMode mode : {scLin, scdB}) {
    SCOPED_TRACE(mode);
    data.Scales.ScAmpl = mode == scdB ? TScale{false, scdB, -50, 10} : TScale{false, scLin, 0, 1};
    for (TDataMatrix* m : {&results->Ampl, &results->Phase, &results->Real, &results->Imag})
      std::fill(m->at(0).Data.begin() + 300, m->at(0).Data.end(), std::nan(""));
    for (TDiagramKind kind : {dkBode, dkNyquist}) {
      data.Kind = kind;
      Draw();
      const std::vector<TRecordedLine> lines = CurveLines();
      ASSERT_FALSE(lines.empty());
      // The samples lie at one height (and one real part) inside the panels.
      for (const TRecordedLine& l : lines) {
        EXPECT_EQ(l.From.Y, l.To.Y);
        if (kind == dkNyquist) {
          EXPECT_EQ(l.From.X, l.To.X);
        }
      }
      if (kind == dkBode) {
        EXPECT_EQ(lines.size(), 2u * 299);
      }
    }
  }
}

class BandDiagramTest : public DiagramTest {
 protected:
  BandDiagramTest() : band(std::make_unique<TToleranceBand>()) {
    band->Freq = results->Freq;
    band->Outputs = 1;
    data.Lines.CvFixColors[1] = kFix1;
  }

  std::vector<TRecordedFill> BandFills() const {
    std::vector<TRecordedFill> out;
    for (const TRecordedFill& f : canvas.Fills)
      if (f.Kind == rfPolygon && f.Color == BandColor(kFix1)) out.push_back(f);
    return out;
  }

  std::unique_ptr<TToleranceBand> band;
};

TEST_F(BandDiagramTest, BodeBandFillsBetweenItsEdgesBehindTheCurveInsideEachPanel) {
  data.Scales.ScAmpl = {false, scLin, 0, 5};
  data.Scales.ScPhase = {false, scLin, -90, 0};
  TBandCurves& c = band->Out[1];
  c.AmplMin.fill(0.25);
  c.AmplMax.fill(1.0);
  c.AmplMax[250] = 100;  // far above the panel
  c.PhaseMin.fill(-60);
  c.PhaseMax.fill(-30);
  Draw();
  EXPECT_TRUE(BandFills().empty());

  data.Band = band.get();
  Draw();
  const std::vector<TRecordedFill> fills = BandFills();
  ASSERT_EQ(fills.size(), 2u);
  const struct {
    int Bottom, Top;
  } expected[2] = {{1620, 2660}, {665, 1030}};  // amplitude clipped at its top, phase
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    int lo = INT32_MAX, hi = INT32_MIN;
    for (const TIPoint& q : fills[p].Points) {
      EXPECT_GE(q.X, 220);
      EXPECT_LE(q.X, 1975);
      lo = std::min(lo, q.Y);
      hi = std::max(hi, q.Y);
    }
    EXPECT_EQ(lo, expected[p].Bottom);
    EXPECT_EQ(hi, expected[p].Top);
  }
  // Behind the fixed-value curve of its panel.
  std::size_t firstCurve = SIZE_MAX;
  for (const TRecordedLine& l : CurveLines())
    if (l.Color == kFix1 && l.From.Y >= 1565) firstCurve = std::min(firstCurve, l.Seq);
  EXPECT_LT(fills[0].Seq, firstCurve);
}

TEST_F(BandDiagramTest, GroupDelayPanelHasNoBand) {
  auto delay = std::make_unique<TDataMatrix>();
  data.Lower = lpGroupDelay;
  data.GroupDelay = delay.get();
  band->Out[1].AmplMax.fill(2);
  data.Band = band.get();
  Draw();
  const std::vector<TRecordedFill> fills = BandFills();
  ASSERT_EQ(fills.size(), 1u);
  for (const TIPoint& q : fills[0].Points) EXPECT_GE(q.Y, 1565);  // the amplitude panel
}

TEST_F(BandDiagramTest, NyquistBandCoversTheCloudBetweenItsAmplitudes) {
  data.Kind = dkNyquist;
  data.Scales.ScReal = {false, scLin, -1, 1};
  data.Scales.ScImag = {false, scLin, -1, 1};
  TBandCurves& c = band->Out[1];
  c.AmplMin.fill(0.4);
  c.AmplMax.fill(0.6);
  for (int i = 0; i <= NPkt; ++i) {
    c.PhaseMin[i] = -90.0 * i / NPkt - 5;
    c.PhaseMax[i] = -90.0 * i / NPkt + 5;
  }
  data.Band = band.get();
  Draw();
  const std::vector<TRecordedFill> fills = BandFills();
  ASSERT_EQ(fills.size(), static_cast<std::size_t>(NPkt));
  // The origin stands at (1050, 1420); one unit is 925 across and 1240 up.
  for (const TRecordedFill& f : fills) {
    for (const TIPoint& q : f.Points) {
      const double u = (q.X - 1050) / 925.0, v = (q.Y - 1420) / 1240.0;
      const double r = std::sqrt(u * u + v * v);
      ASSERT_GT(r, 0.4 * std::cos(2.5 * std::numbers::pi / 180) - 0.003);
      ASSERT_LT(r, 0.6 + 0.003);
      ASSERT_LE(v, 0.6 * std::sin(5.5 * std::numbers::pi / 180));
    }
  }
}

TEST(DiagramBand, ColourIsMostlyWhite) {
  EXPECT_EQ(BandColor(0x0000FF), 0xCCCCFF);
  EXPECT_EQ(BandColor(0), 0xCCCCCC);
  EXPECT_EQ(BandColor(0xFFFFFF), 0xFFFFFF);
  EXPECT_EQ(BandColor(0x008000), 0xCCE5CC);
}

TEST(DiagramBand, PolygonsAreClippedToTheBox) {
  const TFRect box{0, 10, 10, 0};
  const struct {
    std::vector<TFPoint> In;
    std::vector<TFPoint> Out;
  } cases[] = {
      {{{2, 2}, {8, 2}, {8, 8}}, {{2, 2}, {8, 2}, {8, 8}}},
      {{{-5, 5}, {5, 5}, {5, 20}}, {{0, 5}, {5, 5}, {5, 10}, {0, 10}}},
      {{{20, 20}, {30, 20}, {30, 30}}, {}},
      {{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  for (const auto& c : cases) {
    const std::vector<TFPoint> got = ClipPolygon(c.In, box);
    ASSERT_EQ(got.size(), c.Out.size());
    // The same cycle, whichever corner it starts from.
    std::size_t start = 0;
    while (start < got.size() && !(got[start] == c.Out[0])) ++start;
    ASSERT_TRUE(got.empty() || start < got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[(start + i) % got.size()].X, c.Out[i].X, 1e-12);
      EXPECT_NEAR(got[(start + i) % got.size()].Y, c.Out[i].Y, 1e-12);
    }
  }
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST_F(DiagramTest, GhostCurvesLieFaintlyBeneathTheCurvesInTheSameAxes) {
  data.ONodeCount = 1;
  data.Lines.CvFixColors[1] = 0x0000FF;  // red
  data.Scales.ScAmpl = {false, scLin, 0, 5};
  results->Ampl[CurveIndex(0, 1)].Data.fill(2);
  TResults before = *results;
  before.Ampl[CurveIndex(0, 1)].Data.fill(1);
  data.Ghost = &before;
  Draw();
  std::vector<TRecordedLine> amplitude;
  for (const TRecordedLine& l : CurveLines())
    if (l.From.Y >= 1565) amplitude.push_back(l);
  ASSERT_EQ(amplitude.size(), 2u * TResults::NPkt);
  const double scale = 10.95 / 5;
  // First the ghost at 1 in a light red, then the curve at 2 in red on top of it.
  EXPECT_EQ(amplitude.front().Color, 0xAAAAFF);
  EXPECT_EQ(amplitude.front().To.Y, rnd((15.65 + 1 * scale) * 100));
  EXPECT_EQ(amplitude.back().Color, 0x0000FF);
  EXPECT_EQ(amplitude.back().To.Y, rnd((15.65 + 2 * scale) * 100));
  // Without results there is nothing to compare the ghost with.
  data.Results = nullptr;
  Draw();
  EXPECT_TRUE(CurveLines().empty());
}

}  // namespace
}  // namespace tlm
