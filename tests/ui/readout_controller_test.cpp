/*
 * Drives the main window as a user would, with pointer moves, clicks and keys, and compares what
 * the diagram reads out with closed formulas or with the calculation itself. Two fixtures save a
 * small low-pass circuit to a file and start the window from it, so that results exist before a
 * test begins. The pointer or a marker then picks a calculated point, the read-out describes that
 * point, and the measurements window takes its figures from the same calculation. Markers last
 * until the next calculation or change of page.
 */
#include "ui/readout_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/inifile.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "ui/dialog_double.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/manual_clock.h"
#include "ui/measurewindow.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// An RC low pass with the time constant 1e3 * 1e-7 = 1e-4 s and the cut-off 1 / (2π * 1e-4) =
// 1591.5 Hz. The expected values below are worked out from these two constants.
constexpr double kR = 1e3, kC = 1e-7;

// Starts from the one-stage RC circuit, drawn and calculated. Its helpers give positions as
// fractions of the view, so that the tests do not depend on the window's size in pixels: a height
// of 0.25 lies in the upper panel, 0.75 in the lower one.
class ReadoutWindowTest : public test::WindowTest {
 protected:
  void SetUp() override {
    // A fatal assertion returns only from the function it stands in, so the base's set-up is
    // wrapped to end this one as well.
    ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
    TCircuitData data;
    data.Circuit = MakeCircuit({{ptR, 1, 2, 0, kR}, {ptC, 2, 0, 0, kC}}, 1, {2});
    std::string message;
    ASSERT_TRUE(SaveCircuit(File("rc.nwd"), data, message)) << message;
    ASSERT_NO_FATAL_FAILURE(StartDrawn(File("rc.nwd")));
  }
  TDiagramView* View() const { return form->GrafikFeld; }
  // A point of the view given as fractions of its size.
  QPoint At(double x, double y) const {
    return {static_cast<int>(View()->width() * x), static_cast<int>(View()->height() * y)};
  }
  void Move(double x, double y) { test::MovePointer(View(), At(x, y)); }
  // Needs a calculation to be there, as it dereferences the current one. It looks the results up
  // afresh on each call, so call it again after F5 rather than keep the reference.
  const TResults& Results() const { return *form->Calculator().Current()->Results; }
};

TEST_F(ReadoutWindowTest, ThePointerSnapsToCalculatedPointsWithoutRenderingAgain) {
  // Taken before the first move and compared after the pending events have run, so that a
  // rendering merely queued by a move would be counted too.
  const int renders = View()->RenderCount();
  // Below the lowest index, so that the first position passes the comparison whatever point it
  // snaps to.
  int last = -1;
  for (double x : {0.3, 0.4, 0.5, 0.6, 0.7}) {
    Move(x, 0.25);
    const TReadout& r = View()->Readout();
    ASSERT_TRUE(r.Valid) << x;
    EXPECT_GT(r.Point, last) << "further right is a higher frequency";
    last = r.Point;
    // Compared exactly: the read-out takes the frequency of a calculated point and does not
    // interpolate between two.
    EXPECT_EQ(r.Freq, Results().Freq[r.Point]);
    ASSERT_EQ(r.Curves.size(), 1u);
    EXPECT_EQ(r.Curves[0].Label, "Output 1");
    // The lower panel reads the same point.
    Move(x, 0.75);
    EXPECT_EQ(View()->Readout().Point, last) << x;
  }
  // Over the margin of the page nothing is read.
  Move(0.005, 0.005);
  EXPECT_FALSE(View()->Readout().Valid);
  QApplication::processEvents();
  EXPECT_EQ(View()->RenderCount(), renders);

  // The cross-hair is painted over the kept image: grey where the image has none.
  Move(0.5, 0.25);
  View()->repaint();
  const QImage shown = View()->grab().toImage();
  const int x = At(0.5, 0).x();
  int grey = 0;
  // The pointer is in the upper panel, but the rows searched are those of the lower one, so this
  // finds the vertical line only if it runs through both panels. One column to either side allows
  // for rounding, and the break counts a row once at most.
  for (int y = At(0, 0.55).y(); y < At(0, 0.9).y(); ++y)
    for (int dx = -1; dx <= 1; ++dx)
      if (shown.pixel(x + dx, y) == qRgb(0x80, 0x80, 0x80)) {
        ++grey;
        break;
      }
  // The search covers about 35% of the height. A tenth is enough, because rows where the image
  // itself has something drawn need not be grey.
  EXPECT_GT(grey, View()->height() / 10);
}

