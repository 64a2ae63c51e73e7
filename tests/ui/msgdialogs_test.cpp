#include "ui/msgdialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <vector>

#include "modal_driver.h"
#include "ui/dialog_service.h"

namespace tlm {
namespace {

struct FitCase {
  const char* name;
  // Given as x, y, width and height. FitToWorkArea changes only the position, never the size.
  QRect rect;
  QRect workArea;
  int dpi;
  QPoint expected;
};

TEST(FitToWorkArea, MovesRectangleIntoWorkArea) {
  const QRect desktop(0, 0, 1920, 1040);
  const QRect second(1920, 32, 1280, 992);
  // At 96 dpi the margin is 20 at the left, top and right and 30 at the bottom. A rectangle 400
  // wide at 1700 moves to 1920 - 400 - 20 = 1500, and one 300 high at 900 moves to 1040 - 300 - 30
  // = 710. At 144 dpi the margins are 30 and 45, giving 1490 and 695. When the rectangle is too
  // large for both margins, the left or top one wins.
  const FitCase cases[] = {
      {"inside stays", {100, 100, 400, 300}, desktop, 96, {100, 100}},
      {"past the right edge", {1700, 100, 400, 300}, desktop, 96, {1500, 100}},
      {"wider than the work area", {100, 100, 2000, 300}, desktop, 96, {20, 100}},
      {"past the bottom edge", {100, 900, 400, 300}, desktop, 96, {100, 710}},
      {"taller than the work area", {100, 100, 400, 1200}, desktop, 96, {100, 20}},
      {"left of an offset work area", {1900, 0, 400, 300}, second, 96, {1940, 52}},
      {"margins scale at 144 dpi", {1700, 900, 400, 300}, desktop, 144, {1490, 695}},
      {"both too large at 144 dpi", {0, 0, 3000, 2000}, desktop, 144, {30, 30}},
  };
  for (const auto& c : cases) {
    int x = c.rect.x(), y = c.rect.y();
    FitToWorkArea(x, y, c.rect.width(), c.rect.height(), c.workArea, c.dpi);
    EXPECT_EQ(QPoint(x, y), c.expected) << c.name;
  }
}

TEST(FitToWorkArea, UsesTheMonitorsWorkArea) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  int x = area.right() - 50, y = area.top() + 10;
  // This form takes no work area and has to find the one of the screen that the point lies on.
  FitToWorkArea(x, y, 200, 100);
  // QRect::right() is x + width - 1, so the edge is built from x and width. The margin is scaled
  // because the screen's resolution is not fixed.
  EXPECT_EQ(x, area.x() + area.width() - 200 - ScaleForMonitor(20, screen));
  EXPECT_EQ(y, area.top() + 10);
}

// Computes n * dpi / 96 and rounds halves away from zero: 105 * 120 / 96 = 131.25 gives 131, and
// 30 * 72 / 96 = 22.5 gives 23. Dividing 120 by 96 first in whole numbers would lose the scaling
// and leave 105.
TEST(ScaleForDpi, MultipliesThenDividesRounded) {
  const struct {
    int n, dpi, expected;
  } cases[] = {{20, 96, 20}, {20, 144, 30}, {105, 120, 131}, {11, 168, 19},
               {1, 48, 1},   {30, 72, 23},  {0, 192, 0},     {-20, 144, -30}};
  for (const auto& c : cases) EXPECT_EQ(ScaleForDpi(c.n, c.dpi), c.expected) << c.n << "@" << c.dpi;
}

TEST(SetFormPosition, PlacesAtPointOrKeepsCurrentCoordinate) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Differs from the points used below, so a kept coordinate can be told from a new one.
  const QPoint start = area.topLeft() + QPoint(40, 50);
  const struct {
    const char* name;
    QPoint pos;
    // When true, the point is the bottom edge: the form is 80 high, so a y of 200 puts its top at
    // 120.
    bool above;
    QPoint expected;
  } cases[] = {
      {"top-left corner", area.topLeft() + QPoint(100, 200), false,
       area.topLeft() + QPoint(100, 200)},
      {"bottom edge at the point", area.topLeft() + QPoint(100, 200), true,
       area.topLeft() + QPoint(100, 120)},
      {"negative x keeps left", QPoint(-5, area.top() + 90), false,
       QPoint(start.x(), area.top() + 90)},
      {"past the right edge", QPoint(area.right(), area.top() + 90), false,
       QPoint(area.x() + area.width() - 150 - ScaleForMonitor(20, QGuiApplication::primaryScreen()),
              area.top() + 90)},
  };
  for (const auto& c : cases) {
    // A new form for each case, so that no case starts from where the one before left it.
    QWidget form;
    form.setGeometry(QRect(start, QSize(150, 80)));
    SetFormPosition(&form, c.pos, c.above);
    EXPECT_EQ(form.pos(), c.expected) << c.name;
  }
}

