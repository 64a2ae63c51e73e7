#pragma once
// The read-out drawn over a kept image of the diagram, as the screen shows it.
#include <QPainter>
#include <QSize>

#include "plot/polezero_map.h"
#include "plot/readout.h"

namespace tlm {

// Paints R's cross-hair and box and the markers over an image of Size pixels that
// PaintDiagramOnScreen (or RenderDiagramImage) drew from the same page.
void PaintReadoutOnScreen(QPainter& Painter, const TReadout& R, const TMarkers& Markers,
                          const TFPoint& PageSize, const QSize& Size);

// The same for the marks over the map of poles and zeros of Data.
void PaintMapOverlayOnScreen(QPainter& Painter, const TCircuit& Circuit, const TDiagramData& Data,
                             const TMapOverlay& Overlay, const TFPoint& PageSize,
                             const QSize& Size);

}  // namespace tlm
