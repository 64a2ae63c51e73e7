#pragma once
// Print, export and copy of the diagram, and the printer's part in the page: the functions
// the main window's commands call. All three draw through the same page code as the screen.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "plot/diagram.h"

class QClipboard;
class QMimeData;
class QPrinter;
class QThread;
class QWidget;

namespace tlm {

// What copy, export and print draw: the data as it is, or only the frame while nothing valid
// is calculated, so that stale curves never appear under a new title.
TDiagramData DrawableData(const TDiagramData& Data, bool Calculated);

// The page of the diagrams for the selected printer: its printable area in cm, the smaller
// side in X. Without a printer (or one that reports nothing) 21.0 x 29.48.
TFPoint UpdatePaperSize(const QPrinter* Printer);

// Selects on Printer the installed printer named Saved, else the default one, in portrait
// order, and returns the name to keep as PrtName: the selected printer's, or Saved while no
// printer is installed (Printer is then left alone).
std::string SelectPrinter(QPrinter& Printer, const QStringList& Installed,
                          const QString& DefaultName, const std::string& Saved);

struct TPrinterStatus {
  std::string Text;       // for the status line
  bool CanPrint = false;  // the Print command and its shortcut
};
// " No printer installed" with printing disabled, or " Printer: " and the whole name.
TPrinterStatus ShowPrinterStatus(bool PrinterInstalled, const std::string& PrtName);

// "Tallowmere: " + the circuit's description.
std::string PrintJobName(const std::string& Description);
// The question before printing, ready for ConfirmDialog: a "|" in the printer's name stays
// part of the text.
std::string PrintQuestion(const std::string& PrtName);

// Prints one page: portrait whatever was chosen in the setup, the job named by PrintJobName,
// the page PrSize with its margins at true size from the printable area's top left corner.
// False with a translated message when the job cannot be started or finished.
bool PrintDiagram(QPrinter& Printer, const TDiagramData& Data, const TFPoint& PrSize,
                  std::string& Message);

// The export dialog's texts: the title and the filters "SVG ...", "PDF ...", "PNG ..." (SVG
// first, the default).
QString ExportDialogTitle();
QStringList ExportFilters();
// The name proposed in the dialog: the circuit's name without folder and extension, in
// DataPath; "" for an unsaved circuit gives the folder alone.
std::string ProposedExportName(const std::string& DataPath, const std::string& SchName);
// The file to write: Chosen as it is when its extension names a picture format, otherwise
// with the extension of SelectedFilter (SVG when that names none).
std::string ExportFileName(const std::string& Chosen, const QString& SelectedFilter);

// Runs the save dialog and exports; a failure is shown in an error box. False when cancelled
// or failed.
bool ExportDiagramInteractive(QWidget* Parent, const TDiagramData& Data, const TFPoint& PageSize,
                              const std::string& DataPath, const std::string& SchName);
// The export itself (through the same path as the command-line tool), an error box on
// failure.
bool ExportDiagramReported(const TDiagramData& Data, const TFPoint& PageSize,
                           const std::string& FileName);

inline constexpr int kClipboardDpi = 150;
// The picture for the clipboard: SVG (image/svg+xml) and the same page as an image, which
// the clipboard offers as PNG. Empty data when the page is too small.
std::unique_ptr<QMimeData> DiagramMimeData(const TDiagramData& Data, const TFPoint& PageSize);
// Replaces the clipboard's content by DiagramMimeData.
void CopyDiagramToClipboard(QClipboard& Clipboard, const TDiagramData& Data,
                            const TFPoint& PageSize);

// The installed printers, asked for in a thread of their own: a network printer that is slow
// to answer never holds up the start. Ready() follows on the object's own thread.
class TPrinterDirectory : public QObject {
  Q_OBJECT
 public:
  explicit TPrinterDirectory(QObject* parent = nullptr);
  ~TPrinterDirectory() override;

  void Refresh();
  bool IsReady() const { return FReady; }
  const QStringList& Names() const { return FNames; }
  const QString& DefaultName() const { return FDefault; }

 signals:
  void Ready();

 private:
  QThread* FThread = nullptr;
  QStringList FNames;
  QString FDefault;
  bool FReady = false;
};

}  // namespace tlm
