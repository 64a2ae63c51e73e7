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

class MainFormTest : public test::WindowTest {
 protected:
  // A low pass R1 1k, C1 100n with output 2, written to `name`.
  std::string WriteLowPass(const char* name) {
    TCircuitData data;
    data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    data.Circuit.Description = "low pass";
    std::string message;
    EXPECT_TRUE(SaveCircuit(File(name), data, message)) << message;
    return File(name);
  }
  void Type(QLineEdit* field, const char* text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }
  // A click on the box itself, not beside its caption.
  static void Tick(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < form->lvParts->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = form->lvParts->topLevelItem(i);
      rows.push_back((row->text(0) + ", " + row->text(1) + ", " + row->text(2)).toStdString());
    }
    return rows;
  }
};

TEST_F(MainFormTest, ComponentListRowsByKindWithVariableValues) {
  const auto show = [&](char sep) {
    SetDecimalSeparator(sep);
    form->Document().Change("Circuit", chCircuit, [](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptC, 2, 0, 0, 100e-9}, {ptR, 1, 2, 0, 4.7e3}}, 1, {2});
      TPart op = MakePart(ptOP, 3, 2, 4, 1e5);
      op.Desc = "Stage A";
      AddPart(d.Circuit, op);
      AddPart(d.Circuit, MakePart(ptR, 4, 0, 0, 1e3));
      d.Circuit.VarNdx = 2;
      d.Circuit.VarValues = {1e3, 2.2e3, 10e3};
      return true;
    });
    form->ShowParts();
    return Rows();
  };
  EXPECT_EQ(show('.'), (std::vector<std::string>{"R1, 4.700k (1.000k,2.200k,10.00k), 1 - 2",
                                                 "R2, 1.000k, 4 - 0", "C1, 0.1000µ, 2 - 0",
                                                 "OP1, Stage A, 3 | 2 -> 4"}));
  EXPECT_EQ(show(',')[0], "R1, 4,700k (1,000k; 2,200k; 10,00k), 1 - 2");
  // The operational amplifier cannot be made variable, whatever has the focus.
  form->lvParts->setCurrentItem(form->lvParts->topLevelItem(3));
  EXPECT_FALSE(form->btnVar->isEnabled());
}

TEST_F(MainFormTest, BadNodeFieldsStopShowWithTheFocusInTheField) {
  form->StartWith(WriteLowPass("a.nwd"));
  ASSERT_TRUE(form->Calculator().Calculated());
  for (const char* outputs : {"2,x", "2,2,2,2,2"}) {
    dialogs.shown.clear();
    Type(form->edOutputs, outputs);
    QTest::keyClick(form->edOutputs, Qt::Key_Return);
    EXPECT_EQ(dialogs.Texts("error"), (std::vector<std::string>{"Error in value specification!",
                                                                "Error during data processing!"}))
        << outputs;
    EXPECT_EQ(QApplication::focusWidget(), form->edOutputs) << outputs;
    EXPECT_EQ(form->edOutputs->text().toStdString(), outputs) << "Enter typed nothing";
    EXPECT_FALSE(form->Calculator().Calculated());
  }
}

