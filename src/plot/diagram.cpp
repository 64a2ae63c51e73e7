#include "plot/diagram.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "env/decimal.h"
#include "env/numtext.h"
#include "env/textutils.h"
#include "env/translate.h"
#include "env/version.h"
#include "plot/curve_marks.h"
#include "plot/polezero_map.h"

namespace tlm {

namespace {

constexpr TColor kBlack = 0;

constexpr double kLogLimit = 1e150;

// Axis limits that the engine can map: distinct, finite and, for a logarithmic scale,
// positive. Limits typed into a file can break that; the diagram then still draws.
void MakeUsable(double& Beg, double& End, bool Logarithmic) {
  if (!std::isfinite(End - Beg)) {
    Beg = Logarithmic ? 1 : 0;
    End = 10;
  }
  if (Logarithmic) {
    if (Beg <= 0 && End <= 0) {
      Beg = 1;
      End = 10;
    } else if (Beg <= 0) {
      Beg = End / 1000;
    } else if (End <= 0) {
      End = Beg * 1000;
    }
    // Their ratio must stay a finite number, or the engine maps every value onto one edge.
    Beg = std::clamp(Beg, kLogLimit / 1e300, kLogLimit);
    End = std::clamp(End, kLogLimit / 1e300, kLogLimit);
    if (Beg == End) {
      Beg /= 2;
      End *= 2;
    }
  } else if (Beg == End) {
    Beg -= 0.5;
    End += 0.5;
  }
}

// Far outside every panel but small enough for the engine's integer units.
constexpr double kFarOutside = 1e5;

double Tame(double u) {
  if (std::isnan(u)) return -kFarOutside;  // only from a panel without width or height
  if (u > kFarOutside) return kFarOutside;
  if (u < -kFarOutside) return -kFarOutside;
  return u;
}

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

// Where the segment from the inside point (si, ti) to the outside point (so, to) crosses
// the border of the normalised panel.
void BorderCrossing(double si, double ti, double so, double to, double& s, double& t) {
  const double ds = so - si;
  const double dt = to - ti;
  if (std::fabs(so) > std::fabs(to)) {
    s = Sign(so);
    t = ti + (s - si) * dt / ds;
  } else {
    t = Sign(to);
    s = si + (t - ti) * ds / dt;
  }
}

// The Lines page offers 0.1 ... 10 mm; a wider pen, typed into a file, would paint the
// whole page in the colour of one curve.
std::uint16_t CurveWidth(std::int32_t Width) {
  return static_cast<std::uint16_t>(std::clamp(Width, 0, kMaxCurveWidth));
}

struct TCurveSet {
  const TDataMatrix* X = nullptr;  // null: the frequencies
  const TDataMatrix* Y = nullptr;
  bool dB = false;
  // The same quantities of the ghost curves; null: none.
  const TDataMatrix* GhostX = nullptr;
  const TDataMatrix* GhostY = nullptr;
};

// The frequency axis of a panel, the same for every curve drawn from one frequency array.
struct TFreqColumn {
  std::array<double, TResults::NPkt + 1> X, S, Xd;
  void Prepare(const TPlot& Plot, const TClipBox& Box, const TFreqArr& Freq) {
    for (int i = 0; i <= TResults::NPkt; ++i) {
      X[i] = Plot.UserScale(1, Freq[i]);
      if (!std::isnan(X[i])) Box.PrepareX(X[i], S[i], Xd[i]);
    }
  }
};

// Bit for bit, so that samples never calculated (NaN) compare equal as well.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SameBits(const double* a, const double* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!SameBits(a[i], b[i])) return false;
  return true;
}

bool SameBits(const TFreqArr& a, const TFreqArr& b) {
  return SameBits(a.data(), b.data(), a.size());
}

// One curve per output and variant of one set of results; the variable values first, the
// fixed value last, so that it lies on top. Freq: the frequency axis for Set.X == null.
void DrawCurveFamily(TPlot& Plot, TClipBox& Box, const TDiagramData& D, const TCurveSet& Set,
                     const TFreqColumn* Freq, bool ResetPerOutput, bool Ghost) {
  const int outputs = std::min(std::max(D.ONodeCount, 0), MaxOutNodes);
  const int variants = std::min(std::max(D.VarCount, 0), MaxVariants - 1);
  const TLineSettings& L = D.Lines;
  // The scales cannot change while the curves are drawn.
  const TUserScale& sx = Plot.Xsc[0];
  const TUserScale& sy = Plot.Xsc[1];
  for (int o = 1; o <= outputs; ++o) {
    for (int k = variants; k >= 0; --k) {
      const TColor color = CurveColor(D, o, k);
      Plot.SetLineStyle(k == 0 ? L.CvFixStyle : L.CvVarStyle);
      Plot.PenColor(Ghost ? FaintColor(color) : color);
      Plot.SetLineWidth(CurveWidth(k == 0 ? L.CvFixWidth : L.CvVarWidth));
      const int c = CurveIndex(k, o);
      const TFreqArr& ys = (*Set.Y)[c].Data;
      for (int i = 0; i <= TResults::NPkt; ++i) {
        const double yv = UserScaleValue(sy, Set.dB ? CurveDecibels(ys[i]) : ys[i]);
        const int pen = i == 0 ? 3 : 2;
        if (Set.X != nullptr) {
          Box.ClipPlot(Plot, pen, UserScaleValue(sx, (*Set.X)[c].Data[i]), yv);
        } else if (std::isnan(Freq->X[i])) {
          Box.ClipPlot(Plot, pen, Freq->X[i], yv);
        } else {
          Box.ClipPlotAt(Plot, pen, Freq->S[i], Freq->Xd[i], yv);
        }
      }
    }
    if (ResetPerOutput) Plot.SetLineStyle(0);
  }
  if (!ResetPerOutput) Plot.SetLineStyle(0);
}

// The ghost curves (with the frame) beneath the curves of the results, in the same axes.
void DrawCurves(TPlot& Plot, TClipBox& Box, const TDiagramData& D, const TCurveSet& Set,
                bool ResetPerOutput, const TDiagramLayers& Layers) {
  const TResults* R = D.Results;
  if (R == nullptr) return;
  const TResults* G = D.Ghost;
  const bool ghost = Layers.Ghost && G != nullptr && Set.GhostY != nullptr;
  const bool curves = Layers.Curves && Set.Y != nullptr;
  // Working out the frequency axis takes a logarithm per point; ghost curves of the same
  // frequencies share it.
  std::optional<TFreqColumn> freq, ghostFreq;
  if (Set.X == nullptr && curves) freq.emplace().Prepare(Plot, Box, R->Freq);
  if (Set.X == nullptr && ghost) {
    if (freq && SameBits(G->Freq, R->Freq)) {
      ghostFreq = freq;
    } else {
      ghostFreq.emplace().Prepare(Plot, Box, G->Freq);
    }
  }
  if (ghost)
    DrawCurveFamily(Plot, Box, D, {Set.GhostX, Set.GhostY, Set.dB},
                    ghostFreq ? &*ghostFreq : nullptr, ResetPerOutput, true);
  if (curves) DrawCurveFamily(Plot, Box, D, Set, freq ? &*freq : nullptr, ResetPerOutput, false);
}

// Plot coordinates far outside the panel stay within the engine's integer units.
double Bounded(double v) {
  if (std::isnan(v)) return -kFarOutside;  // the logarithm of an amplitude of 0
  return std::clamp(v, -kFarOutside, kFarOutside);
}

void FillClipped(TPlot& Plot, const std::vector<TFPoint>& Polygon, const TFRect& Box,
                 TColor Color) {
  const std::vector<TFPoint> inside = ClipPolygon(Polygon, Box);
  if (inside.size() >= 3) Plot.PlotPoly(inside, Color);
}

// Which edges of the band a Bode panel shows; the group delay has none.
enum TBandEdges { beNone, beAmplitude, bePhase };

// Bode panels: the area between the smallest and the largest value of each output.
void DrawBodeBand(TPlot& Plot, const TFRect& Box, const TDiagramData& D, bool Phase, bool dB) {
  const TToleranceBand* B = D.Band;
  if (B == nullptr) return;
  const int outputs = std::min({std::max(D.ONodeCount, 0), B->Outputs, MaxOutNodes});
  const TUserScale& sy = Plot.Xsc[1];
  std::array<double, NPkt + 1> x;
  for (int i = 0; i <= NPkt; ++i) x[i] = Bounded(Plot.UserScale(1, B->Freq[i]));
  auto y = [&](double v) { return Bounded(UserScaleValue(sy, dB ? CurveDecibels(v) : v)); };
  Plot.SetLineStyle(0);
  Plot.SetLineWidth(0);
  for (int o = 1; o <= outputs; ++o) {
    const TBandCurves& c = B->Out[o];
    const TFreqArr& lo = Phase ? c.PhaseMin : c.AmplMin;
    const TFreqArr& hi = Phase ? c.PhaseMax : c.AmplMax;
    std::vector<TFPoint> area;
    area.reserve(2 * static_cast<std::size_t>(NPkt + 1));
    for (int i = 0; i <= NPkt; ++i) area.push_back({x[i], y(hi[i])});
    for (int i = NPkt; i >= 0; --i) area.push_back({x[i], y(lo[i])});
    FillClipped(Plot, area, Box, BandColor(D.Lines.CvFixColors[o]));
  }
}

// The convex hull of the points, counter-clockwise (monotone chain); the points are sorted.
std::vector<TFPoint> ConvexHull(std::vector<TFPoint>& Points) {
  std::sort(Points.begin(), Points.end(), [](const TFPoint& a, const TFPoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  if (Points.size() < 3) return Points;
  auto cross = [](const TFPoint& o, const TFPoint& a, const TFPoint& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
  };
  std::vector<TFPoint> hull(2 * Points.size());
  std::size_t k = 0;
  for (const TFPoint& p : Points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = Points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], Points[i]) <= 0) --k;
    hull[k++] = Points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// Nyquist: the points of all runs at one frequency lie within the amplitude and phase limits
// there, a piece of an annulus; each frequency step fills the hull of the pieces at both its
// ends, so that the steps join without teeth.
void DrawNyquistBand(TPlot& Plot, const TFRect& Box, const TDiagramData& D) {
  const TToleranceBand* B = D.Band;
  if (B == nullptr) return;
  const int outputs = std::min({std::max(D.ONodeCount, 0), B->Outputs, MaxOutNodes});
  const TUserScale& sx = Plot.Xsc[0];
  const TUserScale& sy = Plot.Xsc[1];
  constexpr double kDegree = 3.14159265358979323846 / 180;
  constexpr double kArcStep = 5.0;  // degrees per polygon edge on the arcs
  Plot.SetLineStyle(0);
  Plot.SetLineWidth(0);
  std::vector<TFPoint> corners;
  auto piece = [&](const TBandCurves& c, int i) {
    const double p0 = c.PhaseMin[i];
    const double p1 = std::min(c.PhaseMax[i], p0 + 360);
    const int steps = std::clamp(static_cast<int>(std::ceil((p1 - p0) / kArcStep)), 1, 72);
    for (double a : {c.AmplMin[i], c.AmplMax[i]}) {
      for (int s = 0; s <= steps; ++s) {
        const double p = (p0 + (p1 - p0) * s / steps) * kDegree;
        corners.push_back({Bounded(UserScaleValue(sx, a * std::cos(p))),
                           Bounded(UserScaleValue(sy, a * std::sin(p)))});
      }
    }
  };
  for (int o = 1; o <= outputs; ++o) {
    const TBandCurves& c = B->Out[o];
    const TColor color = BandColor(D.Lines.CvFixColors[o]);
    for (int i = 0; i < NPkt; ++i) {
      corners.clear();
      piece(c, i);
      piece(c, i + 1);
      FillClipped(Plot, ConvexHull(corners), Box, color);
    }
  }
}

std::string DateText(const TDiagramData& D) {
  return D.Date ? DiagramDateText(*D.Date) : TodayDateText();
}

// The file caption, its name shortened and marked with an ellipsis when the caption is wider
// than Room.
std::string FittedFileCaption(const TPlot& Plot, const std::string& SchName,
                              const std::string& Date, double Room) {
  std::string caption = DiagramFileCaption(SchName, Date);
  if (Plot.DrawnTextWidth(caption, false) <= Room) return caption;
  const std::string tail = "\u2026 (" + Date + ")";
  const std::string name = caption.substr(0, caption.size() - Date.size() - 3);
  return LongestFittingStart(Plot.ShowableStart(name, Room),
                             [&](std::string_view start) {
                               return Plot.DrawnTextWidth(std::string(start) + tail, false) <= Room;
                             }) +
         tail;
}

void DrawCommon(TPlot& Plot, const TDiagramData& D, const TDiagramLayers& Layers) {
  const TFRect& P = Plot.PlotField;
  // The curves go onto the frame as it stands.
  Plot.StartPlot(Layers.Frame, 15);
  if (!Layers.Frame) return;
  Plot.SetTextHeight(0.5);
  // A description wider than the field is shortened; the markup's segment spacing comes on
  // top of the width StrTrunc measures.
  const auto markers = std::count_if(D.Description.begin(), D.Description.end(),
                                     [](char ch) { return ch == '^' || ch == '_'; });
  const std::string title =
      Plot.StrTrunc(D.Description, P.Right - P.Left - 0.02 * static_cast<double>(markers));
  // The title's cells, raised parts included, lie below the top edge of the field.
  const double g = 0.9 * Plot.GetTextHeight();
  const double lower = 0.1 * g + TPlot::HighestLevel(title) * 0.4 * g;
  Plot.PlotColStr(P.Left + 0.5, P.Top - lower, title, true, 6, kBlack);
  Plot.SetTextHeight(0.3);
  const std::string version = VerName();
  Plot.PlotColStr(P.Left + 0.2, P.Bottom + 0.25, version, true, 1, kBlack);
  // The file name gives way where it would run into the version text.
  const double room = (P.Right - 0.2) - (P.Left + 0.2 + Plot.DrawnTextWidth(version, true) + 0.5);
  Plot.PlotColStr(P.Right - 0.2, P.Bottom + 0.25,
                  FittedFileCaption(Plot, D.SchName, DateText(D), room), false, 7, kBlack);
}

// The curve labels' text height where there is room for it.
constexpr double kLabelTextHeight = 0.3;

// Where the two Bode panels lie: from xl to xr, of height h, with their bottoms at ya
// (amplitude) and yp (the lower panel); the curve labels' column takes its width from the
// right of the panels, at most half of them.
struct TBodeFrame {
  double xl, xr, h, ya, yp;
  TLabelColumn Column;
};

TBodeFrame BodeFrame(const TFRect& P, const TDiagramData& D) {
  TBodeFrame f;
  f.xl = P.Left + 1.2;
  f.xr = P.Right - 0.25;
  const double yb = P.Bottom + 0.8;
  f.h = (P.Top - yb - 0.6 - 0.5) / 2 - 0.6 - 1.2;
  f.ya = yb + f.h + 0.5 + 0.6 + 1.8;
  f.yp = yb + 1.2;
  f.Column = LabelColumnOf(D, f.h, 0.5 * (f.xr - f.xl), kLabelTextHeight);
  f.xr -= f.Column.Width();
  return f;
}

// The lower panel's scale: the phase, or the group delay on its own linear axis.
TScale LowerScale(const TDiagramData& D) {
  return D.Lower == lpGroupDelay ? TScale{true, scLin, D.ScDelay.SBeg, D.ScDelay.SEnd}
                                 : D.Scales.ScPhase;
}

void DrawBode(TPlot& Plot, const TDiagramData& D, TDiagramLayers Layers) {
  const TFRect& P = Plot.PlotField;
  const TBodeFrame frame = BodeFrame(P, D);
  const double xl = frame.xl;
  const double xr = frame.xr;
  const double h = frame.h;
  const double TSz = Plot.AxisProperties.TSz;
  const TAxisStyles freqStyle{asGrid, asPrefix, asBottom};
  const TAxisStyles valueStyle{asGrid, asPrefix, asLeft};

  TScale fr = D.Scales.ScFreq;
  const bool freqLog = fr.Mode != scLin;
  MakeUsable(fr.SBeg, fr.SEnd, freqLog);
  const TScaleTypes freqType = freqLog ? TScaleTypes{stLog, stHor} : TScaleTypes{stLin, stHor};

  int index = 0;
  const TDiagramLayers all = Layers;
  auto panel = [&](double y0, const std::string& Caption, TScale Sc, bool Logarithmic, bool Degrees,
                   const TCurveSet& Set, TBandEdges Band) {
    Layers = all;
    if (Layers.Panel >= 0 && Layers.Panel != index)
      Layers.Ghost = Layers.Curves = Layers.Marks = false;
    // The amplitude panel carries the legend.
    const bool legend = index == 0;
    ++index;
    if (!Layers.Frame && !Layers.Ghost && !Layers.Curves && !Layers.Marks) return;
    TClipBox box;
    box.SetClipBox(xl, y0, xr, y0 + h);
    Plot.DefUserField(1, xl, xr, y0, y0 + h);
    Plot.DefUserScale(1, freqType, fr.SBeg, fr.SEnd);
    MakeUsable(Sc.SBeg, Sc.SEnd, Logarithmic);
    Plot.DefUserScale(2, Logarithmic ? TScaleTypes{stLog, stVert} : TScaleTypes{stLin, stVert},
                      Sc.SBeg, Sc.SEnd);
    auto marks = [&] {
      if (!Layers.Marks || D.Results == nullptr) return;
      TMarksPanel m;
      m.Field = TFRect{xl, y0 + h, xr, y0};
      m.Freq = &D.Results->Freq;
      m.Y = Set.Y;
      m.dB = Set.dB;
      m.Legend = legend;
      m.Column = frame.Column;
      DrawCurveMarks(Plot, D, m);
    };
    if (!Layers.Frame) {
      DrawCurves(Plot, box, D, Set, true, Layers);
      marks();
      return;
    }
    // Under the grid, so that the lines and labels stay visible.
    if (Set.Y != nullptr && Band != beNone)
      DrawBodeBand(Plot, TFRect{xl, y0 + h, xr, y0}, D, Band == bePhase, Set.dB);
    double G = Plot.GetGrid(1);
    Plot.PlotColAxis(1, y0, G, Plot.GetFGrid(1, G), freqStyle, kBlack, clAxisColor);
    G = Degrees ? Plot.GetDegreeGrid(2) : Plot.GetGrid(2);
    Plot.PlotColAxis(2, xl, G, Plot.GetFGrid(2, G), valueStyle, kBlack, clAxisColor);
    Plot.SetTextHeight(TSz);
    Plot.PlotColStr(P.Left + 0.2, y0 + h + 0.4, Caption, true, 1, kBlack);
    Plot.PlotColStr(xr, y0 - 1.8 * TSz, Tr("f / Hz"), true, 9, kBlack);
    DrawCurves(Plot, box, D, Set, true, Layers);
    marks();
  };

  const TResults* R = D.Results;
  const TScale& am = D.Scales.ScAmpl;
  const TResults* G = D.Ghost;
  // A ratio has no unit; decibels do.
  panel(frame.ya, am.Mode == scdB ? Tr("Amplitude / dB") : Tr("Amplitude"), am, am.Mode == scLog,
        false, {nullptr, R ? &R->Ampl : nullptr, am.Mode == scdB, nullptr, G ? &G->Ampl : nullptr},
        beAmplitude);
  if (ShowsPoleMap(D)) {
    Layers = all;
    if (Layers.Panel >= 0 && Layers.Panel != 1) Layers.Ghost = Layers.Curves = Layers.Marks = false;
    DrawPoleMap(Plot, D, TFRect{xl, frame.yp + h, xr, frame.yp}, Layers);
  } else if (D.Lower == lpGroupDelay) {
    panel(frame.yp, Tr("Group delay / s"), LowerScale(D), false, false,
          {nullptr, R ? D.GroupDelay : nullptr, false}, beNone);
  } else {
    panel(frame.yp, Tr("Phase / °"), D.Scales.ScPhase, false, true,
          {nullptr, R ? &R->Phase : nullptr, false, nullptr, G ? &G->Phase : nullptr}, bePhase);
  }
}

// The Nyquist panel: from xl to xr and from y0 over h, its axes through x0 and y1, the
// limits made usable (and equal in scale when asked), the label sides of the axes and the
// foot of the "Imaginary part" caption.
struct TNyquistFrame {
  double xl, xr, y0, h, x0, y1, captionY;
  double aspect;  // the device's PixelAspect, made usable
  TScale re, im;
  TAxisStyles R, I;
};

// Widens the limits of one axis by Factor about their middle, without moving a limit across
// 0: the axes and their labels keep their sides.
void Widen(TScale& Sc, double Factor) {
  const double middle = (Sc.SBeg + Sc.SEnd) / 2;
  const double half = (Sc.SEnd - Sc.SBeg) / 2 * Factor;
  double beg = middle - half, end = middle + half;
  if (Sc.SBeg >= 0 && beg < 0) {
    end -= beg;
    beg = 0;
  } else if (Sc.SEnd <= 0 && end > 0) {
    beg -= end;
    end = 0;
  }
  Sc.SBeg = beg;
  Sc.SEnd = end;
}

TNyquistFrame NyquistFrame(const TFRect& P, const TDiagramData& D) {
  TNyquistFrame f;
  f.xl = P.Left + 1.2;
  f.xr = P.Right - 0.25;
  const double yb = P.Bottom + 0.8;
  // As on the Bode page, the top edge leaves a line below the title for the caption.
  const double top = P.Top - 0.6 - 1.2;
  f.y0 = yb + 1.2;

  TScale& re = f.re;
  TScale& im = f.im;
  re = D.Scales.ScReal;
  im = D.Scales.ScImag;
  MakeUsable(re.SBeg, re.SEnd, false);
  MakeUsable(im.SBeg, im.SEnd, false);

  // The panel's edges follow from the signs of the limits alone.
  const bool reBelow = re.SBeg < 0, reAround = reBelow && re.SEnd > 0;
  const bool imBelow = im.SBeg < 0, imAround = imBelow && im.SEnd > 0;
  if (reBelow) f.xl = P.Left + 0.25;
  if (reBelow && !reAround) f.xr = P.Right - 1.2;
  if (imBelow) f.y0 = yb;
  f.h = top - f.y0;

  // The same length per unit across and up: the axis that has room to spare gets more of
  // its quantity.
  f.aspect = D.PixelAspect > 0 && std::isfinite(D.PixelAspect) ? D.PixelAspect : 1;
  if (D.Scales.EqualScale) {
    const double across = (re.SEnd - re.SBeg) / ((f.xr - f.xl) * f.aspect);
    const double up = (im.SEnd - im.SBeg) / f.h;
    if (across > up) Widen(im, across / up);
    if (up > across) Widen(re, up / across);
  }

  f.R = TAxisStyles{asLeft};
  f.x0 = re.SBeg;
  if (reAround) {
    f.x0 = 0;
    f.R = TAxisStyles{asLeft, asNoZero};
  } else if (reBelow) {
    f.x0 = re.SEnd;
    f.R = TAxisStyles{asRight};
  }
  f.I = TAxisStyles{asBottom};
  f.y1 = im.SBeg;
  if (imAround) {
    f.y1 = 0;
    f.I = TAxisStyles{asBottom, asNoZero};
  } else if (imBelow) {
    f.y1 = im.SEnd;
    f.I = TAxisStyles{asTop};
  }
  // Labels above an axis along the top edge take the caption's place: it goes above them.
  const bool realOnTop = imBelow && !imAround;
  f.captionY = f.y0 + f.h + (realOnTop && f.R.Has(asRight) ? 0.7 : 0.4);
  return f;
}

// Where "Real part" ends, right aligned: at the right end of the panel unless a vertical
// line (a grid line of Step or the imaginary axis at X0, with its ticks) runs through its
// Width there; then in the nearest gap to the left that holds it.
double RealCaptionEnd(const TPlot& Plot, const TNyquistFrame& f, double Step, double X0,
                      double Width) {
  std::vector<double> lines{X0};
  if (Step > 0 && (f.re.SEnd - f.re.SBeg) / Step < 1000)
    for (double k = std::ceil(f.re.SBeg / Step); k * Step <= f.re.SEnd; ++k)
      lines.push_back(Plot.UserScale(1, k * Step));
  // Clear of the ticks across the imaginary axis as well.
  const double gap = Plot.AxisProperties.Abst;
  double end = f.xr;
  for (bool moved = true; moved;) {
    moved = false;
    for (double u : lines) {
      if (u > end - Width - gap && u < end + gap) {
        end = u - gap;
        moved = true;
      }
    }
  }
  return end - Width < f.xl ? f.xr : end;
}

// The coarse steps of the real and the imaginary axis; at the same scale both get the smaller
// one, so that the grid is made of squares.
void NyquistSteps(const TPlot& Plot, const TDiagramData& D, double& GR, double& GI) {
  GR = Plot.GetGrid(1);
  GI = Plot.GetGrid(2);
  if (D.Scales.EqualScale) GR = GI = std::min(GR, GI);
}

// The radius of the mark of -1, larger than the ticks' cross and clear of the labels beside it.
constexpr double kMinusOneRadius = 0.2;

// The point -1 of the real axis, around which a stable loop's curve must not wind.
void MarkMinusOne(TPlot& Plot, const TNyquistFrame& f, double Y1, double PixelAspect) {
  if (!(f.re.SBeg <= -1 && -1 <= f.re.SEnd) || !(f.im.SBeg <= 0 && 0 <= f.im.SEnd)) return;
  const double x = Plot.UserScale(1, -1.0);
  constexpr double r = kMinusOneRadius;
  constexpr int kSides = 16;
  for (int i = 0; i <= kSides; ++i) {
    const double a = 2 * std::numbers::pi * i / kSides;
    Plot.CPlot(x + r / PixelAspect * std::cos(a), Y1 + r * std::sin(a), i == 0 ? 3 : 2);
  }
}

// The curve labels and the legend of the Nyquist panel, clear of the texts inside it: the
// caption of the real axis and the numbers along both axes (reckoned 1 cm wide on the
// imaginary one).
void DrawNyquistMarks(TPlot& Plot, const TDiagramData& D, const TNyquistFrame& f) {
  const TResults* R = D.Results;
  if (R == nullptr) return;
  const double TSz = Plot.AxisProperties.TSz;
  const double abst = Plot.AxisProperties.Abst;
  const double Y1 = Plot.UserScale(2, f.y1);
  const double X0 = Plot.UserScale(1, f.x0);
  TMarksPanel m;
  m.Field = TFRect{f.xl, f.y0 + f.h, f.xr, f.y0};
  m.X = &R->Real;
  m.Y = &R->Imag;
  m.Legend = true;
  m.SpreadAnchors = true;
  Plot.SetTextHeight(TSz);
  const double caption = Plot.DrawnTextWidth(Tr("Real part"), true);
  const double top = Y1 - 1.8 * TSz + 0.09 * TSz;
  double GR, GI;
  NyquistSteps(Plot, D, GR, GI);
  const double end = RealCaptionEnd(Plot, f, GR, X0, caption);
  m.Obstacles.push_back({end - caption, top, end, top - TSz});
  const double r = kMinusOneRadius, minusOne = Plot.UserScale(1, -1.0);
  m.Obstacles.push_back({minusOne - r / f.aspect, Y1 + r, minusOne + r / f.aspect, Y1 - r});
  const double numbers = abst + TSz;
  m.Obstacles.push_back(f.R.Has(asRight) ? TFRect{f.xl, Y1 + numbers, f.xr, Y1}
                                         : TFRect{f.xl, Y1, f.xr, Y1 - numbers});
  const double wide = abst + 1.0;
  m.Obstacles.push_back(f.I.Has(asTop) ? TFRect{X0, f.y0 + f.h, X0 + wide, f.y0}
                                       : TFRect{X0 - wide, f.y0 + f.h, X0, f.y0});
  DrawCurveMarks(Plot, D, m);
}

void DrawNyquist(TPlot& Plot, const TDiagramData& D, TDiagramLayers Layers) {
  if (Layers.Panel > 0) Layers.Ghost = Layers.Curves = Layers.Marks = false;
  const TNyquistFrame f = NyquistFrame(Plot.PlotField, D);
  const double xl = f.xl, xr = f.xr, y0 = f.y0, h = f.h, x0 = f.x0, y1 = f.y1;
  const TScale& re = f.re;
  const TScale& im = f.im;
  const double TSz = Plot.AxisProperties.TSz;

  TClipBox box;
  box.SetClipBox(xl, y0, xr, y0 + h);
  Plot.DefUserField(1, xl, xr, y0, y0 + h);
  Plot.DefUserScale(1, TScaleTypes{stLin, stHor}, re.SBeg, re.SEnd);
  Plot.DefUserScale(2, TScaleTypes{stLin, stVert}, im.SBeg, im.SEnd);
  if (Layers.Frame) {
    const double Y1 = Plot.UserScale(2, y1);
    const double X0 = Plot.UserScale(1, x0);
    if (D.Results != nullptr) DrawNyquistBand(Plot, TFRect{xl, y0 + h, xr, y0}, D);

    // The axes lie inside the panel: their labels stand beside the ticks, off the grid lines.
    double GR, GI;
    NyquistSteps(Plot, D, GR, GI);
    const TAxisStyles labels{asGrid, asPrefix, asBeside};
    Plot.PlotColAxis(1, Y1, GR, Plot.GetFGrid(1, GR), labels + f.R, kBlack, clAxisColor);
    Plot.PlotColAxis(2, X0, GI, Plot.GetFGrid(2, GI), labels + f.I, kBlack, clAxisColor);
    Plot.SetLineWidth(CurveWidth(rnd(Plot.AxisProperties.LnTh * 100)));
    Plot.PenColor(kBlack);
    MarkMinusOne(Plot, f, Y1, f.aspect);

    Plot.SetTextHeight(TSz);
    Plot.PlotColStr(X0 - 1.2 + 0.2, f.captionY, Tr("Imaginary part"), true, 1, kBlack);
    // Below the real axis, beneath its labels when they stand there.
    const std::string real = Tr("Real part");
    const double end = RealCaptionEnd(Plot, f, GR, X0, Plot.DrawnTextWidth(real, true));
    Plot.PlotColStr(end, Y1 - 1.8 * TSz, real, true, 9, kBlack);
  }

  const TResults* Res = D.Results;
  const TResults* Ghost = D.Ghost;
  DrawCurves(Plot, box, D,
             {Res ? &Res->Real : nullptr, Res ? &Res->Imag : nullptr, false,
              Ghost ? &Ghost->Real : nullptr, Ghost ? &Ghost->Imag : nullptr},
             false, Layers);
  if (Layers.Marks) DrawNyquistMarks(Plot, D, f);
}

}  // namespace

std::string DiagramDateText(std::chrono::year_month_day Date) {
  const int day = static_cast<int>(static_cast<unsigned>(Date.day()));
  const int month = static_cast<int>(static_cast<unsigned>(Date.month()));
  const int year = static_cast<int>(Date.year());
  if (CurrentLanguage() == "de")
    return IntToZeroStr(day, 1) + "." + IntToZeroStr(month, 1) + "." + IntToZeroStr(year, 1);
  return IntToZeroStr(year, 4) + "-" + IntToZeroStr(month, 2) + "-" + IntToZeroStr(day, 2);
}

std::string TodayDateText() {
  // The local calendar day, as the user's clock shows it.
  const QDate d = QDate::currentDate();
  return DiagramDateText(std::chrono::year(d.year()) / d.month() / d.day());
}

std::string DiagramFileCaption(const std::string& SchName, const std::string& Date) {
  const std::size_t slash = SchName.find_last_of('/');
  const std::string name = slash == std::string::npos ? SchName : SchName.substr(slash + 1);
  return name + " (" + Date + ")";
}

void DrawDiagram(TPlot& Plot, const TDiagramData& Data, const TDiagramLayers& Layers) {
  DrawCommon(Plot, Data, Layers);
  if (Data.Kind == dkNyquist) {
    DrawNyquist(Plot, Data, Layers);
  } else {
    DrawBode(Plot, Data, Layers);
  }
}

int DiagramPanelCount(const TDiagramData& Data) { return Data.Kind == dkNyquist ? 1 : 2; }

namespace {

// Each array of the ghost curves and of the band that the frame of D draws, in one order.
template <typename TVisit>
void ForFrameArrays(const TDiagramData& D, TVisit Visit) {
  if (D.Results == nullptr) return;
  const int outputs = std::min(std::max(D.ONodeCount, 0), MaxOutNodes);
  if (const TResults* g = D.Ghost) {
    const int variants = std::min(std::max(D.VarCount, 0), MaxVariants - 1);
    Visit(g->Freq);
    auto matrix = [&](const TDataMatrix& m) {
      for (int o = 1; o <= outputs; ++o)
        for (int k = 0; k <= variants; ++k) Visit(m[CurveIndex(k, o)].Data);
    };
    if (D.Kind == dkNyquist) {
      matrix(g->Real);
      matrix(g->Imag);
    } else {
      matrix(g->Ampl);
      // The lower panel draws the phase unless it shows the group delay or the map.
      if (D.Lower != lpGroupDelay && !ShowsPoleMap(D)) matrix(g->Phase);
    }
  }
  if (const TToleranceBand* b = D.Band) {
    Visit(b->Freq);
    for (int o = 1; o <= std::min(outputs, b->Outputs); ++o)
      for (const TFreqArr* a :
           {&b->Out[o].AmplMin, &b->Out[o].AmplMax, &b->Out[o].PhaseMin, &b->Out[o].PhaseMax})
        Visit(*a);
  }
}

}  // namespace

TDiagramFrameKey::TFrame TDiagramFrameKey::FrameOf(const TDiagramData& Data) {
  const auto axis = [](const TScale& s) {
    return TAxis{s.Mode, std::bit_cast<std::uint64_t>(s.SBeg),
                 std::bit_cast<std::uint64_t>(s.SEnd)};
  };
  const TScales& s = Data.Scales;
  std::optional<TPoleMapExtentBits> map;
  if (ShowsPoleMap(Data)) {
    const TPoleMapExtent e = PoleMapExtent(Data);
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    map = TPoleMapExtentBits{Data.PoleUnit, bits(e.H), bits(e.Lo), bits(e.Hi), bits(e.Im)};
  }
  return TFrame{Data.Kind,
                Data.Lower,
                map,
                Data.ONodeCount,
                Data.VarCount,
                Data.Results != nullptr,
                Data.Ghost != nullptr,
                Data.Band != nullptr,
                Data.Band != nullptr ? Data.Band->Outputs : 0,
                {axis(s.ScFreq), axis(s.ScAmpl), axis(s.ScPhase), axis(s.ScReal), axis(s.ScImag),
                 axis(Data.ScDelay)},
                s.EqualScale,
                std::bit_cast<std::uint64_t>(Data.PixelAspect),
                Data.Lines,
                Data.CurveLabels,
                Data.Family,
                Data.Description,
                Data.SchName,
                DateText(Data),
                CurrentLanguage(),
                DecimalSeparator()};
}

TDiagramFrameKey::TDiagramFrameKey(const TDiagramData& Data) : FValid(true), FFrame(FrameOf(Data)) {
  // Of the results only their presence counts for the frame; of ghost and band the arrays
  // drawn, bit for bit.
  ForFrameArrays(Data,
                 [&](const TFreqArr& a) { FArrays.insert(FArrays.end(), a.begin(), a.end()); });
}

bool TDiagramFrameKey::Matches(const TDiagramData& Data) const {
  if (!FValid || !(FrameOf(Data) == FFrame)) return false;
  // The arrays last: they are the costly part.
  std::size_t at = 0;
  bool same = true;
  ForFrameArrays(Data, [&](const TFreqArr& x) {
    if (!same) return;
    same = at + x.size() <= FArrays.size() && SameBits(FArrays.data() + at, x.data(), x.size());
    at += x.size();
  });
  return same && at == FArrays.size();
}

TDiagramFamily DiagramFamilyOf(const TCircuit& Circuit) {
  TDiagramFamily f;
  f.OutNodes = Circuit.OutNodes;
  const int v = Circuit.VarNdx;
  if (v >= 1 && v <= Circuit.PartCount && v <= MaxParts && Circuit.Parts[v].Typ != ptOP &&
      !Circuit.VarValues.empty()) {
    f.Component = PartName(Circuit.Parts[v]);
    f.FixedValue = Circuit.Parts[v].Value;
    f.Values = Circuit.VarValues;
  }
  return f;
}

TColor FaintColor(TColor Color) {
  TColor mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = (Color >> shift) & 0xFF;
    mixed |= ((c + 2 * 255) / 3) << shift;
  }
  return mixed;
}

