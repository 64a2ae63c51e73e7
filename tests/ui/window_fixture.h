#pragma once
// A shown main window over a temporary data folder, its dialogs answered by the double and
// its time taken from a clock that only the test moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "persistence/circuitfile.h"
#include "ui/dialog_double.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/manual_clock.h"

namespace tlm::test {

// A low pass R1 1k, C1 100n with output 2, written to `file`.
inline std::string WriteLowPassFile(const std::string& file, const std::string& description) {
  TCircuitData data;
  data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  data.Circuit.Description = description;
  std::string message;
  EXPECT_TRUE(SaveCircuit(file, data, message)) << message;
  return file;
}

// The pointer moved to `at` over `widget`; a move to where it already is (left there by an
// earlier test) would reach no widget, so it passes a neighbouring point first.
inline void MovePointer(QWidget* widget, QPoint at) {
  QTest::mouseMove(widget, at + QPoint(1, 1));
  QTest::mouseMove(widget, at);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<TMainForm>(clock);
    form->DataPath = dir.path().toStdString();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void TearDown() override {
    form.reset();
    SetDecimalSeparator(0);
  }
  std::string File(const char* name) const { return dir.filePath(name).toStdString(); }
  // Loads and calculates the file, and lets the drawing area paint it.
  void StartDrawn(const std::string& file) {
    form->StartWith(file);
    ASSERT_TRUE(form->Calculator().Calculated());
    Drawn();
  }
  // Lets the drawing area paint what is pending, a queued step's change as well.
  void Drawn() {
    form->GrafikFeld->repaint();
    QApplication::processEvents();
    form->GrafikFeld->repaint();
    ASSERT_FALSE(form->GrafikFeld->Image().isNull());
  }
  const TCircuitDocument& Doc() const { return form->Document(); }

  std::string WriteLowPass(const char* name) const {
    return WriteLowPassFile(File(name), "low pass");
  }
  // Types over the field's text, which keeps the focus.
  static void Type(QLineEdit* field, const char* text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }
  // A click on the box itself, not beside its caption.
  static void Tick(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // "R1, 4.700k, 1 - 2" for every row of the component list.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < form->lvParts->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = form->lvParts->topLevelItem(i);
      rows.push_back((row->text(0) + ", " + row->text(1) + ", " + row->text(2)).toStdString());
    }
    return rows;
  }

  QTemporaryDir dir;
  TManualClock clock;
  TDialogDouble dialogs;
  // Declared after dialogs, whose address it takes, so reverse destruction ends it first.
  TScopedDialogService use{&dialogs};
  std::unique_ptr<TMainForm> form;
};

}  // namespace tlm::test
