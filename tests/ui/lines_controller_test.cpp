// The "Lines" page (TLinesController): through the window's controls, and the controller
// over controls of its own.
#include "ui/lines_controller.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "env/decimal.h"
#include "ui/dialog_double.h"
#include "ui/numberedit.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using MainFormTest = test::WindowTest;

// Checks that line widths, styles and colours reach the document from the controls of the "Lines"
// page, and that showing them does not count as a change. Two tests use the main window with
// queued colour choices; the last builds bare controls and calls the controller itself. Widths are
// typed as decimals but stored in tenths, so 0.7 is stored as 7.
TEST_F(MainFormTest, LineSettingsAreReadBeforeAnyCalculationAndHeldToTheLimits) {
  ASSERT_FALSE(form->Calculator().Calculated());
  form->pcDiagram->setCurrentWidget(form->tsLines);
  form->rbVarDotted->click();
  EXPECT_EQ(Doc().Data().Lines.CvVarStyle, 1);
  // The field's upper limit is 10.0, so 20 is held to that and stored as 100.
  Type(form->edLwFix, "20");
  QTest::keyClick(form->edLwFix, Qt::Key_Return);
  EXPECT_EQ(Doc().Data().Lines.CvFixWidth, 100);
  // Enter ran Show, which found an empty circuit.
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"The circuit has no components."});
}

TEST_F(MainFormTest, AColourChosenIsStoredAndACancelLeavesIt) {
  // The first answer is a cancelled dialog, the second a colour.
  dialogs.colors = {std::nullopt, 0x00FF00};
  form->sbFix[2]->click();
  EXPECT_EQ(Doc().Data().Lines.CvFixColors[2], 32768);
  EXPECT_FALSE(Doc().DataModified());
  form->sbFix[2]->click();
  EXPECT_EQ(Doc().Data().Lines.CvFixColors[2], 0x00FF00);
  EXPECT_TRUE(Doc().DataModified());
}

// Shown settings are not read back as a change, and quick steps of the widths and styles are
// one entry of the history.
TEST(LinesController, ShowingIsNoChangeAndQuickStepsAreOneEntry) {
  SetDecimalSeparator('.');
  QWidget page;
  TLinesControls c;
  for (int k = 1; k <= 4; ++k) {
    c.FixColors[k] = new QToolButton(&page);
    c.VarColors[k] = new QToolButton(&page);
  }
  c.FixWidth = new TFloatRangeEdit(&page);
  c.VarWidth = new TFloatRangeEdit(&page);
  for (QRadioButton** b :
       {&c.FixSolid, &c.FixDashed, &c.FixDotted, &c.VarSolid, &c.VarDashed, &c.VarDotted})
    *b = new QRadioButton(&page);
  c.Shades = new QCheckBox(&page);
  for (TFloatRangeEdit* w : {c.FixWidth, c.VarWidth}) {
    w->SetMinValue(0.1L);
    w->SetMaxValue(10.0L);
  }
  TCircuitDocument document;
  TLinesController lines(document, c);
  std::vector<std::string> changes;
  // Records changes alone; the undo below comes as another event or none, so the count stays at 3.
  const TSubscription told = document.Subscribe([&](const TDocumentChange& change) {
    if (change.Event == deChanged) changes.push_back(change.Name);
  });
  QObject::connect(c.FixWidth, &QLineEdit::textChanged, [&] { lines.WidthChanged(c.FixWidth); });
  lines.Show();
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(c.VarDashed->isChecked());
  c.FixWidth->SetValue(0.5L);
  c.FixWidth->SetValue(0.7L);
  c.VarDotted->setChecked(true);
  // The style button is not connected here, so Read fetches it: the third change after two widths.
  lines.Read();
  EXPECT_EQ(document.Data().Lines.CvFixWidth, 7);
  EXPECT_EQ(document.Data().Lines.CvVarStyle, 1);
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_EQ(document.History().Count(), 1u) << "one entry for the quick steps";
  ASSERT_TRUE(document.Undo());
  // Undo restores the document alone; the controls follow with Show.
  lines.Show();
  EXPECT_NEAR(static_cast<double>(c.FixWidth->Value()), 0.2, 1e-12);
  EXPECT_EQ(changes.size(), 3u) << "shown, not changed";
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
