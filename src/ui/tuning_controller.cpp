#include "ui/tuning_controller.h"

#include <utility>

#include "analysis/tuning.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/guarded.h"
#include "ui/qtext.h"
#include "ui/status_reporter.h"

namespace tlm {

namespace {

constexpr int kWheelNotch = 120;

}  // namespace

TTuningController::TTuningController(const TControllerContext& context,
                                     std::function<int()> selected,
                                     std::function<void()> commitFields, QObject* parent)
    : QObject(parent),
      FContext(context),
      FSelected(std::move(selected)),
      FCommitFields(std::move(commitFields)),
      FSettle(context.Clock.NewTimer()) {
  FSettle->OnTimeout = [this] { GuardedCall([this] { Settle(); }); };
  // Any change but the steps' own ends the gesture.
  connect(&context.Events, &TDocumentEvents::Replaced, this, [this] { EndGesture(); });
  connect(&context.Events, &TDocumentEvents::Changed, this, [this] {
    if (!FStepping) EndGesture();
  });
}

TTuningController::~TTuningController() = default;

void TTuningController::EndGesture() {
  FName.clear();
  if (std::exchange(FStatusShown, false)) emit StatusChanged({});
  if (!FGhost) return;
  FGhost.reset();
  emit GhostChanged();
}

void TTuningController::HoldGhost(const TCalculationPtr& before) {
  EndGesture();
  FGhost = before;
  emit GhostChanged();
}

bool TTuningController::Escape() {
  if (!FGhost) return false;
  EndGesture();
  return true;
}

void TTuningController::OfferHint(int place) {
  const TCircuit& circuit = FContext.Document.Data().Circuit;
  if (FStepped || place <= 0 || place > std::min<int>(circuit.PartCount, MaxParts)) return;
  emit StatusChanged(Q(FormatText(Tr("Alt+wheel or Alt+Up/Down tunes %1; with Ctrl by decades."),
                                  {PartName(circuit.Parts[place])})));
}

void TTuningController::Wheel(int delta, bool decade) {
  FWheelRest += delta;
  const int steps = FWheelRest / kWheelNotch;
  FWheelRest -= steps * kWheelNotch;
  if (steps != 0) Step(steps, decade);
}

void TTuningController::Step(int steps, bool decade) {
  // A change between series and decade steps takes the steps so far first.
  if (FSteps != 0 && decade != FDecade) ApplySteps();
  FSteps += steps;
  FDecade = decade;
  if (FQueued) return;
  // Steps that come in while one is calculated and drawn are added up, not queued.
  FQueued = true;
  QMetaObject::invokeMethod(
      this, [this] { GuardedCall([this] { ApplySteps(); }); }, Qt::QueuedConnection);
}

void TTuningController::ApplySteps() {
  FQueued = false;
  const int steps = std::exchange(FSteps, 0);
  const int place = FSelected();
  if (steps == 0 || place <= 0) return;
  FCommitFields();
  TCircuitDocument& document = FContext.Document;
  const TPart part = document.Data().Circuit.Parts[place];
  const double value =
      TunedValue(part.Typ, Dialogs().TuningSeries(part.Typ), part.Value, steps, FDecade);
  if (value == part.Value) return;
  const std::string name = PartName(part);
  // Steps of one component that follow each other within a second are one gesture, and one
  // undo entry (the history merges them by the same rule).
  const TClock::TTime now = FContext.Clock.Now();
  if (name != FName || now - FLast > TUndoHistory::MergeWindow) {
    EndGesture();
    FName = name;
    FFrom = part.Value;
    // What the curves were before the gesture stays beneath them while it lasts.
    FGhost = FContext.Calculator.Current();
    if (FGhost) emit GhostChanged();
  }
  FLast = now;
  const std::string change =
      name + ": " + FloatToShortPrefixStr(FFrom) + " \u2192 " + FloatToShortPrefixStr(value);
  FStepping = true;
  document.Change(
      change, chView,
      [&](TCircuitData& d) {
        d.Circuit.Parts[place].Value = value;
        return true;
      },
      "tune:" + name);
  FStepping = false;
  FStepped = true;
  emit PartStepped(place);
  // The calculation shown stays until the new one is there, so a step that cannot be
  // calculated leaves the previous diagram up.
  TStatusReporter reporter;
  const bool calculated = FContext.Calculator.Step(reporter);
  FSettle->Start(SettleDelay, false);
  FStatusShown = true;
  emit StatusChanged(Q(calculated ? change : change + " \u2013 " + reporter.Text()));
}

void TTuningController::Settle() {
  FSettle->Stop();
  TStatusReporter reporter;
  if (FContext.Calculator.Settle(reporter)) return;
  FStatusShown = true;
  emit StatusChanged(Q(reporter.Text()));
}

}  // namespace tlm
