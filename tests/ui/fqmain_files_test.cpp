// The window's saves against a file that another window or program changed since it was
// loaded or saved here.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <functional>

#include "core/file_bytes.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

namespace fs = std::filesystem;
using FileCommandsTest = test::WindowTest;

std::string Described(const std::string& file) {
  TCircuitData data;
  std::string message;
  EXPECT_TRUE(LoadCircuit(file, data, message)) << message;
  return data.Circuit.Description;
}

std::string Question(const std::string& file) {
  return "The file \"" + file +
         "\" was changed by another program since it was loaded or saved here. Save anyway and "
         "replace those changes?";
}

// Two windows on one circuit: each asks before it writes over the other's save, never before
// writing over its own.
TEST_F(FileCommandsTest, TwoWindowsOnOneFileAskBeforeWritingOverTheOthersSave) {
  const std::string a = WriteLowPass("a.nwd");
  form->StartWith(a);
  TMainForm second(clock);
  second.StartWith(a);
  Type(second.edDescription, "from the second");
  ASSERT_TRUE(second.ItemSaveClick());
  EXPECT_TRUE(dialogs.shown.empty());

  Type(form->edDescription, "from the first");
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);  // No
  ASSERT_EQ(dialogs.Texts("warning"), std::vector<std::string>{Question(a)});
  EXPECT_EQ(dialogs.shown.back().title, "Tallowmere");
  EXPECT_EQ(Described(a), "from the second");
  EXPECT_TRUE(form->isWindowModified());

  dialogs.shown.clear();
  dialogs.confirms = {true};
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dialogs.Texts("warning").size(), 1u);
  EXPECT_EQ(Described(a), "from the first");
  EXPECT_FALSE(form->isWindowModified());
  // Its own save is no change to ask about; the other window's next save is.
  dialogs.shown.clear();
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(second.ItemSaveClick());
  EXPECT_EQ(dialogs.Texts("warning"), std::vector<std::string>{Question(a)});
  EXPECT_EQ(Described(a), "from the first");
}

// Leaving a changed circuit whose file changed meanwhile: Yes to "Save circuit?" asks again,
// and No there keeps both the other program's file and this window's circuit.
TEST_F(FileCommandsTest, NoToWritingOverAChangeStopsTheCommandThatWouldLeaveTheCircuit) {
  const std::string a = WriteLowPass("a.nwd");
  struct Case {
    const char* name;
    std::function<void()> command;
  };
  const std::vector<Case> cases = {
      {"quit", [&] { form->ItemQuitClick(); }},     {"new", [&] { form->ItemNewClick(); }},
      {"load", [&] { form->ItemLoadClick(); }},     {"recent", [&] { form->FileListClick(a); }},
      {"import", [&] { form->ItemImportClick(); }},
  };
  for (const Case& c : cases) {
    form->StartWith(a);
    Type(form->edDescription, "changed here");
    const std::string there = std::string("changed there before ") + c.name;
    test::WriteLowPassFile(a, there);
    dialogs.shown.clear();
    dialogs.confirms = {true, false};
    c.command();
    ASSERT_EQ(dialogs.shown.size(), 2u) << c.name;
    EXPECT_EQ(dialogs.shown[0].text, "Save circuit?") << c.name;
    EXPECT_EQ(dialogs.shown[1].text, Question(a)) << c.name;
    EXPECT_TRUE(form->isVisible()) << c.name;
    EXPECT_EQ(form->edDescription->text(), "changed here") << c.name;
    EXPECT_EQ(Doc().SchName(), a) << c.name;
    EXPECT_EQ(Described(a), there) << c.name;
  }
  dialogs.confirms = {true, true};
  form->ItemQuitClick();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Described(a), "changed here");
}

// Only other bytes in the file's place are asked about: a file deleted meanwhile is written
// anew, the same bytes saved again are no change, and Save as to another name overwrites
// nothing of the old file's.
TEST_F(FileCommandsTest, OnlyOtherBytesInTheFilesPlaceAreAskedAbout) {
  const std::string a = WriteLowPass("a.nwd");
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    std::function<bool()> save;
    std::string saved;  // the file written
  };
  const std::vector<Case> cases = {
      {"deleted", [&] { fs::remove(a); }, [&] { return form->ItemSaveClick(); }, a},
      {"the same bytes again", [&] { test::WriteAll(a, test::ReadAll(a)); },
       [&] { return form->ItemSaveClick(); }, a},
      {"changed, saved as another name", [&] { test::WriteLowPassFile(a, "changed there"); },
       [&] {
         dialogs.files = {File("b.nwd")};
         return form->ItemSaveAsClick();
       },
       File("b.nwd")},
  };
  for (const Case& c : cases) {
    form->StartWith(WriteLowPass("a.nwd"));
    Type(form->edDescription, "changed here");
    c.meanwhile();
    dialogs.shown.clear();
    EXPECT_TRUE(c.save()) << c.name;
    EXPECT_EQ(dialogs.Texts("warning"), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(Described(c.saved), "changed here") << c.name;
  }
  // Save as onto its own file asks, as Save does.
  const std::string b = File("b.nwd");
  form->StartWith(b);
  test::WriteLowPassFile(b, "changed there");
  dialogs.shown.clear();
  dialogs.files = {b};
  EXPECT_FALSE(form->ItemSaveAsClick());
  EXPECT_EQ(dialogs.Texts("warning"), std::vector<std::string>{Question(b)});
  EXPECT_EQ(Described(b), "changed there");
}

}  // namespace
}  // namespace tlm
