/*
 * Runs message boxes and places forms so that they stay on a screen's work area. The short dialog
 * calls end in ShowMessageBox, which settles title and text in a request; an installed hook
 * answers that request, otherwise a real box runs and its clicked button is translated into a
 * result. A form is either centred, which waits until it is shown, or moved to a given point; both
 * ways end in FitToWorkArea. The main form and the hook are shared by all calls, and the main form
 * is held by a QPointer, so it reads as null once destroyed.
 */
#include "ui/msgdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "env/translate.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

QPointer<QWidget>& MainFormRef() {
  static QPointer<QWidget> form;
  return form;
}

TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

// Compares squared distances from the point to each screen's rectangle, which are 0 inside it. For
// a screen with x from 0 to 1919, a point at x = 2000 on the same height gives 81 * 81 = 6561. On
// a tie the earlier screen stays. The result is null when there is no screen at all.
QScreen* NearestScreen(QPoint point) {
  QScreen* best = nullptr;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->geometry();
    const long long dx = point.x() < r.left()    ? r.left() - point.x()
                         : point.x() > r.right() ? point.x() - r.right()
                                                 : 0;
    const long long dy = point.y() < r.top()      ? r.top() - point.y()
                         : point.y() > r.bottom() ? point.y() - r.bottom()
                                                  : 0;
    const long long distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = screen;
    }
  }
  return best ? best : QGuiApplication::primaryScreen();
}

// Centres the form over the main (or active) window or on its screen's work area, and keeps
// the result on the work area.
void PlaceCentred(QWidget* form, bool overMainForm) {
  QRect target;
  if (overMainForm) {
    QWidget* over = MainForm();
    // A form cannot be centred over itself, nor over a hidden main form; the active window is
    // tried instead.
    if (!over || !over->isVisible() || over == form) over = QApplication::activeWindow();
    if (over && over != form && over->isVisible()) target = over->frameGeometry();
  }
  // Still null when centring on the screen was asked for or no usable window was found.
  if (target.isNull()) {
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    target = screen->availableGeometry();
  }
  const QSize size = form->frameGeometry().size();
  // A 400 wide form over a 1000 wide target at x = 100 lands at 100 + 300 = 400. A form wider than
  // its target gets a negative offset, which the fitting below corrects where it leaves the work
  // area.
  int x = target.x() + (target.width() - size.width()) / 2;
  int y = target.y() + (target.height() - size.height()) / 2;
  FitToWorkArea(x, y, size.width(), size.height());
  form->move(x, y);
}

// Centres its form each time the form is shown.
class TCentreOnShow : public QObject {
 public:
  // The form is the parent and frees this object. The name is needed for finding it again: without
  // Q_OBJECT a search by type would match any child object.
  TCentreOnShow(QWidget* form, bool overMainForm) : QObject(form), overMainForm_(overMainForm) {
    setObjectName(kName);
    form->installEventFilter(this);
  }
  void SetOverMainForm(bool overMainForm) { overMainForm_ = overMainForm; }
  static constexpr const char* kName = "tlmCentreOnShow";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent())
      PlaceCentred(static_cast<QWidget*>(watched), overMainForm_);
    // The event is only watched, so the form still gets it.
    return false;
  }

 private:
  bool overMainForm_;
};

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return QMessageBox::Warning;
    case mtError:
      return QMessageBox::Critical;
    case mtInformation:
      return QMessageBox::Information;
    case mtConfirmation:
      return QMessageBox::Question;
    case mtCustom:
      break;
  }
  return QMessageBox::NoIcon;
}

struct TButtonInfo {
  TMsgDlgBtn button;
  QMessageBox::StandardButton standard;
  TModalResult result;
  const char* caption;
};
// In the order of the box's buttons.
constexpr TButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes, "&Yes"},
    {mbNo, QMessageBox::No, mrNo, "&No"},
    {mbOK, QMessageBox::Ok, mrOk, "OK"},
    {mbCancel, QMessageBox::Cancel, mrCancel, "Cancel"},
};

// A message box that widens itself for its title and places itself when shown, once its
// own size is known.
class TMessageBox : public QMessageBox {
 public:
  explicit TMessageBox(QPoint pos) : pos_(pos) {}

