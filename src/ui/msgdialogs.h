#pragma once
// Message boxes and the placement of dialogs.
//
// Every question, error report and notice goes through ShowMessageBox or its short forms.
// A message may carry its own title before a "|": "Save|Save the changes?" shows "Save" as
// the window title (a non-empty Title argument wins over it). An empty title shows the
// type's default title ("Warning", "Error", "Information", "Confirm").
//
// Test seam: widget tests install a message box hook; while one is installed, no box is
// shown. The hook gets the box as it would appear and returns the answer:
//
//   std::vector<tlm::TMessageBoxRequest> shown;
//   tlm::TScopedMessageBoxHook hook([&](const tlm::TMessageBoxRequest& r) {
//     shown.push_back(r);
//     return tlm::mrNo;  // as if the user pressed Esc
//   });
//   form.btnNewClick();
//   ASSERT_EQ(shown.size(), 1u);
//   EXPECT_EQ(shown[0].text, "The circuit has been changed. Save it?");
//
// The hook is for tests only; the program never installs one.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <string>

#include "ui/scopedhook.h"

class QScreen;
class QWidget;

namespace tlm {

// The order indexes the icons and the default titles.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;  // a set of TMsgDlgBtn

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Reserved dialog positions; every other point is the wanted top-left corner.
inline constexpr QPoint MainFormCenterPos{-1, -1};
inline constexpr QPoint ScreenCenterPos{-1, 0};
// Whether pos is one of the two above.
constexpr bool IsCenterPos(QPoint pos) {
  return pos == MainFormCenterPos || pos == ScreenCenterPos;
}

// The translated default title of a message type; empty for mtCustom.
std::string DefaultDialogTitle(TMsgDlgType type);

// The window that MainFormCenterPos centres over. The main window registers itself; without
// one, dialogs are centred over the active window or else on the screen.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// The monitor of the active window, else of the main window, else the primary screen.
QScreen* ActiveMonitor();

// n pixels at 96 dpi scaled to a resolution, rounded to nearest.
int ScaleForDpi(int n, int dpi);
// The monitor's logical dots per inch; 96 without a monitor.
int MonitorDpi(const QScreen* monitor);
int ScaleForMonitor(int n, const QScreen* monitor);
// Scales for the monitor on which the form lies.
int ScaleForMonitor(int n, const QWidget* form);

// Moves the rectangle (x, y, width, height) into the work area of the monitor nearest to
// (x, y); the margins are scaled to that monitor.
void FitToWorkArea(int& x, int& y, int width, int height);
// The same for a given work area and resolution.
void FitToWorkArea(int& x, int& y, int width, int height, const QRect& workArea, int dpi);
// Applies FitToWorkArea to the form's frame and moves the form there.
void KeepOnWorkArea(QWidget* form);
// The frame a window manager will most likely draw around a window not yet shown: the
// style's title bar and thin borders.
QMargins EstimatedFrame(const QWidget* form);
// The top-left corner for a window with a frame of `size` beside the owner's frame: right of
// it, left of it, below or above, each moved onto the work area as far as it fits; the first
// of them that leaves the owner free, else the one below, over the owner's lower part.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& workArea);
// Moves a window that is not yet shown beside its shown owner, on the owner's screen;
// without a window manager it would open at the screen's corner.
void MoveBesideOwner(QWidget* form, const QWidget* owner);
// ScreenCenterPos and MainFormCenterPos centre the form each time it is shown; any other
// point places it now: a negative coordinate keeps the current one, and `above` puts the
// form's bottom edge at the point.
void SetFormPosition(QWidget* form, QPoint pos, bool above);

// The box as ShowMessageBox would show it, after the title split and default title.
struct TMessageBoxRequest {
  TMsgDlgType type = mtCustom;
  std::string title;
  std::string text;
  TMsgDlgButtons buttons = 0;
  TMsgDlgBtn defaultButton = mbOK;
  QPoint pos = MainFormCenterPos;
};
using TMessageBoxHook = std::function<TModalResult(const TMessageBoxRequest&)>;

// Installs a hook (empty to remove it) and returns the one it replaces.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// Installs a hook for its lifetime and then restores the previous one.
using TScopedMessageBoxHook = TScopedHook<TMessageBoxHook, SetMessageBoxHook>;

// Shows a modal message box and returns the button that closed it; Esc and the close box
// give Cancel, or No, or OK, whichever the set has first. Timeout > 0 (seconds) closes an
// unanswered box after that time and returns mrOk. monitor null: the active window's.
TModalResult ShowMessageBox(const std::string& title, const std::string& msg, TMsgDlgType type,
                            TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                            QPoint pos = MainFormCenterPos, int timeout = 0,
                            QScreen* monitor = nullptr);

// As ShowMessageBox, but the text is shown whole, never split at "|": for texts that hold
// file names or other user data.
TModalResult ShowMessageText(const std::string& title, const std::string& text, TMsgDlgType type,
                             TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                             QPoint pos = MainFormCenterPos);

// A Yes/No question, Yes by default; true only for Yes.
bool ConfirmDialog(const std::string& title, const std::string& msg);
bool ConfirmDialog(QPoint pos, const std::string& title, const std::string& msg);

TModalResult InfoDialog(const std::string& msg);
TModalResult InfoDialog(QPoint pos, const std::string& title, const std::string& msg);

TModalResult ErrorDialog(const std::string& msg);
TModalResult ErrorDialog(const std::string& title, const std::string& msg);
TModalResult ErrorDialog(QPoint pos, const std::string& msg);
TModalResult ErrorDialog(QPoint pos, const std::string& title, const std::string& msg);

}  // namespace tlm
