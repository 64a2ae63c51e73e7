/*
 * Drives the tolerance dialog with simulated typing and clicks and checks what reaches the
 * caller's settings. Execute returns only once the dialog has closed, so each test that runs it
 * first hands WhenDialogOpens a callback that works the open dialog and closes it. Whatever must
 * be seen while it is open is copied into locals and compared afterwards.
 */
#include "ui/tolerancedlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "component_dialogs.h"
#include "env/decimal.h"
#include "env/translate.h"

namespace tlm {
namespace {

using test::ClickRadio;
using test::MessageLog;
using test::Retype;
using test::WhenDialogOpens;

class ToleranceDialog : public test::PointSeparator {
 protected:
  TToleranceDialog dlg;
};

TEST_F(ToleranceDialog, ShowsTheSettingsAndWritesBackWhatWasTyped) {
  TToleranceSettings settings;
  settings.KindPercent = {0.5, 10, 2.25, 0};
  settings.Runs = 2500;
  settings.Seed = 77;
  QStringList shown;
  bool runsEnabled = false;
  WhenDialogOpens<TToleranceDialog>([&](TToleranceDialog* d) {
    for (QLineEdit* e : d->edKind) shown << e->text();
    shown << d->udRuns->text() << d->udSeed->text();
    Retype(d->edKind[ptC], "1.5");
    Retype(d->edKind[ptOP], "20");
    // Gaussian is picked before worst case on purpose: the law must still be written back although
    // the method finally chosen is another.
    ClickRadio(d->rbGaussian);
    Retype(d->udSeed, "123456");
    ClickRadio(d->rbWorstCase);
    runsEnabled = d->udRuns->isEnabled();
    // A click at the centre of a wide check box can miss both box and label, so this one aims near
    // the left edge.
    QTest::mouseClick(d->cbShowBand, Qt::LeftButton, {}, QPoint(6, d->cbShowBand->height() / 2));
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  ASSERT_TRUE(dlg.Execute(settings));
  EXPECT_EQ(shown, (QStringList{"0.5", "10", "2.25", "0", "2500", "77"}));
  EXPECT_FALSE(runsEnabled) << "the worst case has no runs of its own";
  EXPECT_EQ(settings.KindPercent, (std::array<double, 4>{0.5, 10, 1.5, 20}));
  EXPECT_EQ(settings.Method, tmWorstCase);
  EXPECT_EQ(settings.Law, dlGaussian);
  EXPECT_EQ(settings.Runs, 2500);
  EXPECT_EQ(settings.Seed, 123456u);
  EXPECT_TRUE(settings.ShowBand);
}

TEST_F(ToleranceDialog, AcceptsTheUsersDecimalComma) {
  // The fixture has already built dlg, so the fields must take up the comma when Execute fills
  // them.
  SetDecimalSeparator(',');
  TToleranceSettings settings;
  settings.KindPercent[ptR] = 0.1;
  QString shown;
  WhenDialogOpens<TToleranceDialog>([&](TToleranceDialog* d) {
    shown = d->edKind[ptR]->text();
    Retype(d->edKind[ptL], "2,5");
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.Execute(settings));
  EXPECT_EQ(shown, "0,1");
  EXPECT_EQ(settings.KindPercent[ptL], 2.5);
}

TEST_F(ToleranceDialog, RefusesPercentsOutsideTheRangeAndCancelKeepsTheSettings) {
  for (const char* typed : {"", "abc", "-1", "99.5", "1e3", "5%"}) {
    SCOPED_TRACE(typed);
    const TToleranceSettings given;
    TToleranceSettings settings = given;
    MessageLog log;
    bool stillOpen = false;
    QString focus;
    WhenDialogOpens<TToleranceDialog>([&](TToleranceDialog* d) {
      Retype(d->edKind[ptL], typed);
      // A valid edit beside the bad one: settings would differ from given if the refused dialog
      // wrote back even part of its state.
      ClickRadio(d->rbWorstCase);
      QTest::keyClick(d, Qt::Key_Return);
      stillOpen = d->isVisible();
      if (QWidget* f = d->focusWidget()) focus = f->objectName();
      // Without this the refused dialog would stay open and Execute would not return.
      QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.Execute(settings));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Inductors: type a tolerance from 0 to 99 %, "
                                                    "such as 0.5, 1 or 5 %."});
    EXPECT_EQ(focus, "edInductors");
    EXPECT_EQ(settings, given);
  }
}

TEST_F(ToleranceDialog, SpeaksGerman) {
  ASSERT_TRUE(SwitchLanguage("de"));
  {
    // A new dialog is needed because the fixture's dlg was built before the switch.
    TToleranceDialog german;
    EXPECT_EQ(german.windowTitle(), "Toleranzen");
    EXPECT_EQ(german.cbShowBand->text(), "Toleranz&band anzeigen");
    EXPECT_EQ(german.rbGaussian->text(), QString::fromUtf8("&Normalverteilt, Toleranz = 3 σ"));
    EXPECT_EQ(german.CancelBtn->text(), "Abbrechen");
  }
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm
