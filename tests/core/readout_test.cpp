#include "plot/readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/measure_table.h"
#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/numtext.h"
#include "plot/curve_marks.h"
#include "plot/recording_canvas.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using test::RecordingReporter;

// An RC low pass (R1 = 1 k, C1 = 100 n) with R1 variable (330 Ω), calculated and drawn on the
// default page into a recording canvas.
class ReadoutTest : public ::testing::Test {
 protected:
  ReadoutTest() : results(std::make_unique<TResults>()), plot(&canvas) {
    // This setting lives outside the fixture, so the destructor has to hand it back by setting 0.
    SetDecimalSeparator('.');
    circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 100e-9}}, 1, {2});
    circuit.VarNdx = 1;
    // Variant 0 is the part's own 1 k, variant 1 the 330 Ω given here. The texts and curve indices
    // below rely on that order.
    circuit.VarValues = {330};
    RecordingReporter reporter;
    // An ASSERT macro cannot stand in a constructor, so a failed calculation is reported here but
    // the test body still runs.
    EXPECT_TRUE(Calculate(circuit, data.Scales, *results, reporter));
    // Only a pointer is handed over: values overwritten in results later are what FindReadout
    // reads.
    data.Results = results.get();
    data.VarCount = circuit.VarCount;
    SetPageField(plot, DefaultPageSize);
    plot.SetClipWindow(plot.WindField);
  }
  ~ReadoutTest() override { SetDecimalSeparator(0); }

  // Plot coordinates of frequency point i on the panel p, at the panel's middle height.
  TFPoint Over(int p, int i, double dx = 0) const {
    // Only the X of the converted point is used. YBeg is there because ToPlot wants a pair, and
    // the height comes from the panel's field. dx is added after the conversion, so it is a
    // distance on the page and not in Hz.
    const TDiagramPanel panel = DiagramPanels(plot.PlotField, data)[p];
    const TFPoint at = panel.ToPlot(results->Freq[i], panel.YBeg);
    return {at.X + dx, (panel.Field.Top + panel.Field.Bottom) / 2};
  }

  std::unique_ptr<TResults> results;
  TCircuit circuit;
  TDiagramData data;
  // Declared before plot, which is constructed with its address and is therefore destroyed first.
  TRecordingCanvas canvas;
  TPlot plot;
};

TEST_F(ReadoutTest, BodeSnapsToTheNearestFrequencyOnBothPanels) {
  const TDiagramPanel amp = DiagramPanels(plot.PlotField, data)[0];
  // Distance on the page between two neighbouring points. A shift of 0.4 of it stays nearest to
  // point 200, while 0.6 passes the middle and must give 201.
  const double step = Over(0, 201).X - Over(0, 200).X;
  for (int p : {0, 1}) {
    for (double dx : {-0.4 * step, 0.0, 0.4 * step}) {
      const TReadout r = FindReadout(circuit, data, plot.PlotField, Over(p, 200, dx));
      ASSERT_TRUE(r.Valid);
      EXPECT_EQ(r.Point, 200);
      EXPECT_DOUBLE_EQ(r.Freq, results->Freq[200]);
      // The expected X comes from panel 0 even when p is 1: the cross must stand at the same place
      // for both panels.
      EXPECT_NEAR(r.Cross.X, Over(0, 200).X, 1e-12);
    }
  }
  EXPECT_EQ(FindReadout(circuit, data, plot.PlotField, Over(0, 200, 0.6 * step)).Point, 201);
  // Beside the panels, and without results, there is nothing to read.
  EXPECT_FALSE(
      FindReadout(circuit, data, plot.PlotField, {amp.Field.Left - 0.1, amp.Field.Top - 1}).Valid);
  data.Results = nullptr;
  EXPECT_FALSE(FindReadout(circuit, data, plot.PlotField, Over(0, 200)).Valid);
}

