// Undo and redo (THistoryController): in the main window, driven by keys and clicks as a user
// would, and the controller over a document and menu items of its own.
#include "ui/history_controller.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "ui/dialog_double.h"
#include "ui/fqmain.h"
#include "ui/numberedit.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// Checks undo and redo at two levels. The window tests save a small low-pass circuit to a file,
// open it in the main window and act through key events and clicks, while the dialogs take their
// answers from queues filled beforehand in dialogs. A test then compares the texts of the two menu
// items, the widgets and the document's data after a change, an undo and a redo. The controller
// tests further down use a bare document, calculator and two actions. Focus matters throughout,
// since a field with typing of its own takes Ctrl+Z before the window does.
class WindowUndoTest : public test::WindowTest {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp leaves just that function, so without this wrapper the
    // code below would go on with a half-built fixture.
    ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
    TCircuitData data;
    data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    data.Circuit.Description = "low pass";
    std::string message;
    ASSERT_TRUE(SaveCircuit(file, data, message)) << message;
    // The circuit is opened from the file rather than set directly, so the history starts at a
    // saved state and undoing every step can clear the modified mark.
    form->StartWith(file);
    ASSERT_TRUE(form->Calculator().Calculated());
  }
  // Types over the field's text and leaves it with Tab.
  void TypeAndLeave(QLineEdit* field, const char* text) {
    field->setFocus();
    // Ctrl+A selects the old text so that the typed keys replace it; the Tab at the end moves the
    // focus out, which is when the window takes the value over.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
  }
  void Select(int row) {
    QTreeWidget* list = form->lvParts;
    list->setFocus();
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself. Row 0 is R1 and row 1 is C1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(row)).center());
  }
  // The keys, sent where the focus is.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // With no focused widget the form gets the key. Otherwise the focused one does, as with a real
    // keyboard, which lets a field claim undo for its own typing.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
    QTest::keyClick(target, key, modifiers);
  }
  void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
  void RedoShiftZ() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
  void RedoY() { Key(Qt::Key_Y, Qt::ControlModifier); }
  std::string UndoText() const { return form->ItemUndo->text().toStdString(); }
  std::string RedoText() const { return form->ItemRedo->text().toStdString(); }
  // A row that does not exist gives an empty string instead of a crash; the delete case relies on
  // this.
  std::string Row(int i) const {
    const QTreeWidgetItem* row = form->lvParts->topLevelItem(i);
    return row ? (row->text(0) + ", " + row->text(1)).toStdString() : std::string();
  }

  std::string file = dir.filePath("low.nwd").toStdString();
};

TEST_F(WindowUndoTest, TheEditMenuFollowsTheCircuitMenu) {
  const QList<QAction*> menus = form->menuBar()->actions();
  ASSERT_GE(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), "&Circuit");
  EXPECT_EQ(menus[1]->text(), "&Edit");
  // Comparing the whole list of actions also fixes their order and shows that the menu holds
  // nothing else, not even a separator.
  EXPECT_EQ(menus[1]->menu()->actions(), (QList<QAction*>{form->ItemUndo, form->ItemRedo}));
  EXPECT_EQ(UndoText(), "&Undo");
  EXPECT_FALSE(form->ItemUndo->isEnabled());
  EXPECT_FALSE(form->ItemRedo->isEnabled());
}

