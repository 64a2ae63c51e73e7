// Instant tuning: keys and the wheel step the selected component; the controller's pause is
// timed by a clock the tests move by hand.
#include "ui/tuning_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cmath>

#include "core/analysis_helpers.h"
#include "core/results_compare.h"
#include "env/decimal.h"
#include "qt/document_events.h"
#include "ui/band_controller.h"
#include "ui/dialog_double.h"
#include "ui/eventually.h"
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
  // A turn of the wheel over a row of the list; the X server sends it sideways while Alt is
  // held.
  void Wheel(int row, int delta, Qt::KeyboardModifiers mods = Qt::AltModifier) {
    QWidget* viewport = form->lvParts->viewport();
    const QPointF at = form->lvParts->visualItemRect(form->lvParts->topLevelItem(row)).center();
    SendWheel(viewport, at, delta, mods);
  }
  static void SendWheel(QWidget* over, QPointF at, int delta, Qt::KeyboardModifiers mods) {
    const QPoint angle = mods & Qt::AltModifier ? QPoint(delta, 0) : QPoint(0, delta);
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), angle, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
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

TEST_F(WindowTuneTest, AltAndTheWheelStepAndQuickNotchesAddUp) {
  Wheel(0, 120);
  Wheel(0, 120);
  Wheel(0, 60);  // half a notch waits for its other half
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 6.8e3);
  Wheel(0, 60);
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 8.2e3);
  Wheel(0, -120, Qt::AltModifier | Qt::ControlModifier);
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 820);
  // The selected component, wherever the pointer is: over another row, over the diagram.
  Wheel(1, 120);
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 1e3);
  QWidget* view = form->GrafikFeld;
  SendWheel(view, QPointF(view->width() / 2.0, view->height() / 4.0), 120, Qt::AltModifier);
  Settle();
  EXPECT_DOUBLE_EQ(R1(), 1.2e3);
  EXPECT_DOUBLE_EQ(form->Document().Data().Circuit.Parts[2].Value, 100e-9);
}

// The wheel without Alt is the list's own: it scrolls a long list and tunes nothing. Until a
// first step the status bar says how to tune the row chosen.
TEST_F(WindowTuneTest, TheWheelScrollsTheListAndTheStatusBarSaysHowToTune) {
  form->Document().Change("Circuit", chCircuit, [&](TCircuitData& d) {
    d.Circuit = MakeCircuit({}, 1, {21});
    for (int i = 1; i <= 20; ++i) AddPart(d.Circuit, test::MakePart(ptR, i, i + 1, 0, 1e3));
    AddPart(d.Circuit, test::MakePart(ptC, 21, 0, 0, 1e-9));
    return true;
  });
  form->ShowParts();
  form->btnShowClick();
  form->ClearModified();
  form->lvParts->setFocus();
  QTest::keyClick(form->lvParts, Qt::Key_Down);
  EXPECT_EQ(Status(), "Alt+wheel or Alt+Up/Down tunes R2; with Ctrl by decades.");
  const QScrollBar* bar = form->lvParts->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the list is long enough to scroll";
  Wheel(1, -120, Qt::NoModifier);
  Wheel(1, -120, Qt::NoModifier);
  Settle();
  EXPECT_GT(bar->value(), 0);
  for (int i = 1; i <= 20; ++i)
    EXPECT_DOUBLE_EQ(form->Document().Data().Circuit.Parts[i].Value, 1e3) << i;
  EXPECT_FALSE(form->Document().DataModified());
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(form->Document().Data().Circuit.Parts[2].Value, 1.2e3);
  EXPECT_EQ(Status(), "R2: 1k \u2192 1.2k");
  // Once the user has tuned, a row chosen keeps the status bar as it is.
  QTest::keyClick(form->lvParts, Qt::Key_Down);
  EXPECT_EQ(Status(), "R2: 1k \u2192 1.2k");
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
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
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
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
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
  EXPECT_EQ(Status(), " No printer installed") << "the status line as before the gesture";
  // The next step is a gesture of its own, from where the value is now.
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(Status(), "R1: 6.8k \u2192 8.2k");
  EXPECT_TRUE(form->Tuning().HasGhost());
  form->btnShow->click();
  EXPECT_FALSE(form->Tuning().HasGhost());
  Key(Qt::Key_Up, Qt::AltModifier);
  QTest::keyClick(form->lvParts, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(form->Tuning().HasGhost());
  // The step undone is no news any more, nor after Redo or a new circuit.
  EXPECT_EQ(Status(), " No printer installed");
  QTest::keyClick(form->lvParts, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Status(), " No printer installed");
  Key(Qt::Key_Up, Qt::AltModifier);
  ASSERT_NE(Status().find("\u2192"), std::string::npos);
  QTest::keyClick(form->lvParts, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Status(), " No printer installed");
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

// The controller over a document of its own: the gesture's second and the pause are the
// clock's, so the test moves them.
class TuningControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    document.SetClock([this] { return clock.Now(); });
    document.Change("Circuit", chCircuit, [](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 4.7e3}, {ptC, 2, 0, 0, 100e-9}}, 1, {2});
      return true;
    });
    test::RecordingReporter reporter;
    ASSERT_TRUE(calculator.Calculate(reporter));
    QObject::connect(&tuning, &TTuningController::StatusChanged,
                     [this](const QString& text) { status = text.toStdString(); });
    QObject::connect(&events, &TDocumentEvents::Settled, [this] { ++settled; });
  }
  void TearDown() override { SetDecimalSeparator(0); }
  void StepUp(int place = 1) {
    selected = place;
    tuning.Step(1, false);
    QCoreApplication::processEvents();
  }
  double Value(int place) const { return document.Data().Circuit.Parts[place].Value; }

  test::TManualClock clock;
  TCircuitDocument document;
  TCalculator calculator{document};
  TDocumentEvents events{document, calculator};
  int selected = 1;
  TTuningController tuning{
      {document, calculator, events, clock}, [this] { return selected; }, [] {}};
  std::string status;
  int settled = 0;
};

