#include "ui/fqmain_diagram.h"

#include <QPainter>
#include <cmath>

#include "qt/diagram_export.h"

namespace tlm {

TDiagramView::TDiagramView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(120, 120);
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

void TDiagramView::resizeEvent(QResizeEvent* event) {
  FValid = false;
  QWidget::resizeEvent(event);
}

void TDiagramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  bool rendered = false;
  if (!FValid) {
    FValid = true;
    FImage = QImage();
    TDiagramData data;
    SetScreenView();
    if (FSource && !FGrSize.isEmpty() && FSource(data)) {
      FImage = RenderDiagramImage(data, FPageSize, FGrSize);
      FImage.setDevicePixelRatio(devicePixelRatioF());
      ++FRenderCount;
      rendered = true;
    }
  }
  if (FImage.isNull()) {
    painter.fillRect(rect(), palette().color(QPalette::Base));
    return;
  }
  painter.drawImage(QPoint(0, 0), FImage);
  if (rendered) emit Rendered();
}

}  // namespace tlm