TEST_F(ReadoutTest, TextsAndDrawing) {
  const TReadout r = FindReadout(circuit, data, plot.PlotField, Over(0, 250));
  ASSERT_EQ(r.Curves.size(), 2u);
  const std::vector<std::string> lines = ReadoutLines(r);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "f = " + ValueWithUnit(results->Freq[250], "Hz"));
  EXPECT_EQ(lines[1].rfind("Output 1, R1 = 1 k\u03A9: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("Output 1, R1 = 330 \u03A9: ", 0), 0u) << lines[2];
  EXPECT_NE(lines[1].find(" dB, "), std::string::npos);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "\u00B0");

  canvas.Clear();
  TMarkers none;
  DrawReadout(plot, r, none);
  // The cross-hair runs through the whole window, vertically at the snapped frequency.
  TIPoint c;
  plot.CScale(r.Cross.X, r.Cross.Y, c.X, c.Y);
  EXPECT_TRUE(std::any_of(canvas.Lines.begin(), canvas.Lines.end(), [&](const TRecordedLine& l) {
    return l.From.X == c.X && l.To.X == c.X && l.From.Y == plot.WindField.Top &&
           l.To.Y == plot.WindField.Bottom;
  }));
  for (const std::string& line : lines)
    EXPECT_TRUE(std::any_of(canvas.Texts.begin(), canvas.Texts.end(), [&](const TRecordedText& t) {
      return t.Text == line;
    })) << line;
  // A colour sample in each curve's colour, inside the white box, which lies over the dots.
  for (TColor colour : {data.Lines.CvFixColors[1], data.Lines.CvVarColors[1]})
    EXPECT_TRUE(std::any_of(canvas.Fills.begin(), canvas.Fills.end(),
                            [&](const TRecordedFill& f) { return f.Color == colour; }));
  const auto box = std::find_if(canvas.Fills.begin(), canvas.Fills.end(),
                                [](const TRecordedFill& f) { return f.Color == 0xFFFFFF; });
  ASSERT_NE(box, canvas.Fills.end());
  EXPECT_TRUE(std::none_of(box, canvas.Fills.end(), [](const TRecordedFill& f) {
    return f.Color == 0x808080;  // the dots' rings
  }));
}

// The cross-hair sits on the curve nearest to the pointer, a dot on every curve at the read
// point; a marker moved by keys stays on its curve. Up and down go through the family in the
// order of the values (330 < 1k < 4.7k, listed 4.7k, 330), and the box's first line names the
// curve by its value.
TEST_F(ReadoutTest, TheCrossHairAndTheDotsSitOnTheCurves) {
  circuit.VarValues = {4.7e3, 330};
  RecordingReporter reporter;
  ASSERT_TRUE(Calculate(circuit, data.Scales, *results, reporter));
  data.VarCount = circuit.VarCount;
  data.Family = DiagramFamilyOf(circuit);
  const TDiagramPanel amp = DiagramPanels(plot.PlotField, data)[0];
  const TDiagramPanel lower = DiagramPanels(plot.PlotField, data)[1];
  const auto y = [&](int variant, int i) {
    return amp.ToPlot(results->Freq[i], DecibelOf(results->Ampl[CurveIndex(variant, 1)].Data[i])).Y;
  };
  // Just above the 330 Ω curve, which stays highest.
  const TFPoint at{Over(0, 300).X, y(2, 300) + 0.05};
  const TReadout r = FindReadout(circuit, data, plot.PlotField, at);
  ASSERT_TRUE(r.Valid);
  ASSERT_EQ(r.Nearest, 2);
  EXPECT_NEAR(r.Cross.Y, y(2, 300), 1e-12) << "on the curve, not at the pointer";
  for (int v = 0; v <= 2; ++v) {
    EXPECT_NEAR(r.Curves[v].Dot.Y, y(v, 300), 1e-12) << v;
    EXPECT_NEAR(r.Curves[v].LowerDot.Y,
                lower.ToPlot(results->Freq[300], results->Phase[CurveIndex(v, 1)].Data[300]).Y,
                1e-12);
  }
  EXPECT_EQ(ReadoutLines(r)[0], "f = " + ValueWithUnit(results->Freq[300], "Hz") + "   \u25B8 330");

  TMarkers markers;
  markers.Pin(r);
  ASSERT_TRUE(markers.Move(circuit, data, plot.PlotField, 40));
  EXPECT_EQ(markers.Pinned().back().Nearest, 2);
  EXPECT_NEAR(markers.Pinned().back().Cross.Y, y(2, 340), 1e-12);
  const auto on = [&] {
    const TReadout& m = markers.Pinned().back();
    return std::pair{m.Curves[m.Nearest].Variant, m.Cross.Y};
  };
  ASSERT_TRUE(markers.MoveInFamily(circuit, data, plot.PlotField, 1));
  EXPECT_EQ(on(), std::pair(0, y(0, 340))) << "330 -> 1k, the fixed value";
  ASSERT_TRUE(markers.MoveInFamily(circuit, data, plot.PlotField, 1));
  EXPECT_EQ(on(), std::pair(1, y(1, 340))) << "1k -> 4.7k";
  ASSERT_TRUE(markers.MoveInFamily(circuit, data, plot.PlotField, 1));
  EXPECT_EQ(on().first, 1) << "the family ends at 4.7k";
  EXPECT_EQ(ReadoutLines(markers.Pinned().back())[0].substr(ReadoutLines(r)[0].size() - 3), "4.7k");
  ASSERT_TRUE(markers.MoveInFamily(circuit, data, plot.PlotField, -2));
  EXPECT_EQ(on().first, 2);

  // On the Nyquist page the marker changes its curve at the same frequency.
  data.Kind = dkNyquist;
  const TDiagramPanel ny = DiagramPanels(plot.PlotField, data)[0];
  const int c = CurveIndex(0, 1);
  TMarkers nyquist;
  nyquist.Pin(FindReadout(circuit, data, plot.PlotField,
                          ny.ToPlot(results->Real[c].Data[200], results->Imag[c].Data[200])));
  ASSERT_EQ(nyquist.Pinned().back().Curves.at(0).Variant, 0);
  ASSERT_TRUE(nyquist.MoveInFamily(circuit, data, plot.PlotField, -1));
  const TReadout& moved = nyquist.Pinned().back();
  ASSERT_EQ(moved.Curves.size(), 1u);
  EXPECT_EQ(moved.Curves[0].Variant, 2);
  EXPECT_EQ(moved.Point, 200);
  EXPECT_EQ(moved.Cross, ny.ToPlot(results->Real[CurveIndex(2, 1)].Data[200],
                                   results->Imag[CurveIndex(2, 1)].Data[200]));
}

