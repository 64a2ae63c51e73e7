/*
 * Runs the search for component values that meet given targets and puts a chosen combination into
 * the document. Open fixes the calculation the search starts from and shows the dialog; Start
 * hands copies to a background job, whose reports are queued to the window's thread and end in
 * Complete, or in Cancel when stopped early. Both lead to Finish, which waits for the job and
 * settles outcome and results. Apply writes one result into the circuit and keeps the earlier
 * curves as a ghost until another change to the document drops them. FSerial tells the reports of
 * the running search from late ones.
 */
#include "ui/fit_controller.h"

#include <atomic>
#include <exception>
#include <utility>

#include "analysis/shared_work.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/guarded.h"
#include "ui/status_reporter.h"

namespace tlm {

namespace {

// The calculation's reports in error boxes, as Show gives them.
}  // namespace

struct TFitController::TJob {
  // Atomic because the window's thread sets it while the search's thread may be reading it.
  std::atomic<bool> Cancel{false};
  // Written by the search's thread, read on the window's once Work has ended.
  std::vector<TFitResult> Results;
  std::string Message;
  TFitOutcome Outcome = foFailed;
  // Declared last and so destroyed first, while the fields the search writes to still exist.
  std::unique_ptr<TBackgroundWork> Work;
};

TFitController::TFitController(const TControllerContext& context, std::function<int()> selected,
                               std::function<bool()> readFields, QObject* parent)
    : QObject(parent),
      FContext(context),
      FSelected(std::move(selected)),
      FReadFields(std::move(readFields)),
      FSearch(FitValues) {
  // Another document makes the remembered form meaningless as well, since it names components of
  // the old circuit.
  connect(&context.Events, &TDocumentEvents::Replaced, this, [this] {
    FForm = {};
    DropGhost();
  });
  // Fields read back unchanged (as every command does first) are no change.
  connect(&context.Events, &TDocumentEvents::Changed, this, [this](const TDocumentChange& change) {
    // Apply's own change must not drop the ghost that Apply is about to set or keep.
    if (FApplying ||
        (change.Record && SameCircuitData(change.Record->Before, change.Record->After)))
      return;
    DropGhost();
  });
}

TFitController::~TFitController() {
  // The flag goes up before the job is released, so that the search can stop early. Finish is left
  // out, so no signal leaves a half-destroyed object; Qt discards calls still queued for it.
  if (FJob) FJob->Cancel = true;
  FJob.reset();
}

TCalculationPtr TFitController::Calculation() {
  const TCircuitData& data = FContext.Document.Data();
  const TCalculationPtr& shown = FContext.Calculator.Current();
  // Targets are given in the unit of the amplitude axis, so it counts as well.
  if (shown && Describes(*shown, data.Circuit, data.Scales.ScFreq) &&
      shown->Scales.ScAmpl.Mode == data.Scales.ScAmpl.Mode)
    return shown;
  TBoxReporter reporter;
  if (FContext.Calculator.Calculate(reporter)) return FContext.Calculator.Current();
  // Shown only if the calculation failed without a report of its own, so that the user gets one
  // box and not two.
  if (!reporter.Reported) Dialogs().Error(kAppTitle, Tr("Error during data processing!"));
  return nullptr;
}

void TFitController::Open() {
  // Brings typed but not yet accepted values into the document first; if that fails, nothing is
  // opened.
  if (!FReadFields()) return;
  TCalculationPtr base = Calculation();
  if (!base) return;
  // Set before the test below, because VariableParts() reads FBase and gives an empty list without
  // it.
  FBase = std::move(base);
  if (VariableParts().empty()) {
    FBase.reset();
    Dialogs().Error(kAppTitle, Tr("The circuit has no resistor, inductor or capacitor whose "
                                  "value could be chosen."));
    return;
  }
  FTable = MeasurementsOf(*FBase, nullptr);
  // The form survives closing the dialog, so the selected component is proposed only when no parts
  // are remembered. Places count from 1, and ptOP parts have no value to search for.
  if (FForm.Parts.empty()) {
    const int selected = FSelected();
    const TCircuit& circuit = FBase->Circuit;
    if (selected >= 1 && selected <= circuit.PartCount && circuit.Parts[selected].Typ != ptOP)
      FForm.Parts.push_back(PartName(circuit.Parts[selected]));
  }
  FResults.clear();
  FOutcome.reset();
  FMessage.clear();
  FDone = FTotal = 0;
  // Cleans up on every way out of FindValues, an exception included. Cancel comes first, so that
  // listeners to Finished still find the base calculation.
  struct TEnd {
    TFitController& Fit;
    ~TEnd() {
      Fit.Cancel();
      Fit.FBase.reset();
      Fit.FTable = {};
    }
  } end{*this};
  Dialogs().FindValues(*this);
}

std::vector<int> TFitController::VariableParts() const {
  std::vector<int> places;
  if (!FBase) return places;
  const TCircuit& circuit = FBase->Circuit;
  for (int i = 1; i <= circuit.PartCount && i <= MaxParts; ++i)
    if (circuit.Parts[i].Typ != ptOP) places.push_back(i);
  return places;
}

std::string TFitController::QuantityName(int quantity) const {
  if (quantity < 0 || quantity >= static_cast<int>(FTable.Columns.size())) return {};
  return FTable.Columns[quantity].Header;
}

TQuantityUnit TFitController::Unit(int quantity) const {
  return QuantityUnit(quantity, FBase && FBase->Scales.ScAmpl.Mode == scdB);
}

// Reads the unvaried circuit (variant 0) from the table. An unknown output or a quantity outside
// the row gives nothing instead of a number.
std::optional<double> TFitController::Present(int output, int quantity) const {
  for (const TMeasureRow& row : FTable.Rows)
    if (row.Output == output && row.Variant == 0 && quantity >= 0 &&
        quantity < static_cast<int>(row.Cells.size()))
      return row.Cells[quantity];
  return std::nullopt;
}

TFitRequest TFitController::Request(const TFitForm& form) const {
  TFitRequest request;
  for (const std::string& name : form.Parts) {
    int place = 0;
    if (FBase)
      for (int i : VariableParts())
        if (PartName(FBase->Circuit.Parts[i]) == name) place = i;
    // A name no longer in the circuit is entered as place 0, which is no component as places count
    // from 1. It is not skipped, so Places stays in step with the form's parts.
    request.Places.push_back(place);
  }
  request.Targets = form.Targets;
  request.Output = form.Output;
  request.PerDecade = form.PerDecade;
  request.Decades = form.Decades;
  request.Top = Top;
  return request;
}

std::string TFitController::Check(const TFitRequest& request) const {
  if (!FBase) return Tr("Error during data processing!");
  return CheckFitRequest(FBase->Circuit, FBase->Scales, request);
}

std::size_t TFitController::ValueCount(const TFitRequest& request, int place) const {
  return FBase ? FitCandidates(FBase->Circuit, place, request).size() : 0;
}

std::int64_t TFitController::Combinations(const TFitRequest& request) const {
  return FBase ? FitCombinations(FBase->Circuit, request) : 0;
}

std::string TFitController::Start(const TFitRequest& request) {
  // At most one search runs: the previous one is stopped and waited for, even if the new request
  // is then refused.
  Cancel();
  std::string message = Check(request);
  if (!message.empty()) return message;
  // If search 4 is cancelled the serial becomes 5 and the next search gets 6, so a report still
  // queued with 4 matches neither.
  const int serial = ++FSerial;
  // Apply needs the request that produced the results, whatever the form says by then.
  FSearched = request;
  FResults.clear();
  FOutcome.reset();
  FMessage.clear();
  FDone = 0;
  FTotal = Combinations(request);
  auto job = std::make_unique<TJob>();
  // Stays valid when the unique_ptr is moved into FJob below, since the job itself does not move.
  TJob* const running = job.get();
  // The search works on its own copies; what it reports comes to the window's thread, where
  // a search stopped meanwhile is no longer the serial.
  TFitControl control;
  control.Cancel = &running->Cancel;
  control.Progress = [this, serial](std::int64_t done, std::int64_t total,
                                    const std::vector<TFitResult>& best) {
    // Called on the search's thread; the queued call carries a copy of the list, so the search can
    // go on changing its own.
    QMetaObject::invokeMethod(
        this, [this, serial, done, total, best] { Progress(serial, done, total, best); },
        Qt::QueuedConnection);
  };
  const auto end = [this, serial] {
    QMetaObject::invokeMethod(
        this, [this, serial] { GuardedCall([&] { Complete(serial); }); }, Qt::QueuedConnection);
  };
  running->Work = std::make_unique<TBackgroundWork>([running, end, control, search = FSearch,
                                                     circuit = FBase->Circuit,
                                                     scales = FBase->Scales, request] {
    try {
      running->Outcome =
          search(circuit, scales, request, running->Results, running->Message, control);
    } catch (...) {
      // Complete has to be queued on failure too, or the search would seem to run on. The
      // exception passes on to the background work, and Finish takes it from Wait().
      end();
      throw;
    }
    end();
  });
  // Even if the search has already ended, its queued Complete runs only when this thread returns
  // to its event loop, and so finds FJob set.
  FJob = std::move(job);
  return {};
}

void TFitController::Progress(int serial, std::int64_t done, std::int64_t total,
                              const std::vector<TFitResult>& best) {
  if (!FJob || serial != FSerial) return;
  FDone = done;
  FTotal = total;
  FResults = best;
  emit Progressed();
}

void TFitController::Complete(int serial) {
  if (!FJob || serial != FSerial) return;
  // Moving the job out empties FJob before Finished is emitted, so a listener may call Apply or
  // Start at once.
  Finish(std::move(FJob));
}

void TFitController::Cancel() {
  if (!FJob) return;
  ++FSerial;  // what the search still reports is of no use now
  FJob->Cancel = true;
  Finish(std::move(FJob));
}

void TFitController::Finish(std::unique_ptr<TJob> job) {
  std::exception_ptr fault;
  try {
    // After this the search's thread no longer writes, so the job's plain fields can be read
    // without a lock.
    job->Work->Wait();
  } catch (...) {
    fault = std::current_exception();
    job->Outcome = foFailed;
  }
  // Only a search that ran to its end (perhaps just before it was stopped) replaces what was
  // found so far.
  FOutcome = job->Outcome == foDone || !job->Cancel ? job->Outcome : foCancelled;
  // Otherwise the list that Progress last delivered stays, so a stopped search still offers its
  // best finds. A search that completed just as it was stopped has foDone and counts as finished.
  if (job->Outcome == foDone) {
    FResults = std::move(job->Results);
    FDone = FTotal;
  }
  if (job->Outcome == foFailed) FMessage = job->Message;
  emit Finished();
  // Thrown only after the state is settled and the signal sent, so the dialog does not go on
  // waiting for a failed search.
  if (fault) std::rethrow_exception(fault);
}

bool TFitController::Apply(std::size_t index) {
  // Refused while a search runs, as its reports may replace the list that the index refers to.
  if (FJob || !FBase || index >= FResults.size()) return false;
  const TFitResult result = FResults[index];
  const TFitRequest& request = FSearched;
  const TCircuit& searched = FBase->Circuit;
  std::string names;
  for (int place : request.Places)
    names += (names.empty() ? "" : ", ") + PartName(searched.Parts[place]);
  // The curves before the first combination stay beneath while the user tries others.
  const TCalculationPtr before = FGhost ? FGhost : FContext.Calculator.Current();
  FApplying = true;
  const bool changed = FContext.Document.Change(
      FormatText(Tr("Values %1"), {names}), chCircuit, [&](TCircuitData& d) {
        // Values run parallel to Places: with the places 3 and 1, the first value goes to part 3
        // and the second to part 1. A name that differs from the searched circuit gives up the
        // change.
        for (std::size_t j = 0; j < request.Places.size(); ++j) {
          TPart& part = d.Circuit.Parts[request.Places[j]];
          // The search's components, else the change would go elsewhere.
          if (PartName(part) != PartName(searched.Parts[request.Places[j]])) return false;
          part.Value = result.Values[j];
        }
        return true;
      });
  FApplying = false;
  if (!changed) return false;
  for (int place : request.Places) emit PartChanged(place);
  // Set only once the change has been made, so a refused one leaves the ghost as it was.
  FGhost = before;
  TBoxReporter reporter;
  if (FContext.Calculator.Calculate(reporter)) {
    // The new circuit becomes the base, so Present() shows its values and a further result can be
    // applied from the same list. If the calculation fails, the old base and table stay.
    FBase = FContext.Calculator.Current();
    FTable = MeasurementsOf(*FBase, nullptr);
  } else if (!reporter.Reported) {
    Dialogs().Error(kAppTitle, Tr("Error during data processing!"));
  }
  emit GhostChanged();
  emit Applied();
  return true;
}

void TFitController::DropGhost() {
  // Without a ghost there is no signal, so changes to the document cause no needless redrawing
  // here.
  if (!FGhost) return;
  FGhost.reset();
  emit GhostChanged();
}

bool TFitController::Escape() {
  // False tells the caller that there was nothing to remove and the key is free for another use.
  if (!FGhost) return false;
  DropGhost();
  return true;
}

}  // namespace tlm
