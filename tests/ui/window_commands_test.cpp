// The window's commands as a user meets them: the save question, files that are no circuit
// files, and one message for each refusal, naming what it refuses.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "persistence/circuitfile.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

class WindowCommandsTest : public test::WindowTest {
 protected:
  std::string WriteFile(const char* name, const std::string& bytes) const {
    QFile file(QString::fromStdString(File(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return File(name);
  }
  std::string WriteCircuit(const char* name, const TCircuitData& data) const {
    std::string message;
    EXPECT_TRUE(SaveCircuit(File(name), data, message)) << message;
    return File(name);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
};

// Cancel, Esc and the close box stop quit, new, load and a recent file; the change stays.
TEST_F(WindowCommandsTest, CancelToSaveCircuitStopsTheCommandAndKeepsTheChange) {
  const std::string a = WriteLowPass("a.nwd");
  const std::string b = WriteLowPass("b.nwd");
  form->StartWith(b);
  form->StartWith(a);
  Type(form->edDescription, "changed");
  const struct {
    const char* name;
    std::function<void()> command;
  } commands[] = {
      {"Ctrl+Q", [&] { Key(Qt::Key_Q, Qt::ControlModifier); }},
      {"Ctrl+N", [&] { Key(Qt::Key_N, Qt::ControlModifier); }},
      {"F3", [&] { Key(Qt::Key_F3); }},
      {"recent file", [&] { form->ItemFileList->actions()[1]->trigger(); }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    dialogs.shown.clear();
    dialogs.answers = {anCancel};
    c.command();
    EXPECT_EQ(dialogs.Texts("confirm"), std::vector<std::string>{"Save circuit?"});
    EXPECT_TRUE(dialogs.Texts("open").empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Doc().SchName(), a);
    EXPECT_EQ(form->edDescription->text(), "changed");
    EXPECT_TRUE(form->CircuitModified());
  }
  // No goes on without saving.
  dialogs.answers = {anNo};
  Key(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Doc().SchName(), "");
  EXPECT_EQ(form->edDescription->text(), "");
  TCircuitData kept;
  std::string message;
  ASSERT_TRUE(LoadCircuit(a, kept, message)) << message;
  EXPECT_EQ(kept.Circuit.Description, "low pass");
}

// A text, random bytes and an empty file are named as no circuit file; the circuit, the title
// and the recent files stay.
TEST_F(WindowCommandsTest, AFileThatIsNoCircuitFileIsRefusedAndNotRemembered) {
  const std::string a = WriteLowPass("a.nwd");
  form->StartWith(a);
  const QString title = form->windowTitle();
  std::string random(100'000, '\0');
  unsigned state = 7;
  for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  for (const std::string& file : {WriteFile("letter.txt", "Dear reader,\nno circuit = here.\n"),
                                  WriteFile("noise.nwd", random), WriteFile("empty.nwd", "")}) {
    SCOPED_TRACE(file);
    dialogs.shown.clear();
    dialogs.files = {file};
    Key(Qt::Key_F3);
    EXPECT_EQ(dialogs.Texts("error"),
              std::vector<std::string>{"\"" + file +
                                       "\" is not a circuit file: it has none of the sections "
                                       "of one."});
    EXPECT_EQ(Doc().SchName(), a);
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(Doc().FileList().Items(), std::vector<std::string>{a});
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_TRUE(form->Calculator().Calculated());
  }
}

// Each refusal of Show is one box that names its field or component; the general "Error
// during data processing!" never follows it.
TEST_F(WindowCommandsTest, ShowRefusesWithOneMessageNamingTheField) {
  const struct {
    QLineEdit* TMainForm::*field;
    const char* text;
    const char* message;
  } cases[] = {
      {&TMainForm::edOutputs, "99",
       "An output node must be a node of the circuit other than 0 and the input node."},
      {&TMainForm::edOutputs, "0",
       "An output node must be a node of the circuit other than 0 and the input node."},
      {&TMainForm::edOutputs, "abc",
       "Outputs: type one to four node numbers separated by commas, such as 2 or 2,5."},
      {&TMainForm::edOutputs, "2,2,2,2,2", "Outputs: at most four output nodes are possible."},
      {&TMainForm::edInput, "0",
       "The input node must lie between 1 and the highest node of the circuit."},
      {&TMainForm::edInput, "abc",
       "Input: type the number of the node the input voltage drives, such as 1."},
      {&TMainForm::edInput, "",
       "Input: type the number of the node the input voltage drives, such as 1."},
      {&TMainForm::edFrFrom, "0", "Frequency axis, from: a logarithmic axis needs limits above 0."},
      {&TMainForm::edFrFrom, "-5", "Frequency axis, from: the frequency must not be negative."},
      {&TMainForm::edFrTo, "1e308",
       "Frequency axis, to: too large for a readable axis (at most 1E15)."},
      {&TMainForm::edFrTo, "10", "Frequency axis, to: the two limits of an axis must differ."},
      {&TMainForm::edFrTo, "ten",
       "Frequency axis, to: cannot read this as a value; type one such as 20, 4k7 or 1.5 kHz."},
  };
  for (const auto& c : cases) {
    QLineEdit* field = form.get()->*c.field;
    SCOPED_TRACE(field->objectName().toStdString() + " " + c.text);
    form->StartWith(WriteLowPass("a.nwd"));
    dialogs.shown.clear();
    Type(field, c.text);
    Key(Qt::Key_Return);
    EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{c.message});
    EXPECT_FALSE(form->Calculator().Calculated());
    EXPECT_EQ(QApplication::focusWidget(), field);
  }
}

// A circuit that cannot be calculated, or whose only variant faults: one box, which names it.
TEST_F(WindowCommandsTest, ACircuitThatCannotBeCalculatedGetsOneMessage) {
  TCircuitData zero;
  zero.Circuit = MakeCircuit({{ptR, 1, 2, 0, 0.0}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  TCircuitData floating;
  floating.Circuit =
      MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}, {ptR, 5, 6, 0, 10e3}}, 1, {2});
  const struct {
    const char* name;
    TCircuitData data;
    const char* message;
    bool calculated;
  } cases[] = {
      {"R = 0", zero, "Floating point division by zero (R1)", true},
      {"floating", floating, "Nodes 5 and 6 connect to nothing else.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.shown.clear();
    dialogs.files = {WriteCircuit("c.nwd", c.data)};
    Key(Qt::Key_F3);
    EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{c.message}) << "on loading";
    dialogs.shown.clear();
    Key(Qt::Key_F5);
    EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{c.message}) << "on Show";
    EXPECT_EQ(form->Calculator().Calculated(), c.calculated);
  }
  // An empty circuit loads without a word; Show tells why nothing is drawn.
  form->NewCircuit();
  dialogs.shown.clear();
  form->edInput->setFocus();
  Key(Qt::Key_Return);
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"The circuit has no components."});
}

// Several variants left out are listed in one box, each named by its value.
TEST_F(WindowCommandsTest, VariantsLeftOutAreListedInOneBox) {
  TCircuitData data;
  data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  data.Circuit.VarNdx = 1;
  data.Circuit.VarValues = {0.0, 2.2e3, 0.0};
  dialogs.files = {WriteCircuit("v.nwd", data)};
  Key(Qt::Key_F3);
  EXPECT_EQ(dialogs.Texts("error"),
            std::vector<std::string>{"R1 = 0: Floating point division by zero (R1)\n"
                                     "R1 = 0: Floating point division by zero (R1)"});
  EXPECT_TRUE(form->Calculator().Calculated());
}

// Manual limits of a file that no diagram can show are named on loading, with the focus in
// their field, and nothing is drawn from them.
TEST_F(WindowCommandsTest, UnreadableLimitsOfAFileAreNamedOnLoading) {
  TCircuitData data;
  data.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  data.Scales.ScAmpl = {false, scdB, 50, 6.02};
  dialogs.files = {WriteCircuit("limits.nwd", data)};
  Key(Qt::Key_F3);
  EXPECT_EQ(dialogs.Texts("error"),
            std::vector<std::string>{"Amplitude axis, to: must be larger than the lower limit."});
  EXPECT_EQ(Doc().SchName(), File("limits.nwd"));
  EXPECT_FALSE(form->Calculator().Calculated());
  EXPECT_EQ(QApplication::focusWidget(), form->edAmTo);
}

}  // namespace
}  // namespace tlm