TEST_F(ReadoutWindowTest, ClicksPinMarkersThatKeysMoveAndEscapeClears) {
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(0.4, 0.25));
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(0.6, 0.25));
  ASSERT_EQ(View()->Markers().Pinned().size(), 2u);
  // Markers are kept in the order they were pinned, and the keys move the one pinned last, here
  // index 1.
  const int second = View()->Markers().Pinned()[1].Point;
  EXPECT_EQ(QApplication::focusWidget(), View());
  QTest::keyClick(View(), Qt::Key_Right);
  QTest::keyClick(View(), Qt::Key_Right);
  QTest::keyClick(View(), Qt::Key_Left);
  // Two steps right and one left: second + 2 - 1.
  EXPECT_EQ(View()->Markers().Pinned()[1].Point, second + 1);
  const TReadout& first = View()->Markers().Pinned()[0];
  const TReadout& moved = View()->Markers().Pinned()[1];
  EXPECT_EQ(moved.Freq, Results().Freq[second + 1]);
  // A low pass falls: the later marker is lower.
  EXPECT_LT(MarkerDelta(first, moved).Decibels.at(0), 0);
  // A click beside the panels pins nothing.
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(0.005, 0.005));
  EXPECT_EQ(View()->Markers().Pinned().size(), 2u);

  QTest::keyClick(View(), Qt::Key_Escape);
  EXPECT_TRUE(View()->Markers().Pinned().empty());
  QTest::keyClick(View(), Qt::Key_Right);  // no marker: nothing to move, nothing breaks

  // Markers belong to the results they were pinned on.
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(0.5, 0.25));
  ASSERT_EQ(View()->Markers().Pinned().size(), 1u);
  // F5 calculates the same circuit again. Even with equal values the markers go, since they hold
  // indexes into the former results.
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_TRUE(View()->Markers().Pinned().empty());
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(0.5, 0.25));
  // Changing the page drops the markers as well, without a new calculation.
  form->pcDiagram->setCurrentIndex(1);
  EXPECT_TRUE(View()->Markers().Pinned().empty());
}

// Pinned low under the curve, the marker's cross-hair and dot sit on the curve; keys move it
// along the curve, and while it is pinned the box shows the marker, not the pointer.
TEST_F(ReadoutWindowTest, TheMarkerSitsOnTheCurveAndTheBoxShowsIt) {
  // Low in the upper panel, well away from the curve, so that a marker left at the pointer's
  // height can be told from one set on the curve.
  const QPoint click = At(0.6, 0.42);
  QTest::mouseClick(View(), Qt::LeftButton, {}, click);
  ASSERT_EQ(View()->Markers().Pinned().size(), 1u);
  // Works out the curve's height at a marker's point independently of the marker: the calculated
  // amplitude in decibels, put through the amplitude panel's scale into plot units.
  const auto onCurve = [&](const TReadout& m) {
    const TDiagramPanel amp = View()->Panels()[0];
    return amp.ToPlot(Results().Freq[m.Point], DecibelOf(Results().Ampl[0].Data[m.Point])).Y;
  };
  const TReadout& pinned = View()->Markers().Pinned()[0];
  EXPECT_NEAR(pinned.Cross.Y, onCurve(pinned), 1e-9);
  // Without this the check above would prove nothing if the click happened to land on the curve.
  EXPECT_GT(std::fabs(pinned.Cross.Y - View()->PlotAt(click).Y), 1) << "not at the pointer";
  // Forty points take the marker to a different height on the curve, so a cross-hair that kept its
  // old Y would be noticed.
  for (int i = 0; i < 40; ++i) QTest::keyClick(View(), Qt::Key_Right);
  const TReadout& moved = View()->Markers().Pinned()[0];
  EXPECT_NEAR(moved.Cross.Y, onCurve(moved), 1e-9);
  EXPECT_NEAR(moved.Curves.at(0).Dot.Y, onCurve(moved), 1e-9);

  // The pointer elsewhere over the diagram: the box still reads the marker.
  Move(0.3, 0.75);
  // The pointer has a valid reading of its own here, so the box really has two to choose from.
  ASSERT_TRUE(View()->Readout().Valid);
  const std::vector<std::string> box = ReadoutBoxLines(View()->Readout(), View()->Markers());
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box[0], "f = " + ValueWithUnit(Results().Freq[moved.Point], "Hz"));

  // The dot is painted where the marker reads the curve: the marker's dark blue there.
  View()->repaint();
  const QImage shown = View()->grab().toImage();
  const QPoint dot = View()->DevicePixelOf(moved.Curves[0].Dot);
  int blue = 0;
  // A square of nine by nine pixels around the computed centre absorbs rounding. One pixel of the
  // exact colour is enough.
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx)
      if (shown.pixel(dot.x() + dx, dot.y() + dy) == qRgb(0, 0, 0x80)) ++blue;
  EXPECT_GT(blue, 0);
}

TEST_F(ReadoutWindowTest, TheNyquistPageReadsTheNearestCurvePoint) {
  form->pcDiagram->setCurrentIndex(1);
  Drawn();
  Move(0.5, 0.5);
  const TReadout& r = View()->Readout();
  ASSERT_TRUE(r.Valid);
  EXPECT_EQ(r.Kind, dkNyquist);
  ASSERT_EQ(r.Curves.size(), 1u);
  // This is ωRC, without a unit. It uses the frequency read out, so the formula holds whichever
  // curve point was nearest. At w = 1 it gives 0.5 - 0.5j.
  const double w = 2 * std::numbers::pi * r.Freq * kR * kC;
  // H = 1 / (1 + jwRC)
  EXPECT_NEAR(r.Curves[0].Real, 1 / (1 + w * w), 1e-9);
  EXPECT_NEAR(r.Curves[0].Imag, -w / (1 + w * w), 1e-9);
}

TEST_F(ReadoutWindowTest, CtrlMOpensTheMeasurementsThatFollowEveryCalculation) {
  // Finds the column by its key, not by its place. An empty cell gives -1 and a missing column -2,
  // neither of which can pass for a frequency, so a failure shows which of the two it was.
  const auto cutoff = [](const TMeasureTable& t) {
    for (std::size_t i = 0; i < t.Columns.size(); ++i)
      if (t.Columns[i].Key == "cutoff_high_hz") return t.Rows.at(0).Cells[i].value_or(-1);
    return -2.0;
  };
  QAction* item = form->findChild<QAction*>("ItemMeasure");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(form->findChild<QMenu*>("miDiagram")->actions().contains(item));
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
  auto* window = form->findChild<TMeasureWindow*>();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(window->Table().Rows.size(), 1u);
  // 3 dB below the maximum, which is at the lowest frequency f0 of the axis.
  const double f0 = Results().Freq[0];
  // With |H|² = 1 / (1 + (f/fc)²), half the power at f0 is reached where 1 + (f/fc)² = 2 (1 +
  // (f0/fc)²), which gives f = fc √(1 + 2 (f0/fc)²). For f0 = fc / 10 that is 1.00995 fc. The
  // value of f0 is captured once and serves both resistances, so the axis must begin at the same
  // frequency after the change.
  const auto expected = [f0](double r) {
    const double fc = 1 / (2 * std::numbers::pi * r * kC);
    return fc * std::sqrt(1 + 2 * (f0 / fc) * (f0 / fc));
  };
  EXPECT_NEAR(cutoff(window->Table()), expected(kR), expected(kR) * 1e-9);

  // Parts are counted from 1, so this is the resistor. Doubling it halves fc from 1591.5 to 795.8
  // Hz, which the open window must show after F5 without being opened again.
  form->Document().Change("R1", chCircuit, [](TCircuitData& d) {
    d.Circuit.Parts[1].Value = 2 * kR;
    return true;
  });
  form->activateWindow();
  QTest::keyClick(form.get(), Qt::Key_F5);
  ASSERT_TRUE(form->Calculator().Calculated());
  EXPECT_NEAR(cutoff(window->Table()), expected(2 * kR), expected(2 * kR) * 1e-9);
  // A calculation that fails leaves an empty table rather than stale values.
  form->Calculator().Drop();
  EXPECT_TRUE(window->Table().Rows.empty());
}

TEST_F(ReadoutWindowTest, TheLowerPanelChoiceIsStoredAndReadsTheGroupDelay) {
  Move(0.5, 0.75);
  EXPECT_FALSE(View()->Readout().ShowDelay);
  // A radio button reacts on its indicator and label only, so the click goes near the left edge
  // rather than to the middle of the widget.
  QTest::mouseClick(form->rbLowDelay, Qt::LeftButton, {},
                    QPoint(6, form->rbLowDelay->height() / 2));
  EXPECT_EQ(form->Document().Data().Lower, lpGroupDelay);
  EXPECT_TRUE(form->Document().DataModified());
  EXPECT_TRUE(form->Calculator().Calculated()) << "the results stay";
  Drawn();
  Move(0.5, 0.75);
  const TReadout& r = View()->Readout();
  ASSERT_TRUE(r.ShowDelay);
  const double w = 2 * std::numbers::pi * r.Freq;
  const double rc = kR * kC;
  // The group delay of an RC stage is RC / (1 + (ωRC)²): nearly 1e-4 s at low frequencies and half
  // of that at the cut-off. The tolerance is absolute, 1e-10 s.
  EXPECT_NEAR(r.Curves.at(0).Delay, rc / (1 + w * w * rc * rc), rc * 1e-6);

  std::string message;
  ASSERT_TRUE(form->Document().Save(File("delay.nwd"), false, message)) << message;
  TIniFile ini(File("delay.nwd"));
  ASSERT_TRUE(ini.Load(message)) << message;
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(ini.ReadInteger("Phase", "LowerPanel", -1), 1);
  // A change of the data as a whole (an undo step) moves the buttons too.
  TCircuitData before = form->Document().Data();
  before.Lower = lpPhase;
  form->Document().Replace("Lower panel", chView, before);
  EXPECT_TRUE(form->rbLowPhase->isChecked());
  form->NewCircuit();
  EXPECT_TRUE(form->rbLowPhase->isChecked());
  form->StartWith(File("delay.nwd"));
  EXPECT_TRUE(form->rbLowDelay->isChecked());
}

// The cut-off, the measurements' other quantities, the group delay and the read-out of a
// two-stage low pass after Outputs was changed from 2 to 3 without Show: each still describes
// the calculation shown, node 2, never the new node beside the old results.
class ReadoutAfterAChangeTest : public test::WindowTest {
 protected:
  // Alone, the stages cut off at 1591.5 Hz (1 kΩ, 100 nF) and 159.15 Hz (100 kΩ, 10 nF). Nodes 2
  // and 3 thus differ about tenfold, and a value taken from the wrong node cannot be missed. Only
  // node 2 is an output at first.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
    TCircuitData data;
    data.Circuit = MakeCircuit(
        {{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 100e-9}, {ptR, 2, 3, 0, 100e3}, {ptC, 3, 0, 0, 10e-9}},
        1, {2});
    std::string message;
    ASSERT_TRUE(SaveCircuit(File("two.nwd"), data, message)) << message;
    form->StartWith(File("two.nwd"));
    ASSERT_TRUE(form->Calculator().Calculated());
  }
  static double Cutoff(const TMeasureTable& t) {
    for (std::size_t i = 0; i < t.Columns.size(); ++i)
      if (t.Columns[i].Key == "cutoff_high_hz") return t.Rows.at(0).Cells[i].value_or(-1);
    return -2;
  }
  // The measurements window as Ctrl+M shows it.
  TMeasureTable Measured() {
    // Returns a copy of the table, so an earlier result can still be compared after the window has
    // changed. The main window is made active again, as the tests go on typing there.
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
    auto* window = form->findChild<TMeasureWindow*>();
    EXPECT_NE(window, nullptr);
    form->activateWindow();
    return window ? window->Table() : TMeasureTable{};
  }
  // Replaces the whole text and leaves the field with Tab, after which the document holds the new
  // outputs. Nothing is calculated by this.
  void TypeOutputs(const char* text) {
    form->edOutputs->setFocus();
    form->edOutputs->selectAll();
    QTest::keyClicks(form->edOutputs, text);
    QTest::keyClick(form->edOutputs, Qt::Key_Tab);
  }
};

TEST_F(ReadoutAfterAChangeTest, MeasurementsDescribeTheCalculationShown) {
  const TMeasureTable shown = Measured();
  ASSERT_EQ(shown.Rows.size(), 1u);
  // Slightly below the 1591.5 Hz of the first stage alone, because the second stage loads it.
  EXPECT_NEAR(Cutoff(shown), 1574.25, 0.01);
  TypeOutputs("3");
  ASSERT_EQ(form->Document().Data().Circuit.OutNodes[1], 3) << "the change is in the circuit";
  const TMeasureTable later = Measured();
  ASSERT_EQ(later.Rows.size(), 1u);
  EXPECT_EQ(later.Rows[0].Cells, shown.Rows[0].Cells) << "node 2's, as the diagram";
  EXPECT_NEAR(Cutoff(later), 1574.25, 0.01);
  // Show takes the new node.
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_NEAR(Cutoff(Measured()), 156.57, 0.01);
}

TEST_F(ReadoutAfterAChangeTest, GroupDelayAndReadOutDescribeTheCalculationShown) {
  // The document now has two outputs while the calculation still has one. A read-out that took its
  // curves from the document would show a second one.
  TypeOutputs("2,3");
  QTest::mouseClick(form->rbLowDelay, Qt::LeftButton, {},
                    QPoint(6, form->rbLowDelay->height() / 2));
  ASSERT_EQ(form->Document().Data().Circuit.ONodeCount, 2);
  TDiagramView* view = form->GrafikFeld;
  view->repaint();
  QApplication::processEvents();
  ASSERT_FALSE(view->Image().isNull());
  test::MovePointer(view, QPoint(view->width() / 2, view->height() * 3 / 4));
  const TReadout& r = view->Readout();
  ASSERT_TRUE(r.Valid);
  ASSERT_TRUE(r.ShowDelay);
  ASSERT_EQ(r.Curves.size(), 1u) << "the one output calculated";
  EXPECT_EQ(r.Curves[0].Label, "Output 1");
  // The delay of node 2 itself, calculated apart from the window.
  TCircuit node2 = form->Calculator().Current()->Circuit;
  TScales scales = form->Calculator().Current()->Scales;
  auto results = std::make_unique<TResults>();
  MarkResultsMissing(*results);
  test::RecordingReporter reports;
  ASSERT_TRUE(Calculate(node2, scales, *results, reports));
  ASSERT_EQ(node2.OutNodes[1], 2);
  auto delay = std::make_unique<TDataMatrix>();
  ASSERT_TRUE(CalculateGroupDelay(node2, *results, {true}, *delay));
  // Compared exactly, since the same calculation on the same input must give the same number.
  EXPECT_EQ(r.Curves[0].Delay, (*delay)[CurveIndex(0, 1)].Data[r.Point]);
  EXPECT_EQ(r.Curves[0].Amplitude, DecibelOf(results->Ampl[CurveIndex(0, 1)].Data[r.Point]));
}

TEST(ReadoutWindowGerman, TheNewCommandsAndTheReadOutSpeakGerman) {
  // The language is switched before the window is built, and the inner block destroys the window
  // before language and separator are set back.
  ASSERT_TRUE(SwitchLanguage("de"));
  SetDecimalSeparator(',');
  test::TDialogDouble dialogs;
  TScopedDialogService use(&dialogs);
  {
    TMainForm form;
    EXPECT_EQ(form.ItemMeasure->text(), "&Messwerte");
    EXPECT_EQ(form.rbLowDelay->text(), "Gruppenlaufzeit");
    form.show();
    form.Document().Change("RC", chCircuit, [](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptR, 1, 2, 0, kR}, {ptC, 2, 0, 0, kC}}, 1, {2});
      return true;
    });
    form.ShowParts();
    form.btnShowClick();
    form.GrafikFeld->repaint();
    test::MovePointer(form.GrafikFeld,
                      QPoint(form.GrafikFeld->width() / 2, form.GrafikFeld->height() / 4));
    const std::vector<std::string> lines = ReadoutLines(form.GrafikFeld->Readout());
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[1].rfind("Ausgang 1", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(','), std::string::npos) << "the user's decimal separator";
  }
  SetDecimalSeparator(0);
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm
