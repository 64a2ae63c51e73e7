// The curve labels, the legend and the shades of a family, drawn through the recording
// canvas: where the names go, that they keep clear of each other and of every other text of
// the page, and what the choices leave as it was.
#include <gtest/gtest.h>

#include <QRect>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "env/decimal.h"
#include "plot/curve_marks.h"
#include "plot/recording_canvas.h"

namespace tlm {
namespace {

constexpr TColor kFix1 = 0x0000FF, kVar1 = 0xFF8040;

// n variable values from 1k up in steps of the E12 series and the fixed value 10k; output o
// is a low pass of order o whose corner falls as the value rises, so that some curves leave
// the amplitude panel through its bottom and the phases of one output end close together.
struct TFamily {
  std::unique_ptr<TResults> Results = std::make_unique<TResults>();
  TDiagramData Data;

  TFamily(int Values, int Outputs, TDiagramKind Kind) {
    static const double e12[] = {1, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2};
    TDiagramFamily& f = Data.Family;
    f.Component = "R2";
    f.FixedValue = 10e3;
    for (int k = 0; k < Values; ++k) f.Values.push_back(e12[k % 12] * 1e3 * (k >= 12 ? 10 : 1));
    for (int o = 1; o <= Outputs; ++o) f.OutNodes[o] = 2 * o + 1;
    const double q = std::exp(std::log(1e4) / NPkt);
    double fr = 10;
    for (int i = 0; i <= NPkt; ++i, fr *= q) Results->Freq[i] = fr;
    for (int k = 0; k <= Values; ++k) {
      const double value = k == 0 ? f.FixedValue : f.Values[k - 1];
      for (int o = 1; o <= Outputs; ++o) {
        const int c = CurveIndex(k, o);
        for (int i = 0; i <= NPkt; ++i) {
          const double x = Results->Freq[i] * value / 1e7;
          const double a = std::pow(1 + x * x, -0.5 * o);
          const double p = -o * std::atan(x);
          Results->Ampl[c].Data[i] = a;
          Results->Phase[c].Data[i] = p * 180 / M_PI;
          Results->Real[c].Data[i] = a * std::cos(p);
          Results->Imag[c].Data[i] = a * std::sin(p);
        }
      }
    }
    Data.Description = "A family of low passes";
    Data.SchName = "family.nwd";
    Data.Date = std::chrono::year(2026) / 2 / 1;
    Data.Kind = Kind;
    Data.ONodeCount = Outputs;
    Data.VarCount = Values;
    Data.Results = Results.get();
    Data.Scales.ScAmpl = {false, scdB, -60, 10};
    Data.Scales.ScPhase = {false, scLin, -380, 10};
    Data.Scales.ScReal = {false, scLin, -1.1, 1.1};
    Data.Scales.ScImag = {false, scLin, -1.1, 0.6};
    Data.Lines.CvFixColors[1] = kFix1;
    Data.Lines.CvVarColors[1] = kVar1;
    Data.CurveLabels = Data.Legend = true;
  }
};

// A page drawn in two parts: everything but the marks, and the marks alone.
struct TDrawn {
  TRecordingCanvas Page, Marks;
  TFRect PlotField;
  std::vector<TDiagramPanel> Panels;
};

void DrawPage(const TDiagramData& Data, const TFPoint& PageSize, TDrawn& Out) {
  for (TRecordingCanvas* canvas : {&Out.Page, &Out.Marks}) {
    TPlot plot(canvas);
    SetPageField(plot, PageSize);
    plot.SetClipWindow(plot.WindField);
    TDiagramLayers layers = dlPage;
    if (canvas == &Out.Page) layers.Marks = false;
    if (canvas == &Out.Marks) layers = {false, false, false, -1, true};
    DrawDiagram(plot, Data, layers);
    Out.PlotField = plot.PlotField;
  }
  Out.Panels = DiagramPanels(Out.PlotField, Data);
}

// The cell of a recorded text in logical units (y up), by the recording canvas's font model.
QRect Cell(const TRecordedText& t) {
  const int w = static_cast<int>(std::lround(static_cast<double>(Utf8Length(t.Text)) *
                                             TRecordingCanvas::kCharWidthFactor * t.Font.Height));
  return QRect(t.Pos.X, t.Pos.Y - t.Font.Height, w, t.Font.Height);
}

QRect Logical(const TFRect& r) {
  return QRect(QPoint(static_cast<int>(std::lround(r.Left * 100)),
                      static_cast<int>(std::lround(r.Bottom * 100))),
               QPoint(static_cast<int>(std::lround(r.Right * 100)) - 1,
                      static_cast<int>(std::lround(r.Top * 100)) - 1));
}

bool IsLegendText(const TRecordedText& t) { return t.Text.starts_with("Output "); }

std::vector<const TRecordedText*> Labels(const TDrawn& d) {
  std::vector<const TRecordedText*> out;
  for (const TRecordedText& t : d.Marks.Texts)
    if (!IsLegendText(t)) out.push_back(&t);
  return out;
}

struct TPageSize {
  const char* name;
  TFPoint size;
  bool everyName = true;  // a small screen's page leaves names out rather than crowd them
};

// The tool's page, the window's page without a printer, the printable areas of the papers a
// printer offers, in portrait order, and the smaller pages the screen lays out on the drawing
// area of an 800 x 600 screen and of a 1600 x 1000 one at a scale factor of 2.
const TPageSize kPages[] = {
    {"tool", DefaultPageSize},
    {"no printer", {21.0, 29.48}},
    {"A4", {20.0, 28.7}},
    {"Letter", {20.9, 26.9}},
    {"Legal", {20.9, 34.5}},
    {"A5", {14.0, 20.2}},
    {"A3", {28.7, 41.0}},
    {"screen of 800 x 600", ScreenPageSize({21.0, 29.48}, {370, 470}, 1), false},
    {"screen at twice the pixels", ScreenPageSize({21.0, 29.48}, {1100, 1440}, 2), false},
};

struct TFamilySize {
  int values, outputs;
};
const TFamilySize kFamilies[] = {{2, 1}, {5, 2}, {12, 1}, {12, 4}, {19, 1}, {19, 2}, {19, 4}};

// Every name is drawn, inside its panel or in the column beside the Bode panels and between
// their top and bottom edges, and no name meets another, the legend or any other text of the
// page (title, captions, axis numbers, the footer).
TEST(DiagramMarks, NamesKeepClearOnEveryPageAndFamily) {
  SetDecimalSeparator('.');
  for (TDiagramKind kind : {dkBode, dkNyquist}) {
    for (const TFamilySize& fs : kFamilies) {
      const TFamily family(fs.values, fs.outputs, kind);
      for (const TPageSize& page : kPages) {
        SCOPED_TRACE(testing::Message() << (kind == dkBode ? "Bode " : "Nyquist ") << fs.values
                                        << " values, " << fs.outputs << " outputs, " << page.name);
        TDrawn d;
        DrawPage(family.Data, page.size, d);
        const std::vector<const TRecordedText*> labels = Labels(d);
        // Every curve named in every panel.
        const std::size_t curves =
            static_cast<std::size_t>(fs.outputs * (fs.values + 1)) * d.Panels.size();
        if (page.everyName) {
          EXPECT_EQ(labels.size(), curves);
        } else {
          EXPECT_GE(labels.size(), curves / 2);
        }
        std::vector<QRect> panels;
        for (const TDiagramPanel& p : d.Panels) panels.push_back(Logical(p.Field));
        const QRect field = Logical(d.PlotField);
        for (std::size_t i = 0; i < labels.size(); ++i) {
          const QRect c = Cell(*labels[i]);
          EXPECT_TRUE(field.contains(c)) << labels[i]->Text;
          const bool inPanel = std::any_of(panels.begin(), panels.end(),
                                           [&](const QRect& p) { return p.contains(c); });
          const bool beside =
              kind == dkBode && std::any_of(panels.begin(), panels.end(), [&](const QRect& p) {
                return c.left() > p.right() && c.top() >= p.top() && c.bottom() <= p.bottom();
              });
          EXPECT_TRUE(inPanel || beside) << labels[i]->Text;
          for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(c.intersects(Cell(*labels[j])))
                << labels[i]->Text << " meets " << labels[j]->Text;
          for (const TRecordedText& t : d.Marks.Texts) {
            if (IsLegendText(t)) {
              EXPECT_FALSE(c.intersects(Cell(t))) << labels[i]->Text;
            }
          }
          for (const TRecordedText& t : d.Page.Texts)
            EXPECT_FALSE(c.intersects(Cell(t))) << labels[i]->Text << " meets " << t.Text;
        }
        // The legend: one line per output inside the first panel, clear of the page's texts.
        int legendLines = 0;
        for (const TRecordedText& t : d.Marks.Texts) {
          if (!IsLegendText(t)) continue;
          ++legendLines;
          EXPECT_TRUE(panels.front().contains(Cell(t))) << t.Text;
          for (const TRecordedText& other : d.Page.Texts)
            EXPECT_FALSE(Cell(t).intersects(Cell(other))) << t.Text << " meets " << other.Text;
        }
        EXPECT_EQ(legendLines, fs.outputs);
      }
    }
  }
  SetDecimalSeparator(0);
}

class DiagramMarksTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator(0); }

