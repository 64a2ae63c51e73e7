#pragma once
// The read-out beside the diagram: the group delay of the calculation shown (worked out when
// the lower panel first needs it) and the pinned markers, which belong to the calculation and
// the axes they were pinned on. Everything here describes the calculation shown, never the
// circuit as it has been changed since.
#include <QObject>
#include <memory>

#include "ui/controller_context.h"

namespace tlm {

class TDiagramView;

class TReadoutController : public QObject {
  Q_OBJECT
 public:
  TReadoutController(const TControllerContext& context, TDiagramView* view,
                     QObject* parent = nullptr);
  ~TReadoutController() override;

  // The group delay of the calculation, computed on first use; null when it cannot be.
  const TGroupDelay* GroupDelay(const TCalculation& calculation);
  // The pinned markers go.
  void DropMarkers();

 private:
  TControllerContext FContext;
  TDiagramView* FView;
  std::uint64_t FDelaySerial = 0;  // of the calculation the group delay was worked out for
  std::unique_ptr<TGroupDelay> FDelay;
};

}  // namespace tlm
