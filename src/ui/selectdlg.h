#pragma once
// The selection dialog: a message with a free list of buttons in rows of three, an optional
// check box and a cancel button. Also the text measuring used by the selection and input
// dialogs.
//
// Test seam: while a select dialog hook is installed, ShowSelectDialog shows nothing and
// returns the hook's answer (TScopedSelectDialogHook, as for message boxes). For tests only.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "ui/msgdialogs.h"

class QCheckBox;
class QFont;
class QFontMetrics;
class QLabel;
class QPushButton;

namespace tlm {

enum TCaptionStyle : unsigned { cfBold = 1, cfItalic = 2, cfUnderline = 4, cfStrikeOut = 8 };
using TCaptionStyles = unsigned;  // a set of TCaptionStyle

using TButtonArray = std::vector<std::string>;

// Lines are separated by CR LF (a lone LF counts as well).
// The width of the widest line; 0 for an empty text.
int MaxLineWidth(const std::string& text, const QFontMetrics& canvas);
// 1 + the number of line breaks.
int LineCount(const std::string& text);
int TextWidthInFont(const std::string& text, const QFont& font);

// What the layout of the selection dialog depends on; pixel values at 96 dpi unless noted.
struct TSelectLayoutInput {
  int dpi = 96;
  int buttonWidth = 0;   // 0: 105
  int captionWidth = 0;  // widest message line in the regular font, in screen pixels
  bool bold = false;
  int lineCount = 1;
  int fontHeight = 11;  // character height of the message font, in screen pixels
  int captionTop = 10;  // in screen pixels
  int captionCount = 0;
  // Height of the option box for a given width; empty when there is no option.
  std::function<int(int width)> optionHeight;
};

struct TSelectButtonPlace {
  QRect rect;
  int tag = 0;
  bool cancel = false;
};

// Everything in screen pixels; the last button is the cancel button.
struct TSelectLayout {
  int buttonWidth = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  QRect caption;
  QRect option;  // null without an option
  std::vector<TSelectButtonPlace> buttons;
};

TSelectLayout LayoutSelectDialog(const TSelectLayoutInput& in);

struct TPreSelection {
  int focus = 0;  // index into the buttons; captionCount is the cancel button
  bool optionTicked = false;
};

TPreSelection ResolvePreSelection(int preSelection, int captionCount);

class TSelectDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectDialog(QWidget* parent = nullptr);

  // The index of the chosen button in AButtons, plus 256 when the option box was ticked;
  // -1 when the cancel button or the close box ended the dialog. With no captions the
  // cancel button is the only one and gives 0.
  int Execute(QPoint APos, const std::string& ATitle, const std::string& ACaption,
              TMsgDlgType DlgType, TCaptionStyles ACaptionFormat, const TButtonArray& AButtons,
              const std::string& AOption, int ButtonWidth, int PreSelection,
              const std::string& DefaultButton);

  // The buttons of the current showing; the last one is the cancel button.
  std::vector<QPushButton*> Buttons;
  // The tag of the button that closed the dialog; -1 while none.
  int Selection = -1;

  QLabel* imgIcon;
  QLabel* stCaption;
  QCheckBox* cbOption;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  void ClearButtons();

  int FBw = 0;
  int FPreSel = 0;
  TCaptionStyles FCaptionFormat = 0;
  std::string FCaption;
  std::string FOption;
  std::string FDefault;
  TButtonArray FButtons;
};

// Runs a selection dialog centred over the main window and frees it again.
int ShowSelectDialog(const std::string& ATitle, const std::string& ACaption, TMsgDlgType DlgType,
                     TCaptionStyles ACaptionFormat, const TButtonArray& AButtons,
                     const std::string& AOption, int ButtonWidth, int PreSelection,
                     const std::string& DefaultButton);

// The dialog as ShowSelectDialog would show it; title is the window title shown.
struct TSelectRequest {
  std::string title;
  std::string caption;
  TMsgDlgType type = mtCustom;
  TCaptionStyles captionFormat = 0;
  TButtonArray buttons;
  std::string option;
  int buttonWidth = 0;
  int preSelection = 0;
  std::string defaultButton;
};
using TSelectDialogHook = std::function<int(const TSelectRequest&)>;

// Installs a hook (empty to remove it) and returns the one it replaces.
TSelectDialogHook SetSelectDialogHook(TSelectDialogHook hook);

using TScopedSelectDialogHook = TScopedHook<TSelectDialogHook, SetSelectDialogHook>;

}  // namespace tlm
