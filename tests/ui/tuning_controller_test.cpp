// Instant tuning: keys and the wheel step the selected component; the controller's pause is
// timed by a clock the tests move by hand.
#include "ui/tuning_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cmath>

#include "core/analysis_helpers.h"
#include "core/results_compare.h"
#include "env/decimal.h"
#include "ui/band_controller.h"
#include "ui/dialog_double.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/manual_clock.h"
#include "ui/measurewindow.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// The standard values dialog last set to E24 for resistors.
struct TE24Dialogs : test::TDialogDouble {
  TSeries TuningSeries(TPartType typ) override { return typ == ptR ? csE24 : csE6; }
};

class WindowTuneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    form = std::make_unique<TMainForm>(clock);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Load(4.7e3, 100e-9);
  }
  void TearDown() override {
    form.reset();
    SetDecimalSeparator(0);
  }
  void Load(double r, double c) {
    form->Document().Change("Circuit", chCircuit, [&](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptR, 1, 2, 0, r}, {ptC, 2, 0, 0, c}}, 1, {2});
      return true;
    });
    form->ShowParts();
    form->btnShowClick();
    form->ClearModified();
    form->lvParts->setFocus();
  }
  // The hand pauses.
  void Pause() { clock.Advance(TTuningController::SettleDelay); }
  // Lets the queued step run.
  static void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods, QWidget* where = nullptr) {
    QTest::keyClick(where ? where : form->lvParts, key, mods);
    Settle();
  }
  void Wheel(int row, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* viewport = form->lvParts->viewport();
    const QPointF at = form->lvParts->visualItemRect(form->lvParts->topLevelItem(row)).center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  double R1() const { return form->Document().Data().Circuit.Parts[1].Value; }
  std::string Status() const { return form->StatusText->text().toStdString(); }
  // The amplitude of output 1 at the last point, as drawn.
  double LastAmplitude() const { return Shown().Results->Ampl[CurveIndex(0, 1)].Data[NPkt]; }
  const TCalculation& Shown() const { return *form->Calculator().Current(); }

  test::TManualClock clock;
  test::TDialogDouble dialogs;
  TScopedDialogService use{&dialogs};
  std::unique_ptr<TMainForm> form;
};

TEST_F(WindowTuneTest, AltUpAndDownStepThroughE12AndCtrlByDecades) {
  const double before = LastAmplitude();
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 5.6e3);
  EXPECT_EQ(form->lvParts->topLevelItem(0)->text(1), "5.600k");
  EXPECT_EQ(Status(), "R1: 4.7k \u2192 5.6k");
  EXPECT_TRUE(form->Calculator().Calculated());
  EXPECT_LT(LastAmplitude(), before) << "the diagram follows at once";
  EXPECT_TRUE(form->lvParts->topLevelItem(0)->isSelected()) << "the row stays selected";
  // Anywhere in the window, also in a field.
  Key(Qt::Key_Down, Qt::AltModifier, form->edDescription);
  Key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 3.9e3);
  EXPECT_EQ(Status(), "R1: 4.7k \u2192 3.9k");
  EXPECT_EQ(form->edDescription->text(), "");
  Key(Qt::Key_Up, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(R1(), 39e3);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WindowTuneTest, AGestureIsOneUndoEntry) {
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 8.2e3);
  EXPECT_TRUE(form->Document().DataModified());
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo R1: 4.7k \u2192 8.2k");
  const double tuned = LastAmplitude();
  QTest::keyClick(form->lvParts, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(R1(), 4.7e3);
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo Circuit");
  EXPECT_FALSE(form->Document().DataModified());
  EXPECT_TRUE(form->Calculator().Calculated());
  EXPECT_NE(LastAmplitude(), tuned) << "the curves go back with the value";
  EXPECT_EQ(form->lvParts->topLevelItem(0)->text(1), "4.700k");
}

TEST_F(WindowTuneTest, TheWheelOverTheSelectedRowStepsAndQuickNotchesAddUp) {
  Wheel(0, 120);
  Wheel(0, 120);
  Wheel(0, 60);  // half a notch waits for its other half
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 6.8e3);
  Wheel(0, 60);
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 8.2e3);
  Wheel(0, -120, Qt::ControlModifier);
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 820);
  // Over a row that is not selected the wheel is the list's own.
  const double c = form->Document().Data().Circuit.Parts[2].Value;
  Wheel(1, 120);
  Settle();
  EXPECT_DOUBLE_EQ(form->Document().Data().Circuit.Parts[2].Value, c);
  EXPECT_DOUBLE_EQ(R1(), 820);
}

// Notches and keys that come in before the step has run are one calculation and one render,
// by their sum: a fast hand is never followed by a queue of stale steps.
TEST_F(WindowTuneTest, ABurstOfNotchesIsOneCalculationAndOneRender) {
  Settle();
  const int calculations = form->Calculator().CalculationCount();
  const int renders = form->GrafikFeld->RenderCount();
  for (int i = 0; i < 4; ++i) Wheel(0, 120);
  QTest::keyClick(form->lvParts, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(form->Calculator().CalculationCount(), calculations);
  EXPECT_DOUBLE_EQ(R1(), 4.7e3);
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 12e3);  // 5.6k, 6.8k, 8.2k, 10k, 12k
  EXPECT_EQ(form->Calculator().CalculationCount(), calculations + 1);
  EXPECT_EQ(form->GrafikFeld->RenderCount(), renders + 1);
  EXPECT_EQ(Status(), "R1: 4.7k \u2192 12k");
}

