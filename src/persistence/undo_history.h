#pragma once
// The undo and redo history of the open circuit. The circuit data is small, so every entry
// keeps whole copies of it from before and after its change. A step that carries the merge
// key of the newest entry and follows it within a second extends that entry, so that a quick
// run of steps (a turned value, a typed width) is taken back as one.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "persistence/circuitfile.h"

namespace tlm {

// What a change touches.
enum TChangeKind {
  chCircuit,   // components, nodes, variable values: the results no longer fit the circuit
  chView,      // settings and fields taken over: the diagram is drawn anew, the results stay
  chControls,  // values read back from the window's fields: their own marks count
};

// One recorded change, with the data before and after it.
struct TChangeRecord {
  std::string Name;  // "Edit R1"
  TChangeKind Kind = chCircuit;
  TCircuitData Before;
  TCircuitData After;
  std::string MergeKey;  // empty: never merged
};

class TUndoHistory {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds MergeWindow{1000};
  // Older entries are dropped beyond this count.
  static constexpr std::size_t MaxEntries = 500;

  // No entries; the present state counts as saved.
  void Clear();
  // No entries, and no state reached from here is the one in a file.
  void ClearUnsaved();
  // A change that was made. The entries that could have been redone are dropped.
  void Record(TChangeRecord record, TClock::time_point now = TClock::now());

  bool CanUndo() const { return FPos > 0; }
  bool CanRedo() const { return FPos < FEntries.size(); }
  // The name of the change that Undo would take back or Redo make again; empty without one.
  std::string UndoName() const;
  std::string RedoName() const;
  // Steps back or forward: the entry passed, whose Before (undo) or After (redo) is the data
  // to restore; nullptr when there is nothing to do.
  const TChangeRecord* Undo();
  const TChangeRecord* Redo();

  // The present state is the one in the file.
  void MarkSaved();
  // Whether undo and redo have led back to the saved state.
  bool AtSavedState() const { return FSaved == static_cast<std::ptrdiff_t>(FPos); }
  std::size_t Count() const { return FEntries.size(); }

 private:
  struct TEntry {
    TChangeRecord Record;
    TClock::time_point Time;
  };
  std::vector<TEntry> FEntries;
  std::size_t FPos = 0;       // entries in effect
  std::ptrdiff_t FSaved = 0;  // FPos of the saved state; -1 when it cannot be reached
  bool FMayMerge = false;     // the newest entry was the last thing recorded
};

// The data without what a calculation sets, which is no change of the user's: the count of
// variable values, the limits of the axes on automatic scaling, the frequency axis's box (it
// has no effect), and the places behind the last component, which are no part of the circuit.
TCircuitData WithoutCalculatedFields(TCircuitData data);

// Whether two states of the circuit are the same for the user: equal but for what a
// calculation sets.
bool SameCircuitData(const TCircuitData& a, const TCircuitData& b);

}  // namespace tlm
