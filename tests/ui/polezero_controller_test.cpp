// The map of poles and zeros in the window: the lower panel's choice, the roots under the
// pointer and in the read-out, the map while a value is turned, and Copy H(s).
#include "ui/polezero_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <numbers>

#include "analysis/polezero_text.h"
#include "env/inifile.h"
#include "plot/recording_canvas.h"
#include "ui/eventually.h"
#include "ui/fqmain_diagram.h"
#include "ui/tuning_controller.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Unity-gain Sallen-Key low pass, R2 variable: f0 = 1 / (2π √(R1 R2 C1 C2)),
// Q = √(R1 R2 C1 C2) / ((R1 + R2) C2), the amplifier's own pole far above.
constexpr double kR1 = 10e3, kR2 = 10e3, kC1 = 22e-9, kC2 = 10e-9;

class PoleMapWindowTest : public test::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
    TCircuitData data;
    data.Circuit = MakeCircuit({{ptR, 1, 2, 0, kR1},
                                {ptR, 2, 3, 0, kR2},
                                {ptC, 2, 4, 0, kC1},
                                {ptC, 3, 0, 0, kC2},
                                {ptOP, 3, 4, 4, 1e5, 10}},
                               1, {4});
    data.Circuit.VarNdx = 2;
    data.Circuit.VarValues = {4.7e3, 22e3};
    std::string message;
    ASSERT_TRUE(SaveCircuit(File("sk.nwd"), data, message)) << message;
    form->StartWith(File("sk.nwd"));
    ASSERT_TRUE(form->Calculator().Calculated());
  }
  TDiagramView* View() const { return form->GrafikFeld; }
  void Click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  // The map chosen, drawn, and every variant's roots arrived.
  void ShowMap() {
    Click(form->rbLowPoles);
    ASSERT_EQ(form->Document().Data().Lower, lpPoles);
    Drawn();
    ASSERT_TRUE(test::Eventually([&] { return form->Poles().Complete(); }));
    Drawn();
  }
  const TDiagramData& Drawn() {
    View()->repaint();
    QApplication::processEvents();
    const TDiagramData* data = View()->DrawnData();
    EXPECT_NE(data, nullptr);
    static const TDiagramData kNone;
    return data ? *data : kNone;
  }
  // The page as the view lays it out on its drawing area.
  TFPoint Page() const {
    const QSize size = View()->GrSize();
    return ScreenPageSize(View()->PageSize(), {size.width(), size.height()},
                          View()->devicePixelRatioF());
  }
  // The view's pixel of a point of the page in plot units.
  QPoint Pixel(const TFPoint& p) const {
    TRecordingCanvas canvas;
    TPlot plot(&canvas);
    SetPageField(plot, Page());
    SetScreenView(plot, {View()->GrSize().width(), View()->GrSize().height()});
    TIPoint logical;
    plot.CScale(p.X, p.Y, logical.X, logical.Y);
    const TIPoint device = canvas.LPtoDP(logical);
    const double ratio = View()->devicePixelRatioF();
    return {static_cast<int>(std::lround(device.X / ratio)),
            static_cast<int>(std::lround(device.Y / ratio))};
  }
  TFRect PlotField() const {
    TPlot plot;
    SetPageField(plot, Page());
    return plot.PlotField;
  }
  // Where the map draws the fixed value's pole with Im > 0.
  QPoint UpperPole() {
    const TDiagramData& data = Drawn();
    const TDiagramPanel map = DiagramPanels(PlotField(), data)[1];
    for (const TRoot& p : data.Transfers->at(0).Poles)
      if (p.Im > 0) return Pixel(map.ToPlot(p.Re / kTwoPi, p.Im / kTwoPi));
    ADD_FAILURE() << "no complex pole";
    return {};
  }
  static double F0(double r2) { return 1 / (kTwoPi * std::sqrt(kR1 * r2 * kC1 * kC2)); }
  static double Q(double r2) { return std::sqrt(kR1 * r2 * kC1 * kC2) / ((kR1 + r2) * kC2); }
};

