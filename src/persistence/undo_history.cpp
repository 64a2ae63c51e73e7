#include "persistence/undo_history.h"

namespace tlm {

namespace {

bool SamePart(const TPart& a, const TPart& b) {
  return a.Typ == b.Typ && a.Nr == b.Nr && a.KnP == b.KnP && a.KnN == b.KnN && a.KnO == b.KnO &&
         a.Desc == b.Desc && a.Value == b.Value && a.Freq == b.Freq;
}

bool SameScale(const TScale& a, const TScale& b) {
  if (a.Auto != b.Auto || a.Mode != b.Mode) return false;
  return a.Auto || (a.SBeg == b.SBeg && a.SEnd == b.SEnd);
}

bool SameScales(const TScales& a, const TScales& b) {
  // The frequency axis has no automatic limits.
  return a.ScFreq.Mode == b.ScFreq.Mode && a.ScFreq.SBeg == b.ScFreq.SBeg &&
         a.ScFreq.SEnd == b.ScFreq.SEnd && SameScale(a.ScAmpl, b.ScAmpl) &&
         SameScale(a.ScPhase, b.ScPhase) && SameScale(a.ScReal, b.ScReal) &&
         SameScale(a.ScImag, b.ScImag) && a.EqualScale == b.EqualScale;
}

bool SameLines(const TLineSettings& a, const TLineSettings& b) {
  return a.CvFixColors == b.CvFixColors && a.CvVarColors == b.CvVarColors &&
         a.CvFixStyle == b.CvFixStyle && a.CvVarStyle == b.CvVarStyle &&
         a.CvFixWidth == b.CvFixWidth && a.CvVarWidth == b.CvVarWidth;
}

bool SameCircuit(const TCircuit& a, const TCircuit& b) {
  if (a.Description != b.Description || a.PartCount != b.PartCount || a.InNode != b.InNode ||
      a.ONodeCount != b.ONodeCount || a.OutNodes != b.OutNodes || a.VarNdx != b.VarNdx ||
      a.VarValues != b.VarValues)
    return false;
  for (int i = 1; i <= a.PartCount && i <= MaxParts; ++i)
    if (!SamePart(a.Parts[i], b.Parts[i])) return false;
  return true;
}

}  // namespace

bool SameCircuitData(const TCircuitData& a, const TCircuitData& b) {
  return SameCircuit(a.Circuit, b.Circuit) && SameScales(a.Scales, b.Scales) &&
         SameLines(a.Lines, b.Lines) && a.Tolerances == b.Tolerances;
}

void TUndoHistory::Clear() {
  FEntries.clear();
  FPos = 0;
  FSaved = 0;
  FMayMerge = false;
}

void TUndoHistory::Record(TChangeRecord record, TClock::time_point now) {
  if (FPos < FEntries.size()) {
    if (FSaved > static_cast<std::ptrdiff_t>(FPos)) FSaved = -1;
    FEntries.resize(FPos);
  }
  if (FMayMerge && FPos > 0 && !record.MergeKey.empty() && !AtSavedState()) {
    TEntry& top = FEntries[FPos - 1];
    if (top.Record.MergeKey == record.MergeKey && now - top.Time <= MergeWindow) {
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
