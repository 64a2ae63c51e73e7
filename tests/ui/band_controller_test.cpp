// The tolerance band in the main window: the Tolerances command, the band after each
// calculation, its progress and Esc.
#include "ui/band_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/band_limits.h"
#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/numtext.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "qt/document_events.h"
#include "ui/dialog_double.h"
#include "ui/eventually.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/manual_clock.h"
#include "ui/measure_controller.h"
#include "ui/measurewindow.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

class MainFormBandTest : public test::WindowTest {
 protected:
  std::string Write(const char* name, const TCircuitData& data) {
    const std::string file = dir.filePath(name).toStdString();
    std::string message;
    EXPECT_TRUE(SaveCircuit(file, data, message)) << message;
    return file;
  }
  // R1 1k, C1 100n from node 1 to output 2.
  static TCircuitData LowPass() {
    TCircuitData data;
    data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    return data;
  }
  // The diagram as it is painted now.
  QImage Painted() {
    form->GrafikFeld->repaint();
    return form->GrafikFeld->Image();
  }
  bool BandSettled() const { return !form->Band().Runner().Running(); }
};

TEST_F(MainFormBandTest, TolerancesCommandSwitchesTheBandOnAndOffThroughTheDocument) {
  form->StartWith(Write("a.nwd", LowPass()));
  ASSERT_TRUE(form->Calculator().Calculated());
  const QImage nominal = Painted();
  EXPECT_EQ(form->Band().Shown(), nullptr);

  dialogs.toleranceEdits.push_back([](TToleranceSettings& s) {
    s.Method = tmWorstCase;
    s.ShowBand = true;
    return true;
  });
  form->ItemTolerances->trigger();
  EXPECT_TRUE(Doc().DataModified());
  EXPECT_TRUE(Doc().Data().Tolerances.ShowBand);
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
  const TToleranceBand& band = *form->Band().Shown();
  EXPECT_TRUE(band.WorstCase);
  EXPECT_EQ(band.Runs, 4);  // R1 and C1 at both ends of their tolerances
  EXPECT_TRUE(form->Calculator().Calculated()) << "the nominal results stay";
  const QImage withBand = Painted();
  EXPECT_NE(withBand, nominal);

  EXPECT_TRUE(form->ItemShowBand->isChecked());

  // Cancel changes nothing; switching the band off gives the diagram without it again.
  form->ItemTolerances->trigger();
  EXPECT_NE(form->Band().Shown(), nullptr);
  dialogs.toleranceEdits.push_back([](TToleranceSettings& s) {
    s.ShowBand = false;
    return true;
  });
  form->ItemTolerances->trigger();
  EXPECT_EQ(form->Band().Shown(), nullptr);
  EXPECT_FALSE(form->ItemShowBand->isChecked());
  EXPECT_EQ(Painted(), nominal);

  // The menu's check mark does the same without the dialog.
  form->ItemShowBand->trigger();
  EXPECT_TRUE(Doc().Data().Tolerances.ShowBand);
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
  EXPECT_EQ(Painted(), withBand);
  form->ItemShowBand->trigger();
  EXPECT_EQ(form->Band().Shown(), nullptr);

  // Stored with the circuit.
  ASSERT_TRUE(form->ItemSaveClick());
  TCircuitData read;
  std::string message;
  ASSERT_TRUE(LoadCircuit(Doc().SchName(), read, message)) << message;
  EXPECT_EQ(read.Tolerances, Doc().Data().Tolerances);
  EXPECT_EQ(read.Tolerances.Method, tmWorstCase);
}