TColor FamilyShade(TColor Base, int Rank, int Count) {
  if (Count <= 1) return Base;
  const double t = std::clamp(static_cast<double>(Rank) / (Count - 1), 0.0, 1.0);
  // Up to three fifths of the way to white, and up to nearly half of it to black.
  const double white = t < 0.5 ? (0.5 - t) / 0.5 * 0.6 : 0;
  const double black = t > 0.5 ? (t - 0.5) / 0.5 * 0.45 : 0;
  TColor mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double c = (Base >> shift) & 0xFF;
    const double m = (c + (255 - c) * white) * (1 - black);
    mixed |= static_cast<TColor>(std::lround(m)) << shift;
  }
  return mixed;
}

TColor CurveColor(const TDiagramData& Data, int Output, int Variant) {
  const TLineSettings& L = Data.Lines;
  if (Variant == 0) return L.CvFixColors[Output];
  if (!L.Shades) return L.CvVarColors[Output];
  // The rank of the variant's value among the variable values; without values, its place.
  const int n = std::clamp(Data.VarCount, 0, MaxVariants - 1);
  const std::vector<double>& v = Data.Family.Values;
  int rank = Variant - 1;
  if (static_cast<int>(v.size()) >= n && Variant <= n) {
    rank = 0;
    for (int j = 0; j < n; ++j)
      if (v[j] < v[Variant - 1] || (v[j] == v[Variant - 1] && j < Variant - 1)) ++rank;
  }
  return FamilyShade(L.CvVarColors[Output], rank, n);
}

