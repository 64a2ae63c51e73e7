#pragma once
// The drawing area of the main window: the diagram rendered once into an image at the
// screen's pixel density and kept until the data, the page, the line settings or the size
// change.
#include <QImage>
#include <QWidget>
#include <functional>

#include "plot/diagram.h"

namespace tlm {

class TDiagramView : public QWidget {
  Q_OBJECT
 public:
  // Fills `data` for drawing; false while there is nothing to draw.
  using TSource = std::function<bool(TDiagramData& data)>;

  explicit TDiagramView(QWidget* parent = nullptr);
  void SetSource(TSource source) { FSource = std::move(source); }
  void SetPageSize(const TFPoint& size);
  const TFPoint& PageSize() const { return FPageSize; }
  // Drops the kept image and repaints.
  void Invalidate();
  // The drawing area in device pixels.
  QSize GrSize() const { return FGrSize; }
  // How many times the image was rendered (for measurements).
  int RenderCount() const { return FRenderCount; }
  // The image as painted last; null while nothing is drawn.
  const QImage& Image() const { return FImage; }

 signals:
  // A diagram was rendered and painted.
  void Rendered();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // GrSize from the widget's size and pixel density.
  void SetScreenView();

  TSource FSource;
  TFPoint FPageSize = DefaultPageSize;
  QSize FGrSize;
  QImage FImage;
  bool FValid = false;
  int FRenderCount = 0;
};

}  // namespace tlm
