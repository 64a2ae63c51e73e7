// The main window on the worst-case circuit (25 nodes, 50 components, 19 variable values):
// Enter in a field to the repainted diagram, repaints of a resized drawing area with
// 80 curves, pointer moves with the read-out over the kept image, tuning steps with and
// without the map of poles and zeros, and the measurements window taking what was measured.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "bench_support.h"
#include "core/analysis_helpers.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/measurewindow.h"
#include "ui/polezero_controller.h"

namespace {

using namespace tlm;

QApplication& App() { return bench::OffscreenApp<QApplication>("bench_window"); }

std::unique_ptr<TMainForm> WorstCaseForm() {
  App();
  auto form = std::make_unique<TMainForm>();
  form->resize(1200, 800);
  form->show();
  form->Document().Change("Worst case", chCircuit, [](TCircuitData& d) {
    d.Circuit = test::WorstCaseCircuit();
    return true;
  });
  form->ShowParts();
  QApplication::processEvents();
  return form;
}

void BM_EnterToRepaint(benchmark::State& state) {
  auto form = WorstCaseForm();
  form->edInput->setFocus();
  for (auto _ : state) {
    QTest::keyClick(form->edInput, Qt::Key_Return);
    form->GrafikFeld->repaint();
  }
  if (!form->Calculator().Calculated()) state.SkipWithError("not calculated");
}
BENCHMARK(BM_EnterToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeRepaint80Curves(benchmark::State& state) {
  auto form = WorstCaseForm();
  form->btnShowClick();
  const QSize size = form->GrafikFeld->size();
  int step = 0;
  for (auto _ : state) {
    form->GrafikFeld->resize(size.width() - (step++ % 2) * 7, size.height());
    form->GrafikFeld->repaint();
  }
  state.counters["repaints/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResizeRepaint80Curves)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pointer move over the diagram to the repainted read-out (cross-hair and a box of 60
// lines over the kept image), on the Bode and the Nyquist page.
void BM_PointerMoveRepaint(benchmark::State& state) {
  auto form = WorstCaseForm();
  form->btnShowClick();
  form->pcDiagram->setCurrentIndex(static_cast<int>(state.range(0)));
  TDiagramView* view = form->GrafikFeld;
  view->repaint();
  const int renders = view->RenderCount();
  int step = 0;
  for (auto _ : state) {
    const int x = view->width() * (30 + step++ % 40) / 100;
    QTest::mouseMove(view, QPoint(x, view->height() / 4));
    view->repaint();
  }
  if (!view->Readout().Valid) state.SkipWithError("no read-out");
  if (view->RenderCount() != renders) state.SkipWithError("the diagram was rendered again");
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointerMoveRepaint)
    ->ArgName("nyquist")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A pointer move over the map of poles and zeros of the worst case (20 variants, thousands of
// roots) to the repainted overlay: the root under the pointer, its ring, box and the mark on
// the amplitude panel, over the kept image.
void BM_PointerMoveOverPoleMap(benchmark::State& state) {
  auto form = WorstCaseForm();
  form->Document().Change("Lower panel", chView, [](TCircuitData& d) {
    d.Lower = lpPoles;
    return true;
  });
  form->btnShowClick();
  TDiagramView* view = form->GrafikFeld;
  view->repaint();
  while (!form->Poles().Complete()) QApplication::processEvents();
  view->repaint();
  const int renders = view->RenderCount();
  int step = 0;
  for (auto _ : state) {
    const int x = view->width() * (20 + step++ % 60) / 100;
    QTest::mouseMove(view, QPoint(x, view->height() * 3 / 4));
    view->repaint();
  }
  if (view->RenderCount() != renders) state.SkipWithError("the diagram was rendered again");
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointerMoveOverPoleMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tuning step, from the key to the repainted diagram: the value stepped, the circuit
// calculated and the diagram rendered. Arg 0: the worst case, with the variable resistor
// selected (only its fixed value's curves change); arg 1: a Sallen-Key low pass of five
// components; arg 2: the worst case with another resistor selected (all 20 variants change).
// With `poleMap` the lower panel shows the map of poles and zeros, every variant's roots
// there before the first step.
void TuningSteps(benchmark::State& state, bool poleMap) {
  auto form = WorstCaseForm();
  if (poleMap) {
    form->Document().Change("Lower panel", chView, [](TCircuitData& d) {
      d.Lower = lpPoles;
      return true;
    });
  }
  if (state.range(0) == 1) {
    form->Document().Change("Sallen-Key", chCircuit, [](TCircuitData& d) {
      d.Circuit = test::MakeCircuit({{ptR, 1, 2, 0, 10e3},
                                     {ptR, 2, 3, 0, 10e3},
                                     {ptC, 2, 4, 0, 22e-9},
                                     {ptC, 3, 0, 0, 10e-9},
                                     {ptOP, 3, 4, 4, 1e5}},
                                    1, {4});
      return true;
    });
    form->ShowParts();
  }
  form->btnShowClick();
  const TCircuit& circuit = form->Document().Data().Circuit;
  int place = state.range(0) == 1 ? 2 : circuit.VarNdx;
  if (state.range(0) == 2) {
    place = 1;
    while (circuit.Parts[place].Typ != ptR || place == circuit.VarNdx) ++place;
  }
  for (int i = 0; i < form->lvParts->topLevelItemCount(); ++i)
    if (form->lvParts->topLevelItem(i)->data(0, Qt::UserRole).toInt() == place)
      form->lvParts->setCurrentItem(form->lvParts->topLevelItem(i));
  form->lvParts->setFocus();
  QApplication::processEvents();
  form->GrafikFeld->repaint();
  while (poleMap && !form->Poles().Complete()) QApplication::processEvents();
  bool up = true;
  const TDiagramView* view = form->GrafikFeld;
  const int renders = view->RenderCount();
  const int frames = view->FrameRenderCount();
  for (auto _ : state) {
    QTest::keyClick(form->lvParts, up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();  // the queued step
    form->GrafikFeld->repaint();
    up = !up;
  }
  if (!form->Calculator().Calculated()) state.SkipWithError("not calculated");
  // The share of steps whose frame (axes and texts) was drawn afresh.
  const int steps = view->RenderCount() - renders;
  state.counters["frames/step"] =
      steps > 0 ? static_cast<double>(view->FrameRenderCount() - frames) / steps : 0.0;
  state.counters["renders/step"] = static_cast<double>(steps) / state.iterations();
  if (poleMap && !ShowsPoleMap(*view->DrawnData())) state.SkipWithError("no map");
}

void BM_TuningStepToRepaint(benchmark::State& state) { TuningSteps(state, false); }
BENCHMARK(BM_TuningStepToRepaint)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the measurements window does on the GUI thread once the worst case is measured: the
// table made with the sensitivities and the pages filled (arg 0), and the poles page filled
// when it is first shown (arg 1: 20 variants of 27 poles, 4 outputs with their zeros).
void BM_MeasureWindowContent(benchmark::State& state) {
  App();
  test::RecordingReporter reporter;
  const TCalculationPtr calculation =
      CalculateInFull(test::WorstCaseCircuit(), TScales{}, reporter);
  if (!calculation) {
    state.SkipWithError("not calculated");
    return;
  }
  const auto set = std::make_shared<const TMeasurementSet>(MeasureCalculation(*calculation));
  TMeasureWindow window;
  window.show();
  if (state.range(0) == 1) window.Pages()->setCurrentIndex(TMeasureWindow::piPoles);
  for (auto _ : state) {
    TMeasureContent content;
    content.Calculation = calculation;
    content.Set = set;
    content.Table = MeasurementTable(*calculation, *set, nullptr, {}, true);
    window.SetContent(std::move(content));
  }
}
BENCHMARK(BM_MeasureWindowContent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same with the map of poles and zeros as the lower panel: the step's roots are worked
// out with it (the fixed value's, and for arg 0 the variable values' kept).
void BM_TuningStepWithPoleMap(benchmark::State& state) { TuningSteps(state, true); }
BENCHMARK(BM_TuningStepWithPoleMap)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A settled calculation of the worst case with the map shown, to every variant's roots on
// the map: the calculation, the page with the fixed value's roots, the helper's 20 variants
// and the page again.
void BM_ShowToWholePoleMap(benchmark::State& state) {
  auto form = WorstCaseForm();
  form->Document().Change("Lower panel", chView, [](TCircuitData& d) {
    d.Lower = lpPoles;
    return true;
  });
  for (auto _ : state) {
    form->btnShowClick();
    form->GrafikFeld->repaint();
    while (!form->Poles().Complete()) QApplication::processEvents();
    form->GrafikFeld->repaint();
  }
}
BENCHMARK(BM_ShowToWholePoleMap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
