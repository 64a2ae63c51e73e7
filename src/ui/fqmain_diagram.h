#pragma once
// The drawing area of the main window: the diagram rendered once into an image at the
// screen's pixel density and kept until the data, the page, the line settings or the size
// change. Over it the read-out follows the pointer and pinned markers stay; over the map of
// poles and zeros the root under the pointer and the one clicked show their f and Q. They
// are drawn on the kept image on every move, nothing is calculated again. The mouse zooms (a
// box dragged over a panel, Ctrl+wheel), pans (the middle button) and a double click or Home
// asks for the automatic limits again; the view says what it was asked and the window's zoom
// controller changes the axes.
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "calc/calculation.h"
#include "plot/diagram.h"
#include "plot/diagram_zoom.h"
#include "plot/polezero_map.h"
#include "plot/readout.h"
#include "qt/diagram_renderer.h"

namespace tlm {

class TDiagramView : public QWidget {
  Q_OBJECT
 public:
  // Fills `data` for drawing and gives the calculation it draws, which the view keeps while it
  // shows it (the read-out names the curves after its circuit); null while there is nothing
  // to draw.
  using TSource = std::function<TCalculationPtr(TDiagramData& data)>;

  explicit TDiagramView(QWidget* parent = nullptr);
  void SetSource(TSource source) { FSource = std::move(source); }
  void SetPageSize(const TFPoint& size);
  const TFPoint& PageSize() const { return FPageSize; }
  // Drops the kept image and repaints.
  void Invalidate();
  // The drawing area in device pixels.
  QSize GrSize() const { return FGrSize; }
  // How many times the image was rendered (for measurements), and how many times of those
  // its frame was drawn afresh.
  int RenderCount() const { return FRenderCount; }
  int FrameRenderCount() const { return FRenderer.FrameRenders(); }
  // The image as painted last; null while nothing is drawn.
  const QImage& Image() const { return FImage; }
  // What the image was drawn from, while it is current.
  const TDiagramData* DrawnData() const { return HasData() ? &FData : nullptr; }

  // The read-out under the pointer; not Valid away from the panels.
  const TReadout& Readout() const { return FReadout; }
  const TMarkers& Markers() const { return FMarkers; }
  // The roots of the map under the pointer and clicked, and the pole the read-out names.
  const TMapOverlay& MapOverlay() const { return FOverlay; }
  // Markers and the clicked root hold the values they were pinned on: dropped after a new
  // calculation or page.
  void ClearMarkers();
  // What the image was drawn from, and its panels in plot units.
  const TDiagramData& Data() const { return FData; }
  std::vector<TDiagramPanel> Panels() const { return DiagramPanels(FPlotField, FData); }
  // The plot point under a place of the widget, and the device pixel of a plot point.
  TFPoint PlotAt(const QPointF& at) const;
  QPoint DevicePixelOf(const TFPoint& at) const;

 signals:
  // A diagram was rendered and painted.
  void Rendered();
  // The axes of a panel as a box dragged over it (wheel false) or the wheel asks for them.
  void ZoomRequested(const tlm::TPanelZoom& zoom, bool wheel);
  // A drag with the middle button moved the panel's contents; PanEnded when it is let go.
  void PanRequested(const tlm::TPanelZoom& zoom);
  void PanEnded();
  // A double click: the automatic limits of the page shown (Home is the window's item).
  void ResetRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // GrSize from the widget's size and pixel density.
  void SetScreenView();
  // The page laid out on the drawing area, its texts as large as the pixel density asks.
  TFPoint ScreenPage() const;
  // The read-out at the pointer's last place over the drawn data.
  void UpdateReadout();
  // The box being dragged, in device pixels, clipped to its panel.
  QRect BoxInPixels() const;
  // Only while the image is current: after Invalidate the data it was drawn from may be gone.
  bool HasData() const {
    return FValid && !FImage.isNull() && FCalculation && FData.Results != nullptr;
  }

  TSource FSource;
  TFPoint FPageSize = DefaultPageSize;
  QSize FGrSize;
  QImage FImage;
  TDiagramRenderer FRenderer;
  bool FValid = false;
  int FRenderCount = 0;

  TCalculationPtr FCalculation;  // of the drawn data
  TDiagramData FData;            // as drawn into FImage
  TFRect FPlotField;
  std::optional<QPointF> FPointer;  // widget coordinates; empty outside
  TReadout FReadout;
  TMarkers FMarkers;
  TMarkers FMarkersBeforeClick;  // a double click takes its first click's marker back

  // A press of the left button: a click pins a marker, a drag zooms to its box.
  std::optional<QPointF> FPress;
  int FBoxPanel = -1;
  bool FDragging = false;
  // A drag with the middle button: the axes as they were when it began.
  struct TPanStart {
    TDiagramData Data;  // without its arrays
    std::vector<TDiagramPanel> Panels;
    int Panel = -1;
    TFPoint From;
  };
  std::optional<TPanStart> FPan;
  TMapOverlay FOverlay;
};

}  // namespace tlm
