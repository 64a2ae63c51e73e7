// Copy, export and print and their printer (TOutputController), over controls of its own; the
// window's side is in fqmain_output_test.cpp.
#include "ui/output_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>

#include "ui/dialog_double.h"
#include "ui/fqmain_diagram.h"

namespace tlm {
namespace {

// Members are built in the order declared and destroyed in reverse. The controller takes the name,
// the widgets and a callback over drawn and frame, so it has to stay last.
class OutputControllerTest : public ::testing::Test {
 protected:
  OutputControllerTest() { frame.Description = "frame only"; }
  std::string File(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
  test::TDialogDouble dialogs;
  TScopedDialogService use{&dialogs};
  TDiagramView view;
  QLabel status;
  QAction print, printSetup;
  std::string printerName = "Away";
  TDiagramData frame;
  int drawn = 0;
  // Stands in for the window: counting the calls shows how often the controller asks for a
  // diagram.
  TOutputController output{printerName, {&view, &status, &print, &printSetup}, [this] {
                             ++drawn;
                             return frame;
                           }};
};

TEST_F(OutputControllerTest, WithoutPrintersPrintingIsOffAndTheSavedNameStays) {
  output.PrintersKnown({}, {});
  EXPECT_EQ(status.text(), " No printer installed");
  EXPECT_FALSE(print.isEnabled());
  EXPECT_FALSE(printSetup.isEnabled());
  EXPECT_EQ(output.Printer(), nullptr);
  // Called directly, because a disabled action does not prove that the method itself stops before
  // opening a dialog.
  output.Print();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(printerName, "Away");
  EXPECT_EQ(view.PageSize(), DefaultPageSize);
}

// Copy and export draw what the window hands over, on the view's page.
TEST_F(OutputControllerTest, CopyAndExportDrawWhatTheWindowGives) {
  output.Copy();
  EXPECT_EQ(drawn, 1);
  ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("image/svg+xml"));

  // Answers for two exports, used in order. The first has no extension and is written as page.svg;
  // the second names a missing folder, so that export has to end in an error.
  dialogs.files = {File("page"), File("no-such-folder/x.svg")};
  output.Export(dir.path().toStdString(), "/circuits/filter.nwd");
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  // The proposed name is the circuit's path without folder and extension: /circuits/filter.nwd
  // gives filter.
  EXPECT_EQ(dialogs.fileRequests[0].name, "filter");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(File("page.svg"))));
  EXPECT_EQ(drawn, 2);
  output.Export(dir.path().toStdString(), "");
  ASSERT_EQ(dialogs.Texts("error").size(), 1u);
  EXPECT_NE(dialogs.Texts("error")[0].find("no-such-folder"), std::string::npos);
}

}  // namespace
}  // namespace tlm