 protected:
  void showEvent(QShowEvent* event) override {
    // The base class goes first, since it settles the box's own size. Widening comes before
    // placing, or the box would sit off centre.
    QMessageBox::showEvent(event);
    if (const QString title = windowTitle(); !title.isEmpty()) {
      const int wanted = fontMetrics().horizontalAdvance(title) + 50;
      // A message box keeps its size fixed, so the new width has to be fixed as well.
      if (width() < wanted) setFixedWidth(wanted);
    }
    if (IsCenterPos(pos_)) {
      PlaceCentred(this, pos_ == MainFormCenterPos);
    } else {
      int x = pos_.x(), y = pos_.y();
      FitToWorkArea(x, y, width(), height());
      move(x, y);
    }
  }

 private:
  QPoint pos_;
};

TModalResult ResultOf(const QMessageBox& box) {
  // With no clicked button this is NoButton, which matches no entry and gives mrNone.
  const auto standard = box.standardButton(box.clickedButton());
  for (const auto& info : kButtons)
    if (info.standard == standard) return info.result;
  return mrNone;
}

TModalResult RunMessageBox(const TMessageBoxRequest& request, int timeout, QScreen* monitor) {
  TMessageBox box(request.pos);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (monitor) box.setScreen(monitor);
  box.setIcon(IconOf(request.type));
  box.setWindowTitle(Q(request.title));
  box.setText(Q(request.text));
  // Messages can contain file names or other text that looks like markup; plain text shows it as
  // it is.
  box.setTextFormat(Qt::PlainText);

  QMessageBox::StandardButtons standard;
  for (const auto& info : kButtons)
    if (request.buttons & info.button) standard |= info.standard;
  // A request without any known button still gets OK, so that the box can be answered.
  if (!standard) standard = QMessageBox::Ok;
  box.setStandardButtons(standard);
  for (const auto& info : kButtons) {
    // Null for a button the box does not have. The captions come from the program's own
    // translations instead of Qt's.
    if (QAbstractButton* button = box.button(info.standard))
      button->setText(Q(TrDomain("runtime", info.caption)));
  }
  for (const auto& info : kButtons) {
    // A default that is not among the offered buttons is passed over, and the choice is then left
    // to Qt.
    if (info.button == request.defaultButton && box.button(info.standard)) {
      box.setDefaultButton(info.standard);
      break;
    }
  }
  // Esc and the close box take the mildest answer the box offers.
  for (auto escape : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
    if (box.button(escape)) {
      box.setEscapeButton(escape);
      break;
    }
  }

  if (timeout <= 0) {
    box.exec();
    return ResultOf(box);
  }
  bool finished = false;
  QObject::connect(&box, &QDialog::finished, [&finished] { finished = true; });
  // Unlike exec, show does not make the box modal, so this has to be set before it.
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  // Ten rounds of 100 ms make one unit of timeout about a second: 3 gives 30 rounds. Events are
  // handled once a round, so a click can take up to 100 ms to be noticed.
  for (int i = 0; i < timeout * 10 && !finished; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (finished) break;
    QThread::msleep(100);
  }
  // Running out of time gives mrOk whichever buttons the box has; done closes it without a clicked
  // button.
  if (!finished) {
    box.done(0);
    return mrOk;
  }
  return ResultOf(box);
}

// OK when it is offered, otherwise Yes, so Enter in a Yes/No question means Yes.
TMsgDlgBtn ShortFormDefault(TMsgDlgButtons buttons) { return buttons & mbOK ? mbOK : mbYes; }

}  // namespace

std::string DefaultDialogTitle(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return TrDomain("runtime", "Warning");
    case mtError:
      return TrDomain("runtime", "Error");
    case mtInformation:
      return TrDomain("runtime", "Information");
    case mtConfirmation:
      return TrDomain("runtime", "Confirm");
    case mtCustom:
      break;
  }
  return {};
}

// The form is not owned here, and null is allowed.
void SetMainForm(QWidget* form) { MainFormRef() = form; }
QWidget* MainForm() { return MainFormRef().data(); }

// The active window's screen comes first, then the main form's, then the primary one, which is
// null without any screen.
QScreen* ActiveMonitor() {
  if (QWidget* active = QApplication::activeWindow(); active && active->screen())
    return active->screen();
  if (QWidget* main = MainForm(); main && main->screen()) return main->screen();
  return QGuiApplication::primaryScreen();
}

int ScaleForDpi(int n, int dpi) {
  // Rounds to the nearest pixel, halves away from zero: 75 at 144 dpi is 112.5 and becomes 113.
  // The double keeps the product from overflowing an int.
  return static_cast<int>(std::lround(static_cast<double>(n) * dpi / 96.0));
}

