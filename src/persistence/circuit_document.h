#pragma once
// The open circuit: its data, its file name, whether it was changed since, the undo history
// and the recent-files list. Every change goes through one place, so that the circuit is
// marked as changed and every subscriber is told, always in the same way. Each change carries
// a name ("Edit R1") and the whole data before and after it, so that it can be undone later.
// The results of calculations are not kept here: TCalculator (calc/calculator.h) makes them.
#include <functional>
#include <optional>
#include <string>

#include "env/notifier.h"
#include "persistence/circuitfile.h"
#include "persistence/hlistbox.h"
#include "persistence/undo_history.h"

namespace tlm {

enum TDocumentEvent {
  deReplaced,  // New or a load: every control shows the data anew
  deChanged,   // a named change
  deFileName,  // SchName changed (a save under a new name)
  deModified,  // DataModified changed
  deRestored,  // an undo or redo step: Record tells what changed
};

struct TDocumentChange {
  TDocumentEvent Event = deChanged;
  std::string Name;  // of a named change or of the step undone or made again
  TChangeKind Kind = chCircuit;
  const TChangeRecord* Record = nullptr;  // deChanged and deRestored: the change made or passed
  bool Undone = false;                    // deRestored: Record->Before is in effect
};

class TCircuitDocument {
 public:
  TCircuitDocument() = default;
  TCircuitDocument(const TCircuitDocument&) = delete;
  TCircuitDocument& operator=(const TCircuitDocument&) = delete;

  const TCircuitData& Data() const { return FData; }
  const std::string& SchName() const { return FSchName; }
  // The name the window's title shows: the file, else where a new circuit was taken from.
  const std::string& TitleName() const { return FSchName.empty() ? FSource : FSchName; }
  bool DataModified() const { return FDataModified; }
  THistoryList& FileList() { return FFileList; }
  const THistoryList& FileList() const { return FFileList; }

  // Told of every change after it is made, in the order of subscription.
  using TListener = std::function<void(const TDocumentChange&)>;
  [[nodiscard]] TSubscription Subscribe(TListener listener) {
    return FListeners.Subscribe(std::move(listener));
  }

  // A named change: `edit` works on a copy, which replaces the data when it returns true.
  // chCircuit and chView set DataModified and go into the undo history when they change
  // something. Steps with the same non-empty merge key that follow each other quickly are
  // one entry of the history.
  bool Change(const std::string& name, TChangeKind kind,
              const std::function<bool(TCircuitData&)>& edit, const std::string& mergeKey = {});
  // The tolerance settings as the change "Tolerances" (chView); false, with nothing changed,
  // when they are the same.
  bool ChangeTolerances(const TToleranceSettings& settings);
  // The same with the new data as a whole.
  void Replace(const std::string& name, TChangeKind kind, TCircuitData data,
               const std::string& mergeKey = {});

  // The time by which quick steps are merged into one entry of the history; the steady
  // clock unless set.
  using TNow = std::function<TUndoHistory::TClock::time_point()>;
  void SetClock(TNow now) { FNow = std::move(now); }

  // What a calculation sets, taken over without counting as a change and without telling
  // anyone (the caller shows it): the count of variable values, and the limits of the axes
  // that are on automatic scaling both here and in `scales`.
  void SetCalculatedFields(std::int32_t varCount, const TScales& scales);

  // Undo and redo over the named changes since New or the last load. DataModified is false
  // exactly when they lead back to the saved state. False when there is nothing to undo or
  // redo.
  const TUndoHistory& History() const { return FHistory; }
  bool Undo();
  bool Redo();

  // A change the window holds itself (a typed field, an automatic scaling box).
  void SetModified();
  // The present state counts as saved.
  void ClearModified();

  // The empty circuit; no file name.
  void New();
  // A circuit from elsewhere (an imported netlist) as a new one: no file name, changed, and a
  // history of its own in which no state is the saved one. `source` names where it came from.
  void NewFrom(TCircuitData data, const std::string& source);
  // Reads the file. On success the data is replaced, SchName becomes the name, the circuit is
  // unchanged, and with addToRecent the name goes to the top of the recent-files list. On
  // failure nothing changes but the list: a missing file is removed from it. False with the
  // message.
  bool Load(const std::string& fileName, bool addToRecent, std::string& message);
  // Writes the file. On success SchName becomes the name and the circuit is unchanged; with
  // addToRecent the name goes to the top of the list. On failure nothing changes.
  bool Save(const std::string& fileName, bool addToRecent, std::string& message);
  // Whether saving under `fileName` would write over changes that another program made
  // since this document loaded or last saved that file (also reached by another name): the
  // file holds other bytes now. False for any other file, and when the file is gone.
  bool OverwritesChange(const std::string& fileName) const;

 private:
  void Notify(const TDocumentChange& change) const { FListeners.Notify(change); }
  void SetDataModified(bool modified);
  void Restore(const TChangeRecord& record, bool undone);

  TCircuitData FData;
  std::string FSchName;
  std::string FSource;               // of a circuit taken in by NewFrom
  std::optional<TFileStamp> FStamp;  // of SchName as last loaded or saved
  bool FDataModified = false;
  THistoryList FFileList;
  TNotifier<const TDocumentChange&> FListeners;
  TUndoHistory FHistory;
  TNow FNow;
};

// "Calculation of frequency responses <version> " and " [untitled]" or "[name]" (no folder).
std::string DocumentTitle(const std::string& schName, const std::string& verName);

}  // namespace tlm
