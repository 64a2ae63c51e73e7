// Undo and redo in the main window: the "Edit" menu, the fields that the user changed taken
// into the document as named changes, and the controls shown anew after a step.
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <charconv>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

QString T(const char* text) { return Q(Tr(text)); }

bool ReadWhole(const QLineEdit* field, std::int32_t& value) {
  const std::string text = field->text().trimmed().toStdString();
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

// A step back shows the restored circuit's curves; a refusal (no components) is no news.
class TStepReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind kind, const std::string& message) override {
    if (kind != ckRefused) Dialogs().Error(kAppTitle, message);
  }
};

// The field's own undo steps end where its text went into the document, so that Ctrl+Z in
// it then reaches the document.
void TakenOver(QLineEdit* field) {
  const int cursor = field->cursorPosition();
  field->setText(field->text());
  field->setCursorPosition(cursor);
}

bool SameParts(const TCircuit& a, const TCircuit& b) {
  TCircuitData x, y;
  x.Circuit = a;
  y.Circuit = b;
  y.Circuit.Description = a.Description;
  y.Circuit.InNode = a.InNode;
  y.Circuit.ONodeCount = a.ONodeCount;
  y.Circuit.OutNodes = a.OutNodes;
  return SameCircuitData(x, y);
}

}  // namespace

void TMainForm::CreateEditMenu() {
  const auto action = [this](const char* name, const QList<QKeySequence>& keys, bool back) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this,
            [this, back] { Guarded([this, back] { back ? ItemUndoClick() : ItemRedoClick(); }); });
    return a;
  };
  ItemUndo = action("ItemUndo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, true);
  ItemRedo = action(
      "ItemRedo",
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}, false);
  QMenu* edit = menuBar()->addMenu(T("&Edit"));
  edit->setObjectName(QStringLiteral("miEdit"));
  edit->addAction(ItemUndo);
  edit->addAction(ItemRedo);
  UpdateUndoItems();
}

void TMainForm::UpdateUndoItems() {
  const TUndoHistory& history = FDocument.History();
  const auto item = [](QAction* a, const std::string& plain, const std::string& named,
                       const std::string& name) {
    a->setEnabled(!name.empty());
    a->setText(Q(name.empty() ? plain : SafeFormat(named, {name})));
  };
  item(ItemUndo, Tr("&Undo"), Tr("&Undo %s"), history.UndoName());
  item(ItemRedo, Tr("&Redo"), Tr("&Redo %s"), history.RedoName());
}

void TMainForm::ItemUndoClick() { StepHistory(true); }

void TMainForm::ItemRedoClick() { StepHistory(false); }

void TMainForm::StepHistory(bool back) {
  // What was typed but not yet taken over is a change of its own, and is undone first.
  CommitFields();
  FTuneName.clear();  // a tuning step after this starts a gesture of its own
  const bool wasCalculated = FDocument.Calculated();
  FRestoredParts = false;
  if (!(back ? FDocument.Undo() : FDocument.Redo())) return;
  // A tuning step keeps the results while it lasts; going back over it calculates as well.
  if (wasCalculated && (!FDocument.Calculated() || FRestoredParts) &&
      FDocument.Data().Circuit.PartCount > 0) {
    TStepReporter reporter;
    FDocument.Recalculate(reporter);
  }
  GrafikFeld->Invalidate();
}

void TMainForm::ShowRestored(const TDocumentChange& change) {
  if (!change.Record) return;
  const TCircuitData& now = FDocument.Data();
  const TCircuitData& was = change.Undone ? change.Record->After : change.Record->Before;
  if (now.Circuit.Description != was.Circuit.Description) {
    edDescription->setText(Q(now.Circuit.Description));
    edDescription->setCursorPosition(0);
  }
  FRestoredParts = !SameParts(now.Circuit, was.Circuit);
  if (FRestoredParts) ShowParts();
  if (now.Circuit.InNode != was.Circuit.InNode)
    edInput->setText(Q(std::to_string(now.Circuit.InNode)));
  if (now.Circuit.ONodeCount != was.Circuit.ONodeCount ||
      now.Circuit.OutNodes != was.Circuit.OutNodes)
    edOutputs->setText(Q(OutputNodesText(now.Circuit)));
  TCircuitData scales = now;
  scales.Scales = was.Scales;
  if (!SameCircuitData(scales, now)) ShowScales();
  TCircuitData lines = now;
  lines.Lines = was.Lines;
  if (!SameCircuitData(lines, now)) ShowLineSettings();
}

