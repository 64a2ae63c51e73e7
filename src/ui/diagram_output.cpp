/*
 * Prints the diagram, writes it to a picture file or puts it on the clipboard, and settles which
 * printer and page size apply. An interactive export goes from the dialog through ExportFileName
 * to ExportDiagramReported, which shows a failure itself, while PrintDiagram hands its message
 * back to the caller. Printer names are gathered on a worker thread, but stored by a queued call
 * on the directory object's own thread, so those fields need no lock.
 */
#include "ui/diagram_output.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <utility>
#include <vector>

#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "persistence/settings.h"
#include "qt/diagram_export.h"
#include "ui/msgdialogs.h"

namespace tlm {

namespace {

// A message box reads the text before a "|" as its title; these texts are whole.
std::string WholeText(const std::string& text) { return "|" + text; }

struct TFilter {
  const char* Text;
  const char* Extension;
};
// ExportFilters keeps this order, so index i there is index i here. The first entry is also the
// preselected filter and the fallback extension.
constexpr TFilter kFilters[] = {
    {"SVG picture (*.svg)", "svg"},
    {"PDF document (*.pdf)", "pdf"},
    {"PNG image (*.png)", "png"},
};

}  // namespace

TDiagramData DrawableData(const TDiagramData& Data, bool Calculated) {
  TDiagramData data = Data;
  if (!Calculated) data.Results = nullptr;
  return data;
}

TFPoint UpdatePaperSize(const QPrinter* Printer) {
  TPrinterInfo info;
  if (Printer && Printer->isValid()) {
    // The printable area of the portrait page, whatever the printer is set to.
    QPageLayout layout = Printer->pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    const QRectF area = layout.paintRect(QPageLayout::Millimeter);
    info.Count = 1;
    info.PrintableWidthMM = area.width();
    info.PrintableHeightMM = area.height();
  }
  TPlot plot;
  double width = 0, height = 0;
  plot.GetPaperSize(info, width, height);
  // Keeps the smaller side in X whatever GetPaperSize returns: 29 x 20 becomes 20 x 29.
  if (width > height) std::swap(width, height);
  return TFPoint{width, height};
}

std::string SelectPrinter(QPrinter& Printer, const QStringList& Installed,
                          const QString& DefaultName, const std::string& Saved) {
  std::vector<std::string> names;
  for (const QString& name : Installed) names.push_back(name.toStdString());
  const std::string chosen = ChoosePrinter(names, DefaultName.toStdString(), Saved);
  // With nothing chosen Printer stays untouched, but Saved still reaches PrinterNameToKeep, so the
  // setting can outlast a time without printers.
  if (!chosen.empty()) {
    Printer.setPrinterName(QString::fromStdString(chosen));
    Printer.setPageOrientation(QPageLayout::Portrait);
  }
  return PrinterNameToKeep(chosen, Saved);
}

TPrinterStatus ShowPrinterStatus(bool PrinterInstalled, const std::string& PrtName) {
  if (!PrinterInstalled) return {Tr(" No printer installed"), false};
  return {Tr(" Printer: ") + PrtName, true};
}

std::string PrintJobName(const std::string& Description) { return "Tallowmere: " + Description; }

std::string PrintQuestion(const std::string& PrtName) {
  return WholeText(SafeFormat(Tr("Start printing on %s?"), {PrtName}));
}

bool PrintDiagram(QPrinter& Printer, const TDiagramData& Data, const TFPoint& PrSize,
                  std::string& Message) {
  Message.clear();
  // The page is laid out in portrait order; a landscape sheet would cut it.
  Printer.setPageOrientation(QPageLayout::Portrait);
  Printer.setDocName(QString::fromStdString(PrintJobName(Data.Description)));
  // Puts the painter's origin at the corner of the printable area instead of the sheet's.
  Printer.setFullPage(false);
  QPainter painter;
  bool ok = painter.begin(&Printer);
  if (ok) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    PaintDiagramForPrint(painter, Data, PrSize);
    // Finishing the job can fail too, so this result replaces that of begin().
    ok = painter.end();
  }
  if (!ok) {
    Message = FormatText(Tr("Printing on \"%1\" failed."), {Printer.printerName().toStdString()});
  }
  return ok;
}

QString ExportDialogTitle() {
  return QString::fromStdString(Tr("Export diagram as SVG, PDF or PNG picture"));
}

