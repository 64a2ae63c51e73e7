#include "qt/qpainter_canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cmath>
#include <functional>

#include "plot/winplot.h"

namespace tlm {
namespace {

constexpr TColor kRed = 0x0000FF;

// A white image of 254 dots per inch, so that one logical unit of the metric mapping is
// one pixel.
QImage WhiteImage(int w, int h, double dpi = 254) {
  QImage image(w, h, QImage::Format_RGB32);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  image.fill(Qt::white);
  return image;
}

// Bounding box of the pixels that are not white.
QRect Ink(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

TEST(QPainterCanvas, ArialResolvesToAMetricCompatibleSans) {
  QImage image = WhiteImage(10, 10);
  QPainter painter(&image);
  TQPainterCanvas canvas(painter);
  TFont font;
  font.Height = 30;
  canvas.SetFont(font);
  const QString family = QFontInfo(canvas.QtFont()).family();
  EXPECT_TRUE(family == "Liberation Sans" || family == "Arimo" || family == "DejaVu Sans")
      << family.toStdString();
}

// Widths are measured in logical units, so they grow with the height alone and do not
// depend on the device or its mapping.
TEST(QPainterCanvas, TextWidthFollowsLogicalUnits) {
  QImage coarse = WhiteImage(10, 10, 72);
  QImage fine = WhiteImage(10, 10, 1200);
  QPainter p1(&coarse), p2(&fine);
  TQPainterCanvas c1(p1), c2(p2);
  c2.SetMapMode(mmAnisotropic);
  c2.SetWindowExt({1000, -1000});
  c2.SetViewportExt({37, 500});
  TFont font;
  font.Height = 30;
  c1.SetFont(font);
  c2.SetFont(font);
  const std::string label = "1,0k";
  // On a stretched mapping the glyphs keep their shape: with 13.5 times as many device
  // units per logical unit in y as in x, a text takes 13.5 times the logical width.
  EXPECT_NEAR(c2.TextWidth(label), (2 * 0.556 + 0.278 + 0.5) * 30 * (500.0 / 37), 2.0);
  c2.SetViewportExt({500, 500});
  EXPECT_EQ(c1.TextWidth(label), c2.TextWidth(label));
  // Liberation Sans: digits 0.556 em, comma 0.278 em, k 0.5 em.
  EXPECT_NEAR(c1.TextWidth(label), (2 * 0.556 + 0.278 + 0.5) * 30, 1.0);
  font.Height = 300;
  c1.SetFont(font);
  EXPECT_NEAR(c1.TextWidth(label), (2 * 0.556 + 0.278 + 0.5) * 300, 2.0);
  EXPECT_NEAR(c1.TextHeight(label), 300 * 1.117, 3.0);
}

TEST(QPainterCanvas, MetricMappingPutsTheWindowOriginAtTheDeviceOrigin) {
  QImage image = WhiteImage(200, 200);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    TQPainterCanvas canvas(painter);
    canvas.SetMapMode(mmMetric);
    canvas.SetWindowOrg({100, 300});
    canvas.SetPenColor(kRed);
    canvas.SetPenWidth(4);
    canvas.MoveTo(120, 200);  // device (20, 100): y grows downward on the device
    canvas.LineTo(220, 200);
    canvas.LineTo(220, 150);  // continues the polyline to device (120, 150)
  }
  EXPECT_TRUE(IsRed(image.pixel(70, 100)));
  EXPECT_TRUE(IsRed(image.pixel(120, 130)));
  EXPECT_FALSE(IsRed(image.pixel(70, 90)));
  EXPECT_FALSE(IsRed(image.pixel(10, 100)));
  const QRect ink = Ink(image);
  EXPECT_NEAR(ink.left(), 20, 2);
  EXPECT_NEAR(ink.top(), 100, 2);
  EXPECT_NEAR(ink.right(), 120, 2);
  EXPECT_NEAR(ink.bottom(), 150, 2);
}

TEST(QPainterCanvas, AnisotropicMappingStretchesEachDirection) {
  QImage image = WhiteImage(200, 100);
  {
    QPainter painter(&image);
    TQPainterCanvas canvas(painter);
    canvas.SetMapMode(mmAnisotropic);
    canvas.SetWindowOrg({0, 1000});
    canvas.SetWindowExt({1000, -1000});
    canvas.SetViewportExt({200, 100});
    canvas.SetBrushColor(kRed);
    canvas.FillRect({0, 1000, 500, 500});
  }
  EXPECT_EQ(Ink(image), QRect(0, 0, 100, 50));
  EXPECT_TRUE(IsRed(image.pixel(50, 25)));
}

// The given point is the top left corner of the first character cell; a text turned by 90
// degrees runs upward from it with its cells to the right.
TEST(QPainterCanvas, TextHangsFromItsTopLeftCorner) {
  struct Case {
    int orientation;
    bool inkRightAndAbove;
  };
  for (const Case c : {Case{0, false}, Case{900, true}}) {
    SCOPED_TRACE(c.orientation);
    QImage image = WhiteImage(400, 400);
    {
      QPainter painter(&image);
      TQPainterCanvas canvas(painter);
      canvas.SetWindowOrg({0, 400});
      TFont font;
      font.Height = 100;
      font.Orientation = c.orientation;
      canvas.SetFont(font);
      canvas.TextOut(200, 200, "HH");  // device (200, 200)
    }
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isEmpty());
    if (!c.inkRightAndAbove) {
      // "H" has its top at the ascent minus the cap height, 0.905 - 0.716 em below the top.
      EXPECT_NEAR(ink.top(), 200 + 19, 3);
      EXPECT_NEAR(ink.bottom(), 200 + 90, 3);
      EXPECT_GE(ink.left(), 200);
      EXPECT_NEAR(ink.width(), 2 * 72 - 16, 8);
    } else {
      EXPECT_NEAR(ink.left(), 200 + 19, 3);
      EXPECT_NEAR(ink.right(), 200 + 90, 3);
      EXPECT_LE(ink.bottom(), 200);
    }
  }
}

// The engine's screen window with a zoom of 2: Origin 0 shows the upper left quarter of
// the plot field, Origin 100 the lower right one.
TEST(QPainterCanvas, ScreenZoomShowsAQuarterOfThePlotField) {
  struct Case {
    TFPoint origin;
    QRect ink;
  } cases[] = {{{0, 0}, QRect(0, 0, 200, 100)}, {{100, 100}, QRect()}, {{100, 0}, QRect()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin.X);
    QImage image = WhiteImage(200, 100);
    {
      QPainter painter(&image);
      TQPainterCanvas canvas(painter);
      TPlot plot(&canvas);
      plot.SetPlotField({21.0, 29.4}, {1, 1, 1, 1});
      plot.SetScreenWindowEx({200, 100}, c.origin, {2, 2});
      plot.PlotRect(1, 14.7, 10.5, 28.4, kRed);  // the upper left quarter
    }
    EXPECT_EQ(Ink(image), c.ink);
  }
}

TEST(QPainterCanvas, OpaqueTextFillsItsCellsWithTheBrush) {
  QImage image = WhiteImage(300, 200);
  {
    QPainter painter(&image);
    TQPainterCanvas canvas(painter);
    canvas.SetWindowOrg({0, 200});
    canvas.SetBrushColor(kRed);
    canvas.SetTextTransparent(false);
    TFont font;
    font.Height = 50;
    canvas.SetFont(font);
    canvas.TextOut(10, 190, "a a");
  }
  // The blank between the letters is filled as well: a cell box of width x 1.117 em.
  const QRect ink = Ink(image);
  EXPECT_NEAR(ink.left(), 10, 1);
  EXPECT_NEAR(ink.top(), 10, 1);
  EXPECT_NEAR(ink.height(), 56, 2);
  EXPECT_TRUE(IsRed(image.pixel(10 + ink.width() / 2, 12)));
}

TEST(QPainterCanvas, DashedPenLeavesGaps) {
  QImage image = WhiteImage(400, 20);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    TQPainterCanvas canvas(painter);
    canvas.SetWindowOrg({0, 20});
    canvas.SetPenColor(kRed);
    canvas.SetPenWidth(2);
    canvas.SetPenStyle(psDash);
    canvas.MoveTo(0, 10);
    canvas.LineTo(400, 10);
    canvas.Flush();
  }
  int red = 0, gaps = 0;
  bool last = false;
  for (int x = 0; x < 400; ++x) {
    const bool r = IsRed(image.pixel(x, 10));
    red += r;
    gaps += last && !r;
    last = r;
  }
  // Dashes of 2 mm with gaps of 1 mm.
  EXPECT_NEAR(red, 400 * 2 / 3, 20);
  EXPECT_GE(gaps, 12);
}

