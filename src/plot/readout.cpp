/*
 * Turns a pointer position into a read-out of calculated points and draws it over the diagram.
 * FindReadout picks the frequency index nearest to the pointer. FillCurves then copies the curves'
 * values at that index and places their dots, and in a Bode page Level puts the cross-hair on the
 * closest dot. A marker is a stored read-out that Reread fills again for another index or variant.
 * The text functions build the box's lines in a fixed order, which BoxLines and BoxAndDeltaLines
 * rely on to colour the samples. DrawReadout puts crosses, dots and box on the page without
 * changing the read-outs.
 */
#include "plot/readout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#include "analysis/measure_table.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "plot/curve_marks.h"
#include "plot/polezero_map.h"
#include "plot/recording_canvas.h"

namespace tlm {

namespace {

// TColor keeps blue in the high byte, so 0x800000 is a dark blue and not a dark red; the greys
// read the same either way.
constexpr TColor kCrossColor = 0x808080;
constexpr TColor kMarkerColor = 0x800000;  // dark blue
constexpr TColor kBoxFrame = 0x404040;
constexpr TColor kBlack = 0;

// Plot units grow upwards, so Bottom is the smaller Y. Points on the edge count as inside, and a
// NaN coordinate fails the comparisons and counts as outside.
bool Inside(const TDiagramPanel& p, const TFPoint& w) {
  return w.X >= p.Field.Left && w.X <= p.Field.Right && w.Y >= p.Field.Bottom && w.Y <= p.Field.Top;
}

// The band of the curve's output at R.Point, when the band belongs to the same frequencies.
void FillBand(const TDiagramData& D, const TReadout& R, TReadoutCurve& C) {
  // Freq, Decibels and Kind of R must be set before the call, since the tests and the unit depend
  // on them. The frequencies are compared exactly: a band calculated on another sweep differs at
  // this index and is left out.
  const TToleranceBand* band = D.Band;
  if (band == nullptr || C.Output > band->Outputs || band->Freq[R.Point] != R.Freq) return;
  const TBandCurves& b = band->Out[C.Output];
  const int i = R.Point;
  const double values[] = {b.AmplMin[i], b.AmplMax[i], b.PhaseMin[i], b.PhaseMax[i]};
  // One value that is not finite drops the whole band, so HasBand means that all four limits can
  // be printed.
  if (!std::all_of(std::begin(values), std::end(values), [](double x) { return std::isfinite(x); }))
    return;
  // The amplitude axis may be set to dB while a Nyquist page is shown; the band still stays a
  // ratio there, because ReadoutLines prints it as |H|.
  const bool dB = R.Decibels && R.Kind == dkBode;
  C.HasBand = true;
  C.AmplMin = dB ? DecibelOf(b.AmplMin[i]) : b.AmplMin[i];
  C.AmplMax = dB ? DecibelOf(b.AmplMax[i]) : b.AmplMax[i];
  C.PhaseMin = b.PhaseMin[i];
  C.PhaseMax = b.PhaseMax[i];
}

// Fills the curves' values and their dots at R.Point; Only >= 0 keeps just that curve
// (Nyquist).
void FillCurves(const TCircuit& Circuit, const TDiagramData& D,
                const std::vector<TDiagramPanel>& Panels, TReadout& R, int OnlyCurve) {
  const TResults& res = *D.Results;
  // The counts are limited to the array sizes, so CurveIndex is asked for existing outputs and
  // variants alone.
  const int outputs = std::clamp(D.ONodeCount, 0, MaxOutNodes);
  const int variants = std::clamp(D.VarCount, 0, MaxVarValues);
  R.Freq = res.Freq[R.Point];
  R.Decibels = D.Scales.ScAmpl.Mode == scdB;
  R.ShowDelay = D.Kind == dkBode && D.Lower == lpGroupDelay && D.GroupDelay != nullptr;
  // The curves are rebuilt from nothing, output by output with the fixed value (v = 0) first. With
  // 3 variants, output 2 and variant 1 land at place 1 * 4 + 1 = 5. R.Panel and R.Nearest are left
  // alone, so callers set Nearest afterwards.
  R.Curves.clear();
  for (int k = 1; k <= outputs; ++k) {
    for (int v = 0; v <= variants; ++v) {
      const int c = CurveIndex(v, k);
      if (OnlyCurve >= 0 && c != OnlyCurve) continue;
      TReadoutCurve& rc = R.Curves.emplace_back();
      rc.Variant = v;
      rc.Output = k;
      rc.Color = v == 0 ? D.Lines.CvFixColors[k] : D.Lines.CvVarColors[k];
      rc.Label = CurveText(Circuit, v, k);
      rc.Name = CurveLabelText(D.Family, v);
      const double a = res.Ampl[c].Data[R.Point];
      // A NaN amplitude is kept as it is, since ReadoutLines recognises an uncalculated point by
      // it.
      rc.Amplitude = R.Decibels && !std::isnan(a) ? DecibelOf(a) : a;
      rc.Phase = res.Phase[c].Data[R.Point];
      rc.Delay =
          R.ShowDelay ? (*D.GroupDelay)[c].Data[R.Point] : std::numeric_limits<double>::quiet_NaN();
      rc.Real = res.Real[c].Data[R.Point];
      rc.Imag = res.Imag[c].Data[R.Point];
      // The band belongs to the fixed value's curves, so variants keep HasBand false.
      if (v == 0) FillBand(D, R, rc);
      if (D.Kind == dkNyquist) {
        rc.Dot = Panels[0].ToPlot(rc.Real, rc.Imag);
      } else {
        // Amplitude is already in the axis's unit here, as the panel's scale expects, so the
        // conversion to dB has to come before this line.
        rc.Dot = Panels[0].ToPlot(R.Freq, rc.Amplitude);
        // The map of poles and zeros has no frequency axis to read a curve on.
        if (!ShowsPoleMap(D))
          rc.LowerDot = Panels[1].ToPlot(R.Freq, R.ShowDelay ? rc.Delay : rc.Phase);
      }
    }
  }
}

// The dot of a curve in the panel of the read-out.
TFPoint DotIn(const TReadout& R, const TReadoutCurve& C) {
  // LowerDot stays NaN on a Nyquist page and above the map of poles and zeros; Panel is 0 in both
  // cases.
  return R.Panel == 0 ? C.Dot : C.LowerDot;
}

bool Shown(const TDiagramPanel& Panel, const TFPoint& Dot) {
  return std::isfinite(Dot.X) && std::isfinite(Dot.Y) && Inside(Panel, Dot);
}

// The curve nearest to the height Y among those shown in the read-out's panel; the
// cross-hair's level on it, else at Y.
void Level(TReadout& R, const std::vector<TDiagramPanel>& Panels, double Y) {
  // R.Panel and the dots must be set before this search. With dots at heights 3.0 and 3.4 and Y =
  // 3.3 the distances are 0.3 and 0.1, so Nearest becomes 1 and the cross-hair moves to 3.4. At
  // equal distances the earlier curve stays.
  R.Nearest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < R.Curves.size(); ++i) {
    const TFPoint dot = DotIn(R, R.Curves[i]);
    if (!Shown(Panels[R.Panel], dot) || std::fabs(dot.Y - Y) >= best) continue;
    best = std::fabs(dot.Y - Y);
    R.Nearest = static_cast<int>(i);
  }
  R.Cross.Y = R.Nearest >= 0 ? DotIn(R, R.Curves[R.Nearest]).Y : Y;
}

// The place in Curves of the curve of this output and variant; -1 without it.
int CurveOf(const TReadout& R, int Output, int Variant) {
  for (std::size_t i = 0; i < R.Curves.size(); ++i)
    if (R.Curves[i].Output == Output && R.Curves[i].Variant == Variant) return static_cast<int>(i);
  return -1;
}

// The read-out of the curves of From at its point, the cross-hair on the curve of Output and
// Variant where it is shown.
TReadout Reread(const TCircuit& Circuit, const TDiagramData& Data,
                const std::vector<TDiagramPanel>& Panels, const TReadout& From, int Output,
                int Variant) {
  // The copy carries over Valid, Kind, Panel and Note, which FillCurves does not set. It also
  // keeps the old height of the cross-hair for a curve that is not shown at the new point.
  TReadout r = From;
  if (Data.Kind == dkBode) {
    // Only X is used from this conversion; YBeg merely supplies a height on the axis.
    r.Cross.X = Panels[0].ToPlot(Data.Results->Freq[r.Point], Panels[0].YBeg).X;
    FillCurves(Circuit, Data, Panels, r, -1);
    // The place is looked up by output and variant after the refill, because FillCurves has
    // rebuilt the list.
    r.Nearest = CurveOf(r, Output, Variant);
    if (r.Nearest >= 0 && Shown(Panels[r.Panel], DotIn(r, r.Curves[r.Nearest])))
      r.Cross.Y = DotIn(r, r.Curves[r.Nearest]).Y;
  } else {
    const int c = CurveIndex(Variant, Output);
    r.Cross =
        Panels[0].ToPlot(Data.Results->Real[c].Data[r.Point], Data.Results->Imag[c].Data[r.Point]);
    // On a Nyquist page the list holds this one curve, so its place is 0, or -1 when the diagram
    // no longer has it.
    FillCurves(Circuit, Data, Panels, r, c);
    r.Nearest = r.Curves.empty() ? -1 : 0;
  }
  return r;
}

std::string FreqText(double f) { return ValueWithUnit(f, "Hz"); }
std::string FixedText(double v, int decimals) { return FloatToFixedStr(v, 9, decimals); }
std::string AmplitudeText(double a, bool dB) {
  return dB ? FixedText(a, 2) + " dB" : FloatToPrefixStr(a, 4);
}

// "-3.52 … -2.61 dB", "680.0m … 730.0m": a range in the style of single values.
std::string AmplitudeRangeText(double lo, double hi, bool dB) {
  const std::string dots = " \u2026 ";
  // In dB the unit follows the upper limit alone; ratios carry a prefix on both limits, which may
  // differ.
  return dB ? FixedText(lo, 2) + dots + AmplitudeText(hi, true)
            : AmplitudeText(lo, false) + dots + AmplitudeText(hi, false);
}
std::string PhaseRangeText(double lo, double hi) {
  return FixedText(lo, 1) + " \u2026 " + FixedText(hi, 1) + "\u00B0";
}

// Text 0 is the frequency, texts 1 to n belong to Curves[0] to Curves[n - 1], and a note may
// follow. With two curves and a note, texts 1 and 2 get samples and text 3 gets none.
std::vector<TBoxLine> BoxLines(const TReadout& R) {
  std::vector<TBoxLine> lines;
  const std::vector<std::string> texts = ReadoutLines(R);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const bool curve = i > 0 && i <= R.Curves.size();
    lines.push_back({curve, curve ? R.Curves[i - 1].Color : kBlack, texts[i]});
  }
  return lines;
}