QStringList ExportFilters() {
  QStringList filters;
  for (const TFilter& f : kFilters) filters << QString::fromStdString(Tr(f.Text));
  return filters;
}

std::string ProposedExportName(const std::string& DataPath, const std::string& SchName) {
  const std::string name =
      RemoveExtension(QFileInfo(QString::fromStdString(SchName)).fileName().toStdString());
  // The separator at the end makes the dialog open the folder, instead of proposing the folder's
  // own name as the file to write.
  if (name.empty()) return AddSeparator(DataPath);
  return JoinFileName(DataPath, name, "");
}

std::string ExportFileName(const std::string& Chosen, const QString& SelectedFilter) {
  if (Chosen.empty() || ExportFormatOf(Chosen) != efUnknown) return Chosen;
  // SelectedFilter is compared with newly translated texts, so it must come from ExportFilters in
  // the same language. With the PDF filter "curve" becomes "curve.pdf"; a text matching no filter
  // gives "curve.svg".
  const QStringList filters = ExportFilters();
  const char* extension = kFilters[0].Extension;
  for (int i = 0; i < filters.size(); ++i)
    if (filters[i] == SelectedFilter) extension = kFilters[i].Extension;
  return Chosen + "." + extension;
}

bool ExportDiagramReported(const TDiagramData& Data, const TFPoint& PageSize,
                           const std::string& FileName) {
  std::string message;
  if (ExportDiagram(Data, PageSize, FileName, kDefaultExportDpi, message)) return true;
  ErrorDialog("Tallowmere", WholeText(message));
  return false;
}

bool ExportDiagramInteractive(QWidget* Parent, const TDiagramData& Data, const TFPoint& PageSize,
                              const std::string& DataPath, const std::string& SchName) {
  const QStringList filters = ExportFilters();
  // Goes in as the preselected filter and comes back as the user's choice, which ExportFileName
  // needs for a name without extension.
  QString selected = filters.front();
  const QString chosen = QFileDialog::getSaveFileName(
      Parent, ExportDialogTitle(), QString::fromStdString(ProposedExportName(DataPath, SchName)),
      filters.join(QStringLiteral(";;")), &selected, QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return false;
  return ExportDiagramReported(Data, PageSize, ExportFileName(chosen.toStdString(), selected));
}

std::unique_ptr<QMimeData> DiagramMimeData(const TDiagramData& Data, const TFPoint& PageSize) {
  auto mime = std::make_unique<QMimeData>();
  const QByteArray svg = DiagramSvg(Data, PageSize);
  // The caller gets an object without formats here, not a null pointer, and no image is drawn.
  if (svg.isEmpty()) return mime;
  mime->setData(QStringLiteral("image/svg+xml"), svg);
  mime->setImageData(DiagramPng(Data, PageSize, kClipboardDpi));
  return mime;
}

void CopyDiagramToClipboard(QClipboard& Clipboard, const TDiagramData& Data,
                            const TFPoint& PageSize) {
  // The clipboard takes ownership of the object, hence release().
  Clipboard.setMimeData(DiagramMimeData(Data, PageSize).release());
}

TPrinterDirectory::TPrinterDirectory(QObject* parent) : QObject(parent) {}

// The worker uses this object, so destruction waits until the printer query has ended. Qt drops a
// result still queued together with its receiver, which is why the thread object must be freed
// here.
TPrinterDirectory::~TPrinterDirectory() {
  if (!FThread) return;
  FThread->wait();
  delete FThread;
}

// FThread doubles as the busy mark: a call during a running query does nothing, and a finished one
// sets it back to null.
void TPrinterDirectory::Refresh() {
  if (FThread) return;
  FThread = QThread::create([this] {
    QStringList names = QPrinterInfo::availablePrinterNames();
    QString def = QPrinterInfo::defaultPrinterName();
    QMetaObject::invokeMethod(
        this,
        [this, names = std::move(names), def = std::move(def)] {
          FNames = names;
          FDefault = def;
          FReady = true;
          // This call was queued from inside the thread's function, so the thread may still be
          // finishing, and deleting a running QThread aborts the program.
          FThread->wait();
          delete FThread;
          FThread = nullptr;
          // Sent last, so that a slot finds the names in place and can call Refresh again.
          emit Ready();
        },
        Qt::QueuedConnection);
  });
  FThread->start();
}

}  // namespace tlm