TEST_F(WindowUndoTest, ASequenceOfEditsGoesBackToTheSavedStateAndForwardAgain) {
  TypeAndLeave(form->edDescription, "Sallen-Key");
  EXPECT_EQ(UndoText(), "&Undo Circuit description");
  Select(1);  // C1
  // The queued function stands for the user in the component dialog: it edits the part in place,
  // and true means OK. Here 1e-7 becomes 1e-6, shown as 1.000µ.
  dialogs.partEdits = {[](TPart& p) {
    p.Value = 1e-6;
    return true;
  }};
  form->btnEdit->click();
  EXPECT_EQ(Row(1), "C1, 1.000µ");
  form->edFrTo->setFocus();
  QTest::keyClick(form->edFrTo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form->edFrTo, "1M");
  QTest::keyClick(form->edFrTo, Qt::Key_Return);  // Show takes the field over
  EXPECT_EQ(Doc().Data().Scales.ScFreq.SEnd, 1e6);
  EXPECT_EQ(UndoText(), "&Undo Frequency axis");
  EXPECT_TRUE(form->isWindowModified());

  // Moves the focus from the frequency field to the list, so that the following Ctrl+Z is a step
  // of the window and not of the field's typing.
  Select(0);
  Undo();
  EXPECT_EQ(form->edFrTo->text(), "100.0k");
  EXPECT_EQ(UndoText(), "&Undo Edit C1");
  EXPECT_EQ(RedoText(), "&Redo Frequency axis");
  Undo();
  EXPECT_EQ(Row(1), "C1, 0.1000µ");
  EXPECT_TRUE(form->Calculator().Calculated()) << "the restored circuit is shown calculated";
  // Two of three steps are taken back, but the description still differs from the file, so the
  // document stays modified.
  EXPECT_TRUE(Doc().DataModified());
  Undo();
  EXPECT_EQ(form->edDescription->text(), "low pass");
  // The third step reaches the content of the file, and the modified mark goes although nothing
  // was saved.
  EXPECT_FALSE(Doc().DataModified());
  EXPECT_FALSE(form->isWindowModified());
  EXPECT_FALSE(form->ItemUndo->isEnabled());
  Undo();  // nothing left: nothing happens
  EXPECT_EQ(form->edDescription->text(), "low pass");

  RedoShiftZ();
  EXPECT_EQ(form->edDescription->text(), "Sallen-Key");
  EXPECT_TRUE(form->isWindowModified());
  RedoY();
  EXPECT_EQ(Row(1), "C1, 1.000µ");
  RedoY();
  EXPECT_EQ(form->edFrTo->text(), "1.000M");
  EXPECT_FALSE(form->ItemRedo->isEnabled());
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{});

  // Saved now: one step back is a change again, and forward is the file's state.
  dialogs.shown.clear();
  // F2 saves with all three steps made, which moves the unmodified state from the oldest point of
  // the history to the newest.
  QTest::keyClick(form->lvParts, Qt::Key_F2);
  EXPECT_FALSE(form->isWindowModified());
  Undo();
  EXPECT_TRUE(form->isWindowModified());
  RedoY();
  EXPECT_FALSE(form->isWindowModified());
}