void DrawCross(TPlot& Plot, const TFPoint& At, TColor Color, TPenStyle Style) {
  TIPoint c;
  Plot.CScale(At.X, At.Y, c.X, c.Y);
  Plot.PlotCrosshair(c, Color, Style, pmCopy);
}

}  // namespace

// Lines is taken by value because it may be shortened here. Sizes are in plot units, and the box
// is placed beside At first, then kept to the page's left and top edges.
void DrawBox(TPlot& Plot, const TFPoint& At, std::vector<TBoxLine> Lines) {
  if (Lines.empty()) return;
  constexpr double kText = 0.3, kLine = 0.45, kPad = 0.15, kSample = 0.3, kGap = 0.4;
  // Twenty variants of four outputs do not fit on a page: the lines that do, and a count.
  const TFRect& P = Plot.PlotField;
  // At least two lines are allowed, which keeps the cast away from negative numbers and leaves
  // room for one line and the count. A field 10 high gives (10 - 0.3) / 0.45 = 21 lines.
  const auto room = static_cast<std::size_t>(std::max(2.0, (P.Top - P.Bottom - 2 * kPad) / kLine));
  if (Lines.size() > room) {
    // The count takes a line itself, so one line less is kept: of 30 lines with room for 21, 20
    // stay and the last says 10 more. It must be worked out before the resize.
    const std::size_t rest = Lines.size() - (room - 1);
    Lines.resize(room - 1);
    Lines.push_back({false, kBlack, FormatText(Tr("and %1 more"), {std::to_string(rest)})});
  }
  // The height is set before the widths are measured, so that they are those of the text drawn
  // below.
  Plot.SetTextHeight(kText);
  double width = 0;
  for (const TBoxLine& l : Lines)
    width = std::max(width, Plot.GetTextWidth(l.Text) + (l.Sample ? kSample + kPad : 0));
  const double w = width + 2 * kPad;
  const double h = static_cast<double>(Lines.size()) * kLine + 2 * kPad;
  // Right of and below the pointer, turned over where the page ends.
  double left = At.X + kGap;
  // With the right edge at 20, a pointer at 18 and a box 4 wide, 18.4 + 4 passes the edge, so the
  // box starts at 18 - 0.4 - 4 = 13.6.
  if (left + w > P.Right) left = At.X - kGap - w;
  double top = At.Y - kGap;
  if (top - h < P.Bottom) top = At.Y + kGap + h;
  // A box that fits on neither side is pushed to the left or top edge, so its first lines and
  // their beginnings stay on the page.
  left = std::max(left, P.Left);
  top = std::min(top, P.Top);
  // The white area goes down first to cover the diagram; the frame and texts follow on top.
  Plot.PlotRect(left, top - h, left + w, top, 0xFFFFFF);
  TIRect frame;
  Plot.CScale(left, top, frame.Left, frame.Top);
  Plot.CScale(left + w, top - h, frame.Right, frame.Bottom);
  Plot.PlotFrame(frame, kBoxFrame, psSolid, pmCopy);
  double y = top - kPad - kLine;
  for (const TBoxLine& l : Lines) {
    double x = left + kPad;
    if (l.Sample) {
      Plot.PlotRect(x, y + 0.08, x + kSample, y + 0.08 + kText * 0.8, l.Color);
      x += kSample + kPad;
    }
    Plot.PlotColStr(x, y + 0.08, l.Text, false, 1, kBlack);
    y -= kLine;
  }
}

