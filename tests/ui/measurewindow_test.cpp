// The measurements window's pages on content measured from real calculations: what each shows,
// copies and saves, answered through the dialog service and driven by clicks and keys.
#include "ui/measurewindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

#include "analysis/polezero_table.h"
#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "ui/dialog_double.h"
#include "ui/measure_pages.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// The content the controller would hand over for the circuit, with the band of `tolerances`
// when given.
TMeasureContent ContentOf(const TCircuit& circuit, const TToleranceSettings* tolerances = nullptr,
                          TScale freq = {true, scLog, 1e-2, 1e5}) {
  TScales scales;
  scales.ScFreq = freq;
  test::RecordingReporter reporter;
  TMeasureContent content;
  content.Calculation = CalculateInFull(circuit, scales, reporter);
  EXPECT_NE(content.Calculation, nullptr);
  if (!content.Calculation) return content;
  content.Set = std::make_shared<const TMeasurementSet>(MeasureCalculation(*content.Calculation));
  std::unique_ptr<TToleranceBand> band;
  if (tolerances != nullptr) {
    band = std::make_unique<TToleranceBand>();
    std::string message;
    EXPECT_EQ(BandOf(*content.Calculation, *tolerances, *band, message), boDone) << message;
  }
  content.Table = MeasurementTable(*content.Calculation, *content.Set, band.get(),
                                   tolerances ? *tolerances : TToleranceSettings{}, true);
  content.Colors = {0, 0x0000FF, 0x008000, 0x800080, 0x808000};
  content.FileStem = "filter";
  return content;
}

TCircuit RcWithVariableR() {
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  c.VarNdx = 1;
  c.VarValues = {330, 2.2e3, 4.7e3};
  return c;
}

class MeasureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator(','); }
  void TearDown() override { SetDecimalSeparator(0); }
  // The window shown with the content, active, on its first page.
  TMeasureWindow& Show(TMeasureContent content) {
    window = std::make_unique<TMeasureWindow>();
    window->SetContent(std::move(content));
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
  }
  // A click on the page's tab.
  void ClickTab(int index) {
    QTabBar* bar = window->Pages()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  template <typename T>
  T* Child(const char* name) const {
    T* child = window->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  QTemporaryDir dir;
  test::TDialogDouble dialogs;
  TScopedDialogService use{&dialogs};
  std::unique_ptr<TMeasureWindow> window;
};

// Every page copies what it shows with the user's separator and saves it as CSV under a name
// of its own.
TEST_F(MeasureWindowTest, EachPageIsCopiedAndSavedAsItShows) {
  TMeasureWindow& w = Show(ContentOf(RcWithVariableR()));
  const TMeasureContent& c = w.Content();
  const TMeasureByValue byValue = *MeasureByValue(c.Table, "cutoff_high_hz", 1);
  const struct {
    TMeasureWindow::TPageIndex page;
    std::string tab, csv, name;
  } pages[] = {
      {TMeasureWindow::piValues, MeasureTableTabText(c.Table, ','), MeasureTableCsv(c.Table),
       "filter-measurements.csv"},
      {TMeasureWindow::piSensitivities, SensitivityTabText(c.Table, c.Table.Rows[0], ','),
       MeasureTableCsv(c.Table), "filter-measurements.csv"},
      {TMeasureWindow::piByValue, MeasureByValueTabText(byValue, ','), MeasureByValueCsv(byValue),
       "filter-R1-cutoff_high_hz.csv"},
      {TMeasureWindow::piPoles, TransferTabText(c.Calculation->Circuit, *c.Set->Transfers, ','),
       TransferCsv(c.Calculation->Circuit, *c.Set->Transfers), "filter-poles.csv"},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.name);
    ClickTab(p.page);
    ASSERT_EQ(w.Pages()->currentIndex(), p.page);
    QApplication::clipboard()->clear();
    QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), p.tab);
    EXPECT_NE(p.tab.find(','), std::string::npos) << "the user's separator";

    const QString file = dir.filePath(QString::fromStdString(p.name));
    dialogs.files.push_back(file.toStdString());
    QTest::mouseClick(Child<QPushButton>("save"), Qt::LeftButton);
    ASSERT_FALSE(dialogs.fileRequests.empty());
    EXPECT_EQ(dialogs.fileRequests.back().name, p.name);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), p.csv);
  }
  EXPECT_TRUE(dialogs.Texts("error").empty());
}

