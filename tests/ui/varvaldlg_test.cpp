/*
 * Exercises the dialog that edits a component's list of variable values, including the dialogs it
 * opens in turn. Run registers the steps and calls Execute; the steps click through the open
 * dialog and copy out what the checks afterwards need. Inputs answers the text prompts from a
 * prepared list, while standard values go through a nested TValueDialog that the fixture owns.
 * While the dialog is open the entries keep the order in which they were given or added; accepting
 * returns them in ascending order, and cancelling leaves the caller's list as it was.
 */
#include "ui/varvaldlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "component_dialogs.h"
#include "ui/inputstring.h"
#include "ui/valuedlg.h"

namespace tlm {
namespace {

using test::MessageLog;
using test::WhenDialogOpens;

// Returns the texts in display order, which is not sorted, so tests can tell it apart from the
// ascending result.
QStringList Entries(const TVarValueDialog* d) {
  QStringList texts;
  for (int i = 0; i < d->lbValues->count(); ++i) texts << d->lbValues->item(i)->text();
  return texts;
}

// Typ stays at NewPart's default, and the tests count on that being a resistor: they expect the
// name R1 and the unit Ohm.
TPart Resistor(double value) {
  TPart r = NewPart();
  r.Nr = 1;
  r.Value = value;
  return r;
}

// Answers each input dialog with the next text (nullptr: Cancel) and records its requests.
struct Inputs {
  // The hook's function captures this, so an Inputs object has to stay where it was built and must
  // not be copied or moved.
  explicit Inputs(std::vector<const char*> answers)
      : hook([this, answers = std::move(answers)](const TInputTextRequest& r, std::string& text) {
          requests.push_back(r);
          // Recorded before text is overwritten, as this is the only moment the dialog's initial
          // text can be seen.
          given.push_back(text);
          // The request was already pushed, so size() - 1 is the index of its answer. With at(),
          // one prompt more than the test prepared throws instead of reading past the list.
          const char* a = answers.at(requests.size() - 1);
          if (!a) return false;
          text = a;
          return true;
        }) {}
  std::vector<TInputTextRequest> requests;
  std::vector<std::string> given;  // the text each dialog started with
  // Declared last, so both vectors exist before the hook can be called and are destroyed only
  // after it is gone.
  TScopedInputTextHook hook;
};

class VarValueDialog : public test::PointSeparator {
 protected:
  bool Run(const TPart& part, TVarArr& values, std::function<void(TVarValueDialog*)> steps) {
    WhenDialogOpens<TVarValueDialog>(std::move(steps));
    return dlg.Execute(part, values);
  }
  // Must stay above dlg, which is given its address: members are constructed in declaration order
  // and destroyed in reverse.
  TValueDialog valueDialog;
  TVarValueDialog dlg{&valueDialog};
};

TEST_F(VarValueDialog, ShowsTheComponentAndReturnsTheValuesInAscendingOrder) {
  TVarArr values{10000, 1000, 2200, 1234.7};
  QString title, name, fixed, units, allUnits;
  QStringList shown;
  ASSERT_TRUE(Run(Resistor(4700), values, [&](TVarValueDialog* d) {
    title = d->windowTitle();
    name = d->edName->text();
    fixed = d->edValue->text();
    units = d->lbUnits->text();
    allUnits = d->laAllUnits->text();
    shown = Entries(d);
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_EQ(title, "Variable values - Resistor");
  EXPECT_EQ(name, "R1");
  EXPECT_EQ(fixed, "4.700k");
  EXPECT_EQ(units, "Ohm");
  EXPECT_EQ(allUnits, "All values in Ohm");
  EXPECT_EQ(shown, QStringList({"10.00k", "1.000k", "2.200k", "1.235k"}));
  // Each value comes back as its own double, not as the four digits shown.
  EXPECT_EQ(values, (TVarArr{1000, 1234.7, 2200, 10000}));
}

TEST_F(VarValueDialog, AddCustomValue) {
  // One answer per click on Add. The first three give two entries of 1000 and a refusal of "2x2";
  // of the other seven only "2.2 k Ohm" and "4.7u" add something.
  Inputs inputs({"1k", "1 k", "2x2", "2.2 k Ohm", "", "   ", nullptr, "0", "-1k", "4.7u"});
  MessageLog log;
  TVarArr values;
  QStringList afterRefused, shown;
  QString selected;
  TPart c = Resistor(1);
  ASSERT_TRUE(Run(c, values, [&](TVarValueDialog* d) {
    for (int i = 0; i < 3; ++i) QTest::mouseClick(d->btnAdd, Qt::LeftButton);
    afterRefused = Entries(d);
    for (int i = 0; i < 7; ++i) QTest::mouseClick(d->btnAdd, Qt::LeftButton);
    shown = Entries(d);
    selected = d->lbValues->currentItem()->text();
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  }));
  EXPECT_EQ(afterRefused, QStringList({"1.000k", "1.000k"}));
  // Empty input, 0 and negative values are refused by the component's name, Cancel adds
  // nothing; "u" is taken as micro.
  EXPECT_EQ(shown, QStringList({"1.000k", "1.000k", "2.200k", QString::fromUtf8("4.700\u00B5")}));
  // The entry added last becomes the current one.
  EXPECT_EQ(selected, QString::fromUtf8("4.700\u00B5"));
  const std::string examples = "4.7k, 4k7 or 220 \u03A9.";
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{
                "R1: cannot read this as a value; type one such as " + examples,
                "R1: type a value, such as " + examples, "R1: type a value, such as " + examples,
                "R1: must be above 0; type a value such as " + examples,
                "R1: must be above 0; type a value such as " + examples}));
  // Ten clicks, ten prompts: refused text is reported but does not make the prompt come back by
  // itself.
  ASSERT_EQ(inputs.requests.size(), 10u);
  EXPECT_EQ(inputs.requests[0].title, "Add value for R1");
  EXPECT_EQ(inputs.requests[0].description, "R1");
  EXPECT_EQ(inputs.requests[0].suffix, "");
  EXPECT_EQ(inputs.given[0], "");
  // Duplicates are kept, so both 1000 entries return, and sorting moves the 4.7e-6 that was added
  // last to the front.
  EXPECT_EQ(values, (TVarArr{4.7e-6, 1000, 1000, 2200}));
}

TEST_F(VarValueDialog, ReplaceSelectedValue) {
  // The answers are used up by the three clicks on Edit that follow a selection. The click made
  // while the button is disabled must not consume one, or each later answer would land on the
  // wrong step.
  Inputs inputs({"1.235k", "3.3k", "x"});
  MessageLog log;
  TVarArr values{1234.7, 500};
  QStringList shown;
  ASSERT_TRUE(Run(Resistor(1), values, [&](TVarValueDialog* d) {
    EXPECT_FALSE(d->btnEdit->isEnabled());
    QTest::mouseClick(d->btnEdit, Qt::LeftButton);  // nothing selected: nothing asked
    test::ClickRow(d->lbValues, 0);
    // The prompt starts with the rounded 1.235k and gets the same text back. The entry must then
    // remain 1234.7 instead of becoming 1235, which the final comparison shows.
    QTest::mouseClick(d->btnEdit, Qt::LeftButton);  // confirmed unchanged: kept as it was
    QTest::keyClick(d->lbValues, Qt::Key_Down);
    QTest::mouseClick(d->btnEdit, Qt::LeftButton);
    QTest::mouseClick(d->btnEdit, Qt::LeftButton);  // unreadable: reported, unchanged
    shown = Entries(d);
    QTest::keyClick(d, Qt::Key_Return);
  }));
  ASSERT_EQ(inputs.requests.size(), 3u);
  EXPECT_EQ(inputs.requests[0].title, "Edit value for R1");
  EXPECT_EQ(inputs.requests[0].suffix, "Ohm");
  EXPECT_EQ(inputs.given[0], "1.235k");
  EXPECT_EQ(shown, QStringList({"1.235k", "3.300k"}));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"R1: cannot read this as a value; type one such "
                                                  "as 4.7k, 4k7 or 220 \u03A9."});
  EXPECT_EQ(values, (TVarArr{1234.7, 3300}));
}

TEST_F(VarValueDialog, DeleteKeepsASelectionAtTheSamePlace) {
  TVarArr values{1, 2, 3};
  QString afterLast, afterFirst;
  int afterOnly = 0;
  ASSERT_TRUE(Run(Resistor(1), values, [&](TVarValueDialog* d) {
    // Deleting the last row, 3, moves the selection up to 2. Home then selects 1, and deleting it
    // leaves 2 selected again, this time as the entry that moved up into row 0.
    test::ClickRow(d->lbValues, 2);
    QTest::mouseClick(d->btnDelete, Qt::LeftButton);
    afterLast = d->lbValues->currentItem()->text();
    QTest::keyClick(d->lbValues, Qt::Key_Home);
    QTest::mouseClick(d->btnDelete, Qt::LeftButton);
    afterFirst = d->lbValues->currentItem()->text();
    QTest::mouseClick(d->btnDelete, Qt::LeftButton);
    // Counts the selected items because the list is empty by now and there is no current item
    // whose text could be read.
    afterOnly = d->lbValues->selectedItems().size();
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_EQ(afterLast, "2.000");
  EXPECT_EQ(afterFirst, "2.000");
  EXPECT_EQ(afterOnly, 0);
  EXPECT_TRUE(values.empty());
}

TEST_F(VarValueDialog, DeleteAllAndCancel) {
  TVarArr values{1, 2, 3};
  ASSERT_TRUE(Run(Resistor(1), values, [&](TVarValueDialog* d) {
    QTest::mouseClick(d->btnDelAll, Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_TRUE(values.empty());

  values = {1, 2, 3};
  // The second run both adds and deletes before Escape, so the unchanged list shows that neither
  // kind of edit reaches the caller without acceptance.
  Inputs inputs({"4"});
  EXPECT_FALSE(Run(Resistor(1), values, [&](TVarValueDialog* d) {
    QTest::mouseClick(d->btnAdd, Qt::LeftButton);
    QTest::mouseClick(d->btnDelAll, Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_Escape);
  }));
  EXPECT_EQ(values, (TVarArr{1, 2, 3}));
}

TEST_F(VarValueDialog, StandardValuesThroughTheSeriesDialog) {
  TVarArr values{3.3e-9};
  QString addCaption, useCaption, useField;
  TPart cap = NewPart();
  cap.Typ = ptC;
  cap.Nr = 2;
  cap.Value = 1e-9;
  ASSERT_TRUE(Run(cap, values, [&](TVarValueDialog* d) {
    // No entry selected: Use standard value adds one, starting from the component's value.
    WhenDialogOpens<TValueDialog>([&](TValueDialog* v) {
      addCaption = v->windowTitle();
      QTest::keyClick(v, Qt::Key_Return);
    });
    // The click opens the nested dialog, so its callback has to be registered beforehand, and
    // again ahead of the second click.
    QTest::mouseClick(d->btnEditValue, Qt::LeftButton);
    // Now 1n is selected: replace it by the next E6 value.
    WhenDialogOpens<TValueDialog>([&](TValueDialog* v) {
      useCaption = v->windowTitle();
      // The capacitor list is E6, where the entry after 1.0 is 1.5, so 1n becomes 1.5n and sorts
      // before the existing 3.3n.
      QTest::keyClick(v->lbSeries, Qt::Key_Down);
      useField = v->edValue->text();
      QTest::keyClick(v, Qt::Key_Return);
    });
    QTest::mouseClick(d->btnEditValue, Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_EQ(addCaption, "Add standard value for C2");
  EXPECT_EQ(useCaption, "Select standard value for C2");
  EXPECT_EQ(useField, "1.5n");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(values[0], 1.5e-9);
  EXPECT_DOUBLE_EQ(values[1], 3.3e-9);
}

TEST_F(VarValueDialog, MoreThanNineteenValuesAreRefusedAtOk) {
  // Starts exactly at the limit of 19, which is still accepted. Adding 1k makes 20 and OK is
  // refused; since the new entry is the selected one, a single Delete removes it and the 19 values
  // of 100 pass.
  TVarArr values(MaxVarValues, 100.0);
  Inputs inputs({"1k"});
  MessageLog log;
  bool stillOpen = false;
  ASSERT_TRUE(Run(Resistor(1), values, [&](TVarValueDialog* d) {
    QTest::mouseClick(d->btnAdd, Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_Return);
    stillOpen = d->isVisible();
    QTest::mouseClick(d->btnDelete, Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"At most 19 variable values are possible."});
  EXPECT_EQ(log.shown[0].title, "Error");
  EXPECT_EQ(values, TVarArr(MaxVarValues, 100.0));
}

TEST_F(VarValueDialog, NeverOpensForAnAmplifier) {
  TPart op = NewPart();
  op.Typ = ptOP;
  TVarArr values{1, 2};
  // Calls Execute directly, without registering steps: it has to return false before any dialog
  // opens, as nothing here would close one.
  EXPECT_FALSE(dlg.Execute(op, values));
  EXPECT_EQ(values, (TVarArr{1, 2}));
}

}  // namespace
}  // namespace tlm
