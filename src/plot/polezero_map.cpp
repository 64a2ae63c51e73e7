#include "plot/polezero_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/measure_table.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "plot/readout.h"

namespace tlm {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr TColor kBlack = 0;
constexpr TColor kZeroLines = 0x404040;
// The variable values' poles beside the fixed value's black ones.
constexpr TColor kVariantPoles = 0x909090;
constexpr TColor kHoverColor = 0x606060;
constexpr TColor kSelectedColor = 0x800000;  // dark blue, as the read-out's markers
constexpr double kSymbol = 0.13;             // half the width of a symbol, cm
constexpr double kPickReach = 0.5;           // cm
// Roots of one kind closer than this on the page are drawn once, with their count.
constexpr double kSamePlace = 0.02;

// Map units per rad/s.
double UnitFactor(TPoleUnit Unit) { return Unit == puHertz ? 1 / kTwoPi : 1.0; }

// Device pixels per cm across over those up: a length across on the page, times this, is
// the same length on the device as one up.
double AspectOf(const TDiagramData& D) {
  return D.PixelAspect > 0 && std::isfinite(D.PixelAspect) ? D.PixelAspect : 1.0;
}

// Every root of the solved variants: each variant's poles (Output 0) and each output's zeros.
template <typename TVisit>
void ForRoots(const std::vector<TVariantTransfer>* All, TVisit Visit) {
  if (All == nullptr) return;
  for (const TVariantTransfer& v : *All) {
    if (!v.Solved) continue;
    for (const TRoot& p : v.Poles) Visit(v.Variant, 0, p);
    for (const TOutputTransfer& o : v.Outputs)
      for (const TRoot& z : o.Zeros) Visit(v.Variant, o.Output, z);
  }
}

// The smallest 1, 2 or 5 times a power of ten that is at least x (> 0).
double NiceAbove(double x) {
  const double decade = std::pow(10.0, std::floor(std::log10(x)));
  for (const double f : {1.0, 2.0, 5.0, 10.0})
    if (f * decade >= x * (1 - 1e-12)) return f * decade;
  return 10 * decade;
}

// The colour a root is drawn in: the fixed value's poles black and its zeros in their output's
// colour, the variable values' fainter; the ghost's fainter still.
TColor RootColor(const TDiagramData& D, int Variant, int Output, bool Ghost) {
  const int o = std::clamp(Output, 1, MaxOutNodes);
  TColor c = Output == 0 ? (Variant == 0 ? kBlack : kVariantPoles) : CurveColor(D, o, Variant);
  return Ghost ? FaintColor(c) : c;
}

// Symbols square and round on the device whose aspect is Aspect.
void DrawCross(TPlot& Plot, double x, double y, double Aspect) {
  const double w = kSymbol / Aspect;
  Plot.CPlot(x - w, y - kSymbol, 3);
  Plot.CPlot(x + w, y + kSymbol, 2);
  Plot.CPlot(x - w, y + kSymbol, 3);
  Plot.CPlot(x + w, y - kSymbol, 2);
}

void DrawRing(TPlot& Plot, double x, double y, double r, double Aspect) {
  // A ring of a few millimetres looks round with a side per 30°; a family has thousands.
  const int sides = r > 2 * kSymbol ? 24 : 12;
  for (int i = 0; i <= sides; ++i) {
    const double a = kTwoPi * i / sides;
    Plot.CPlot(x + r / Aspect * std::cos(a), y + r * std::sin(a), i == 0 ? 3 : 2);
  }
}

void DrawSymbol(TPlot& Plot, bool Pole, double x, double y, double Aspect) {
  if (Pole) {
    DrawCross(Plot, x, y, Aspect);
  } else {
    DrawRing(Plot, x, y, kSymbol, Aspect);
  }
}

// The distance of two points of the page as the device shows it, in cm up.
double DeviceDistance(const TFPoint& a, const TFPoint& b, double Aspect) {
  return std::hypot((a.X - b.X) * Aspect, a.Y - b.Y);
}

bool InsideRanges(const TDiagramPanel& p, double x, double y) {
  return x >= std::min(p.XBeg, p.XEnd) && x <= std::max(p.XBeg, p.XEnd) &&
         y >= std::min(p.YBeg, p.YEnd) && y <= std::max(p.YBeg, p.YEnd);
}

// A root as drawn: where on the page, and how many of its kind lie there.
struct TPlaced {
  TRootPick Pick;
  int Count = 1;
};

// The roots of All inside the panel, in drawing order (the variable values beneath the fixed
// value, each variant's zeros beneath its poles), those of one kind of one variant at one
// place merged; Beyond counts the roots outside.
std::vector<TPlaced> PlacedRoots(const TDiagramData& D, const TDiagramPanel& Panel,
                                 const std::vector<TVariantTransfer>* All, bool Ghost,
                                 int* Beyond = nullptr) {
  std::vector<TPlaced> placed;
  if (All == nullptr) return placed;
  const double u = UnitFactor(D.PoleUnit);
  const double aspect = AspectOf(D);
  // Only roots of one kind are compared: a few dozen each.
  const auto place = [&](int variant, int output, const std::vector<TRoot>& roots) {
    const auto first = static_cast<std::ptrdiff_t>(placed.size());
    for (const TRoot& r : roots) {
      const double x = r.Re * u, y = r.Im * u;
      if (!InsideRanges(Panel, x, y)) {
        if (Beyond != nullptr) ++*Beyond;
        continue;
      }
      const TFPoint at = Panel.ToPlot(x, y);
      const auto same = std::find_if(placed.begin() + first, placed.end(), [&](const TPlaced& p) {
        return DeviceDistance(p.Pick.At, at, aspect) < kSamePlace;
      });
      if (same != placed.end()) {
        ++same->Count;
      } else {
        placed.push_back(
            {{output == 0, variant, output, r, at, RootColor(D, variant, output, Ghost)}, 1});
      }
    }
  };
  for (const bool fixed : {false, true}) {
    for (const TVariantTransfer& v : *All) {
      if (!v.Solved || (v.Variant == 0) != fixed) continue;
      for (const TOutputTransfer& o : v.Outputs) place(v.Variant, o.Output, o.Zeros);
      place(v.Variant, 0, v.Poles);
    }
  }
  return placed;
}

std::string Caption(TPoleUnit Unit, bool Imaginary) {
  if (Unit == puHertz) return Imaginary ? Tr("Im(s/2π) / Hz") : Tr("Re(s/2π) / Hz");
  return Imaginary ? Tr("Im(s) / (rad/s)") : Tr("Re(s) / (rad/s)");
}

void DrawMapFrame(TPlot& Plot, const TDiagramData& D, const TDiagramPanel& Panel) {
  const TFRect& F = Panel.Field;
  const double TSz = Plot.AxisProperties.TSz;
  // One grid step across and up, so that the grid's cells are square as the scales are; the
  // shorter imaginary axis chooses it unless the real axis would be crowded by it.
  double G = Plot.GetGrid(2);
  if (std::fabs(Panel.XEnd - Panel.XBeg) / G > 14) G = Plot.GetGrid(1);
  Plot.PlotColAxis(1, F.Bottom, G, Plot.GetFGrid(1, G), TAxisStyles{asGrid, asPrefix, asBottom},
                   kBlack, clAxisColor);
  Plot.PlotColAxis(2, F.Left, G, Plot.GetFGrid(2, G), TAxisStyles{asGrid, asPrefix, asLeft}, kBlack,
                   clAxisColor);
  // The jω axis and the real axis through the origin.
  Plot.PenColor(kZeroLines);
  Plot.SetLineStyle(0);
  Plot.SetLineWidth(2);
  if (Panel.XBeg < 0 && Panel.XEnd > 0) {
    const double x0 = Plot.UserScale(1, 0);
    Plot.CPlot(x0, F.Bottom, 3);
    Plot.CPlot(x0, F.Top, 2);
  }
  if (Panel.YBeg < 0 && Panel.YEnd > 0) {
    const double y0 = Plot.UserScale(2, 0);
    Plot.CPlot(F.Left, y0, 3);
    Plot.CPlot(F.Right, y0, 2);
  }
  Plot.SetTextHeight(TSz);
  Plot.PlotColStr(F.Left - 1.0, F.Top + 0.4, Caption(D.PoleUnit, true), false, 1, kBlack);
  Plot.PlotColStr(F.Right, F.Bottom - 1.8 * TSz, Caption(D.PoleUnit, false), false, 9, kBlack);
  // The legend above the panel's right end: "× poles  ○ zeros".
  const double aspect = AspectOf(D);
  double x = F.Right;
  const double y = F.Top + 0.4;
  Plot.PenColor(kBlack);
  Plot.SetLineWidth(2);
  for (const bool pole : {false, true}) {
    const std::string name = pole ? Tr("poles") : Tr("zeros");
    Plot.PlotColStr(x, y, name, false, 7, kBlack);
    x -= Plot.DrawnTextWidth(name, false) + (0.1 + kSymbol) / aspect;
    DrawSymbol(Plot, pole, x, y + 0.4 * TSz, aspect);
    x -= (kSymbol + 0.4) / aspect;
  }
}

void DrawPlaced(TPlot& Plot, const std::vector<TPlaced>& Roots, bool Ghost, double Aspect) {
  for (const TPlaced& r : Roots) {
    Plot.PenColor(r.Pick.Color);
    Plot.SetLineWidth(Ghost || r.Pick.Variant != 0 ? 2 : 3);
    DrawSymbol(Plot, r.Pick.Pole, r.Pick.At.X, r.Pick.At.Y, Aspect);
    if (r.Count > 1) {
      Plot.SetTextHeight(0.25);
      Plot.PlotColStr(r.Pick.At.X + (kSymbol + 0.03) / Aspect, r.Pick.At.Y + kSymbol,
                      std::to_string(r.Count), false, 1, r.Pick.Color);
    }
  }
}

void DrawMapRoots(TPlot& Plot, const TDiagramData& D, const TDiagramPanel& Panel) {
  Plot.SetLineStyle(0);
  DrawPlaced(Plot, PlacedRoots(D, Panel, D.GhostTransfers, true), true, AspectOf(D));
  int beyond = 0;
  DrawPlaced(Plot, PlacedRoots(D, Panel, D.Transfers, false, &beyond), false, AspectOf(D));
  if (beyond > 0) {
    Plot.SetTextHeight(Plot.AxisProperties.TSz);
    Plot.PlotColStr(Panel.Field.Right - 0.1, Panel.Field.Top - 0.1,
                    FormatText(Tr("%1 beyond the map"), {std::to_string(beyond)}), false, 9,
                    kZeroLines);
  }
}

// Q with 4 significant digits, "—" on the jω axis.
std::string QualityText(const TRoot& r) {
  const std::optional<double> q = QualityFactor(r);
  if (!q || !std::isfinite(*q) || *q == 0) return "\u2014";
  const int decimals =
      std::clamp(3 - static_cast<int>(std::floor(std::log10(std::fabs(*q)))), 0, 6);
  return FloatToFixedStr(*q, 9, decimals);
}

// The amplitude panel's frequency axis marked at f: a dashed line up the panel and a wedge on
// the axis.
void MarkFrequency(TPlot& Plot, const TDiagramPanel& Amplitude, double f, TColor Color,
                   double Aspect) {
  const TFRect& F = Amplitude.Field;
  const double x = Amplitude.ToPlot(f, Amplitude.YBeg).X;
  if (!std::isfinite(x) || x < F.Left || x > F.Right) return;
  Plot.PenColor(Color);
  Plot.SetLineWidth(0);
  Plot.SetLineStyle(3);
  Plot.CPlot(x, F.Bottom, 3);
  Plot.CPlot(x, F.Top, 2);
  Plot.SetLineStyle(0);
  Plot.PlotPoly(
      {{x, F.Bottom}, {x - 0.12 / Aspect, F.Bottom - 0.2}, {x + 0.12 / Aspect, F.Bottom - 0.2}},
      Color);
}

}  // namespace