// The values page is read at a glance: a prefix and four digits, dB to a hundredth; the copy
// above keeps every digit.
TEST_F(MeasureWindowTest, TheValuesAreShownShortAndCopiedWhole) {
  TMeasureWindow& w = Show(ContentOf(RcWithVariableR()));
  const TMeasureTable& t = w.Content().Table;
  auto* grid = Child<QTableWidget>("grid");
  int corner = -1, peak = -1;
  for (int c = 0; c < static_cast<int>(t.Columns.size()); ++c) {
    if (t.Columns[c].Key == "cutoff_high_hz") corner = c;
    if (t.Columns[c].Key == "max") peak = c;
  }
  ASSERT_GE(corner, 0);
  ASSERT_GE(peak, 0);
  // A line per quantity, a column per curve: 1 / (2 pi 1k 100n) = 1591.549 Hz
  ASSERT_EQ(grid->rowCount(), static_cast<int>(t.Columns.size()));
  ASSERT_EQ(grid->columnCount(), static_cast<int>(t.Rows.size()));
  EXPECT_EQ(grid->verticalHeaderItem(corner)->text().toStdString(), t.Columns[corner].Header);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text().toStdString(), t.Rows[0].Curve);
  EXPECT_EQ(grid->item(corner, 0)->text(), QString("1,592k"));
  EXPECT_EQ(grid->item(peak, 0)->text(), QString("0,00"));
  EXPECT_NE(MeasureTableTabText(t, ',').find("1591,5"), std::string::npos);
}

// A refused save is told and leaves what was there; a pipe is written into, not replaced.
TEST_F(MeasureWindowTest, SavesGoThroughTheOneOutputPath) {
  TMeasureWindow& w = Show(ContentOf(RcWithVariableR()));
  const QString folder = dir.filePath("taken.csv");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString plain = dir.filePath("plain");
  {
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  for (const QString& name : {folder, plain + "/m.csv"}) {
    dialogs.files.push_back(name.toStdString());
    QTest::mouseClick(Child<QPushButton>("save"), Qt::LeftButton);
    ASSERT_EQ(dialogs.Texts("error").size(), name == folder ? 1u : 2u);
    EXPECT_NE(dialogs.Texts("error").back().find(name.toStdString()), std::string::npos);
  }
  EXPECT_TRUE(QFileInfo(folder).isDir());
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));

  const std::string fifo = dir.filePath("pipe.csv").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] {
    QFile in(QString::fromStdString(fifo));
    if (in.open(QIODevice::ReadOnly)) read = in.readAll().toStdString();
  });
  std::string error;
  EXPECT_TRUE(w.SaveCsv(fifo, error)) << error;
  reader.join();
  EXPECT_EQ(read, MeasureTableCsv(w.Table()));
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The RC corner: S(fc, R) = S(fc, C) = -1, both the largest and both marked; each cell in
// words; another curve chosen by keys is the one copied.
TEST_F(MeasureWindowTest, SensitivitiesMarkTheLargestAndSayItInWords) {
  TMeasureWindow& w = Show(ContentOf(RcWithVariableR()));
  ClickTab(TMeasureWindow::piSensitivities);
  auto* grid = Child<QTableWidget>("sensitivities");
  ASSERT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "R1");
  const int corner = 6;  // -3 dB above maximum
  for (int p = 0; p < 2; ++p) {
    QTableWidgetItem* item = grid->item(corner, p);
    EXPECT_EQ(item->text(), "-1");
    EXPECT_TRUE(item->font().bold()) << p;
  }
  EXPECT_EQ(grid->item(corner, 0)->toolTip().section('\n', 0, 0).toStdString(),
            "+1 % on R1 moves the -3 dB corner above the maximum by -1,00 %");
  EXPECT_EQ(grid->item(5, 0)->text(), QString::fromUtf8("\u2014")) << "no lower corner";

  auto* curve = Child<QComboBox>("curve");
  ASSERT_EQ(curve->count(), 4);
  curve->setFocus();
  QTest::keyClick(curve, Qt::Key_Down);
  EXPECT_EQ(curve->currentText(), QString::fromUtf8("Output 1, R1 = 330 \u03A9"));
  QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            SensitivityTabText(w.Table(), w.Table().Rows[1], ','));
}

