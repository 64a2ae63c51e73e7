// The map of poles and zeros in the Bode page's lower panel: what it frames, how it draws the
// roots, what the pointer finds over it and the pole that the read-out names.
#include "plot/polezero_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "calc/calculation.h"
#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "plot/readout.h"
#include "plot/recording_canvas.h"

namespace tlm {
namespace {

using test::MakeCircuit;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A circuit calculated and its transfer functions, drawn on the default page into a recording
// canvas with the map as the lower panel.
class PoleMapTest : public ::testing::Test {
 protected:
  PoleMapTest() : plot(&canvas) {
    SetDecimalSeparator('.');
    SetPageField(plot, DefaultPageSize);
    plot.SetClipWindow(plot.WindField);
  }
  ~PoleMapTest() override { SetDecimalSeparator(0); }

  void Show(const TCircuit& circuit, TScales scales = {}) {
    test::RecordingReporter reporter;
    calculation = CalculateInFull(circuit, scales, reporter);
    ASSERT_TRUE(calculation);
    transfers = TransfersOf(*calculation);
    data = DiagramDataOf(*calculation);
    data.Lower = lpPoles;
    data.Transfers = &transfers;
  }
  TDiagramPanel Map() const { return DiagramPanels(plot.PlotField, data)[1]; }
  // The map's place of a root in plot units.
  TFPoint At(const TRoot& r) const {
    const double u = data.PoleUnit == puHertz ? 1 / kTwoPi : 1.0;
    return Map().ToPlot(r.Re * u, r.Im * u);
  }
  TIPoint Device(const TFPoint& p) {
    TIPoint d;
    plot.CScale(p.X, p.Y, d.X, d.Y);
    return d;
  }
  // The segments drawn in Color with both ends within 2 mm of p: the strokes of its symbol.
  int LinesNear(const TFPoint& p, TColor color) {
    const TIPoint c = Device(p);
    const auto near = [&](const TIPoint& e) {
      return std::abs(e.X - c.X) <= 20 && std::abs(e.Y - c.Y) <= 20;
    };
    return static_cast<int>(std::count_if(canvas.Lines.begin(), canvas.Lines.end(), [&](auto& l) {
      return l.Color == color && near(l.From) && near(l.To);
    }));
  }
  bool HasText(const std::string& text) const {
    return std::any_of(canvas.Texts.begin(), canvas.Texts.end(),
                       [&](const TRecordedText& t) { return t.Text == text; });
  }

