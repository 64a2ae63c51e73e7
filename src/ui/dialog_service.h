#pragma once
// The one way the main window and its controls reach dialogs: message boxes, text input,
// selection, file, colour and printer dialogs, and the error tone. The program uses the Qt
// implementation; a test installs its own object, which answers instead of the user.
//
//   TMyDialogs answers;                        // derived from TDialogService
//   tlm::TScopedDialogService use(&answers);
//   form.ItemLoadClick();                      // the open dialog is answered by `answers`
//
// Further dialogs (export and the like) are added here as further virtual functions with a
// Qt body in dialog_service.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/tolerance.h"
#include "analysis/tuning.h"
#include "ui/selectdlg.h"

class QPrinter;
class QWidget;

namespace tlm {

class TFitController;

// A file dialog as it is to be shown.
struct TFileDialogRequest {
  std::string title;
  std::string folder;      // where it starts
  std::string name;        // proposed file name (save dialogs)
  std::string defaultExt;  // added to a name without extension, without the dot
  // "Circuits (*.nwd)", "all (*)" and the like; in a save dialog a name without extension
  // takes the extension of the filter chosen
  std::vector<std::string> filters;
  bool confirmOverwrite = true;  // save dialogs
};

// The answer to a question that can also be cancelled.
enum TAnswer : std::uint8_t { anYes, anNo, anCancel };

class TDialogService {
 public:
  virtual ~TDialogService() = default;

  // Message boxes; the text is shown whole (a "|" in it is no title mark).
  virtual bool Confirm(const std::string& title, const std::string& text) = 0;
  // Yes, No and Cancel; Esc and the close box answer Cancel.
  virtual TAnswer Ask(const std::string& title, const std::string& text) = 0;
  // A question whose Yes gives something up (another program's changes to a file): a warning
  // whose default is No, so that Enter, Esc and closing the box keep what is there.
  virtual bool ConfirmWarning(const std::string& title, const std::string& text) {
    return Confirm(title, text);
  }
  virtual void Error(const std::string& title, const std::string& text) = 0;
  virtual void Info(const std::string& title, const std::string& text) = 0;
  // AText changes only when the user confirms.
  virtual bool InputText(const std::string& title, const std::string& desc,
                         const std::string& suffix, std::string& text) = 0;
  // The index of the chosen button, plus 256 with the option ticked; -1 when cancelled.
  virtual int Select(const TSelectRequest& request) = 0;
  // The chosen file; empty when cancelled. Saving asks before overwriting a file unless the
  // request says otherwise.
  virtual std::string OpenFileName(const TFileDialogRequest& request) = 0;
  virtual std::string SaveFileName(const TFileDialogRequest& request) = 0;
  // A colour as red + 256 * green + 65536 * blue; nothing when cancelled.
  virtual std::optional<std::int32_t> ChooseColor(const std::string& title, std::int32_t color) = 0;
  // The system's error tone (a refused key, a refused value).
  virtual void Beep() = 0;
  // The component editor on `part`; true (with the edited component) for OK.
  virtual bool EditPart(TPart& part) = 0;
  // The same for a new component, whose number follows its kind through `numbers`.
  virtual bool EditNewPart(TPart& part, const TPartNumbers& numbers) {
    part.Nr = numbers[part.Typ <= ptOP ? part.Typ : ptR];
    return EditPart(part);
  }
  // The variable values of `part`; true (with the list in ascending order) for OK.
  virtual bool EditVarValues(const TPart& part, TVarArr& values) = 0;
  // The folder chooser starting at `folder`; true (with the chosen folder) for OK.
  virtual bool ChooseFolder(const std::string& caption, std::string& folder) = 0;
  // The print dialog and the page set-up on `printer`; true for OK (the printer then holds
  // the choice).
  virtual bool PrintDialog(QPrinter& printer) = 0;
  virtual bool PrinterSetup(QPrinter& printer) = 0;
  // The tolerances dialog on `settings`; true (with the edited settings) for OK.
  virtual bool EditTolerances(TToleranceSettings& settings) = 0;
  // The dialog "Values for a target" over the search of `fit`, until it is closed.
  virtual void FindValues(TFitController& fit) = 0;
  // The series last chosen for the kind in the standard values dialog, which the window's
  // tuning steps through.
  virtual TSeries TuningSeries(TPartType typ) {
    return DefaultTuningSeries[typ <= ptOP ? typ : ptR];
  }
};

// The service in use: the installed one, else the Qt implementation.
TDialogService& Dialogs();
// Installs a service (nullptr: the Qt one again) and returns the one it replaces.
TDialogService* SetDialogService(TDialogService* service);

// Installs a service for its lifetime, then restores the previous one.
class TScopedDialogService {
 public:
  explicit TScopedDialogService(TDialogService* service) : FPrevious(SetDialogService(service)) {}
  ~TScopedDialogService() { SetDialogService(FPrevious); }
  TScopedDialogService(const TScopedDialogService&) = delete;
  TScopedDialogService& operator=(const TScopedDialogService&) = delete;

 private:
  TDialogService* FPrevious;
};

// The Qt dialogs, over the main window.
class TQtDialogService : public TDialogService {
 public:
  bool Confirm(const std::string& title, const std::string& text) override;
  TAnswer Ask(const std::string& title, const std::string& text) override;
  bool ConfirmWarning(const std::string& title, const std::string& text) override;
  void Error(const std::string& title, const std::string& text) override;
  void Info(const std::string& title, const std::string& text) override;
  bool InputText(const std::string& title, const std::string& desc, const std::string& suffix,
                 std::string& text) override;
  int Select(const TSelectRequest& request) override;
  std::string OpenFileName(const TFileDialogRequest& request) override;
  std::string SaveFileName(const TFileDialogRequest& request) override;
  std::optional<std::int32_t> ChooseColor(const std::string& title, std::int32_t color) override;
  void Beep() override;
  bool EditPart(TPart& part) override;
  bool EditNewPart(TPart& part, const TPartNumbers& numbers) override;
  bool EditVarValues(const TPart& part, TVarArr& values) override;
  bool ChooseFolder(const std::string& caption, std::string& folder) override;
  bool PrintDialog(QPrinter& printer) override;
  bool PrinterSetup(QPrinter& printer) override;
  bool EditTolerances(TToleranceSettings& settings) override;
  void FindValues(TFitController& fit) override;
  TSeries TuningSeries(TPartType typ) override;
  ~TQtDialogService() override;

  // The reusable dialogs over the main window, made at the start (else on first use).
  void CreateDialogs() { CreateComponentDialogs(); }

 private:
  // Created on first use over the main window and reused, as the window lives.
  void CreateComponentDialogs();
  struct TComponentDialogs;
  TComponentDialogs* FComponent = nullptr;
};

// The title text "Tallowmere" of the main window's message boxes.
inline constexpr const char* kAppTitle = "Tallowmere";

// The name with "." + ext added when it has no extension.
std::string WithDefaultExtension(const std::string& name, const std::string& ext);

}  // namespace tlm
