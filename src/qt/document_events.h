#pragma once
// The one bridge from the core's notifications to Qt: the open circuit's changes and the
// calculator's calculations as signals, which the window's controllers connect to. The
// document's change is valid only while its signal is delivered (direct connections).
#include <QObject>

#include "calc/calculator.h"
#include "persistence/circuit_document.h"

namespace tlm {

class TDocumentEvents : public QObject {
  Q_OBJECT
 public:
  TDocumentEvents(TCircuitDocument& document, TCalculator& calculator, QObject* parent = nullptr);

 signals:
  // New or a load: every control shows the data anew.
  void Replaced();
  // A named change (deChanged) or an undo or redo step (deRestored).
  void Changed(const tlm::TDocumentChange& change);
  // The file name or the modified mark changed.
  void TitleChanged();
  // A new calculation is shown, a quick step as well.
  void Calculated(const tlm::TCalculationPtr& calculation);
  // The calculation shown is a full one and stays: the slow followers follow it now.
  void Settled(const tlm::TCalculationPtr& calculation);
  // No calculation is shown any more.
  void Dropped();

 private:
  TSubscription FDocument;
  TSubscription FCalculator;
};

}  // namespace tlm
