#pragma once
// Instant tuning: steps of the selected component's value through its series (or by
// decades), from keys or wheel notches. Steps that come in while one is calculated and drawn
// are added up into one; steps of one component within a second are one gesture and one
// undo entry, and the curves from before the gesture stay faintly beneath (the ghost) until
// Esc or any other change. A step shows a quick calculation at once; when the steps pause,
// and before any other command (Settle), the full results replace it, and what follows
// slowly (band, measurements, the automatic axes' fields) follows the settled calculation.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "ui/controller_context.h"

namespace tlm {

class TTuningController : public QObject {
  Q_OBJECT
 public:
  // `selected` gives the place of the component to step (0: none), `commitFields` takes what
  // was typed into the fields over first, so that the step is calculated with it.
  TTuningController(const TControllerContext& context, std::function<int()> selected,
                    std::function<void()> commitFields, QObject* parent = nullptr);
  ~TTuningController() override;

  // Steps the selected component by `steps` series steps (or decades); run once the window
  // is idle again, together with the steps that come in meanwhile.
  void Step(int steps, bool decade);
  // A turn of the mouse wheel by `delta` (120 a notch); half notches wait for their other half.
  void Wheel(int delta, bool decade);
  // Esc: the ghost goes and the next step starts a gesture of its own; false without a ghost.
  bool Escape();
  // Full results before any other command: quick results replaced by a full calculation and
  // the calculation announced as settled; a failure is told in the status bar.
  void Settle();

  // The curves of `before` beneath those of a command's calculation until the next change,
  // as those from before a gesture.
  void HoldGhost(const TCalculationPtr& before);
  // The component at `place` was selected: until the first step the status bar says how to
  // tune it.
  void OfferHint(int place);

  bool HasGhost() const { return FGhost != nullptr; }
  // The calculation shown when the gesture began; null without a gesture.
  const TCalculationPtr& Ghost() const { return FGhost; }

  // A pause of the hand this long ends a run of steps.
  static constexpr std::chrono::milliseconds SettleDelay{250};

 signals:
  // The status bar's text: the change ("R1: 4.7k → 5.6k"), with why it failed; empty when
  // the gesture has ended with Esc or another change, which makes it old news.
  void StatusChanged(const QString& text);
  // The component at `place` has a new value (its row follows).
  void PartStepped(int place);
  // The ghost came or went.
  void GhostChanged();

 private:
  void ApplySteps();
  void EndGesture();
  void ShowFailure(const std::string& change, const std::string& message);

  TControllerContext FContext;
  std::function<int()> FSelected;
  std::function<void()> FCommitFields;
  int FSteps = 0;
  bool FDecade = false;
  bool FQueued = false;
  int FWheelRest = 0;
  // The gesture: component, value at its start, time of its last step.
  std::string FName;
  double FFrom = 0;
  TClock::TTime FLast{};
  TCalculationPtr FGhost;
  bool FStepping = false;     // the document's change is this step's own
  bool FStatusShown = false;  // the status bar names a step of this controller's
  bool FStepped = false;      // a step was made: the hint is known
  std::unique_ptr<TTimer> FSettle;
};

}  // namespace tlm