TEST_F(PoleMapWindowTest, ThePointerOverAPoleShowsItsFrequencyAndQuality) {
  EXPECT_FALSE(form->rbPoleHz->isEnabled()) << "the unit belongs to the map";
  ASSERT_NO_FATAL_FAILURE(ShowMap());
  EXPECT_TRUE(form->rbPoleHz->isEnabled());
  const TDiagramData& data = Drawn();
  ASSERT_TRUE(ShowsPoleMap(data));
  ASSERT_EQ(data.Transfers->size(), 3u);

  test::MovePointer(View(), UpperPole());
  const std::optional<TRootPick>& hover = View()->MapOverlay().Hover;
  ASSERT_TRUE(hover);
  EXPECT_TRUE(hover->Pole);
  EXPECT_EQ(hover->Variant, 0);
  // Within the amplifier's share of the closed form.
  EXPECT_NEAR(NaturalFrequency(hover->Root), F0(kR2), 1e-3 * F0(kR2));
  EXPECT_NEAR(*QualityFactor(hover->Root), Q(kR2), 1e-3 * Q(kR2));
  EXPECT_FALSE(View()->Readout().Valid) << "no frequency read-out over the map";

  // A click selects it until Esc or a new calculation.
  QTest::mouseClick(View(), Qt::LeftButton, {}, UpperPole());
  EXPECT_EQ(View()->MapOverlay().Selected, hover);
  QTest::keyClick(View(), Qt::Key_Escape);
  EXPECT_FALSE(View()->MapOverlay().Selected);
  QTest::mouseClick(View(), Qt::LeftButton, {}, UpperPole());
  form->btnShowClick();
  EXPECT_FALSE(View()->MapOverlay().Selected);
}

// The other way round: the amplitude's read-out names the pole nearest to its frequency.
TEST_F(PoleMapWindowTest, TheReadOutNamesTheNearestPole) {
  ASSERT_NO_FATAL_FAILURE(ShowMap());
  const TDiagramData& data = Drawn();
  const TDiagramPanel amplitude = DiagramPanels(PlotField(), data)[0];
  const double middle = (amplitude.Field.Top + amplitude.Field.Bottom) / 2;
  test::MovePointer(View(), Pixel({amplitude.ToPlot(1.5 * F0(kR2), 1).X, middle}));
  const TReadout& r = View()->Readout();
  ASSERT_TRUE(r.Valid);
  ASSERT_TRUE(View()->MapOverlay().Nearest);
  EXPECT_NEAR(NaturalFrequency(View()->MapOverlay().Nearest->Root), F0(kR2), 1e-3 * F0(kR2));
  EXPECT_EQ(r.Note, NearestPoleLine(*View()->MapOverlay().Nearest));
  EXPECT_EQ(ReadoutLines(r).back(), r.Note);

  // Without the map the read-out is as it was.
  Click(form->rbLowPhase);
  Drawn();
  test::MovePointer(View(), Pixel({amplitude.ToPlot(1.5 * F0(kR2), 1).X, middle}));
  EXPECT_TRUE(View()->Readout().Valid);
  EXPECT_TRUE(View()->Readout().Note.empty());
}

// A step of another component: the fixed value's poles move at once, the variable values'
// follow once the steps pause, and the roots from before the gesture stay beneath. A step of
// the variable component itself keeps the variable values' roots, which cannot change.
TEST_F(PoleMapWindowTest, TunedValuesMoveThePolesOverThoseOfTheGesturesStart) {
  ASSERT_NO_FATAL_FAILURE(ShowMap());
  const std::vector<TVariantTransfer> start = *Drawn().Transfers;
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(0));  // R1
  form->lvParts->setFocus();
  QTest::keyClick(form->lvParts, Qt::Key_Up, Qt::AltModifier);
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_TRUE(form->Calculator().Unsettled());
  {
    const TDiagramData& data = Drawn();
    ASSERT_TRUE(ShowsPoleMap(data));
    EXPECT_EQ(data.Transfers->at(0), VariantTransfer(form->Calculator().Current()->Circuit, 0));
    EXPECT_FALSE(data.Transfers->at(1).Solved) << "follows when the steps pause";
    ASSERT_NE(data.GhostTransfers, nullptr);
    EXPECT_EQ(*data.GhostTransfers, start);
  }
  clock.Advance(TTuningController::SettleDelay);
  ASSERT_TRUE(test::Eventually([&] { return form->Poles().Complete(); }));
  EXPECT_TRUE(Drawn().Transfers->at(2).Solved);
  EXPECT_EQ(*Drawn().GhostTransfers, start) << "still the gesture";

  // R2, the variable component: its variable values' roots are those from before.
  QTest::keyClick(form->lvParts, Qt::Key_Escape);
  const std::vector<TVariantTransfer> settled = *Drawn().Transfers;
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(1));
  QTest::keyClick(form->lvParts, Qt::Key_Up, Qt::AltModifier);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(form->Poles().Complete()) << "nothing waits for the helper";
  const TDiagramData& data = Drawn();
  EXPECT_NE(data.Transfers->at(0), settled[0]);
  EXPECT_EQ(data.Transfers->at(1), settled[1]);
  const TCircuit& now = form->Document().Data().Circuit;
  const double f0 = 1 / (kTwoPi * std::sqrt(now.Parts[1].Value * now.Parts[2].Value * kC1 * kC2));
  EXPECT_NEAR(NaturalFrequency(data.Transfers->at(0).Poles[0]), f0, 1e-3 * f0);
}

