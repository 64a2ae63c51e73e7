/*
 * Replaces the open circuit with one read from a netlist and reports the outcome in a box. Import
 * asks about unsaved changes, lets the user pick a file and hands it to ImportFile, which loads
 * into a local object first, so the document is touched only after a successful load.
 */
#include "ui/import_controller.h"

#include <filesystem>
#include <utility>

#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "persistence/netlist_import.h"
#include "ui/dialog_service.h"
#include "ui/status_reporter.h"

namespace tlm {

namespace {

// An imported circuit always passes the circuit check; what its calculation finds is news.
// The notes and refusals name the netlist without its folder, as the tool does.
std::string NoteLines(const std::string& fileName, const std::vector<TNetlistNote>& notes) {
  const std::string name = std::filesystem::path(fileName).filename().string();
  std::string lines;
  // Each note brings its own leading line break, so the result can be appended to a sentence, and
  // no notes give an empty string.
  for (const TNetlistNote& note : notes) lines += "\n" + NetlistNoteText(name, note);
  return lines;
}

}  // namespace

TImportController::TImportController(const TControllerContext& context,
                                     std::function<bool()> askToSave, QObject* parent)
    : QObject(parent), FContext(context), FAskToSave(std::move(askToSave)) {}

bool TImportController::Import(const std::string& folder) {
  // The callback is called unchecked, so the constructor must be given a callable one.
  if (!FAskToSave()) return false;
  TFileDialogRequest request;
  request.title = Tr("Import netlist");
  request.folder = FFolder.empty() ? folder : FFolder;
  request.filters = {Tr("SPICE netlists") + " (*.cir *.net *.sp *.spice *.ckt)",
                     Tr("all") + " (*)"};
  const std::string fileName = Dialogs().OpenFileName(request);
  if (fileName.empty()) return false;
  // Remembered before the import is tried, so the next dialog opens here even if this netlist is
  // refused.
  FFolder = ParentFolder(fileName);
  return ImportFile(fileName);
}

bool TImportController::ImportFile(const std::string& fileName) {
  TNetlistImport imported;
  std::string message;
  if (!LoadNetlist(fileName, imported, message)) {
    // A message from the loader is shown as it is; without one, the box lists the refusals.
    if (message.empty())
      message = FormatText(Tr("The netlist \"%1\" cannot be imported:"), {fileName}) +
                NoteLines(fileName, imported.Refusals);
    Dialogs().Error(kAppTitle, message);
    return false;
  }
  // Only Data is moved out; Nodes and Notes are still needed for the box below.
  FContext.Document.NewFrom(std::move(imported.Data), fileName);
  TBoxReporter reporter;
  FContext.Calculator.Calculate(reporter);
  Dialogs().Info(
      kAppTitle,
      FormatText(Tr("The netlist \"%1\" is open as a new circuit, not saved yet."), {fileName}) +
          "\n" + FormatText(Tr("Nodes: %1"), {NodeMappingText(imported.Nodes)}) +
          NoteLines(fileName, imported.Notes));
  return true;
}

}  // namespace tlm