TColor BandColor(TColor CurveColor) {
  // Four parts white to one part of the curve's colour.
  TColor mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = (CurveColor >> shift) & 0xFF;
    mixed |= (c + (255 - c) * 4 / 5) << shift;
  }
  return mixed;
}

std::vector<TFPoint> ClipPolygon(const std::vector<TFPoint>& Polygon, const TFRect& Box) {
  // One border after the other; the rectangle is convex, so any polygon comes out whole.
  std::vector<TFPoint> in = Polygon, out;
  auto clip = [&](auto inside, auto cross) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      const TFPoint& a = in[i];
      const TFPoint& b = in[(i + 1) % in.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    in.swap(out);
  };
  auto atX = [](double x) {
    return [x](const TFPoint& a, const TFPoint& b) {
      return TFPoint{x, a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X)};
    };
  };
  auto atY = [](double y) {
    return [y](const TFPoint& a, const TFPoint& b) {
      return TFPoint{a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y), y};
    };
  };
  clip([&](const TFPoint& p) { return p.X >= Box.Left; }, atX(Box.Left));
  clip([&](const TFPoint& p) { return p.X <= Box.Right; }, atX(Box.Right));
  clip([&](const TFPoint& p) { return p.Y >= Box.Bottom; }, atY(Box.Bottom));
  clip([&](const TFPoint& p) { return p.Y <= Box.Top; }, atY(Box.Top));
  return in;
}

