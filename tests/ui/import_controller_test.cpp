// Circuit -> Import netlist in the window (TImportController), answered through the dialog
// seam.
#include "ui/import_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTest>

#include "core/file_bytes.h"
#include "env/translate.h"
#include "persistence/undo_history.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using ImportTest = test::WindowTest;

// Imports netlists through the menu item of the main window, with the file choice and the save
// question answered from the queues in dialogs. Where no answer is queued, the save question
// counts as No and the file dialog as cancelled. The tests check the boxes shown, the state of the
// document and the folder offered next time. They follow an import through to saving, and check
// that a refusal, a failed save or a cancelled dialog leaves the open circuit in place.
constexpr const char* kExample = TALLOWMERE_SOURCE_DIR "/examples/mfb-bandpass.cir";

TEST_F(ImportTest, ANetlistOpensAsANewUnsavedCircuitCalculatedAndTitledAfterIt) {
  // A circuit opened first gives the import something to replace and puts one entry in the recent
  // files, which the import must not touch.
  const std::string recent = WriteLowPass("a.nwd");
  form->StartWith(recent);
  dialogs.files = {kExample};
  form->ItemImport->trigger();

  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  const TFileDialogRequest& request = dialogs.fileRequests[0];
  EXPECT_EQ(dialogs.shown[0].title, "Import netlist");
  // Nothing has been imported yet, so the dialog starts in the data folder; a later import starts
  // in the folder of the last netlist.
  EXPECT_EQ(request.folder, form->DataPath);
  EXPECT_EQ(request.filters, (std::vector<std::string>{
                                 "SPICE netlists (*.cir *.net *.sp *.spice *.ckt)", "all (*)"}));
  // The new circuit has no file name, so the window title takes the netlist's name instead.
  EXPECT_EQ(Doc().SchName(), "");
  EXPECT_NE(form->windowTitle().indexOf("[mfb-bandpass.cir]"), -1);
  EXPECT_TRUE(Doc().DataModified());
  EXPECT_TRUE(form->isWindowModified());
  // Modified and yet without a step to undo: the import starts a fresh history, but its first
  // state is not in any circuit file.
  EXPECT_FALSE(Doc().History().CanUndo());
  EXPECT_TRUE(form->Calculator().Calculated());
  // The netlist's output /out became node 3, as the list of nodes in the message below says.
  EXPECT_EQ(form->edOutputs->text(), "3");
  EXPECT_EQ(Rows().size(), 6u);
  // Not a circuit file: the recent files stay as they were.
  EXPECT_EQ(Doc().FileList().Items(), std::vector<std::string>{recent});
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{});
  EXPECT_EQ(dialogs.Texts("info"),
            std::vector<std::string>{"The netlist \"" + std::string(kExample) +
                                     "\" is open as a new circuit, not saved yet.\n"
                                     "Nodes: /in=1, Net-(C1-Pad1)=2, /out=3, /inv=4"});

  // Saving asks for a name, offering the netlist's; what is saved is the circuit that the
  // tool makes of the same netlist.
  dialogs.shown.clear();
  dialogs.files = {File("bandpass")};
  // With no file name yet, Ctrl+S has to ask for one. It offers the netlist's name without ".cir",
  // and the answer "bandpass" gets the extension ".nwd".
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogs.Texts("save"), std::vector<std::string>{"mfb-bandpass"});
  EXPECT_EQ(Doc().SchName(), File("bandpass.nwd"));
  EXPECT_NE(form->windowTitle().indexOf("[bandpass.nwd]"), -1);
  EXPECT_FALSE(form->isWindowModified());
  TCircuitData saved, expected;
  std::string message;
  // Both circuits are read back from files, so the comparison covers what was really written and
  // both sides pass through the same loader.
  ASSERT_TRUE(LoadCircuit(File("bandpass.nwd"), saved, message)) << message;
  ASSERT_TRUE(LoadCircuit(TALLOWMERE_SOURCE_DIR "/examples/mfb-bandpass.nwd", expected, message))
      << message;
  EXPECT_TRUE(SameCircuitData(saved, expected));
}

