/*
 * Draws a diagram on an SVG, PDF, image, screen or printer device; all routes end in DrawPage,
 * which differs per caller only in resolution, window setup and layers. For files,
 * RenderDiagramFile checks its arguments, measures the plot field once and lets one writer fill a
 * memory buffer through DrawTrueScale. ExportDiagram then passes the finished bytes to
 * WriteOutputFile, while DiagramSvg and DiagramPng return them to the caller. Each drawing builds
 * its own canvas and plot, so nothing carries over from one call to the next.
 */
#include "qt/diagram_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

#include "env/numtext.h"
#include "env/outputfile.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "qt/qpainter_canvas.h"

namespace tlm {

namespace {

// One SVG user unit is one logical unit of the engine: 0.1 mm.
constexpr int kSvgDpi = 254;
constexpr int kPdfDpi = 1200;

// The diagram on the page, with the window that SetWindow gives the engine. Dpi as for
// the canvas.
template <typename TSetWindow>
void DrawPage(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize, double Dpi,
              TSetWindow SetWindow, const TDiagramLayers& Layers = dlPage) {
  TQPainterCanvas canvas(Painter, Dpi);
  TPlot plot(&canvas);
  // The page field has to be set before SetWindow runs, because the true-scale callback reads
  // plot.WindField.
  SetPageField(plot, PageSize);
  SetWindow(plot);
  DrawDiagram(plot, Data, Layers);
  // Flushed while the painter is still active; DrawTrueScale ends it right after this returns.
  canvas.Flush();
}

// Draws the page with the metafile mapping, antialiased: the upper left corner of the plot
// field at the device origin, 0.1 mm per logical unit at the device's resolution.
bool DrawTrueScale(QPaintDevice& Device, const TDiagramData& Data, const TFPoint& PageSize,
                   double Dpi) {
  QPainter painter;
  if (!painter.begin(&Device)) return false;
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawPage(painter, Data, PageSize, Dpi, [](TPlot& plot) { plot.SetClipWindow(plot.WindField); });
  // The result of end() counts as success or failure, and the device is finished before the caller
  // uses it, as WritePng does when it saves the image.
  return painter.end();
}

// Field is the page's plot field as PlotFieldSize gives it, not empty.
bool WriteSvg(const TDiagramData& Data, const TFPoint& PageSize, const QSize& Field,
              QIODevice& Out) {
  QSvgGenerator svg;
  svg.setOutputDevice(&Out);
  svg.setResolution(kSvgDpi);
  // Size and view box are equal, so user units map one to one: a field 1900 wide at 254 dpi comes
  // out as 1900 / 254 * 25.4 = 190 mm.
  svg.setSize(Field);
  svg.setViewBox(QRect(QPoint(0, 0), Field));
  svg.setTitle(QString::fromStdString(Data.Description));
  return DrawTrueScale(svg, Data, PageSize, kSvgDpi);
}

bool WritePdf(const TDiagramData& Data, const TFPoint& PageSize, const QSize& Field,
              QIODevice& Out) {
  QPdfWriter pdf(&Out);
  // Must be the same value that DrawTrueScale gets below, or the drawing no longer fits the page.
  pdf.setResolution(kPdfDpi);
  pdf.setCreator(QStringLiteral("Tallowmere"));
  pdf.setTitle(QString::fromStdString(Data.Description));
  // Field is in 0.1 mm, so 1900 x 2740 gives 190 x 274 mm. ExactMatch keeps Qt from replacing this
  // with a standard size that is merely close.
  const QPageSize size(QSizeF(Field.width() / 10.0, Field.height() / 10.0), QPageSize::Millimeter,
                       QString(), QPageSize::ExactMatch);
  // Set before painting begins, so that it applies to the first page. Zero margins put the device
  // origin at the corner of the sheet.
  pdf.setPageLayout(
      QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  return DrawTrueScale(pdf, Data, PageSize, kPdfDpi);
}

bool WritePng(const TDiagramData& Data, const TFPoint& PageSize, const QSize& Field, QIODevice& Out,
              int Dpi) {
  // 254 logical units make an inch: at 150 dpi, 1900 x 2740 units become 1122 x 1618 pixels.
  const QSize pixels(static_cast<int>(std::lround(Field.width() * Dpi / 254.0)),
                     static_cast<int>(std::lround(Field.height() * Dpi / 254.0)));
  QImage image(pixels, QImage::Format_RGB32);
  if (image.isNull()) return false;
  // PNG stores its resolution per metre; 150 dpi becomes 5906. Without it a viewer could not
  // recover the true size.
  const int dotsPerMeter = static_cast<int>(std::lround(Dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  return DrawTrueScale(image, Data, PageSize, Dpi) && image.save(&Out, "PNG");
}

}  // namespace

TExportFormat ExportFormatOf(const std::string& FileName) {
  // Only the part after the last dot counts: "a.svg.png" is a PNG, and a name without a dot is
  // efUnknown.
  const QString suffix = QFileInfo(QString::fromStdString(FileName)).suffix().toLower();
  if (suffix == QLatin1String("svg")) return efSvg;
  if (suffix == QLatin1String("pdf")) return efPdf;
  if (suffix == QLatin1String("png")) return efPng;
  return efUnknown;
}

QSize PlotFieldSize(const TFPoint& PageSize) {
  // A plot without a canvas is enough for measuring. Logical y grows upwards, hence Top minus
  // Bottom for the height.
  TPlot page;
  SetPageField(page, PageSize);
  return QSize(page.WindField.Right - page.WindField.Left,
               page.WindField.Top - page.WindField.Bottom);
}

bool RenderDiagramFile(const TDiagramData& Data, const TFPoint& PageSize, TExportFormat Format,
                       int Dpi, std::string& Bytes, std::string& Message) {
  Bytes.clear();
  Message.clear();
  // Dpi matters for PNG only, so DiagramSvg can pass 0. The message spells out the limits, so it
  // has to change together with the constants.
  if (Format == efPng && (Dpi < kMinExportDpi || Dpi > kMaxExportDpi)) {
    Message = FormatText(Tr("The resolution must lie between 30 and 600 dpi, not %1."),
                         {IntToZeroStr(Dpi, 0)});
    return false;
  }
  const QSize field = PlotFieldSize(PageSize);
  if (field.width() <= 0 || field.height() <= 0) {
    Message = Tr("The page is too small for a diagram.");
    return false;
  }
  QByteArray data;
  bool ok = false;
  {
    // The picture is complete in memory before any file is touched.
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    switch (Format) {
      case efSvg:
        ok = WriteSvg(Data, PageSize, field, out);
        break;
      case efPdf:
        ok = WritePdf(Data, PageSize, field, out);
        break;
      case efPng:
        ok = WritePng(Data, PageSize, field, out, Dpi);
        break;
      case efUnknown:
        Message = Tr("Unknown picture format (svg, pdf or png).");
        return false;
    }
  }
  // Bytes is filled only after this check, so it stays empty on every failure.
  if (!ok || data.isEmpty()) {
    Message = Tr("The diagram could not be drawn.");
    return false;
  }
  Bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
  return true;
}

bool ExportDiagram(const TDiagramData& Data, const TFPoint& PageSize, const std::string& FileName,
                   int Dpi, std::string& Message) {
  Message.clear();
  const TExportFormat format = ExportFormatOf(FileName);
  // Checked here as well as in RenderDiagramFile so that the message can name the file.
  if (format == efUnknown) {
    Message = FormatText(Tr("Unknown picture format of \"%1\" (svg, pdf or png)."), {FileName});
    return false;
  }
  std::string bytes, reason;
  // Message already holds the reason when rendering fails; reason is only for the write below.
  if (!RenderDiagramFile(Data, PageSize, format, Dpi, bytes, Message)) return false;
  if (WriteOutputFile(FileName, bytes, reason)) return true;
  Message = FormatText(Tr("Cannot write the file \"%1\": %2"), {FileName, reason});
  return false;
}

void PaintDiagramOnScreen(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize,
                          const QSize& Size, const TDiagramLayers& Layers) {
  DrawPage(
      Painter, Data, PageSize, 0,
      [&](TPlot& plot) {
        SetScreenView(plot, TIPoint{Size.width(), Size.height()});
      },
      Layers);
}

void PaintDiagramForPrint(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize) {
  DrawPage(Painter, Data, PageSize, 0, [](TPlot& plot) { plot.SetPrintWindow(shMargin); });
}

QImage RenderDiagramImage(const TDiagramData& Data, const TFPoint& PageSize, const QSize& Size,
                          bool Antialiased) {
  QImage image(Size, QImage::Format_RGB32);
  // An empty Size or a failed allocation gives a null image, which is returned as it is.
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, Antialiased);
  PaintDiagramOnScreen(painter, Data, PageSize, Size);
  return image;
}

QByteArray DiagramSvg(const TDiagramData& Data, const TFPoint& PageSize) {
  std::string bytes, message;
  if (!RenderDiagramFile(Data, PageSize, efSvg, 0, bytes, message)) return {};
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QImage DiagramPng(const TDiagramData& Data, const TFPoint& PageSize, int Dpi) {
  // Encoded and decoded again, so the picture has the pixels and resolution of the exported file.
  // A Dpi out of range also gives a null image, and the message is dropped.
  std::string bytes, message;
  if (!RenderDiagramFile(Data, PageSize, efPng, Dpi, bytes, message)) return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<int>(bytes.size()), "PNG");
}

}  // namespace tlm
