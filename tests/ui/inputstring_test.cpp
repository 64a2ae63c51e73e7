/*
 * Tests the one-line text dialog behind InputText, mostly by opening the real one and working it
 * with keys. InputText does not return until the dialog has ended, so each of those tests first
 * hands an action to WhenModalOpens, which runs inside the dialog's event loop, copies what is
 * shown and ends the dialog. The copies are checked after the call. Throughout, the caller's
 * string may change only when the input is confirmed; the last test checks the same rule with a
 * hook in place of the dialog.
 */
#include "ui/inputstring.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <vector>

#include "modal_driver.h"
#include "ui/msgdialogs.h"

namespace tlm {
namespace {

// A copy of what the dialog shows, taken while it is open, so that the checks after InputText has
// returned need no access to the dialog.
struct Seen {
  QString title, description, suffix, hint, text;
  bool fieldFocused = false;
  int width = 0, defWidth = 0, fieldWidth = 0, textWidth = 0;
};

Seen Inspect(TInputStringDialog* dlg) {
  Seen s;
  s.title = dlg->windowTitle();
  s.description = dlg->Descriptor->text();
  s.suffix = dlg->SuffixText->text();
  s.hint = dlg->TextFeld->toolTip();
  s.text = dlg->TextFeld->text();
  // Asks the dialog for its own focus child, which does not depend on the window being the active
  // one.
  s.fieldFocused = dlg->focusWidget() == dlg->TextFeld;
  s.width = dlg->width();
  s.defWidth = dlg->defWidth;
  s.fieldWidth = dlg->TextFeld->width();
  // The bare text in pixels, without the frame and margins of the field.
  s.textWidth = dlg->TextFeld->fontMetrics().horizontalAdvance(dlg->TextFeld->text());
  return s;
}

// Typed into the field, then one key (Qt::Key_unknown: the close box).
struct InputCase {
  const char* name;
  // An empty string types nothing and leaves the preset text as it is.
  const char* typed;
  Qt::Key key;
  bool onCancelButton;
  bool expected;
  // What the caller's string must hold after the call, whether confirmed or not.
  std::string result;
};

TEST(InputText, ChangesTextOnlyWhenConfirmed) {
  const InputCase cases[] = {
      {"Enter confirms typed text", "4.7k", Qt::Key_Return, false, true, "4.7k"},
      {"Enter keeps untouched text", "", Qt::Key_Enter, false, true, "10k"},
      {"Esc cancels", "4.7k", Qt::Key_Escape, false, false, "10k"},
      {"close box cancels", "4.7k", Qt::Key_unknown, false, false, "10k"},
      {"Cancel button", "4.7k", Qt::Key_Space, true, false, "10k"},
  };
  for (const auto& c : cases) {
    // Owned by the test and the action together, so it stays valid for as long as the driver's
    // timer keeps the action.
    auto seen = std::make_shared<Seen>();
    test::WhenModalOpens([seen, &c](QWidget* modal) {
      auto* dlg = qobject_cast<TInputStringDialog*>(modal);
      ASSERT_NE(dlg, nullptr);
      *seen = Inspect(dlg);
      // The expected "4.7k", and not "10k4.7k", shows that the dialog opens with its text
      // selected, so the first key replaces it.
      QTest::keyClicks(dlg->TextFeld, c.typed);
      if (c.key == Qt::Key_unknown)
        dlg->close();
      else
        QTest::keyClick(c.onCancelButton ? static_cast<QWidget*>(dlg->CancelBtn) : dlg->TextFeld,
                        c.key);
    });
    // Set anew for each case, because a confirmed case overwrites it.
    std::string text = "10k";
    // The empty title makes the dialog use its default, "Edit text".
    EXPECT_EQ(InputText(MainFormCenterPos, "", "Value of R1", "\xce\xa9", text), c.expected)
        << c.name;
    EXPECT_EQ(text, c.result) << c.name;
    EXPECT_EQ(seen->title, "Edit text") << c.name;
    EXPECT_EQ(seen->description, "Value of R1") << c.name;
    EXPECT_EQ(seen->hint, "Value of R1") << c.name;
    EXPECT_EQ(seen->suffix, QString::fromUtf8("\xce\xa9")) << c.name;
    EXPECT_EQ(seen->text, "10k") << c.name;
    EXPECT_TRUE(seen->fieldFocused) << c.name;
  }
}

TEST(InputText, WideTextWidensDialogUntilFieldShowsIt) {
  const std::string wide(36, 'W');
  auto seen = std::make_shared<Seen>();
  test::WhenModalOpens([seen](QWidget* modal) {
    *seen = Inspect(qobject_cast<TInputStringDialog*>(modal));
    // Changes the field before Esc, so that the unchanged string afterwards really shows that the
    // input was dropped.
    QTest::keyClicks(qobject_cast<TInputStringDialog*>(modal)->TextFeld, "x");
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  std::string text = wide;
  EXPECT_FALSE(InputText(MainFormCenterPos, "Value", "Values", text));
  EXPECT_EQ(text, wide);
  EXPECT_EQ(seen->title, "Value");
  EXPECT_EQ(seen->suffix, "");
  // Depends on the font in use: if 36 letters fitted into the design width, the dialog would have
  // no reason to grow and the checks below would mean nothing.
  ASSERT_GT(seen->textWidth, seen->defWidth) << "the text must be wider than the dialog";
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(seen->textWidth + 100, area.width()) << "the text must fit on the screen";
  EXPECT_GT(seen->width, seen->defWidth);
  // Together with the next check this allows 10 to 30 pixels beyond the text: a text of 600 pixels
  // needs a field of 610 to 630.
  EXPECT_GE(seen->fieldWidth, seen->textWidth + 10);
  EXPECT_LE(seen->fieldWidth, seen->textWidth + 30) << "no wider than the text needs";

  // Text wider than the screen: the dialog stays within the work area.
  test::WhenModalOpens([seen](QWidget* modal) {
    *seen = Inspect(qobject_cast<TInputStringDialog*>(modal));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  text = std::string(400, 'W');
  InputText(MainFormCenterPos, "", "", text);
  // Makes sure that 400 letters really exceed this screen, otherwise the limit below would not be
  // tested.
  ASSERT_GT(seen->textWidth, area.width());
  EXPECT_LE(seen->width, area.width());

  // A short text keeps the design width.
  test::WhenModalOpens([seen](QWidget* modal) {
    *seen = Inspect(qobject_cast<TInputStringDialog*>(modal));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  text = "1";
  InputText(MainFormCenterPos, "", "", text);
  EXPECT_EQ(seen->width, seen->defWidth);
}

// Component names come from circuit files: text that looks like markup is shown as it is.
TEST(InputText, MarkupInTheDescriptionStaysText) {
  const QString desc = "Value of <b>R1</b> <img src=\"x.png\"> & co";
  const QString suffix = "<i>Ohm</i>";
  // Start values that differ from the expected PlainText, so the checks fail if the action never
  // ran.
  Qt::TextFormat descFormat = Qt::AutoText, suffixFormat = Qt::AutoText;
  QString hint;
  test::WhenModalOpens([&](QWidget* modal) {
    auto* dlg = qobject_cast<TInputStringDialog*>(modal);
    descFormat = dlg->Descriptor->textFormat();
    suffixFormat = dlg->SuffixText->textFormat();
    hint = dlg->TextFeld->toolTip();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  std::string text = "1k";
  InputText(MainFormCenterPos, "", desc.toStdString(), suffix.toStdString(), text);
  EXPECT_EQ(descFormat, Qt::PlainText);
  EXPECT_EQ(suffixFormat, Qt::PlainText);
  // What the tool tip shows: its markup rendered, or the text itself when it has none.
  const QString shownHint =
      Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText() : hint;
  // The tool tip may carry the description escaped or plain; what counts is that the reader sees
  // the original characters.
  EXPECT_EQ(shownHint, desc);
}

TEST(InputText, HookAnswersWithoutChangingOnCancel) {
  std::vector<TInputTextRequest> asked;
  bool confirm = false;
  TScopedInputTextHook hook([&](const TInputTextRequest& r, std::string& text) {
    asked.push_back(r);
    // Writes its answer even when it then cancels, so InputText has to keep the caller's string
    // apart until the result is known.
    text = "220n";
    return confirm;
  });
  std::string text = "100n";
  EXPECT_FALSE(InputText(MainFormCenterPos, "", "Value of C1", "F", text));
  EXPECT_EQ(text, "100n");
  // The hook captured this variable by reference, so the same hook confirms from here on.
  confirm = true;
  EXPECT_TRUE(InputText(MainFormCenterPos, "Value", "Value of C1", text));
  EXPECT_EQ(text, "220n");
  ASSERT_EQ(asked.size(), 2u);
  // The default title is already filled in when the hook sees the request.
  EXPECT_EQ(asked[0].title, "Edit text");
  EXPECT_EQ(asked[0].suffix, "F");
  EXPECT_EQ(asked[1].title, "Value");
  EXPECT_EQ(asked[1].description, "Value of C1");
}

}  // namespace
}  // namespace tlm
