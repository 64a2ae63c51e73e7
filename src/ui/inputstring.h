#pragma once
// A one-line text input dialog with a description above the field and a unit after it.
//
// Test seam: while an input text hook is installed, InputText shows nothing; the hook gets
// the dialog as it would appear and the text, and returns true to confirm (with the text it
// leaves in `text`) or false to cancel (the caller's text then stays as it was). For tests
// only; TScopedInputTextHook installs one for its lifetime.
#include <QDialog>
#include <QPoint>
#include <functional>
#include <string>

#include "ui/scopedhook.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tlm {

class TInputStringDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TInputStringDialog(QWidget* parent = nullptr);

  // AText is changed only when the user confirms with OK or Enter.
  bool Execute(QPoint APos, const std::string& Titel, const std::string& Desc,
               const std::string& Suffix, std::string& AText);

  // The client width after creation.
  int defWidth = 0;

  QLabel* Descriptor;
  QLineEdit* TextFeld;
  QLabel* SuffixText;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int Scaled(int n) const;
  // The dialog's width beyond that of the text field.
  int FieldSpare() const;
};

bool InputText(QPoint APos, const std::string& Titel, const std::string& Desc,
               const std::string& Suffix, std::string& AText);
bool InputText(QPoint APos, const std::string& Titel, const std::string& Desc, std::string& AText);

// The dialog as InputText would show it; title is the window title shown.
struct TInputTextRequest {
  std::string title;
  std::string description;
  std::string suffix;
};
using TInputTextHook = std::function<bool(const TInputTextRequest&, std::string& text)>;

// Installs a hook (empty to remove it) and returns the one it replaces.
TInputTextHook SetInputTextHook(TInputTextHook hook);

using TScopedInputTextHook = TScopedHook<TInputTextHook, SetInputTextHook>;

}  // namespace tlm