namespace {

// A dot on every curve that R reads, ringed in Ring; the curve under the pointer larger.
void DrawDots(TPlot& Plot, const TReadout& R, TColor Ring) {
  // Discs are drawn as polygons of twelve sides.
  constexpr int kSides = 12;
  const auto disc = [&](const TFPoint& at, double r, TColor color) {
    std::vector<TFPoint> points;
    for (int i = 0; i < kSides; ++i) {
      const double a = 2 * std::numbers::pi * i / kSides;
      points.push_back({at.X + r * std::cos(a), at.Y + r * std::sin(a)});
    }
    Plot.PlotPoly(points, color);
  };
  const TFRect& P = Plot.PlotField;
  for (std::size_t i = 0; i < R.Curves.size(); ++i) {
    const TReadoutCurve& c = R.Curves[i];
    const double r = static_cast<int>(i) == R.Nearest ? 0.09 : 0.06;
    // A dot with no value or beyond the plot field is skipped on its own; the curve's other dot
    // may still be drawn.
    for (const TFPoint& at : {c.Dot, c.LowerDot}) {
      if (!std::isfinite(at.X) || !std::isfinite(at.Y) || at.X < P.Left || at.X > P.Right ||
          at.Y < P.Bottom || at.Y > P.Top)
        continue;
      // The larger disc must come first: the coloured one covers its middle and leaves a ring 0.03
      // wide.
      disc(at, r + 0.03, Ring);
      disc(at, r, c.Color);
    }
  }
}

// The box's lines: the read-out it shows, and the differences of two markers.
std::vector<TBoxLine> BoxAndDeltaLines(const TReadout& R, const TMarkers& Markers) {
  const std::vector<TReadout>& pinned = Markers.Pinned();
  const TReadout& shown = BoxReadout(R, Markers);
  std::vector<TBoxLine> lines = shown.Valid ? BoxLines(shown) : std::vector<TBoxLine>{};
  if (pinned.size() == 2) {
    const std::vector<std::string> delta = MarkerDeltaLines(pinned[0], pinned[1]);
    for (std::size_t i = 0; i < delta.size(); ++i) {
      // The first difference is the frequency's, so line i belongs to curve i - 1 of the later
      // marker, whose colours and labels are used.
      const bool sample = i > 0 && i - 1 < pinned[1].Curves.size();
      lines.push_back({sample, sample ? pinned[1].Curves[i - 1].Color : kBlack, delta[i]});
    }
  }
  return lines;
}

}  // namespace

