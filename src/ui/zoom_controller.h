#pragma once
// Zoom and pan of the diagram: the axes of a panel set by a dragged box or by the wheel,
// moved by a drag with the middle button, or back to automatic scaling (Home, a double
// click). Each is one undoable change of the axes, shown at once: the calculation shown, on
// the new axes (calculated anew only where the frequency axis changed). The frequency axis
// has no automatic scaling; "Reset zoom" gives it back the limits it had before the zoom.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "plot/diagram_zoom.h"
#include "ui/controller_context.h"

namespace tlm {

class TZoomController : public QObject {
  Q_OBJECT
 public:
  // `commitFields` takes what was typed into the fields over first.
  TZoomController(const TControllerContext& context, std::function<void()> commitFields,
                  QObject* parent = nullptr);

  // The axes of a box or of the wheel; quick notches of the wheel are one undo step.
  void Zoom(const TPanelZoom& zoom, bool wheel);
  // A drag with the middle button: each move shown at once, one change when it ends.
  void Pan(const TPanelZoom& zoom);
  void EndPan();
  // The axes of the page of `kind` on automatic scaling again.
  void Reset(TDiagramKind kind);

 signals:
  // The axes changed from those of `was`: their fields follow.
  void AxesChanged(const tlm::TCircuitData& was);
  // Why a zoom was refused or could not be shown.
  void StatusChanged(const QString& text);

 private:
  // The scales into the document as `name`, shown.
  void Change(const std::string& name, const TScales& scales, const std::string& mergeKey);
  // The calculation shown on `scales`; false (told) when refused or failed.
  bool Show(const TScales& scales);
  void NoteFrequency(const TScale& before, const TScale& after);

  TControllerContext FContext;
  std::function<void()> FCommitFields;
  // The frequency axis before the first zoom, and the ones the zoom gave it since.
  std::optional<TScale> FFreqBase;
  std::vector<TScale> FZoomedFreq;
  std::optional<TPanelZoom> FPan;  // shown, not yet in the document
  std::optional<TPanelZoom> FPendingPan;
};

}  // namespace tlm
