// The one table between fields, buttons and the document, over a few controls of its own.
#include "ui/field_table.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <charconv>

#include "env/decimal.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

// A small table over six controls, bound to a document but not to the main window. The controls
// are registered once in SetUp, and the tests then move values both ways between them and the
// document.
class FieldTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    // The group is exclusive: checking one button unchecks the other.
    for (QRadioButton* b : {lin, dB}) modes.addButton(b);
    table.AddText(
        "Nodes", input, [](const TCircuitData& d) { return std::to_string(d.Circuit.InNode); },
        [](const std::string& text, TCircuitData& d) {
          // from_chars stores what it could read before the end of the text is checked: "2x" puts
          // 2 into InNode and then returns false. The table must therefore not let a refused value
          // reach the document.
          const auto r = std::from_chars(text.data(), text.data() + text.size(), d.Circuit.InNode);
          return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
        });
    // The box, the two buttons and the two limits share one group name, so changes to several of
    // them make a single undo step.
    table.AddAutoBox("Amplitude axis", box, &TScales::ScAmpl, from, to);
    table.AddButton(
        "Amplitude axis", lin, [](const TCircuitData& d) { return d.Scales.ScAmpl.Mode == scLin; },
        [](bool, TCircuitData& d) { d.Scales.ScAmpl.Mode = scLin; });
    table.AddButton(
        "Amplitude axis", dB, [](const TCircuitData& d) { return d.Scales.ScAmpl.Mode == scdB; },
        [](bool, TCircuitData& d) { d.Scales.ScAmpl.Mode = scdB; });
    table.AddLimit("Amplitude axis", from, sfAmplFrom, box);
    table.AddLimit("Amplitude axis", to, sfAmplTo, box);
    // Comes after the last registration, so that each control starts with the document's value.
    table.ShowAll();
  }
  void TearDown() override { SetDecimalSeparator(0); }
  // Real key strokes, because setText would clear the modified flag that marks a field as changed
  // by the user.
  static void Type(QLineEdit* field, const char* text) {
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  // Parent and owner of the controls below. It is declared first and so destroyed last, after the
  // table that points to them.
  QWidget panel;
  QLineEdit* input = new QLineEdit(&panel);
  QCheckBox* box = new QCheckBox(&panel);
  QRadioButton* lin = new QRadioButton(&panel);
  QRadioButton* dB = new QRadioButton(&panel);
  QButtonGroup modes;
  QLineEdit* from = new QLineEdit(&panel);
  QLineEdit* to = new QLineEdit(&panel);
  TCircuitDocument document;
  // Has to follow document, which it is built with.
  TFieldTable table{document};
};