// The sides are tried in the order right, left, below, above, and the first with room is taken.
// For the owner at 300 with a width of 1300, the right would end at 1600 + 960 = 2560 and the left
// would start at -660, so the tool goes below at 50 + 500 = 550. A side that fits may still shift
// the tool along the edge: a top of 900 becomes 1040 - 360 = 680. No margin is kept here, unlike
// FitToWorkArea.
TEST(PlaceBeside, RightLeftBelowAboveElseOverTheLowerPart) {
  const QRect desktop(0, 0, 1920, 1040);
  const QSize tool(960, 360);
  const struct {
    const char* name;
    QRect owner;
    QRect area;
    QPoint expected;
  } cases[] = {
      {"right", QRect(100, 100, 800, 600), desktop, QPoint(900, 100)},
      {"right, kept on the area", QRect(0, 900, 500, 100), desktop, QPoint(500, 680)},
      {"left", QRect(1000, 100, 800, 600), desktop, QPoint(40, 100)},
      {"below", QRect(300, 50, 1300, 500), desktop, QPoint(300, 550)},
      {"above", QRect(300, 500, 1300, 500), desktop, QPoint(300, 140)},
      // No side has room: below, over the owner's lower part.
      {"over a large owner", QRect(320, 186, 1288, 727), desktop, QPoint(320, 680)},
      {"wider than the area", QRect(150, 150, 300, 200), QRect(100, 50, 800, 600),
       QPoint(100, 290)},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceBeside(c.owner, tool, c.area), c.expected) << c.name;
}

TEST(PlaceBeside, ANewWindowOpensBesideItsShownOwner) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  owner.setGeometry(area.x() + 10, area.y() + 10, 200, 150);
  owner.show();
  // The frame around a window is known only once the window system shows it, and the placement
  // uses the owner's frame.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  // The Qt::Window flag makes it a window of its own although it has a parent; otherwise it would
  // be drawn inside the owner.
  QWidget tool(&owner, Qt::Window);
  tool.resize(150, 100);
  MoveBesideOwner(&tool, &owner);
  tool.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
  // right() is the last column inside the frame, so one more is the first free column.
  EXPECT_EQ(tool.frameGeometry().topLeft(),
            QPoint(owner.frameGeometry().right() + 1, owner.frameGeometry().top()));
}

TEST(SetFormPosition, CentresOnScreenWhenShown) {
  QWidget form;
  form.resize(200, 100);
  // Called while the form is still hidden; the centring has to hold once it is shown.
  SetFormPosition(&form, ScreenCenterPos, false);
  form.show();
  const QRect area = form.screen()->availableGeometry();
  // Halving both sides can absorb a rounding difference of one pixel: 400 and 401 both give 200.
  EXPECT_EQ(form.frameGeometry().center().x() / 2, area.center().x() / 2);
  EXPECT_EQ(form.frameGeometry().center().y() / 2, area.center().y() / 2);
}

TEST(SetFormPosition, CentresOverMainForm) {
  QWidget main;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  main.setGeometry(area.x() + 10, area.y() + 10, 300, 200);
  main.show();
  SetMainForm(&main);
  QWidget form;
  form.resize(100, 60);
  SetFormPosition(&form, MainFormCenterPos, false);
  form.show();
  // Cleared before the local widget is destroyed, so that no later dialog is centred over a form
  // that no longer exists.
  SetMainForm(nullptr);
  EXPECT_EQ(form.frameGeometry().center().x() / 2, main.frameGeometry().center().x() / 2);
  EXPECT_EQ(form.frameGeometry().center().y() / 2, main.frameGeometry().center().y() / 2);
}

