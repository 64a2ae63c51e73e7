// The component list and the component commands (TPartsController): through the window's
// buttons and dialogs, and the controller over a list of its own.
#include "ui/parts_controller.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "ui/dialog_double.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using test::MakePart;
using MainFormTest = test::WindowTest;

// The components are entered as C1, R1, OP1, R2, but the rows are grouped by kind: resistors, then
// the capacitor, then the amplifier.
TEST_F(MainFormTest, ComponentListRowsByKindWithVariableValues) {
  const auto show = [&](char sep) {
    SetDecimalSeparator(sep);
    form->Document().Change("Circuit", chCircuit, [](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptC, 2, 0, 0, 100e-9}, {ptR, 1, 2, 0, 4.7e3}}, 1, {2});
      TPart op = MakePart(ptOP, 3, 2, 4, 1e5);
      op.Desc = "Stage A";
      AddPart(d.Circuit, op);
      AddPart(d.Circuit, MakePart(ptR, 4, 0, 0, 1e3));
      // The index counts places in the circuit from 1, not rows: R1 was entered second, though it
      // is the first row.
      d.Circuit.VarNdx = 2;
      d.Circuit.VarValues = {1e3, 2.2e3, 10e3};
      return true;
    });
    form->ShowParts();
    return Rows();
  };
  EXPECT_EQ(show('.'), (std::vector<std::string>{"R1, 4.700k (1.000k,2.200k,10.00k), 1 - 2",
                                                 "R2, 1.000k, 4 - 0", "C1, 0.1000µ, 2 - 0",
                                                 "OP1, 100.0k, Stage A, 3 | 2 -> 4"}));
  // With a decimal comma the variable values are parted by semicolons, since a comma would run
  // into the numbers.
  EXPECT_EQ(show(',')[0], "R1, 4,700k (1,000k; 2,200k; 10,00k), 1 - 2");
  // The operational amplifier cannot be made variable, whatever has the focus.
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(3));
  EXPECT_FALSE(form->btnVar->isEnabled());
}

TEST_F(MainFormTest, DeleteAsksAndKeepsTheVariableValuesOnTheirComponent) {
  form->Document().Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = MakeCircuit({{ptC, 2, 0, 0, 1e-7}, {ptR, 1, 2, 0, 1e3}}, 1, {2});
    d.Circuit.VarNdx = 2;
    d.Circuit.VarValues = {2e3};
    return true;
  });
  form->ShowParts();
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(1));  // C1, place 1
  // Answers are used in order: the first click is refused and must leave both components, the
  // second removes C1.
  dialogs.confirms = {false, true};
  form->btnDel->click();
  EXPECT_EQ(Doc().Data().Circuit.PartCount, 2);
  form->btnDel->click();
  EXPECT_EQ(dialogs.Texts("confirm"),
            (std::vector<std::string>{"Remove C1 from circuit?", "Remove C1 from circuit?"}));
  // Removing C1 from place 1 moves R1 from place 2 to 1. The variable index has to move along, or
  // R1 would lose its 2.000k.
  EXPECT_EQ(Rows(), std::vector<std::string>{"R1, 1.000k (2.000k), 1 - 2"});
  EXPECT_TRUE(Doc().DataModified());
}

// The component commands through the editor and the variable values dialog.
class ComponentCommandsTest : public MainFormTest {
 protected:
  // The base class comes first because it provides the form. R1 is renumbered to 5 so that the
  // next number, 6, cannot be mistaken for a count of resistors. Clearing the modified flag last
  // means a test sees only changes made by its own command.
  void SetUp() override {
    MainFormTest::SetUp();
    form->Document().Change("Circuit", chCircuit, [](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
      d.Circuit.Parts[1].Nr = 5;  // R5
      d.Circuit.VarNdx = 1;
      d.Circuit.VarValues = {2e3, 3e3};
      return true;
    });
    form->ShowParts();
    form->ClearModified();
  }
  // Takes a row of the list from 0, in the order shown: here row 0 is R5 and row 1 is C1.
  void Select(int row) { form->lvParts->setCurrentItem(form->lvParts->topLevelItem(row)); }
};

TEST_F(ComponentCommandsTest, NewTakesTheNextNumberOfItsKindAndCancelAddsNothing) {
  form->btnNew->click();  // cancelled
  EXPECT_EQ(Doc().Data().Circuit.PartCount, 2);
  EXPECT_FALSE(Doc().DataModified());
  dialogs.partEdits = {[](TPart& p) {
    p.Typ = ptR;
    // This number does not survive: the new resistor becomes R6, one above the highest resistor,
    // whatever C1 is numbered.
    p.Nr = 1;
    p.KnP = 2;
    p.KnN = 0;
    p.Value = 470;
    return true;
  }};
  form->btnNew->click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"R5, 1.000k (2.000k,3.000k), 1 - 2",
                                              "R6, 470.0, 2 - 0", "C1, 0.1000µ, 2 - 0"}));
  EXPECT_TRUE(Doc().DataModified());
}