TFPoint TDiagramPanel::ToPlot(double x, double y) const {
  auto map = [](double v, double beg, double end, bool log, double lo, double hi) {
    const double t = log ? std::log10(v / beg) / std::log10(end / beg) : (v - beg) / (end - beg);
    return lo + t * (hi - lo);
  };
  return {map(x, XBeg, XEnd, XLog, Field.Left, Field.Right),
          map(y, YBeg, YEnd, YLog, Field.Bottom, Field.Top)};
}

TFPoint TDiagramPanel::FromPlot(const TFPoint& p) const {
  auto unmap = [](double u, double beg, double end, bool log, double lo, double hi) {
    const double t = (u - lo) / (hi - lo);
    return log ? beg * std::pow(end / beg, t) : beg + t * (end - beg);
  };
  return {unmap(p.X, XBeg, XEnd, XLog, Field.Left, Field.Right),
          unmap(p.Y, YBeg, YEnd, YLog, Field.Bottom, Field.Top)};
}

std::vector<TDiagramPanel> DiagramPanels(const TFRect& P, const TDiagramData& D) {
  std::vector<TDiagramPanel> panels;
  if (D.Kind == dkNyquist) {
    const TNyquistFrame f = NyquistFrame(P, D);
    panels.push_back({{f.xl, f.y0 + f.h, f.xr, f.y0}, f.re.SBeg, f.re.SEnd, f.im.SBeg, f.im.SEnd});
    return panels;
  }
  const TBodeFrame f = BodeFrame(P, D);
  TScale fr = D.Scales.ScFreq;
  const bool freqLog = fr.Mode != scLin;
  MakeUsable(fr.SBeg, fr.SEnd, freqLog);
  auto add = [&](double y0, TScale Sc, bool Logarithmic) {
    MakeUsable(Sc.SBeg, Sc.SEnd, Logarithmic);
    panels.push_back(
        {{f.xl, y0 + f.h, f.xr, y0}, fr.SBeg, fr.SEnd, Sc.SBeg, Sc.SEnd, freqLog, Logarithmic});
  };
  add(f.ya, D.Scales.ScAmpl, D.Scales.ScAmpl.Mode == scLog);
  if (ShowsPoleMap(D)) {
    panels.push_back(PoleMapPanel({f.xl, f.yp + f.h, f.xr, f.yp}, D));
  } else {
    add(f.yp, LowerScale(D), false);
  }
  return panels;
}

