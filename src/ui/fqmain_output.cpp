// The main window's output commands: copy, export, print, the printer and its status line,
// help and the information box.
#include "ui/fqmain_output.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <filesystem>

#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "qt/diagram_export.h"
#include "ui/dialog_service.h"
#include "ui/fqmain_diagram.h"
#include "ui/helpwindow.h"
#include "ui/qtext.h"

namespace tlm {

// TOutput is complete only through fqmain_output.h, so the delete stands here, where the
// destructors of its members are known.
void TMainForm::TOutputDeleter::operator()(TOutput* output) const { delete output; }

// Has to run before anything that reads FOutput. The printer names come later, with the
// directory's Ready; until then PrinterInstalled is false, Printer() gives null and the page has
// its default size.
void TMainForm::SetupOutput() {
  FOutput.reset(new TOutput);
  connect(&FOutput->Directory, &TPrinterDirectory::Ready, this, [this] {
    Guarded(
        [this] { PrintersKnown(FOutput->Directory.Names(), FOutput->Directory.DefaultName()); });
  });
  GrafikFeld->SetPageSize(FOutput->PrSize);
}

// Null also when a QPrinter exists but the last list of names was empty, so callers must test the
// result each time.
QPrinter* TMainForm::Printer() const {
  return FOutput->PrinterInstalled ? FOutput->Printer.get() : nullptr;
}

void TMainForm::PrintersKnown(const QStringList& names, const QString& defaultName) {
  FOutput->PrinterInstalled = !names.isEmpty();
  if (FOutput->PrinterInstalled) {
    // The QPrinter is made with the first non-empty list and kept for later ones. With an empty
    // list PrtName stays as it was, so the settings still save it.
    if (!FOutput->Printer) FOutput->Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrtName = SelectPrinter(*FOutput->Printer, names, defaultName, PrtName);
  }
  UpdatePaperSize();
  ShowPrinterStatus();
}

void TMainForm::UpdatePaperSize() {
  // Without a printer the page stays the default one.
  if (QPrinter* printer = Printer()) FOutput->PrSize = tlm::UpdatePaperSize(printer);
  // Both sizes are kept equal: printing takes PrSize, copy and export take the page size of
  // GrafikFeld.
  GrafikFeld->SetPageSize(FOutput->PrSize);
}

void TMainForm::ShowPrinterStatus() {
  const TPrinterStatus status = tlm::ShowPrinterStatus(FOutput->PrinterInstalled, PrtName);
  StatusText->setText(Q(status.Text));
  ItemPrint->setEnabled(status.CanPrint);
  ItemPrintSetup->setEnabled(status.CanPrint);
}

TDiagramData TMainForm::OutputData() const {
  TDiagramData data;
  // Copy, export and print get their content here. If FillDiagram gives false, the page is put
  // together from the description field, the open tab and the document's scales and lines.
  if (FillDiagram(data)) return data;
  data.Description = edDescription->text().toStdString();
  data.SchName = FDocument.SchName();
  data.Kind = DiagramKindOfPage(pcDiagram->currentIndex());
  data.Scales = FDocument.Data().Scales;
  data.Lines = FDocument.Data().Lines;
  return DrawableData(data, false);
}

void TMainForm::btnCopyClick() {
  // Selected text in a focused field of this window goes before the diagram; the window test
  // leaves out fields of other windows.
  if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      field && field->window() == this && field->hasSelectedText()) {
    field->copy();
    return;
  }
  CopyDiagramToClipboard(*QApplication::clipboard(), OutputData(), GrafikFeld->PageSize());
}

void TMainForm::btnExportClick() {
  TFileDialogRequest request;
  request.title = ExportDialogTitle().toStdString();
  request.folder = DataPath;
  request.name = RemoveExtension(std::filesystem::path(FDocument.SchName()).filename().string());
  request.defaultExt = "svg";
  for (const QString& filter : ExportFilters()) request.filters.push_back(filter.toStdString());
  request.confirmOverwrite = false;
  const std::string chosen = Dialogs().SaveFileName(request);
  if (chosen.empty()) return;
  std::string message;
  if (!ExportDiagram(OutputData(), GrafikFeld->PageSize(), ExportFileName(chosen, QString()),
                     kDefaultExportDpi, message))
    Dialogs().Error(kAppTitle, message);
}

void TMainForm::btnPrintClick() {
  QPrinter* printer = Printer();
  if (!printer) return;
  if (!Dialogs().Confirm(kAppTitle, SafeFormat(Tr("Start printing on %s?"), {PrtName}))) return;
  std::string message;
  if (!PrintDiagram(*printer, OutputData(), FOutput->PrSize, message))
    Dialogs().Error(kAppTitle, message);
}

void TMainForm::ItemPrintSetupClick() {
  QPrinter* printer = Printer();
  if (!printer || !Dialogs().PrintDialog(*printer)) return;
  // An empty name keeps the previous one. The dialog works on the QPrinter itself, so the paper is
  // read anew afterwards.
  if (!printer->printerName().isEmpty()) PrtName = printer->printerName().toStdString();
  UpdatePaperSize();
  ShowPrinterStatus();
}

void TMainForm::ItemShowHelpClick() {
  const std::string file = HelpFileName(HelpFolder());
  // An empty name is tested first; the message then shows a built-in file name in its place.
  if (file.empty() || !std::filesystem::is_regular_file(file)) {
    Dialogs().Error(kAppTitle, FormatText(Tr("The help file \"%1\" was not found."),
                                          {file.empty() ? TrResource("fq-help-e.chm") : file}));
    return;
  }
  ShowHelp(this, file);
}

void TMainForm::ItemInfoClick() {
  Dialogs().Info(TrDomain("runtime", "Information"), InformationBoxText());
}

}  // namespace tlm
