#pragma once
// What a diagram shows as text, read back from the pictures the program makes: the texts a
// painter is given, and for pixels only, which of two SVG documents a picture looks like.
#include <QByteArray>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdlib>
#include <functional>

namespace tlm::test {

// A paint device that keeps the texts drawn on it and nothing else.
class TTextRecorder : public QPaintDevice {
 public:
  QStringList Texts;

  QPaintEngine* paintEngine() const override { return &FEngine; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return 800;
      case PdmHeight:
        return 1100;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(m);
    }
  }

 private:
  class TEngine : public QPaintEngine {
   public:
    explicit TEngine(QStringList& Texts) : QPaintEngine(AllFeatures), FTexts(Texts) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { FTexts << item.text(); }
    Type type() const override { return User; }

   private:
    QStringList& FTexts;
  };
  mutable TEngine FEngine{Texts};
};

// The texts that Paint draws.
inline QStringList PaintedTexts(const std::function<void(QPainter&)>& Paint) {
  TTextRecorder recorder;
  QPainter painter(&recorder);
  Paint(painter);
  painter.end();
  return recorder.Texts;
}

inline QImage RasterOf(const QByteArray& Svg, const QSize& Size) {
  QImage image(Size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QSvgRenderer renderer(Svg);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(Size)));
  return image;
}

// Of the pixels where the drawings of the SVG documents Like and Unlike differ (their texts
// differ, the rest is the same), the share where Picture is nearer to Like: near 1 when
// Picture shows Like's texts, near 0 when it shows Unlike's.
inline double ShareLike(const QImage& Picture, const QByteArray& Like, const QByteArray& Unlike) {
  const QImage picture = Picture.convertToFormat(QImage::Format_RGB32);
  const QImage like = RasterOf(Like, picture.size());
  const QImage unlike = RasterOf(Unlike, picture.size());
  const auto distance = [](QRgb a, QRgb b) { return std::abs(qGray(a) - qGray(b)); };
  long differing = 0, nearer = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb l = like.pixel(x, y), u = unlike.pixel(x, y);
      if (distance(l, u) < 96) continue;
      ++differing;
      const QRgb p = picture.pixel(x, y);
      nearer += distance(p, l) < distance(p, u);
    }
  }
  return differing == 0 ? 0.0 : static_cast<double>(nearer) / static_cast<double>(differing);
}

}  // namespace tlm::test
