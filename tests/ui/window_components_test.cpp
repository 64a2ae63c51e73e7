// The component commands from the keyboard and what follows them: the "Components" menu and
// its keys, the rows the list selects, the calculation at once with the curves from before
// beneath.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "env/translate.h"
#include "ui/dialog_double.h"
#include "ui/tuning_controller.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

class WindowComponentsTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->StartWith(WriteLowPass("a.nwd"));  // R1 1-2, C1 2-0
    form->lvParts->setFocus();
  }
  // The name in the selected row.
  std::string SelectedName() const {
    const QList<QTreeWidgetItem*> rows = form->lvParts->selectedItems();
    return rows.isEmpty() ? std::string() : rows.front()->text(0).toStdString();
  }
  void Select(const char* name) {
    for (int i = 0; i < form->lvParts->topLevelItemCount(); ++i)
      if (form->lvParts->topLevelItem(i)->text(0) == name)
        form->lvParts->setCurrentItem(form->lvParts->topLevelItem(i));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QApplication::processEvents();
  }
  std::uint64_t Serial() const {
    return form->Calculator().Current() ? form->Calculator().Current()->Serial : 0;
  }
};

TEST_F(WindowComponentsTest, TheComponentsMenuHoldsTheCommandsWithTheirKeys) {
  const auto* menu = form->menuBar()->findChild<QMenu*>("miComponents");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "C&omponents");
  std::vector<std::string> items;  // the first four; more commands follow them
  for (const QAction* a : menu->actions().mid(0, 4))
    items.push_back(a->text().toStdString() + " " + a->shortcut().toString().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"&New .. Ins", "&Edit .. Return", "&Delete Del",
                                             "&Variable .. F6"}));
  // Delete on a row asks; Enter on a row edits; Ins adds, F6 makes variable.
  Select("C1");
  dialogs.confirms = {false};
  Key(Qt::Key_Delete);
  EXPECT_EQ(dialogs.Texts("confirm"), std::vector<std::string>{"Remove C1 from circuit?"});
  Key(Qt::Key_Return);
  EXPECT_EQ(dialogs.Texts("part"), std::vector<std::string>{"C1"}) << "Enter edits the row";
  Key(Qt::Key_F6);
  EXPECT_EQ(dialogs.Texts("var"), std::vector<std::string>{"C1"});
  Key(Qt::Key_Insert);
  EXPECT_EQ(dialogs.Texts("part").size(), 2u);
  // Enter in a field still shows the diagram, Del there deletes text.
  dialogs.shown.clear();
  form->edDescription->setFocus();
  QTest::keyClick(form->edDescription, Qt::Key_Home);
  Key(Qt::Key_Delete);
  EXPECT_EQ(form->edDescription->text(), "ow pass");
  Key(Qt::Key_Return);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(Rows().size(), 2u);
}

// A new component is proposed with the number it will get and from the highest node to 0.
TEST_F(WindowComponentsTest, ANewComponentIsProposedWithItsNumberAndSensiblePins) {
  TPart proposed;
  dialogs.partEdits = {[&](TPart& p) {
    proposed = p;
    return true;
  }};
  Key(Qt::Key_Insert);
  EXPECT_EQ(proposed.Typ, ptR);
  EXPECT_EQ(proposed.Nr, 2);
  EXPECT_EQ(proposed.KnP, 2);
  EXPECT_EQ(proposed.KnN, 0);
  EXPECT_EQ(SelectedName(), "R2") << "the new component is selected";
}

