#pragma once
// The marks over a diagram's curves: each curve of a family named at its right end ("4.7k";
// the fixed value's curve "R2 = 10k") in the curve's colour, the names moved apart along the
// edge with a thin leader where they leave their curve's height, and a legend naming each
// output with samples of its lines, in the corner of a panel where it covers the least of
// the curves.
#include <string>
#include <vector>

#include "plot/diagram.h"

namespace tlm {

// "4.7k" for a variable value, "R2 = 10k" for the fixed value (variant 0); empty without a
// variable component or without a value for the variant.
std::string CurveLabelText(const TDiagramFamily& Family, int Variant);

// The variants of the page's family in the order of their values (variant 0 with the
// component's own value); in the order of the variants where values are missing.
std::vector<int> ValueOrder(const TDiagramData& Data);

// "Output 2 (node 4)"; "Output 2" when the family names no node for it.
std::string LegendText(const TDiagramFamily& Family, int Output);

// The names' column right of the Bode panels, the same beside both: room for the leaders,
// then Columns columns of PerColumn names, TextHeight high. Its width is reckoned from the
// number of characters rather than measured, so that the panels lie in the same place on
// every canvas (and for the read-out); a name wider than its column is drawn smaller.
struct TLabelColumn {
  double TextHeight = 0;
  double ColumnWidth = 0;
  int Columns = 0;
  int PerColumn = 0;
  double Width() const;  // from the panels' right edge; 0 without names
};

// The column for every curve of the page's family, for panels PanelHeight high, at most
// Room wide; none unless Data asks for curve labels of a family.
TLabelColumn LabelColumnOf(const TDiagramData& Data, double PanelHeight, double Room,
                           double TextHeight);

// What the marks of one panel are drawn from; the engine's scales 1 and 2 are the panel's.
struct TMarksPanel {
  TFRect Field;                    // the panel, Top > Bottom
  const TFreqArr* Freq = nullptr;  // the x values when X is null
  const TDataMatrix* X = nullptr;
  const TDataMatrix* Y = nullptr;
  bool dB = false;
  bool Legend = false;  // the page's legend goes into this panel
  // Nyquist: each output's names where its family lies widest apart, inside the panel.
  bool SpreadAnchors = false;
  TLabelColumn Column;            // Bode: the names of the curves that reach the right edge
  std::vector<TFRect> Obstacles;  // texts inside the panel that the marks keep clear of
};

// The curve labels and the legend of one panel, as Data asks for them.
void DrawCurveMarks(TPlot& Plot, const TDiagramData& Data, const TMarksPanel& Panel);

}  // namespace tlm
