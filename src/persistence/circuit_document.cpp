/*
 * Keeps one open circuit in step with its modified flag, undo history, file name and subscribers.
 * Edits run from Change, on a copy, through Replace, which swaps the data in, records the step and
 * notifies; undo and redo come back through Restore. New, NewFrom and Load exchange the whole
 * circuit and start the history afresh. Subscribers are told after the state is set, so they can
 * read the document from their callback.
 */
#include "persistence/circuit_document.h"

#include <filesystem>

#include "env/outputfile.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

TDocumentChange EventOnly(TDocumentEvent event) {
  TDocumentChange change;
  change.Event = event;
  return change;
}

}  // namespace

// Tells subscribers of real transitions only. New, NewFrom and Load set the flag directly, so a
// subscriber that shows it must also refresh on deReplaced.
void TCircuitDocument::SetDataModified(bool modified) {
  if (FDataModified == modified) return;
  FDataModified = modified;
  Notify(EventOnly(deModified));
}

bool TCircuitDocument::Change(const std::string& name, TChangeKind kind,
                              const std::function<bool(TCircuitData&)>& edit,
                              const std::string& mergeKey) {
  TCircuitData data = FData;
  if (!edit(data)) return false;
  Replace(name, kind, std::move(data), mergeKey);
  return true;
}

bool TCircuitDocument::ChangeTolerances(const TToleranceSettings& settings) {
  return Change(Tr("Tolerances"), chView, [&](TCircuitData& d) {
    if (d.Tolerances == settings) return false;
    d.Tolerances = settings;
    return true;
  });
}

void TCircuitDocument::Replace(const std::string& name, TChangeKind kind, TCircuitData data,
                               const std::string& mergeKey) {
  // Copies both states before FData is overwritten. The record is local, so a subscriber must not
  // keep the pointer after its call.
  TChangeRecord record{name, kind, FData, data, mergeKey};
  const bool recorded = kind != chControls && !SameCircuitData(FData, data);
  FData = std::move(data);
  if (recorded) FHistory.Record(record, FNow ? FNow() : TUndoHistory::TClock::now());
  if (kind != chControls) SetDataModified(true);
  Notify(TDocumentChange{deChanged, name, kind, &record, false});
}

void TCircuitDocument::SetCalculatedFields(std::int32_t varCount, const TScales& scales) {
  FData.Circuit.VarCount = varCount;
  for (TScale TScales::*axis : AutoScaledAxes) {
    TScale& mine = FData.Scales.*axis;
    const TScale& calculated = scales.*axis;
    // Limits are taken over where both sides scale automatically; an axis fixed here at 10 ...
    // 1000 keeps those limits.
    if (!mine.Auto || !calculated.Auto) continue;
    mine.SBeg = calculated.SBeg;
    mine.SEnd = calculated.SEnd;
  }
}

bool TCircuitDocument::Undo() {
  const TChangeRecord* record = FHistory.Undo();
  if (!record) return false;
  Restore(*record, true);
  return true;
}

bool TCircuitDocument::Redo() {
  const TChangeRecord* record = FHistory.Redo();
  if (!record) return false;
  Restore(*record, false);
  return true;
}

void TCircuitDocument::Restore(const TChangeRecord& record, bool undone) {
  FData = undone ? record.Before : record.After;
  // The flag can go either way: after an edit and a save, undoing the edit leaves the saved state
  // and sets it.
  SetDataModified(!FHistory.AtSavedState());
  Notify(TDocumentChange{deRestored, record.Name, record.Kind, &record, undone});
}

void TCircuitDocument::SetModified() { SetDataModified(true); }

void TCircuitDocument::ClearModified() {
  // Marked first, so that a subscriber told of the flag finds the history agreeing with it.
  FHistory.MarkSaved();
  SetDataModified(false);
}

void TCircuitDocument::New() {
  FData = TCircuitData{};
  FSchName.clear();
  FSource.clear();
  FStamp.reset();
  FDataModified = false;
  FHistory.Clear();
  Notify(EventOnly(deReplaced));
}

void TCircuitDocument::NewFrom(TCircuitData data, const std::string& source) {
  FData = std::move(data);
  FSchName.clear();
  FSource = source;
  FStamp.reset();
  FDataModified = true;
  // Unlike Clear, this leaves no saved state, so undoing back to the start does not reset the
  // flag.
  FHistory.ClearUnsaved();
  Notify(EventOnly(deReplaced));
}

bool TCircuitDocument::Load(const std::string& fileName, bool addToRecent, std::string& message) {
  TCircuitData data;
  bool notFound = false;
  std::optional<TFileStamp> stamp;
  // Reads into locals, so a refused file leaves the open circuit, its name and its stamp as they
  // were.
  if (!LoadCircuit(fileName, data, message, &notFound, &stamp)) {
    if (notFound) {
      FFileList.RemString(fileName);
      FFileList.SelectMenuItem(FSchName);
    }
    return false;
  }
  FData = std::move(data);
  FSchName = fileName;
  FSource.clear();
  FStamp = std::move(stamp);
  FDataModified = false;
  FHistory.Clear();
  if (addToRecent) FFileList.AddString(fileName);
  FFileList.SelectMenuItem(fileName);
  Notify(EventOnly(deReplaced));
  return true;
}

bool TCircuitDocument::Save(const std::string& fileName, bool addToRecent, std::string& message) {
  std::optional<TFileStamp> stamp;
  if (!SaveCircuit(fileName, FData, message, &stamp)) return false;
  // Compared before FSchName takes the new name, else deFileName would not be sent.
  const bool renamed = fileName != FSchName;
  FSchName = fileName;
  FSource.clear();
  FStamp = std::move(stamp);
  if (addToRecent) FFileList.AddString(fileName);
  FFileList.SelectMenuItem(fileName);
  FHistory.MarkSaved();
  SetDataModified(false);
  if (renamed) Notify(EventOnly(deFileName));
  return true;
}

bool TCircuitDocument::OverwritesChange(const std::string& fileName) const {
  // A document without a stamp, such as a new or imported one, has nothing to compare. Ask before
  // Save, which replaces the stamp.
  if (!FStamp || (fileName != FSchName && !IsSameFile(fileName, FSchName))) return false;
  return ChangedSinceStamp(FSchName, *FStamp);
}

std::string DocumentTitle(const std::string& schName, const std::string& verName) {
  std::string title = SafeFormat(Tr("Calculation of frequency responses %s "), {verName});
  if (schName.empty()) return title + Tr(" [untitled]");
  return title + "[" + std::filesystem::path(schName).filename().string() + "]";
}

}  // namespace tlm