  const TRecordedText* Find(const TRecordingCanvas& c, const std::string& text) const {
    for (const TRecordedText& t : c.Texts)
      if (t.Text == text) return &t;
    return nullptr;
  }
};

// The phases of one output end at one height: the names are moved apart along the edge, in
// the column right of the panel, each one off its curve's end with a leader from there.
TEST_F(DiagramMarksTest, NamesAtOneEndMoveApartWithLeaders) {
  TFamily family(6, 1, dkBode);
  for (int k = 0; k <= 6; ++k) family.Results->Phase[CurveIndex(k, 1)].Data.fill(-45);
  TDrawn d;
  DrawPage(family.Data, DefaultPageSize, d);
  const TDiagramPanel& phase = d.Panels[1];
  const TFPoint end = phase.ToPlot(family.Results->Freq[NPkt], -45);
  std::vector<QRect> cells;
  for (const TRecordedText& t : d.Marks.Texts) {
    const QRect c = Cell(t);
    if (c.bottom() < std::lround(phase.Field.Bottom * 100) ||
        c.top() > std::lround(phase.Field.Top * 100))
      continue;
    cells.push_back(c);
    EXPECT_GT(c.left(), std::lround(phase.Field.Right * 100)) << t.Text;
    EXPECT_EQ(t.Font.Color, t.Text == "R2 = 10k" ? kFix1 : kVar1) << t.Text;
  }
  ASSERT_EQ(cells.size(), 7u);
  // Stacked about the end's height, one pitch apart.
  std::sort(cells.begin(), cells.end(),
            [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
  for (std::size_t i = 1; i < cells.size(); ++i)
    EXPECT_NEAR(cells[i].y() - cells[i - 1].y(), 35, 1);
  const int centre = (cells.front().center().y() + cells.back().center().y()) / 2;
  EXPECT_NEAR(centre, std::lround(end.Y * 100), 2);
  // Every name but the one level with the end has a thin leader from the end.
  int leaders = 0;
  for (const TRecordedLine& l : d.Marks.Lines) {
    if (l.From != TIPoint{static_cast<int>(std::lround(end.X * 100)),
                          static_cast<int>(std::lround(end.Y * 100))})
      continue;
    ++leaders;
    EXPECT_EQ(l.Width, 1);
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const QRect& c) {
      return std::abs(l.To.X - c.left()) <= 4 && std::abs(l.To.Y - c.center().y()) <= 2;
    }));
  }
  EXPECT_EQ(leaders, 6);
}

