// The plot engine's own cost, without any pixels: a Bode-like panel pair of axes and 80
// curves of 501 points drawn onto the recording canvas.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plot/recording_canvas.h"
#include "plot/winplot.h"

namespace {

using namespace tlm;

// The exponent given to PowerValue runs evenly from 1 to 5 in 501 points, matching the 10 to
// 100000 of the scale in DrawPanels. Each curve is a first-order low pass in dB with its corner at
// 100 * (curve + 1), where it is about 3 dB down. Curve 0 ends near -60, below the scale's start
// of -50.
struct TCurves {
  std::vector<double> freq;
  std::vector<std::vector<double>> ampl;
  TCurves() {
    for (int i = 0; i <= 500; ++i) freq.push_back(PowerValue(10, 1 + 4.0 * i / 500));
    for (int curve = 0; curve < 80; ++curve) {
      std::vector<double> a;
      for (double f : freq)
        a.push_back(-10 * std::log10(1 + std::pow(f / (100.0 * (curve + 1)), 2)));
      ampl.push_back(a);
    }
  }
};

void DrawPanels(TPlot& plot, const TCurves& data) {
  plot.StartPlot(true, 15);
  plot.DefUserField(1, 2.2, 19.75, 15.65, 26.6);
  plot.DefUserScale(1, {stLog, stHor}, 10, 100000);
  plot.DefUserScale(2, {stLin, stVert}, -50, 10);
  const double gf = plot.GetGrid(1), ga = plot.GetGrid(2);
  plot.PlotColAxis(1, 15.65, gf, plot.GetFGrid(1, gf), {asGrid, asPrefix, asBottom}, 0,
                   clAxisColor);
  plot.PlotColAxis(2, 2.2, ga, plot.GetFGrid(2, ga), {asGrid, asPrefix, asLeft}, 0, clAxisColor);
  for (int curve = 0; curve < 80; ++curve) {
    // Every fourth curve (0, 4, ... 76) differs in style and width, so the attributes change 40
    // times or so in a pass and their cost is part of the measurement.
    plot.SetLineStyle(curve % 4 == 0 ? 0 : 3);
    plot.SetLineWidth(curve % 4 == 0 ? 2 : 1);
    for (int i = 0; i <= 500; ++i)
      plot.CPlot(plot.UserScale(1, data.freq[i]), plot.UserScale(2, data.ampl[curve][i]),
                 i == 0 ? 3 : 2);
  }
}

// The curves are computed once, outside the timed loop. Clearing the canvas in each pass keeps the
// lines from piling up, so the counter gives the lines of one page.
void BM_EnginePanelWith80Curves(benchmark::State& state) {
  TRecordingCanvas canvas;
  TPlot plot(&canvas);
  plot.SetPlotField({21.0, 29.4}, {1, 1, 1, 1});
  const TCurves data;
  for (auto _ : state) {
    canvas.Clear();
    DrawPanels(plot, data);
    benchmark::DoNotOptimize(canvas.Lines.data());
  }
  state.counters["lines"] = static_cast<double>(canvas.Lines.size());
}
BENCHMARK(BM_EnginePanelWith80Curves)->Unit(benchmark::kMillisecond);

// Field and scale are set before the loop, which leaves the axis alone to be timed.
void BM_LogAxisWithLabels(benchmark::State& state) {
  TRecordingCanvas canvas;
  TPlot plot(&canvas);
  plot.SetPlotField({21.0, 29.4}, {1, 1, 1, 1});
  plot.StartPlot(true, 15);
  plot.DefUserField(1, 2.2, 19.75, 15.65, 26.6);
  plot.DefUserScale(1, {stLog, stHor}, 1, 2);
  for (auto _ : state) {
    canvas.Clear();
    plot.PlotColAxis(1, 15.65, 1, 10, {asGrid, asPrefix}, 0, clAxisColor);
    benchmark::DoNotOptimize(canvas.Texts.data());
  }
}
BENCHMARK(BM_LogAxisWithLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
