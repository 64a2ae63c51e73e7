#include "persistence/circuit_document.h"

#include <filesystem>
#include <vector>

#include "analysis/band_limits.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

// Passes every report on and remembers the variants that could not be solved.
class TUnsolvedRecorder : public TCalcReporter {
 public:
  explicit TUnsolvedRecorder(TCalcReporter& next) : FNext(next) {}
  void Report(TCalcReportKind kind, const std::string& message) override {
    FNext.Report(kind, message);
  }
  void ReportUnsolvable(int variant, const std::string& message) override {
    Unsolved.push_back(variant);
    FNext.ReportUnsolvable(variant, message);
  }
  std::vector<int> Unsolved;

 private:
  TCalcReporter& FNext;
};

}  // namespace

TCircuitDocument::TCircuitDocument() : FResults(std::make_unique<TResults>()) {
  MarkResultsMissing(*FResults);
}

void TCircuitDocument::Notify(TDocumentEvent event, const std::string& name, TChangeKind kind) {
  if (FListener) FListener(TDocumentChange{event, name, kind});
}

void TCircuitDocument::SetDataModified(bool modified) {
  if (FDataModified == modified) return;
  FDataModified = modified;
  Notify(deModified);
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
  TChangeRecord record{name, kind, FData, data, mergeKey};
  const bool recorded = kind != chControls && !SameCircuitData(FData, data);
  FData = std::move(data);
  if (kind == chCircuit) FCalculated = false;
  if (recorded) FHistory.Record(record);
  if (kind != chControls) SetDataModified(true);
  if (FRecorder && kind != chControls) FRecorder(record);
  Notify(deChanged, name, kind);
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
  if (record.Kind == chCircuit) FCalculated = false;
  SetDataModified(!FHistory.AtSavedState());
  if (FListener) FListener(TDocumentChange{deRestored, record.Name, record.Kind, &record, undone});
}

void TCircuitDocument::SetModified() { SetDataModified(true); }

void TCircuitDocument::ClearModified() {
  FHistory.MarkSaved();
  SetDataModified(false);
}

void TCircuitDocument::New() {
  FData = TCircuitData{};
  FSchName.clear();
  FCalculated = false;
  FDataModified = false;
  FHistory.Clear();
  Notify(deReplaced);
}

bool TCircuitDocument::Load(const std::string& fileName, bool addToRecent, std::string& message) {
  TCircuitData data;
  bool notFound = false;
  if (!LoadCircuit(fileName, data, message, &notFound)) {
    if (notFound) {
      FFileList.RemString(fileName);
      FFileList.SelectMenuItem(FSchName);
    }
    return false;
  }
  FData = std::move(data);
  FSchName = fileName;
  FCalculated = false;
  FDataModified = false;
  FHistory.Clear();
  if (addToRecent) FFileList.AddString(fileName);
  FFileList.SelectMenuItem(fileName);
  Notify(deReplaced);
  return true;
}

bool TCircuitDocument::Save(const std::string& fileName, bool addToRecent, std::string& message) {
  if (!SaveCircuit(fileName, FData, message)) return false;
  const bool renamed = fileName != FSchName;
  FSchName = fileName;
  if (addToRecent) FFileList.AddString(fileName);
  FFileList.SelectMenuItem(fileName);
  FHistory.MarkSaved();
  SetDataModified(false);
  if (renamed) Notify(deFileName);
  return true;
}

bool TCircuitDocument::Recalculate(TCalcReporter& reporter) {
  TUnsolvedRecorder recorder(reporter);
  MarkResultsMissing(*FResults);
  FCalculated = Calculate(FData.Circuit, FData.Scales, *FResults, recorder);
  if (FCalculated) {
    FSolved.assign(FData.Circuit.VarCount + 1, true);
    for (int v : recorder.Unsolved) {
      HideVariant(*FResults, v);
      if (v >= 0 && v < static_cast<int>(FSolved.size())) FSolved[v] = false;
    }
    FSnapshot = TCalcSnapshot{FData.Scales, FData.Circuit.ONodeCount, FData.Circuit.VarCount};
  }
  FResults->Calculated = FCalculated;
  Notify(deCalculated);
  return FCalculated;
}

bool TCircuitDocument::TryRecalculate(TCalcReporter& reporter) {
  auto results = std::make_unique<TResults>();
  MarkResultsMissing(*results);
  TUnsolvedRecorder recorder(reporter);
  TCircuitData data = FData;
  if (!Calculate(data.Circuit, data.Scales, *results, recorder)) return false;
  for (int v : recorder.Unsolved)
    if (v == 0) return false;
  for (int v : recorder.Unsolved) HideVariant(*results, v);
  FData.Circuit.VarCount = data.Circuit.VarCount;
  FData.Scales = data.Scales;
  results->Calculated = true;
  FResults = std::move(results);
  FCalculated = true;
  FSnapshot = TCalcSnapshot{FData.Scales, FData.Circuit.ONodeCount, FData.Circuit.VarCount};
  Notify(deCalculated);
  return true;
}

void TCircuitDocument::DropResults() {
  FCalculated = false;
  FResults->Calculated = false;
  Notify(deCalculated);
}

void TCircuitDocument::FitAutoLimits(const TToleranceBand* band) {
  if (!FCalculated) return;
  TScales data = FData.Scales;
  TScales drawn = FSnapshot.Scales;
  for (TScales* scales : {&data, &drawn})
    AutoRangeWithBand(*scales, *FResults, FSnapshot.VarCount, FSnapshot.ONodeCount, band);
  for (TScale TScales::*axis :
       {&TScales::ScAmpl, &TScales::ScPhase, &TScales::ScReal, &TScales::ScImag}) {
    if (!(FData.Scales.*axis).Auto || !(FSnapshot.Scales.*axis).Auto) continue;
    FData.Scales.*axis = data.*axis;
    FSnapshot.Scales.*axis = drawn.*axis;
  }
}

std::string DocumentTitle(const std::string& schName, const std::string& verName) {
  std::string title = SafeFormat(Tr("Calculation of frequency responses %s "), {verName});
  if (schName.empty()) return title + Tr(" [unknown]");
  return title + "[" + std::filesystem::path(schName).filename().string() + "]";
}

}  // namespace tlm