TEST_F(MainFormTest, AxisFieldsReadPrefixesEmptyAsZeroAndFollowTheirBox) {
  Type(form->edFrFrom, "10k");
  Type(form->edFrTo, "");
  EXPECT_TRUE(form->ReadControls());
  EXPECT_EQ(Doc().Data().Scales.ScFreq.SBeg, 10000);
  EXPECT_EQ(Doc().Data().Scales.ScFreq.SEnd, 0);
  // Each box of automatic limits unlocks its own two fields only, on either page.
  struct {
    QWidget* page;
    QCheckBox* box;
    QLineEdit* from;
    QLineEdit* to;
  } const axes[] = {{form->tsFreq, form->cbAmAuto, form->edAmFrom, form->edAmTo},
                    {form->tsFreq, form->cbPhAuto, form->edPhFrom, form->edPhTo},
                    {form->tsOk, form->cbRtAuto, form->edRtFrom, form->edRtTo},
                    {form->tsOk, form->cbItAuto, form->edItFrom, form->edItTo}};
  for (const auto& a : axes) {
    const std::string name = a.box->objectName().toStdString();
    form->pcDiagram->setCurrentWidget(a.page);
    form->ClearModified();
    EXPECT_FALSE(a.from->isEnabled()) << name;
    Tick(a.box);
    for (const auto& other : axes) {
      EXPECT_EQ(other.from->isEnabled(), &other == &a) << name;
      EXPECT_EQ(other.to->isEnabled(), &other == &a) << name;
    }
    EXPECT_TRUE(Doc().DataModified()) << name;
    Tick(a.box);
    EXPECT_FALSE(a.to->isEnabled()) << name;
  }
}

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
    dialogs.confirms = {true};
    c.command();
    ASSERT_FALSE(dialogs.shown.empty()) << c.name;
    EXPECT_EQ(dialogs.shown[0].text, "Save circuit?") << c.name;
    EXPECT_EQ(dialogs.Texts("open").size(), 0u) << c.name;
    EXPECT_EQ(form->edInput->text(), "x") << c.name;
    EXPECT_TRUE(form->isVisible()) << c.name;
  }
  // No keeps its meaning: the command goes on without saving.
  dialogs.confirms = {false};
  form->ItemNewClick();
  EXPECT_EQ(Doc().Data().Circuit.PartCount, 0);
  EXPECT_EQ(QApplication::focusWidget(), form->edDescription);
}

TEST_F(MainFormTest, ACancelledOpenOrAMissingRecentFileDoesNotForgetTheChange) {
  form->StartWith(WriteLowPass("a.nwd"));
  Type(form->edDescription, "changed");
  form->FileListClick(File("gone|b.nwd"));  // No to "Save circuit?", then the file is missing
  EXPECT_EQ(dialogs.Texts("error").back(), "File \"" + File("gone|b.nwd") + "\" not found!");
  form->ItemLoadClick();  // No, then the open dialog is cancelled
  EXPECT_EQ(dialogs.Texts("open").size(), 1u);
  dialogs.shown.clear();
  form->close();
  EXPECT_EQ(dialogs.Texts("confirm"), std::vector<std::string>{"Save circuit?"});
  EXPECT_EQ(Doc().SchName(), File("a.nwd"));
}

TEST_F(MainFormTest, SaveAsStoresWhatIsTypedAndNamesTheWindow) {
  Tick(form->cbPhAuto);
  Type(form->edPhFrom, "-45");
  dialogs.files = {File("typed")};
  form->ItemSaveAsClick();
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_EQ(dialogs.fileRequests[0].defaultExt, "nwd");
  EXPECT_EQ(Doc().SchName(), File("typed.nwd"));
  EXPECT_FALSE(form->isWindowModified());
  EXPECT_NE(form->windowTitle().indexOf("[typed.nwd]"), -1);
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
  EXPECT_EQ(Doc().SchName(), "");
  EXPECT_TRUE(Doc().DataModified());
  EXPECT_TRUE(form->isWindowModified());
}

TEST_F(MainFormTest, AFailedStartLeavesNoNameThatF2CouldOverwrite) {
  form->StartWith(File("missing.nwd"));
  EXPECT_EQ(Doc().SchName(), "");
  EXPECT_NE(form->windowTitle().indexOf("[unknown]"), -1);
  dialogs.shown.clear();
  QTest::keyClick(form.get(), Qt::Key_F2);
  EXPECT_EQ(dialogs.Texts("save").size(), 1u) << "F2 without a name asks for one";
}