bool ShowsPoleMap(const TDiagramData& Data) {
  return Data.Kind == dkBode && Data.Lower == lpPoles && Data.Transfers != nullptr;
}

TPoleMapExtent PoleMapExtent(const TDiagramData& Data) {
  const double u = UnitFactor(Data.PoleUnit);
  const TScale& fr = Data.Scales.ScFreq;
  double fmax = std::max(std::fabs(fr.SBeg), std::fabs(fr.SEnd));
  if (!std::isfinite(fmax)) fmax = 0;
  // The roots up to the frequency axis's end are framed, or all when none is.
  const double reach = kTwoPi * fmax * (1 + 1e-9);
  std::vector<TRoot> all, framed;
  for (const auto* set : {Data.Transfers, Data.GhostTransfers}) {
    ForRoots(set, [&](int, int, const TRoot& r) {
      if (!std::isfinite(r.Re) || !std::isfinite(r.Im)) return;
      all.push_back(r);
      if (std::hypot(r.Re, r.Im) <= reach) framed.push_back(r);
    });
  }
  if (framed.empty()) framed = all;
  double radius = 0, lo = 0, hi = 0, im = 0;
  for (const TRoot& r : framed) {
    radius = std::max(radius, std::hypot(r.Re, r.Im) * u);
    lo = std::min(lo, r.Re * u);
    hi = std::max(hi, r.Re * u);
    im = std::max(im, std::fabs(r.Im) * u);
  }
  if (!(radius > 0) || !std::isfinite(radius)) radius = fmax > 0 ? kTwoPi * fmax * u : 1.0;
  TPoleMapExtent e;
  e.H = NiceAbove(1.1 * radius);
  const double step = e.H / 5;
  e.Lo = std::floor(lo / step) * step;
  e.Hi = std::ceil(hi / step) * step;
  e.Im = im > 0 ? NiceAbove(1.1 * im) : 0.0;
  return e;
}