// Valid stays false on each early return, so callers can test it alone.
TReadout FindReadout(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                     const TFPoint& Where) {
  TReadout r;
  r.Kind = Data.Kind;
  if (Data.Results == nullptr) return r;
  const TResults& res = *Data.Results;
  const std::vector<TDiagramPanel> panels = DiagramPanels(PlotField, Data);
  if (Data.Kind == dkBode) {
    // The map of poles and zeros has no frequency axis: it has a read-out of its own.
    const bool over = Inside(panels[0], Where) || (!ShowsPoleMap(Data) && Inside(panels[1], Where));
    if (!over) return r;
    // Distances are measured on the page and not in hertz, so the choice follows what is seen on
    // the frequency axis whatever its scale.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= NPkt; ++i) {
      const double x = panels[0].ToPlot(res.Freq[i], panels[0].YBeg).X;
      if (std::isnan(x)) continue;
      if (std::fabs(x - Where.X) < best) {
        best = std::fabs(x - Where.X);
        r.Point = i;
        r.Cross = {x, Where.Y};
      }
    }
    // The distance is still infinite when no frequency has a place on the axis.
    if (!std::isfinite(best)) return r;
    // The panel has to be known before Level runs, since it selects which dots are compared with
    // the pointer's height.
    r.Panel = Inside(panels[0], Where) ? 0 : 1;
    FillCurves(Circuit, Data, panels, r, -1);
    Level(r, panels, Where.Y);
  } else {
    if (!Inside(panels[0], Where)) return r;
    const int outputs = std::clamp(Data.ONodeCount, 0, MaxOutNodes);
    const int variants = std::clamp(Data.VarCount, 0, MaxVarValues);
    double best = std::numeric_limits<double>::infinity();
    int curve = -1;
    for (int k = 1; k <= outputs; ++k) {
      for (int v = 0; v <= variants; ++v) {
        const int c = CurveIndex(v, k);
        for (int i = 0; i <= NPkt; ++i) {
          const TFPoint p = panels[0].ToPlot(res.Real[c].Data[i], res.Imag[c].Data[i]);
          // A point with NaN gives a NaN distance, which is never below best, so uncalculated
          // points are passed over.
          const double d = std::hypot(p.X - Where.X, p.Y - Where.Y);
          if (d < best) {
            best = d;
            curve = c;
            r.Point = i;
            r.Cross = p;
          }
        }
      }
    }
    if (curve < 0) return r;
    FillCurves(Circuit, Data, panels, r, curve);
    r.Nearest = 0;
  }
  r.Valid = !r.Curves.empty();
  return r;
}

