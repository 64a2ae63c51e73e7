/*
 * Turns a gesture on a drawn panel, given in plot units, into new limits for the scales behind
 * that panel's axes. ZoomToBox, ZoomAbout and Pan take the scales from PanelAxes, read the panel's
 * drawn ranges as lines from plot position to value, and work out new ends from them. Nothing
 * changes until ApplyZoom writes the result into a TScales. Panels and Data must describe the same
 * page, since an index into Panels also chooses the scales; an index out of range gives an empty
 * zoom, which ApplyZoom passes over.
 */
#include "plot/diagram_zoom.h"

#include <algorithm>
#include <cmath>

#include "plot/polezero_map.h"

namespace tlm {

namespace {

bool Inside(const TFRect& r, const TFPoint& p) {
  return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Bottom && p.Y <= r.Top;
}

// One axis of a panel as a line from Lo to Hi in plot units showing Beg ... End.
struct TAxisLine {
  double Lo, Hi, Beg, End;
  bool Log;
  // The value at plot position u.
  double At(double u) const {
    const double t = (u - Lo) / (Hi - Lo);
    // Halfway along an axis from 10 to 1000 this gives 100 when logarithmic, 505 when linear. The
    // logarithmic form needs both limits nonzero and of one sign.
    return Log ? Beg * std::pow(End / Beg, t) : Beg + t * (End - Beg);
  }
};

TAxisLine XLine(const TDiagramPanel& p) {
  return {p.Field.Left, p.Field.Right, p.XBeg, p.XEnd, p.XLog};
}
TAxisLine YLine(const TDiagramPanel& p) {
  return {p.Field.Bottom, p.Field.Top, p.YBeg, p.YEnd, p.YLog};
}

// The drawn axis with new limits, set by hand, in its own mode.
TScale Limits(const TScale& Drawn, double Beg, double End) {
  TScale s = Drawn;
  s.Auto = false;
  s.SBeg = Beg;
  s.SEnd = End;
  return s;
}

// Both ends of an axis moved about the value at u by Factor.
TScale Scaled(const TScale& Drawn, const TAxisLine& line, double u, double Factor) {
  const double v = line.At(u);
  if (line.Log) {
    // The distance from v is scaled in decades: 10 ... 1000 about 100 with Factor 0.5 becomes
    // about 31.6 ... 316.
    const auto end = [&](double e) { return v * std::pow(e / v, Factor); };
    return Limits(Drawn, end(line.Beg), end(line.End));
  }
  return Limits(Drawn, v + (line.Beg - v) * Factor, v + (line.End - v) * Factor);
}

TScale Moved(const TScale& Drawn, const TAxisLine& line, double from, double to) {
  if (line.Log) {
    // A ratio shifts both ends by the same number of decades. On 10 ... 1000, dragging 100 to
    // where 200 was gives 0.5, so 5 ... 500.
    const double ratio = line.At(from) / line.At(to);
    return Limits(Drawn, line.Beg * ratio, line.End * ratio);
  }
  const double by = line.At(from) - line.At(to);
  return Limits(Drawn, line.Beg + by, line.End + by);
}

}  // namespace

TPanelAxes PanelAxes(const TDiagramData& Data, int Panel) {
  if (Data.Kind == dkNyquist)
    return Panel == 0 ? TPanelAxes{&TScales::ScReal, &TScales::ScImag} : TPanelAxes{};
  if (Panel == 0) return {&TScales::ScFreq, &TScales::ScAmpl};
  // The map of poles and zeros has axes of its own, which follow the roots.
  if (Panel == 1 && ShowsPoleMap(Data)) return {};
  if (Panel == 1)
    return {&TScales::ScFreq, Data.Lower == lpGroupDelay ? nullptr : &TScales::ScPhase};
  return {};
}

int PanelAt(const std::vector<TDiagramPanel>& Panels, const TFPoint& At) {
  // Borders count as inside, and the first panel that matches wins.
  for (std::size_t i = 0; i < Panels.size(); ++i)
    if (Inside(Panels[i].Field, At)) return static_cast<int>(i);
  return -1;
}

TPanelZoom ZoomToBox(const TDiagramData& Data, const std::vector<TDiagramPanel>& Panels, int Index,
                     const TFPoint& From, const TFPoint& To, double MinSide) {
  TPanelZoom z;
  if (Index < 0 || Index >= static_cast<int>(Panels.size())) return z;
  z.Axes = PanelAxes(Data, Index);
  const TDiagramPanel& p = Panels[Index];
  const auto side = [](const TAxisLine& line, double a, double b, double min,
                       const TScale& drawn) -> std::optional<TScale> {
    // Clamped before the length test, so only the part of the box inside the panel counts towards
    // min.
    a = std::clamp(a, line.Lo, line.Hi);
    b = std::clamp(b, line.Lo, line.Hi);
    if (std::fabs(b - a) < min) return std::nullopt;
    // The axis keeps its direction.
    const double u = line.At(a), v = line.At(b);
    // The box may be dragged either way, so u and v come in any order; an axis falling from 10 to
    // 0 stays falling.
    return line.End > line.Beg ? Limits(drawn, std::min(u, v), std::max(u, v))
                               : Limits(drawn, std::max(u, v), std::min(u, v));
  };
  if (z.Axes.X) z.X = side(XLine(p), From.X, To.X, MinSide, Data.Scales.*z.Axes.X);
  if (z.Axes.Y) z.Y = side(YLine(p), From.Y, To.Y, MinSide, Data.Scales.*z.Axes.Y);
  return z;
}

TPanelZoom ZoomAbout(const TDiagramData& Data, const std::vector<TDiagramPanel>& Panels, int Index,
                     const TFPoint& At, double Factor) {
  TPanelZoom z;
  // Written as a negation so that a NaN factor is refused too; zero would collapse both ends onto
  // one value.
  if (Index < 0 || Index >= static_cast<int>(Panels.size()) || !(Factor > 0)) return z;
  z.Axes = PanelAxes(Data, Index);
  const TDiagramPanel& p = Panels[Index];
  if (z.Axes.X) z.X = Scaled(Data.Scales.*z.Axes.X, XLine(p), At.X, Factor);
  if (z.Axes.Y) z.Y = Scaled(Data.Scales.*z.Axes.Y, YLine(p), At.Y, Factor);
  return z;
}

TPanelZoom Pan(const TDiagramData& Data, const std::vector<TDiagramPanel>& Panels, int Index,
               const TFPoint& From, const TFPoint& To) {
  TPanelZoom z;
  if (Index < 0 || Index >= static_cast<int>(Panels.size())) return z;
  z.Axes = PanelAxes(Data, Index);
  const TDiagramPanel& p = Panels[Index];
  if (z.Axes.X) z.X = Moved(Data.Scales.*z.Axes.X, XLine(p), From.X, To.X);
  if (z.Axes.Y) z.Y = Moved(Data.Scales.*z.Axes.Y, YLine(p), From.Y, To.Y);
  return z;
}

void ApplyZoom(TScales& Scales, const TPanelZoom& Zoom) {
  // The member pointer is null for an axis without a page scale, and the limits are unset where
  // the box side was too short; either leaves the scale untouched.
  if (Zoom.Axes.X && Zoom.X) Scales.*Zoom.Axes.X = *Zoom.X;
  if (Zoom.Axes.Y && Zoom.Y) Scales.*Zoom.Axes.Y = *Zoom.Y;
}

}  // namespace tlm