TEST_F(TuningControllerTest, StepsMoreThanASecondApartAreTwoGestures) {
  StepUp();
  clock.Advance(std::chrono::milliseconds(900));
  StepUp();
  EXPECT_EQ(status, "R1: 4.7k → 6.8k") << "one gesture, from where it began";
  EXPECT_EQ(document.History().UndoName(), "R1: 4.7k → 6.8k");
  const TCalculationPtr ghost = tuning.Ghost();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->Circuit.Parts[1].Value, 4.7e3);
  clock.Advance(std::chrono::milliseconds(1001));
  StepUp();
  EXPECT_EQ(status, "R1: 6.8k → 8.2k");
  EXPECT_EQ(document.History().Count(), 3u) << "the circuit and two gestures";
  EXPECT_EQ(tuning.Ghost()->Circuit.Parts[1].Value, 6.8e3);
  // Another component is a gesture of its own at once.
  StepUp(2);
  EXPECT_EQ(status, "C1: 0.1µ → 0.15µ");  // E6
  EXPECT_EQ(tuning.Ghost()->Circuit.Parts[2].Value, 100e-9);
}

// What follows slowly follows at the pause, or at once when a command settles first; either
// way once.
TEST_F(TuningControllerTest, TheCalculationSettlesAtThePauseOrBeforeACommand) {
  const int before = settled;
  StepUp(2);
  ASSERT_TRUE(calculator.QuickResults());
  clock.Advance(TTuningController::SettleDelay - std::chrono::milliseconds(1));
  EXPECT_EQ(settled, before);
  StepUp(2);  // the hand moves again: the pause starts anew
  clock.Advance(TTuningController::SettleDelay - std::chrono::milliseconds(1));
  EXPECT_EQ(settled, before);
  clock.Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(settled, before + 1);
  EXPECT_FALSE(calculator.QuickResults());
  EXPECT_TRUE(tuning.HasGhost()) << "still the gesture";

  StepUp(2);
  tuning.Settle();
  EXPECT_EQ(settled, before + 2);
  clock.Advance(TTuningController::SettleDelay * 4);
  EXPECT_EQ(settled, before + 2);
}

TEST_F(TuningControllerTest, AStepThatFailsKeepsTheCalculationAndAnyOtherChangeEndsTheGesture) {
  document.Change("Circuit", chCircuit, [](TCircuitData& d) {
    // A capacitor of 0 leaves node 3 without an equation, whatever R1 is.
    d.Circuit =
        MakeCircuit({{ptR, 1, 2, 0, 4.7e3}, {ptR, 2, 0, 0, 1e3}, {ptC, 2, 3, 0, 0.0}}, 1, {2});
    return true;
  });
  EXPECT_FALSE(calculator.Calculated());
  StepUp();
  EXPECT_NE(status.find("Error in calculation!"), std::string::npos) << status;
  EXPECT_FALSE(calculator.Calculated());
  EXPECT_FALSE(tuning.HasGhost()) << "nothing was shown to keep";

  document.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 4.7e3}, {ptC, 2, 0, 0, 100e-9}}, 1, {2});
    return true;
  });
  test::RecordingReporter reporter;
  ASSERT_TRUE(calculator.Calculate(reporter));
  StepUp();
  ASSERT_TRUE(tuning.HasGhost());
  document.Change("Lines", chView, [](TCircuitData& d) { return d.Lines.CvFixWidth = 7, true; });
  EXPECT_FALSE(tuning.HasGhost());
  StepUp();
  EXPECT_EQ(status, "R1: 5.6k → 6.8k") << "a gesture of its own";
}

}  // namespace
}  // namespace tlm