// What the box shows: the text before the first bar is the title, unless a title is passed;
// an empty title gives the type's default title.
TEST(MessageBox, SplitsTitleAndFillsDefaults) {
  std::vector<TMessageBoxRequest> shown;
  TScopedMessageBoxHook hook([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    // The answer plays no part here; only the request is checked.
    return mrNo;
  });
  // The text before the first bar is cut off even when a passed title replaces it, so
  // "Delete|Delete the part?" shows just the question under "Tallowmere". Later bars belong to the
  // text: "a|b|c" gives "a" and "b|c". An empty part before the bar counts as no title.
  const struct {
    const char* name;
    std::function<void()> call;
    TMsgDlgType type;
    const char* title;
    const char* text;
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton;
  } cases[] = {
      {"bar gives title", [] { ConfirmDialog("", "Delete|Delete the part?"); }, mtConfirmation,
       "Delete", "Delete the part?", mbYes | mbNo, mbYes},
      {"argument wins", [] { ConfirmDialog("Tallowmere", "Delete|Delete the part?"); },
       mtConfirmation, "Tallowmere", "Delete the part?", mbYes | mbNo, mbYes},
      {"only the first bar splits", [] { ErrorDialog("a|b|c"); }, mtError, "a", "b|c", mbOK, mbOK},
      {"no bar: default title", [] { ErrorDialog("Bad value"); }, mtError, "Error", "Bad value",
       mbOK, mbOK},
      {"empty title before bar", [] { InfoDialog("|Done"); }, mtInformation, "Information", "Done",
       mbOK, mbOK},
      {"info with position", [] { InfoDialog(QPoint(5, 5), "Tallowmere", "Saved"); }, mtInformation,
       "Tallowmere", "Saved", mbOK, mbOK},
      {"error with title", [] { ErrorDialog("Tallowmere", "Error in calculation!"); }, mtError,
       "Tallowmere", "Error in calculation!", mbOK, mbOK},
      {"warning keeps its set",
       [] { ShowMessageBox("", "x", mtWarning, mbOK | mbCancel, mbCancel); }, mtWarning, "Warning",
       "x", mbOK | mbCancel, mbCancel},
      {"custom has no default title", [] { ShowMessageBox("", "x", mtCustom, mbOK, mbOK); },
       mtCustom, "", "x", mbOK, mbOK},
  };
  for (const auto& c : cases) {
    // Leaves just the request of this call, so the size check also finds a box shown twice.
    shown.clear();
    c.call();
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].type, c.type) << c.name;
    EXPECT_EQ(shown[0].title, c.title) << c.name;
    EXPECT_EQ(shown[0].text, c.text) << c.name;
    EXPECT_EQ(shown[0].buttons, c.buttons) << c.name;
    EXPECT_EQ(shown[0].defaultButton, c.defaultButton) << c.name;
  }
}

TEST(MessageBox, HookAnswerDecidesConfirm) {
  // Only Yes confirms. Cancel and no answer at all count as No.
  for (TModalResult answer : {mrYes, mrNo, mrCancel, mrNone}) {
    TScopedMessageBoxHook hook([answer](const TMessageBoxRequest&) { return answer; });
    EXPECT_EQ(ConfirmDialog("", "Sure?"), answer == mrYes) << answer;
  }
}

TEST(MessageBox, ScopedHookRestoresPrevious) {
  int outer = 0, inner = 0;
  // The comma expression counts the call and then returns mrOk.
  TScopedMessageBoxHook first([&](const TMessageBoxRequest&) { return ++outer, mrOk; });
  {
    // Takes over until the block ends; its destructor puts the first hook back, which then counts
    // "b".
    TScopedMessageBoxHook second([&](const TMessageBoxRequest&) { return ++inner, mrOk; });
    InfoDialog("a");
  }
  InfoDialog("b");
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 1);
}

