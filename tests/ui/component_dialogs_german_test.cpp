/*
 * Checks the German wording of the three component dialogs, of the parts limit and of the question
 * asked before variable values are dropped. Each dialog is really opened: a step queued before
 * Execute copies its captions into local strings and closes it with Esc, and the comparisons
 * follow once Execute has returned.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "component_dialogs.h"
#include "env/translate.h"
#include "ui/partdlg.h"
#include "ui/valuedlg.h"
#include "ui/varvaldlg.h"

namespace tlm {
namespace {

using test::WhenDialogOpens;

// Separator and language outlast a test, so both are put back, in reverse order of setting.
class GermanComponentDialogs : public test::PointSeparator {
 protected:
  void SetUp() override {
    test::PointSeparator::SetUp();
    // A failure here skips the test body, but TearDown still runs and restores English.
    ASSERT_TRUE(SwitchLanguage("de"));
  }
  void TearDown() override {
    SwitchLanguage("en");
    test::PointSeparator::TearDown();
  }
};

TEST_F(GermanComponentDialogs, TextsOfTheThreeDialogs) {
  // Created after the switch, as at start-up.
  TValueDialog values;
  // Both other dialogs take a pointer to values, which is declared first and so is destroyed last.
  TPartDialog parts(&values);
  TVarValueDialog varValues(&values);

  TPart op = NewPart();
  // The gain and "+" input captions expected below are those of an amplifier.
  op.Typ = ptOP;
  QString title, kind, gain, plus, output, cancel, type, tolerance, kindsTolerance;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    title = d->windowTitle();
    kind = d->rbTyp[ptOP]->text();
    gain = d->lbValue->text();
    plus = d->lbKnP->text();
    output = d->lbKnO->text();
    cancel = d->CancelBtn->text();
    type = d->rgTyp->title();
    tolerance = d->lbTol->text();
    kindsTolerance = d->edTol->placeholderText();
    // A dialog still visible after the steps counts as a failure.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  parts.Execute(op);
  EXPECT_EQ(title, "Bauteil bearbeiten");
  EXPECT_EQ(kind, QString::fromUtf8("&Operationsverstärker"));
  EXPECT_EQ(gain, QString::fromUtf8("&Verstärkung:"));
  EXPECT_EQ(plus, "Eingang (&+):");
  EXPECT_EQ(output, "Ausgan&g:");
  EXPECT_EQ(cancel, "Abbrechen");
  EXPECT_EQ(type, "&Bauteiltyp");
  EXPECT_EQ(tolerance, "&Toleranz:");
  EXPECT_EQ(kindsTolerance, "wie Bauteilart");

  QString prefixes, series, factor, valueTitle;
  WhenDialogOpens<TValueDialog>([&](TValueDialog* d) {
    valueTitle = d->windowTitle();
    prefixes = d->rgPrefix->title();
    series = d->rgSeries->title();
    factor = d->rgFactor->title();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  double v = 1000;
  values.Execute("", ptR, v);
  EXPECT_EQ(valueTitle, QString::fromUtf8("Bauteilwert auswählen"));
  EXPECT_EQ(prefixes, "Einh.-&Vors.");
  EXPECT_EQ(series, "&Normreihe");
  EXPECT_EQ(factor, "&Faktor");

  QString varTitle, allUnits, hint, others;
  WhenDialogOpens<TVarValueDialog>([&](TVarValueDialog* d) {
    varTitle = d->windowTitle();
    allUnits = d->laAllUnits->text();
    hint = d->btnEditValue->toolTip();
    others = d->gbValues->title();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  TVarArr list;
  TPart cap = NewPart();
  // The capacitor decides the end of the title, "Kondensator", and the unit F.
  cap.Typ = ptC;
  varValues.Execute(cap, list);
  EXPECT_EQ(varTitle, "Variable Werte - Kondensator");
  EXPECT_EQ(allUnits, "Alle Werte in F");
  // The key after the hint, in Qt's own words for it.
  EXPECT_TRUE(hint.startsWith(QString::fromUtf8("Normwert übernehmen ("))) << hint.toStdString();
  EXPECT_EQ(others, "&Weitere Werte");

  EXPECT_EQ(MaxPartsText(), "Max. Anzahl der Bauteile: 50");
  // The log must exist before the question is asked; its mrNo answer makes the call return false.
  test::MessageLog log(mrNo);
  TPart r = NewPart();
  r.Nr = 2;
  EXPECT_FALSE(ConfirmDropVarValues(r));
  ASSERT_EQ(log.shown.size(), 1u);
  // rfind from position 0 matches only at the start, so the rest of the message is left open.
  EXPECT_EQ(log.shown[0].text.rfind("R2 ist variabel.", 0), 0u);
}

}  // namespace
}  // namespace tlm