// The mark is on the largest magnitude of each quantity alone; amplifier values and the
// quantities in dB or degrees are said in their own words.
TEST_F(MeasureWindowTest, TheSallenKeysLargestSensitivitiesAndTheirWords) {
  TMeasureWindow& w = Show(ContentOf(test::SallenKeyCircuit({4})));
  ClickTab(TMeasureWindow::piSensitivities);
  auto* grid = Child<QTableWidget>("sensitivities");
  const TMeasureRow& row = w.Table().Rows[0];
  for (int q = 0; q < grid->rowCount(); ++q) {
    if (!row.Sensitivity[q]) continue;
    const std::vector<double>& s = *row.Sensitivity[q];
    double largest = 0;
    for (double v : s) largest = std::max(largest, std::fabs(v));
    for (int p = 0; p < static_cast<int>(s.size()); ++p)
      EXPECT_EQ(grid->item(q, p)->font().bold(), largest > 0 && std::fabs(s[p]) == largest)
          << q << ", " << p;
  }
  const TSensitivities& sens = *w.Content().Set->Sensitivities;
  const struct {
    std::size_t quantity, param;
    double value;
    const char* words;
  } cases[] = {
      {6, 4, -2.5e-6,
       "+1 % on the gain of OP1 moves the -3 dB corner above the maximum by "
       "-2,5e-06 %"},
      {6, 5, 0.126,
       "+1 % on the corner frequency of OP1 moves the -3 dB corner above the "
       "maximum by +0,13 %"},
      {10, 2, 12.6, "+1 % on C1 moves the phase margin by +0,13\u00B0"},
      {1, 0, -0.43, "+1 % on R1 moves the maximum by -0,0043 dB"},
      {8, 3, 0, "+1 % on C2 moves the quality factor by +0,00 %"},
  };
  ASSERT_EQ(sens.Names[4], "OP1.gain");
  for (const auto& c : cases)
    EXPECT_EQ(SensitivityInWords(w.Table(), sens, c.quantity, c.param, c.value), c.words);

  // The component list: an amplifier's row has both its values, each said in its tooltip; a
  // quantity the curve does not have leaves a dash on every row.
  const TSensitivityColumn corner = SensitivityColumnOf(w.Content(), 0, 6);
  ASSERT_EQ(corner.Cells.size(), 5u);
  EXPECT_TRUE(QString::fromStdString(corner.Cells.at(5))
                  .contains(QRegularExpression("^gain .+, corner .+$")))
      << corner.Cells.at(5);
  EXPECT_EQ(std::count(corner.Tips.at(5).begin(), corner.Tips.at(5).end(), '\n'), 1);
  ASSERT_FALSE(row.Sensitivity[5].has_value()) << "no lower corner";
  const TSensitivityColumn none = SensitivityColumnOf(w.Content(), 0, 5);
  for (const auto& [place, text] : none.Cells) EXPECT_EQ(text, "\u2014") << place;
  EXPECT_TRUE(SensitivityColumnOf(w.Content(), 0, -1).Header.empty());
}

TEST(LinearEstimate, IsMarkedWhereTheRunsLeaveItByMoreThanATenthOfItsWidth) {
  const struct {
    double min, max, linearMin, linearMax;
    bool left;
  } cases[] = {
      {95, 105, 94, 106, false},    // inside
      {94, 106, 94.5, 106, false},  // out by a twentieth
      {34, 453, 162, 489, true},    // the Sallen-Key's peak frequency
      {1, 1, 1, 1, false},          // no spread at all
      {1, 1.5, 1, 1, true},         // no linear spread, but the runs spread
  };
  for (const auto& c : cases) {
    TMeasureSpreadCell cell;
    cell.Min = c.min;
    cell.Max = c.max;
    cell.LinearMin = c.linearMin;
    cell.LinearMax = c.linearMax;
    EXPECT_EQ(LinearEstimateLeft(cell), c.left) << c.min << " ... " << c.max;
  }
  EXPECT_FALSE(LinearEstimateLeft({}));
}

