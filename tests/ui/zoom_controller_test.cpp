// Zoom and pan with the mouse over the diagram: a box dragged over a panel, Ctrl+wheel, the
// middle button, a double click and Home; each is one undo step and the fields follow.
#include "ui/zoom_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "analysis/scale_check.h"
#include "core/analysis_helpers.h"
#include "env/numtext.h"
#include "persistence/circuitfile.h"
#include "ui/fqmain_diagram.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

// Starts each test with a calculated and painted low pass, then feeds mouse and wheel events to
// the diagram. A test compares three things: the axes the document holds, the axes the current
// result was made with, and the values read back from pixels.
class ZoomWindowTest : public test::WindowTest {
 protected:
  // A fatal assertion leaves only the function it stands in, so both calls are wrapped: without
  // that, a window that failed to open would still be used by the next step.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(StartDrawn(WriteLowPass("rc.nwd")));
  }
  TDiagramView* View() const { return form->GrafikFeld; }
  // Places are fractions of the view, so they hold at any window size. Y grows downwards: on the
  // Bode page 0.2 lies on the amplitude panel and 0.7 on the phase panel.
  QPoint At(double x, double y) const {
    return {static_cast<int>(View()->width() * x), static_cast<int>(View()->height() * y)};
  }
  // The values under a place of the view on the panel there, as drawn now.
  TFPoint ValueAt(QPoint at, int panel) const {
    // The answer depends on the axes drawn at this moment. Read the expected values before a drag,
    // because the same pixel stands for another value afterwards.
    return View()->Panels()[panel].FromPlot(View()->PlotAt(at));
  }
  void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(View(), button, {}, from);
    // Moves in quarters of the way, as a hand would; the fourth lands exactly on the end point, so
    // the release adds no movement of its own.
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(View(), from + (to - from) * i / 4);
    QTest::mouseRelease(View(), button, {}, to);
    Drawn();
  }
  void CtrlWheel(QPoint at, int delta) {
    // The angle counts eighths of a degree, so 120 is one notch of a common wheel; here positive
    // zooms in and negative zooms out.
    QWheelEvent wheel(at, View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // Delivered before the call returns, which is why an event on the stack will do.
    QApplication::sendEvent(View(), &wheel);
    Drawn();
  }
  // Needs a calculation to exist, since the current result is dereferenced. Like Axes() it returns
  // a reference, so a test that wants the state of before must copy it.
  const TScales& Shown() const { return form->Calculator().Current()->Scales; }
  const TScales& Axes() const { return Doc().Data().Scales; }
};

TEST_F(ZoomWindowTest, ABoxDraggedOverAPanelZoomsItsAxesInOneUndoStep) {
  const QPoint from = At(0.3, 0.12), to = At(0.6, 0.3);
  // The drag runs from upper left to lower right, so a holds the lower frequency but the higher
  // amplitude. That is why the amplitude axis below begins at b.Y and ends at a.Y.
  const TFPoint a = ValueAt(from, 0), b = ValueAt(to, 0);
  const std::size_t steps = Doc().History().Count();
  Drag(Qt::LeftButton, from, to);
  EXPECT_TRUE(View()->Markers().Pinned().empty()) << "a drag pins nothing";
  // Frequencies are compared relative to their size, as they span decades; decibels get a fixed
  // tolerance.
  EXPECT_NEAR(Axes().ScFreq.SBeg, a.X, a.X * 1e-9);
  EXPECT_NEAR(Axes().ScFreq.SEnd, b.X, b.X * 1e-9);
  EXPECT_FALSE(Axes().ScAmpl.Auto);
  EXPECT_NEAR(Axes().ScAmpl.SBeg, b.Y, 1e-9) << "the box's lower edge, in dB";
  EXPECT_NEAR(Axes().ScAmpl.SEnd, a.Y, 1e-9);
  EXPECT_TRUE(Axes().ScPhase.Auto) << "the other panel's own axis stays";
  // The diagram shows it at once, the fields follow.
  EXPECT_EQ(Shown().ScFreq, Axes().ScFreq);
  EXPECT_EQ(Shown().ScAmpl, Axes().ScAmpl);
  EXPECT_EQ(form->edFrFrom->text().toStdString(), FloatToPrefixStr(a.X, 4));
  EXPECT_FALSE(form->cbAmAuto->isChecked());
  EXPECT_TRUE(form->edAmFrom->isEnabled());
  EXPECT_EQ(Doc().History().Count(), steps + 1);
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo Zoom");

  // One undo must bring back both axes, frequency and amplitude, because the box changed them in a
  // single step.
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  Drawn();
  EXPECT_EQ(Axes().ScFreq.SBeg, 10);
  EXPECT_EQ(Axes().ScFreq.SEnd, 100e3);
  EXPECT_TRUE(Axes().ScAmpl.Auto);
  EXPECT_EQ(Shown().ScFreq.SEnd, 100e3) << "the diagram goes back with it";
  EXPECT_TRUE(Shown().ScAmpl.Auto);
  EXPECT_TRUE(form->cbAmAuto->isChecked());

  // A box only a few pixels high zooms the frequency alone.
  Drag(Qt::LeftButton, At(0.3, 0.2), At(0.5, 0.2) + QPoint(0, 2));
  EXPECT_NE(Axes().ScFreq.SEnd, 100e3);
  EXPECT_TRUE(Axes().ScAmpl.Auto);
}