// Clamping makes a step past either end stay on the end point. Without a curve under the pointer
// the first curve is followed, and it becomes Nearest.
TReadout ReadoutAtPoint(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                        const TReadout& From, int Point) {
  if (!From.Valid || Data.Results == nullptr || From.Curves.empty()) return From;
  TReadout r = From;
  r.Point = std::clamp(Point, 0, NPkt);
  const TReadoutCurve& on = From.Curves[From.Nearest >= 0 ? From.Nearest : 0];
  return Reread(Circuit, Data, DiagramPanels(PlotField, Data), r, on.Output, on.Variant);
}

TReadout ReadoutOnCurve(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                        const TReadout& From, int Step) {
  if (!From.Valid || Data.Results == nullptr || From.Nearest < 0 ||
      From.Nearest >= static_cast<int>(From.Curves.size()))
    return From;
  const TReadoutCurve& on = From.Curves[From.Nearest];
  const std::vector<int> order = ValueOrder(Data);
  const auto at = std::find(order.begin(), order.end(), on.Variant);
  if (at == order.end()) return From;
  // The step goes through the order of values and not the variant numbers, since the fixed value
  // (variant 0) may lie between the others. With the order 2, 0, 1, a step of 1 from variant 0
  // leads to variant 1. The place is signed, so a step below the start is caught.
  const auto place = (at - order.begin()) + Step;
  if (place < 0 || place >= static_cast<std::ptrdiff_t>(order.size())) return From;
  return Reread(Circuit, Data, DiagramPanels(PlotField, Data), From, on.Output, order[place]);
}