TEST_F(WindowUndoTest, EachControlAndCommandIsOneNamedStep) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* undo;
    std::function<bool()> changed;  // true while the change shows in the window
  };
  // The functions capture by reference and run later, in the loop, so each acts on the window as
  // the loop has left it.
  const Case cases[] = {
      {"input node", [&] { TypeAndLeave(form->edInput, "2"); }, "&Undo Nodes",
       [&] { return form->edInput->text() == "2"; }},
      {"frequency field", [&] { TypeAndLeave(form->edFrFrom, "100"); }, "&Undo Frequency axis",
       [&] { return Doc().Data().Scales.ScFreq.SBeg == 100; }},
      {"amplitude mode", [&] { form->rbAmLin->click(); }, "&Undo Amplitude axis",
       [&] { return form->rbAmLin->isChecked(); }},
      {"phase limits by hand", [&] { form->cbPhAuto->click(); }, "&Undo Phase axis",
       [&] { return form->edPhFrom->isEnabled(); }},
      {"line style", [&] { form->rbVarSolid->click(); }, "&Undo Lines",
       [&] { return form->rbVarSolid->isChecked(); }},
      {"line width", [&] { TypeAndLeave(form->edLwFix, "1.5"); }, "&Undo Lines",
       [&] { return Doc().Data().Lines.CvFixWidth == 15; }},
      {"colour",
       [&] {
         dialogs.colors = {0x123456};
         form->sbFix[2]->click();
       },
       "&Undo Lines", [&] { return Doc().Data().Lines.CvFixColors[2] == 0x123456; }},
      {"new component",
       [&] {
         // The comma expression assigns the value first and then returns true, the OK of the
         // dialog.
         dialogs.partEdits = {[](TPart& p) { return p.Value = 470, true; }};
         form->btnNew->click();
       },
       "&Undo New R2", [&] { return Doc().Data().Circuit.PartCount == 3; }},
      {"delete",
       [&] {
         Select(1);
         dialogs.confirms = {true};
         form->btnDel->click();
       },
       "&Undo Delete C1", [&] { return Row(1).empty(); }},
      {"variable values",
       [&] {
         Select(0);
         dialogs.varEdits = {[](TVarArr& v) { return v = {2e3, 3.3e3}, true; }};
         form->btnVar->click();
       },
       "&Undo Variable R1", [&] { return Row(0) == "R1, 1.000k (2.000k,3.300k)"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, not a reference: the document's data changes under the test, and the comparison
    // after the undo needs the old content.
    const TCircuitData before = Doc().Data();
    c.change();
    EXPECT_EQ(UndoText(), c.undo);
    EXPECT_TRUE(c.changed());
    EXPECT_TRUE(Doc().DataModified());
    const TCircuitData after = Doc().Data();
    // Some cases leave the focus in a field; the list has no typing to take back, so the key
    // reaches the window.
    form->lvParts->setFocus();
    Undo();
    EXPECT_FALSE(c.changed());
    EXPECT_TRUE(SameCircuitData(Doc().Data(), before));
    EXPECT_FALSE(Doc().DataModified());
    RedoY();
    EXPECT_TRUE(c.changed());
    EXPECT_TRUE(SameCircuitData(Doc().Data(), after));
    // Ends each case at the file's state. Otherwise the R2 added by one case would still fill row
    // 1 after the next one deletes C1, and Row(1) would not be empty.
    Undo();
  }
}

// R1 from 1k to 2.2k, then a tolerance of its own: undo and redo take each step back and
// make it again, and so does the lower panel's choice alone.
TEST_F(WindowUndoTest, AnOwnToleranceAndTheLowerPanelAreStepsOfTheirOwn) {
  Select(0);
  // One answer for each of the two clicks below. Both steps are named "Edit R1", yet they must not
  // merge: one undo takes back the tolerance and keeps 2.2k.
  dialogs.partEdits = {[](TPart& p) { return p.Value = 2.2e3, true; },
                       [](TPart& p) { return p.Tolerance = 5, true; }};
  form->btnEdit->click();
  form->btnEdit->click();
  EXPECT_EQ(Row(0), "R1, 2.200k ±5 %");
  EXPECT_EQ(UndoText(), "&Undo Edit R1");
  Undo();
  EXPECT_EQ(Row(0), "R1, 2.200k");
  // -1 marks a part without a tolerance of its own, and the row then shows none.
  EXPECT_EQ(Doc().Data().Circuit.Parts[1].Tolerance, -1);
  RedoY();
  EXPECT_EQ(Row(0), "R1, 2.200k ±5 %");
  EXPECT_EQ(Doc().Data().Circuit.Parts[1].Value, 2.2e3);
  EXPECT_EQ(Doc().Data().Circuit.Parts[1].Tolerance, 5);

  // Clicks near the left edge, on the button's indicator: Qt ignores clicks beside the indicator
  // and label, so the centre of a wide radio button could miss.
  QTest::mouseClick(form->rbLowDelay, Qt::LeftButton, {},
                    QPoint(6, form->rbLowDelay->height() / 2));
  EXPECT_EQ(UndoText(), "&Undo Lower panel");
  form->lvParts->setFocus();
  Undo();
  EXPECT_TRUE(form->rbLowPhase->isChecked());
  EXPECT_EQ(Doc().Data().Lower, lpPhase);
  RedoY();
  EXPECT_TRUE(form->rbLowDelay->isChecked());
  EXPECT_EQ(Doc().Data().Lower, lpGroupDelay);
}

TEST_F(WindowUndoTest, TypingInAFieldIsTakenBackByTheFieldFirst) {
  TypeAndLeave(form->edDescription, "first");
  form->edDescription->setFocus();
  // End drops any selection and puts the cursor last, so the typing is appended to "first" instead
  // of replacing it.
  QTest::keyClick(form->edDescription, Qt::Key_End);
  QTest::keyClicks(form->edDescription, " second");
  // The field takes back " second" as one piece. The document never had that text, so its
  // description is "first" before and after.
  Undo();  // the field's own typing
  EXPECT_EQ(form->edDescription->text(), "first");
  EXPECT_EQ(Doc().Data().Circuit.Description, "first");
  Undo();  // nothing of its own left: the window's step
  EXPECT_EQ(form->edDescription->text(), "low pass");
  EXPECT_EQ(Doc().Data().Circuit.Description, "low pass");
}

TEST_F(WindowUndoTest, AnUnreadableFieldStaysTypedAndMakesNoStep) {
  // Leaving the field does not store the text, since "x" is no node number. It stays marked as
  // modified, and Show below reads it again and reports it.
  TypeAndLeave(form->edInput, "x");
  EXPECT_FALSE(form->ItemUndo->isEnabled());
  EXPECT_EQ(form->edInput->text(), "x");
  EXPECT_TRUE(form->edInput->isModified());
  form->btnShow->click();
  EXPECT_EQ(dialogs.Texts("error"),
            std::vector<std::string>{
                "Input: type the number of the node the input voltage drives, such as 1."});
  EXPECT_EQ(Doc().Data().Circuit.InNode, 1);
}

TEST_F(WindowUndoTest, NewAndLoadStartAFreshHistory) {
  TypeAndLeave(form->edDescription, "changed");
  ASSERT_TRUE(form->ItemUndo->isEnabled());
  dialogs.confirms = {false};  // not saved
  dialogs.files = {file};
  form->ItemLoadClick();
  EXPECT_EQ(form->edDescription->text(), "low pass");
  EXPECT_FALSE(form->ItemUndo->isEnabled());
  // Makes a new step after the load has emptied the history; without it, the checks after New
  // would pass trivially.
  TypeAndLeave(form->edDescription, "changed");
  dialogs.confirms = {false};
  form->ItemNewClick();
  EXPECT_FALSE(form->ItemUndo->isEnabled());
  EXPECT_FALSE(form->ItemRedo->isEnabled());
}

TEST(WindowUndoGerman, TheEditMenuSpeaksGerman) {
  // Switched before the form is built, so that its menus are made with German texts.
  ASSERT_TRUE(SwitchLanguage("de"));
  test::TDialogDouble dialogs;
  TScopedDialogService use(&dialogs);
  {
    TMainForm form;
    EXPECT_EQ(form.menuBar()->actions()[1]->text(), "&Bearbeiten");
    EXPECT_EQ(form.ItemUndo->text(), QString::fromUtf8("&Rückgängig"));
    EXPECT_EQ(form.ItemRedo->text(), "&Wiederherstellen");
    // Accepts the new component with its proposed values, which is enough to give the step a name.
    dialogs.partEdits = {[](TPart&) { return true; }};
    form.btnNewClick();
    EXPECT_EQ(form.ItemUndo->text(), QString::fromUtf8("&Rückgängig: Neu R1"));
    form.ItemUndoClick();
    EXPECT_EQ(form.ItemRedo->text(), "&Wiederherstellen: Neu R1");
  }
  SwitchLanguage("en");
}

// A step back over a change of the components calculates the restored circuit when a diagram
// was shown; a step of the settings alone keeps the calculation, and nothing is calculated
// while nothing was shown. The items name the step they take.
TEST(HistoryController, AStepToOtherComponentsCalculatesWhatWasShown) {
  SetDecimalSeparator('.');
  TCircuitDocument document;
  TCalculator calculator(document);
  QAction undo, redo;
  THistoryController history(document, calculator, &undo, &redo);
  document.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    return true;
  });
  // Changes R1 as chView, not as chCircuit like the change above, yet a step back over it still
  // has to calculate, because the components differ.
  const auto tune = [&](double r) {
    document.Change("R1", chView,
                    [r](TCircuitData& d) { return d.Circuit.Parts[1].Value = r, true; });
  };
  tune(2e3);
  document.Change("Lines", chView, [](TCircuitData& d) { return d.Lines.CvFixWidth = 5, true; });
  history.UpdateItems();
  EXPECT_EQ(undo.text().toStdString(), "&Undo Lines");
  EXPECT_FALSE(redo.isEnabled());

  // Step(true) undoes and Step(false) redoes. This one takes back the lines and leaves R1 at 2k.
  ASSERT_TRUE(history.Step(true));
  EXPECT_EQ(calculator.CalculationCount(), 0) << "nothing was shown";
  test::RecordingReporter reporter;
  ASSERT_TRUE(calculator.Calculate(reporter));
  // Kept to compare by pointer: the same pointer later means the calculation was kept, another one
  // that a new calculation was made.
  const TCalculationPtr shown = calculator.Current();
  ASSERT_TRUE(history.Step(false));  // the lines again: the calculation stays
  EXPECT_EQ(calculator.Current(), shown);
  // Two steps back: the first undoes the line width again, the second is the one that reaches the
  // other components.
  ASSERT_TRUE(history.Step(true));
  ASSERT_TRUE(history.Step(true));  // R1 back to 1k: calculated at once
  ASSERT_TRUE(calculator.Calculated());
  EXPECT_NE(calculator.Current(), shown);
  EXPECT_EQ(calculator.Current()->Circuit.Parts[1].Value, 1e3);
  history.UpdateItems();
  EXPECT_EQ(redo.text().toStdString(), "&Redo R1");
  EXPECT_TRUE(redo.isEnabled());
  SetDecimalSeparator(0);
}