TDiagramPanel PoleMapPanel(const TFRect& Field, const TDiagramData& Data) {
  const TPoleMapExtent e = PoleMapExtent(Data);
  const double wide = std::max(Field.Right - Field.Left, 1e-3);
  const double high = std::max(Field.Top - Field.Bottom, 1e-3);
  // Map units per cm up, and as many per the same length across on the device: the imaginary
  // axis holds ±Im, the real one the real parts with a tenth of H to spare on both sides.
  const double across = wide * AspectOf(Data);
  const double perCm = std::max(2 * e.Im / high, (e.Hi - e.Lo + 0.2 * e.H) / across);
  const double mid = (e.Lo + e.Hi) / 2;
  TDiagramPanel p;
  p.Field = Field;
  p.XBeg = mid - perCm * across / 2;
  p.XEnd = mid + perCm * across / 2;
  p.YBeg = -perCm * high / 2;
  p.YEnd = perCm * high / 2;
  return p;
}

void DrawPoleMap(TPlot& Plot, const TDiagramData& Data, const TFRect& Field,
                 const TDiagramLayers& Layers) {
  if (!Layers.Frame && !Layers.Curves) return;
  const TDiagramPanel panel = PoleMapPanel(Field, Data);
  Plot.DefUserField(1, Field.Left, Field.Right, Field.Bottom, Field.Top);
  Plot.DefUserScale(1, TScaleTypes{stLin, stHor}, panel.XBeg, panel.XEnd);
  Plot.DefUserScale(2, TScaleTypes{stLin, stVert}, panel.YBeg, panel.YEnd);
  if (Layers.Frame) DrawMapFrame(Plot, Data, panel);
  // The ghost's roots go with the curves rather than into a kept frame: they are few.
  if (Layers.Curves && Data.Results != nullptr) DrawMapRoots(Plot, Data, panel);
}