// While a marker is pinned the box shows it, wherever the pointer is.
TEST_F(ReadoutTest, TheBoxShowsThePinnedMarker) {
  TMarkers markers;
  markers.Pin(FindReadout(circuit, data, plot.PlotField, Over(0, 100)));
  const TReadout pointer = FindReadout(circuit, data, plot.PlotField, Over(1, 400));
  EXPECT_EQ(ReadoutBoxLines(pointer, markers), ReadoutLines(markers.Pinned()[0]));
  EXPECT_EQ(ReadoutBoxLines(pointer, TMarkers{}), ReadoutLines(pointer));
  canvas.Clear();
  DrawReadout(plot, pointer, markers);
  EXPECT_TRUE(std::any_of(canvas.Texts.begin(), canvas.Texts.end(), [&](const TRecordedText& t) {
    return t.Text == ReadoutLines(markers.Pinned()[0])[0];
  }));
  EXPECT_TRUE(std::none_of(canvas.Texts.begin(), canvas.Texts.end(), [&](const TRecordedText& t) {
    return t.Text == ReadoutLines(pointer)[0];
  }));
}

// Eighty curves do not fit on the page: the box ends with the count of those left out and
// stays inside the plot field.
TEST_F(ReadoutTest, BoxOfEightyCurvesEndsWithACount) {
  // Only the counts in data are raised, the circuit and its results stay: 4 outputs times (19 + 1)
  // variants make 80 curves.
  data.ONodeCount = 4;
  data.VarCount = 19;
  const TReadout r = FindReadout(circuit, data, plot.PlotField, Over(0, 250));
  ASSERT_EQ(r.Curves.size(), 80u);
  canvas.Clear();
  DrawReadout(plot, r, TMarkers{});
  ASSERT_FALSE(canvas.Texts.empty());
  // The last text is the count and not a readout line. The full readout has 81 lines, the
  // frequency and 80 curves, so if 30 were shown the box would end with "and 51 more".
  const std::size_t shown = canvas.Texts.size() - 1;
  EXPECT_LT(shown, 81u);
  EXPECT_EQ(canvas.Texts.back().Text, "and " + std::to_string(81 - shown) + " more");
  TIPoint topLeft, bottomRight;
  plot.CScale(plot.PlotField.Left, plot.PlotField.Top, topLeft.X, topLeft.Y);
  plot.CScale(plot.PlotField.Right, plot.PlotField.Bottom, bottomRight.X, bottomRight.Y);
  for (const TRecordedText& t : canvas.Texts) {
    // Canvas Y grows upwards here, so the bottom edge gives the lower limit and the top edge the
    // upper one.
    EXPECT_GE(t.Pos.Y, bottomRight.Y);
    EXPECT_LE(t.Pos.Y, topLeft.Y);
  }
}