TEST_F(ComponentCommandsTest, NewRefusesTheFiftyFirstComponent) {
  form->Document().Change("Full", chCircuit, [](TCircuitData& d) {
    // AddPart returns false once the circuit is full, which ends the loop; the body has nothing to
    // do.
    while (AddPart(d.Circuit, MakePart(ptR, 1, 0, 0, 1e3))) {
    }
    return true;
  });
  form->btnNew->click();
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"Max. number of components: 50"});
  // The limit is checked before the editor opens, so nobody fills in a component that cannot be
  // added.
  EXPECT_TRUE(dialogs.Texts("part").empty());
  EXPECT_EQ(Doc().Data().Circuit.PartCount, MaxParts);
}

TEST_F(ComponentCommandsTest, EditStoresAndCalculatesAndAskedNoLeavesTheCircuit) {
  Select(1);  // C1
  dialogs.partEdits = {[](TPart& p) {
    p.Value = 1e-6;
    return true;
  }};
  form->btnEdit->click();
  EXPECT_EQ(Rows()[1], "C1, 1.000µ, 2 - 0");
  // No separate command is given: storing the edit also calculates.
  EXPECT_TRUE(form->Calculator().Calculated());
  // A change of kind of the variable R5 asks before its values go; No keeps all.
  Select(0);
  // No answer is queued for the question this raises, and the dialog double then replies No.
  dialogs.partEdits = {[](TPart& p) {
    p.Typ = ptL;
    return true;
  }};
  // Emits the list's signal directly, which takes the path of a double click without needing mouse
  // coordinates.
  form->lvParts->itemDoubleClicked(form->lvParts->topLevelItem(0), 0);
  ASSERT_EQ(dialogs.Texts("confirm").size(), 1u);
  EXPECT_EQ(Doc().Data().Circuit.Parts[1].Typ, ptR);
  EXPECT_EQ(Doc().Data().Circuit.VarValues.size(), 2u);
}

TEST_F(ComponentCommandsTest, VariableValuesReplaceOrAnEmptyListRemovesThem) {
  Select(1);  // C1 takes the values from R5
  // The dialog opens empty for C1, as the existing values belong to R5. Only one component can be
  // variable, so accepting a list here takes them from R5.
  dialogs.varEdits = {[](TVarArr& v) {
    EXPECT_TRUE(v.empty());
    v = {2e-7};
    return true;
  }};
  form->btnVar->click();
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"R5, 1.000k, 1 - 2", "C1, 0.1000µ (0.2000µ), 2 - 0"}));
  Select(0);
  // R5 is selected although C1 holds the values by now. Accepting an empty list removes them all
  // the same.
  dialogs.varEdits = {[](TVarArr& v) {
    v.clear();
    return true;
  }};
  form->btnVar->click();
  EXPECT_TRUE(Doc().Data().Circuit.VarValues.empty());
  EXPECT_EQ(Rows()[1], "C1, 0.1000µ, 2 - 0");
}

TEST_F(ComponentCommandsTest, DeletingTheVariableComponentLeavesNone) {
  Select(0);  // R5, the variable one
  dialogs.confirms = {true};
  form->btnDel->click();
  // C1 moves up to place 1, which the variable index pointed to. Its row without brackets shows
  // that it did not inherit R5's values.
  EXPECT_EQ(Rows(), std::vector<std::string>{"C1, 0.1000µ, 2 - 0"});
  EXPECT_TRUE(Doc().Data().Circuit.VarValues.empty());
}

// The controller over a list of its own: a value stepped in place keeps the selection, and the
// buttons follow the row.
TEST(PartsController, ARowShownAnewKeepsTheSelectionAndTheButtonsFollowIt) {
  SetDecimalSeparator('.');
  // The panel owns the widgets made below and deletes them. Being declared before the controller,
  // it also outlives it.
  QWidget panel;
  auto* list = new QTreeWidget(&panel);
  list->setColumnCount(3);
  auto* edit = new QPushButton(&panel);
  auto* del = new QPushButton(&panel);
  auto* var = new QPushButton(&panel);
  TCircuitDocument document;
  TPartsController parts(document, {list, edit, del, var});
  document.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit =
        MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptOP, 3, 2, 4, 1e5}, {ptC, 2, 0, 0, 1e-7}}, 1, {4});
    return true;
  });
  parts.Show();
  // Selected gives the place in the circuit, counted from 1. Showing the list has already chosen
  // the first row.
  EXPECT_EQ(parts.Selected(), 1);
  EXPECT_TRUE(var->isEnabled());
  list->setCurrentItem(list->topLevelItem(2));  // OP1, place 2
  parts.UpdateButtons();
  EXPECT_EQ(parts.Selected(), 2);
  EXPECT_FALSE(var->isEnabled()) << "an amplifier cannot be variable";
  EXPECT_TRUE(edit->isEnabled());
  // The comma operator assigns the value first and then returns true.
  document.Change("Tune", chView,
                  [](TCircuitData& d) { return d.Circuit.Parts[1].Value = 2.2e3, true; });
  // Refreshes the row of place 1 while place 2 is selected, so a jump of the selection would be
  // noticed.
  parts.ShowRow(1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "2.200k");
  EXPECT_EQ(parts.Selected(), 2) << "the selection stays";
  // In Qt this removes the selection but keeps the current item, so the buttons have to go by what
  // is selected.
  list->clearSelection();
  parts.UpdateButtons();
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(del->isEnabled());
  // The separator is a setting outside the controller, so the point chosen at the start is not
  // left for later tests.
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
