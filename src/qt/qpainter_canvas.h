#pragma once
// A plot canvas on an active QPainter: QImage, QSvgGenerator, QPdfWriter, a widget or a
// QPrinter. The engine's logical units are mapped to device units by the canvas mapping;
// texts are drawn and measured in a font whose pixel size is its height in logical units,
// so label widths and heights stay in the engine's own units on every device. Glyphs are
// scaled by the mapping's vertical scale only, so they keep their shape on a stretched one.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plot/canvas.h"

namespace tlm {

QColor ToQColor(TColor Color);

class TQPainterCanvas : public TCanvas {
 public:
  // The painter must be active on its device and outlive the canvas. Dpi overrides the
  // device's logical resolution for the fixed mappings (0: ask the device). Lines are
  // antialiased as the painter's render hint says; texts always are.
  explicit TQPainterCanvas(QPainter& Painter, double Dpi = 0);
  ~TQPainterCanvas() override;
  TQPainterCanvas(const TQPainterCanvas&) = delete;
  TQPainterCanvas& operator=(const TQPainterCanvas&) = delete;

  // Draws what is still collected; the destructor does it as well.
  void Flush();

  void SetPenColor(TColor Color) override;
  void SetPenStyle(TPenStyle Style) override;
  void SetPenWidth(int Width) override;
  void SetPenMode(TPenMode Mode) override;

  void SetFont(const TFont& Font) override;

  void MoveTo(int X, int Y) override;
  void LineTo(int X, int Y) override;

  void FillRect(const TIRect& Rect) override;
  void Polygon(const std::vector<TIPoint>& Points) override;

  void TextOut(int X, int Y, const std::string& Text) override;
  int TextWidth(const std::string& Text) const override;
  int TextHeight(const std::string& Text) const override;

  void StretchDraw(const TIRect& Rect, const TBitmap& Bitmap) override;
  void BrushCopy(const TIRect& Rect, const TBitmap& Bitmap, TColor Replaced) override;

  double DpiX() const override { return FDpiX; }
  double DpiY() const override { return FDpiY; }

  // The font as it is drawn and measured, in logical units.
  const QFont& QtFont() const { return FQFont; }
  // Logical units along the baseline per unit of the font: 1 unless the mapping stretches
  // x and y differently, where the glyphs keep their shape and the widths follow.
  double TextWidthFactor() const;

 protected:
  void MappingChanged() override;

 private:
  QPointF ToDevice(double X, double Y) const { return QPointF(X * FSx + FOx, Y * FSy + FOy); }
  QRectF ToDevice(const TIRect& Rect) const;
  void ApplyPen();
  void ApplyCompositionMode();
  // Replaced: the bitmap colour that becomes the brush colour.
  void DrawBitmap(const TIRect& Rect, const TBitmap& Bitmap, std::optional<TColor> Replaced);

  QPainter& FPainter;
  double FDpiX = 96;
  double FDpiY = 96;
  bool FRaster = true;
  bool FRasterOps = false;
  double FSx = 1, FSy = -1, FOx = 0, FOy = 0;  // device = logical * scale + origin

  QFont FQFont;
  QFontMetricsF FMetrics;
  QFontMetricsF FWidthMetrics;  // the same font, large, for advances
  double FWidthScale = 1;       // from FWidthMetrics to the font's own size
  // The advances measured in FWidthMetrics, shared by all canvases of the thread.
  std::unordered_map<std::string, double>* FWidths = nullptr;
  // Advance of a text in the font's own size.
  double Advance(const std::string& Text) const;
  // The engine makes a font for every text and puts the previous one back afterwards;
  // the two Qt fonts involved are kept instead of being resolved again each time.
  struct TFontEntry {
    TFont Key;  // Color is not part of it
    QFont Font;
    QFontMetricsF Metrics;
    QFontMetricsF WidthMetrics;
    double WidthScale;
    std::unordered_map<std::string, double>* Widths;
  };
  std::vector<TFontEntry> FFontCache;

  // Consecutive LineTo calls with one pen become one polyline, which is much faster than
  // single segments and keeps dash patterns running along a curve.
  std::vector<QPointF> FPath;
  // On pixel devices a point that continues the last straight run of the polyline within
  // a fraction of a pixel replaces the run's end instead of adding a vertex.
  double FRunDx = 0, FRunDy = 0;  // unit direction of the last run
  double FRunEndAlong = 0;        // where the run's end lies along that direction
  bool FHasRun = false;
  void AddVertex(const QPointF& P);
  QPen FQPen;

  // Solid and dashed one-pixel curves on a 32-bit image are written into its pixels
  // directly.
  QImage* FImage = nullptr;         // the painter's image, when it allows that
  bool FThinPen = false;            // the pen is one pixel wide and copies
  std::vector<double> FThinDashes;  // its dash pattern in pixels, empty when solid
  bool FPathThin = false;           // the collected path is drawn that way
  bool ThinLinesPossible() const;
};

}  // namespace tlm
