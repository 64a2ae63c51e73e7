#include "ui/measure_controller.h"

#include <filesystem>

#include "ui/guarded.h"
#include "ui/measurewindow.h"

namespace tlm {

TMeasureController::TMeasureController(const TControllerContext& context, QWidget* owner,
                                       std::function<const TToleranceBand*()> band, QObject* parent)
    : QObject(parent), FContext(context), FOwner(owner), FBand(std::move(band)) {
  // Handed over from the event loop, so the barrier is here.
  connect(&FRunner, &TMeasureRunner::Finished, this,
          [this](const TCalculationPtr& calculation,
                 const std::shared_ptr<const TMeasurementSet>& set) {
            GuardedCall([&] { Measured(calculation, set); });
          });
  // Slow work follows the settled calculation; a tuning step keeps what is shown until then.
  connect(&context.Events, &TDocumentEvents::Settled, this, [this] {
    if (IsOpen()) Measure();
  });
  connect(&context.Events, &TDocumentEvents::Dropped, this, &TMeasureController::Drop);
}

TMeasureController::~TMeasureController() = default;

TMeasureWindow* TMeasureController::Window() const { return FOwner->findChild<TMeasureWindow*>(); }

bool TMeasureController::IsOpen() const {
  const TMeasureWindow* window = Window();
  return window != nullptr && window->isVisible();
}

void TMeasureController::Open() {
  const bool created = Window() == nullptr;
  TMeasureWindow* window = ShowMeasureWindow(FOwner);
  if (created)
    connect(window, &TMeasureWindow::ListColumnChanged, this,
            [this] { emit ListColumnChanged(Window()->ListColumn()); });
  if (!FContext.Calculator.Current())
    window->Clear();
  else if (FFor && FFor == FContext.Calculator.Current())
    Show();
  else
    Measure();
}

void TMeasureController::Measure() {
  const TCalculationPtr& current = FContext.Calculator.Current();
  if (!current || FContext.Calculator.Unsettled()) return;
  // A small circuit is measured at once, and shown before Start returns.
  Window()->SetMeasuring(!TMeasureRunner::MeasuredAtOnce(*current));
  FRunner.Start(current);
}

void TMeasureController::Measured(const TCalculationPtr& calculation,
                                  const std::shared_ptr<const TMeasurementSet>& set) {
  // A later calculation is measured after this one, or nothing is shown any more.
  if (calculation != FContext.Calculator.Current()) return;
  if (!set) {
    // The fault was shown; the window keeps what it has.
    if (TMeasureWindow* window = Window()) window->SetMeasuring(false);
    return;
  }
  FFor = calculation;
  FSet = set;
  Show();
}

void TMeasureController::BandChanged() {
  if (FFor && FFor == FContext.Calculator.Current() && IsOpen()) Show();
}

void TMeasureController::Drop() {
  FRunner.Cancel();
  FFor.reset();
  FSet.reset();
  if (TMeasureWindow* window = Window()) {
    window->SetMeasuring(false);
    window->Clear();
  }
}

void TMeasureController::Show() {
  TMeasureWindow* window = Window();
  if (window == nullptr || !FFor || !FSet) return;
  const TCircuitData& data = FContext.Document.Data();
  TMeasureContent content;
  content.Calculation = FFor;
  content.Set = FSet;
  content.Table = MeasurementTable(*FFor, *FSet, FBand(), data.Tolerances, true);
  for (int k = 1; k <= 4; ++k) content.Colors[k] = data.Lines.CvFixColors[k];
  content.FileStem = std::filesystem::path(FContext.Document.SchName()).stem().string();
  window->SetMeasuring(FRunner.Running());
  window->SetContent(std::move(content));
}

}  // namespace tlm