TMarkerDelta MarkerDelta(const TReadout& First, const TReadout& Second) {
  TMarkerDelta d;
  d.Freq = Second.Freq - First.Freq;
  // Curves are paired by place, and those beyond the shorter list are dropped.
  const std::size_t n = std::min(First.Curves.size(), Second.Curves.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto dB = [&](const TReadout& r) {
      // Each marker is converted by its own flag, so one read on a dB axis can be compared with
      // one read on a ratio axis. Amplitudes of -3 dB and then -9.5 dB give -6.5.
      return r.Decibels ? r.Curves[i].Amplitude : DecibelOf(r.Curves[i].Amplitude);
    };
    d.Decibels.push_back(dB(Second) - dB(First));
    d.Degrees.push_back(Second.Curves[i].Phase - First.Curves[i].Phase);
  }
  return d;
}

// Invalid read-outs are refused, so stored markers are valid. The older marker is at the front and
// the latest at the back; the moves and BoxReadout use the back.
void TMarkers::Pin(const TReadout& R) {
  if (!R.Valid) return;
  if (FPinned.size() == 2) FPinned.erase(FPinned.begin());
  FPinned.push_back(R);
}

bool TMarkers::Move(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                    int Step) {
  if (FPinned.empty()) return false;
  TReadout& last = FPinned.back();
  // The new read-out is complete before it is assigned, so passing the marker as its own source
  // does no harm. At either end of the sweep the marker stays put and the result is still true.
  last = ReadoutAtPoint(Circuit, Data, PlotField, last, last.Point + Step);
  return true;
}

bool TMarkers::MoveInFamily(const TCircuit& Circuit, const TDiagramData& Data,
                            const TFRect& PlotField, int Step) {
  // Variants are needed to have a family; at the end of one the marker stays unchanged and the
  // result is still true.
  if (FPinned.empty() || Data.VarCount <= 0) return false;
  TReadout& last = FPinned.back();
  last = ReadoutOnCurve(Circuit, Data, PlotField, last, Step);
  return true;
}

std::vector<std::string> ReadoutLines(const TReadout& R) {
  std::vector<std::string> lines;
  if (!R.Valid) return lines;
  std::string head = "f = " + FreqText(R.Freq);
  if (R.Nearest >= 0 && R.Nearest < static_cast<int>(R.Curves.size())) {
    const TReadoutCurve& on = R.Curves[R.Nearest];
    // The output is named only when the list holds more than one, as in "▸ 4.7k (Output 2)";
    // otherwise the value alone identifies the curve.
    const bool outputs = std::any_of(R.Curves.begin(), R.Curves.end(),
                                     [&](const TReadoutCurve& c) { return c.Output != on.Output; });
    if (!on.Name.empty())
      head += "   \u25B8 " + on.Name +
              (outputs ? " (" + FormatText(Tr("Output %1"), {std::to_string(on.Output)}) + ")"
                       : std::string());
  }
  lines.push_back(head);
  for (const TReadoutCurve& c : R.Curves) {
    std::string text = c.Label + ": ";
    // A point that a failed variant never reached.
    if (std::isnan(c.Amplitude) || std::isnan(c.Phase) || std::isnan(c.Real)) {
      // The curve still gets its line, which keeps text i + 1 matched with Curves[i] for the
      // samples in BoxLines.
      lines.push_back(text + "\u2014");
      continue;
    }
    if (R.Kind == dkNyquist) {
      text += "Re = " + FixedText(c.Real, 4) + ", Im = " + FixedText(c.Imag, 4);
      // The band's cloud is an amplitude and a phase range around the point.
      if (c.HasBand)
        text += "; |H| = " + AmplitudeRangeText(c.AmplMin, c.AmplMax, false) +
                ", \u03C6 = " + PhaseRangeText(c.PhaseMin, c.PhaseMax);
    } else {
      text += AmplitudeText(c.Amplitude, R.Decibels);
      if (c.HasBand) text += " (" + AmplitudeRangeText(c.AmplMin, c.AmplMax, R.Decibels) + ")";
      text += ", " + FixedText(c.Phase, 1) + "\u00B0";
      if (c.HasBand) text += " (" + PhaseRangeText(c.PhaseMin, c.PhaseMax) + ")";
      if (R.ShowDelay && !std::isnan(c.Delay)) text += ", " + ValueWithUnit(c.Delay, "s");
    }
    lines.push_back(text);
  }
  if (!R.Note.empty()) lines.push_back(R.Note);
  return lines;
}