// Names follow their curves' ends from top to bottom, whatever the order of the values.
TEST_F(DiagramMarksTest, NamesKeepTheOrderOfTheirCurvesEnds) {
  TFamily family(4, 1, dkBode);
  family.Data.Family.Values = {4.7e3, 1e3, 22e3, 2.2e3};
  const double ends[] = {-100, -180, -120, -200, -150};  // variants 0 ... 4
  for (int k = 0; k <= 4; ++k) family.Results->Phase[CurveIndex(k, 1)].Data.fill(ends[k]);
  TDrawn d;
  DrawPage(family.Data, DefaultPageSize, d);
  std::vector<std::pair<int, std::string>> byHeight;
  const TDiagramPanel& phase = d.Panels[1];
  for (const TRecordedText& t : d.Marks.Texts)
    if (Cell(t).top() < std::lround(phase.Field.Top * 100) && !IsLegendText(t))
      byHeight.push_back({-Cell(t).center().y(), t.Text});
  std::sort(byHeight.begin(), byHeight.end());
  std::vector<std::string> order;
  for (const auto& [y, text] : byHeight) order.push_back(text);
  EXPECT_EQ(order, (std::vector<std::string>{"R2 = 10k", "1k", "2.2k", "4.7k", "22k"}));
}

// The column takes its room from the Bode panels, for the curves and the read-out alike; no
// family, or no labels, leave the panels as they were, and the Nyquist panel never moves.
TEST_F(DiagramMarksTest, ColumnNarrowsTheBodePanelsOnly) {
  TFamily family(5, 2, dkBode);
  TDiagramData plain = family.Data;
  plain.CurveLabels = false;
  const TFRect P{1, 28.4, 20, 1};
  const std::vector<TDiagramPanel> with = DiagramPanels(P, family.Data);
  const std::vector<TDiagramPanel> without = DiagramPanels(P, plain);
  EXPECT_DOUBLE_EQ(without[0].Field.Right, 19.75);
  EXPECT_LT(with[0].Field.Right, 19.75 - 0.3 - 8 * 0.6 * 0.3);
  EXPECT_DOUBLE_EQ(with[1].Field.Right, with[0].Field.Right);
  EXPECT_DOUBLE_EQ(with[0].Field.Left, without[0].Field.Left);

  TDiagramData none = family.Data;
  none.Family.Component.clear();
  EXPECT_DOUBLE_EQ(DiagramPanels(P, none)[0].Field.Right, 19.75);
  TDiagramData legendOnly = plain;
  legendOnly.Legend = true;
  EXPECT_DOUBLE_EQ(DiagramPanels(P, legendOnly)[0].Field.Right, 19.75);

  TDiagramData nyquist = family.Data;
  nyquist.Kind = dkNyquist;
  plain.Kind = dkNyquist;
  EXPECT_DOUBLE_EQ(DiagramPanels(P, nyquist)[0].Field.Right,
                   DiagramPanels(P, plain)[0].Field.Right);

  // The curves end at the narrowed edge.
  TDrawn d;
  DrawPage(family.Data, DefaultPageSize, d);
  int right = 0;
  for (const TRecordedLine& l : d.Page.Lines)
    if (l.Color == kFix1) right = std::max(right, l.To.X);
  EXPECT_EQ(right, std::lround(with[0].Field.Right * 100));
}

