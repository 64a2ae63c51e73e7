#pragma once
// The open circuit: its data, the results of its last calculation, its file name, the
// recent-files list and the two flags that steer the window. Every change goes through one
// place, so that the circuit is marked as changed, stale results are dropped and the view is
// told, always in the same way. Each change carries a name ("Edit R1") and the whole data
// before and after it, so that it can be undone later.
#include <functional>
#include <memory>
#include <string>

#include "analysis/sweep.h"
#include "persistence/circuitfile.h"
#include "persistence/hlistbox.h"
#include "persistence/undo_history.h"

namespace tlm {

enum TDocumentEvent {
  deReplaced,    // New or a load: every control shows the data anew
  deChanged,     // a named change
  deCalculated,  // a calculation ended (Calculated tells how)
  deFileName,    // SchName changed (a save under a new name)
  deModified,    // DataModified changed
  deRestored,    // an undo or redo step: Record tells what changed
};

struct TDocumentChange {
  TDocumentEvent Event = deChanged;
  std::string Name;  // of a named change
  TChangeKind Kind = chCircuit;
  const TChangeRecord* Record = nullptr;  // deRestored: the entry passed
  bool Undone = false;                    // deRestored: Record->Before is in effect
};

// What the diagram draws from: the scales and counts of the last successful calculation.
struct TCalcSnapshot {
  TScales Scales;
  int ONodeCount = 1;
  int VarCount = 0;
};

class TCircuitDocument {
 public:
  TCircuitDocument();
  TCircuitDocument(const TCircuitDocument&) = delete;
  TCircuitDocument& operator=(const TCircuitDocument&) = delete;

  const TCircuitData& Data() const { return FData; }
  const std::string& SchName() const { return FSchName; }
  bool Calculated() const { return FCalculated; }
  bool DataModified() const { return FDataModified; }
  const TResults& Results() const { return *FResults; }
  const TCalcSnapshot& LastCalculation() const { return FSnapshot; }
  // The variants the last calculation solved (for measurements and the group delay).
  const TSolvedVariants& Solved() const { return FSolved; }
  THistoryList& FileList() { return FFileList; }
  const THistoryList& FileList() const { return FFileList; }

  using TListener = std::function<void(const TDocumentChange&)>;
  void SetListener(TListener listener) { FListener = std::move(listener); }
  // Called with every named change after it is made (the place for an undo stack).
  using TRecorder = std::function<void(const TChangeRecord&)>;
  void SetRecorder(TRecorder recorder) { FRecorder = std::move(recorder); }

  // A named change: `edit` works on a copy, which replaces the data when it returns true.
  // chCircuit and chView set DataModified and go into the undo history when they change
  // something; chCircuit drops Calculated. Steps with the same non-empty merge key that
  // follow each other quickly are one entry of the history.
  bool Change(const std::string& name, TChangeKind kind,
              const std::function<bool(TCircuitData&)>& edit, const std::string& mergeKey = {});
  // The tolerance settings as the change "Tolerances" (chView: the nominal results stay);
  // false, with nothing changed, when they are the same.
  bool ChangeTolerances(const TToleranceSettings& settings);
  // The same with the new data as a whole.
  void Replace(const std::string& name, TChangeKind kind, TCircuitData data,
               const std::string& mergeKey = {});

  // Undo and redo over the named changes since New or the last load. DataModified is false
  // exactly when they lead back to the saved state; a step of kind chCircuit drops
  // Calculated. False when there is nothing to undo or redo.
  const TUndoHistory& History() const { return FHistory; }
  bool Undo();
  bool Redo();

  // A change the window holds itself (a typed field, an automatic scaling box).
  void SetModified();
  // The present state counts as saved.
  void ClearModified();

  // The empty circuit; no file name.
  void New();
  // Reads the file. On success the data is replaced, SchName becomes the name, the circuit is
  // unchanged and not calculated, and with addToRecent the name goes to the top of the
  // recent-files list. On failure nothing changes but the list: a missing file is removed from
  // it. False with the message.
  bool Load(const std::string& fileName, bool addToRecent, std::string& message);
  // Writes the file. On success SchName becomes the name and the circuit is unchanged; with
  // addToRecent the name goes to the top of the list. On failure nothing changes.
  bool Save(const std::string& fileName, bool addToRecent, std::string& message);
  // Calculates the circuit; the automatic axis limits are taken over. Variants that could not
  // be solved are not drawn. Calculated tells the result.
  bool Recalculate(TCalcReporter& reporter);
  // The calculation of a quick step (a turned value): the new results are taken over only
  // when the calculation went through and the fixed value was solved; otherwise the previous
  // results stay as they were and false is returned, the reports went to `reporter`. When
  // only the variable component's own value changed since the last calculation, and that
  // solved every variant, only the fixed value is calculated anew: the outcome is the same.
  bool TryRecalculate(TCalcReporter& reporter);
  // Calculations run so far (Recalculate and TryRecalculate), whatever their outcome.
  int CalculationCount() const { return FCalculations; }
  // The results are no longer shown (a Show that failed before its calculation).
  void DropResults();
  // The automatic axis limits of the last calculation worked out again, with its tolerance
  // band (which arrives after the calculation) or, without one, from the curves alone. Only
  // axes on automatic scaling both now and in that calculation change; the listener is not
  // told, the caller shows the new limits.
  void FitAutoLimits(const TToleranceBand* band);

 private:
  void Notify(TDocumentEvent event, const std::string& name = {}, TChangeKind kind = chCircuit);
  void SetDataModified(bool modified);
  void Restore(const TChangeRecord& record, bool undone);
  bool TryRecalculateFixedValue(TCalcReporter& reporter);
  void TakeCalculation();

  TCircuitData FData;
  std::unique_ptr<TResults> FResults;
  std::unique_ptr<TResults> FSpare;  // the store a quick step calculates into
  TCalcSnapshot FSnapshot;
  TSolvedVariants FSolved;
  TCircuit FCalcCircuit;  // as the last successful calculation saw it
  TScale FCalcFreq;
  int FCalculations = 0;
  std::string FSchName;
  bool FCalculated = false;
  bool FDataModified = false;
  THistoryList FFileList;
  TListener FListener;
  TRecorder FRecorder;
  TUndoHistory FHistory;
};

// "Calculation of frequency responses <version> " and " [unknown]" or "[name]" (no folder).
std::string DocumentTitle(const std::string& schName, const std::string& verName);

}  // namespace tlm
