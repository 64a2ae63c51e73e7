#include "ui/measurewindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "env/decimal.h"
#include "ui/scopedhook.h"

namespace tlm {
namespace {

TMeasureTable SampleTable() {
  TMeasureTable t;
  t.Decibels = true;
  t.Columns = {{"max", "Maximum (dB)", true}, {"cutoff_high_hz", "-3 dB above maximum (Hz)"}};
  t.Rows.push_back({1, 0, "Output 1, R1 = 1 k\u03A9", 1000.0, {-0.25, 1591.5494309189535}, {}});
  t.Rows.push_back({1, 1, "Output 1, R1 = 330 \u03A9", 330.0, {-0.5, std::nullopt}, {}});
  return t;
}

using TNameHook = TScopedHook<TMeasureWindow::TFileNameHook, &TMeasureWindow::SetFileNameHook>;

TEST(MeasureWindow, ShowsCopiesAndSavesTheTable) {
  SetDecimalSeparator(',');
  QWidget owner;
  TMeasureWindow* w = ShowMeasureWindow(&owner, SampleTable());
  EXPECT_EQ(ShowMeasureWindow(&owner, SampleTable()), w);  // one window per owner
  auto* grid = w->findChild<QTableWidget*>("grid");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), 2);
  ASSERT_EQ(grid->columnCount(), 3);
  // Shown to read at a glance; copied and saved with every digit.
  EXPECT_EQ(grid->item(0, 2)->text(), QString("1,592k"));
  EXPECT_EQ(grid->item(0, 1)->text(), QString("-0,25"));
  EXPECT_EQ(grid->item(1, 2)->text(), QString::fromUtf8("\u2014"));

  QApplication::clipboard()->clear();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            MeasureTableTabText(SampleTable(), ','));

  QTemporaryDir dir;
  const QString name = dir.filePath("m.csv");
  {
    const TNameHook hook([&](QWidget*) { return name; });
    QTest::mouseClick(w->findChild<QPushButton*>("save"), Qt::LeftButton);
  }
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), MeasureTableCsv(SampleTable()));
  SetDecimalSeparator(0);
}

// Refused whatever the user's rights: a folder where the file should go, and a folder below
// a plain file.
TEST(MeasureWindow, RefusedSaveLeavesWhatWasThere) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("taken.csv");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString plain = dir.filePath("plain");
  {
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  TMeasureWindow w;
  w.SetTable(SampleTable());
  for (const QString& name : {folder, plain + "/m.csv"}) {
    std::string error;
    EXPECT_FALSE(w.SaveCsv(name, error)) << name.toStdString();
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(QFileInfo(folder).isDir());
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
}

}  // namespace
}  // namespace tlm
