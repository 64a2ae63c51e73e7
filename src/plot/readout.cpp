#include "plot/readout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "analysis/measure_table.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "plot/polezero_map.h"
#include "plot/recording_canvas.h"

namespace tlm {

namespace {

constexpr TColor kCrossColor = 0x808080;
constexpr TColor kMarkerColor = 0x800000;  // dark blue
constexpr TColor kBoxFrame = 0x404040;
constexpr TColor kBlack = 0;

bool Inside(const TDiagramPanel& p, const TFPoint& w) {
  return w.X >= p.Field.Left && w.X <= p.Field.Right && w.Y >= p.Field.Bottom && w.Y <= p.Field.Top;
}

// The band of the curve's output at R.Point, when the band belongs to the same frequencies.
void FillBand(const TDiagramData& D, const TReadout& R, TReadoutCurve& C) {
  const TToleranceBand* band = D.Band;
  if (band == nullptr || C.Output > band->Outputs || band->Freq[R.Point] != R.Freq) return;
  const TBandCurves& b = band->Out[C.Output];
  const int i = R.Point;
  const double values[] = {b.AmplMin[i], b.AmplMax[i], b.PhaseMin[i], b.PhaseMax[i]};
  if (!std::all_of(std::begin(values), std::end(values), [](double x) { return std::isfinite(x); }))
    return;
  const bool dB = R.Decibels && R.Kind == dkBode;
  C.HasBand = true;
  C.AmplMin = dB ? DecibelOf(b.AmplMin[i]) : b.AmplMin[i];
  C.AmplMax = dB ? DecibelOf(b.AmplMax[i]) : b.AmplMax[i];
  C.PhaseMin = b.PhaseMin[i];
  C.PhaseMax = b.PhaseMax[i];
}

// Fills the curves' values at R.Point; Only >= 0 keeps just that curve (Nyquist).
void FillCurves(const TCircuit& Circuit, const TDiagramData& D, TReadout& R, int OnlyCurve) {
  const TResults& res = *D.Results;
  const int outputs = std::clamp(D.ONodeCount, 0, MaxOutNodes);
  const int variants = std::clamp(D.VarCount, 0, MaxVarValues);
  R.Freq = res.Freq[R.Point];
  R.Decibels = D.Scales.ScAmpl.Mode == scdB;
  R.ShowDelay = D.Kind == dkBode && D.Lower == lpGroupDelay && D.GroupDelay != nullptr;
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
      const double a = res.Ampl[c].Data[R.Point];
      rc.Amplitude = R.Decibels && !std::isnan(a) ? DecibelOf(a) : a;
      rc.Phase = res.Phase[c].Data[R.Point];
      rc.Delay =
          R.ShowDelay ? (*D.GroupDelay)[c].Data[R.Point] : std::numeric_limits<double>::quiet_NaN();
      rc.Real = res.Real[c].Data[R.Point];
      rc.Imag = res.Imag[c].Data[R.Point];
      if (v == 0) FillBand(D, R, rc);
    }
  }
}

std::string FreqText(double f) { return ValueWithUnit(f, "Hz"); }
std::string FixedText(double v, int decimals) { return FloatToFixedStr(v, 9, decimals); }
std::string AmplitudeText(double a, bool dB) {
  return dB ? FixedText(a, 2) + " dB" : FloatToPrefixStr(a, 4);
}

// "-3.52 … -2.61 dB", "680.0m … 730.0m": a range in the style of single values.
std::string AmplitudeRangeText(double lo, double hi, bool dB) {
  const std::string dots = " \u2026 ";
  return dB ? FixedText(lo, 2) + dots + AmplitudeText(hi, true)
            : AmplitudeText(lo, false) + dots + AmplitudeText(hi, false);
}
std::string PhaseRangeText(double lo, double hi) {
  return FixedText(lo, 1) + " \u2026 " + FixedText(hi, 1) + "\u00B0";
}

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

void DrawBox(TPlot& Plot, const TFPoint& At, std::vector<TBoxLine> Lines) {
  if (Lines.empty()) return;
  constexpr double kText = 0.3, kLine = 0.45, kPad = 0.15, kSample = 0.3, kGap = 0.4;
  // Twenty variants of four outputs do not fit on a page: the lines that do, and a count.
  const TFRect& P = Plot.PlotField;
  const auto room = static_cast<std::size_t>(std::max(2.0, (P.Top - P.Bottom - 2 * kPad) / kLine));
  if (Lines.size() > room) {
    const std::size_t rest = Lines.size() - (room - 1);
    Lines.resize(room - 1);
    Lines.push_back({false, kBlack, FormatText(Tr("and %1 more"), {std::to_string(rest)})});
  }
  Plot.SetTextHeight(kText);
  double width = 0;
  for (const TBoxLine& l : Lines)
    width = std::max(width, Plot.GetTextWidth(l.Text) + (l.Sample ? kSample + kPad : 0));
  const double w = width + 2 * kPad;
  const double h = static_cast<double>(Lines.size()) * kLine + 2 * kPad;
  // Right of and below the pointer, turned over where the page ends.
  double left = At.X + kGap;
  if (left + w > P.Right) left = At.X - kGap - w;
  double top = At.Y - kGap;
  if (top - h < P.Bottom) top = At.Y + kGap + h;
  left = std::max(left, P.Left);
  top = std::min(top, P.Top);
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
    if (!std::isfinite(best)) return r;
    FillCurves(Circuit, Data, r, -1);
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
    FillCurves(Circuit, Data, r, curve);
  }
  r.Valid = !r.Curves.empty();
  return r;
}

