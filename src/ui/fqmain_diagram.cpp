#include "ui/fqmain_diagram.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "qt/readout_view.h"

namespace tlm {

TDiagramView::TDiagramView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(120, 120);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::CrossCursor);
}

void TDiagramView::ClearMarkers() {
  FMarkers.Clear();
  FOverlay.Selected.reset();
  update();
}

void TDiagramView::UpdateReadout() {
  FReadout = TReadout{};
  FOverlay.Hover.reset();
  FOverlay.Nearest.reset();
  if (!FPointer || !HasData()) return;
  const qreal ratio = devicePixelRatioF();
  const TIPoint pixel{static_cast<int>(std::lround(FPointer->x() * ratio)),
                      static_cast<int>(std::lround(FPointer->y() * ratio))};
  const TFPoint at = ScreenPointToPlot(pixel, ScreenPage(), {FGrSize.width(), FGrSize.height()});
  FReadout = FindReadout(FCalculation->Circuit, FData, FPlotField, at);
  FOverlay.Hover = FindRoot(FData, FPlotField, at);
  // The other way round: the read-out of a frequency names the pole nearest to it.
  if (FReadout.Valid) FOverlay.Nearest = NearestPole(FData, FPlotField, FReadout.Freq);
  if (FOverlay.Nearest) FReadout.Note = NearestPoleLine(*FOverlay.Nearest);
}

void TDiagramView::mouseMoveEvent(QMouseEvent* event) {
  FPointer = event->position();
  UpdateReadout();
  update();
  QWidget::mouseMoveEvent(event);
}

void TDiagramView::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  FPointer = event->position();
  UpdateReadout();
  if (FReadout.Valid) FMarkers.Pin(FReadout);
  // A click on the map selects the root under it, or none.
  if (ShowsPoleMap(FData)) FOverlay.Selected = FOverlay.Hover;
  update();
}

void TDiagramView::leaveEvent(QEvent* event) {
  FPointer.reset();
  FReadout = TReadout{};
  FOverlay.Hover.reset();
  FOverlay.Nearest.reset();
  update();
  QWidget::leaveEvent(event);
}

void TDiagramView::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0 && HasData() && FMarkers.Move(FCalculation->Circuit, FData, FPlotField, step)) {
      update();
      return;
    }
    if (event->key() == Qt::Key_Escape && (!FMarkers.Pinned().empty() || FOverlay.Selected)) {
      ClearMarkers();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void TDiagramView::SetPageSize(const TFPoint& size) {
  FPageSize = size;
  Invalidate();
}

void TDiagramView::Invalidate() {
  FValid = false;
  update();
}

void TDiagramView::SetScreenView() {
  const qreal ratio = devicePixelRatioF();
  FGrSize = QSize(static_cast<int>(std::lround(width() * ratio)),
                  static_cast<int>(std::lround(height() * ratio)));
}

TFPoint TDiagramView::ScreenPage() const {
  return ScreenPageSize(FPageSize, {FGrSize.width(), FGrSize.height()}, devicePixelRatioF());
}

void TDiagramView::resizeEvent(QResizeEvent* event) {
  FValid = false;
  QWidget::resizeEvent(event);
}

void TDiagramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  bool rendered = false;
  if (!FValid) {
    FValid = true;
    FData = TDiagramData{};
    FCalculation.reset();
    SetScreenView();
    if (FSource && !FGrSize.isEmpty()) FCalculation = FSource(FData);
    if (FCalculation) {
      FData.PixelAspect = ScreenPixelAspect(ScreenPage(), {FGrSize.width(), FGrSize.height()});
      // Into the kept image's own buffer: a new one of this size costs more than its clearing.
      FRenderer.Render(FImage, FData, ScreenPage(), FGrSize);
      FImage.setDevicePixelRatio(devicePixelRatioF());
      TPlot plot;
      SetPageField(plot, ScreenPage());
      FPlotField = plot.PlotField;
      ++FRenderCount;
      rendered = true;
    } else {
      FImage = QImage();
      FRenderer.Clear();
      FData = TDiagramData{};
      FCalculation.reset();
    }
    UpdateReadout();
  }
  if (FImage.isNull()) {
    painter.fillRect(rect(), palette().color(QPalette::Base));
    return;
  }
  painter.drawImage(QPoint(0, 0), FImage);
  if (FReadout.Valid || !FMarkers.Pinned().empty() || !FOverlay.Empty()) {
    // The overlay is drawn in device pixels, as the image was.
    const qreal ratio = devicePixelRatioF();
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    if (!FOverlay.Empty() && HasData())
      PaintMapOverlayOnScreen(painter, FCalculation->Circuit, FData, FOverlay, ScreenPage(),
                              FGrSize);
    PaintReadoutOnScreen(painter, FReadout, FMarkers, ScreenPage(), FGrSize);
    painter.restore();
  }
  if (rendered) emit Rendered();
}

}  // namespace tlm
