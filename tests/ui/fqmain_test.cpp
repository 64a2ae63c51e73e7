/*
 * Drives the main window the way a user does, by typing, clicking, pressing keys and calling its
 * handlers, then checks the document, the dialogs shown and the files written. Most tests load a
 * circuit, change a field, run one command and look at the result through the window, the document
 * or the calculator. Dialogs go to a double that records what was shown and returns scripted
 * answers, so its record is cleared wherever earlier messages would disturb a check. The German
 * test builds its own window, because the language has to be set before the captions are made.
 */
#include "ui/fqmain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <stdexcept>

#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "ui/dialog_double.h"
#include "ui/fqmain_diagram.h"
#include "ui/numberedit.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using test::MakePart;

using MainFormTest = test::WindowTest;

// A negative frequency is refused by name before any calculation; its field gets the focus.
TEST_F(MainFormTest, ANegativeFrequencyIsRefusedWithTheFocusInItsField) {
  // A widget on a hidden tab page cannot take the keyboard focus, so the page must be in front
  // before the focus is checked.
  form->pcDiagram->setCurrentWidget(form->tsFreq);
  for (const auto& [field, text] :
       {std::pair{form->edFrFrom, "Frequency axis, from: the frequency must not be negative."},
        std::pair{form->edFrTo, "Frequency axis, to: the frequency must not be negative."}}) {
    // Loading again in each pass removes the "-5" left in the first field, so the second pass can
    // only be refused for its own field.
    form->StartWith(WriteLowPass("a.nwd"));
    QTest::mouseClick(form->rbFrLin, Qt::LeftButton);
    dialogs.shown.clear();
    // The count is read after loading, so only a calculation started by the Return key could
    // change it.
    const int calculations = form->Calculator().CalculationCount();
    Type(field, "-5");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{text});
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(form->Calculator().CalculationCount(), calculations);
    // The unchanged count shows that nothing ran; this shows that the result from before the
    // refused input no longer counts as current.
    EXPECT_FALSE(form->Calculator().Calculated());
  }
  // From 0 Hz the low pass is calculated and starts at H = 1.
  dialogs.shown.clear();
  Type(form->edFrFrom, "0");
  Type(form->edFrTo, "20k");
  QTest::keyClick(form->edFrTo, Qt::Key_Return);
  EXPECT_TRUE(dialogs.Texts("error").empty());
  ASSERT_TRUE(form->Calculator().Calculated());
  // The comparison is exact: an axis that replaced 0 by some tiny positive frequency would fail
  // here.
  EXPECT_EQ(form->Calculator().Current()->Results->Freq[0], 0.0);
  EXPECT_EQ(form->Calculator().Current()->Results->Ampl[0].Data[0], 1.0);
}