void SetPageField(TPlot& Plot, const TFPoint& PrSize) {
  Plot.SetPlotField(PrSize, TFRect{1.0, 1.0, 1.0, 1.0});
}

void SetScreenView(TPlot& Plot, const TIPoint& GrSize) {
  Plot.SetScreenWindowEx(GrSize, TFPoint{0, 0}, TFPoint{1, 1});
}

TFPoint ScreenPageSize(const TFPoint& PageSize, const TIPoint& GrSize, double PixelRatio) {
  const double longer = std::max(PageSize.X, PageSize.Y);
  if (!(PixelRatio > 0) || !std::isfinite(PixelRatio) || GrSize.Y <= 0 ||
      longer <= kSmallestScreenPage)
    return PageSize;
  // The labels are TSz high on a plot field of the page's height less its two margins of
  // 1 cm; k divides the page so that they reach the wanted height.
  const double labelPixels = kScreenLabelPixels * PixelRatio;
  const double TSz = TAxis{}.TSz;
  const double k = std::clamp(PageSize.Y / (TSz * GrSize.Y / labelPixels + 2.0), 1.0,
                              longer / kSmallestScreenPage);
  return {PageSize.X / k, PageSize.Y / k};
}

double ScreenPixelAspect(const TFPoint& PageSize, const TIPoint& GrSize) {
  // The plot field, the page less its margins of 1 cm, fills the drawing area.
  const double width = PageSize.X - 2, height = PageSize.Y - 2;
  if (!(width > 0) || !(height > 0) || GrSize.X <= 0 || GrSize.Y <= 0) return 1;
  return (GrSize.X / width) / (GrSize.Y / height);
}