// A refused netlist and a file that cannot be read leave the open circuit as it was.
TEST_F(ImportTest, ARefusalIsOneBoxWithItsLinesAndChangesNothing) {
  test::WriteAll(File("sub.cir"),
                 "* two things this program has no counterpart for\n"
                 "X1 in out filter\n"
                 ".param r=1k\n"
                 "V1 in 0 AC 1\n");
  // A folder with a netlist's extension does exist, so it gets past the "not found" check and
  // fails on reading.
  QDir().mkdir(QString::fromStdString(File("folder.cir")));
  const std::string a = WriteLowPass("a.nwd");
  struct Case {
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {File("sub.cir"), "The netlist \"" + File("sub.cir") +
                            "\" cannot be imported:\n"
                            "sub.cir:2: X1: subcircuit calls cannot be imported\n"
                            "sub.cir:3: .param: parameters cannot be imported"},
      {File("none.cir"), "File \"" + File("none.cir") + "\" not found!"},
      {File("folder.cir"), "Cannot read file \"" + File("folder.cir") + "\": It is a folder."},
  };
  for (const Case& c : cases) {
    // Opens the file afresh in each round, so that no case depends on what the one before left
    // behind.
    form->StartWith(a);
    Type(form->edDescription, "changed");
    dialogs.shown.clear();
    dialogs.files = {c.file};
    form->ItemImport->trigger();  // No to "Save circuit?", then the netlist
    EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{c.message}) << c.file;
    EXPECT_EQ(dialogs.Texts("info"), std::vector<std::string>{}) << c.file;
    EXPECT_EQ(Doc().SchName(), a) << c.file;
    // The No to the save question permits dropping the changes but must not drop them itself,
    // because the netlist may still be refused afterwards.
    EXPECT_EQ(form->edDescription->text(), "changed") << c.file;
    EXPECT_TRUE(form->CircuitModified()) << c.file;
    EXPECT_TRUE(form->Calculator().Calculated()) << c.file;
    // Clears the mark left by the typing, so the next round starts without unsaved changes.
    form->ClearModified();
  }
}

TEST_F(ImportTest, TheSaveQuestionComesFirstAndTheNotesFollowTheImport) {
  QDir().mkdir(QString::fromStdString(File("nets")));
  test::WriteAll(File("nets/kept.net"),
                 "RC low pass kept from another simulator\n"
                 "R1 in out 2.2kOhm ; the series resistor\n"
                 "C1 out 0 100nF\n"
                 "Vin in 0 AC 1\n"
                 ".tran 1u 1m\n"
                 ".ac dec 10 10 100k\n"
                 ".end\n");
  form->StartWith(WriteLowPass("a.nwd"));
  Type(form->edInput, "x");  // a save stops at this field
  // Yes, save first. The save fails at the unreadable input field, so the import stops before its
  // file dialog opens.
  dialogs.confirms = {true};
  form->ItemImport->trigger();
  EXPECT_EQ(dialogs.Texts("confirm"), std::vector<std::string>{"Save circuit?"});
  EXPECT_TRUE(dialogs.fileRequests.empty());
  EXPECT_EQ(Doc().SchName(), File("a.nwd"));

  dialogs.shown.clear();
  form->ItemImport->trigger();  // No: the changes may go, then a cancelled dialog
  EXPECT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_EQ(Doc().SchName(), File("a.nwd"));
  EXPECT_EQ(form->edInput->text(), "x");

  // The dialog starts where the last netlist was.
  dialogs.shown.clear();
  dialogs.fileRequests.clear();
  // Without unsaved changes no question comes first, and the file dialog is the next thing shown.
  form->ClearModified();
  dialogs.files = {File("nets/kept.net")};
  form->ItemImport->trigger();
  ASSERT_EQ(dialogs.Texts("info").size(), 1u);
  EXPECT_EQ(dialogs.Texts("info")[0], "The netlist \"" + File("nets/kept.net") +
                                          "\" is open as a new circuit, not saved yet.\n"
                                          "Nodes: in=1, out=2\n"
                                          "kept.net:5: .tran is skipped\n"
                                          "kept.net: no output is named by .print, .plot, "
                                          ".probe or .save; the output is the highest node, "
                                          "2 (out)");
  // The netlist's title line becomes the description, with the node numbers added so that they are
  // kept with the circuit.
  EXPECT_EQ(form->edDescription->text(), "RC low pass kept from another simulator (in=1, out=2)");
  form->ItemImport->trigger();  // "Save circuit?" for the imported circuit, No, then cancelled
  EXPECT_EQ(dialogs.fileRequests.back().folder, File("nets"));
}

TEST(ImportGerman, TheImportSpeaksGerman) {
  ASSERT_TRUE(SwitchLanguage("de"));
  test::TDialogDouble dialogs;
  TScopedDialogService use(&dialogs);
  {
    TMainForm form;
    EXPECT_EQ(form.ItemImport->text(), "Netzliste &importieren ..");
    // One file for each trigger. The first does not exist and yields no info box, so the single
    // info box checked below comes from the second.
    dialogs.files = {TALLOWMERE_SOURCE_DIR "/examples/no-such.cir", kExample};
    form.ItemImport->trigger();
    form.ItemImport->trigger();
    EXPECT_EQ(dialogs.shown[0].title, "Netzliste importieren");
    EXPECT_EQ(dialogs.fileRequests[0].filters[0],
              "SPICE-Netzlisten (*.cir *.net *.sp *.spice *.ckt)");
    ASSERT_EQ(dialogs.Texts("info").size(), 1u);
    EXPECT_EQ(dialogs.Texts("info")[0],
              QString::fromUtf8("Die Netzliste \"%1\" ist als neue, noch nicht gespeicherte "
                                "Schaltung geöffnet.\nKnoten: /in=1, Net-(C1-Pad1)=2, /out=3, "
                                "/inv=4")
                  .arg(kExample)
                  .toStdString());
  }
  // The language outlasts this test, so it is set back for those that run after it.
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm
