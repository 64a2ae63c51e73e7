// The measurements window's controller: it measures settled calculations only, a large one on a
// helper thread, follows the band without measuring again, and gives the component list the
// sensitivity column chosen in the window while the window is open.
#include "ui/measure_controller.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "ui/eventually.h"
#include "ui/manual_clock.h"
#include "ui/measurewindow.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// The controller over a document of its own.
class MeasureControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator(0); }
  void SetCircuit(const TCircuit& circuit) {
    document.Change("Circuit", chCircuit, [&](TCircuitData& d) {
      d.Circuit = circuit;
      return true;
    });
  }
  void Tune(int place, double value) {
    document.Change("Tune", chView, [&](TCircuitData& d) {
      d.Circuit.Parts[place].Value = value;
      return true;
    });
  }
  // The table the window should show for the calculation shown.
  TMeasureTable Expected() const {
    const TCalculation& c = *calculator.Current();
    return MeasurementTable(c, MeasureCalculation(c), band.get(), document.Data().Tolerances, true);
  }
  TMeasureWindow& Window() const { return *measure.Window(); }
  QString Status() const { return Window().findChild<QLabel*>("status")->text(); }

  test::TManualClock clock;
  TCircuitDocument document;
  TCalculator calculator{document};
  TDocumentEvents events{document, calculator};
  QWidget owner;
  std::unique_ptr<TToleranceBand> band;
  TMeasureController measure{
      {document, calculator, events, clock}, &owner, [this] { return band.get(); }};
  test::RecordingReporter reporter;
};

// A small circuit is measured at once; a tuning step keeps the table until it settles; the band
// comes into the table without a new measurement; a dropped calculation empties the window.
TEST_F(MeasureControllerTest, SettledCalculationsAreMeasuredAndTheBandFollows) {
  SetCircuit(MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2}));
  ASSERT_TRUE(calculator.Calculate(reporter));
  measure.Open();
  ASSERT_NE(measure.Window(), nullptr);
  EXPECT_EQ(measure.Runner().Started(), 1);
  EXPECT_EQ(Window().Table().Rows.at(0).Cells, Expected().Rows.at(0).Cells);
  EXPECT_EQ(Window().Content().Calculation, calculator.Current());
  EXPECT_TRUE(Status().isEmpty());
  measure.Open();
  EXPECT_EQ(measure.Runner().Started(), 1) << "measured once per calculation";

  const auto before = Window().Table().Rows.at(0).Cells;
  Tune(2, 2e-7);
  ASSERT_TRUE(calculator.Step(reporter));
  EXPECT_EQ(Window().Table().Rows.at(0).Cells, before) << "the step is not settled yet";
  EXPECT_EQ(measure.Runner().Started(), 1);
  ASSERT_TRUE(calculator.Settle(reporter));
  EXPECT_EQ(measure.Runner().Started(), 2);
  EXPECT_NE(Window().Table().Rows.at(0).Cells, before);
  EXPECT_EQ(Window().Table().Rows.at(0).Cells, Expected().Rows.at(0).Cells);

  band = std::make_unique<TToleranceBand>();
  std::string message;
  ASSERT_EQ(BandOf(*calculator.Current(), document.Data().Tolerances, *band, message), boDone);
  measure.BandChanged();
  EXPECT_TRUE(Window().Table().HasLinear);
  EXPECT_EQ(Window().Table().Rows[0].Spread[6].LinearMax, Expected().Rows[0].Spread[6].LinearMax);
  EXPECT_EQ(measure.Runner().Started(), 2) << "the band needs no new measurement";

  calculator.Drop();
  EXPECT_TRUE(Window().Table().Rows.empty());
  EXPECT_EQ(Window().Content().Calculation, nullptr);
}

// The largest circuit is measured on a helper thread while the window goes on; calculations
// that settle meanwhile wait, the last of them replacing the others, and the window shows the
// one shown in the diagram.
TEST_F(MeasureControllerTest, ALargeCircuitIsMeasuredOnAHelperThread) {
  SetCircuit(test::WorstCaseCircuit());
  ASSERT_TRUE(calculator.Calculate(reporter));
  ASSERT_FALSE(TMeasureRunner::MeasuredAtOnce(*calculator.Current()));
  measure.Open();
  EXPECT_TRUE(measure.Runner().Running());
  EXPECT_TRUE(Window().Table().Rows.empty()) << "handed over later, on this thread";
  EXPECT_FALSE(Status().isEmpty());
  ASSERT_TRUE(test::Eventually([&] { return !Window().Table().Rows.empty(); }));
  EXPECT_TRUE(Status().isEmpty());
  EXPECT_EQ(Window().Content().Calculation, calculator.Current());
  EXPECT_EQ(Window().Table().Rows.size(), 80u);

  Tune(1, 1.5 * document.Data().Circuit.Parts[1].Value);
  ASSERT_TRUE(calculator.Calculate(reporter));
  Tune(1, 2 * document.Data().Circuit.Parts[1].Value);
  ASSERT_TRUE(calculator.Calculate(reporter));
  Tune(1, 2 * document.Data().Circuit.Parts[1].Value);
  ASSERT_TRUE(calculator.Calculate(reporter));
  ASSERT_TRUE(test::Eventually([&] {
    return Window().Content().Calculation == calculator.Current() && !measure.Runner().Running();
  }));
  EXPECT_EQ(measure.Runner().Started(), 3) << "the first, then the last that waited";
  EXPECT_EQ(Window().Table().Rows[5].Cells, Expected().Rows[5].Cells);
  EXPECT_TRUE(Status().isEmpty());
}

// In the main window: the quantity chosen on the sensitivities page is the component list's
// column while the measurements window is open, and goes with a changed circuit until the next
// calculation.
class MeasureListColumnTest : public test::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
    form->StartWith(WriteLowPass("rc.nwd"));
    ASSERT_TRUE(form->Calculator().Calculated());
  }
  TMeasureWindow* Open() {
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
    return form->findChild<TMeasureWindow*>();
  }
  bool ColumnShown() const { return !form->lvParts->isColumnHidden(3); }
  // The list's sensitivity by the row's name.
  QString Cell(const char* name) const {
    for (int i = 0; i < form->lvParts->topLevelItemCount(); ++i)
      if (form->lvParts->topLevelItem(i)->text(0) == name)
        return form->lvParts->topLevelItem(i)->text(3);
    return "?";
  }
};

TEST_F(MeasureListColumnTest, TheChosenQuantityIsShownBesideTheValues) {
  TMeasureWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(ColumnShown());
  QTabBar* tabs = window->Pages()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {},
                    tabs->tabRect(TMeasureWindow::piSensitivities).center());
  auto* list = window->findChild<QComboBox*>("listQuantity");
  ASSERT_NE(list, nullptr);
  list->setFocus();
  for (int i = 0; i < 7; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentText(), "-3 dB above maximum (Hz)");
  ASSERT_TRUE(ColumnShown());
  EXPECT_EQ(form->lvParts->headerItem()->text(3), "Sensitivity");
  EXPECT_TRUE(form->lvParts->headerItem()->toolTip(3).contains("-3 dB above maximum (Hz)"));
  EXPECT_EQ(Cell("R1"), "-1");
  EXPECT_EQ(Cell("C1"), "-1");
  EXPECT_TRUE(form->lvParts->topLevelItem(0)->toolTip(3).startsWith("+1 % on "));

  QTest::mouseClick(window->findChild<QPushButton*>("close"), Qt::LeftButton);
  EXPECT_FALSE(ColumnShown()) << "measured only while the window is open";
  Open();
  EXPECT_TRUE(ColumnShown());
  EXPECT_EQ(Cell("R1"), "-1");

  form->Document().Change("R1", chCircuit, [](TCircuitData& d) {
    d.Circuit.Parts[1].Value = 2e3;
    return true;
  });
  form->ShowParts();
  EXPECT_FALSE(ColumnShown()) << "no sensitivities of a circuit not calculated";
  form->activateWindow();
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_TRUE(ColumnShown());
  EXPECT_EQ(Cell("R1"), "-1");
}

}  // namespace
}  // namespace tlm
