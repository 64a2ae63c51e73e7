/*
 * Builds a fresh window for each test and destroys it in TearDown, while the dialog double and the
 * folder still exist.
 */
#pragma once
// A shown main window over a temporary data folder, its dialogs answered by the double.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "env/decimal.h"
#include "ui/dialog_double.h"
#include "ui/fqmain.h"

namespace tlm::test {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    // A fatal failure here skips the test body, yet TearDown still runs; form is then null, which
    // reset() accepts.
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<TMainForm>();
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
  const TCircuitDocument& Doc() const { return form->Document(); }

  QTemporaryDir dir;
  TDialogDouble dialogs;
  // Declared after dialogs, whose address it takes, so reverse destruction ends it first.
  TScopedDialogService use{&dialogs};
  std::unique_ptr<TMainForm> form;
};

}  // namespace tlm::test
