#include "ui/readout_controller.h"

#include "ui/fqmain_diagram.h"
#include "ui/measurewindow.h"

namespace tlm {

namespace {

TMeasureTable TableOf(const TCalculator& calculator, const TToleranceBand* band) {
  const TCalculationPtr& shown = calculator.Current();
  return shown ? MeasurementsOf(*shown, band) : TMeasureTable{};
}

}  // namespace

TReadoutController::TReadoutController(const TControllerContext& context, TDiagramView* view,
                                       QWidget* owner, QObject* parent)
    : QObject(parent), FContext(context), FView(view), FOwner(owner) {
  // Markers hold the values of the results they were pinned on.
  connect(&context.Events, &TDocumentEvents::Calculated, this, &TReadoutController::DropMarkers);
  connect(&context.Events, &TDocumentEvents::Dropped, this, &TReadoutController::DropMarkers);
}

TReadoutController::~TReadoutController() = default;

const TGroupDelay* TReadoutController::GroupDelay(const TCalculation& calculation) {
  if (FDelaySerial != calculation.Serial) {
    FDelaySerial = calculation.Serial;
    FDelay = GroupDelayOf(calculation);
  }
  return FDelay.get();
}

void TReadoutController::OpenMeasurements(const TToleranceBand* band) {
  ShowMeasureWindow(FOwner, TableOf(FContext.Calculator, band));
}

void TReadoutController::RefreshMeasurements(const TToleranceBand* band) {
  if (FContext.Calculator.Unsettled()) return;
  auto* window = FOwner->findChild<TMeasureWindow*>();
  if (window != nullptr && window->isVisible())
    window->SetTable(TableOf(FContext.Calculator, band));
}

void TReadoutController::DropMarkers() { FView->ClearMarkers(); }

}  // namespace tlm