TEST_F(FieldTableTest, ShowsTheDataAndLocksTheFieldsOfAnAutomaticAxis) {
  EXPECT_EQ(input->text(), "1");
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(dB->isChecked());
  EXPECT_EQ(from->text(), "-50.00");
  EXPECT_FALSE(from->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  // Called by hand, as the fixture connects no signal of the box to it.
  table.LockAutoFields(box);
  EXPECT_TRUE(from->isEnabled());
  EXPECT_TRUE(to->isEnabled());
  EXPECT_EQ(table.Fields(), (std::vector<QLineEdit*>{input, from, to}));
}

// Each group is one named change, made only of what the user changed; a field that cannot be
// read stays as typed and changes nothing.
TEST_F(FieldTableTest, CommitTakesEachGroupOverAsANamedChange) {
  Type(input, "3");
  table.Commit();
  EXPECT_EQ(document.Data().Circuit.InNode, 3);
  // The untouched amplitude group adds no step of its own.
  EXPECT_EQ(document.History().Count(), 1u) << "one group changed: one step";
  EXPECT_EQ(document.History().UndoName(), "Nodes");
  EXPECT_FALSE(input->isModified()) << "taken over";

  dB->setChecked(false);
  lin->setChecked(true);
  // The unreadable field does not hold up the other group: the axis mode is still taken over, and
  // the modified flag keeps the text marked as not yet taken.
  Type(input, "2x");
  table.Commit();
  EXPECT_EQ(document.Data().Scales.ScAmpl.Mode, scLin);
  EXPECT_EQ(document.History().UndoName(), "Amplitude axis");
  EXPECT_EQ(document.Data().Circuit.InNode, 3) << "nothing of the unreadable text";
  EXPECT_EQ(input->text(), "2x");
  EXPECT_TRUE(input->isModified());
}

// Reading for Show takes every control in order and stops at the first that cannot be read.
TEST_F(FieldTableTest, ReadAllStopsAtTheFirstUnreadableControl) {
  box->setChecked(false);
  // Unlocks the limit fields first; a disabled field would ignore the keys typed below.
  table.LockAutoFields(box);
  Type(input, "4");
  Type(from, "oops");
  Type(to, "20");
  // Returns the field that stopped it. What came earlier in the order, the node and the box, has
  // been taken over by then, while the upper limit keeps its 10.
  EXPECT_EQ(table.ReadAll(), from);
  EXPECT_EQ(document.Data().Circuit.InNode, 4);
  EXPECT_FALSE(document.Data().Scales.ScAmpl.Auto);
  EXPECT_EQ(document.Data().Scales.ScAmpl.SEnd, 10) << "not read after the bad field";
  EXPECT_FALSE(document.DataModified()) << "the controls' own change";
  Type(from, "-10");
  // Null means that every control could be read.
  EXPECT_EQ(table.ReadAll(), nullptr);
  EXPECT_EQ(document.Data().Scales.ScAmpl.SEnd, 20);
}

// After a calculation only the limits of ticked boxes are shown; after an undo step only
// what the step changed, so a field typed into elsewhere keeps its text.
TEST_F(FieldTableTest, ShowsAutoLimitsAndWhatAStepChanged) {
  document.SetCalculatedFields(0, [] {
    TScales s;
    s.ScAmpl.SBeg = -120;
    return s;
  }());
  table.ShowAutoLimits();
  EXPECT_EQ(from->text(), "-120.0");
  // With the box unticked the limits belong to the user, so the calculated default of -50 set next
  // must not replace the text.
  box->setChecked(false);
  table.LockAutoFields(box);
  document.SetCalculatedFields(0, TScales{});
  table.ShowAutoLimits();
  EXPECT_EQ(from->text(), "-120.0") << "a typed axis keeps its fields";

  // A copy of the state before the step, which ShowChanged compares with the present one. Only the
  // node differs, so the 7 typed into the other field survives.
  const TCircuitData was = document.Data();
  // The comma expression assigns 5 and then returns true, which reports a change made.
  document.Change("Nodes", chView, [](TCircuitData& d) { return d.Circuit.InNode = 5, true; });
  Type(to, "7");
  table.ShowChanged(was);
  EXPECT_EQ(input->text(), "5");
  EXPECT_EQ(to->text(), "7");
}

// The window's table through its real fields.
using MainFormTest = test::WindowTest;

// One message for one refusal, naming the field.
TEST_F(MainFormTest, BadNodeFieldsStopShowWithTheFocusInTheField) {
  form->StartWith(WriteLowPass("a.nwd"));
  // Results must exist first, or their absence after the refused input would prove nothing.
  ASSERT_TRUE(form->Calculator().Calculated());
  const struct {
    const char* outputs;
    const char* message;
  } cases[] = {
      {"2,x", "Outputs: type one to four node numbers separated by commas, such as 2 or 2,5."},
      {"2,2,2,2,2", "Outputs: at most four output nodes are possible."},
  };
  for (const auto& [outputs, message] : cases) {
    // Emptied for each case, so that the comparison below also proves that just one message came.
    dialogs.shown.clear();
    Type(form->edOutputs, outputs);
    QTest::keyClick(form->edOutputs, Qt::Key_Return);
    EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{message}) << outputs;
    EXPECT_EQ(QApplication::focusWidget(), form->edOutputs) << outputs;
    EXPECT_EQ(form->edOutputs->text().toStdString(), outputs) << "Enter typed nothing";
    EXPECT_FALSE(form->Calculator().Calculated());
  }
}

// An empty limit is refused by its field: it is no limit anybody meant.
TEST_F(MainFormTest, AxisFieldsReadPrefixesAndUnitsRefuseEmptyAndFollowTheirBox) {
  // The prefix scales the number and the unit may follow it: "10k" reads as 10000, "20 kHz" as
  // 20000.
  Type(form->edFrFrom, "10k");
  Type(form->edFrTo, "20 kHz");
  EXPECT_TRUE(form->ReadControls());
  EXPECT_EQ(Doc().Data().Scales.ScFreq.SBeg, 10000);
  EXPECT_EQ(Doc().Data().Scales.ScFreq.SEnd, 20000);
  Type(form->edFrTo, "");
  EXPECT_FALSE(form->ReadControls());
  EXPECT_EQ(
      dialogs.Texts("error"),
      std::vector<std::string>{"Frequency axis, to: type a value, such as 20, 4k7 or 1.5 kHz."});
  EXPECT_EQ(QApplication::focusWidget(), form->edFrTo);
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
    // The box can be clicked only while its page is in front.
    form->pcDiagram->setCurrentWidget(a.page);
    // Clears the flag left by the previous axis, so that DataModified below answers for this tick
    // alone.
    form->ClearModified();
    EXPECT_FALSE(a.from->isEnabled()) << name;
    Tick(a.box);
    for (const auto& other : axes) {
      // Compares addresses to find the axis itself, which works because both loops take their
      // elements by reference.
      EXPECT_EQ(other.from->isEnabled(), &other == &a) << name;
      EXPECT_EQ(other.to->isEnabled(), &other == &a) << name;
    }
    EXPECT_TRUE(Doc().DataModified()) << name;
    // Back to automatic, so that the next axis again starts with all the fields locked.
    Tick(a.box);
    EXPECT_FALSE(a.to->isEnabled()) << name;
  }
}

}  // namespace
}  // namespace tlm
