// Texts end where their alignment says, on every kind of output: the glyphs that are drawn
// take the width the engine measured for the alignment.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>

#include "plot/diagram.h"
#include "plot/winplot.h"
#include "qt/qpainter_canvas.h"

namespace tlm {
namespace {

// The rasters are looked at with this many pixels per inch.
constexpr double kRasterDpi = 600;
constexpr double kPxPerUnit = kRasterDpi / 254;  // one logical unit is 0.1 mm
const TFPoint kPage{21.0, 5.0};

struct TText {
  const char* name;
  const char* text;
  bool format;
};

// Markup shown as it is, and level shifts drawn in segments; every text begins and ends with
// a letter of small, known side bearings.
const TText kTexts[] = {
    {"FileName", "Ha_rather_long_circuit_name.nwd (21.12.2026)H", false},
    {"LevelShifts", "HR_load = 10k and f_c = 1.59 kHz, gain 10^3 H", true},
    {"Exponent", "H4,7\u00B710^3_H", true},
};

// Where one text came out, in pixels of the raster, and where its alignment wants it.
struct TOutcome {
  double inkLeft = 0, inkRight = 0;  // outer edges of the ink
  double anchor = 0;                 // the anchor's x
  double bearingLeft = 0, bearingRight = 0;
};

// The horizontal ink extent of the pixels darker than mid grey.
std::optional<std::pair<double, double>> InkColumns(const QImage& image) {
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(line[x]) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  if (right < 0) return std::nullopt;
  return std::pair<double, double>(left, right + 1.0);
}

// Draws one text with the engine on a painter whose device has `dpi`; `window` sets the
// engine's window. Returns the anchor's device x and the side bearings in device units.
using TWindow = std::function<void(TPlot&)>;
void DrawText(QPainter& painter, double dpi, const TWindow& window, const TText& t, int align,
              double x, TOutcome& out, double deviceToRaster) {
  TQPainterCanvas canvas(painter, dpi);
  TPlot plot(&canvas);
  SetPageField(plot, kPage);
  window(plot);
  plot.StartPlot(true, 15);
  plot.SetTextHeight(0.5);
  const double y = 2.0;
  plot.PlotColStr(x, y, t.text, t.format, align, 0);
  canvas.Flush();

  int lx, ly;
  plot.RawScale(x + plot.UserOrigin.X, y + plot.UserOrigin.Y, lx, ly);
  double dx, dy;
  canvas.Mapping().LogicalToDevice(canvas.DpiX(), canvas.DpiY(), lx, ly, dx, dy);
  out.anchor = dx * deviceToRaster;
  // The glyphs are scaled by the vertical scale of the mapping.
  double sx, sy;
  canvas.Mapping().Scales(canvas.DpiX(), canvas.DpiY(), sx, sy);
  TFont font = canvas.Font();
  font.Height = 50;
  font.Weight = 400;
  canvas.SetFont(font);
  // Bearings at a large size: at 50 pixels they come out rounded.
  QFont large = canvas.QtFont();
  large.setPixelSize(2000);
  const QFontMetricsF metrics(large);
  const double scale = 50.0 / 2000 * std::fabs(sy) * deviceToRaster;
  out.bearingLeft = metrics.leftBearing(QChar('H')) * scale;
  out.bearingRight = metrics.rightBearing(QChar('H')) * scale;
}

const TWindow kTrueScale = [](TPlot& plot) { plot.SetClipWindow(plot.WindField); };

QSize FieldUnits() {
  TPlot page;
  SetPageField(page, kPage);
  return QSize(page.WindField.Right - page.WindField.Left,
               page.WindField.Top - page.WindField.Bottom);
}

QImage WhiteRaster(QSize size, double dpi) {
  QImage image(size, QImage::Format_RGB32);
  const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  return image;
}

QSize RasterSize() {
  const QSize f = FieldUnits();
  return QSize(static_cast<int>(std::lround(f.width() * kPxPerUnit)),
               static_cast<int>(std::lround(f.height() * kPxPerUnit)));
}

// Each kind of output: draws and hands back the raster of what was drawn.
std::optional<QImage> OnPng(const TText& t, int align, double x, TOutcome& out) {
  QImage image = WhiteRaster(RasterSize(), kRasterDpi);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawText(painter, kRasterDpi, kTrueScale, t, align, x, out, 1.0);
  painter.end();
  return image;
}

std::optional<QImage> OnSvg(const TText& t, int align, double x, TOutcome& out) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const QSize field = FieldUnits();
  {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(254);
    svg.setSize(field);
    svg.setViewBox(QRect(QPoint(0, 0), field));
    QPainter painter(&svg);
    DrawText(painter, 254, kTrueScale, t, align, x, out, kPxPerUnit);
  }
  QSvgRenderer renderer(buffer.data());
  if (!renderer.isValid()) return std::nullopt;
  QImage image = WhiteRaster(RasterSize(), kRasterDpi);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
  return image;
}

std::optional<QImage> OnPdf(const TText& t, int align, double x, TOutcome& out) {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (pdftoppm.isEmpty()) return std::nullopt;
  QTemporaryDir dir;
  const QString file = dir.filePath("t.pdf");
  const QSize field = FieldUnits();
  {
    QPdfWriter pdf(file);
    pdf.setResolution(1200);
    const QPageSize size(QSizeF(field.width() / 10.0, field.height() / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    pdf.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&pdf);
    DrawText(painter, 1200, kTrueScale, t, align, x, out, kRasterDpi / 1200);
  }
  QProcess run;
  run.start(pdftoppm,
            {"-r", QString::number(kRasterDpi), "-png", "-singlefile", file, dir.filePath("t")});
  if (!run.waitForFinished(30000) || run.exitCode() != 0) return std::nullopt;
  QImage image(dir.filePath("t.png"));
  if (image.isNull()) return std::nullopt;
  return image.convertToFormat(QImage::Format_RGB32);
}

// The screen's stretched mapping on an image much wider than the page is tall.
std::optional<QImage> OnImage(const TText& t, int align, double x, TOutcome& out) {
  const QSize size(6000, 700);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawText(
      painter, 0,
      [&](TPlot& plot) {
        SetScreenView(plot, TIPoint{size.width(), size.height()});
      },
      t, align, x, out, 1.0);
  return image;
}

struct TKind {
  const char* name;
  std::optional<QImage> (*draw)(const TText&, int, double, TOutcome&);
  double pxPerUnit;  // raster pixels per logical unit along x
};

void PrintTo(const TKind& kind, std::ostream* os) { *os << kind.name; }
void PrintTo(const TText& text, std::ostream* os) { *os << text.name; }

class TextExtentTest : public ::testing::TestWithParam<std::tuple<TKind, TText>> {};

TEST_P(TextExtentTest, EndsWhereItsAlignmentSays) {
  const auto& [kind, text] = GetParam();
  struct {
    int align;
    double x;                                   // cm
  } cases[] = {{1, 2.5}, {4, 9.5}, {7, 18.5}};  // left, centre, right, all at the bottom
  for (const auto& c : cases) {
    TOutcome out;
    const std::optional<QImage> image = kind.draw(text, c.align, c.x, out);
    if (!image) GTEST_SKIP() << "no raster for " << kind.name;
    const auto ink = InkColumns(*image);
    ASSERT_TRUE(ink) << "align " << c.align;
    const double start = ink->first - out.bearingLeft;
    const double end = ink->second + out.bearingRight;
    // 0.1 mm, and half a pixel for the edge of the antialiased ink.
    const double tolerance = kind.pxPerUnit + 0.5;
    const double at = c.align == 1 ? start : c.align == 7 ? end : (start + end) / 2;
    EXPECT_NEAR(at, out.anchor, tolerance)
        << kind.name << " align " << c.align << ": ink " << ink->first << " ... " << ink->second;
  }
}

// On the screen image of 6000 x 700 pixels a logical unit is 6000 / 1900 pixels wide.
const TKind kKinds[] = {{"Png", OnPng, kPxPerUnit},
                        {"Svg", OnSvg, kPxPerUnit},
                        {"Pdf", OnPdf, kPxPerUnit},
                        {"StretchedImage", OnImage, 6000.0 / 1900}};

INSTANTIATE_TEST_SUITE_P(Outputs, TextExtentTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kTexts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tlm
