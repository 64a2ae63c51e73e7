/*
 * Tests the numeric edit fields and the up-down control that steps them: limits, the report on
 * leaving with a bad value, the modified mark and the text formats. The fixture shows an active
 * window with two fields, because reports depend on the focus moving, and ties the up-down to the
 * first one. Error boxes and tones go to a recording double instead of the screen. A report is
 * posted and not made at once, so tests that leave a field call Settle before they check. The
 * decimal separator is shared state, set before values are written and reset afterwards.
 */
#include "ui/numberedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "env/decimal.h"
#include "ui/dialog_double.h"

namespace tlm {
namespace {

// A window with two width fields as the "Lines" page has them.
class NumberEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    auto* layout = new QVBoxLayout(&window);
    // The loop variable is a reference to the member pointer, so the assignment below sets a and b
    // themselves.
    for (TFloatRangeEdit*& f : {std::ref(a), std::ref(b)}) {
      f = new TFloatRangeEdit(&window);
      f->SetDigits(4);
      f->SetDecimal(1);
      f->SetStepMultiplier(0.1L);
      f->SetMinValue(0.1L);
      f->SetMaxValue(10);
      f->SetValue(0.2L);
      layout->addWidget(f);
    }
    a->setObjectName("a");
    b->setObjectName("b");
    up = new TNumUpDown(&window);
    up->setObjectName("up");
    layout->addWidget(up);
    // Steps now act on a; b has no up-down.
    up->SetAssociate(a);
    window.show();
    QApplication::setActiveWindow(&window);
    // If this fails, the test body is not run, since no focus check would mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    a->setFocus();
  }
  void TearDown() override { SetDecimalSeparator(0); }
  // Lets the posted report and focus return run.
  static void Settle() {
    // Handling one posted event may post the next, such as the focus return after a report, so one
    // round is not enough.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Sends real key events, so the character filter and the modified mark take part as they do for
  // a user.
  void Retype(TFloatEdit* f, const char* text) {
    f->setFocus();
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Backspace);
    QTest::keyClicks(f, text);
  }

  // Members are destroyed in reverse order: the window goes first, then the service registration,
  // and the double that it points to last.
  test::TDialogDouble dialogs;
  TScopedDialogService use{&dialogs};
  QWidget window;
  TFloatRangeEdit* a = nullptr;
  TFloatRangeEdit* b = nullptr;
  TNumUpDown* up = nullptr;
};

TEST_F(NumberEditTest, StepsStayWithinTheLimits) {
  EXPECT_EQ(a->text(), "0.2");
  up->StepUp();
  EXPECT_EQ(a->text(), "0.3");
  a->SetValue(9.95L);
  // 9.95 + 0.1 would be 10.05, so the step stops at the limit of 10.
  up->StepUp();
  EXPECT_EQ(a->text(), "10.0");
  up->StepUp();
  EXPECT_EQ(a->text(), "10.0");
  a->SetValue(0.2L);
  up->StepDown();
  up->StepDown();
  EXPECT_EQ(a->text(), "0.1");
  // A step starts from what is typed.
  Retype(a, "5");
  up->StepUp();
  EXPECT_EQ(a->text(), "5.1");
}

TEST_F(NumberEditTest, LeavingWithAValueOutOfRangeReportsOnceAndKeepsTheFocus) {
  Retype(a, "20");
  QTest::keyClick(a, Qt::Key_Tab);
  Settle();
  // Comparing the whole list also proves that there was just one report.
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"Range check error (0.1 .. 10.0)"});
  EXPECT_EQ(dialogs.beeps, 1);
  EXPECT_EQ(QApplication::focusWidget(), a);
  EXPECT_EQ(a->text(), "20");
  EXPECT_TRUE(a->RangeError());
  // Gives the nearest limit, while the text still shows the rejected 20.
  EXPECT_EQ(a->ClampedValue(), 10);
}

TEST_F(NumberEditTest, TwoBadFieldsDoNotTakeTheFocusFromEachOther) {
  // Set without giving b the focus, so nothing is reported yet.
  b->setText("--");
  Retype(a, "1e");
  QTest::keyClick(a, Qt::Key_Tab);  // to b, which is bad as well
  Settle();
  Settle();
  // b gets the focus from Tab and loses it again when a takes it back. It must stay silent then,
  // or the two fields would go on taking the focus from each other.
  EXPECT_EQ(dialogs.Texts("error"),
            std::vector<std::string>{"'1e' is not a valid floating point value"});
  EXPECT_EQ(QApplication::focusWidget(), a);
  // While typing nothing is reported; the last readable text ("1") gave the value.
  EXPECT_EQ(a->Value(), 1);
}

