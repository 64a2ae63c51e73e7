/*
 * Checks the selection dialog from the inside out. The functions for layout, preselection and text
 * measurement are tested first as plain calculations with exact pixels, without a window. Then the
 * real dialog is opened, a callback inspects it and answers it by key, and the returned number is
 * compared. A result is the index of the chosen button, plus 256 if the option is ticked, and -1
 * for cancelling beside other buttons. The final test replaces the dialog by a hook and looks at
 * the request it receives.
 */
#include "ui/selectdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "modal_driver.h"

namespace tlm {
namespace {

// A message width of 100 is below the minimum of 325, so the dialog keeps its standard width of
// 385. Resolution and font height stay at the defaults of the input structure.
TSelectLayoutInput DesignInput(int captions) {
  TSelectLayoutInput in;
  in.captionWidth = 100;
  in.captionCount = captions;
  return in;
}

// Width and height are left out because the buttons in these cases all measure 105 by 26.
struct Place {
  int left, top, tag;
  bool cancel;
};

// At 96 dpi with the design font: columns at 50, 160 and 270, rows 30 apart from y = 53.
TEST(SelectLayout, ButtonsInRowsOfThreeWithCancelLast) {
  // Captions fill rows of three and Cancel follows. The last row is aligned to the right: with
  // four captions the fourth stands at 160 beside Cancel at 270, with three Cancel gets a row to
  // itself. The tag is the result of the button: -1 for Cancel, but 0 when it is the sole button.
  // The height is 53 + 30 per row + 5, so two rows give 118.
  const struct {
    int captions;
    std::vector<Place> places;
    int height;
  } cases[] = {
      {0, {{270, 53, 0, true}}, 88},
      {2, {{50, 53, 0, false}, {160, 53, 1, false}, {270, 53, -1, true}}, 88},
      {3, {{50, 53, 0, false}, {160, 53, 1, false}, {270, 53, 2, false}, {270, 83, -1, true}}, 118},
      {4,
       {{50, 53, 0, false},
        {160, 53, 1, false},
        {270, 53, 2, false},
        {160, 83, 3, false},
        {270, 83, -1, true}},
       118},
      {6,
       {{50, 53, 0, false},
        {160, 53, 1, false},
        {270, 53, 2, false},
        {50, 83, 3, false},
        {160, 83, 4, false},
        {270, 83, 5, false},
        {270, 113, -1, true}},
       148},
  };
  for (const auto& c : cases) {
    const TSelectLayout layout = LayoutSelectDialog(DesignInput(c.captions));
    // The three columns end at 270 + 105 = 375, and the right margin adds 10.
    EXPECT_EQ(layout.clientWidth, 385) << c.captions;
    EXPECT_EQ(layout.clientHeight, c.height) << c.captions;
    // Must stop on a difference, since the loop indexes the layout by the expected places.
    ASSERT_EQ(layout.buttons.size(), c.places.size()) << c.captions;
    for (std::size_t i = 0; i < c.places.size(); ++i) {
      const auto& got = layout.buttons[i];
      const auto& want = c.places[i];
      EXPECT_EQ(got.rect, QRect(want.left, want.top, 105, 26)) << c.captions << " #" << i;
      EXPECT_EQ(got.tag, want.tag) << c.captions << " #" << i;
      EXPECT_EQ(got.cancel, want.cancel) << c.captions << " #" << i;
    }
  }
}

TEST(SelectLayout, MessageWidthDecidesClientWidth) {
  // Bold text counts five quarters of its regular width, and the result is raised to at least 325:
  // 300 bold gives 375, 100 bold gives 125 and so 325. The client area is 60 wider than the
  // caption.
  const struct {
    int textWidth;
    bool bold;
    int captionWidth, clientWidth;
  } cases[] = {
      {100, false, 325, 385}, {324, false, 325, 385}, {325, false, 325, 385},
      {400, false, 400, 460}, {400, true, 500, 560},  {300, true, 375, 435},
      {100, true, 325, 385},
  };
  for (const auto& c : cases) {
    TSelectLayoutInput in = DesignInput(1);
    in.captionWidth = c.textWidth;
    in.bold = c.bold;
    const TSelectLayout layout = LayoutSelectDialog(in);
    EXPECT_EQ(layout.caption, QRect(50, 10, c.captionWidth, 23)) << c.textWidth << c.bold;
    EXPECT_EQ(layout.clientWidth, c.clientWidth) << c.textWidth << c.bold;
    // The buttons stay right-aligned with a margin of 10.
    EXPECT_EQ(layout.buttons.back().rect.right() + 1, c.clientWidth - 10);
  }
}

TEST(SelectLayout, OptionAndLinesPushButtonsDown) {
  TSelectLayoutInput in = DesignInput(1);
  // Three lines make the caption 10 + 3 * 13 = 49 high. Buttons would start at 10 + 49 + 20 = 79;
  // the option's height of 20 moves them to 99, and the client height becomes 134.
  in.lineCount = 3;
  int askedWidth = 0;
  // The height of the option depends on how its text wraps, so the layout asks for it with the
  // width it grants: 385 - 60 = 325.
  in.optionHeight = [&](int width) {
    askedWidth = width;
    return 20;
  };
  const TSelectLayout layout = LayoutSelectDialog(in);
  EXPECT_EQ(layout.caption.height(), 10 + 3 * 13);
  EXPECT_EQ(askedWidth, 385 - 60);
  EXPECT_EQ(layout.option, QRect(50, 10 + 49 + 20 - 5, 325, 20));
  EXPECT_EQ(layout.buttons[0].rect.top(), 10 + 49 + 20 + 20);
  EXPECT_EQ(layout.clientHeight, 99 + 30 + 5);
}

TEST(SelectLayout, ScalesWithResolution) {
  TSelectLayoutInput in = DesignInput(4);
  // One and a half times the design resolution: a button of 105 becomes 157.5, rounded to 158, and
  // the 70 pixels beside the columns become 105.
  in.dpi = 144;
  in.fontHeight = 17;
  in.captionTop = 15;
  const TSelectLayout layout = LayoutSelectDialog(in);
  EXPECT_EQ(layout.buttonWidth, 158);
  EXPECT_EQ(layout.clientWidth, 105 + 3 * 158);
  // The row starts at 579 - 3 * 166 - 8 = 73: the start is worked out with the scaled gap of 8,
  // while the columns themselves follow at 158 + 5.
  const int x0 = layout.clientWidth - 3 * (158 + 8) - 8;
  EXPECT_EQ(layout.buttons[0].rect, QRect(x0, 15 + 15 + 20 + 30, 158, 40));
  // The gap between columns stays 5 pixels.
  EXPECT_EQ(layout.buttons[1].rect.left(), x0 + 163);
  EXPECT_EQ(layout.buttons[4].rect.top(), layout.buttons[0].rect.top() + 46);

  // A width of one's own is given in design pixels and scaled like the rest: 80 * 1.5 = 120.
  in.buttonWidth = 80;
  EXPECT_EQ(LayoutSelectDialog(in).buttonWidth, 120);
}

TEST(SelectLayout, PreSelection) {
  // The low byte is the index to focus and 256 ticks the option. An index beyond the captions goes
  // to Cancel, which follows them: 256 + 5 with two captions gives 2, ticked. The bit for 512 has
  // no effect. Negative numbers have to be sorted out before the masking: -256 has a low byte of 0
  // and the bit for 256 set, and would otherwise tick the option and focus the first button.
  const struct {
    int preSelection, captions, focus;
    bool ticked;
  } cases[] = {
      {0, 2, 0, false},  {1, 2, 1, false},      {2, 2, 2, false},      {3, 2, 2, false},
      {256, 2, 0, true}, {256 + 1, 2, 1, true}, {256 + 5, 2, 2, true}, {512 + 1, 2, 1, false},
      {-1, 2, 2, false}, {-256, 2, 2, false},   {0, 0, 0, false},      {256, 0, 0, true},
  };
  for (const auto& c : cases) {
    const TPreSelection got = ResolvePreSelection(c.preSelection, c.captions);
    EXPECT_EQ(got.focus, c.focus) << c.preSelection << "/" << c.captions;
    EXPECT_EQ(got.optionTicked, c.ticked) << c.preSelection << "/" << c.captions;
  }
}

TEST(TextMeasure, LinesAndWidths) {
  QFont font;
  // A size in pixels keeps the measurement independent of the screen's resolution.
  font.setPixelSize(12);
  const QFontMetrics fm(font);
  EXPECT_EQ(LineCount(""), 1);
  // A break at the end opens one more, empty line, so two lines of text count as three. An empty
  // text is one line.
  EXPECT_EQ(LineCount("one\r\ntwo\r\n"), 3);
  EXPECT_EQ(LineCount("one\ntwo"), 2);
  EXPECT_EQ(MaxLineWidth("", fm), 0);
  EXPECT_EQ(MaxLineWidth("short\r\nthe longest line\r\nmid", fm),
            fm.horizontalAdvance("the longest line"));
  // The carriage return must not be measured along with the text.
  EXPECT_EQ(MaxLineWidth("abc\r\n", fm), fm.horizontalAdvance("abc"));
  EXPECT_EQ(TextWidthInFont("abc", font), fm.horizontalAdvance("abc"));
}

// The real dialog, answered with the keyboard.
struct Shown {
  std::vector<QString> captions;
  std::vector<QRect> rects;
  // Stays at -2 if none of the buttons has the focus, which no case expects.
  int focus = -2;
  bool ticked = false;
  bool optionVisible = false;
  QString title;
};

// Has to be called while the dialog is open, because visibility and focus are lost once it closes.
// Buttons holds the captions in their order and Cancel last.
Shown Inspect(TSelectDialog* dlg) {
  Shown s;
  for (std::size_t i = 0; i < dlg->Buttons.size(); ++i) {
    s.captions.push_back(dlg->Buttons[i]->text());
    s.rects.push_back(dlg->Buttons[i]->geometry());
    if (dlg->focusWidget() == dlg->Buttons[i]) s.focus = static_cast<int>(i);
  }
  s.ticked = dlg->cbOption->isChecked();
  s.optionVisible = dlg->cbOption->isVisible();
  s.title = dlg->windowTitle();
  return s;
}

// The index in press counts Cancel as the last button, so for two captions 2 means Cancel. The
// close box is a case of its own because a lone Cancel returns 0 by click or Esc, but -1 when the
// window is closed.
struct DialogCase {
  const char* name;
  TButtonArray buttons;
  std::string option;
  int preSelection;
  std::string cancel;
  int press;    // the button that gets the key; -1: the focused widget
  Qt::Key key;  // Qt::Key_unknown: the close box
  int expected;
  int focus;
  bool ticked;
};

TEST(SelectDialog, AnswersAndPreSelection) {
  const DialogCase cases[] = {
      {"lone cancel clicked", {}, "", 0, "", 0, Qt::Key_Space, 0, 0, false},
      {"lone cancel by Esc", {}, "", 0, "", -1, Qt::Key_Escape, 0, 0, false},
      {"lone cancel, close box", {}, "", 0, "", -1, Qt::Key_unknown, -1, 0, false},
      {"own cancel caption", {"A"}, "", 0, "Keep", 1, Qt::Key_Space, -1, 0, false},
      {"second of four", {"A", "B", "C", "D"}, "", 0, "", 1, Qt::Key_Space, 1, 0, false},
      {"fourth of four", {"A", "B", "C", "D"}, "", 0, "", 3, Qt::Key_Space, 3, 0, false},
      {"Esc cancels", {"A", "B", "C", "D"}, "", 0, "", -1, Qt::Key_Escape, -1, 0, false},
      {"256 ticks, second gives 257",
       {"A", "B"},
       "Always",
       256,
       "",
       1,
       Qt::Key_Space,
       257,
       0,
       true},
      {"ticked but cancelled", {"A", "B"}, "Always", 256, "", 2, Qt::Key_Space, -1, 0, true},
      {"256+1 ticks and focuses the second; close box",
       {"A", "B"},
       "Always",
       256 + 1,
       "",
       -1,
       Qt::Key_unknown,
       -1,
       1,
       true},
      {"beyond the captions focuses cancel",
       {"A", "B"},
       "",
       7,
       "",
       -1,
       Qt::Key_Return,
       -1,
       2,
       false},
      {"masked beyond the captions",
       {"A", "B"},
       "Always",
       256 + 9,
       "",
       -1,
       Qt::Key_Return,
       -1,
       2,
       true},
      {"negative focuses cancel", {"A", "B"}, "Always", -1, "", -1, Qt::Key_Return, -1, 2, false},
      {"Enter takes the preselected", {"A", "B", "C"}, "", 2, "", -1, Qt::Key_Return, 2, 2, false},
  };
  for (const auto& c : cases) {
    // Shared with the callback, so that the results stay valid for whoever holds them last.
    auto shown = std::make_shared<Shown>();
    test::WhenModalOpens([shown, &c](QWidget* modal) {
      auto* dlg = qobject_cast<TSelectDialog*>(modal);
      // Leaves the callback, not the test, when the modal widget is some other dialog.
      ASSERT_NE(dlg, nullptr);
      *shown = Inspect(dlg);
      if (c.key == Qt::Key_unknown)
        dlg->close();
      else if (c.press < 0)
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, c.key);
      else
        QTest::keyClick(dlg->Buttons.at(c.press), c.key);
    });
    const int result = ShowSelectDialog("", "Delete the folder?", mtConfirmation, 0, c.buttons,
                                        c.option, 0, c.preSelection, c.cancel);
    EXPECT_EQ(result, c.expected) << c.name;
    // Also catches a callback that did not run: back() on an empty list would be undefined.
    ASSERT_EQ(shown->captions.size(), c.buttons.size() + 1) << c.name;
    EXPECT_EQ(shown->captions.back(),
              c.cancel.empty() ? "Cancel" : QString::fromStdString(c.cancel))
        << c.name;
    EXPECT_EQ(shown->focus, c.focus) << c.name;
    EXPECT_EQ(shown->ticked, c.ticked) << c.name;
    EXPECT_EQ(shown->optionVisible, !c.option.empty()) << c.name;
    // The title was passed empty, so the message type supplies it.
    EXPECT_EQ(shown->title, "Confirm") << c.name;
  }
}

// Compares the positions with one another instead of with numbers, because the real font decides
// the sizes. The fourth caption and Cancel stand below the second and third column.
TEST(SelectDialog, FourCaptionsGiveFullRowAndRowOfTwo) {
  auto shown = std::make_shared<Shown>();
  test::WhenModalOpens([shown](QWidget* modal) {
    *shown = Inspect(qobject_cast<TSelectDialog*>(modal));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  ShowSelectDialog("Choose", "Which one?", mtInformation, 0, {"A", "B", "C", "D"}, "", 0, 0, "");
  ASSERT_EQ(shown->rects.size(), 5u);
  const auto& r = shown->rects;
  EXPECT_EQ(r[0].top(), r[1].top());
  EXPECT_EQ(r[1].top(), r[2].top());
  EXPECT_GT(r[3].top(), r[0].bottom());
  EXPECT_EQ(r[3].top(), r[4].top());
  EXPECT_EQ(r[3].left(), r[1].left());
  EXPECT_EQ(r[4].left(), r[2].left());
  EXPECT_EQ(shown->title, "Choose");
}

TEST(SelectDialog, BoldMessageMeasuredFiveQuarters) {
  const std::string caption =
      "This folder holds files that are not circuits and will be lost with it.\r\nShort line";
  for (TCaptionStyles styles : {TCaptionStyles{0}, TCaptionStyles{cfBold}}) {
    int labelWidth = 0, regular = 0, boldText = 0;
    test::WhenModalOpens([&](QWidget* modal) {
      auto* dlg = qobject_cast<TSelectDialog*>(modal);
      labelWidth = dlg->stCaption->width();
      // The dialog's own font is the regular one, the label's font is bold if the style asks for
      // it.
      regular = MaxLineWidth(caption, QFontMetrics(dlg->font()));
      boldText = MaxLineWidth(caption, dlg->stCaption->fontMetrics());
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    ShowSelectDialog("", caption, mtConfirmation, styles, {"Definitely", "To recycle bin"}, "", 0,
                     0, "");
    // At 325 or less the minimum width would hide whether the factor was applied.
    ASSERT_GT(regular, 325) << "the message must be wider than the standard width";
    // Multiplied before the integer division: a width of 401 gives 2005 / 4 = 501.
    EXPECT_EQ(labelWidth, styles & cfBold ? regular * 5 / 4 : regular) << styles;
    EXPECT_LE(boldText, labelWidth) << styles;
  }
}

TEST(SelectDialog, HookAnswersInsteadOfDialog) {
  std::vector<TSelectRequest> asked;
  // Stands in for the dialog, so no callback for a modal window is needed. The request arrives
  // with the title already filled in, and the hook's number is returned as it is, even 257 without
  // an option.
  TScopedSelectDialogHook hook([&](const TSelectRequest& r) {
    asked.push_back(r);
    return 257;
  });
  EXPECT_EQ(ShowSelectDialog("", "Delete?", mtConfirmation, cfBold,
                             {"Definitely", "To recycle bin"}, "", 0, 0, ""),
            257);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Confirm");
  EXPECT_EQ(asked[0].caption, "Delete?");
  EXPECT_EQ(asked[0].buttons, (TButtonArray{"Definitely", "To recycle bin"}));
  EXPECT_EQ(asked[0].captionFormat, TCaptionStyles{cfBold});
}

}  // namespace
}  // namespace tlm