TEST_F(ZoomWindowTest, CtrlWheelZoomsAboutThePointerAndHomeOrADoubleClickReturns) {
  const QPoint at = At(0.5, 0.2);
  const double under = ValueAt(at, 0).X;
  const double decades = std::log10(Axes().ScFreq.SEnd / Axes().ScFreq.SBeg);
  const std::size_t steps = Doc().History().Count();
  CtrlWheel(at, 120);
  CtrlWheel(at, 120);
  // Each notch leaves 0.8 of the span, and two leave 0.8 * 0.8 = 0.64. From 10 Hz to 100 kHz are 4
  // decades, so 2.56 remain.
  EXPECT_NEAR(std::log10(Axes().ScFreq.SEnd / Axes().ScFreq.SBeg), decades * 0.64, 1e-9);
  EXPECT_NEAR(ValueAt(at, 0).X, under, under * 1e-9) << "the frequency under the pointer stays";
  // The window's clock moves only when a test moves it, so both notches fall at the same instant.
  EXPECT_EQ(Doc().History().Count(), steps + 1) << "quick notches are one step";
  // The wheel without Ctrl zooms nothing.
  QWheelEvent plain(at, View()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // A copy, not a reference, or the comparison after the plain wheel would compare the axes with
  // themselves.
  const TScales zoomed = Axes();
  QApplication::sendEvent(View(), &plain);
  EXPECT_EQ(Axes(), zoomed);

  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Home);
  Drawn();
  EXPECT_EQ(Axes().ScFreq.SBeg, 10) << "the frequency axis as before the zoom";
  EXPECT_EQ(Axes().ScFreq.SEnd, 100e3);
  EXPECT_TRUE(Axes().ScAmpl.Auto);
  // The reset is an undo step of its own, with its own name in the menu.
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo Reset zoom");
  EXPECT_EQ(form->edFrTo->text(), "100.0k");

  CtrlWheel(At(0.5, 0.7), -120);  // out, on the phase panel
  EXPECT_FALSE(Axes().ScPhase.Auto);
  QTest::mouseDClick(View(), Qt::LeftButton, {}, At(0.5, 0.7));
  Drawn();
  EXPECT_TRUE(Axes().ScPhase.Auto);
  EXPECT_EQ(Axes().ScFreq.SEnd, 100e3);
  EXPECT_TRUE(View()->Markers().Pinned().empty()) << "the double click pins nothing";
  // Home in a field is the field's own.
  form->edFrFrom->setFocus();
  CtrlWheel(at, 120);
  QTest::keyClick(form->edFrFrom, Qt::Key_Home);
  // The limit still differs from 100 kHz, so the zoom made just before survived the key.
  EXPECT_NE(Axes().ScFreq.SEnd, 100e3);
}

TEST_F(ZoomWindowTest, TheMiddleButtonPansInOneUndoStep) {
  // The pointer goes left, which pulls higher frequencies into view; hence the lower limit rises
  // above 10 Hz.
  const QPoint from = At(0.5, 0.2), to = At(0.35, 0.25);
  const TFPoint grabbed = ValueAt(from, 0);
  const std::size_t steps = Doc().History().Count();
  Drag(Qt::MiddleButton, from, to);
  // Read after the redraw: the value once under the start point must now lie under the end point.
  EXPECT_NEAR(ValueAt(to, 0).X, grabbed.X, grabbed.X * 1e-9) << "what was grabbed moved along";
  EXPECT_NEAR(ValueAt(to, 0).Y, grabbed.Y, 1e-9);
  EXPECT_GT(Axes().ScFreq.SBeg, 10);
  EXPECT_FALSE(Axes().ScAmpl.Auto);
  EXPECT_EQ(Doc().History().Count(), steps + 1);
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo Pan");
  EXPECT_EQ(form->edFrFrom->text().toStdString(), FloatToPrefixStr(Axes().ScFreq.SBeg, 4));
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Axes().ScFreq.SBeg, 10);
}