TEST_F(MainFormBandTest, AComponentsOwnToleranceFromTheEditorWidensACollapsedBand) {
  TCircuitData data = LowPass();
  data.Tolerances.KindPercent = {0, 0, 0, 0};
  data.Tolerances.Method = tmWorstCase;
  data.Tolerances.ShowBand = true;
  form->StartWith(Write("zero.nwd", data));
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
  {
    const TToleranceBand& band = *form->Band().Shown();
    EXPECT_EQ(band.Toleranced, 0);
    EXPECT_EQ(band.Out[1].AmplMin, band.Out[1].NomAmpl);
    EXPECT_EQ(band.Out[1].AmplMax, band.Out[1].NomAmpl);
  }
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(0));  // R1
  dialogs.partEdits.push_back([](TPart& p) {
    p.Tolerance = 1;
    return true;
  });
  form->btnEditClick();
  EXPECT_EQ(Doc().Data().Circuit.Parts[1].Tolerance, 1);
  ASSERT_TRUE(test::Eventually(
      [&] { return form->Band().Shown() != nullptr && form->Band().Shown()->Toleranced == 1; }));
  const TBandCurves& c = form->Band().Shown()->Out[1];
  EXPECT_EQ(form->Band().Shown()->Runs, 2);
  // Above the corner the amplitude goes as 1/R: a per cent of R is about a per cent of it.
  EXPECT_NEAR(c.AmplMax[NPkt] / c.AmplMin[NPkt], 1.01 / 0.99, 1e-4);
}

TEST_F(MainFormBandTest, EscStopsALongBandAndLeavesTheDiagramAsItWas) {
  TCircuitData data;
  std::string message;
  ASSERT_TRUE(LoadCircuit(TALLOWMERE_SOURCE_DIR "/bench/worst-case.nwd", data, message)) << message;
  data.Tolerances.Runs = MaxToleranceRuns;
  data.Tolerances.ShowBand = true;
  // One thread makes the band take many seconds.
  form->Band().Runner().SetThreads(1);
  form->StartWith(Write("big.nwd", data));
  ASSERT_TRUE(form->Calculator().Calculated());
  ASSERT_TRUE(form->Band().Runner().Running());
  // The window goes on drawing and taking input while the band runs; the bar comes after
  // 0.2 s.
  const QImage nominal = Painted();
  EXPECT_FALSE(nominal.isNull());
  clock.Advance(TBandController::ProgressDelay - std::chrono::milliseconds(10));
  EXPECT_FALSE(form->pbBand->isVisible()) << "no bar for the first 0.2 s";
  clock.Advance(std::chrono::milliseconds(50));
  ASSERT_TRUE(form->Band().Runner().Running());
  EXPECT_TRUE(form->pbBand->isVisible());
  const QString to = form->edFrTo->text();
  QTest::keyClick(form->edFrTo, Qt::Key_End);
  QTest::keyClicks(form->edFrTo, "0");
  EXPECT_EQ(form->edFrTo->text(), to + "0");
  const int renders = form->GrafikFeld->RenderCount();

  QTest::keyClick(form->edFrTo, Qt::Key_Escape);
  EXPECT_TRUE(BandSettled());
  EXPECT_FALSE(form->pbBand->isVisible());
  EXPECT_EQ(form->laBand->text(), "Tolerance band stopped.");
  QTest::qWait(100);
  EXPECT_EQ(form->Band().Shown(), nullptr);
  EXPECT_TRUE(form->Calculator().Calculated());
  EXPECT_EQ(form->GrafikFeld->RenderCount(), renders);
  EXPECT_EQ(Painted(), nominal);
}

TEST_F(MainFormBandTest, NewTolerancesReplaceARunningBand) {
  TCircuitData data = LowPass();
  data.Tolerances.Runs = MaxToleranceRuns;
  data.Tolerances.ShowBand = true;
  form->Band().Runner().SetThreads(1);
  form->StartWith(Write("a.nwd", data));
  ASSERT_TRUE(form->Band().Runner().Running());
  // Show again with the faster worst case: only the second band is taken over.
  dialogs.toleranceEdits.push_back([](TToleranceSettings& s) {
    s.Method = tmWorstCase;
    return true;
  });
  form->ItemTolerances->trigger();
  ASSERT_TRUE(test::Eventually([&] { return BandSettled(); }, 10000));
  ASSERT_NE(form->Band().Shown(), nullptr);
  EXPECT_TRUE(form->Band().Shown()->WorstCase);
  QTest::qWait(50);
  EXPECT_TRUE(form->Band().Shown()->WorstCase);
}