// After New, Edit, Delete and Variable the circuit is calculated at once; the curves of
// before stay faintly beneath until the next change. The selection stays on the component
// acted on, also after Undo.
TEST_F(WindowComponentsTest, CommandsCalculateAtOnceAndKeepTheSelectionOnTheirComponent) {
  const auto check = [&](const char* command, const char* selected) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(form->Calculator().Calculated());
    EXPECT_TRUE(form->Tuning().HasGhost());
    EXPECT_EQ(SelectedName(), selected);
  };
  std::uint64_t serial = Serial();
  dialogs.partEdits = {[](TPart& p) {
    p.Typ = ptC;
    p.KnP = 2;
    p.KnN = 0;
    p.Value = 1e-9;
    return true;
  }};
  Key(Qt::Key_Insert);
  check("New", "C2");
  EXPECT_GT(Serial(), serial);

  Select("C1");
  dialogs.varEdits = {[](TVarArr& v) {
    v = {22e-9, 47e-9};
    return true;
  }};
  serial = Serial();
  Key(Qt::Key_F6);
  check("Variable", "C1");
  EXPECT_GT(Serial(), serial);
  EXPECT_EQ(form->Calculator().Current()->Circuit.VarCount, 2);

  Select("R1");
  dialogs.partEdits = {[](TPart& p) {
    p.Value = 2.2e3;
    return true;
  }};
  Key(Qt::Key_Return);
  check("Edit", "R1");

  Select("C2");
  dialogs.confirms = {true};
  serial = Serial();
  Key(Qt::Key_Delete);
  check("Delete", "C1");
  EXPECT_GT(Serial(), serial);

  // Undo takes the deletion back; the selection stays on C1, and the next change ends the
  // faint curves.
  QTest::keyClick(form->lvParts, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().Data().Circuit.PartCount, 3);
  EXPECT_EQ(SelectedName(), "C1");
  EXPECT_FALSE(form->Tuning().HasGhost());
}

// A circuit being built cannot always be calculated yet: the status bar says why, no box.
TEST_F(WindowComponentsTest, ACommandWhoseCircuitCannotBeCalculatedSaysWhyInTheStatusBar) {
  Select("C1");
  dialogs.confirms = {true, true};
  Key(Qt::Key_Delete);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(dialogs.Texts("error").empty());
  EXPECT_FALSE(form->Calculator().Calculated());
  EXPECT_EQ(form->statusBar()->currentMessage().toStdString(),
            "Not calculated: The circuit has no components.");
  // The next change makes it old news.
  Type(form->edDescription, "x");
  QTest::keyClick(form->edDescription, Qt::Key_Tab);
  EXPECT_EQ(form->statusBar()->currentMessage(), "");
}

// The reference node is shown as the read-only field it is, and says what it is.
TEST_F(WindowComponentsTest, TheReferenceFieldIsReadOnlyAndSaysWhatItIs) {
  EXPECT_TRUE(form->edRef->isReadOnly());
  EXPECT_FALSE(form->edRef->hasFrame());
  EXPECT_NE(form->edRef->toolTip().indexOf("always node 0"), -1);
  // Every field of the window tells its range and an example.
  for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
    if (!field->isVisibleTo(form.get()) || field->objectName().isEmpty()) continue;
    EXPECT_FALSE(field->toolTip().isEmpty()) << field->objectName().toStdString();
  }
}

// Alt and a letter reach each menu of the bar, and a letter each item of an open menu: no
// letter is taken twice, in English and German.
class MenuKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuKeys, EveryMenuAndItemHasALetterOfItsOwn) {
  if (std::string(GetParam()) != "en") {
    ASSERT_TRUE(SwitchLanguage(GetParam()));
  }
  test::TDialogDouble dialogs;
  TScopedDialogService use(&dialogs);
  std::vector<std::string> twice;
  {
    TMainForm form;
    const auto check = [&](const QList<QAction*>& actions, const QString& where) {
      std::map<QChar, QString> seen;
      for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString text = a->text();
        const int at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size()) continue;
        const QChar letter = text[at + 1].toLower();
        if (seen.count(letter))
          twice.push_back((where + ": " + seen[letter] + " / " + text).toStdString());
        seen[letter] = text;
      }
    };
    check(form.menuBar()->actions(), "menu bar");
    for (const QAction* a : form.menuBar()->actions())
      if (a->menu() != nullptr) check(a->menu()->actions(), a->text());
  }
  SwitchLanguage("en");
  EXPECT_EQ(twice, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuKeys, ::testing::Values("en", "de"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace tlm
