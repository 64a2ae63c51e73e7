/*
 * Keeps the changes in one list that FPos divides: entries before it can be undone, those from it
 * on redone. FSaved counts on the same scale, so dropping entries must keep it in step. Undoing,
 * redoing and marking a save each end merging.
 */
#include "persistence/undo_history.h"

#include <algorithm>

namespace tlm {

TCircuitData WithoutCalculatedFields(TCircuitData data) {
  data.Circuit.VarCount = 0;
  for (TScale TScales::*axis : AutoScaledAxes) {
    TScale& scale = data.Scales.*axis;
    // Limits set by hand stay and still count as a difference.
    if (scale.Auto) scale.SBeg = scale.SEnd = 0;
  }
  data.Scales.ScFreq.Auto = true;
  // Parts are numbered from 1; a negative count is treated as 0.
  for (int i = std::max(data.Circuit.PartCount, 0) + 1; i <= MaxParts; ++i)
    data.Circuit.Parts[i] = TPart{};
  return data;
}

bool SameCircuitData(const TCircuitData& a, const TCircuitData& b) {
  return WithoutCalculatedFields(a) == WithoutCalculatedFields(b);
}

void TUndoHistory::Clear() {
  FEntries.clear();
  FPos = 0;
  FSaved = 0;
  FMayMerge = false;
}

void TUndoHistory::ClearUnsaved() {
  Clear();
  FSaved = -1;
}

void TUndoHistory::Record(TChangeRecord record, TClock::time_point now) {
  if (FPos < FEntries.size()) {
    // The saved state lay among the entries now dropped: saved at 5, undone to 3, it is out of
    // reach.
    if (FSaved > static_cast<std::ptrdiff_t>(FPos)) FSaved = -1;
    FEntries.resize(FPos);
  }
  if (FMayMerge && FPos > 0 && !record.MergeKey.empty() && !AtSavedState()) {
    TEntry& top = FEntries[FPos - 1];
    if (top.Record.MergeKey == record.MergeKey && now - top.Time <= MergeWindow) {
      // Before stays as it was, so one undo takes back the whole run.
      top.Record.After = std::move(record.After);
      top.Record.Name = std::move(record.Name);
      top.Time = now;
      return;
    }
  }
  FEntries.push_back(TEntry{std::move(record), now});
  ++FPos;
  FMayMerge = true;
  if (FEntries.size() > MaxEntries) {
    FEntries.erase(FEntries.begin());
    --FPos;
    // Positions shift down by one, 10 becoming 9; a saved state at 0 is lost with the oldest
    // entry.
    FSaved = FSaved > 0 ? FSaved - 1 : -1;
  }
}

std::string TUndoHistory::UndoName() const {
  return CanUndo() ? FEntries[FPos - 1].Record.Name : std::string();
}

std::string TUndoHistory::RedoName() const {
  return CanRedo() ? FEntries[FPos].Record.Name : std::string();
}

const TChangeRecord* TUndoHistory::Undo() {
  if (!CanUndo()) return nullptr;
  FMayMerge = false;
  return &FEntries[--FPos].Record;
}

const TChangeRecord* TUndoHistory::Redo() {
  if (!CanRedo()) return nullptr;
  FMayMerge = false;
  return &FEntries[FPos++].Record;
}

void TUndoHistory::MarkSaved() {
  FSaved = static_cast<std::ptrdiff_t>(FPos);
  FMayMerge = false;
}

}  // namespace tlm
