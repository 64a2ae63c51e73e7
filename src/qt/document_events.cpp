/*
 * Translates the callbacks of the document and the calculator into Qt signals, through two
 * subscriptions made in the constructor and kept in members.
 */
#include "qt/document_events.h"

namespace tlm {

TDocumentEvents::TDocumentEvents(TCircuitDocument& document, TCalculator& calculator,
                                 QObject* parent)
    : QObject(parent) {
  FDocument = document.Subscribe([this](const TDocumentChange& change) {
    switch (change.Event) {
      case deReplaced:
        emit Replaced();
        break;
      // Both leave as one signal; a receiver can tell them apart by change.Event.
      case deChanged:
      case deRestored:
        emit Changed(change);
        break;
      case deFileName:
      case deModified:
        emit TitleChanged();
        break;
    }
  });
  FCalculator = calculator.Subscribe([this](TCalcEvent event, const TCalculationPtr& calculation) {
    switch (event) {
      case ceCalculated:
        emit Calculated(calculation);
        break;
      case ceSettled:
        emit Settled(calculation);
        break;
      // The callback's calculation argument is not passed on here, as the signal carries none.
      case ceDropped:
        emit Dropped();
        break;
    }
  });
}

}  // namespace tlm
