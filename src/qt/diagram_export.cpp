#include "qt/diagram_export.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <charconv>
#include <cmath>

#include "env/translate.h"
#include "qt/qpainter_canvas.h"

namespace tlm {

namespace {

// One SVG user unit is one logical unit of the engine: 0.1 mm.
constexpr int kSvgDpi = 254;
constexpr int kPdfDpi = 1200;

std::string Substitute(std::string Text, const std::string& Value) {
  const std::size_t at = Text.find("%1");
  if (at != std::string::npos) Text.replace(at, 2, Value);
  return Text;
}

std::string IntText(int Value) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string CannotWrite(const std::string& FileName) {
  return Substitute(Tr("Cannot write the file \"%1\"."), FileName);
}

// Draws the page with the metafile mapping: the upper left corner of the plot field at
// the device origin, 0.1 mm per logical unit at the device's resolution.
void DrawTrueScale(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize,
                   double Dpi) {
  TQPainterCanvas canvas(Painter, Dpi);
  TPlot plot(&canvas);
  SetPageField(plot, PageSize);
  plot.SetClipWindow(plot.WindField);
  DrawDiagram(plot, Data);
  canvas.Flush();
}

bool WriteSvg(const TDiagramData& Data, const TFPoint& PageSize, const QString& File) {
  const QSize field = PlotFieldSize(PageSize);
  QSvgGenerator svg;
  svg.setFileName(File);
  svg.setResolution(kSvgDpi);
  svg.setSize(field);
  svg.setViewBox(QRect(QPoint(0, 0), field));
  svg.setTitle(QString::fromStdString(Data.Description));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawTrueScale(painter, Data, PageSize, kSvgDpi);
  return painter.end();
}

bool WritePdf(const TDiagramData& Data, const TFPoint& PageSize, const QString& File) {
  const QSize field = PlotFieldSize(PageSize);
  QPdfWriter pdf(File);
  pdf.setResolution(kPdfDpi);
  pdf.setCreator(QStringLiteral("Tallowmere"));
  pdf.setTitle(QString::fromStdString(Data.Description));
  const QPageSize size(QSizeF(field.width() / 10.0, field.height() / 10.0), QPageSize::Millimeter,
                       QString(), QPageSize::ExactMatch);
  pdf.setPageLayout(
      QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&pdf)) return false;
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawTrueScale(painter, Data, PageSize, kPdfDpi);
  return painter.end();
}

bool WritePng(const TDiagramData& Data, const TFPoint& PageSize, const QString& File, int Dpi) {
  const QSize field = PlotFieldSize(PageSize);
  const QSize pixels(static_cast<int>(std::lround(field.width() * Dpi / 254.0)),
                     static_cast<int>(std::lround(field.height() * Dpi / 254.0)));
  QImage image(pixels, QImage::Format_RGB32);
  if (image.isNull()) return false;
  const int dotsPerMeter = static_cast<int>(std::lround(Dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawTrueScale(painter, Data, PageSize, Dpi);
  }
  return image.save(File, "PNG");
}

}  // namespace

TExportFormat ExportFormatOf(const std::string& FileName) {
  const QString suffix = QFileInfo(QString::fromStdString(FileName)).suffix().toLower();
  if (suffix == QLatin1String("svg")) return efSvg;
  if (suffix == QLatin1String("pdf")) return efPdf;
  if (suffix == QLatin1String("png")) return efPng;
  return efUnknown;
}

QSize PlotFieldSize(const TFPoint& PageSize) {
  TPlot page;
  SetPageField(page, PageSize);
  return QSize(page.WindField.Right - page.WindField.Left,
               page.WindField.Top - page.WindField.Bottom);
}

bool ExportDiagram(const TDiagramData& Data, const TFPoint& PageSize, const std::string& FileName,
                   int Dpi, std::string& Message) {
  Message.clear();
  const TExportFormat format = ExportFormatOf(FileName);
  if (format == efUnknown) {
    Message = Substitute(Tr("Unknown picture format of \"%1\" (svg, pdf or png)."), FileName);
    return false;
  }
  if (format == efPng && (Dpi < kMinExportDpi || Dpi > kMaxExportDpi)) {
    Message =
        Substitute(Tr("The resolution must lie between 30 and 600 dpi, not %1."), IntText(Dpi));
    return false;
  }
  const QSize field = PlotFieldSize(PageSize);
  if (field.width() <= 0 || field.height() <= 0) {
    Message = Tr("The page is too small for a diagram.");
    return false;
  }
  const QString file = QString::fromStdString(FileName);
  bool ok = false;
  switch (format) {
    case efSvg:
      ok = WriteSvg(Data, PageSize, file);
      break;
    case efPdf:
      ok = WritePdf(Data, PageSize, file);
      break;
    case efPng:
      ok = WritePng(Data, PageSize, file, Dpi);
      break;
    case efUnknown:
      break;
  }
  if (!ok) Message = CannotWrite(FileName);
  return ok;
}

void PaintDiagramOnScreen(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize,
                          const QSize& Size) {
  TQPainterCanvas canvas(Painter);
  TPlot plot(&canvas);
  SetPageField(plot, PageSize);
  SetScreenView(plot, TIPoint{Size.width(), Size.height()});
  DrawDiagram(plot, Data);
  canvas.Flush();
}

void PaintDiagramForPrint(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize) {
  TQPainterCanvas canvas(Painter);
  TPlot plot(&canvas);
  SetPageField(plot, PageSize);
  plot.SetPrintWindow(shMargin);
  DrawDiagram(plot, Data);
  canvas.Flush();
}

QImage RenderDiagramImage(const TDiagramData& Data, const TFPoint& PageSize, const QSize& Size,
                          bool Antialiased) {
  QImage image(Size, QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, Antialiased);
  PaintDiagramOnScreen(painter, Data, PageSize, Size);
  return image;
}

}  // namespace tlm