int MonitorDpi(const QScreen* monitor) {
  // Without a monitor 96 dpi is assumed, which leaves sizes unscaled.
  return monitor ? qRound(monitor->logicalDotsPerInch()) : 96;
}

int ScaleForMonitor(int n, const QScreen* monitor) { return ScaleForDpi(n, MonitorDpi(monitor)); }

int ScaleForMonitor(int n, const QWidget* form) {
  return ScaleForMonitor(n, form && form->screen() ? form->screen() : ActiveMonitor());
}

void FitToWorkArea(int& x, int& y, int width, int height, const QRect& workArea, int dpi) {
  const int left = workArea.x(), top = workArea.y();
  const int right = left + workArea.width(), bottom = top + workArea.height();
  // The gap is added only when the form sticks out. On a 1920 wide area at 96 dpi, a 400 wide form
  // at x = 1700 moves to 1920 - 400 - 20 = 1500, while one at 1520 just fits and stays.
  if (x + width > right) x = right - width - ScaleForDpi(20, dpi);
  // Tested after the right edge, so a form too wide for the area keeps its left side visible; the
  // top edge follows the same order.
  if (x < left) x = left + ScaleForDpi(20, dpi);
  if (y + height > bottom) y = bottom - height - ScaleForDpi(30, dpi);
  if (y < top) y = top + ScaleForDpi(20, dpi);
}

void FitToWorkArea(int& x, int& y, int width, int height) {
  // The wanted top left corner picks the screen, even if most of the form would lie on another.
  QScreen* screen = NearestScreen(QPoint(x, y));
  if (!screen) return;
  FitToWorkArea(x, y, width, height, screen->availableGeometry(), MonitorDpi(screen));
}

void KeepOnWorkArea(QWidget* form) {
  if (!form) return;
  const QRect frame = form->frameGeometry();
  int x = frame.x(), y = frame.y();
  FitToWorkArea(x, y, frame.width(), frame.height());
  if (x != frame.x() || y != frame.y()) form->move(x, y);
}

// A window not yet shown has no frame to measure, so the style's title bar height and 4 pixels on
// the other sides stand in for it.
QMargins EstimatedFrame(const QWidget* form) {
  const int title = form->style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return {4, title, 4, 4};
}

// Tries right, left, below and above, in that order. With an owner at x 1000 to 1899, a width of
// 300 and a work area ending at 1919, the right side is pushed back to 1620 and overlaps; the left
// side at 700 ends at 999 and is taken.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& workArea) {
  const int w = size.width(), h = size.height();
  const auto into = [](int pos, int length, int lo, int end) {
    // The lower bound is applied last, so a window larger than the area starts at its left or top
    // edge.
    return std::max(lo, std::min(pos, end - length));
  };
  // QRect's right and bottom are the last pixel inside, hence the + 1 for the end.
  const auto intoX = [&](int x) { return into(x, w, workArea.left(), workArea.right() + 1); };
  const auto intoY = [&](int y) { return into(y, h, workArea.top(), workArea.bottom() + 1); };
  // Each side pushed onto the work area; the first that leaves the owner free wins.
  const QPoint candidates[] = {{intoX(owner.right() + 1), intoY(owner.top())},
                               {intoX(owner.left() - w), intoY(owner.top())},
                               {intoX(owner.left()), intoY(owner.bottom() + 1)},
                               {intoX(owner.left()), intoY(owner.top() - h)}};
  for (const QPoint& p : candidates)
    if (!QRect(p, size).intersects(owner)) return p;
  // Over the owner's lower part, which leaves its menu and tools free.
  return candidates[2];
}

void MoveBesideOwner(QWidget* form, const QWidget* owner) {
  if (!form || !owner || !owner->isVisible() || !owner->screen()) return;
  const QMargins frame = EstimatedFrame(form);
  // Both sizes include the frame, because move places the frame's corner and not that of the
  // content.
  const QPoint corner = PlaceBeside(owner->frameGeometry(), form->size().grownBy(frame),
                                    owner->screen()->availableGeometry());
  form->move(corner);
}

