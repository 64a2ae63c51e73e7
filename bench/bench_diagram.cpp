// One full diagram page with 80 curves of 501 points per panel: onto a 1000 x 800 image as
// the screen draws it, and through the recording canvas, which leaves the engine's and the
// diagram's own share; the pages of a tuning step with 80 ghost curves more; the frame of a
// page whose description has 100, 10,000 or 1,000,000 characters; and the curve labels and
// the legend of the worst-case circuit's 80 curves alone.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <string>

#include "analysis/sweep.h"
#include "bench_support.h"
#include "persistence/circuitfile.h"
#include "plot/diagram.h"
#include "plot/recording_canvas.h"
#include "qt/diagram_export.h"
#include "qt/diagram_renderer.h"
#include "qt/qpainter_canvas.h"

namespace {

using namespace tlm;

// Four outputs and 19 variable values: a family of low passes of rising order and corner.
struct TFamily {
  std::unique_ptr<TResults> results = std::make_unique<TResults>();
  std::unique_ptr<TToleranceBand> band = std::make_unique<TToleranceBand>();
  TDiagramData data;

  explicit TFamily(TDiagramKind kind) {
    const double q = std::exp(std::log(1e4) / TResults::NPkt);
    double f = 10;
    for (int i = 0; i <= TResults::NPkt; ++i, f *= q) results->Freq[i] = f;
    for (int v = 0; v < MaxVariants; ++v) {
      for (int k = 1; k <= 4; ++k) {
        const int c = CurveIndex(v, k);
        const double fc = 100.0 * (v + 1);
        for (int i = 0; i <= TResults::NPkt; ++i) {
          const double x = results->Freq[i] / fc;
          const double a = std::pow(1 + x * x, -0.5 * k);
          const double p = -k * std::atan(x);
          results->Ampl[c].Data[i] = a;
          results->Phase[c].Data[i] = p * 180 / M_PI;
          results->Real[c].Data[i] = a * std::cos(p);
          results->Imag[c].Data[i] = a * std::sin(p);
        }
      }
    }
    // A band of 5 % and 3 degrees about each fixed-value curve, drawn when asked for.
    band->Freq = results->Freq;
    band->Outputs = 4;
    for (int k = 1; k <= 4; ++k) {
      TBandCurves& b = band->Out[k];
      for (int i = 0; i <= TResults::NPkt; ++i) {
        const double a = results->Ampl[CurveIndex(0, k)].Data[i];
        const double p = results->Phase[CurveIndex(0, k)].Data[i];
        b.NomAmpl[i] = a;
        b.AmplMin[i] = a * 0.95;
        b.AmplMax[i] = a * 1.05;
        b.NomPhase[i] = p;
        b.PhaseMin[i] = p - 3;
        b.PhaseMax[i] = p + 3;
      }
    }
    data.Description = "Family of low passes";
    data.SchName = "family.nwd";
    data.Date = std::chrono::year(2027) / 1 / 1;
    data.Kind = kind;
    data.ONodeCount = 4;
    data.VarCount = MaxVariants - 1;
    data.Results = results.get();
    data.Scales.ScAmpl = {false, scdB, -120, 10};
    data.Scales.ScPhase = {false, scLin, -380, 10};
    data.Scales.ScReal = {false, scLin, -1.1, 1.1};
    data.Scales.ScImag = {false, scLin, -1.1, 0.6};
  }
};

QGuiApplication& App() { return bench::OffscreenApp<QGuiApplication>("bench_diagram"); }

void PageOnImage(benchmark::State& state, TDiagramKind kind, bool antialiased, bool curves = true,
                 bool band = false, std::size_t descriptionLength = 0) {
  App();
  TFamily family(kind);
  if (descriptionLength > 0) {
    const std::string words = "Sallen-Key low pass, R1 = 10k, C2 = 22n; ";
    std::string& d = family.data.Description;
    d.clear();
    while (d.size() < descriptionLength) d += words;
    d.resize(descriptionLength);
  }
  if (!curves) family.data.Results = nullptr;
  if (band) family.data.Band = family.band.get();
  QImage image(1000, 800, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    TQPainterCanvas canvas(painter);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    TPlot plot(&canvas);
    SetPageField(plot, DefaultPageSize);
    SetScreenView(plot, TIPoint{image.width(), image.height()});
    DrawDiagram(plot, family.data);
    canvas.Flush();
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void PageOnRecording(benchmark::State& state, TDiagramKind kind) {
  const TFamily family(kind);
  TRecordingCanvas canvas;
  for (auto _ : state) {
    canvas.Clear();
    TPlot plot(&canvas);
    SetPageField(plot, DefaultPageSize);
    SetScreenView(plot, TIPoint{1000, 800});
    DrawDiagram(plot, family.data);
    benchmark::DoNotOptimize(canvas.Lines.data());
  }
  state.counters["lines"] = static_cast<double>(canvas.Lines.size());
}

// Lines as on the screen (no antialiasing), then as in PNG files.
void BM_BodePageImage(benchmark::State& state) { PageOnImage(state, dkBode, false); }
void BM_BodePageImageAntialiased(benchmark::State& state) { PageOnImage(state, dkBode, true); }
void BM_BodeFrameImage(benchmark::State& state) { PageOnImage(state, dkBode, false, false); }
void BM_BodePageRecording(benchmark::State& state) { PageOnRecording(state, dkBode); }
// The description is shortened to the page at the cost of about what it shows.
void BM_BodeFrameLongDescription(benchmark::State& state) {
  PageOnImage(state, dkBode, false, false, false, static_cast<std::size_t>(state.range(0)));
}
void BM_NyquistPageImage(benchmark::State& state) { PageOnImage(state, dkNyquist, false); }
void BM_NyquistPageRecording(benchmark::State& state) { PageOnRecording(state, dkNyquist); }
// The same pages with a tolerance band behind each output's fixed-value curve.
void BM_BodePageWithBandImage(benchmark::State& state) {
  PageOnImage(state, dkBode, false, true, true);
}
void BM_NyquistPageWithBandImage(benchmark::State& state) {
  PageOnImage(state, dkNyquist, false, true, true);
}

// A tuning step on the worst case: the ghost curves of the gesture's start beneath the
// curves, through the renderer of the screen. With automatic axes each step draws the
// whole page; with fixed ones the kept frame takes the new curves.
void TuningPage(benchmark::State& state, TDiagramKind kind, bool fixedAxes) {
  App();
  TFamily family(kind);
  const auto ghost = std::make_unique<TResults>(*family.results);
  for (TDataMatrix* m : {&ghost->Ampl, &ghost->Phase, &ghost->Real, &ghost->Imag})
    for (TFreqData& c : *m)
      for (double& v : c.Data) v *= 0.9;
  family.data.Ghost = ghost.get();
  TDiagramRenderer renderer;
  QImage image;
  int step = 0;
  for (auto _ : state) {
    // Automatic limits follow the curves, a little different each step.
    if (!fixedAxes) family.data.Scales.ScAmpl.SBeg = -120 - (step++ % 2);
    renderer.Render(image, family.data, DefaultPageSize, QSize(1000, 800));
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["frames"] = renderer.FrameRenders();
}
void BM_BodeTuningStep(benchmark::State& state) { TuningPage(state, dkBode, false); }
void BM_BodeTuningStepFixedAxes(benchmark::State& state) { TuningPage(state, dkBode, true); }
void BM_NyquistTuningStep(benchmark::State& state) { TuningPage(state, dkNyquist, false); }
void BM_NyquistTuningStepFixedAxes(benchmark::State& state) { TuningPage(state, dkNyquist, true); }

class TQuietReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind, const std::string&) override {}
};

// bench/worst-case.nwd calculated, with curve labels and legend.
struct TWorstCase {
  TCircuitData loaded;
  std::unique_ptr<TResults> results = std::make_unique<TResults>();
  TDiagramData data;

  explicit TWorstCase(TDiagramKind kind) {
    std::string message;
    TQuietReporter reporter;
    if (!LoadCircuit(TALLOWMERE_SOURCE_DIR "/bench/worst-case.nwd", loaded, message) ||
        !Calculate(loaded.Circuit, loaded.Scales, *results, reporter))
      std::abort();
    data.Kind = kind;
    data.Scales = loaded.Scales;
    data.ONodeCount = loaded.Circuit.ONodeCount;
    data.VarCount = loaded.Circuit.VarCount;
    data.Results = results.get();
    data.Lines = loaded.Lines;
    data.Family = DiagramFamilyOf(loaded.Circuit);
    data.CurveLabels = data.Legend = true;
  }
};

// The marks layer alone, drawn over the page as the screen's renderer draws it.
void MarksOnImage(benchmark::State& state, TDiagramKind kind) {
  App();
  const TWorstCase worst(kind);
  QImage image(1000, 800, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    PaintDiagramOnScreen(painter, worst.data, DefaultPageSize, image.size());
  }
  TDiagramLayers marks{false, false, false};
  marks.Marks = true;
  for (auto _ : state) {
    QPainter painter(&image);
    PaintDiagramOnScreen(painter, worst.data, DefaultPageSize, image.size(), marks);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
void BM_BodeMarksWorstCase(benchmark::State& state) { MarksOnImage(state, dkBode); }
void BM_NyquistMarksWorstCase(benchmark::State& state) { MarksOnImage(state, dkNyquist); }

BENCHMARK(BM_BodePageImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodePageImageAntialiased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodeFrameImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodePageRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodeFrameLongDescription)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NyquistPageImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NyquistPageRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodePageWithBandImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NyquistPageWithBandImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodeTuningStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodeTuningStepFixedAxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NyquistTuningStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NyquistTuningStepFixedAxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodeMarksWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NyquistMarksWorstCase)->Unit(benchmark::kMillisecond);

}  // namespace
