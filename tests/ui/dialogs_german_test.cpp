/*
 * Checks the German standard titles and button captions of the message, select and text input
 * dialogs, and the text of a format error. Each dialog is really opened; a callback registered
 * just before copies its texts and sends Escape, which lets the call return.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "env/safeformat.h"
#include "env/translate.h"
#include "modal_driver.h"
#include "ui/inputstring.h"
#include "ui/msgdialogs.h"
#include "ui/selectdlg.h"

namespace tlm {
namespace {

class GermanDialogs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SwitchLanguage("de")); }
  void TearDown() override { SwitchLanguage("en"); }
};

TEST_F(GermanDialogs, StandardTitlesAndCaptions) {
  QString title, yes, no;
  test::WhenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    yes = box->button(QMessageBox::Yes)->text();
    no = box->button(QMessageBox::No)->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // The empty title asks for the standard one. Escape counts as No, hence false.
  EXPECT_FALSE(ConfirmDialog("", "?"));
  EXPECT_EQ(title, QString::fromUtf8("Bestätigen"));
  EXPECT_EQ(yes, "&Ja");
  EXPECT_EQ(no, "&Nein");
  EXPECT_EQ(DefaultDialogTitle(mtError), "Fehler");

  QString cancel;
  test::WhenModalOpens([&](QWidget* modal) {
    // Relies on the cancel button being the last entry in Buttons.
    cancel = qobject_cast<TSelectDialog*>(modal)->Buttons.back()->text();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  ShowSelectDialog("", "?", mtConfirmation, 0, {"A"}, "", 0, 0, "");
  EXPECT_EQ(cancel, "Abbrechen");

  QString editTitle;
  test::WhenModalOpens([&](QWidget* modal) {
    editTitle = modal->windowTitle();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  std::string text = "1";
  InputText(MainFormCenterPos, "", "", text);
  EXPECT_EQ(editTitle, "Text bearbeiten");

  // "x" does not fit %d, so the result is an error text quoting the format.
  EXPECT_EQ(SafeFormat("%d", {"x"}), "Formatfehler: %d");
}

}  // namespace
}  // namespace tlm
