#include "plot/value_plot.h"

#include <algorithm>
#include <cmath>

#include "env/translate.h"

namespace tlm {

namespace {

constexpr TColor kBlack = 0;
constexpr TColor kFixedLine = 0x808080;

// Margins of the panel in the plot field, in cm: the axis numbers left and below, the
// quantity's caption above and the value's caption below the numbers.
constexpr double kLeft = 1.6, kRight = 0.4, kTop = 0.7, kBottom = 1.2;
constexpr double kMark = 0.18;   // the marks' height
constexpr double kFixed = 0.13;  // half the diagonal of the fixed value's diamond

// The limits of an axis over Lo ... Hi with the margins of the diagrams' automatic axes.
TScale AxisOver(double Lo, double Hi, bool Log) {
  TScale s{true, Log ? scLog : scLin, 0.0, 1.0};
  if (!(Lo <= Hi) || !std::isfinite(Lo) || !std::isfinite(Hi)) return s;
  AutoRange(s, Lo, Hi);
  return s;
}

TScaleTypes Types(bool Log, bool Vertical) {
  return TScaleTypes{Log ? stLog : stLin, Vertical ? stVert : stHor};
}

}  // namespace

TValuePlotFrame ValuePlotFrame(const TFRect& PlotField, const TMeasureByValue& ByValue) {
  TValuePlotFrame f;
  f.Field = {PlotField.Left + kLeft, PlotField.Top - kTop, PlotField.Right - kRight,
             PlotField.Bottom + kBottom};
  double lo = 0, hi = 0;
  bool any = false;
  for (const TValuePoint& p : ByValue.Points) {
    if (!p.Quantity) continue;
    lo = any ? std::min(lo, *p.Quantity) : *p.Quantity;
    hi = any ? std::max(hi, *p.Quantity) : *p.Quantity;
    any = true;
  }
  // Frequencies and ratios that span a decade read better in their logarithm; dB and degrees
  // are logarithms already.
  f.QuantityLog = any && !ByValue.Column.Absolute && lo > 0 && hi >= 10 * lo;
  f.Quantity = any ? AxisOver(lo, hi, f.QuantityLog) : AxisOver(0, 1, false);
  f.ValuesLog = ByValue.LogValues;
  if (!ByValue.Points.empty())
    f.Values = AxisOver(ByValue.Points.front().Value, ByValue.Points.back().Value, f.ValuesLog);
  return f;
}

void DrawValuePlot(TPlot& Plot, const TValuePlot& Data) {
  Plot.StartPlot(true, 15);
  if (Data.ByValue == nullptr || Plot.PlotCanvas == nullptr) return;
  const TMeasureByValue& b = *Data.ByValue;
  const TFRect& P = Plot.PlotField;
  const TValuePlotFrame f = ValuePlotFrame(P, b);
  const TFRect& F = f.Field;
  if (F.Right <= F.Left || F.Top <= F.Bottom) return;
  Plot.DefUserField(1, F.Left, F.Right, F.Bottom, F.Top);
  Plot.DefUserScale(1, Types(f.ValuesLog, false), f.Values.SBeg, f.Values.SEnd);
  Plot.DefUserScale(2, Types(f.QuantityLog, true), f.Quantity.SBeg, f.Quantity.SEnd);
  double G = Plot.GetGrid(1);
  Plot.PlotColAxis(1, F.Bottom, G, Plot.GetFGrid(1, G), TAxisStyles{asGrid, asPrefix, asBottom},
                   kBlack, clAxisColor);
  G = Plot.GetGrid(2);
  Plot.PlotColAxis(2, F.Left, G, Plot.GetFGrid(2, G), TAxisStyles{asGrid, asPrefix, asLeft}, kBlack,
                   clAxisColor);
  const double TSz = Plot.AxisProperties.TSz;
  Plot.SetTextHeight(TSz);
  Plot.PlotColStr(P.Left + 0.2, F.Top + 0.2, b.Column.Header, false, 3, kBlack);
  Plot.PlotColStr((F.Left + F.Right) / 2, F.Bottom - 2.2 * TSz, Data.ValueCaption, false, 4,
                  kBlack);

  auto at = [&](double value, double quantity) {
    return TFPoint{Plot.UserScale(1, value), Plot.UserScale(2, quantity)};
  };
  const bool any = std::any_of(b.Points.begin(), b.Points.end(),
                               [](const TValuePoint& p) { return p.Quantity.has_value(); });
  // The component's own value across the panel, named at its top.
  for (const TValuePoint& p : b.Points) {
    if (!p.Fixed) continue;
    const double x = Plot.UserScale(1, p.Value);
    Plot.SetLineWidth(1);
    Plot.CPlot(x, F.Bottom, 3);
    Plot.PlotLine(x, F.Top, kFixedLine, lsDashed, pmCopy);
    const bool right = x > (F.Left + F.Right) / 2;
    Plot.PlotColStr(right ? x - 0.1 : x + 0.1, F.Top - 0.1, Data.FixedLabel, false, right ? 7 : 1,
                    kBlack);
  }
  if (!any) {
    Plot.PlotColStr((F.Left + F.Right) / 2, (F.Bottom + F.Top) / 2,
                    Tr("The quantity does not exist for any of the values."), false, 5, kBlack);
    return;
  }

  Plot.PenColor(Data.Color);
  Plot.SetLineWidth(2);
  Plot.SetLineStyle(0);
  // A value without the quantity breaks the line.
  bool drawing = false;
  for (const TValuePoint& p : b.Points) {
    if (!p.Quantity) {
      drawing = false;
      continue;
    }
    const TFPoint q = at(p.Value, *p.Quantity);
    Plot.CPlot(q.X, q.Y, drawing ? 2 : 3);
    drawing = true;
  }
  Plot.SetSymbolSize(kMark);
  for (const TValuePoint& p : b.Points) {
    if (!p.Quantity) continue;
    const TFPoint q = at(p.Value, *p.Quantity);
    if (p.Fixed) {
      Plot.PlotPoly(
          {{q.X - kFixed, q.Y}, {q.X, q.Y + kFixed}, {q.X + kFixed, q.Y}, {q.X, q.Y - kFixed}},
          Data.Color);
    } else {
      Plot.CPlot(q.X, q.Y, 3, 4);
    }
  }
}

}  // namespace tlm