TEST_F(MainFormTest, LoadingAnEmptyCircuitShowsItWithoutAMessageButShowTellsWhy) {
  {
    QFile empty(QString::fromStdString(File("empty.nwd")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("[Global]\nPartCount=0\n");
  }
  dialogs.files = {File("empty.nwd")};
  QTest::keyClick(form.get(), Qt::Key_F3);
  EXPECT_EQ(Doc().SchName(), File("empty.nwd"));
  EXPECT_TRUE(dialogs.Texts("error").empty());
  EXPECT_FALSE(form->Calculator().Calculated());
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_EQ(dialogs.Texts("error"), (std::vector<std::string>{"The circuit has no components.",
                                                              "Error during data processing!"}));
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
  EXPECT_FALSE(Doc().DataModified());
  EXPECT_NE(form->windowTitle().indexOf("[unknown]"), -1);
}

TEST_F(MainFormTest, LineSettingsAreReadBeforeAnyCalculationAndHeldToTheLimits) {
  ASSERT_FALSE(form->Calculator().Calculated());
  form->pcDiagram->setCurrentWidget(form->tsLines);
  form->rbVarDotted->click();
  EXPECT_EQ(Doc().Data().Lines.CvVarStyle, 1);
  Type(form->edLwFix, "20");
  QTest::keyClick(form->edLwFix, Qt::Key_Return);
  EXPECT_EQ(Doc().Data().Lines.CvFixWidth, 100);
  // Enter ran Show, which found an empty circuit.
  EXPECT_EQ(dialogs.Texts("error").back(), "Error during data processing!");
}

TEST_F(MainFormTest, AColourChosenIsStoredAndACancelLeavesIt) {
  dialogs.colors = {std::nullopt, 0x00FF00};
  form->sbFix[2]->click();
  EXPECT_EQ(Doc().Data().Lines.CvFixColors[2], 32768);
  EXPECT_FALSE(Doc().DataModified());
  form->sbFix[2]->click();
  EXPECT_EQ(Doc().Data().Lines.CvFixColors[2], 0x00FF00);
  EXPECT_TRUE(Doc().DataModified());
}

TEST_F(MainFormTest, ARecentFileOpensFromTheMenuAndKeepsItsPlace) {
  const std::string a = WriteLowPass("a.nwd");
  const std::string b = WriteLowPass("b.nwd");
  form->StartWith(a);
  dialogs.files = {b};
  form->ItemLoadClick();
  ASSERT_EQ(Doc().FileList().Items(), (std::vector<std::string>{b, a}));
  const QList<QAction*> entries = form->ItemFileList->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_TRUE(entries[0]->isChecked());
  entries[1]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Doc().SchName(), a);
  EXPECT_EQ(Doc().FileList().Items(), (std::vector<std::string>{b, a}));
  EXPECT_TRUE(form->Calculator().Calculated());
  EXPECT_EQ(form->edDescription->text(), "low pass");
}

TEST_F(MainFormTest, TheDiagramIsRenderedOnceUntilSomethingChanges) {
  form->StartWith(WriteLowPass("a.nwd"));
  form->GrafikFeld->repaint();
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

TEST_F(MainFormTest, AnExceptionInAHandlerIsReportedAndTheWindowGoesOn) {
  form->Guarded([] { throw std::runtime_error("disk on fire"); });
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"disk on fire"});
  EXPECT_TRUE(form->isVisible());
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
  dialogs.confirms = {false, true};
  form->btnDel->click();
  EXPECT_EQ(Doc().Data().Circuit.PartCount, 2);
  form->btnDel->click();
  EXPECT_EQ(dialogs.Texts("confirm"),
            (std::vector<std::string>{"Remove C1 from circuit?", "Remove C1 from circuit?"}));
  EXPECT_EQ(Rows(), std::vector<std::string>{"R1, 1.000k (2.000k), 1 - 2"});
  EXPECT_TRUE(Doc().DataModified());
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST_F(MainFormTest, CopyTakesTheSelectedTextOfAFieldOrElseTheDiagram) {
  form->StartWith(WriteLowPass("a.nwd"));
  QApplication::clipboard()->clear();
  form->edDescription->setFocus();
  form->edDescription->setSelection(0, 3);
  QTest::keyClick(form->edDescription, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "low");
  EXPECT_TRUE(QApplication::clipboard()->image().isNull());
  form->edDescription->deselect();
  QTest::keyClick(form->edDescription, Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

// The component commands through the editor and the variable values dialog.
class ComponentCommandsTest : public MainFormTest {
 protected:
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
  void Select(int row) { form->lvParts->setCurrentItem(form->lvParts->topLevelItem(row)); }
};

TEST_F(ComponentCommandsTest, NewTakesTheNextNumberOfItsKindAndCancelAddsNothing) {
  form->btnNew->click();  // cancelled
  EXPECT_EQ(Doc().Data().Circuit.PartCount, 2);
  EXPECT_FALSE(Doc().DataModified());
  dialogs.partEdits = {[](TPart& p) {
    p.Typ = ptR;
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
    while (AddPart(d.Circuit, MakePart(ptR, 1, 0, 0, 1e3))) {
    }
    return true;
  });
  form->btnNew->click();
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"Max. number of components: 50"});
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
  EXPECT_TRUE(form->Calculator().Calculated());
  // A change of kind of the variable R5 asks before its values go; No keeps all.
  Select(0);
  dialogs.partEdits = {[](TPart& p) {
    p.Typ = ptL;
    return true;
  }};
  form->lvParts->itemDoubleClicked(form->lvParts->topLevelItem(0), 0);
  ASSERT_EQ(dialogs.Texts("confirm").size(), 1u);
  EXPECT_EQ(Doc().Data().Circuit.Parts[1].Typ, ptR);
  EXPECT_EQ(Doc().Data().Circuit.VarValues.size(), 2u);
}

TEST_F(ComponentCommandsTest, VariableValuesReplaceOrAnEmptyListRemovesThem) {
  Select(1);  // C1 takes the values from R5
  dialogs.varEdits = {[](TVarArr& v) {
    EXPECT_TRUE(v.empty());
    v = {2e-7};
    return true;
  }};
  form->btnVar->click();
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"R5, 1.000k, 1 - 2", "C1, 0.1000µ (0.2000µ), 2 - 0"}));
  Select(0);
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
  EXPECT_EQ(Rows(), std::vector<std::string>{"C1, 0.1000µ, 2 - 0"});
  EXPECT_TRUE(Doc().Data().Circuit.VarValues.empty());
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST_F(MainFormTest, AMissingRecentFileIsNamedWholeAndLeavesTheMenu) {
  const std::string a = WriteLowPass("a.nwd");
  const std::string gone = WriteLowPass("gone.nwd");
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
  TScopedDialogService use(&dialogs);
  {
    TMainForm form;
    EXPECT_EQ(form.ItemNew->text(), "&Neu ..");
    EXPECT_EQ(form.pcDiagram->tabText(0), "Bode-Diagramm");
    EXPECT_NE(form.windowTitle().indexOf(QString::fromUtf8("[unbekannt]")), -1);
    form.edDescription->setText("x");
    form.edDescription->setModified(true);
    form.ItemNewClick();
    EXPECT_EQ(dialogs.Texts("confirm"), std::vector<std::string>{"Schaltung speichern?"});
    EXPECT_EQ(form.edLwFix->RangeMessage(),
              QString::fromUtf8("Fehler bei Bereichsprüfung (0.1 .. 10.0)").toStdString());
  }
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

TEST_F(MainFormTest, DirectoryChangesTheFolderOfTheFileDialogsOnlyOnOk) {
  const std::string start = form->DataPath;
  form->ItemDir->trigger();  // cancelled
  EXPECT_EQ(form->DataPath, start);
  ASSERT_EQ(dialogs.shown.back().title, "Directory for circuit files");
  EXPECT_EQ(dialogs.shown.back().text, start);
  dialogs.folders = {"/srv/circuits"};
  form->ItemDir->trigger();
  form->ItemSaveAsClick();
  EXPECT_EQ(dialogs.fileRequests.back().folder, "/srv/circuits");
}

}  // namespace
}  // namespace tlm