TEST_F(ReadoutTest, PointsNeverCalculatedReadAsMissing) {
  const int c = CurveIndex(1, 1);
  // All four arrays are blanked at this one point of the 330 Ω curve. The other curve keeps its
  // numbers, so its line must still show dB.
  results->Ampl[c].Data[250] = results->Phase[c].Data[250] = NAN;
  results->Real[c].Data[250] = results->Imag[c].Data[250] = NAN;
  const std::vector<std::string> lines =
      ReadoutLines(FindReadout(circuit, data, plot.PlotField, Over(1, 250)));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Output 1, R1 = 330 \u03A9: \u2014");
  EXPECT_NE(lines[1].find(" dB, "), std::string::npos);
}

TEST_F(ReadoutTest, MarkersAndTheirDifferences) {
  TMarkers markers;
  markers.Pin(FindReadout(circuit, data, plot.PlotField, Over(0, 100)));
  markers.Pin(FindReadout(circuit, data, plot.PlotField, Over(0, 300)));
  // Moves the marker pinned last, from point 300 to 299; the one at 100 stays. The references a
  // and b below are used up before the next Move or Pin changes what is pinned.
  ASSERT_TRUE(markers.Move(circuit, data, plot.PlotField, -1));
  ASSERT_EQ(markers.Pinned().size(), 2u);
  const TReadout& a = markers.Pinned()[0];
  const TReadout& b = markers.Pinned()[1];
  EXPECT_EQ(b.Point, 299);
  const TMarkerDelta d = MarkerDelta(a, b);
  EXPECT_DOUBLE_EQ(d.Freq, results->Freq[299] - results->Freq[100]);
  ASSERT_EQ(d.Decibels.size(), 2u);
  // The difference is the later marker minus the earlier one, taken between the two levels in dB
  // and not as the dB of an amplitude difference.
  EXPECT_DOUBLE_EQ(d.Decibels[0],
                   DecibelOf(results->Ampl[0].Data[299]) - DecibelOf(results->Ampl[0].Data[100]));
  EXPECT_DOUBLE_EQ(d.Degrees[1], results->Phase[CurveIndex(1, 1)].Data[299] -
                                     results->Phase[CurveIndex(1, 1)].Data[100]);
  EXPECT_EQ(MarkerDeltaLines(a, b)[0], "\u0394f = " + ValueWithUnit(d.Freq, "Hz"));
  // Moving stops at the last point; a third pin replaces the older marker.
  markers.Move(circuit, data, plot.PlotField, 1000);
  EXPECT_EQ(markers.Pinned().back().Point, NPkt);
  markers.Pin(FindReadout(circuit, data, plot.PlotField, Over(0, 10)));
  // The marker from point 100 is gone, so the one stopped at NPkt has moved up to index 0 and the
  // new one at point 10 follows it.
  EXPECT_EQ(markers.Pinned()[0].Point, NPkt);
  markers.Clear();
  EXPECT_FALSE(markers.Move(circuit, data, plot.PlotField, 1));
}

TEST_F(ReadoutTest, NyquistTakesTheNearestCurvePoint) {
  data.Kind = dkNyquist;
  const TDiagramPanel panel = DiagramPanels(plot.PlotField, data)[0];
  const int c = CurveIndex(1, 1);
  const TFPoint at = panel.ToPlot(results->Real[c].Data[320], results->Imag[c].Data[320]);
  // The pointer is set slightly off the curve in both directions, so the point must be found by
  // distance and not by an exact hit.
  const TReadout r = FindReadout(circuit, data, plot.PlotField, {at.X + 0.01, at.Y - 0.01});
  ASSERT_TRUE(r.Valid);
  EXPECT_EQ(r.Point, 320);
  // Unlike on the Bode page, only the curve that was hit is read, so the other variant gives no
  // line.
  ASSERT_EQ(r.Curves.size(), 1u);
  EXPECT_EQ(r.Curves[0].Variant, 1);
  EXPECT_EQ(ReadoutLines(r)[1],
            "Output 1, R1 = 330 \u03A9: Re = " + FloatToFixedStr(results->Real[c].Data[320], 9, 4) +
                ", Im = " + FloatToFixedStr(results->Imag[c].Data[320], 9, 4));
}

