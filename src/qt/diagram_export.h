#pragma once
// The diagram as a file: SVG, PDF or PNG, chosen by the file name's extension. The picture
// is the plot field of the page at true size (190 mm x 274 mm for the default page);
// the page margins are not part of it.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <string>

#include "plot/diagram.h"

namespace tlm {

enum TExportFormat { efUnknown, efSvg, efPdf, efPng };

inline constexpr int kDefaultExportDpi = 150;
inline constexpr int kMinExportDpi = 30;
inline constexpr int kMaxExportDpi = 600;

// By extension, without regard to case: ".svg", ".pdf", ".png".
TExportFormat ExportFormatOf(const std::string& FileName);

// Size of the plot field of a page in 0.1 mm (its logical units).
QSize PlotFieldSize(const TFPoint& PageSize);

// The file's bytes of the diagram of Data drawn on the page PageSize (cm); Dpi is the
// resolution of a PNG picture. False, with a translated message, when the format is unknown,
// the resolution out of range or the page too small.
bool RenderDiagramFile(const TDiagramData& Data, const TFPoint& PageSize, TExportFormat Format,
                       int Dpi, std::string& Bytes, std::string& Message);

// Writes the diagram of Data drawn on the page PageSize (cm) into FileName. Dpi is the
// resolution of a PNG picture. False, with a translated message in Message, when the
// format is unknown, the resolution out of range or the file cannot be written. The file
// goes through the program's one output path (WriteOutputFile).
bool ExportDiagram(const TDiagramData& Data, const TFPoint& PageSize, const std::string& FileName,
                   int Dpi, std::string& Message);

// The page's plot field stretched onto a drawing area of Size device pixels, as the
// screen shows it, or one layer of it; for a widget's paint handler.
void PaintDiagramOnScreen(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize,
                          const QSize& Size, const TDiagramLayers& Layers = dlPage);

// The whole page, margins included, at true size from the device origin (the top left
// corner of a printer's printable area).
void PaintDiagramForPrint(QPainter& Painter, const TDiagramData& Data, const TFPoint& PageSize);

// The page's plot field stretched onto an image of Size pixels, as on the screen. Lines
// without antialiasing draw a full page of curves in about half the time.
QImage RenderDiagramImage(const TDiagramData& Data, const TFPoint& PageSize, const QSize& Size,
                          bool Antialiased = false);

// The pictures that ExportDiagram writes, in memory (for the clipboard): the SVG document,
// and the image at Dpi. Empty when the page is too small for a diagram.
QByteArray DiagramSvg(const TDiagramData& Data, const TFPoint& PageSize);
QImage DiagramPng(const TDiagramData& Data, const TFPoint& PageSize, int Dpi);

}  // namespace tlm