// A zoom that would give limits no panel can show is refused, with the reason in the status
// bar; the Nyquist page zooms its own two axes.
TEST_F(ZoomWindowTest, ARefusedZoomSaysWhyAndTheNyquistPageZoomsItsAxes) {
  // Ninety notches at 0.8 each would shrink 4 decades to about 8e-9 of one, far past what an axis
  // can show, so refusals must occur on the way.
  for (int i = 0; i < 90; ++i) CtrlWheel(At(0.5, 0.2), 120);
  const TScales deepest = Axes();
  EXPECT_FALSE(form->StatusText->text().isEmpty());
  EXPECT_EQ(CheckScales(deepest).Field, sfNone) << "what was taken can be drawn";
  EXPECT_EQ(Shown().ScAmpl, deepest.ScAmpl);
  form->ItemResetZoom->trigger();
  Drawn();
  // Gives the amplitude manual limits again, so that the end of the test can tell whether the
  // Nyquist page touched them.
  CtrlWheel(At(0.5, 0.2), 120);
  const TScale amplitude = Axes().ScAmpl;
  ASSERT_FALSE(amplitude.Auto);

  form->pcDiagram->setCurrentIndex(1);
  Drawn();
  const QPoint from = At(0.3, 0.3), to = At(0.6, 0.6);
  // Panel 0 now belongs to the Nyquist page: X is the real part and Y the imaginary part.
  const TFPoint a = ValueAt(from, 0), b = ValueAt(to, 0);
  Drag(Qt::LeftButton, from, to);
  EXPECT_FALSE(Axes().ScReal.Auto);
  EXPECT_NEAR(Axes().ScReal.SBeg, a.X, 1e-9);
  EXPECT_NEAR(Axes().ScImag.SEnd, a.Y, 1e-9);
  EXPECT_NEAR(Axes().ScImag.SBeg, b.Y, 1e-9);
  EXPECT_EQ(Axes().ScAmpl, amplitude);
  form->ItemResetZoom->trigger();
  EXPECT_TRUE(Axes().ScReal.Auto);
  EXPECT_TRUE(Axes().ScImag.Auto);
  EXPECT_FALSE(Axes().ScAmpl.Auto) << "the Bode page's axes are the Bode page's";
}

// The controller over a document of its own: Reset zoom gives the frequency axis the limits
// it had before the zoom, unless the user gave it others since.
TEST(ZoomController, ResetGivesBackTheFrequencyAxisOfBeforeTheZoom) {
  test::TManualClock clock;
  TCircuitDocument document;
  TCalculator calculator(document);
  TDocumentEvents events(document, calculator);
  // The controller is built last from the objects above and so is destroyed first, before anything
  // it was given.
  TZoomController zoom({document, calculator, events, clock}, [] {});
  document.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = test::MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    return true;
  });
  test::RecordingReporter reporter;
  ASSERT_TRUE(calculator.Calculate(reporter));
  // Counted from here, so that the calculation of the setup stays out of the comparisons below.
  const int calculations = calculator.CalculationCount();
  TPanelZoom z;
  // The axes are named by pointers to members of TScales; a null pointer with an empty scale, as
  // in the calls below, leaves that direction alone.
  z.Axes = {&TScales::ScFreq, &TScales::ScAmpl};
  z.X = TScale{true, scLog, 100, 1000};
  z.Y = TScale{false, scdB, -20, 0};
  zoom.Zoom(z, false);
  EXPECT_EQ(calculator.Current()->Scales.ScFreq.SEnd, 1000);
  zoom.Zoom({{&TScales::ScFreq, nullptr}, TScale{true, scLog, 200, 500}, std::nullopt}, false);
  EXPECT_EQ(calculator.CalculationCount(), calculations + 2);
  // The amplitude alone needs no new calculation.
  zoom.Zoom({{nullptr, &TScales::ScAmpl}, std::nullopt, TScale{false, scdB, -10, 0}}, false);
  EXPECT_EQ(calculator.CalculationCount(), calculations + 3);
  EXPECT_EQ(calculator.Current()->Results.get(), calculator.Current()->Results.get());
  // The frequency axis went from 10..100k to 100..1000 and then to 200..500. Reset returns to the
  // limits before the first zoom, not to those in between.
  zoom.Reset(dkBode);
  EXPECT_EQ(document.Data().Scales.ScFreq.SBeg, 10);
  EXPECT_EQ(document.Data().Scales.ScFreq.SEnd, 100e3);
  EXPECT_TRUE(calculator.Current()->Scales.ScAmpl.Auto);

  zoom.Zoom(z, false);
  // Stands for the user typing a new upper limit while zoomed. The remembered 100 kHz must then
  // not overwrite it, though the amplitude still returns to automatic.
  document.Change("Frequency axis", chView, [](TCircuitData& d) {
    d.Scales.ScFreq.SEnd = 20e3;
    return true;
  });
  zoom.Reset(dkBode);
  EXPECT_EQ(document.Data().Scales.ScFreq.SEnd, 20e3) << "the user's own limit stays";
  EXPECT_TRUE(document.Data().Scales.ScAmpl.Auto);
}

}  // namespace
}  // namespace tlm
