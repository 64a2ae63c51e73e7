#include "persistence/circuit_document.h"

#include <algorithm>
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

void TCircuitDocument::TakeCalculation() {
  FSnapshot = TCalcSnapshot{FData.Scales, FData.Circuit.ONodeCount, FData.Circuit.VarCount};
  FCalcCircuit = FData.Circuit;
  FCalcFreq = FData.Scales.ScFreq;
}

bool TCircuitDocument::Recalculate(TCalcReporter& reporter) {
  ++FCalculations;
  TUnsolvedRecorder recorder(reporter);
  FQuick = false;
  MarkResultsMissing(*FResults);
  FCalculated = Calculate(FData.Circuit, FData.Scales, *FResults, recorder);
  if (FCalculated) {
    FSolved.assign(FData.Circuit.VarCount + 1, true);
    for (int v : recorder.Unsolved) {
      HideVariant(*FResults, v);
      if (v >= 0 && v < static_cast<int>(FSolved.size())) FSolved[v] = false;
    }
    TakeCalculation();
  }
  FResults->Calculated = FCalculated;
  Notify(deCalculated);
  return FCalculated;
}

bool TCircuitDocument::TryRecalculate(TCalcReporter& reporter) {
  ++FCalculations;
  const bool everySolved =
      std::find(FSolved.begin(), FSolved.end(), false) == FSolved.end() && !FSolved.empty();
  if (FCalculated && everySolved && FCalcFreq == FData.Scales.ScFreq &&
      OnlyFixedValueDiffers(FCalcCircuit, FData.Circuit))
    return TryRecalculateFixedValue(reporter);
  if (TryQuickStep()) return true;
  // The store of the step before is reused: a fresh one costs its pages on every step.
  std::unique_ptr<TResults> results = std::move(FSpare);
  if (!results) results = std::make_unique<TResults>();
  MarkResultsMissing(*results);
  TUnsolvedRecorder recorder(reporter);
  TCircuitData data = FData;
  const bool calculated = Calculate(data.Circuit, data.Scales, *results, recorder);
  const bool fixedSolved =
      std::find(recorder.Unsolved.begin(), recorder.Unsolved.end(), 0) == recorder.Unsolved.end();
  if (!calculated || !fixedSolved) {
    FSpare = std::move(results);
    return false;
  }
  FSolved.assign(data.Circuit.VarCount + 1, true);
  for (int v : recorder.Unsolved) {
    HideVariant(*results, v);
    if (v >= 0 && v < static_cast<int>(FSolved.size())) FSolved[v] = false;
  }
  FData.Circuit.VarCount = data.Circuit.VarCount;
  FData.Scales = data.Scales;
  results->Calculated = true;
  std::swap(FResults, results);
  FSpare = std::move(results);
  FCalculated = true;
  FQuick = false;
  TakeCalculation();
  Notify(deCalculated);
  return true;
}

// A step of one R, L or C alone from a calculation that solved every variant. The solutions
// kept for the component serve every later step on it, whatever the steps between them.
bool TCircuitDocument::TryQuickStep() {
  const bool everySolved =
      std::find(FSolved.begin(), FSolved.end(), false) == FSolved.end() && !FSolved.empty();
  if (!FCalculated || !everySolved || FCalcFreq != FData.Scales.ScFreq) return false;
  const TCircuit& now = FData.Circuit;
  int place = 0;
  for (int q = 1; q <= std::min<int>(now.PartCount, MaxParts) && q <= FCalcCircuit.PartCount; ++q) {
    if (FCalcCircuit.Parts[q].Value != now.Parts[q].Value) {
      place = q;
      break;
    }
  }
  if (place == 0 || !OnlyPartValueDiffers(FCalcCircuit, now, place)) return false;
  if (!FRankOne.Fits(now, FData.Scales.ScFreq) && !FRankOne.Prepare(FCalcCircuit, FCalcFreq, place))
    return false;
  std::unique_ptr<TResults> results = std::move(FSpare);
  if (!results) results = std::make_unique<TResults>();
  MarkResultsMissing(*results);
  TScales scales = FData.Scales;
  if (!FRankOne.Step(now, scales, *results)) {
    FSpare = std::move(results);
    return false;
  }
  FData.Circuit.VarCount = FCalcCircuit.VarCount;
  FData.Scales = scales;
  results->Calculated = true;
  std::swap(FResults, results);
  FSpare = std::move(results);
  FQuick = true;
  TakeCalculation();
  Notify(deCalculated);
  return true;
}

bool TCircuitDocument::SettleResults(TCalcReporter& reporter) {
  if (!QuickResults()) return true;
  return Recalculate(reporter);
}

// The variable values' curves stay; the fixed value's curves are kept aside, so that a step
// that fails leaves the results as they were.
bool TCircuitDocument::TryRecalculateFixedValue(TCalcReporter& reporter) {
  struct TFixedCurves {
    TFreqArr Freq;
    std::array<TFreqData, MaxOutNodes> Ampl, Phase, Real, Imag;
  };
  auto kept = std::make_unique<TFixedCurves>();
  kept->Freq = FResults->Freq;
  for (int k = 1; k <= MaxOutNodes; ++k) {
    kept->Ampl[k - 1] = FResults->Ampl[CurveIndex(0, k)];
    kept->Phase[k - 1] = FResults->Phase[CurveIndex(0, k)];
    kept->Real[k - 1] = FResults->Real[CurveIndex(0, k)];
    kept->Imag[k - 1] = FResults->Imag[CurveIndex(0, k)];
  }
  TUnsolvedRecorder recorder(reporter);
  TCircuitData data = FData;
  if (!CalculateFixedValue(data.Circuit, data.Scales, *FResults, recorder) ||
      !recorder.Unsolved.empty()) {
    FResults->Freq = kept->Freq;
    for (int k = 1; k <= MaxOutNodes; ++k) {
      FResults->Ampl[CurveIndex(0, k)] = kept->Ampl[k - 1];
      FResults->Phase[CurveIndex(0, k)] = kept->Phase[k - 1];
      FResults->Real[CurveIndex(0, k)] = kept->Real[k - 1];
      FResults->Imag[CurveIndex(0, k)] = kept->Imag[k - 1];
    }
    return false;
  }
  FData.Circuit.VarCount = data.Circuit.VarCount;
  FData.Scales = data.Scales;
  TakeCalculation();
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