// The band (a thousand runs) and the measurements take far longer than a step: they follow the
// turned value once the steps pause, so that a fast hand is not held up by them.
TEST_F(WindowTuneTest, TheBandAndTheMeasurementsFollowWhenTheStepsPause) {
  TToleranceSettings tolerances = form->Document().Data().Tolerances;
  tolerances.ShowBand = true;
  form->Document().ChangeTolerances(tolerances);
  QTRY_VERIFY(form->Band().Shown() != nullptr);
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
  auto* window = form->findChild<TMeasureWindow*>();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Table().Rows.size(), 1u);
  const auto before = window->Table().Rows[0].Cells;
  form->lvParts->setFocus();
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 5.6e3);
  EXPECT_EQ(form->Band().Shown(), nullptr);
  EXPECT_EQ(window->Table().Rows[0].Cells, before);
  Pause();
  EXPECT_NE(window->Table().Rows[0].Cells, before);
  QTRY_VERIFY(form->Band().Shown() != nullptr);
  EXPECT_EQ(
      window->Table().Rows[0].Cells,
      MakeMeasureTable(Shown().Circuit, Shown().Scales, Measure(Shown().Circuit, *Shown().Results))
          .Rows[0]
          .Cells);
}

TEST_F(WindowTuneTest, TheSeriesIsTheOneLastChosenAndOddValuesSnap) {
  Load(5e3, 100e-9);
  Key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 4.7e3);
  Load(5e3, 100e-9);
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 5.6e3);
  TE24Dialogs e24;
  TScopedDialogService useE24(&e24);
  Key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 5.1e3);
}

TEST_F(WindowTuneTest, AStepThatCannotBeCalculatedTellsInTheStatusBar) {
  // A capacitor of 0 leaves node 3 without an equation, whatever R1 is.
  form->Document().Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit =
        MakeCircuit({{ptR, 1, 2, 0, 4.7e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 0.0}}, 1, {2});
    return true;
  });
  form->ShowParts();
  form->lvParts->setFocus();
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 5.6e3) << "the value stays where the user put it";
  EXPECT_NE(Status().find("R1: 4.7k \u2192 5.6k"), std::string::npos);
  EXPECT_NE(Status().find("Error in calculation!"), std::string::npos) << Status();
  EXPECT_TRUE(dialogs.shown.empty()) << "no message box per step";
}

TEST_F(WindowTuneTest, TheCurvesBeforeTheGestureStayFaintlyUntilEscOrAnotherCommand) {
  EXPECT_FALSE(form->Tuning().HasGhost());
  Key(Qt::Key_Up, Qt::AltModifier);
  Key(Qt::Key_Up, Qt::AltModifier);
  ASSERT_TRUE(form->Tuning().HasGhost());
  form->GrafikFeld->repaint();
  Key(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(form->Tuning().HasGhost());
  EXPECT_EQ(Status(), "");
  // The next step is a gesture of its own, from where the value is now.
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(Status(), "R1: 6.8k \u2192 8.2k");
  EXPECT_TRUE(form->Tuning().HasGhost());
  form->btnShow->click();
  EXPECT_FALSE(form->Tuning().HasGhost());
  Key(Qt::Key_Up, Qt::AltModifier);
  QTest::keyClick(form->lvParts, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(form->Tuning().HasGhost());
}

// A step of the capacitor (not at the input node) is worked out from kept solutions; when the
// steps pause, and before a command that reads the results, a full calculation replaces it.
TEST_F(WindowTuneTest, QuickStepsGiveWayToAFullCalculation) {
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(1));
  form->lvParts->setFocus();
  auto expectFull = [&] {
    TCircuit circuit = form->Document().Data().Circuit;
    TScales scales = form->Document().Data().Scales;
    auto full = std::make_unique<TResults>();
    MarkResultsMissing(*full);
    test::RecordingReporter reports;
    ASSERT_TRUE(Calculate(circuit, scales, *full, reports));
    EXPECT_TRUE(test::SameResults(*Shown().Results, *full));
    EXPECT_TRUE(test::SameLimits(Shown().Scales, scales));
  };
  Key(Qt::Key_Up, Qt::AltModifier);
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(form->Document().Data().Circuit.Parts[2].Value, 220e-9);
  ASSERT_TRUE(form->Calculator().QuickResults());
  Pause();
  EXPECT_FALSE(form->Calculator().QuickResults());
  expectFull();
  EXPECT_TRUE(form->Tuning().HasGhost());  // still the same gesture

  Key(Qt::Key_Up, Qt::AltModifier);
  ASSERT_TRUE(form->Calculator().QuickResults());
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);  // the measurements
  EXPECT_FALSE(form->Calculator().QuickResults());
  expectFull();
}

TEST_F(WindowTuneTest, TheAutomaticAxesFieldsFollowWhenTheStepsPauseOrACommandComes) {
  ASSERT_TRUE(form->cbAmAuto->isChecked());
  const QString before = form->edAmFrom->text();
  // The fields an automatic axis would show for the results up now: what a Show gives.
  const auto shownAfterShow = [&] {
    const QString now = form->edAmFrom->text();
    form->btnShowClick();
    return form->edAmFrom->text() == now;
  };
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(R1(), 5.6e3);
  EXPECT_EQ(form->edAmFrom->text(), before);  // behind while the hand moves
  Pause();
  EXPECT_NE(form->edAmFrom->text(), before);
  EXPECT_TRUE(shownAfterShow());

  const QString second = form->edAmFrom->text();
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(form->edAmFrom->text(), second);
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);  // another command
  EXPECT_NE(form->edAmFrom->text(), second);
  EXPECT_TRUE(shownAfterShow());
}

}  // namespace
}  // namespace tlm