// Limits that give no readable panel are refused by their field before any calculation, and
// the field gets the focus: a descending amplitude, a Nyquist real axis from 2 to 1, a huge
// limit, an empty field on a logarithmic axis, a frequency axis starting at 1e-300.
TEST_F(MainFormTest, UnreadableAxisLimitsAreRefusedByTheirField) {
  const struct {
    QWidget* page;
    QAbstractButton* manual;  // the box to clear, or null
    QLineEdit* from;
    const char* fromText;
    QLineEdit* to;
    const char* toText;
    // The field that must be reported and focused. It is the upper limit when the pair is in the
    // wrong order (50 to 6.02) or the top is too large, but the lower limit when the start itself
    // is too small (1e-300).
    QLineEdit* named;
    const char* message;
  } cases[] = {
      {form->tsFreq, form->cbAmAuto, form->edAmFrom, "50", form->edAmTo, "6.02", form->edAmTo,
       "Amplitude axis, to: must be larger than the lower limit."},
      {form->tsFreq, form->cbAmAuto, form->edAmFrom, "-50", form->edAmTo, "1e308", form->edAmTo,
       "Amplitude axis, to: too large for a readable axis (at most 1E15)."},
      {form->tsOk, form->cbRtAuto, form->edRtFrom, "2", form->edRtTo, "1", form->edRtTo,
       "Real axis, to: must be larger than the lower limit."},
      {form->tsFreq, nullptr, form->edFrFrom, "1e-300", form->edFrTo, "100k", form->edFrFrom,
       "Frequency axis, from: too small for a readable logarithmic axis (at least 1E-15)."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    form->StartWith(WriteLowPass("a.nwd"));
    form->pcDiagram->setCurrentWidget(k.page);
    // A click toggles the box, so this relies on the loaded circuit having automatic scaling on.
    // The frequency row has no such box and passes null.
    if (k.manual) QTest::mouseClick(k.manual, Qt::LeftButton);
    dialogs.shown.clear();
    const int calculations = form->Calculator().CalculationCount();
    Type(k.from, k.fromText);
    Type(k.to, k.toText);
    QTest::keyClick(k.to, Qt::Key_Return);
    // Stops before front() is called on an empty list. Only the first message is compared.
    ASSERT_FALSE(dialogs.Texts("error").empty());
    EXPECT_EQ(dialogs.Texts("error").front(), k.message);
    EXPECT_EQ(QApplication::focusWidget(), k.named);
    EXPECT_EQ(form->Calculator().CalculationCount(), calculations);
  }
}

// Answering Yes promises that the change will be saved. If the save then fails, going on would
// lose the input, so each of the four commands must stop with the window and its fields as they
// were.
TEST_F(MainFormTest, YesToSaveThatDoesNotCompleteStopsTheCommand) {
  form->StartWith(WriteLowPass("a.nwd"));
  Type(form->edInput, "x");  // the save stops at this field
  struct Case {
    const char* name;
    std::function<void()> command;
  };
  const std::vector<Case> cases = {
      {"load", [&] { form->ItemLoadClick(); }},
      {"new", [&] { form->ItemNewClick(); }},
      {"recent", [&] { form->FileListClick(File("a.nwd")); }},
      {"close", [&] { form->close(); }},
  };
  for (const Case& c : cases) {
    dialogs.shown.clear();
    // Yes is scripted again in each pass, so that every command gets the same answer to its
    // question.
    dialogs.confirms = {true};
    c.command();
    ASSERT_FALSE(dialogs.shown.empty()) << c.name;
    EXPECT_EQ(dialogs.shown[0].text, "Save circuit?") << c.name;
    EXPECT_EQ(dialogs.Texts("open").size(), 0u) << c.name;
    // A new circuit would put "1" in this field, so the surviving "x" shows that nothing was reset
    // or loaded.
    EXPECT_EQ(form->edInput->text(), "x") << c.name;
    EXPECT_TRUE(form->isVisible()) << c.name;
  }
  // No keeps its meaning: the command goes on without saving.
  dialogs.confirms = {false};
  form->ItemNewClick();
  EXPECT_EQ(Doc().Data().Circuit.PartCount, 0);
  EXPECT_EQ(QApplication::focusWidget(), form->edDescription);
}

// Saying No allows the change to be dropped, but neither command gets as far as replacing the
// circuit. The change must therefore still count as unsaved afterwards.
TEST_F(MainFormTest, ACancelledOpenOrAMissingRecentFileDoesNotForgetTheChange) {
  form->StartWith(WriteLowPass("a.nwd"));
  Type(form->edDescription, "changed");
  form->FileListClick(File("gone|b.nwd"));  // No to "Save circuit?", then the file is missing
  // The "|" belongs to the file name, and the message must show the name unsplit.
  EXPECT_EQ(dialogs.Texts("error").back(), "File \"" + File("gone|b.nwd") + "\" not found!");
  form->ItemLoadClick();  // No, then the open dialog is cancelled
  EXPECT_EQ(dialogs.Texts("open").size(), 1u);
  dialogs.shown.clear();
  // Closing asks again only if the modified mark survived both earlier No answers.
  form->close();
  EXPECT_EQ(dialogs.Texts("confirm"), std::vector<std::string>{"Save circuit?"});
  EXPECT_EQ(Doc().SchName(), File("a.nwd"));
}

TEST_F(MainFormTest, SaveAsStoresWhatIsTypedAndNamesTheWindow) {
  Tick(form->cbPhAuto);
  // No Return follows the typing, so saving has to fetch the text from the field itself.
  Type(form->edPhFrom, "-45");
  // The scripted name has no extension, while the document name, the title, the file and the
  // recent list checked below all carry ".nwd".
  dialogs.files = {File("typed")};
  form->ItemSaveAsClick();
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_EQ(dialogs.fileRequests[0].defaultExt, "nwd");
  EXPECT_EQ(Doc().SchName(), File("typed.nwd"));
  EXPECT_FALSE(form->isWindowModified());
  EXPECT_NE(form->windowTitle().indexOf("[typed.nwd]"), -1);
  // Reading the file back into a fresh structure makes the checks depend on what was written, not
  // on what the window still holds.
  TCircuitData saved;
  std::string message;
  ASSERT_TRUE(LoadCircuit(File("typed.nwd"), saved, message)) << message;
  EXPECT_EQ(saved.Scales.ScPhase.SBeg, -45);
  EXPECT_FALSE(saved.Scales.ScPhase.Auto);
  EXPECT_EQ(Doc().FileList().Strings(0), File("typed.nwd"));
}

TEST_F(MainFormTest, AFailedSaveKeepsTheCircuitMarkedAndShowsTheWholeName) {
  const std::string folder = File("a|b.nwd");
  QDir().mkpath(QString::fromStdString(folder));  // a folder cannot be written as a file
  dialogs.files = {folder};
  Type(form->edDescription, "x");
  EXPECT_FALSE(form->ItemSaveClick());
  ASSERT_EQ(dialogs.Texts("error").size(), 1u);
  EXPECT_NE(dialogs.Texts("error")[0].find("a|b.nwd"), std::string::npos);
  EXPECT_EQ(dialogs.shown.back().title, "Tallowmere");
  // The name of a failed save must not be adopted, or the next save would go to it without asking.
  EXPECT_EQ(Doc().SchName(), "");
  // The document and the window each carry a modified mark. Both must stay set, since the typed
  // "x" exists nowhere but in the window.
  EXPECT_TRUE(Doc().DataModified());
  EXPECT_TRUE(form->isWindowModified());
}

TEST_F(MainFormTest, ALongDescriptionIsSavedWhole) {
  TCircuitData data;
  data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  // A QLineEdit holds at most 32767 characters by default, so a description of 100,000 would come
  // back cut if it passed through a field with that limit.
  data.Circuit.Description = std::string(100'000, 'd');
  std::string message;
  ASSERT_TRUE(SaveCircuit(File("long.nwd"), data, message)) << message;
  form->StartWith(File("long.nwd"));
  // The edit is made in another field, so the long description is saved without having been
  // touched.
  Type(form->edInput, "1");
  ASSERT_TRUE(form->ItemSaveClick());
  TCircuitData saved;
  ASSERT_TRUE(LoadCircuit(File("long.nwd"), saved, message)) << message;
  EXPECT_EQ(saved.Circuit.Description, data.Circuit.Description);
}

TEST_F(MainFormTest, AFailedStartLeavesNoNameThatF2CouldOverwrite) {
  form->StartWith(File("missing.nwd"));
  EXPECT_EQ(Doc().SchName(), "");
  EXPECT_NE(form->windowTitle().indexOf("[untitled]"), -1);
  dialogs.shown.clear();
  // The key goes to the window, so the shortcut is tested along with the command behind it.
  QTest::keyClick(form.get(), Qt::Key_F2);
  EXPECT_EQ(dialogs.Texts("save").size(), 1u) << "F2 without a name asks for one";
}

TEST_F(MainFormTest, LoadingAnEmptyCircuitShowsItWithoutAMessageButShowTellsWhy) {
  {
    // The file object lives in its own block, so it is closed and its text is on disk before the
    // window reads it.
    QFile empty(QString::fromStdString(File("empty.nwd")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("[Global]\nPartCount=0\n");
  }
  dialogs.files = {File("empty.nwd")};
  QTest::keyClick(form.get(), Qt::Key_F3);
  EXPECT_EQ(Doc().SchName(), File("empty.nwd"));
  EXPECT_TRUE(dialogs.Texts("error").empty());
  EXPECT_FALSE(form->Calculator().Calculated());
  // Loading with F3 stays silent about the empty circuit, because opening one is allowed. F5 asks
  // for a diagram, so it has to say why there is none.
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"The circuit has no components."});
}

TEST_F(MainFormTest, NewResetsTheNodeFieldsAndTheLines) {
  form->StartWith(WriteLowPass("a.nwd"));
  Type(form->edInput, "3");
  Type(form->edOutputs, "4");
  form->rbFixDotted->click();
  form->ItemNewClick();  // No to "Save circuit?"
  EXPECT_EQ(form->edInput->text(), "1");
  EXPECT_EQ(form->edOutputs->text(), "2");
  EXPECT_TRUE(form->rbFixSolid->isChecked());
  EXPECT_EQ(Doc().Data().Lines.CvFixStyle, 0);
  // Putting the defaults into the fields must not count as a change, or the untouched new circuit
  // would ask to be saved.
  EXPECT_FALSE(Doc().DataModified());
  EXPECT_NE(form->windowTitle().indexOf("[untitled]"), -1);
}

TEST_F(MainFormTest, ARecentFileOpensFromTheMenuAndKeepsItsPlace) {
  const std::string a = WriteLowPass("a.nwd");
  const std::string b = WriteLowPass("b.nwd");
  form->StartWith(a);
  dialogs.files = {b};
  form->ItemLoadClick();
  // Loading a and then b puts the newest first, so entry 1 in the menu is a. Opening it from there
  // must leave this order alone.
  ASSERT_EQ(Doc().FileList().Items(), (std::vector<std::string>{b, a}));
  const QList<QAction*> entries = form->ItemFileList->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_TRUE(entries[0]->isChecked());
  entries[1]->trigger();
  // Lets work queued by the menu entry run before the results are checked.
  QApplication::processEvents();
  EXPECT_EQ(Doc().SchName(), a);
  EXPECT_EQ(Doc().FileList().Items(), (std::vector<std::string>{b, a}));
  EXPECT_TRUE(form->Calculator().Calculated());
  EXPECT_EQ(form->edDescription->text(), "low pass");
}

TEST_F(MainFormTest, TheDiagramIsRenderedOnceUntilSomethingChanges) {
  form->StartWith(WriteLowPass("a.nwd"));
  form->GrafikFeld->repaint();
  // The count is compared with this starting value, so renderings made while loading do not
  // matter. A second repaint must reuse the image, and a change of page must add exactly one.
  const int once = form->GrafikFeld->RenderCount();
  EXPECT_FALSE(form->GrafikFeld->Image().isNull());
  form->GrafikFeld->repaint();
  EXPECT_EQ(form->GrafikFeld->RenderCount(), once);
  form->pcDiagram->setCurrentWidget(form->tsOk);
  form->GrafikFeld->repaint();
  EXPECT_EQ(form->GrafikFeld->RenderCount(), once + 1);
  // Show of a circuit that cannot be read leaves the area empty.
  Type(form->edInput, "?");
  form->btnShowClick();
  form->GrafikFeld->repaint();
  EXPECT_TRUE(form->GrafikFeld->Image().isNull());
}

// Qt does not support exceptions that leave an event handler, so Guarded has to catch them and
// turn the text into an error dialog.
TEST_F(MainFormTest, AnExceptionInAHandlerIsReportedAndTheWindowGoesOn) {
  form->Guarded([] { throw std::runtime_error("disk on fire"); });
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"disk on fire"});
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST_F(MainFormTest, CopyTakesTheSelectedTextOfAFieldOrElseTheDiagram) {
  form->StartWith(WriteLowPass("a.nwd"));
  // The clipboard is shared by the whole process, so content from earlier tests is removed first.
  QApplication::clipboard()->clear();
  form->edDescription->setFocus();
  form->edDescription->setSelection(0, 3);
  QTest::keyClick(form->edDescription, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "low");
  // With text selected, the diagram must not be copied as well.
  EXPECT_TRUE(QApplication::clipboard()->image().isNull());
  // The focus stays in the field and only the selection goes, so the selection alone decides
  // between text and diagram.
  form->edDescription->deselect();
  QTest::keyClick(form->edDescription, Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST_F(MainFormTest, AMissingRecentFileIsNamedWholeAndLeavesTheMenu) {
  const std::string a = WriteLowPass("a.nwd");
  const std::string gone = WriteLowPass("gone.nwd");
  // Opened first, this file ends up at index 1 once a is opened after it. It is deleted only then,
  // so the menu still lists it.
  form->StartWith(gone);
  form->StartWith(a);
  ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
  ASSERT_EQ(form->ItemFileList->actions().size(), 2);
  // The handler removes the very entry that was clicked.
  form->ItemFileList->actions()[1]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"File \"" + gone + "\" not found!"});
  EXPECT_EQ(Doc().FileList().Items(), std::vector<std::string>{a});
  ASSERT_EQ(form->ItemFileList->actions().size(), 1);
  EXPECT_TRUE(form->ItemFileList->actions()[0]->isChecked());
  EXPECT_EQ(Doc().SchName(), a);
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST(MainFormGerman, CaptionsQuestionsAndFieldReportsSpeakGerman) {
  ASSERT_TRUE(SwitchLanguage("de"));
  test::TDialogDouble dialogs;
  // Declared after the double it points to, so it is destroyed first. The window lives in the
  // inner block and is gone before either of them.
  TScopedDialogService use(&dialogs);
  {
    TMainForm form;
    EXPECT_EQ(form.ItemNew->text(), "&Neu ..");
    EXPECT_EQ(form.pcDiagram->tabText(0), "Bode-Diagramm");
    EXPECT_NE(form.windowTitle().indexOf(QString::fromUtf8("[unbenannt]")), -1);
    form.edDescription->setText("x");
    // setText() clears a QLineEdit's modified flag, so the flag is set by hand to make the text
    // look typed.
    form.edDescription->setModified(true);
    form.ItemNewClick();
    EXPECT_EQ(dialogs.Texts("confirm"), std::vector<std::string>{"Schaltung speichern?"});
    EXPECT_EQ(form.edLwFix->RangeMessage(),
              QString::fromUtf8("Fehler bei Bereichsprüfung (0.1 .. 10.0)").toStdString());
  }
  // The language applies to the whole process, and the other tests expect English texts.
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST_F(MainFormTest, DirectoryChangesTheFolderOfTheFileDialogsOnlyOnOk) {
  const std::string start = form->DataPath;
  // No folder is scripted yet, so the dialog counts as cancelled and the path must stay the same.
  form->ItemDir->trigger();  // cancelled
  EXPECT_EQ(form->DataPath, start);
  ASSERT_EQ(dialogs.shown.back().title, "Directory for circuit files");
  EXPECT_EQ(dialogs.shown.back().text, start);
  dialogs.folders = {"/srv/circuits"};
  form->ItemDir->trigger();
  // The folder handed to the next file dialog shows that the new path is used and not just stored.
  form->ItemSaveAsClick();
  EXPECT_EQ(dialogs.fileRequests.back().folder, "/srv/circuits");
}

}  // namespace
}  // namespace tlm
