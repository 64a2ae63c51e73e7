// The main window's output commands: copy, export, print, the printer and its status line,
// help and the information box.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <filesystem>

#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/diagram_output.h"
#include "ui/dialog_service.h"
#include "ui/fqmain.h"
#include "ui/helpwindow.h"
#include "ui/output_controller.h"
#include "ui/qtext.h"

namespace tlm {

QPrinter* TMainForm::Printer() const { return FOutput->Printer(); }

void TMainForm::PrintersKnown(const QStringList& names, const QString& defaultName) {
  FOutput->PrintersKnown(names, defaultName);
}

void TMainForm::UpdatePaperSize() { FOutput->UpdatePaperSize(); }

void TMainForm::ShowPrinterStatus() { FOutput->ShowPrinterStatus(); }

// With a diagram to fill, both the curve labels and the legend follow the page's label setting.
// Without one, the data still gets title, page kind, scales and lines, so the output has a frame
// to draw.
TDiagramData TMainForm::OutputData() const {
  TDiagramData data;
  if (FillDiagram(data, true)) {
    data.CurveLabels = data.Legend = FDocument.Data().PageLabels;
    return data;
  }
  // Taken from the field itself, so a description still being typed counts too.
  data.Description = edDescription->text().toStdString();
  data.SchName = FDocument.TitleName();
  data.Kind = DiagramKindOfPage(pcDiagram->currentIndex());
  data.Scales = FDocument.Data().Scales;
  data.Lines = FDocument.Data().Lines;
  return DrawableData(data, false);
}

void TMainForm::btnCopyClick() {
  // Selected text in a field of this window goes first; otherwise the diagram is copied. A field
  // with the focus but no selection does not hold the diagram back.
  if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      field && field->window() == this && field->hasSelectedText()) {
    field->copy();
    return;
  }
  FOutput->Copy();
}

void TMainForm::btnExportClick() { FOutput->Export(DataPath, FDocument.TitleName()); }

void TMainForm::btnPrintClick() { FOutput->Print(); }

void TMainForm::ItemPrintSetupClick() { FOutput->PrintSetup(); }

void TMainForm::ItemShowHelpClick() {
  const std::string file = HelpFileName(HelpFolder());
  // The empty name is tested before the file system is asked. The message then names the default
  // help file, as there is no other name to show.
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
