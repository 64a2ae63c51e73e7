/*
 * Sends the current diagram to the clipboard, a file or a printer. Copy, Export and Print each
 * call FData when they run, so the output shows the state of that moment. The printer side starts
 * with the directory's Ready signal, which leads to PrintersKnown; that selects a printer and lets
 * UpdatePaperSize and ShowPrinterStatus pass the result on to the view and the controls.
 * PrintSetup ends with the same two steps.
 */
#include "ui/output_controller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPrinter>
#include <filesystem>

#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "qt/diagram_export.h"
#include "ui/dialog_service.h"
#include "ui/fqmain_diagram.h"
#include "ui/guarded.h"
#include "ui/qtext.h"

namespace tlm {

TOutputController::TOutputController(std::string& printerName, const TOutputControls& controls,
                                     std::function<TDiagramData()> data, QObject* parent)
    : QObject(parent), FPrinterName(printerName), FControls(controls), FData(std::move(data)) {
  connect(&FDirectory, &TPrinterDirectory::Ready, this, [this] {
    GuardedCall([this] { PrintersKnown(FDirectory.Names(), FDirectory.DefaultName()); });
  });
  // The view gets the default page at once, so it has a size before any printer is known.
  FControls.View->SetPageSize(FPageSize);
}

// Defined here because destroying FPrinter needs the complete QPrinter, which the header only
// declares.
TOutputController::~TOutputController() = default;

void TOutputController::ListPrinters() { FDirectory.Refresh(); }

QPrinter* TOutputController::Printer() const {
  // FPrinter stays alive when a later listing comes back empty, so the flag decides and not the
  // pointer.
  return FPrinterInstalled ? FPrinter.get() : nullptr;
}

void TOutputController::PrintersKnown(const QStringList& names, const QString& defaultName) {
  FPrinterInstalled = !names.isEmpty();
  if (FPrinterInstalled) {
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // FPrinterName refers to the window's own string, so this assignment changes the window's
    // setting too.
    FPrinterName = SelectPrinter(*FPrinter, names, defaultName, FPrinterName);
  }
  UpdatePaperSize();
  ShowPrinterStatus();
}

void TOutputController::UpdatePaperSize() {
  // Without a printer the page stays the default one.
  if (QPrinter* printer = Printer()) FPageSize = tlm::UpdatePaperSize(printer);
  FControls.View->SetPageSize(FPageSize);
}

void TOutputController::ShowPrinterStatus() {
  const TPrinterStatus status = tlm::ShowPrinterStatus(FPrinterInstalled, FPrinterName);
  FControls.Status->setText(Q(status.Text));
  FControls.Print->setEnabled(status.CanPrint);
  FControls.PrintSetup->setEnabled(status.CanPrint);
}

void TOutputController::Copy() {
  CopyDiagramToClipboard(*QApplication::clipboard(), FData(), FControls.View->PageSize());
}

void TOutputController::Export(const std::string& folder, const std::string& schName) {
  TFileDialogRequest request;
  request.title = ExportDialogTitle().toStdString();
  request.folder = folder;
  request.name = RemoveExtension(std::filesystem::path(schName).filename().string());
  request.defaultExt = "svg";
  for (const QString& filter : ExportFilters()) request.filters.push_back(filter.toStdString());
  request.confirmOverwrite = false;
  const std::string chosen = Dialogs().SaveFileName(request);
  // Without a chosen name nothing is exported and no error is shown.
  if (chosen.empty()) return;
  std::string message;
  if (!ExportDiagram(FData(), FControls.View->PageSize(), ExportFileName(chosen, QString()),
                     kDefaultExportDpi, message))
    Dialogs().Error(kAppTitle, message);
}

void TOutputController::Print() {
  QPrinter* printer = Printer();
  if (!printer) return;
  if (!Dialogs().Confirm(kAppTitle, SafeFormat(Tr("Start printing on %s?"), {FPrinterName})))
    return;
  std::string message;
  if (!PrintDiagram(*printer, FData(), FPageSize, message)) Dialogs().Error(kAppTitle, message);
}

void TOutputController::PrintSetup() {
  QPrinter* printer = Printer();
  if (!printer || !Dialogs().PrintDialog(*printer)) return;
  // An empty name keeps the earlier one, so the status line and the setting do not lose it.
  if (!printer->printerName().isEmpty()) FPrinterName = printer->printerName().toStdString();
  UpdatePaperSize();
  ShowPrinterStatus();
}

}  // namespace tlm