void TMainForm::CommitFields() {
  std::vector<QLineEdit*> taken;
  // One named change per group of controls; a typed field that cannot be read stays typed,
  // so that Show reports it.
  const auto group = [&](const std::string& name, const std::function<void(TCircuitData&)>& read) {
    taken.clear();
    TCircuitData data = FDocument.Data();
    read(data);
    if (!SameCircuitData(data, FDocument.Data())) FDocument.Replace(name, chView, data);
    for (QLineEdit* field : taken) TakenOver(field);
  };
  const auto typed = [&](QLineEdit* field, const std::function<bool(const QLineEdit*)>& read) {
    if (field->isModified() && read(field)) taken.push_back(field);
  };
  const auto range = [&](TScale& scale, QLineEdit* from, QLineEdit* to) {
    const auto value = [](double& target) {
      return [&target](const QLineEdit* f) {
        double v = 0;
        if (!TryPrefixStrToDouble(f->text().toStdString(), v)) return false;
        target = v;
        return true;
      };
    };
    typed(from, value(scale.SBeg));
    typed(to, value(scale.SEnd));
  };

  group(Tr("Circuit description"), [&](TCircuitData& d) {
    typed(edDescription, [&](const QLineEdit* f) {
      d.Circuit.Description = f->text().toStdString();
      return true;
    });
  });
  group(Tr("Nodes"), [&](TCircuitData& d) {
    typed(edInput, [&](const QLineEdit* f) { return ReadWhole(f, d.Circuit.InNode); });
    typed(edOutputs, [&](const QLineEdit* f) {
      TCircuit outputs = d.Circuit;
      if (SetOutputNodes(outputs, f->text().toStdString()) || outputs.ONodeCount > MaxOutNodes)
        return false;
      d.Circuit.ONodeCount = outputs.ONodeCount;
      d.Circuit.OutNodes = outputs.OutNodes;
      return true;
    });
  });
  group(Tr("Frequency axis"), [&](TCircuitData& d) {
    d.Scales.ScFreq.Mode = rbFrLin->isChecked() ? scLin : scLog;
    range(d.Scales.ScFreq, edFrFrom, edFrTo);
  });
  group(Tr("Amplitude axis"), [&](TCircuitData& d) {
    d.Scales.ScAmpl.Mode = rbAmLin->isChecked() ? scLin : rbAmLog->isChecked() ? scLog : scdB;
    d.Scales.ScAmpl.Auto = cbAmAuto->isChecked();
    range(d.Scales.ScAmpl, edAmFrom, edAmTo);
  });
  const auto axis = [&](const std::string& name, TScale TScales::*scale, QCheckBox* box,
                        QLineEdit* from, QLineEdit* to) {
    group(name, [&](TCircuitData& d) {
      (d.Scales.*scale).Auto = box->isChecked();
      range(d.Scales.*scale, from, to);
    });
  };
  axis(Tr("Phase axis"), &TScales::ScPhase, cbPhAuto, edPhFrom, edPhTo);
  axis(Tr("Real axis"), &TScales::ScReal, cbRtAuto, edRtFrom, edRtTo);
  axis(Tr("Imaginary axis"), &TScales::ScImag, cbItAuto, edItFrom, edItTo);
}

bool TMainForm::HistoryKeyForWindow(QObject* watched, QKeyEvent* key) const {
  const bool undo = key->matches(QKeySequence::Undo);
  const bool redo = key->matches(QKeySequence::Redo) ||
                    key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_Y);
  if (!undo && !redo) return false;
  // A field with typing of its own to take back keeps the key.
  const auto* field = qobject_cast<const QLineEdit*>(watched);
  return !field || field->isReadOnly() ||
         !(undo ? field->isUndoAvailable() : field->isRedoAvailable());
}

}  // namespace tlm