// The example's band: the linear estimate of the peak's frequency is marked on its own line
// below the spread, the corner's is not.
TEST_F(MeasureWindowTest, TheTableMarksALinearEstimateTheRunsLeave) {
  TCircuitData data;
  std::string message;
  ASSERT_TRUE(LoadCircuit(TALLOWMERE_SOURCE_DIR "/examples/sallen-key-lowpass.nwd", data, message))
      << message;
  TMeasureWindow& w = Show(ContentOf(data.Circuit, &data.Tolerances, data.Scales.ScFreq));
  auto* grid = Child<QTableWidget>("grid");
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Output 1 (linear worst case)");
  const int peak = 2, corner = 6;
  EXPECT_TRUE(grid->item(peak, 2)->text().startsWith("linear "));
  EXPECT_TRUE(grid->item(peak, 2)->font().italic());
  EXPECT_FALSE(grid->item(peak, 2)->toolTip().isEmpty());
  EXPECT_FALSE(grid->item(corner, 2)->font().italic());
  EXPECT_EQ(LinearEstimateLeft(w.Table().Rows[0].Spread[2]), true);
}

// One quantity over the variable values: the plot and the table show the same points, in the
// order of the values, the component's own value marked; another quantity is chosen by keys.
TEST_F(MeasureWindowTest, AQuantityAgainstTheVariableValue) {
  TMeasureWindow& w = Show(ContentOf(RcWithVariableR()));
  ClickTab(TMeasureWindow::piByValue);
  auto* page = static_cast<TByValuePage*>(w.Page(TMeasureWindow::piByValue));
  ASSERT_TRUE(page->ByValue().has_value());
  EXPECT_EQ(page->ByValue()->Column.Key, "cutoff_high_hz");
  auto* grid = Child<QTableWidget>("values");
  ASSERT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QString::fromUtf8("R1 (\u03A9)"));
  const double values[] = {330, 1e3, 2.2e3, 4.7e3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(grid->item(i, 0)->text().toStdString(), MeasureCellText(values[i], ','));
    EXPECT_EQ(grid->item(i, 0)->font().bold(), values[i] == 1e3);
    const double fc = 1 / (2 * std::numbers::pi * values[i] * 1e-7);
    EXPECT_NEAR(grid->item(i, 1)->text().replace(',', '.').toDouble(), fc, 1e-6 * fc);
  }
  EXPECT_FALSE(Child<QComboBox>("output")->isVisibleTo(page)) << "one output, no choice";

  auto* quantity = Child<QComboBox>("quantity");
  quantity->setFocus();
  QTest::keyClick(quantity, Qt::Key_Down);
  EXPECT_EQ(page->ByValue()->Column.Key, "bandwidth_hz");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Bandwidth (Hz)");
  EXPECT_EQ(grid->item(0, 1)->text(), QString::fromUtf8("\u2014"));
}

TEST_F(MeasureWindowTest, WithoutAVariableComponentThereIsNothingToPlotAgainst) {
  TMeasureWindow& w = Show(ContentOf(test::SallenKeyCircuit({4})));
  EXPECT_FALSE(w.Pages()->isTabEnabled(TMeasureWindow::piByValue));
  ClickTab(TMeasureWindow::piByValue);
  EXPECT_EQ(w.Pages()->currentIndex(), TMeasureWindow::piValues);
}

// The series RLC band pass: a pair of poles at f0 = 1 / (2π √(LC)) with Q = √(L/C) / R, the
// zero at the origin, k and the DC gain named; the page is filled when it is first shown.
TEST_F(MeasureWindowTest, PolesAndZerosWithTheirFrequencyAndQuality) {
  constexpr double R = 100, L = 10e-3, C = 1e-6;
  Show(ContentOf(MakeCircuit({{ptL, 1, 2, 0, L}, {ptC, 2, 3, 0, C}, {ptR, 3, 0, 0, R}}, 1, {3})));
  auto* tree = Child<QTreeWidget>("poles");
  EXPECT_EQ(tree->topLevelItemCount(), 0) << "not filled before it is shown";
  ClickTab(TMeasureWindow::piPoles);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* poles = tree->topLevelItem(0);
  EXPECT_EQ(poles->text(0), "Poles (2)");
  ASSERT_EQ(poles->childCount(), 2);
  const double f0 = 1 / (2 * std::numbers::pi * std::sqrt(L * C)), q = std::sqrt(L / C) / R;
  for (int i = 0; i < 2; ++i) {
    QTreeWidgetItem* p = poles->child(i);
    EXPECT_EQ(p->text(0), QString("p%1").arg(i + 1));
    EXPECT_NEAR(p->text(3).replace(',', '.').toDouble(), f0, 1e-8 * f0);
    EXPECT_NEAR(p->text(4).replace(',', '.').toDouble(), q, 1e-8 * q);
    EXPECT_EQ(p->text(2).startsWith('-'), i == 1) << "the one with Im > 0 first";
  }
  QTreeWidgetItem* output = tree->topLevelItem(1);
  // H(0) = 0 and |H| -> 0 beyond the axis: no number in dB, but a gain that vanishes.
  EXPECT_EQ(output->text(0), QString::fromUtf8("Output 1 (node 3): k = 10000; DC gain -\u221E dB; "
                                               "High-frequency gain -\u221E dB"));
  ASSERT_EQ(output->childCount(), 1);
  EXPECT_EQ(output->child(0)->text(3), "0");
  EXPECT_EQ(output->child(0)->text(4), QString::fromUtf8("\u2014"));
}