// The legend goes where it covers the fewest curves: below curves along the top of the
// amplitude panel, above curves along its bottom.
TEST_F(DiagramMarksTest, LegendTakesTheEmptiestCorner) {
  struct Case {
    double level;  // dB
    bool below;
  } cases[] = {{2, true}, {-37, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TFamily family(3, 2, dkBode);
    family.Data.CurveLabels = false;
    family.Data.Scales.ScAmpl = {false, scdB, -40, 5};
    for (TFreqData& curve : family.Results->Ampl) curve.Data.fill(std::pow(10, c.level / 20));
    TDrawn d;
    DrawPage(family.Data, DefaultPageSize, d);
    const TRecordedText* line = Find(d.Marks, "Output 2 (node 5)");
    ASSERT_NE(line, nullptr);
    const QRect panel = Logical(d.Panels[0].Field);
    const QRect cell = Cell(*line);
    EXPECT_TRUE(panel.contains(cell));
    EXPECT_EQ(cell.center().y() < panel.center().y(), c.below)
        << cell.center().y() << " in " << panel.top() << " ... " << panel.bottom();
    // Its line samples: fixed solid, variable dashed, in the output's colours.
    std::vector<TRecordedLine> samples;
    for (const TRecordedLine& l : d.Marks.Lines)
      if (l.From.Y == l.To.Y && l.To.X < cell.left() && l.From.X > panel.left() &&
          std::abs(l.From.Y - cell.center().y()) <= 2)
        samples.push_back(l);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].Style, psSolid);
    EXPECT_EQ(samples[0].Color, family.Data.Lines.CvFixColors[2]);
    EXPECT_EQ(samples[1].Style, psDash);
    EXPECT_EQ(samples[1].Color, family.Data.Lines.CvVarColors[2]);
    EXPECT_FALSE(Find(d.Marks, "R2 = 10k")) << "no labels asked for";
  }
}