// The measurements window and the read-out take the band when it arrives and let it go when
// it is switched off.
TEST_F(MainFormBandTest, MeasurementsAndReadOutShowTheSpreadOfTheBand) {
  TCircuitData data = LowPass();
  data.Tolerances.Method = tmWorstCase;
  data.Tolerances.ShowBand = true;
  form->StartWith(Write("band.nwd", data));
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
  auto* window = form->findChild<TMeasureWindow*>();
  ASSERT_NE(window, nullptr);
  const int measured = form->Measurements().Runner().Started();
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
  ASSERT_TRUE(test::Eventually([&] { return window->Table().HasSpread; }));
  ASSERT_EQ(window->Table().Rows.size(), 1u);
  EXPECT_EQ(window->Table().Rows[0].Spread.at(0).Runs, 4);
  EXPECT_EQ(form->Measurements().Runner().Started(), measured) << "the band's own measurements";
  auto* grid = window->findChild<QTableWidget*>("grid");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Output 1 (tolerance band)");
  EXPECT_TRUE(grid->item(6, 1)->text().contains(QString::fromUtf8("\u2026")))
      << grid->item(6, 1)->text().toStdString();
  // Beside the runs, the linearised worst case: S(fc, R) = S(fc, C) = -1, so the corner moves
  // by R's and C's tolerances added, 1 % and 5 %.
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Output 1 (linear worst case)");
  const double fc = *window->Table().Rows[0].Cells.at(6);
  const TMeasureSpreadCell& corner = window->Table().Rows[0].Spread.at(6);
  EXPECT_NEAR(*corner.LinearMax, fc * 1.06, 1e-4 * fc);
  EXPECT_NEAR(*corner.LinearMin, fc * 0.94, 1e-4 * fc);

  TDiagramView* view = form->GrafikFeld;
  view->repaint();
  test::MovePointer(view, {view->width() / 2, view->height() / 4});
  ASSERT_TRUE(view->Readout().Valid);
  EXPECT_TRUE(view->Readout().Curves.at(0).HasBand);

  form->ItemShowBand->trigger();
  EXPECT_FALSE(window->Table().HasSpread);
  EXPECT_EQ(grid->columnCount(), 1);
  view->repaint();
  test::MovePointer(view, {view->width() / 2 + 3, view->height() / 4});
  EXPECT_FALSE(view->Readout().Curves.at(0).HasBand);
}

