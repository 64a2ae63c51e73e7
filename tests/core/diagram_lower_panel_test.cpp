// The Bode page's lower panel: the phase, or the group delay on its own axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "plot/diagram.h"
#include "plot/recording_canvas.h"

namespace tlm {
namespace {

TEST(DiagramLowerPanel, GroupDelayReplacesThePhase) {
  auto results = std::make_unique<TResults>();
  auto delay = std::make_unique<TDataMatrix>();
  double f = 10;
  for (int i = 0; i <= NPkt; ++i, f *= 1.0185) results->Freq[i] = f;
  for (TFreqData& c : results->Ampl) c.Data.fill(0.5);
  for (TFreqData& c : results->Phase) c.Data.fill(-45);
  // A delay of 3 ms on an axis from 0 to 4 ms: three quarters up the lower panel.
  (*delay)[0].Data.fill(3e-3);
  TDiagramData data;
  data.Results = results.get();
  data.Date = std::chrono::year(2027) / 1 / 1;

  TRecordingCanvas canvas;
  TPlot plot(&canvas);
  SetPageField(plot, DefaultPageSize);
  plot.SetClipWindow(plot.WindField);
  auto captions = [&] {
    std::vector<std::string> out;
    for (const TRecordedText& t : canvas.Texts) out.push_back(t.Text);
    return out;
  };
  auto has = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };

  DrawDiagram(plot, data);
  EXPECT_TRUE(has(captions(), "Phase / °"));
  EXPECT_FALSE(has(captions(), "Group delay / s"));

  canvas.Clear();
  data.Lower = lpGroupDelay;
  data.GroupDelay = delay.get();
  data.ScDelay = {true, scLin, 0, 4e-3};
  DrawDiagram(plot, data);
  EXPECT_FALSE(has(captions(), "Phase / °"));
  EXPECT_TRUE(has(captions(), "Group delay / s"));

  const TDiagramPanel lower = DiagramPanels(plot.PlotField, data)[1];
  EXPECT_EQ(lower.YBeg, 0);
  EXPECT_EQ(lower.YEnd, 4e-3);
  int y0, x0, y;
  plot.CScale(0, lower.ToPlot(10, 3e-3).Y, x0, y0);
  // Every segment of the first curve in the lower panel lies at the delay's height.
  int segments = 0;
  plot.CScale(0, lower.Field.Top, x0, y);
  for (const TRecordedLine& l : canvas.Lines) {
    if (l.Color != data.Lines.CvFixColors[1] || l.From.Y > y) continue;
    ++segments;
    EXPECT_NEAR(l.From.Y, y0, 1);
    EXPECT_NEAR(l.To.Y, y0, 1);
  }
  EXPECT_GT(segments, 0);
}

}  // namespace
}  // namespace tlm