// Copy, export and print draw every variant's roots, also before the helper has them.
TEST_F(PoleMapWindowTest, OutputsDrawTheWholeMap) {
  Click(form->rbLowPoles);
  form->btnShowClick();
  const TDiagramData data = form->OutputData();
  ASSERT_TRUE(ShowsPoleMap(data));
  ASSERT_EQ(data.Transfers->size(), 3u);
  for (const TVariantTransfer& v : *data.Transfers) EXPECT_TRUE(v.Solved) << v.Variant;
}

TEST_F(PoleMapWindowTest, CopyHPutsTheTextAndLatexFormsOnTheClipboard) {
  form->ItemCopyTransfer->trigger();
  const TCalculation& shown = *form->Calculator().Current();
  const std::vector<TVariantTransfer> all = TransfersOf(shown);
  const QMimeData* held = QApplication::clipboard()->mimeData();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->text().toStdString(), TransferText(shown.Circuit, all));
  const std::string latex = TransferLatex(shown.Circuit, all);
  EXPECT_EQ(held->data(QStringLiteral("text/x-tex")).toStdString(), latex);
  EXPECT_NE(latex.find("\\begin{align*}"), std::string::npos);
  // For editors that take text alone, the LaTeX as text.
  form->ItemCopyLatex->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), latex);

  form->NewCircuit();
  EXPECT_FALSE(form->ItemCopyTransfer->isEnabled()) << "nothing calculated to copy";
  EXPECT_FALSE(form->ItemCopyLatex->isEnabled());
  form->StartWith(File("sk.nwd"));
  EXPECT_TRUE(form->ItemCopyTransfer->isEnabled());
}

// The choice and the unit are the circuit's, stored with it and undone as every change.
TEST_F(PoleMapWindowTest, TheMapAndItsUnitAreStoredAndUndone) {
  ASSERT_NO_FATAL_FAILURE(ShowMap());
  const TDiagramPanel hz = DiagramPanels(PlotField(), Drawn())[1];
  Click(form->rbPoleRad);
  EXPECT_EQ(form->Document().Data().PoleUnit, puRadPerSecond);
  const TDiagramPanel rad = DiagramPanels(PlotField(), Drawn())[1];
  EXPECT_GT(rad.YEnd, 3 * hz.YEnd) << "the same roots in rad/s";
  std::string message;
  ASSERT_TRUE(form->Document().Save(File("rad.nwd"), false, message)) << message;
  TIniFile ini(File("rad.nwd"));
  ASSERT_TRUE(ini.Load(message)) << message;
  EXPECT_EQ(ini.ReadInteger("Phase", "LowerPanel", -1), 2);
  EXPECT_EQ(ini.ReadInteger("Phase", "PoleUnit", -1), 1);

  form->ItemUndo->trigger();
  EXPECT_EQ(form->Document().Data().PoleUnit, puHertz);
  EXPECT_TRUE(form->rbPoleHz->isChecked());
  form->ItemUndo->trigger();
  EXPECT_EQ(form->Document().Data().Lower, lpPhase);
  EXPECT_TRUE(form->rbLowPhase->isChecked());
  EXPECT_FALSE(form->rbPoleRad->isEnabled());
  form->StartWith(File("rad.nwd"));
  EXPECT_TRUE(form->rbLowPoles->isChecked());
  EXPECT_TRUE(form->rbPoleRad->isChecked());
}

}  // namespace
}  // namespace tlm
