/*
 * Steps the document through its undo history and brings the calculation and the two menu items
 * into line with it. Step compares the circuit before and after the move to decide whether to
 * calculate again, UpdateItems reads the names of the next steps from the same history, and
 * KeyForWindow decides from the focused field's state who gets a key.
 */
#include "ui/history_controller.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>

#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/qtext.h"
#include "ui/status_reporter.h"

namespace tlm {

namespace {

// A step back shows the restored circuit's curves; a refusal (no components) is no news.
}  // namespace

bool SameParts(const TCircuit& a, const TCircuit& b) {
  TCircuitData x, y;
  x.Circuit = a;
  y.Circuit = b;
  // Copying these fields from a makes them equal on both sides, so the full comparison can only
  // differ in what remains.
  y.Circuit.Description = a.Description;
  y.Circuit.InNode = a.InNode;
  y.Circuit.ONodeCount = a.ONodeCount;
  y.Circuit.OutNodes = a.OutNodes;
  return SameCircuitData(x, y);
}

THistoryController::THistoryController(TCircuitDocument& document, TCalculator& calculator,
                                       QAction* undo, QAction* redo, QObject* parent)
    : QObject(parent), FDocument(document), FCalculator(calculator), FUndo(undo), FRedo(redo) {}

bool THistoryController::Step(bool back) {
  // Both values must be taken before the step: it may drop the results, and it changes the
  // circuit, hence a copy here and a reference afterwards.
  const bool wasCalculated = FCalculator.Calculated();
  const TCircuit before = FDocument.Data().Circuit;
  if (!(back ? FDocument.Undo() : FDocument.Redo())) return false;
  // A tuning step keeps the results while it lasts; going back over it calculates as well.
  const TCircuit& now = FDocument.Data().Circuit;
  if (wasCalculated && (!FCalculator.Calculated() || !SameParts(before, now)) &&
      now.PartCount > 0) {
    TBoxReporter reporter(false);
    FCalculator.Calculate(reporter);
  }
  return true;
}

void THistoryController::UpdateItems() {
  const TUndoHistory& history = FDocument.History();
  const auto item = [](QAction* a, const std::string& plain, const std::string& named,
                       const std::string& name) {
    // An empty name means there is no step to take: the item is greyed and shows the plain
    // caption.
    a->setEnabled(!name.empty());
    a->setText(Q(name.empty() ? plain : SafeFormat(named, {name})));
  };
  item(FUndo, Tr("&Undo"), Tr("&Undo %s"), history.UndoName());
  item(FRedo, Tr("&Redo"), Tr("&Redo %s"), history.RedoName());
}

bool THistoryController::KeyForWindow(const QObject* watched, const QKeyEvent* key) {
  const bool undo = key->matches(QKeySequence::Undo);
  // Ctrl+Y is tested by itself because the platform's standard redo keys need not include it.
  const bool redo = key->matches(QKeySequence::Redo) ||
                    key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_Y);
  if (!undo && !redo) return false;
  const auto* field = qobject_cast<const QLineEdit*>(watched);
  return !field || field->isReadOnly() ||
         !(undo ? field->isUndoAvailable() : field->isRedoAvailable());
}

}  // namespace tlm