TReadout ReadoutAtPoint(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                        const TReadout& From, int Point) {
  TReadout r = From;
  if (!From.Valid || Data.Results == nullptr) return r;
  r.Point = std::clamp(Point, 0, NPkt);
  const std::vector<TDiagramPanel> panels = DiagramPanels(PlotField, Data);
  if (Data.Kind == dkBode) {
    r.Cross.X = panels[0].ToPlot(Data.Results->Freq[r.Point], panels[0].YBeg).X;
    FillCurves(Circuit, Data, r, -1);
  } else {
    const TReadoutCurve& c0 = From.Curves.front();
    const int c = CurveIndex(c0.Variant, c0.Output);
    r.Cross =
        panels[0].ToPlot(Data.Results->Real[c].Data[r.Point], Data.Results->Imag[c].Data[r.Point]);
    FillCurves(Circuit, Data, r, c);
  }
  return r;
}

TMarkerDelta MarkerDelta(const TReadout& First, const TReadout& Second) {
  TMarkerDelta d;
  d.Freq = Second.Freq - First.Freq;
  const std::size_t n = std::min(First.Curves.size(), Second.Curves.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto dB = [&](const TReadout& r) {
      return r.Decibels ? r.Curves[i].Amplitude : DecibelOf(r.Curves[i].Amplitude);
    };
    d.Decibels.push_back(dB(Second) - dB(First));
    d.Degrees.push_back(Second.Curves[i].Phase - First.Curves[i].Phase);
  }
  return d;
}

void TMarkers::Pin(const TReadout& R) {
  if (!R.Valid) return;
  if (FPinned.size() == 2) FPinned.erase(FPinned.begin());
  FPinned.push_back(R);
}

bool TMarkers::Move(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                    int Step) {
  if (FPinned.empty()) return false;
  TReadout& last = FPinned.back();
  last = ReadoutAtPoint(Circuit, Data, PlotField, last, last.Point + Step);
  return true;
}

std::vector<std::string> ReadoutLines(const TReadout& R) {
  std::vector<std::string> lines;
  if (!R.Valid) return lines;
  lines.push_back("f = " + FreqText(R.Freq));
  for (const TReadoutCurve& c : R.Curves) {
    std::string text = c.Label + ": ";
    // A point that a failed variant never reached.
    if (std::isnan(c.Amplitude) || std::isnan(c.Phase) || std::isnan(c.Real)) {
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
  if (First.Kind == dkNyquist) return lines;
  for (std::size_t i = 0; i < d.Decibels.size(); ++i)
    lines.push_back(Second.Curves[i].Label + ": \u0394dB = " + FixedText(d.Decibels[i], 2) +
                    ", \u0394\u00B0 = " + FixedText(d.Degrees[i], 1));
  return lines;
}

TFPoint ScreenPointToPlot(const TIPoint& Pixel, const TFPoint& PageSize, const TIPoint& Size) {
  // The mapping alone is wanted; a recording canvas keeps it without drawing.
  TRecordingCanvas canvas;
  TPlot plot(&canvas);
  SetPageField(plot, PageSize);
  SetScreenView(plot, Size);
  const TIPoint logical = canvas.DPtoLP(Pixel);
  TFPoint at;
  plot.InvCScale(logical.X, logical.Y, at.X, at.Y);
  return at;
}

void DrawReadout(TPlot& Plot, const TReadout& R, const TMarkers& Markers) {
  const std::vector<TReadout>& pinned = Markers.Pinned();
  for (const TReadout& m : pinned) DrawCross(Plot, m.Cross, kMarkerColor, psSolid);
  std::vector<TBoxLine> lines;
  TFPoint at;
  if (R.Valid) {
    DrawCross(Plot, R.Cross, kCrossColor, psDot);
    lines = BoxLines(R);
    at = R.Cross;
  } else if (!pinned.empty()) {
    lines = BoxLines(pinned.back());
    at = pinned.back().Cross;
  }
  if (pinned.size() == 2) {
    const std::vector<std::string> delta = MarkerDeltaLines(pinned[0], pinned[1]);
    for (std::size_t i = 0; i < delta.size(); ++i) {
      const bool sample = i > 0 && i - 1 < pinned[1].Curves.size();
      lines.push_back({sample, sample ? pinned[1].Curves[i - 1].Color : kBlack, delta[i]});
    }
  }
  DrawBox(Plot, at, lines);
}

}  // namespace tlm