std::optional<TRootPick> FindRoot(const TDiagramData& Data, const TFRect& PlotField,
                                  const TFPoint& Where) {
  if (!ShowsPoleMap(Data) || Data.Results == nullptr) return std::nullopt;
  const std::vector<TDiagramPanel> panels = DiagramPanels(PlotField, Data);
  const TDiagramPanel& map = panels[1];
  const TFRect& F = map.Field;
  if (Where.X < F.Left || Where.X > F.Right || Where.Y < F.Bottom || Where.Y > F.Top)
    return std::nullopt;
  std::optional<TRootPick> best;
  double nearest = kPickReach;
  // The fixed value, drawn on top, wins over a root of a variable value at the same place.
  std::vector<TPlaced> placed = PlacedRoots(Data, map, Data.Transfers, false);
  for (auto r = placed.rbegin(); r != placed.rend(); ++r) {
    const double d = DeviceDistance(r->Pick.At, Where, AspectOf(Data));
    if (d < nearest) {
      nearest = d;
      best = r->Pick;
    }
  }
  return best;
}

std::optional<TRootPick> NearestPole(const TDiagramData& Data, const TFRect& PlotField,
                                     double Freq) {
  if (!ShowsPoleMap(Data)) return std::nullopt;
  const std::vector<TDiagramPanel> panels = DiagramPanels(PlotField, Data);
  const TDiagramPanel& amplitude = panels[0];
  const double at = amplitude.ToPlot(Freq, amplitude.YBeg).X;
  const double u = UnitFactor(Data.PoleUnit);
  std::optional<TRootPick> best;
  double nearest = std::numeric_limits<double>::infinity();
  for (const TVariantTransfer& v : *Data.Transfers) {
    if (v.Variant != 0 || !v.Solved) continue;
    for (const TRoot& p : v.Poles) {
      if (p.Im < 0) continue;
      double d = std::fabs(amplitude.ToPlot(NaturalFrequency(p), amplitude.YBeg).X - at);
      // A pole at 0 Hz lies off a logarithmic axis, beyond every other.
      if (!std::isfinite(d)) d = std::numeric_limits<double>::max();
      if (!best || d < nearest) {
        nearest = d;
        best = TRootPick{
            true, 0, 0, p, panels[1].ToPlot(p.Re * u, p.Im * u), RootColor(Data, 0, 0, false)};
      }
    }
  }
  return best;
}

