#include "qt/qpainter_canvas.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygonF>
#include <QTransform>
#include <QVector>
#include <cmath>
#include <memory>
#include <numbers>

#include "qt/thin_lines.h"

namespace tlm {

namespace {

// Dash patterns in logical units (0.1 mm), so that they look alike on every device.
const QVector<double> kDash{20, 10};
const QVector<double> kDot{4, 6};
const QVector<double> kDashDot{20, 6, 4, 6};
const QVector<double> kDashDotDot{20, 6, 4, 6, 4, 6};

void SubstituteArial() {
  static const bool done = [] {
    // Metric-compatible first, so that texts take the room the layout expects.
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    return true;
  }();
  (void)done;
}

int RoundLogical(double v) { return static_cast<int>(std::lround(v)); }

// Measuring a text shapes it, which costs more than drawing it, and a page measures the
// same labels each time it is drawn: the widths at the measuring size are kept per font
// (its height, colour and direction aside, which the measuring size does not see). An
// entry lives as long as its thread, so that canvases can hold on to it; a page uses one or
// two fonts.
std::unordered_map<std::string, double>& WidthsOf(const TFont& Font) {
  struct TEntry {
    TFont Key;
    std::unordered_map<std::string, double> Widths;
  };
  thread_local std::vector<std::unique_ptr<TEntry>> cache;
  TFont key;
  key.Name = Font.Name;
  key.Weight = Font.Weight;
  key.Italic = Font.Italic;
  key.Antialiased = Font.Antialiased;
  for (const auto& e : cache)
    if (e->Key == key) return e->Widths;
  cache.push_back(std::make_unique<TEntry>(TEntry{key, {}}));
  return cache.back()->Widths;
}

QPainter::CompositionMode CompositionOf(TPenMode Mode) {
  switch (Mode) {
    case pmNot:
      return QPainter::RasterOp_NotDestination;
    case pmXor:
      return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    case pmMerge:
      return QPainter::RasterOp_SourceOrDestination;
    case pmMask:
      return QPainter::RasterOp_SourceAndDestination;
    case pmCopy:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

}  // namespace

QColor ToQColor(TColor Color) {
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TQPainterCanvas::TQPainterCanvas(QPainter& Painter, double Dpi)
    : FPainter(Painter), FMetrics(QFont()), FWidthMetrics(QFont()) {
  SubstituteArial();
  QPaintDevice* device = Painter.device();
  auto* image = device != nullptr && device->devType() == QInternal::Image
                    ? static_cast<QImage*>(device)
                    : nullptr;
  if (Dpi > 0) {
    FDpiX = FDpiY = Dpi;
  } else if (image != nullptr) {
    // The image's own resolution is kept in dots per metre; logicalDpiX() rounds it.
    FDpiX = image->dotsPerMeterX() * 0.0254;
    FDpiY = image->dotsPerMeterY() * 0.0254;
  } else if (device != nullptr) {
    FDpiX = device->logicalDpiX();
    FDpiY = device->logicalDpiY();
  }
  if (FDpiX <= 0) FDpiX = 96;
  if (FDpiY <= 0) FDpiY = 96;
  if (QPaintEngine* engine = Painter.paintEngine()) {
    FRaster = engine->type() == QPaintEngine::Raster;
    FRasterOps = engine->hasFeature(QPaintEngine::RasterOpModes);
  }
  if (FRaster && image != nullptr && HasThinLineFormat(*image) && image->devicePixelRatio() == 1)
    FImage = image;
  FPainter.setRenderHint(QPainter::TextAntialiasing, true);
  SetFont(FFont);
  MappingChanged();
}

TQPainterCanvas::~TQPainterCanvas() { Flush(); }

bool TQPainterCanvas::ThinLinesPossible() const {
  // Anything the painter would do beyond copying opaque pixels is left to it.
  return FImage != nullptr && FThinPen && FImage->isDetached() &&
         !FPainter.testRenderHint(QPainter::Antialiasing) && !FPainter.hasClipping() &&
         FPainter.worldTransform().isIdentity() && FPainter.opacity() == 1 &&
         FPainter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void TQPainterCanvas::Flush() {
  if (FPath.size() >= 2 && FPathThin) {
    DrawThinPolyline(*FImage, FPath.data(), static_cast<int>(FPath.size()), FQPen.color().rgb(),
                     FThinDashes);
  } else if (FPath.size() >= 2) {
    FPainter.setPen(FQPen);
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawPolyline(FPath.data(), static_cast<int>(FPath.size()));
  }
  FPath.clear();
}

void TQPainterCanvas::MappingChanged() {
  Flush();
  double sx = 1, sy = -1;
  const TCanvasMapping& m = Mapping();
  m.Scales(FDpiX, FDpiY, sx, sy);
  FSx = sx;
  FSy = sy;
  FOx = m.ViewportOrg.X - m.WindowOrg.X * sx;
  FOy = m.ViewportOrg.Y - m.WindowOrg.Y * sy;
  ApplyPen();
}

QRectF TQPainterCanvas::ToDevice(const TIRect& Rect) const {
  return QRectF(ToDevice(Rect.Left, Rect.Top), ToDevice(Rect.Right, Rect.Bottom)).normalized();
}

void TQPainterCanvas::ApplyPen() {
  QPen pen(ToQColor(FPenColor));
  FThinPen = false;
  FThinDashes.clear();
  if (FPenStyle == psClear) {
    pen.setStyle(Qt::NoPen);
    FQPen = pen;
    return;
  }
  const double scale = (std::fabs(FSx) + std::fabs(FSy)) / 2;
  double width = FPenWidth * scale;
  // As on any raster device, a line is never thinner than one pixel; without antialiasing
  // it is a whole number of pixels wide, or equal lines would come out 1 or 2 pixels wide
  // depending on where they lie.
  if (FRaster && !FPainter.testRenderHint(QPainter::Antialiasing)) width = std::round(width);
  if (FRaster && width < 1) width = 1;
  pen.setWidthF(width);
  const QVector<double>* pattern = nullptr;
  switch (FPenStyle) {
    case psDash:
      pattern = &kDash;
      break;
    case psDot:
      pattern = &kDot;
      break;
    case psDashDot:
      pattern = &kDashDot;
      break;
    case psDashDotDot:
      pattern = &kDashDotDot;
      break;
    default:
      break;
  }
  if (pattern != nullptr && width > 0) {
    QVector<double> p;
    p.reserve(pattern->size());
    for (double v : *pattern) p.append(std::max(v * scale / width, 0.5));
    pen.setDashPattern(p);
    if (width == 1) FThinDashes.assign(p.begin(), p.end());
    pen.setCapStyle(Qt::FlatCap);
  } else {
    pen.setCapStyle(Qt::RoundCap);
  }
  // Round joins would put an arc on every vertex of a curve of 501 points.
  pen.setJoinStyle(Qt::BevelJoin);
  FQPen = pen;
  FThinPen = width == 1 && FPenMode == pmCopy;
}

void TQPainterCanvas::ApplyCompositionMode() {
  FPainter.setCompositionMode(FRasterOps ? CompositionOf(FPenMode)
                                         : QPainter::CompositionMode_SourceOver);
}

void TQPainterCanvas::SetPenColor(TColor Color) {
  if (Color == FPenColor) return;
  Flush();
  FPenColor = Color;
  ApplyPen();
}

void TQPainterCanvas::SetPenStyle(TPenStyle Style) {
  if (Style == FPenStyle) return;
  Flush();
  FPenStyle = Style;
  ApplyPen();
}

void TQPainterCanvas::SetPenWidth(int Width) {
  if (Width == FPenWidth) return;
  Flush();
  FPenWidth = Width;
  ApplyPen();
}

void TQPainterCanvas::SetPenMode(TPenMode Mode) {
  if (Mode == FPenMode) return;
  Flush();
  FPenMode = Mode;
  ApplyCompositionMode();
  ApplyPen();
}

void TQPainterCanvas::SetFont(const TFont& Font) {
  FFont = Font;
  TFont key = Font;
  key.Color = 0;
  for (const TFontEntry& e : FFontCache) {
    if (e.Key == key) {
      FQFont = e.Font;
      FMetrics = e.Metrics;
      FWidthMetrics = e.WidthMetrics;
      FWidthScale = e.WidthScale;
      FWidths = e.Widths;
      return;
    }
  }
  QFont f(QString::fromStdString(Font.Name));
  f.setPixelSize(std::max(1, Font.Height));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(Font.Weight, 100, 900)));
  f.setItalic(Font.Italic);
  f.setKerning(false);
  // Unhinted outlines scale linearly, so widths measured here hold at any device size.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(Font.Antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  FQFont = f;
  FMetrics = QFontMetricsF(FQFont);
  // Advances at small pixel sizes come out rounded glyph by glyph, while the devices draw
  // the outlines' own advances; widths are measured on a large size and scaled down.
  constexpr int kWidthSize = 2048;
  QFont large = f;
  large.setPixelSize(kWidthSize);
  FWidthMetrics = QFontMetricsF(large);
  FWidthScale = static_cast<double>(f.pixelSize()) / kWidthSize;
  FWidths = &WidthsOf(Font);
  constexpr std::size_t kCacheSize = 8;
  if (FFontCache.size() >= kCacheSize) FFontCache.erase(FFontCache.begin());
  FFontCache.push_back({key, FQFont, FMetrics, FWidthMetrics, FWidthScale, FWidths});
}

void TQPainterCanvas::MoveTo(int X, int Y) {
  Flush();
  FPos = {X, Y};
}

void TQPainterCanvas::AddVertex(const QPointF& P) {
  // Deviation allowed from a straight run, in device pixels; far below what can be seen.
  constexpr double kTolerance = 0.2;
  const std::size_t n = FPath.size();
  if (FRaster && n >= 2 && FHasRun) {
    const QPointF& start = FPath[n - 2];
    const double dx = P.x() - start.x();
    const double dy = P.y() - start.y();
    const double along = dx * FRunDx + dy * FRunDy;
    const double across = dx * FRunDy - dy * FRunDx;
    if (std::fabs(across) <= kTolerance && along >= FRunEndAlong) {
      FPath[n - 1] = P;
      FRunEndAlong = along;
      return;
    }
  }
  FHasRun = false;
  if (n >= 1) {
    const double dx = P.x() - FPath[n - 1].x();
    const double dy = P.y() - FPath[n - 1].y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
      FRunDx = dx / length;
      FRunDy = dy / length;
      FRunEndAlong = dx * FRunDx + dy * FRunDy;
      FHasRun = true;
    }
  }
  FPath.push_back(P);
}

void TQPainterCanvas::LineTo(int X, int Y) {
  if (FPath.empty()) {
    FPath.push_back(ToDevice(FPos.X, FPos.Y));
    FHasRun = false;
    FPathThin = ThinLinesPossible();
  }
  // Written pixel by pixel, a vertex costs next to nothing; only the painter gains from
  // fewer of them.
  if (FPathThin) {
    FPath.push_back(ToDevice(X, Y));
  } else {
    AddVertex(ToDevice(X, Y));
  }
  FPos = {X, Y};
}

void TQPainterCanvas::FillRect(const TIRect& Rect) {
  Flush();
  if (FBrushStyle != bsSolid) return;
  FPainter.fillRect(ToDevice(Rect), ToQColor(FBrushColor));
}

void TQPainterCanvas::Polygon(const std::vector<TIPoint>& Points) {
  Flush();
  if (Points.empty()) return;
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(Points.size()));
  for (const TIPoint& p : Points) poly.append(ToDevice(p.X, p.Y));
  FPainter.setPen(FQPen);
  if (FBrushStyle == bsSolid) {
    FPainter.setBrush(ToQColor(FBrushColor));
  } else {
    FPainter.setBrush(Qt::NoBrush);
  }
  FPainter.drawPolygon(poly);
  FPainter.setBrush(Qt::NoBrush);
}

void TQPainterCanvas::TextOut(int X, int Y, const std::string& Text) {
  Flush();
  if (Text.empty()) return;
  const QString text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  const QPointF at = ToDevice(X, Y);
  const QTransform base = FPainter.worldTransform();
  // Texts are laid out in logical units with y downward from the top left corner of the
  // first cell, scaled by the vertical scale alone (a stretched mapping must not distort
  // the glyphs) and turned about that corner.
  QTransform t;
  t.translate(at.x(), at.y());
  t.scale(std::fabs(FSy), std::fabs(FSy));
  t.rotate(-FFont.Orientation / 10.0);
  FPainter.save();
  FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  FPainter.setWorldTransform(t * base);
  const double ascent = FMetrics.ascent();
  if (!FTransparent) {
    FPainter.fillRect(QRectF(0, 0, Advance(Text), ascent + FMetrics.descent()),
                      ToQColor(FBrushColor));
  }
  FPainter.setFont(FQFont);
  FPainter.setPen(ToQColor(FFont.Color));
  FPainter.drawText(QPointF(0, ascent), text);
  FPainter.restore();
}

double TQPainterCanvas::TextWidthFactor() const {
  // Glyphs are scaled by |FSy| on the device; along the baseline a logical unit is
  // `along` device units long.
  const double angle = FFont.Orientation / 10.0 * std::numbers::pi / 180.0;
  const double along = std::hypot(FSx * std::cos(angle), FSy * std::sin(angle));
  return along > 0 ? std::fabs(FSy) / along : 1.0;
}

double TQPainterCanvas::Advance(const std::string& Text) const {
  auto found = FWidths->find(Text);
  if (found == FWidths->end()) {
    // Labels come and go with the axes; a long session must not collect them all.
    constexpr std::size_t kMaxTexts = 4096;
    if (FWidths->size() >= kMaxTexts) FWidths->clear();
    const double width = FWidthMetrics.horizontalAdvance(
        QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
    found = FWidths->emplace(Text, width).first;
  }
  return found->second * FWidthScale;
}

int TQPainterCanvas::TextWidth(const std::string& Text) const {
  return RoundLogical(Advance(Text) * TextWidthFactor());
}

int TQPainterCanvas::TextHeight(const std::string&) const {
  return RoundLogical(FMetrics.ascent() + FMetrics.descent());
}

void TQPainterCanvas::DrawBitmap(const TIRect& Rect, const TBitmap& Bitmap,
                                 std::optional<TColor> Replaced) {
  Flush();
  if (Bitmap.Width <= 0 || Bitmap.Height <= 0 ||
      Bitmap.Pixels.size() < static_cast<std::size_t>(Bitmap.Width) * Bitmap.Height) {
    return;
  }
  QImage image(Bitmap.Width, Bitmap.Height, QImage::Format_RGB32);
  if (image.isNull()) return;
  for (int y = 0; y < Bitmap.Height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < Bitmap.Width; ++x) {
      TColor c = Bitmap.Pixel(x, y);
      if (Replaced && c == *Replaced) c = FBrushColor;
      line[x] = ToQColor(c).rgb();
    }
  }
  FPainter.drawImage(ToDevice(Rect), image);
}

void TQPainterCanvas::StretchDraw(const TIRect& Rect, const TBitmap& Bitmap) {
  DrawBitmap(Rect, Bitmap, std::nullopt);
}

void TQPainterCanvas::BrushCopy(const TIRect& Rect, const TBitmap& Bitmap, TColor Replaced) {
  DrawBitmap(Rect, Bitmap, Replaced);
}

}  // namespace tlm