void TClipBox::SetClipBox(double a, double b, double c, double d) {
  Fcx = (a + c) / 2;
  Fcy = (b + d) / 2;
  Fhx = (c - a) / 2;
  Fhy = (d - b) / 2;
  FRx = 1 / Fhx;
  FRy = 1 / Fhy;
  FLastS = Tame(NormX(a));
  FLastT = Tame(NormY(b));
  FHasLast = true;
}

void TClipBox::ClipPlot(TPlot& Plot, int Pen, double x, double y) {
  // A sample that was never computed interrupts the curve; the next one starts afresh.
  if (std::isnan(x)) {
    FHasLast = false;
    return;
  }
  double s1, xd;
  PrepareX(x, s1, xd);
  ClipPlotAt(Plot, Pen, s1, xd, y);
}

void TClipBox::PrepareX(double x, double& s, double& xd) const {
  // Normalised coordinates are kept finite so that samples such as the logarithm of an
  // amplitude of 0 end far outside the panel instead of poisoning the arithmetic.
  s = Tame(NormX(x));
  xd = DenormX(s);
}

void TClipBox::ClipPlotAt(TPlot& Plot, int Pen, double s1, double x, double y) {
  if (std::isnan(y)) {
    FHasLast = false;
    return;
  }
  if (!FHasLast) Pen = 3;
  const double t1 = Tame(NormY(y));
  const double s0 = FLastS;
  const double t0 = FLastT;
  y = DenormY(t1);
  const bool inNew = std::fabs(s1) <= 1 && std::fabs(t1) <= 1;
  const bool inLast = std::fabs(s0) <= 1 && std::fabs(t0) <= 1;
  if (Pen != 2) {
    Plot.CPlot(x, y, 3);
  } else if (inNew && inLast) {
    Plot.CPlot(x, y, 2);
  } else if (inNew) {
    double s, t;
    BorderCrossing(s1, t1, s0, t0, s, t);
    Plot.CPlot(DenormX(Tame(s)), DenormY(Tame(t)), 3);
    Plot.CPlot(x, y, 2);
  } else if (inLast) {
    double s, t;
    BorderCrossing(s0, t0, s1, t1, s, t);
    Plot.CPlot(DenormX(Tame(s)), DenormY(Tame(t)), 2);
  }
  FLastS = s1;
  FLastT = t1;
  FHasLast = true;
}

}  // namespace tlm
