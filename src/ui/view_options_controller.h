#pragma once
// The Diagram menu's choices of how the page is drawn: "Equal scale" (the Nyquist page's two
// axes at the same length per unit) and "Curve labels on the page" (the family's names and
// the legend in print, export and copy; the screen always shows them). Both are stored with
// the circuit, so each is an undoable change, and the items follow the document.
#include <QObject>

#include "persistence/circuit_document.h"
#include "qt/document_events.h"

class QAction;

namespace tlm {

struct TViewOptionsControls {
  QAction* EqualScale = nullptr;
  QAction* PageLabels = nullptr;
};

class TViewOptionsController : public QObject {
  Q_OBJECT
 public:
  TViewOptionsController(TCircuitDocument& document, TDocumentEvents& events,
                         const TViewOptionsControls& controls, QObject* parent = nullptr);

  // The item's state into the document, as a change named after the item.
  void EqualScaleToggled(bool on);
  void PageLabelsToggled(bool on);
  // The items show the document's choices.
  void Show();

 private:
  TCircuitDocument& FDocument;
  TViewOptionsControls FControls;
};

}  // namespace tlm