// A band of known edges at every point: the fixed value's line gives its range beside each
// value, in the axis's unit on the Bode page and as ratios beside Re and Im in Nyquist; the
// variable value's line has none.
TEST_F(ReadoutTest, TheBandsRangeStandsBesideTheFixedValue) {
  auto band = std::make_unique<TToleranceBand>();
  band->Freq = results->Freq;
  band->Outputs = 1;
  // Out is indexed by output number from 1, as the outputs are.
  TBandCurves& b = band->Out[1];
  b.AmplMin.fill(0.5);
  b.AmplMax.fill(1.0);
  b.PhaseMin.fill(-50.25);
  b.PhaseMax.fill(-40.0);
  data.Band = band.get();

  const TReadout r = FindReadout(circuit, data, plot.PlotField, Over(0, 250));
  const std::vector<std::string> lines = ReadoutLines(r);
  ASSERT_EQ(lines.size(), 3u);
  const double a = DecibelOf(results->Ampl[0].Data[250]);
  const double p = results->Phase[0].Data[250];
  // The band's edges are amplitude ratios: 0.5 becomes 20 log10(0.5) = -6.0206 dB and 1.0 becomes
  // 0 dB. The phase edges are already in degrees.
  EXPECT_EQ(lines[1], "Output 1, R1 = 1 k\u03A9: " + FloatToFixedStr(a, 9, 2) + " dB (" +
                          FloatToFixedStr(-6.0206, 9, 2) + " \u2026 " + FloatToFixedStr(0, 9, 2) +
                          " dB), " + FloatToFixedStr(p, 9, 1) + "\u00B0 (" +
                          FloatToFixedStr(-50.25, 9, 1) + " \u2026 " + FloatToFixedStr(-40, 9, 1) +
                          "\u00B0)");
  // The ellipsis occurs only in a range, so its absence shows that the 330 Ω line has none.
  EXPECT_EQ(lines[2].find("\u2026"), std::string::npos);
  canvas.Clear();
  DrawReadout(plot, r, TMarkers{});
  EXPECT_TRUE(std::any_of(canvas.Texts.begin(), canvas.Texts.end(),
                          [&](const TRecordedText& t) { return t.Text == lines[1]; }));

  // A marker keeps the band it was pinned with.
  TMarkers markers;
  markers.Pin(r);
  ASSERT_TRUE(markers.Move(circuit, data, plot.PlotField, 1));
  EXPECT_TRUE(markers.Pinned().back().Curves[0].HasBand);

  data.Kind = dkNyquist;
  const TDiagramPanel panel = DiagramPanels(plot.PlotField, data)[0];
  // Aimed exactly at variant 0, the fixed value, because the band belongs to that curve alone.
  const TFPoint at = panel.ToPlot(results->Real[0].Data[250], results->Imag[0].Data[250]);
  const TReadout n = FindReadout(circuit, data, plot.PlotField, at);
  ASSERT_EQ(n.Curves.size(), 1u);
  ASSERT_EQ(n.Curves[0].Variant, 0);
  EXPECT_EQ(ReadoutLines(n)[1],
            "Output 1, R1 = 1 k\u03A9: Re = " + FloatToFixedStr(results->Real[0].Data[250], 9, 4) +
                ", Im = " + FloatToFixedStr(results->Imag[0].Data[250], 9, 4) +
                "; |H| = " + FloatToPrefixStr(0.5, 4) + " \u2026 " + FloatToPrefixStr(1, 4) +
                ", \u03C6 = " + FloatToFixedStr(-50.25, 9, 1) + " \u2026 " +
                FloatToFixedStr(-40, 9, 1) + "\u00B0");

  // A band of other frequencies (an older calculation) is not read.
  band->Freq[250] *= 2;
  data.Kind = dkBode;
  EXPECT_FALSE(FindReadout(circuit, data, plot.PlotField, Over(0, 250)).Curves[0].HasBand);
}

}  // namespace
}  // namespace tlm