TEST_F(NumberEditTest, TypingDropsForeignCharactersWithTheTone) {
  // The x is dropped with a tone, while E is kept because it may start an exponent. "12E" cannot
  // be read yet, so the value stays at the 12 typed before it.
  Retype(a, "1x2E");
  EXPECT_EQ(a->text(), "12E");
  EXPECT_EQ(dialogs.beeps, 1);
  // A lone sign reads as the value before it.
  Retype(a, "-");
  EXPECT_EQ(a->Value(), 12);
}

TEST_F(NumberEditTest, EqualLimitsTurnClampingAndTheTestOff) {
  a->SetMinValue(3);
  a->SetMaxValue(3);
  a->SetValue(50);
  EXPECT_EQ(a->text(), "50.0");
  // -1 is below the limit of 3 but passes, because equal limits mean no limits.
  EXPECT_TRUE(a->CheckRange(-1));
}

TEST_F(NumberEditTest, OnlyAChangedValueSetsTheModifiedMark) {
  // Clears whatever mark the fixture's own SetValue calls left.
  a->setModified(false);
  a->SetValue(0.2L);
  EXPECT_FALSE(a->isModified());
  a->SetValue(0.4L);
  EXPECT_TRUE(a->isModified());
  // Formatting on leaving keeps a mark that typing set.
  a->setModified(false);
  // Reads as the 0.4 that is already there, so only the typing can set the mark. Leaving rewrites
  // the text as "0.4", and QLineEdit clears the mark on setText, so the field has to keep it.
  Retype(a, "0.40");
  QTest::keyClick(a, Qt::Key_Tab);
  EXPECT_EQ(a->text(), "0.4");
  EXPECT_TRUE(a->isModified());
}

TEST_F(NumberEditTest, PrefixFormatWritesAndReadsPrefixes) {
  TFloatEdit f;
  f.SetFloatFormat(ffPrefix);
  f.SetDigits(4);
  f.SetValue(4700);
  EXPECT_EQ(f.text(), "4.700 k");
  f.setText("4.7 k");
  EXPECT_EQ(f.Value(), 4700);
  EXPECT_TRUE(f.AcceptChar('k'));
  // A field left in its default format refuses the prefix letter.
  TFloatEdit plain;
  EXPECT_FALSE(plain.AcceptChar('k'));
}

TEST_F(NumberEditTest, UpDownTakesOnlyAFreeNumericFieldOfItsParent) {
  auto* text = new QLineEdit(&window);
  auto* other = new TNumUpDown(&window);
  other->setObjectName("other");
  int clicks = 0;
  QObject::connect(other, &TNumUpDown::Click, [&] { ++clicks; });
  EXPECT_FALSE(other->SetAssociate(text));
  // The control reports its clicks even with no field attached.
  QTest::mouseClick(other, Qt::LeftButton, {}, other->rUp().center());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(other->SetAssociate(a));
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"a is already associated with up"});
  // A refused field is not kept, so the control is still free.
  EXPECT_EQ(other->Associate(), nullptr);
  // A click on the lower half steps down once.
  QTest::mouseClick(up, Qt::LeftButton, {}, up->rDown().center());
  EXPECT_EQ(a->text(), "0.1");
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST(FloatEditFormats, EachFormatWritesAndReadsBackItsText) {
  struct Case {
    char sep;
    TNumFloatFormat format;
    int digits, decimals;
    // Zero leaves grouping to the format: ffNumber then groups with a comma, or with a point when
    // the comma is the decimal separator, and ffFixed does not group.
    char group;
    long double value;
    const char* text;
  };
  // The digits count significant places, so 4 give "1.234e+03" and 5 give "4.7000E3"; the decimals
  // set the places after the separator in the fixed and number formats.
  const Case cases[] = {
      {'.', ffGeneral, 10, 2, 0, 1234.5L, "1234.5"},
      {'.', ffExponent, 4, 2, 0, 1234, "1.234e+03"},
      {'.', ffFixed, 10, 2, 0, 8.2L, "8.20"},
      {',', ffFixed, 10, 2, 0, 8.2L, "8,20"},
      {'.', ffNumber, 10, 1, 0, 1234567.5L, "1,234,567.5"},
      {',', ffNumber, 10, 1, 0, 1234567.5L, "1.234.567,5"},
      {'.', ffNormalized, 5, 2, 0, 4700, "4.7000E3"},
      {'.', ffFixed, 10, 2, ' ', 1234567.25L, "1 234 567.25"},
  };
  for (const Case& c : cases) {
    SetDecimalSeparator(c.sep);
    TFloatEdit f;
    f.SetFloatFormat(c.format);
    f.SetDigits(c.digits);
    f.SetDecimal(c.decimals);
    f.SetThSeparator(c.group);
    f.SetValue(c.value);
    EXPECT_EQ(f.text().toStdString(), c.text) << c.text;
    long double back = 0;
    // Reading has to undo the grouping and the exponent, so "1.234.567,5" must come back as
    // 1234567.5.
    EXPECT_TRUE(f.TryTextToValue(back)) << c.text;
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(c.value), 1e-9) << c.text;
  }
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
