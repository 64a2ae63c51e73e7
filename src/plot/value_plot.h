#pragma once
// A measurement against the variable component's value as a small plot: the quantity over the
// values (on a logarithmic axis where the values suggest one), a mark on every value, a gap
// where the quantity does not exist, and the component's own value marked. Drawn through the
// plot engine on its plot field, as the diagrams are.
#include <string>

#include "analysis/measure_table.h"
#include "plot/winplot.h"

namespace tlm {

struct TValuePlot {
  const TMeasureByValue* ByValue = nullptr;
  std::string ValueCaption;  // "R2 (Ω)", under the value axis
  std::string FixedLabel;    // "R2 = 10 kΩ", beside the mark of the component's own value
  TColor Color = 0xFF;       // of the line and the marks
};

// Where the plot's panel lies in the plot field, and its axes.
struct TValuePlotFrame {
  TFRect Field;  // Top > Bottom
  TScale Values, Quantity;
  bool ValuesLog = false, QuantityLog = false;
};
TValuePlotFrame ValuePlotFrame(const TFRect& PlotField, const TMeasureByValue& ByValue);

// Clears the plot field and draws the plot; only the frame and a note when the quantity exists
// for no value.
void DrawValuePlot(TPlot& Plot, const TValuePlot& Data);

}  // namespace tlm