// A bitmap is stretched onto its rectangle; BrushCopy paints one of its colours in the
// brush colour, and a bitmap whose pixels do not fill it draws nothing.
TEST(QPainterCanvas, BitmapsAreStretchedOntoTheirRectangle) {
  constexpr TColor kGreen = 0x00FF00, kBlue = 0xFF0000;
  const TBitmap checker{2, 1, {kRed, kGreen}};
  struct Case {
    const char* name;
    TBitmap bitmap;
    bool brushCopy;
    QRgb left, right;  // at the centres of the two halves of the rectangle
  } cases[] = {
      {"stretched", checker, false, qRgb(255, 0, 0), qRgb(0, 255, 0)},
      {"green in the brush colour", checker, true, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"too few pixels", TBitmap{2, 2, {kRed, kGreen}}, false, qRgb(255, 255, 255),
       qRgb(255, 255, 255)},
      {"no size", TBitmap{0, 1, {}}, true, qRgb(255, 255, 255), qRgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = WhiteImage(100, 50);
    {
      QPainter painter(&image);
      TQPainterCanvas canvas(painter);
      canvas.SetWindowOrg({0, 50});
      canvas.SetBrushColor(kBlue);
      const TIRect rect{20, 40, 80, 10};  // device (20, 10) to (80, 40)
      if (c.brushCopy) {
        canvas.BrushCopy(rect, c.bitmap, kGreen);
      } else {
        canvas.StretchDraw(rect, c.bitmap);
      }
    }
    EXPECT_EQ(image.pixel(35, 25), c.left);
    EXPECT_EQ(image.pixel(65, 25), c.right);
    EXPECT_EQ(image.pixel(10, 25), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 45), qRgb(255, 255, 255));
  }
}