// With a variable component each value has its branch; the others' lines come when it opens.
TEST_F(MeasureWindowTest, EachValueOfTheVariableComponentHasItsPoles) {
  Show(ContentOf(RcWithVariableR()));
  ClickTab(TMeasureWindow::piPoles);
  auto* tree = Child<QTreeWidget>("poles");
  ASSERT_EQ(tree->topLevelItemCount(), 4);
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromUtf8("R1 = 1 k\u03A9"));
  QTreeWidgetItem* small = tree->topLevelItem(1);
  EXPECT_EQ(small->text(0), QString::fromUtf8("R1 = 330 \u03A9"));
  EXPECT_EQ(small->childCount(), 0);
  tree->setFocus();
  tree->setCurrentItem(small);
  QTest::keyClick(tree, Qt::Key_Right);
  ASSERT_EQ(small->childCount(), 2);
  ASSERT_EQ(small->child(0)->childCount(), 1);
  const double f = 1 / (2 * std::numbers::pi * 330 * 1e-7);
  EXPECT_NEAR(small->child(0)->child(0)->text(3).replace(',', '.').toDouble(), f, 1e-8 * f);
}

TEST(MeasureWindowGerman, PagesWordsAndTheListColumnSpeakGerman) {
  ASSERT_TRUE(SwitchLanguage("de"));
  SetDecimalSeparator(',');
  {
    TMeasureWindow w;
    w.SetContent(ContentOf(RcWithVariableR()));
    QTabWidget* pages = w.Pages();
    EXPECT_EQ(pages->tabText(TMeasureWindow::piValues), "&Tabelle");
    EXPECT_EQ(pages->tabText(TMeasureWindow::piSensitivities), "&Empfindlichkeiten");
    EXPECT_EQ(pages->tabText(TMeasureWindow::piByValue),
              QString::fromUtf8("Ü&ber dem variablen Wert"));
    EXPECT_EQ(pages->tabText(TMeasureWindow::piPoles), "&Pole und Nullstellen");
    auto* grid = w.findChild<QTableWidget*>("sensitivities");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->item(6, 0)->toolTip().section('\n', 0, 0),
              QString::fromUtf8("+1 % bei R1 verschiebt die -3-dB-Frequenz oberhalb des Maximums "
                                "um -1,00 %"));
    EXPECT_EQ(grid->verticalHeaderItem(6)->text(), "-3 dB oberhalb des Maximums (Hz)");
    const TSensitivityColumn column = SensitivityColumnOf(w.Content(), 0, 6);
    EXPECT_EQ(column.Header, "Empfindlichkeit");
    EXPECT_EQ(column.Cells.at(1), "-1");
    pages->setCurrentIndex(TMeasureWindow::piPoles);
    auto* tree = w.findChild<QTreeWidget*>("poles");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* fixed = tree->topLevelItem(0);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->text(0), QString::fromUtf8("R1 = 1 k\u03A9"));
    EXPECT_EQ(fixed->child(0)->text(0), "Pole (1)");
    EXPECT_TRUE(fixed->child(1)->text(0).startsWith("Ausgang 1 (Knoten 2): k = "));
  }
  SetDecimalSeparator(0);
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm
