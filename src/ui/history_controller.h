#pragma once
// Undo and redo in the window: the two menu items named after the step they take, a step
// back to a different circuit calculated again when a diagram was shown, and which undo and
// redo keys are the window's rather than a field's own.
#include <QObject>

#include "calc/calculator.h"
#include "persistence/circuit_document.h"

class QAction;
class QKeyEvent;

namespace tlm {

// Whether the components and variable values are the same (nodes and texts aside).
bool SameParts(const TCircuit& a, const TCircuit& b);

class THistoryController : public QObject {
  Q_OBJECT
 public:
  THistoryController(TCircuitDocument& document, TCalculator& calculator, QAction* undo,
                     QAction* redo, QObject* parent = nullptr);

  // One step back or forward; false when there was none. A step that changes the components
  // is calculated at once when a diagram was shown (a refusal of an empty circuit is no news,
  // other messages are shown).
  bool Step(bool back);
  // The items' texts ("&Undo Edit R1") and whether they apply.
  void UpdateItems();
  // Whether an undo or redo key is the window's and not a field's: a field with typing of its
  // own to take back keeps the key.
  static bool KeyForWindow(const QObject* watched, const QKeyEvent* key);

 private:
  TCircuitDocument& FDocument;
  TCalculator& FCalculator;
  QAction* FUndo;
  QAction* FRedo;
};

}  // namespace tlm