  std::shared_ptr<TCalculation> calculation;
  std::vector<TVariantTransfer> transfers;
  TDiagramData data;
  TRecordingCanvas canvas;
  TPlot plot;
};

using test::ButterworthLadderCircuit;
using test::TwinTNotchCircuit;

TEST_F(PoleMapTest, FramesTheRootsUpToTheFrequencyAxisOnEqualScales) {
  Show(ButterworthLadderCircuit());
  const TDiagramPanel hz = Map();
  const double wide = hz.Field.Right - hz.Field.Left, high = hz.Field.Top - hz.Field.Bottom;
  EXPECT_NEAR((hz.XEnd - hz.XBeg) / wide, (hz.YEnd - hz.YBeg) / high, 1e-12 * hz.YEnd);
  EXPECT_LT(hz.XBeg, -1000);
  EXPECT_GT(hz.XEnd, 0) << "the jω axis is on the map";
  // The circle of 1 kHz fills a good part of the height.
  EXPECT_GT(hz.YEnd, 1000 * std::cos(std::numbers::pi / 10));
  EXPECT_LE(hz.YEnd, 2500);
  canvas.Clear();
  DrawDiagram(plot, data);
  for (const TRoot& p : transfers[0].Poles) EXPECT_EQ(LinesNear(At(p), 0), 2);
  EXPECT_TRUE(HasText("Im(s/2\u03C0) / Hz"));

  // In rad/s the same roots on axes of their own.
  data.PoleUnit = puRadPerSecond;
  const TDiagramPanel rad = Map();
  EXPECT_GT(rad.YEnd, kTwoPi * 1000 * std::cos(std::numbers::pi / 10));
  EXPECT_LE(rad.YEnd, kTwoPi * 2500);
  canvas.Clear();
  DrawDiagram(plot, data);
  EXPECT_TRUE(HasText("Re(s) / (rad/s)"));

  // A frequency axis up to 3 kHz frames the notch's zeros and its slow pole; the fast pole at
  // 5.94 kHz lies beyond the map and is counted.
  TScales scales;
  scales.ScFreq = {false, scLog, 100, 3e3};
  Show(TwinTNotchCircuit(), scales);
  const TDiagramPanel notch = Map();
  EXPECT_LT(notch.YEnd, 5e3);
  canvas.Clear();
  DrawDiagram(plot, data);
  EXPECT_TRUE(HasText("1 beyond the map"));
  for (const TRoot& z : transfers[0].Outputs[0].Zeros) EXPECT_GT(LinesNear(At(z), 0x0000FF), 10);
}

// The frame of the page holds the map's axes: roots that move a little keep it, so that a
// turned value draws only the roots anew; the unit or a root far out gives a new one.
TEST_F(PoleMapTest, SmallMovesOfTheRootsKeepTheFrame) {
  Show(ButterworthLadderCircuit());
  const TDiagramFrameKey key(data);
  for (TRoot& p : transfers[0].Poles) p = {p.Re * 1.02, p.Im * 1.02};
  EXPECT_TRUE(key.Matches(data));
  data.PoleUnit = puRadPerSecond;
  EXPECT_FALSE(key.Matches(data));
  data.PoleUnit = puHertz;
  for (TRoot& p : transfers[0].Poles) p = {p.Re * 3, p.Im * 3};
  EXPECT_FALSE(key.Matches(data));
}

// The fixed value's poles black and on top, the variable values' grey beneath, each output's
// zeros in its colour (the variable values' in theirs), the roots from before a turned value
// faintest of all and first.
TEST_F(PoleMapTest, RootsInTheirColoursTheGhostFaintBeneath) {
  // Two RC sections; output 2 has a zero from the second one, output 3 none.
  TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 100e-9}, {ptR, 2, 3, 0, 4.7e3}, {ptC, 3, 0, 0, 10e-9}},
      1, {2, 3});
  c.VarNdx = 3;
  c.VarValues = {22e3};
  Show(c);
  std::vector<TVariantTransfer> ghost = transfers;
  for (TVariantTransfer& v : ghost)
    for (TRoot& p : v.Poles) p.Re *= 1.5;
  data.GhostTransfers = &ghost;
  canvas.Clear();
  DrawDiagram(plot, data);

  const TColor fixedZeros = data.Lines.CvFixColors[1];
  ASSERT_EQ(transfers[0].Outputs[0].Zeros.size(), 1u);
  ASSERT_TRUE(transfers[0].Outputs[1].Zeros.empty());
  EXPECT_GT(LinesNear(At(transfers[0].Outputs[0].Zeros[0]), fixedZeros), 10);
  EXPECT_GT(LinesNear(At(transfers[1].Outputs[0].Zeros[0]), CurveColor(data, 1, 1)), 10);
  for (const TRoot& p : transfers[0].Poles) EXPECT_EQ(LinesNear(At(p), 0), 2);
  for (const TRoot& p : transfers[1].Poles) EXPECT_EQ(LinesNear(At(p), 0x909090), 2);
  for (const TRoot& p : ghost[0].Poles) EXPECT_EQ(LinesNear(At(p), FaintColor(0)), 2);
  // The ghost's strokes come before every stroke of the present roots.
  auto first = [&](TColor color) {
    return std::find_if(canvas.Lines.begin(), canvas.Lines.end(),
                        [&](const TRecordedLine& l) { return l.Color == color; });
  };
  auto last = [&](TColor color) {
    return std::find_if(canvas.Lines.rbegin(), canvas.Lines.rend(),
                        [&](const TRecordedLine& l) { return l.Color == color; });
  };
  EXPECT_LE(last(FaintColor(0)).base(), first(0x909090));
  EXPECT_LE(last(0x909090).base(), last(0).base());
}

TEST_F(PoleMapTest, PointerFindsARootAndMarksItsFrequency) {
  Show(ButterworthLadderCircuit());
  const TRoot& top = transfers[0].Poles[0];
  const TFPoint at = At(top);
  std::optional<TRootPick> pick = FindRoot(data, plot.PlotField, {at.X + 0.3, at.Y});
  ASSERT_TRUE(pick);
  EXPECT_TRUE(pick->Pole);
  EXPECT_EQ(pick->Root, top);
  EXPECT_FALSE(FindRoot(data, plot.PlotField, {at.X + 0.6, at.Y}));
  // The map has no frequency axis of its own: no frequency read-out over it, and no root over
  // the amplitude panel.
  EXPECT_FALSE(FindReadout(calculation->Circuit, data, plot.PlotField, at).Valid);
  const TDiagramPanel amplitude = DiagramPanels(plot.PlotField, data)[0];
  const TFPoint over{amplitude.ToPlot(1e3, 1).X,
                     (amplitude.Field.Top + amplitude.Field.Bottom) / 2};
  EXPECT_TRUE(FindReadout(calculation->Circuit, data, plot.PlotField, over).Valid);
  EXPECT_FALSE(FindRoot(data, plot.PlotField, over));

  // Selected, its frequency is marked up the amplitude panel.
  canvas.Clear();
  TMapOverlay overlay;
  overlay.Selected = pick;
  DrawMapOverlay(plot, calculation->Circuit, data, overlay);
  const int x = Device(over).X;
  EXPECT_TRUE(std::any_of(canvas.Lines.begin(), canvas.Lines.end(), [&](const TRecordedLine& l) {
    return std::abs(l.From.X - x) <= 1 && l.From.X == l.To.X &&
           std::min(l.From.Y, l.To.Y) <= Device({0, amplitude.Field.Bottom}).Y &&
           std::max(l.From.Y, l.To.Y) >= Device({0, amplitude.Field.Top}).Y;
  }));
  EXPECT_TRUE(HasText("f = 1 kHz, Q = 1.618"));
}

// The pole nearest to the read-out's frequency as its axis measures it: by ratio on a
// logarithmic axis, by difference on a linear one.
TEST_F(PoleMapTest, ReadoutNamesTheNearestPoleAsTheAxisMeasures) {
  Show(MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2}));
  const auto real = [](double f) { return TRoot{-kTwoPi * f, 0}; };
  transfers[0].Poles = {real(100), real(10e3)};
  const struct {
    TScaleMode mode;
    double nearest;
  } cases[] = {{scLog, 10e3}, {scLin, 100}};
  for (const auto& c : cases) {
    data.Scales.ScFreq = {false, c.mode, 10, 100e3};
    const std::optional<TRootPick> pole = NearestPole(data, plot.PlotField, 3e3);
    ASSERT_TRUE(pole);
    EXPECT_NEAR(NaturalFrequency(pole->Root), c.nearest, 1e-9 * c.nearest);
  }
}

TEST(PoleMapTexts, RootLinesNameTheRootItsFrequencyAndQuality) {
  SetDecimalSeparator('.');
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2});
  c.VarNdx = 1;
  c.VarValues = {2.2e3};
  // f = 1 kHz, Q = 1 / √2.
  const double w0 = kTwoPi * 1e3, re = -w0 / std::sqrt(2.0);
  const TRootPick pole{true, 1, 0, {re, -re}, {}, 0};
  EXPECT_EQ(RootLines(c, pole),
            (std::vector<std::string>{"Pole, R1 = 2.2 k\u03A9", "f = 1 kHz, Q = 0.7071",
                                      "Re = -4.443 krad/s, Im = \u00B14.443 krad/s"}));
  EXPECT_EQ(NearestPoleLine(pole), "Nearest pole: f = 1 kHz, Q = 0.7071");
  const TRootPick zero{false, 0, 2, {0, w0}, {}, 0};
  EXPECT_EQ(RootLines(c, zero),
            (std::vector<std::string>{"Zero, Output 2, R1 = 1 k\u03A9", "f = 1 kHz, Q = \u2014",
                                      "Re = 0 rad/s, Im = \u00B16.283 krad/s"}));
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