std::vector<std::string> RootLines(const TCircuit& Circuit, const TRootPick& Pick) {
  std::string what;
  if (Pick.Pole) {
    what = Tr("Pole");
    if (const std::string value = VariantText(Circuit, Pick.Variant); !value.empty())
      what += ", " + value;
  } else {
    what = Tr("Zero") + ", " + CurveText(Circuit, Pick.Variant, Pick.Output);
  }
  const TRoot& r = Pick.Root;
  std::string place = "Re = " + ValueWithUnit(r.Re, "rad/s");
  if (r.Im != 0) place += ", Im = \u00B1" + ValueWithUnit(std::fabs(r.Im), "rad/s");
  return {what, "f = " + ValueWithUnit(NaturalFrequency(r), "Hz") + ", Q = " + QualityText(r),
          place};
}

std::string NearestPoleLine(const TRootPick& Pick) {
  return FormatText(Tr("Nearest pole: f = %1, Q = %2"),
                    {ValueWithUnit(NaturalFrequency(Pick.Root), "Hz"), QualityText(Pick.Root)});
}

void DrawMapOverlay(TPlot& Plot, const TCircuit& Circuit, const TDiagramData& Data,
                    const TMapOverlay& Overlay) {
  if (!ShowsPoleMap(Data) || Overlay.Empty()) return;
  const std::vector<TDiagramPanel> panels = DiagramPanels(Plot.PlotField, Data);
  Plot.SetLineStyle(0);
  const double aspect = AspectOf(Data);
  if (Overlay.Nearest) {
    Plot.PenColor(kSelectedColor);
    Plot.SetLineWidth(2);
    DrawRing(Plot, Overlay.Nearest->At.X, Overlay.Nearest->At.Y, 2.2 * kSymbol, aspect);
  }
  // The selected root keeps its box while the pointer is elsewhere; the one under the pointer
  // shows its own.
  const std::optional<TRootPick>& boxed = Overlay.Hover ? Overlay.Hover : Overlay.Selected;
  for (const auto* pick : {&Overlay.Selected, &Overlay.Hover}) {
    if (!*pick) continue;
    const TColor color = pick == &Overlay.Selected ? kSelectedColor : kHoverColor;
    MarkFrequency(Plot, panels[0], NaturalFrequency((*pick)->Root), color, aspect);
    Plot.PenColor(color);
    Plot.SetLineWidth(2);
    DrawRing(Plot, (*pick)->At.X, (*pick)->At.Y, 2.2 * kSymbol, aspect);
  }
  if (!boxed) return;
  std::vector<TBoxLine> lines;
  for (const std::string& text : RootLines(Circuit, *boxed)) lines.push_back({false, kBlack, text});
  lines.front().Sample = true;
  lines.front().Color = boxed->Color;
  DrawBox(Plot, boxed->At, lines);
}

}  // namespace tlm
