// What the measurements, the group delay and the read-out cost on the worst-case circuit (25
// nodes, 50 components, 4 outputs, 20 variants: 80 curves). The read-out runs on every pointer
// move and must stay well inside a frame of 16.7 ms; the other two run once per calculation.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "analysis/group_delay.h"
#include "analysis/measure.h"
#include "bench_support.h"
#include "calc/measurement_set.h"
#include "core/analysis_helpers.h"
#include "plot/readout.h"
#include "qt/diagram_export.h"
#include "qt/readout_view.h"

namespace {

using namespace tlm;

using bench::TWorstCase;
using bench::WorstCase;

void BM_MeasureWorstCase(benchmark::State& state) {
  const TWorstCase& w = WorstCase();
  for (auto _ : state) benchmark::DoNotOptimize(Measure(w.Circuit, *w.Results));
}

// What the measurements window works out on its helper thread: the measurements, their
// sensitivities and the transfer functions, of the worst case (0), the worst case without its
// variable values (1), a ladder of 24 sections with 19 variable values (2) and a Sallen-Key (3).
void BM_MeasurementSet(benchmark::State& state) {
  TCircuit circuit = state.range(0) == 3   ? test::SallenKeyCircuit({4})
                     : state.range(0) == 2 ? test::LadderCircuit()
                                           : test::WorstCaseCircuit();
  if (state.range(0) == 1) circuit.VarValues.clear();
  test::RecordingReporter reporter;
  const auto calculation = CalculateInFull(circuit, TScales{}, reporter);
  if (!calculation) {
    state.SkipWithError("not calculated");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(MeasureCalculation(*calculation));
}

void BM_GroupDelayWorstCase(benchmark::State& state) {
  const TWorstCase& w = WorstCase();
  auto delay = std::make_unique<TDataMatrix>();
  for (auto _ : state) {
    CalculateGroupDelay(w.Circuit, *w.Results, {}, *delay);
    benchmark::DoNotOptimize((*delay)[0].Data[250]);
  }
}

// One pointer move: the pixel to plot units, the nearest point and the cross-hair and box
// painted over a copy of the kept 1000 x 800 image (the copy stands for the window's blit).
void ReadoutMove(benchmark::State& state, TDiagramKind Kind) {
  bench::OffscreenApp<QGuiApplication>("bench_measure");
  const TWorstCase& w = WorstCase();
  TDiagramData data;
  data.Kind = Kind;
  data.Scales = w.Scales;
  data.ONodeCount = w.Circuit.ONodeCount;
  data.VarCount = w.Circuit.VarCount;
  data.Results = w.Results.get();
  const QSize size(1000, 800);
  const QImage kept = RenderDiagramImage(data, DefaultPageSize, size);
  TPlot plot;
  SetPageField(plot, DefaultPageSize);
  int x = 100;
  for (auto _ : state) {
    x = x >= 900 ? 100 : x + 7;
    const TFPoint at = ScreenPointToPlot({x, 200}, DefaultPageSize, {size.width(), size.height()});
    const TReadout r = FindReadout(w.Circuit, data, plot.PlotField, at);
    QImage frame = kept;
    QPainter painter(&frame);
    PaintReadoutOnScreen(painter, r, TMarkers{}, DefaultPageSize, size);
    painter.end();
    benchmark::DoNotOptimize(frame.constBits());
  }
}

void BM_ReadoutMoveBode(benchmark::State& state) { ReadoutMove(state, dkBode); }
void BM_ReadoutMoveNyquist(benchmark::State& state) { ReadoutMove(state, dkNyquist); }

}  // namespace

BENCHMARK(BM_MeasureWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasurementSet)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupDelayWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadoutMoveBode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadoutMoveNyquist)->Unit(benchmark::kMillisecond);
