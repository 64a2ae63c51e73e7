/*
 * Shows the diagram from a kept image and turns mouse, wheel and keys into read-outs, markers and
 * requests for new axis limits. Invalidate only marks the image as stale; the next paint event
 * fetches data from FSource, renders it and keeps data, calculation and plot field for the input
 * handlers. These handlers convert positions with PlotAt and stop when HasData says there is
 * nothing to work on. Zoom, pan and reset leave as signals, and the view does not change the
 * limits itself. Read-out, markers and the drag box are painted over the image, so moving the
 * pointer needs no new rendering.
 */
#include "ui/fqmain_diagram.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "qt/readout_view.h"

namespace tlm {

TDiagramView::TDiagramView(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so paintEvent has to cover the whole widget, with the
  // image or with a plain fill. Mouse tracking delivers moves without a pressed button, which the
  // read-out needs, and the arrow keys work once a click has given the focus.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(120, 120);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::CrossCursor);
}

// The hovered root stays, as it belongs to the pointer and not to a click.
void TDiagramView::ClearMarkers() {
  FMarkers.Clear();
  FOverlay.Selected.reset();
  update();
}

// From the widget's logical pixels to plot coordinates. Device pixels come first, as FGrSize
// counts in them: at a ratio of 1.5, x = 101 becomes 151.5 and is rounded to 152. FGrSize is the
// size of the last rendering, so the result fits the image on the screen.
TFPoint TDiagramView::PlotAt(const QPointF& at) const {
  const qreal ratio = devicePixelRatioF();
  const TIPoint pixel{static_cast<int>(std::lround(at.x() * ratio)),
                      static_cast<int>(std::lround(at.y() * ratio))};
  return ScreenPointToPlot(pixel, ScreenPage(), {FGrSize.width(), FGrSize.height()});
}

// Works everything out afresh from FPointer and the kept data, so it must run after either has
// changed. Without a pointer or data, read-out, hover and nearest pole are left empty.
void TDiagramView::UpdateReadout() {
  FReadout = TReadout{};
  FOverlay.Hover.reset();
  FOverlay.Nearest.reset();
  if (!FPointer || !HasData()) return;
  const TFPoint at = PlotAt(*FPointer);
  FReadout = FindReadout(FCalculation->Circuit, FData, FPlotField, at);
  FOverlay.Hover = FindRoot(FData, FPlotField, at);
  // The other way round: the read-out of a frequency names the pole nearest to it.
  if (FReadout.Valid) FOverlay.Nearest = NearestPole(FData, FPlotField, FReadout.Freq);
  if (FOverlay.Nearest) FReadout.Note = NearestPoleLine(*FOverlay.Nearest);
}

void TDiagramView::mouseMoveEvent(QMouseEvent* event) {
  FPointer = event->position();
  UpdateReadout();
  // A press becomes a drag once the pointer has gone far enough, horizontal and vertical way
  // added: 6 right and 4 down count as 10. It then stays a drag until the release, even if the
  // pointer returns to its start.
  if (FPress && !FDragging && FBoxPanel >= 0 &&
      (event->position() - *FPress).manhattanLength() >= QApplication::startDragDistance())
    FDragging = true;
  if (FPan && HasData())
    emit PanRequested(
        Pan(FPan->Data, FPan->Panels, FPan->Panel, FPan->From, PlotAt(event->position())));
  update();
  QWidget::mouseMoveEvent(event);
}

void TDiagramView::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (!HasData()) return;
  const TFPoint at = PlotAt(event->position());
  // Only a panel with axes to set zooms and pans.
  const TPanelAxes axes = PanelAxes(FData, PanelAt(Panels(), at));
  // -1 stands for no panel to zoom. A left press is recorded all the same, since it may still
  // become a click that pins a marker, but it cannot become a drag.
  const int panel = axes.X || axes.Y ? PanelAt(Panels(), at) : -1;
  if (event->button() == Qt::LeftButton) {
    FPress = event->position();
    FBoxPanel = panel;
    FDragging = false;
  } else if (event->button() == Qt::MiddleButton && panel >= 0) {
    // The axes are copied as they are at the press. Each move is reckoned from this start, not
    // from limits that an earlier move has already shifted, so the steps do not add up.
    TPanStart start{FData, Panels(), panel, at};
    // Only the axes are read from it; the arrays belong to a calculation that may go.
    start.Data.Results = start.Data.Ghost = nullptr;
    start.Data.Band = nullptr;
    start.Data.GroupDelay = nullptr;
    FPan = std::move(start);
    setCursor(Qt::ClosedHandCursor);
  }
}

void TDiagramView::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::MiddleButton && FPan) {
    FPan.reset();
    setCursor(Qt::CrossCursor);
    emit PanEnded();
    return;
  }
  if (event->button() != Qt::LeftButton || !FPress) return;
  // Press and drag are taken and cleared together before the next return, so that no path leaves a
  // half-finished drag behind.
  const QPointF press = *std::exchange(FPress, std::nullopt);
  const bool dragged = std::exchange(FDragging, false);
  if (!HasData()) return;
  if (dragged) {
    // A side of the box too short to mean anything leaves its axis alone.
    constexpr qreal kShortest = 5;
    // A drag from (100, 50) to (300, 53) is treated as ending at (300, 50), because its height of
    // 3 is below the limit.
    QPointF end = event->position();
    if (std::fabs(end.x() - press.x()) < kShortest) end.setX(press.x());
    if (std::fabs(end.y() - press.y()) < kShortest) end.setY(press.y());
    const TPanelZoom zoom = ZoomToBox(FData, Panels(), FBoxPanel, PlotAt(press), PlotAt(end), 1e-9);
    update();
    if (zoom.X || zoom.Y) emit ZoomRequested(zoom, false);
    return;
  }
  // The marker goes where the button was pressed, not where it was released, which may be a few
  // pixels away.
  FPointer = press;
  UpdateReadout();
  FMarkersBeforeClick = FMarkers;
  if (FReadout.Valid) FMarkers.Pin(FReadout);
  // A click on the map selects the root under it, or none.
  if (ShowsPoleMap(FData)) FOverlay.Selected = FOverlay.Hover;
  update();
}

// Qt sends this in place of the second press, so FPress stays empty and the release that follows
// pins nothing.
void TDiagramView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !HasData()) return;
  const TPanelAxes axes = PanelAxes(FData, PanelAt(Panels(), PlotAt(event->position())));
  if (!axes.X && !axes.Y) return;
  // The first click of the two pinned a marker that was not meant.
  FMarkers = FMarkersBeforeClick;
  update();
  emit ResetRequested();
}

void TDiagramView::wheelEvent(QWheelEvent* event) {
  // Some keypads add their own modifier, which must not hide Ctrl. A wheel turn without Ctrl goes
  // to the base class.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int delta = event->angleDelta().y();
  if (mods != Qt::ControlModifier || delta == 0 || !HasData()) {
    QWidget::wheelEvent(event);
    return;
  }
  const TFPoint at = PlotAt(event->position());
  const int panel = PanelAt(Panels(), at);
  if (panel < 0) {
    QWidget::wheelEvent(event);
    return;
  }
  // A notch away from the user zooms in by a fifth.
  constexpr double kNotch = 120, kPerNotch = 0.8;
  // Two notches in one event give a delta of 240 and a factor of 0.8 squared, 0.64; one notch back
  // gives 1.25. The division is in floating point, so the small steps of a touchpad count in
  // proportion.
  emit ZoomRequested(ZoomAbout(FData, Panels(), panel, at, std::pow(kPerNotch, delta / kNotch)),
                     true);
  event->accept();
}

void TDiagramView::leaveEvent(QEvent* event) {
  FPointer.reset();
  FReadout = TReadout{};
  FOverlay.Hover.reset();
  FOverlay.Nearest.reset();
  update();
  QWidget::leaveEvent(event);
}

// A key is taken only when it had an effect. An arrow that moves no marker, or Esc with nothing
// pinned or selected, goes on to the base class.
void TDiagramView::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    const int key = event->key();
    const int step = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    if (step != 0 && HasData() && FMarkers.Move(FCalculation->Circuit, FData, FPlotField, step)) {
      update();
      return;
    }
    const int family = key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : 0;
    if (family != 0 && HasData() &&
        FMarkers.MoveInFamily(FCalculation->Circuit, FData, FPlotField, family)) {
      update();
      return;
    }
    if (key == Qt::Key_Escape && (!FMarkers.Pinned().empty() || FOverlay.Selected)) {
      ClearMarkers();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

// The way back from PlotAt, except that the result stays in device pixels and needs a painter
// scaled by 1 / ratio.
QPoint TDiagramView::DevicePixelOf(const TFPoint& at) const {
  const TIPoint d = PlotToScreenPoint(at, ScreenPage(), {FGrSize.width(), FGrSize.height()});
  return {d.X, d.Y};
}

// Both corners are held within the field of the panel where the press began, so a pointer beyond
// its right edge gives Field.Right. normalized() puts the corners in order for drags to the left
// or upwards.
QRect TDiagramView::BoxInPixels() const {
  if (!FPress || !FPointer || FBoxPanel < 0) return {};
  const TFRect field = Panels()[FBoxPanel].Field;
  const auto clipped = [&](const QPointF& at) {
    TFPoint p = PlotAt(at);
    p.X = std::clamp(p.X, field.Left, field.Right);
    p.Y = std::clamp(p.Y, field.Bottom, field.Top);
    return DevicePixelOf(p);
  };
  return QRect(clipped(*FPress), clipped(*FPointer)).normalized();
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

// No update() is needed, as Qt repaints the widget after a resize.
void TDiagramView::resizeEvent(QResizeEvent* event) {
  FValid = false;
  QWidget::resizeEvent(event);
}

void TDiagramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  bool rendered = false;
  if (!FValid) {
    // Set before the source is called, so an Invalidate during the call is not overwritten. A
    // source that gives nothing is not asked again at each repaint either.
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
      // The source may have filled part of FData before giving no calculation, so the data is
      // emptied again along with the image.
      FImage = QImage();
      FRenderer.Clear();
      FData = TDiagramData{};
      FCalculation.reset();
    }
    // The curves may have changed beneath a resting pointer, with no mouse event to refresh the
    // read-out.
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
  if (FDragging) {
    const qreal ratio = devicePixelRatioF();
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    // The painter counts in device pixels here, so a pen as wide as the ratio gives a line of one
    // logical pixel.
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), ratio, Qt::DashLine));
    painter.setBrush(QColor(0x80, 0x80, 0xFF, 0x30));
    painter.drawRect(BoxInPixels());
    painter.restore();
  }
  // Sent only after a new rendering, not when the overlay alone was repainted.
  if (rendered) emit Rendered();
}

}  // namespace tlm
