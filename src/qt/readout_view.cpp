/*
 * Draws a read-out through a canvas and plot that live for one call.
 */
#include "qt/readout_view.h"

#include "qt/qpainter_canvas.h"

namespace tlm {

void PaintReadoutOnScreen(QPainter& Painter, const TReadout& R, const TMarkers& Markers,
                          const TFPoint& PageSize, const QSize& Size) {
  TQPainterCanvas canvas(Painter);
  TPlot plot(&canvas);
  SetPageField(plot, PageSize);
  SetScreenView(plot, TIPoint{Size.width(), Size.height()});
  DrawReadout(plot, R, Markers);
  // LineTo only collects points, so a last line may still be waiting here.
  canvas.Flush();
}

}  // namespace tlm