TEST(HistoryController, AFieldWithTypingOfItsOwnKeepsItsKeys) {
  QLineEdit field;
  QWidget other;
  // Qt sends ShortcutOverride to the focused widget before it looks for a shortcut; KeyForWindow
  // tells from it whether the window may have the key.
  const QKeyEvent undo(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
  const QKeyEvent redoY(QEvent::ShortcutOverride, Qt::Key_Y, Qt::ControlModifier);
  const QKeyEvent plain(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(THistoryController::KeyForWindow(&field, &undo)) << "nothing typed yet";
  QTest::keyClicks(&field, "ab");
  EXPECT_FALSE(THistoryController::KeyForWindow(&field, &undo));
  EXPECT_TRUE(THistoryController::KeyForWindow(&field, &redoY)) << "nothing to make again";
  EXPECT_TRUE(THistoryController::KeyForWindow(&other, &undo));
  // Ctrl+A is neither undo nor redo, so it is left alone even on a widget that has nothing to take
  // back.
  EXPECT_FALSE(THistoryController::KeyForWindow(&other, &plain));
  // A read-only line edit offers no undo, although "ab" was typed, so the key belongs to the
  // window again.
  field.setReadOnly(true);
  EXPECT_TRUE(THistoryController::KeyForWindow(&field, &undo));
}

}  // namespace
}  // namespace tlm
