#pragma once
// Values for a target in the window: a search of standard values for one to four resistors,
// inductors or capacitors around the calculation shown, run on a kept background thread
// while the dialog shows its best combinations so far, stopped by Esc, and the chosen
// combination applied as one change. The curves from before the first combination applied
// stay faintly beneath the new ones until Esc or any other change, as after a tuning gesture.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fit.h"
#include "analysis/measure_table.h"
#include "ui/controller_context.h"

namespace tlm {

// What the dialog asks for, kept by name so that the next opening starts with it while the
// components are still there.
struct TFitForm {
  std::vector<std::string> Parts;  // "R1", "C1"
  std::vector<TFitTarget> Targets;
  int Output = 1;
  int PerDecade = 24;
  double Decades = 1;
  friend bool operator==(const TFitForm&, const TFitForm&) = default;
};

class TFitController : public QObject {
  Q_OBJECT
 public:
  // The search itself: FitValues, or what a test puts in its place.
  using TSearch =
      std::function<TFitOutcome(const TCircuit&, const TScales&, const TFitRequest&,
                                std::vector<TFitResult>&, std::string&, const TFitControl&)>;

  // `selected` gives the place of the component selected in the window (0: none), which a
  // first opening ticks; `readFields` takes what was typed into the window's fields over
  // first (false, after its message, when a field cannot be read).
  TFitController(const TControllerContext& context, std::function<int()> selected,
                 std::function<bool()> readFields, QObject* parent = nullptr);
  ~TFitController() override;  // stops a search and waits for it

  // The command: the circuit is calculated first unless the calculation shown is of it, then
  // the dialog opens over it through the dialog service. A search still running when the
  // dialog closes is stopped.
  void Open();

  // ---- while the dialog is open ----
  // The calculation the search starts from: the one shown when the dialog opened, or after
  // the last combination applied; null outside the dialog.
  const TCalculation* Base() const { return FBase.get(); }
  // The places of the components that can be varied: resistors, inductors and capacitors.
  std::vector<int> VariableParts() const;
  // The heading of a quantity's column ("-3 dB above maximum (Hz)") and its unit.
  std::string QuantityName(int quantity) const;
  TQuantityUnit Unit(int quantity) const;
  // The quantity of the base's fixed value at `output`, in its column's unit; none where it
  // does not exist.
  std::optional<double> Present(int output, int quantity) const;
  // The form to start the dialog with, and the one to remember.
  const TFitForm& Form() const { return FForm; }
  void Remember(const TFitForm& form) { FForm = form; }
  // The request of a form: places from the names (0 for a name the circuit lacks).
  TFitRequest Request(const TFitForm& form) const;
  // Why the request cannot be searched from the base (translated), empty when it can.
  std::string Check(const TFitRequest& request) const;
  // The values of one component and the combinations of the request (0 while it is refused).
  std::size_t ValueCount(const TFitRequest& request, int place) const;
  std::int64_t Combinations(const TFitRequest& request) const;

  // Starts the search; a refused request (Check) is not started and its reason comes back.
  std::string Start(const TFitRequest& request);
  // Stops the running search and waits for it; what it found so far stays.
  void Cancel();
  bool Running() const { return FJob != nullptr; }
  std::int64_t Done() const { return FDone; }
  std::int64_t Total() const { return FTotal; }
  // The best combinations of the last search, so far while it runs, ordered by their error.
  const std::vector<TFitResult>& Results() const { return FResults; }
  // The request of Results.
  const TFitRequest& Searched() const { return FSearched; }
  // How the last search ended, and why it failed.
  std::optional<TFitOutcome> Outcome() const { return FOutcome; }
  const std::string& Message() const { return FMessage; }

  // Results()[index] into the circuit as one change named after its components, then
  // calculated; the base follows. False (nothing changed) for an index that is none or while
  // a search runs.
  bool Apply(std::size_t index);

  // The curves from before the first combination applied; null without.
  const TCalculationPtr& Ghost() const { return FGhost; }
  // Esc in the window: the ghost goes; false without one.
  bool Escape();

  // Tests put their own search in place of FitValues.
  void SetSearch(TSearch search) { FSearch = std::move(search); }

  // The best combinations kept.
  static constexpr int Top = 20;

 signals:
  // A search's progress, with the best combinations so far.
  void Progressed();
  // A search ended (Outcome), or was stopped.
  void Finished();
  // A combination was applied: the base, its present values and the component list follow.
  void Applied();
  // The value of the component at `place` changed (its row in the window follows).
  void PartChanged(int place);
  void GhostChanged();

 private:
  struct TJob;
  // The calculation to start from: the one shown when it is of the document's circuit and
  // amplitude axis, else a new one; null when the circuit cannot be calculated (reported).
  TCalculationPtr Calculation();
  void Progress(int serial, std::int64_t done, std::int64_t total,
                const std::vector<TFitResult>& best);
  void Complete(int serial);
  // The end of a search: its outcome and results taken over, Finished told.
  void Finish(std::unique_ptr<TJob> job);
  void DropGhost();

  TControllerContext FContext;
  std::function<int()> FSelected;
  std::function<bool()> FReadFields;
  TSearch FSearch;
  TFitForm FForm;
  TCalculationPtr FBase;
  TMeasureTable FTable;  // of FBase
  std::unique_ptr<TJob> FJob;
  int FSerial = 0;  // of the search in FJob
  std::int64_t FDone = 0;
  std::int64_t FTotal = 0;
  TFitRequest FSearched;
  std::vector<TFitResult> FResults;
  std::optional<TFitOutcome> FOutcome;
  std::string FMessage;
  TCalculationPtr FGhost;
  bool FApplying = false;  // the document's change is this controller's own
};

}  // namespace tlm
