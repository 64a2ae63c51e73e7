#pragma once
// The read-out beside the diagram and the measurements: the group delay of the calculation
// shown (worked out when the lower panel first needs it), the measurements window that takes
// the table of each settled calculation while it is open, and the pinned markers, which
// belong to the calculation and the axes they were pinned on. Everything here describes the
// calculation shown, never the circuit as it has been changed since.
#include <QObject>
#include <memory>

#include "analysis/tolerance.h"
#include "ui/controller_context.h"

class QWidget;

namespace tlm {

class TDiagramView;

class TReadoutController : public QObject {
  Q_OBJECT
 public:
  // `owner` owns the measurements window.
  TReadoutController(const TControllerContext& context, TDiagramView* view, QWidget* owner,
                     QObject* parent = nullptr);
  ~TReadoutController() override;

  // The group delay of the calculation, computed on first use; null when it cannot be.
  const TGroupDelay* GroupDelay(const TCalculation& calculation);
  // Opens the measurements window with the table of the calculation shown and `band`.
  void OpenMeasurements(const TToleranceBand* band);
  // The open measurements window takes the table of the calculation shown and `band`; while
  // a tuning step waits to settle it keeps the table it has.
  void RefreshMeasurements(const TToleranceBand* band);
  // The pinned markers go.
  void DropMarkers();

 private:
  TControllerContext FContext;
  TDiagramView* FView;
  QWidget* FOwner;
  std::uint64_t FDelaySerial = 0;  // of the calculation the group delay was worked out for
  std::unique_ptr<TGroupDelay> FDelay;
};

}  // namespace tlm