// The band arrives after the nominal curves: the automatic axes then take it in once, the
// fields show the new limits, an axis switched to typed limits stays, and switching the band
// off gives the calculation's own limits back.
TEST_F(MainFormBandTest, AutomaticAxesTakeTheBandInWhenItArrives) {
  TCircuitData data;
  std::string message;
  ASSERT_TRUE(LoadCircuit(TALLOWMERE_SOURCE_DIR "/examples/twin-t-notch.nwd", data, message))
      << message;
  data.Tolerances.ShowBand = false;
  form->StartWith(Write("notch.nwd", data));
  ASSERT_TRUE(form->Calculator().Calculated());
  const TScales nominal = form->OutputData().Scales;
  const QString nominalFrom = form->edAmFrom->text();

  form->ItemShowBand->trigger();
  form->ClearModified();
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
  const TToleranceBand& band = *form->Band().Shown();
  const TBandCurves& c = band.Out[1];
  const double amplLo = DecibelOf(*std::ranges::min_element(c.AmplMin));
  const double amplHi = DecibelOf(*std::ranges::max_element(c.AmplMax));
  const double phaseLo = *std::ranges::min_element(c.PhaseMin);
  const double phaseHi = *std::ranges::max_element(c.PhaseMax);
  const TBandExtent nyquist = BandExtent(band, 1);
  // Without the band's limits the notch's spread would go below the amplitude axis.
  ASSERT_LT(amplLo, nominal.ScAmpl.SBeg);

  const TScales drawn = form->OutputData().Scales;
  EXPECT_LT(drawn.ScAmpl.SBeg, amplLo);
  EXPECT_GT(drawn.ScAmpl.SEnd, amplHi);
  EXPECT_LT(drawn.ScPhase.SBeg, phaseLo);
  EXPECT_GT(drawn.ScPhase.SEnd, phaseHi);
  EXPECT_LT(drawn.ScReal.SBeg, nyquist.Real.Lo);
  EXPECT_GT(drawn.ScReal.SEnd, nyquist.Real.Hi);
  EXPECT_LT(drawn.ScImag.SBeg, nyquist.Imag.Lo);
  EXPECT_GT(drawn.ScImag.SEnd, nyquist.Imag.Hi);
  EXPECT_EQ(drawn.ScFreq.SBeg, nominal.ScFreq.SBeg);
  const auto field = [](const QLineEdit* f) {
    double v = 0;
    EXPECT_TRUE(TryPrefixStrToDouble(f->text().toStdString(), v)) << f->text().toStdString();
    return v;
  };
  EXPECT_LT(field(form->edAmFrom), amplLo);
  EXPECT_LT(field(form->edRtFrom), nyquist.Real.Lo);
  EXPECT_EQ(Doc().Data().Scales.ScAmpl.SBeg, drawn.ScAmpl.SBeg) << "saved as shown";
  EXPECT_FALSE(Doc().DataModified()) << "the limits are a result, not a change";

  // Off again: the calculation's own limits, in the diagram and in the fields.
  form->ItemShowBand->trigger();
  EXPECT_EQ(form->OutputData().Scales.ScAmpl.SBeg, nominal.ScAmpl.SBeg);
  EXPECT_EQ(form->OutputData().Scales.ScImag.SEnd, nominal.ScImag.SEnd);
  EXPECT_EQ(form->edAmFrom->text(), nominalFrom);

  // Typed amplitude limits stay as typed when the band comes.
  QTest::mouseClick(form->cbAmAuto, Qt::LeftButton, {}, QPoint(4, form->cbAmAuto->height() / 2));
  ASSERT_FALSE(form->cbAmAuto->isChecked());
  form->btnShowClick();
  ASSERT_TRUE(form->Calculator().Calculated());
  form->ItemShowBand->trigger();
  ASSERT_TRUE(test::Eventually([&] { return form->Band().Shown() != nullptr; }));
  EXPECT_EQ(form->edAmFrom->text(), nominalFrom);
  EXPECT_EQ(form->OutputData().Scales.ScAmpl.SBeg, field(form->edAmFrom));
  EXPECT_LT(form->OutputData().Scales.ScReal.SBeg, nyquist.Real.Lo);
}

// R1 with a tolerance of its own, C1 with its kind's, R2 variable with its own, and two
// amplifiers, whose row shows the note: the own tolerance is that of the gain.
TCircuitData OwnTolerances() {
  TCircuitData data;
  data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3},
                              {ptC, 2, 0, 0, 1e-7},
                              {ptR, 2, 3, 0, 1e4},
                              {ptOP, 3, 4, 4, 1e5},
                              {ptOP, 4, 5, 5, 1e5}},
                             1, {5});
  TCircuit& c = data.Circuit;
  c.Parts[1].Tolerance = 0.5;
  c.Parts[3].Tolerance = 2;
  c.Parts[4].Tolerance = 1;
  c.Parts[4].Desc = "Buffer";
  c.Parts[5].Tolerance = 0;
  EXPECT_TRUE(SetVarValues(c, 3, {22e3}));
  return data;
}

std::vector<std::string> ValueColumn(const QTreeWidget* list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    texts.push_back(list->topLevelItem(i)->text(1).toStdString());
  return texts;
}

TEST_F(MainFormBandTest, TheComponentListShowsOwnTolerances) {
  form->StartWith(Write("own.nwd", OwnTolerances()));
  EXPECT_EQ(ValueColumn(form->lvParts),
            (std::vector<std::string>{"1.000k ±0.5 %", "10.00k ±2 % (22.00k)", "0.1000µ",
                                      "100.0k ±1 %, Buffer", "100.0k ±0 %"}));
  // Given back to its kind in the editor: the row shows the value alone.
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(0));
  dialogs.partEdits.push_back([](TPart& p) {
    p.Tolerance = -1;
    return true;
  });
  form->btnEditClick();
  EXPECT_EQ(form->lvParts->topLevelItem(0)->text(1), "1.000k");
}

