/*
 * Works out the group delay of a calculation when first asked and keeps it by serial, and clears
 * the pinned markers when results are replaced or dropped.
 */
#include "ui/readout_controller.h"

#include "ui/fqmain_diagram.h"

namespace tlm {

TReadoutController::TReadoutController(const TControllerContext& context, TDiagramView* view,
                                       QObject* parent)
    : QObject(parent), FContext(context), FView(view) {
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
  // Null is kept too, so a failed attempt is not repeated. The pointer holds until another serial
  // is asked for.
  return FDelay.get();
}

void TReadoutController::DropMarkers() { FView->ClearMarkers(); }

}  // namespace tlm