// One-pixel curves on 32-bit images are written straight into the pixels; whatever the
// painter was told beyond plain copying still holds for them.
TEST(QPainterCanvas, DirectCurvesHonourThePainterState) {
  struct Case {
    const char* name;
    QImage::Format format;
    std::function<void(QPainter&, TQPainterCanvas&)> setUp;
    QRect ink;  // expected bounding box of the ink
  } cases[] = {
      {"plain", QImage::Format_RGB32, [](QPainter&, TQPainterCanvas&) {}, QRect(10, 20, 81, 31)},
      {"other format", QImage::Format_RGB888, [](QPainter&, TQPainterCanvas&) {},
       QRect(10, 20, 81, 31)},
      {"clipped", QImage::Format_RGB32,
       [](QPainter& p, TQPainterCanvas&) { p.setClipRect(0, 0, 50, 100); }, QRect(10, 20, 40, 14)},
      {"moved", QImage::Format_RGB32, [](QPainter& p, TQPainterCanvas&) { p.translate(5, 7); },
       QRect(15, 27, 81, 31)},
      // Drawn twice in exclusive-or mode, the line takes itself away again.
      {"xor", QImage::Format_RGB32, [](QPainter&, TQPainterCanvas& c) { c.SetPenMode(pmXor); },
       QRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(120, 100, c.format);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, false);
      TQPainterCanvas canvas(painter);
      canvas.SetMapMode(mmAnisotropic);
      canvas.SetWindowExt({120, -100});
      canvas.SetViewportExt({120, 100});
      canvas.SetWindowOrg({0, 100});
      canvas.SetPenColor(kRed);
      c.setUp(painter, canvas);
      for (int pass = 0; pass < (canvas.PenMode() == pmXor ? 2 : 1); ++pass) {
        canvas.MoveTo(10, 80);  // device (10, 20) to (90, 50)
        canvas.LineTo(50, 66);
        canvas.LineTo(90, 50);
        canvas.Flush();
      }
    }
    EXPECT_EQ(Ink(image), c.ink);
  }
}

}  // namespace
}  // namespace tlm
