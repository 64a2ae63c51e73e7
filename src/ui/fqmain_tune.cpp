// Instant tuning in the main window: the mouse wheel over the selected component's row, or
// Alt+Up / Alt+Down anywhere, steps its value through its series (Ctrl: by decades) and the
// diagram follows at once.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include "analysis/tuning.h"
#include "env/numtext.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// A value as short as it reads: "4.7k", "10k", "0.1µ".
std::string ShortValueText(double value) {
  std::string text = FloatToPrefixStr(value, 4);
  const std::size_t sep = text.find_first_of(".,");
  if (sep == std::string::npos) return text;
  std::size_t end = sep + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  std::size_t cut = end;
  while (cut > sep + 1 && text[cut - 1] == '0') --cut;
  if (cut == sep + 1) cut = sep;
  return text.substr(0, cut) + text.substr(end);
}

// Collects what a step's calculation reports, for the status bar instead of message boxes.
class TStatusReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind, const std::string& message) override {
    if (Message.empty()) Message = message;
  }
  std::string Message;
};

constexpr int kWheelNotch = 120;
// A pause of the hand this long counts as the end of a run of steps.
constexpr int kSettleMs = 250;

}  // namespace

void TMainForm::ClearGhost() {
  if (!FGhost) return;
  FGhost.reset();
  FTuneName.clear();
  GrafikFeld->Invalidate();
}

bool TMainForm::TuningEvent(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && FGhost) {
      ClearGhost();
      StatusText->clear();
      return true;
    }
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) ||
        !(mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::ControlModifier)))
      return false;
    TuneSelected(key->key() == Qt::Key_Up ? 1 : -1, mods & Qt::ControlModifier);
    return true;
  }
  if (event->type() == QEvent::Wheel && watched == lvParts->viewport()) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QTreeWidgetItem* row = lvParts->itemAt(wheel->position().toPoint());
    if (!row || !row->isSelected()) return false;
    FWheelRest += wheel->angleDelta().y();
    const int steps = FWheelRest / kWheelNotch;
    FWheelRest -= steps * kWheelNotch;
    if (steps != 0) TuneSelected(steps, wheel->modifiers() & Qt::ControlModifier);
    return true;
  }
  return false;
}

void TMainForm::TuneSelected(int steps, bool decade) {
  // A change between series and decade steps takes the steps so far first.
  if (FTuneSteps != 0 && decade != FTuneDecade) ApplyTuning();
  FTuneSteps += steps;
  FTuneDecade = decade;
  if (FTuneQueued) return;
  // Steps that come in while one is calculated and drawn are added up, not queued.
  FTuneQueued = true;
  QTimer::singleShot(0, this, [this] { GuardedStep([this] { ApplyTuning(); }); });
}

void TMainForm::ApplyTuning() {
  FTuneQueued = false;
  const int steps = std::exchange(FTuneSteps, 0);
  const int place = SelectedPart();
  if (steps == 0 || place <= 0) return;
  // A field typed into counts first, so that the step is calculated with it.
  CommitFields();
  const TPart part = FDocument.Data().Circuit.Parts[place];
  const double value =
      TunedValue(part.Typ, Dialogs().TuningSeries(part.Typ), part.Value, steps, FTuneDecade);
  if (value == part.Value) return;
  const std::string name = PartName(part);
  // Steps of one component that follow each other within a second are one gesture, and one
  // undo entry (the history merges them by the same rule).
  const auto now = std::chrono::steady_clock::now();
  if (name != FTuneName || now - FTuneLast > TUndoHistory::MergeWindow) {
    FTuneName = name;
    FTuneFrom = part.Value;
    // What the curves were before the gesture stays beneath them while it lasts.
    FGhost.reset();
    if (FDocument.Calculated()) FGhost = std::make_unique<TResults>(FDocument.Results());
  }
  FTuneLast = now;
  const std::string change =
      name + ": " + ShortValueText(FTuneFrom) + " \u2192 " + ShortValueText(value);
  // The results stay until the new ones are there, so a step that cannot be calculated leaves
  // the previous diagram up.
  FTuningNow = true;
  FDocument.Change(
      change, chView,
      [&](TCircuitData& d) {
        d.Circuit.Parts[place].Value = value;
        return true;
      },
      "tune:" + name);
  ShowPartRow(place);
  TStatusReporter reporter;
  const bool calculated = FDocument.TryRecalculate(reporter);
  FTuningNow = false;
  if (!FTuneSettle) {
    FTuneSettle = new QTimer(this);
    FTuneSettle->setSingleShot(true);
    FTuneSettle->setInterval(kSettleMs);
    connect(FTuneSettle, &QTimer::timeout, this, [this] { Guarded([this] { TuningSettled(); }); });
  }
  FTuneSettle->start();
  FTuneCalculated = calculated;
  if (calculated) {
    StatusText->setText(Q(change));
  } else {
    const std::string message =
        reporter.Message.empty() ? Tr("Error during data processing!") : reporter.Message;
    StatusText->setText(Q(change + " \u2013 " + message));
  }
  GrafikFeld->Invalidate();
}

void TMainForm::SettleResults() {
  if (!FDocument.QuickResults()) return;
  TStatusReporter reporter;
  // Still part of the gesture: the ghost curves stay.
  FTuningNow = true;
  const bool calculated = FDocument.SettleResults(reporter);
  FTuningNow = false;
  if (!calculated)
    StatusText->setText(
        Q(reporter.Message.empty() ? Tr("Error during data processing!") : reporter.Message));
  if (FDocument.Calculated()) RefreshMeasurements();
  GrafikFeld->Invalidate();
}

void TMainForm::CatchUpAutoLimits() {
  if (std::exchange(FAutoLimitsBehind, false) && FDocument.Calculated()) ShowAutoLimits();
}

void TMainForm::TuningSettled() {
  // What stays up after the hand pauses is a full calculation.
  SettleResults();
  CatchUpAutoLimits();
  if (!FDocument.Calculated()) return;
  // After a step that failed the results are an older value's: no band for the value shown.
  if (FTuneCalculated && FDocument.Data().Tolerances.ShowBand) StartBand();
  RefreshMeasurements();
}

}  // namespace tlm