// The real box, answered with the keyboard and the close box.
TEST(MessageBox, ConfirmAnsweredByUser) {
  const struct {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    bool expected;
  } cases[] = {
      {"Esc is No", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
      {"close box is No", [](QMessageBox* box) { box->close(); }, false},
      {"Enter takes the default Yes",
       [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, true},
      {"No button",
       [](QMessageBox* box) { QTest::keyClick(box->button(QMessageBox::No), Qt::Key_Space); },
       false},
  };
  for (const auto& c : cases) {
    // Captured by reference, which works because the action runs during the ConfirmDialog call
    // below, while these are alive.
    QString title, text, yes;
    bool onTop = false;
    test::WhenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // A failure here leaves only the action. The box stays open until the driver's time limit
      // closes it.
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      yes = box->button(QMessageBox::Yes)->text();
      onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      c.answer(box);
    });
    EXPECT_EQ(ConfirmDialog("", "Delete|Delete the part?"), c.expected) << c.name;
    EXPECT_EQ(title, "Delete") << c.name;
    EXPECT_EQ(text, "Delete the part?") << c.name;
    // The ampersand marks the letter that works as the keyboard shortcut of the button.
    EXPECT_EQ(yes, "&Yes") << c.name;
    EXPECT_TRUE(onTop) << c.name;
  }
}

// The question before a command that would drop changes: Esc and the close box never mean
// "don't save".
TEST(MessageBox, AQuestionWithCancelIsCancelledByEscAndTheCloseBox) {
  const struct {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    TAnswer expected;
  } cases[] = {
      {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, anCancel},
      {"close box", [](QMessageBox* box) { box->close(); }, anCancel},
      {"N, the mnemonic of No", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_N); }, anNo},
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, anYes},
  };
  TQtDialogService qt;
  for (const auto& c : cases) {
    QStringList buttons;
    test::WhenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      c.answer(box);
    });
    EXPECT_EQ(qt.Ask("Tallowmere", "Save circuit?"), c.expected) << c.name;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&No", "&Yes", "Cancel"})) << c.name;
  }
}

// Only a deliberate Yes gives something up: Enter, Esc and the close box keep it.
TEST(MessageBox, AWarningQuestionIsYesOnlyWhenYesIsChosen) {
  const struct {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    bool expected;
  } cases[] = {
      {"Enter takes the default No", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); },
       false},
      {"Esc is No", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
      {"close box is No", [](QMessageBox* box) { box->close(); }, false},
      {"Yes button",
       [](QMessageBox* box) { QTest::keyClick(box->button(QMessageBox::Yes), Qt::Key_Space); },
       true},
  };
  TQtDialogService dialogs;
  for (const auto& c : cases) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    test::WhenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      icon = box->icon();
      c.answer(box);
    });
    EXPECT_EQ(dialogs.ConfirmWarning("Tallowmere", "Save anyway?"), c.expected) << c.name;
    EXPECT_EQ(icon, QMessageBox::Warning) << c.name;
  }
}

TEST(MessageBox, WidenedForLongTitle) {
  const QString title = "A rather long window title that a short message would clip badly";
  int width = 0, wanted = 0;
  test::WhenModalOpens([&](QWidget* box) {
    width = box->width();
    // Measured in the box's own font, with 50 pixels added for what stands beside the title. The
    // message is just "Ok.", so only the title can ask for this width.
    wanted = QFontMetrics(box->font()).horizontalAdvance(title) + 50;
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // With OK as the only button, Esc ends the box with mrOk too.
  EXPECT_EQ(InfoDialog(MainFormCenterPos, title.toStdString(), "Ok."), mrOk);
  EXPECT_GE(width, wanted);
}

TEST(MessageBox, TimeoutClosesUnansweredBox) {
  // The last argument is the time limit. The box has only Yes and No, so mrOk can come only from
  // the limit running out and not from an answer.
  EXPECT_EQ(ShowMessageBox("", "Wait", mtWarning, mbYes | mbNo, mbNo, ScreenCenterPos, 1), mrOk);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  test::WhenModalOpens([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  // Here Esc arrives before the limit, so the answer counts: No, even though Yes is the default
  // button.
  EXPECT_EQ(ShowMessageBox("", "Wait", mtWarning, mbYes | mbNo, mbYes, ScreenCenterPos, 5), mrNo);
}

}  // namespace
}  // namespace tlm