TEST(DiagramShades, FromLightToDarkWithTheBaseInTheMiddle) {
  const TColor base = 0x4080FF;
  auto light = [](TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
  for (int count : {2, 5, 19}) {
    for (int r = 1; r < count; ++r)
      EXPECT_LT(light(FamilyShade(base, r, count)), light(FamilyShade(base, r - 1, count)))
          << count << " " << r;
  }
  EXPECT_EQ(FamilyShade(base, 2, 5), base);
  EXPECT_EQ(FamilyShade(base, 0, 1), base);
  EXPECT_EQ(FamilyShade(0, 0, 3), 0x999999);  // black turns grey at the light end
}

// With the shades the variable values' curves take their shade by the rank of their value,
// not by their place; the fixed value's curve keeps its colour.
TEST_F(DiagramMarksTest, ShadesFollowTheValuesNotTheirPlaces) {
  TFamily family(3, 1, dkBode);
  family.Data.CurveLabels = family.Data.Legend = false;
  family.Data.Lines.Shades = true;
  family.Data.Family.Values = {22e3, 1e3, 4.7e3};
  EXPECT_EQ(CurveColor(family.Data, 1, 0), kFix1);
  EXPECT_EQ(CurveColor(family.Data, 1, 2), FamilyShade(kVar1, 0, 3));
  EXPECT_EQ(CurveColor(family.Data, 1, 3), kVar1);
  EXPECT_EQ(CurveColor(family.Data, 1, 1), FamilyShade(kVar1, 2, 3));
  // Drawn so: the variable values' curves come first, from variant 3 down.
  TDrawn d;
  DrawPage(family.Data, DefaultPageSize, d);
  std::vector<TColor> colors;
  for (const TRecordedLine& l : d.Page.Lines)
    if (l.Color != 0 && (colors.empty() || colors.back() != l.Color)) colors.push_back(l.Color);
  ASSERT_GE(colors.size(), 4u);
  EXPECT_EQ(
      std::vector<TColor>(colors.begin(), colors.begin() + 4),
      (std::vector<TColor>{kVar1, FamilyShade(kVar1, 0, 3), FamilyShade(kVar1, 2, 3), kFix1}));
  family.Data.Lines.Shades = false;
  EXPECT_EQ(CurveColor(family.Data, 1, 2), kVar1);
}

// The kept frame holds everything but the curves and their marks: the labels' column moves
// the panels, and so does any change of the names; the legend and the shades of curves that
// are no ghosts do not touch it.
TEST_F(DiagramMarksTest, FrameKeyFollowsWhatMovesThePanels) {
  TFamily family(3, 1, dkBode);
  const TDiagramFrameKey key(family.Data);
  EXPECT_TRUE(key.Matches(family.Data));
  TDiagramData d = family.Data;
  d.Legend = false;
  EXPECT_TRUE(key.Matches(d));
  d = family.Data;
  d.CurveLabels = false;
  EXPECT_FALSE(key.Matches(d));
  d = family.Data;
  d.Family.Values[1] = 1.5e6;
  EXPECT_FALSE(key.Matches(d));
  d = family.Data;
  d.Lines.Shades = true;
  EXPECT_FALSE(key.Matches(d));  // the ghost curves take the shades too
}

TEST(DiagramMarkTexts, ValuesComponentAndOutputs) {
  SetDecimalSeparator(',');
  TCircuit c;
  c.PartCount = 3;
  c.Parts[3].Typ = ptC;
  c.Parts[3].Nr = 4;
  c.Parts[3].Value = 100e-9;
  c.VarNdx = 3;
  c.VarValues = {47e-9, 220e-9};
  ASSERT_FALSE(SetOutputNodes(c, "4,7"));
  const TDiagramFamily f = DiagramFamilyOf(c);
  EXPECT_EQ(CurveLabelText(f, 0), "C4 = 0,1\xC2\xB5");
  EXPECT_EQ(CurveLabelText(f, 1), "47n");
  EXPECT_EQ(CurveLabelText(f, 2), "0,22\xC2\xB5");
  EXPECT_EQ(CurveLabelText(f, 3), "");
  EXPECT_EQ(LegendText(f, 2), "Output 2 (node 7)");
  EXPECT_EQ(LegendText(f, 3), "Output 3");
  // An amplifier cannot vary, and a circuit without values has no family.
  c.Parts[3].Typ = ptOP;
  EXPECT_TRUE(DiagramFamilyOf(c).Component.empty());
  c.Parts[3].Typ = ptC;
  c.VarValues.clear();
  EXPECT_EQ(CurveLabelText(DiagramFamilyOf(c), 0), "");
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