void SetFormPosition(QWidget* form, QPoint pos, bool above) {
  if (!form) return;
  // At most one centring object per form: a later centring call changes the one found here instead
  // of adding another.
  auto* centre = form->findChild<TCentreOnShow*>(TCentreOnShow::kName, Qt::FindDirectChildrenOnly);
  if (IsCenterPos(pos)) {
    if (centre)
      centre->SetOverMainForm(pos == MainFormCenterPos);
    else
      new TCentreOnShow(form, pos == MainFormCenterPos);
    // A visible form gets no show event now, so it is centred at once.
    if (form->isVisible()) PlaceCentred(form, pos == MainFormCenterPos);
    return;
  }
  // Otherwise the next show would centre the form again and undo the point given here. Deleting
  // null does nothing.
  delete centre;
  const QRect frame = form->frameGeometry();
  // A negative coordinate keeps the form's present one, separately for x and y.
  int x = pos.x() < 0 ? frame.x() : pos.x();
  int y = pos.y() < 0 ? frame.y() : pos.y();
  // The point then marks the bottom edge: y = 500 with a height of 200 puts the top at 300.
  if (above) y -= frame.height();
  FitToWorkArea(x, y, frame.width(), frame.height());
  form->move(x, y);
}

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
  // The caller gets the former hook and can put it back later; an empty hook brings back real
  // boxes.
  return std::exchange(Hook(), std::move(hook));
}

TModalResult ShowMessageBox(const std::string& title, const std::string& msg, TMsgDlgType type,
                            TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, QPoint pos,
                            int timeout, QScreen* monitor) {
  TMessageBoxRequest request;
  request.type = type;
  request.buttons = buttons;
  request.defaultButton = defaultButton;
  request.pos = pos;
  // Only the first bar divides: "Save|a|b" gives the title "Save" and the text "a|b".
  if (const auto bar = msg.find('|'); bar != std::string::npos) {
    request.title = msg.substr(0, bar);
    request.text = msg.substr(bar + 1);
  } else {
    request.text = msg;
  }
  // A title passed in wins over the one before the bar, which is dropped; the type's own title is
  // the last resort and is empty for mtCustom.
  if (!title.empty()) request.title = title;
  if (request.title.empty()) request.title = DefaultDialogTitle(type);

  // The hook sees the settled title and text, but neither timeout nor monitor.
  if (Hook()) return Hook()(request);
  return RunMessageBox(request, timeout, monitor ? monitor : ActiveMonitor());
}

TModalResult ShowMessageText(const std::string& title, const std::string& text, TMsgDlgType type,
                             TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, QPoint pos) {
  TMessageBoxRequest request;
  request.type = type;
  request.buttons = buttons;
  request.defaultButton = defaultButton;
  request.pos = pos;
  // Unlike in ShowMessageBox, a bar stays part of the text, which suits text from outside the
  // program.
  request.text = text;
  request.title = title.empty() ? DefaultDialogTitle(type) : title;
  if (Hook()) return Hook()(request);
  return RunMessageBox(request, 0, ActiveMonitor());
}

bool ConfirmDialog(QPoint pos, const std::string& title, const std::string& msg) {
  const TMsgDlgButtons buttons = mbYes | mbNo;
  // Esc and the close box answer No here, so anything but Yes gives false.
  return ShowMessageBox(title, msg, mtConfirmation, buttons, ShortFormDefault(buttons), pos) ==
         mrYes;
}

bool ConfirmDialog(const std::string& title, const std::string& msg) {
  return ConfirmDialog(MainFormCenterPos, title, msg);
}

TModalResult InfoDialog(QPoint pos, const std::string& title, const std::string& msg) {
  return ShowMessageBox(title, msg, mtInformation, mbOK, ShortFormDefault(mbOK), pos);
}

TModalResult InfoDialog(const std::string& msg) { return InfoDialog(MainFormCenterPos, "", msg); }

TModalResult ErrorDialog(QPoint pos, const std::string& title, const std::string& msg) {
  return ShowMessageBox(title, msg, mtError, mbOK, ShortFormDefault(mbOK), pos);
}

TModalResult ErrorDialog(QPoint pos, const std::string& msg) { return ErrorDialog(pos, "", msg); }

TModalResult ErrorDialog(const std::string& title, const std::string& msg) {
  return ErrorDialog(MainFormCenterPos, title, msg);
}

// With the empty title, msg may bring its own before a bar; otherwise the box is titled with the
// word for an error.
TModalResult ErrorDialog(const std::string& msg) { return ErrorDialog(MainFormCenterPos, "", msg); }

}  // namespace tlm