std::vector<std::string> MarkerDeltaLines(const TReadout& First, const TReadout& Second) {
  std::vector<std::string> lines;
  const TMarkerDelta d = MarkerDelta(First, Second);
  lines.push_back("\u0394f = " + FreqText(d.Freq));
  // Nyquist markers hold just the curve nearest to each, which may be two different ones, so the
  // frequency difference stands alone.
  if (First.Kind == dkNyquist) return lines;
  for (std::size_t i = 0; i < d.Decibels.size(); ++i)
    lines.push_back(Second.Curves[i].Label + ": \u0394dB = " + FixedText(d.Decibels[i], 2) +
                    ", \u0394\u00B0 = " + FixedText(d.Degrees[i], 1));
  return lines;
}

namespace {

// The screen's page on a drawing area of Size pixels, for its mapping alone: a recording
// canvas keeps it without drawing.
struct TScreenMapping {
  TScreenMapping(const TFPoint& PageSize, const TIPoint& Size) : Plot(&Canvas) {
    SetPageField(Plot, PageSize);
    SetScreenView(Plot, Size);
  }
  // Canvas must be declared before Plot: members are constructed in this order, and Plot receives
  // its address.
  TRecordingCanvas Canvas;
  TPlot Plot;
};

}  // namespace

// Goes from device pixel to the canvas's logical units and from there to plot units;
// PlotToScreenPoint takes the same two steps backwards, so both must use the same page and area
// size.
TFPoint ScreenPointToPlot(const TIPoint& Pixel, const TFPoint& PageSize, const TIPoint& Size) {
  TScreenMapping m(PageSize, Size);
  const TIPoint logical = m.Canvas.DPtoLP(Pixel);
  TFPoint at;
  m.Plot.InvCScale(logical.X, logical.Y, at.X, at.Y);
  return at;
}

// The result refers to one of the arguments and is no copy, so it must not be kept after the
// markers change or R goes away.
const TReadout& BoxReadout(const TReadout& R, const TMarkers& Markers) {
  return Markers.Pinned().empty() ? R : Markers.Pinned().back();
}

// These are the texts before DrawBox shortens them to the height of the page.
std::vector<std::string> ReadoutBoxLines(const TReadout& R, const TMarkers& Markers) {
  std::vector<std::string> lines;
  for (const TBoxLine& l : BoxAndDeltaLines(R, Markers)) lines.push_back(l.Text);
  return lines;
}

TIPoint PlotToScreenPoint(const TFPoint& At, const TFPoint& PageSize, const TIPoint& Size) {
  TScreenMapping m(PageSize, Size);
  TIPoint logical;
  m.Plot.CScale(At.X, At.Y, logical.X, logical.Y);
  return m.Canvas.LPtoDP(logical);
}

void DrawReadout(TPlot& Plot, const TReadout& R, const TMarkers& Markers) {
  const std::vector<TReadout>& pinned = Markers.Pinned();
  // Markers are drawn first, the pointer's cross-hair and dots over them, and the box last so that
  // nothing covers it.
  for (const TReadout& m : pinned) {
    DrawCross(Plot, m.Cross, kMarkerColor, psSolid);
    DrawDots(Plot, m, kMarkerColor);
  }
  if (R.Valid) {
    DrawCross(Plot, R.Cross, kCrossColor, psDot);
    DrawDots(Plot, R, kCrossColor);
  }
  const TReadout& box = BoxReadout(R, Markers);
  // With a marker pinned the box stands beside that marker and not at the pointer.
  if (box.Valid) DrawBox(Plot, box.Cross, BoxAndDeltaLines(R, Markers));
}

}  // namespace tlm
