/*
 * Keeps two menu items and the view choices stored in the circuit in step. A toggle is written
 * through the document's Change, and the document's Replaced and Changed events run Show, which
 * sets both items from the stored data.
 */
#include "ui/view_options_controller.h"

#include <QAction>

#include "env/translate.h"

namespace tlm {

TViewOptionsController::TViewOptionsController(TCircuitDocument& document, TDocumentEvents& events,
                                               const TViewOptionsControls& controls,
                                               QObject* parent)
    : QObject(parent), FDocument(document), FControls(controls) {
  connect(&events, &TDocumentEvents::Replaced, this, &TViewOptionsController::Show);
  connect(&events, &TDocumentEvents::Changed, this, &TViewOptionsController::Show);
  // The events report later changes only, so the items take the present state here.
  Show();
}

void TViewOptionsController::EqualScaleToggled(bool on) {
  FDocument.Change(Tr("Equal scale"), chView, [on](TCircuitData& d) {
    // A state equal to the stored one is reported as no change.
    if (d.Scales.EqualScale == on) return false;
    d.Scales.EqualScale = on;
    return true;
  });
}

void TViewOptionsController::PageLabelsToggled(bool on) {
  FDocument.Change(Tr("Curve labels on the page"), chView, [on](TCircuitData& d) {
    if (d.PageLabels == on) return false;
    d.PageLabels = on;
    return true;
  });
}

void TViewOptionsController::Show() {
  const TCircuitData& d = FDocument.Data();
  FControls.EqualScale->setChecked(d.Scales.EqualScale);
  FControls.PageLabels->setChecked(d.PageLabels);
}

}  // namespace tlm
