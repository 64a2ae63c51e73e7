#include "qt/diagram_renderer.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <future>

#include "qt/diagram_export.h"

namespace tlm {

namespace {

// An RGB32 image of Size, in Image's own buffer where it can be.
void PrepareImage(QImage& Image, const QSize& Size) {
  if (Image.size() != Size || Image.format() != QImage::Format_RGB32) {
    Image = QImage(Size, QImage::Format_RGB32);
  }
  Image.setDevicePixelRatio(1);
}

void Paint(QImage& Image, const TDiagramData& Data, const TFPoint& PageSize, bool Antialiased,
           const TDiagramLayers& Layers) {
  QPainter painter(&Image);
  painter.setRenderHint(QPainter::Antialiasing, Antialiased);
  PaintDiagramOnScreen(painter, Data, PageSize, Image.size(), Layers);
}

// The ghost curves and the curves of the results as Layers asks, the panels side by side:
// their pixels never meet, and the curves are most of a page's time. Each panel is drawn
// through its own image on Image's pixels, as one device takes one painter at a time.
void PaintCurves(QImage& Image, const TDiagramData& Data, const TFPoint& PageSize, bool Antialiased,
                 TDiagramLayers Layers) {
  Layers.Frame = false;
  // A thread is worth its start only for a family of curves, not for a curve or two.
  constexpr int kCurvesForThreads = 16;
  const int curves = std::max(Data.ONodeCount, 0) * (std::max(Data.VarCount, 0) + 1) *
                     ((Layers.Curves ? 1 : 0) + (Layers.Ghost && Data.Ghost != nullptr ? 1 : 0));
  if (DiagramPanelCount(Data) < 2 || Data.Results == nullptr || curves < kCurvesForThreads) {
    Paint(Image, Data, PageSize, Antialiased, Layers);
    return;
  }
  uchar* bits = Image.bits();
  auto panel = [&, bits](int Index) {
    QImage view(bits, Image.width(), Image.height(), Image.bytesPerLine(), Image.format());
    view.setDotsPerMeterX(Image.dotsPerMeterX());
    view.setDotsPerMeterY(Image.dotsPerMeterY());
    TDiagramLayers one = Layers;
    one.Panel = Index;
    Paint(view, Data, PageSize, Antialiased, one);
  };
  std::future<void> lower = std::async(std::launch::async, panel, 1);
  panel(0);
  lower.get();
}

}  // namespace

void TDiagramRenderer::Render(QImage& Image, const TDiagramData& Data, const TFPoint& PageSize,
                              const QSize& Size, bool Antialiased) {
  PrepareImage(Image, Size);
  if (Image.isNull()) return;
  const bool sameFrame =
      FSize == Size && FPageSize == PageSize && FAntialiased == Antialiased && FKey.Matches(Data);
  if (!sameFrame) {
    // Automatic axes change with every value: a frame is kept only once it is drawn twice.
    FFrame = QImage();
    FKey = TDiagramFrameKey(Data);
    FSize = Size;
    FPageSize = PageSize;
    FAntialiased = Antialiased;
    // The page starts by clearing the whole drawing area, which covers every pixel unless
    // its edges are antialiased.
    if (Antialiased) Image.fill(Qt::white);
    Paint(Image, Data, PageSize, Antialiased, {true, false, false});
    PaintCurves(Image, Data, PageSize, Antialiased, dlPage);
    return;
  }
  if (FFrame.isNull()) {
    PrepareImage(FFrame, Size);
    if (FFrame.isNull()) {
      Image.fill(Qt::white);
      Paint(Image, Data, PageSize, Antialiased, dlPage);
      return;
    }
    FFrame.fill(Qt::white);
    Paint(FFrame, Data, PageSize, Antialiased, {true, false, false});
    PaintCurves(FFrame, Data, PageSize, Antialiased, dlFrame);
    ++FFrameRenders;
  }
  // Both are RGB32 of one size, so their rows are laid out alike.
  std::memcpy(Image.bits(), FFrame.constBits(), static_cast<std::size_t>(FFrame.sizeInBytes()));
  PaintCurves(Image, Data, PageSize, Antialiased, dlCurves);
}

void TDiagramRenderer::Clear() {
  FFrame = QImage();
  FKey = TDiagramFrameKey();
}

bool TDiagramRenderer::KeepsFrame() const { return !FFrame.isNull(); }

}  // namespace tlm
