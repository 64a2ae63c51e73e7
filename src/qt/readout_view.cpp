/*
 * Wraps the caller's painter in a canvas and a plot, maps the page onto the image's pixels and
 * runs one drawing callback there; the two entry points differ only in that callback.
 */
#include "qt/readout_view.h"

#include "qt/qpainter_canvas.h"

namespace tlm {

namespace {

// Draw on the page PageSize stretched onto Size pixels, as the diagram under it was.
template <typename TDraw>
void PaintOnScreen(QPainter& Painter, const TFPoint& PageSize, const QSize& Size, TDraw Draw) {
  TQPainterCanvas canvas(Painter);
  TPlot plot(&canvas);
  // Field and view come before Draw, which gets the plot with its mapping set.
  SetPageField(plot, PageSize);
  SetScreenView(plot, TIPoint{Size.width(), Size.height()});
  Draw(plot);
  canvas.Flush();
}

}  // namespace

void PaintReadoutOnScreen(QPainter& Painter, const TReadout& R, const TMarkers& Markers,
                          const TFPoint& PageSize, const QSize& Size) {
  // Capturing by reference is enough, as PaintOnScreen runs the callback before it returns.
  PaintOnScreen(Painter, PageSize, Size, [&](TPlot& plot) { DrawReadout(plot, R, Markers); });
}

void PaintMapOverlayOnScreen(QPainter& Painter, const TCircuit& Circuit, const TDiagramData& Data,
                             const TMapOverlay& Overlay, const TFPoint& PageSize,
                             const QSize& Size) {
  PaintOnScreen(Painter, PageSize, Size,
                [&](TPlot& plot) { DrawMapOverlay(plot, Circuit, Data, Overlay); });
}

}  // namespace tlm