TEST(MainFormBandGerman, TheComponentListShowsOwnTolerancesInGerman) {
  ASSERT_TRUE(SwitchLanguage("de"));
  SetDecimalSeparator(',');
  QTemporaryDir dir;
  const std::string file = dir.filePath("own.nwd").toStdString();
  std::string message;
  ASSERT_TRUE(SaveCircuit(file, OwnTolerances(), message)) << message;
  test::TDialogDouble dialogs;
  TScopedDialogService use(&dialogs);
  {
    TMainForm form;
    form.StartWith(file);
    EXPECT_EQ(ValueColumn(form.lvParts),
              (std::vector<std::string>{"1,000k ±0,5 %", "10,00k ±2 % (22,00k)", "0,1000µ",
                                        "100,0k ±1 %, Buffer", "100,0k ±0 %"}));
  }
  SetDecimalSeparator(0);
  SwitchLanguage("en");
}

TEST(MainFormBandGerman, MenuItemAndProgressSpeakGerman) {
  ASSERT_TRUE(SwitchLanguage("de"));
  test::TDialogDouble dialogs;
  TScopedDialogService use(&dialogs);
  {
    TMainForm form;
    EXPECT_EQ(form.ItemTolerances->text(), "&Toleranzen ..");
    EXPECT_EQ(form.pbBand->format(), "Toleranzband: %p %");
    EXPECT_EQ(form.ItemShowBand->text(), "Toleranz&band");
  }
  SwitchLanguage("en");
}

// The controller over a document of its own: a band is made for one calculation, from its
// circuit, and is not shown beside another.
TEST(BandController, ABandBelongsToTheCalculationItWasMadeFor) {
  SetDecimalSeparator('.');
  test::TManualClock clock;
  TCircuitDocument document;
  TCalculator calculator(document);
  TDocumentEvents events(document, calculator);
  QWidget window;
  QProgressBar progress(&window);
  QLabel label(&window);
  TBandController band({document, calculator, events, clock}, {&progress, &label, &window});
  document.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = MakeCircuit(
        {{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 100e-9}, {ptR, 2, 3, 0, 100e3}, {ptC, 3, 0, 0, 10e-9}},
        1, {2});
    d.Tolerances.Method = tmWorstCase;
    d.Tolerances.ShowBand = true;
    return true;
  });
  test::RecordingReporter reporter;
  ASSERT_TRUE(calculator.Calculate(reporter));
  ASSERT_TRUE(test::Eventually([&] { return band.Shown() != nullptr; }));
  const TCalculationPtr first = calculator.Current();
  EXPECT_EQ(band.Shown()->Outputs, 1);

  // Another output typed in, and new tolerances, without Show: the band is the calculation's.
  document.Change("Nodes", chView, [](TCircuitData& d) {
    d.Circuit.ONodeCount = 2;
    d.Circuit.OutNodes[2] = 3;
    return true;
  });
  TToleranceSettings settings = document.Data().Tolerances;
  settings.KindPercent[ptC] = 10;
  document.ChangeTolerances(settings);
  ASSERT_TRUE(test::Eventually([&] { return band.Shown() != nullptr; }));
  EXPECT_EQ(band.Shown()->Outputs, 1) << "node 2 alone, as calculated";
  EXPECT_EQ(calculator.Current(), first);

  ASSERT_TRUE(calculator.Calculate(reporter));
  EXPECT_EQ(band.Shown(), nullptr) << "the new calculation has no band yet";
  ASSERT_TRUE(test::Eventually([&] { return band.Shown() != nullptr; }));
  EXPECT_EQ(band.Shown()->Outputs, 2);
  EXPECT_EQ(band.Scales(*first).ScAmpl.SBeg, first->Scales.ScAmpl.SBeg)
      << "only the calculation shown holds a band";
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
