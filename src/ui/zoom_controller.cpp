/*
 * Zooms, pans and resets the diagram's axes as document changes. Each action applies itself to a
 * copy of the document's scales, has Show check them and rescale the diagram, and stores them
 * through Change only if that worked; otherwise StatusChanged carries the reason. A pan is drawn
 * as it moves but stored once, by EndPan. The frequency axis from before the first zoom is
 * remembered for Reset until the document is replaced.
 */
#include "ui/zoom_controller.h"

#include <algorithm>

#include "analysis/scale_check.h"
#include "env/translate.h"
#include "ui/guarded.h"
#include "ui/qtext.h"
#include "ui/status_reporter.h"

namespace tlm {

namespace {

// These names also identify a restored change in the constructor's handler, so changes must be
// stored under exactly these texts.
std::string ZoomName() { return Tr("Zoom"); }
std::string PanName() { return Tr("Pan"); }
std::string ResetName() { return Tr("Reset zoom"); }

// Equal but for the limits that a calculation sets on automatic axes.
bool SameAxes(const TScales& a, const TScales& b) {
  TCircuitData x, y;
  x.Scales = a;
  y.Scales = b;
  return SameCircuitData(x, y);
}

}  // namespace

TZoomController::TZoomController(const TControllerContext& context,
                                 std::function<void()> commitFields, QObject* parent)
    : QObject(parent), FContext(context), FCommitFields(std::move(commitFields)) {
  connect(&context.Events, &TDocumentEvents::Replaced, this, [this] {
    FFreqBase.reset();
    FZoomedFreq.clear();
    FPan.reset();
    FPendingPan.reset();
  });
  // An undone or redone zoom is shown as the zoom was.
  connect(&context.Events, &TDocumentEvents::Changed, this, [this](const TDocumentChange& change) {
    if (change.Event != deRestored || !FContext.Calculator.Calculated()) return;
    if (change.Name != ZoomName() && change.Name != PanName() && change.Name != ResetName()) return;
    Show(FContext.Document.Data().Scales);
  });
}

bool TZoomController::Show(const TScales& scales) {
  if (const TScaleProblem problem = CheckScales(scales); problem.Field != sfNone) {
    emit StatusChanged(Q(problem.Message));
    return false;
  }
  TStatusReporter reporter;
  if (!FContext.Calculator.Rescale(scales, reporter)) {
    emit StatusChanged(Q(reporter.Text()));
    return false;
  }
  return true;
}

void TZoomController::NoteFrequency(const TScale& before, const TScale& after) {
  if (before == after) return;
  // Only the first change sets the base: going from axis A to B and then to C keeps A as the base
  // and lists B and C.
  if (!FFreqBase) FFreqBase = before;
  FZoomedFreq.push_back(after);
}

void TZoomController::Change(const std::string& name, const TScales& scales,
                             const std::string& mergeKey) {
  // A copy, as the document is changed before AxesChanged passes on the former data.
  const TCircuitData was = FContext.Document.Data();
  NoteFrequency(was.Scales.ScFreq, scales.ScFreq);
  FContext.Document.Change(
      name, chView,
      [&](TCircuitData& d) {
        d.Scales = scales;
        return true;
      },
      mergeKey);
  emit AxesChanged(was);
}

void TZoomController::Zoom(const TPanelZoom& zoom, bool wheel) {
  if (!FContext.Calculator.Calculated()) return;
  // Committing the fields can change the document, so the scales are read only afterwards.
  FCommitFields();
  TScales scales = FContext.Document.Data().Scales;
  ApplyZoom(scales, zoom);
  if (scales == FContext.Document.Data().Scales || !Show(scales)) return;
  // Wheel steps share one merge key, so a run of them can become a single change; other zooms give
  // an empty key.
  Change(ZoomName(), scales, wheel ? "zoom" : "");
}

void TZoomController::Pan(const TPanelZoom& zoom) {
  if (!FContext.Calculator.Calculated()) return;
  if (!FPan && !FPendingPan) FCommitFields();
  const bool queued = FPendingPan.has_value();
  // The newest move replaces a waiting one without loss, as each is applied to the document's
  // scales, which stay unchanged during the pan.
  FPendingPan = zoom;
  if (queued) return;
  // Moves that come in while one is calculated and drawn are taken together.
  QMetaObject::invokeMethod(
      this,
      [this] {
        GuardedCall([this] {
          // EndPan may already have taken the waiting move.
          if (!FPendingPan) return;
          // Cleared before the calculation, so a move arriving meanwhile queues a call of its own.
          const TPanelZoom zoom = *std::exchange(FPendingPan, std::nullopt);
          TScales scales = FContext.Document.Data().Scales;
          ApplyZoom(scales, zoom);
          if (Show(scales)) FPan = zoom;
        });
      },
      Qt::QueuedConnection);
}

void TZoomController::EndPan() {
  // A move still waiting is shown now, or the pan would end short of it.
  if (FPendingPan) {
    TScales scales = FContext.Document.Data().Scales;
    ApplyZoom(scales, *FPendingPan);
    if (Show(scales)) FPan = FPendingPan;
    FPendingPan.reset();
  }
  if (!FPan) return;
  TScales scales = FContext.Document.Data().Scales;
  ApplyZoom(scales, *std::exchange(FPan, std::nullopt));
  // A pan that ends where it began stores no change.
  if (scales != FContext.Document.Data().Scales) Change(PanName(), scales, {});
}

void TZoomController::Reset(TDiagramKind kind) {
  if (!FContext.Calculator.Calculated()) return;
  FCommitFields();
  TScales scales = FContext.Document.Data().Scales;
  if (kind == dkNyquist) {
    scales.ScReal.Auto = scales.ScImag.Auto = true;
  } else {
    scales.ScAmpl.Auto = scales.ScPhase.Auto = true;
    // The base returns only if the present frequency axis came from a zoom or pan; one set in
    // another way since then stays.
    const bool zoomed =
        std::find(FZoomedFreq.begin(), FZoomedFreq.end(), scales.ScFreq) != FZoomedFreq.end();
    if (FFreqBase && zoomed) scales.ScFreq = *FFreqBase;
  }
  // The box of an axis ticked without Show: the diagram still shows the zoom.
  const bool changed = !SameAxes(scales, FContext.Document.Data().Scales);
  // Nothing to store and the diagram already shows these axes. If only the diagram differs, Show
  // redraws it and no change is stored.
  if (!changed && SameAxes(scales, FContext.Calculator.Current()->Scales)) return;
  if (!Show(scales) || !changed) return;
  Change(ResetName(), scales, {});
}

}  // namespace tlm
