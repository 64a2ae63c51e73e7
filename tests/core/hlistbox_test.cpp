/*
 * Drives THistoryList through an in-memory menu and checks that its items, the captions and check
 * marks in the menu, the click callbacks and the ini file agree. New strings enter at the top, and
 * each change is expected to show in the attached menu at once. Clicks are simulated by calling
 * ItemClick with a position in the menu, which differs from the list index when a separator or
 * other entries come first. A menu must outlive the list attached to it, because the list removes
 * its entries from the menu when destroyed.
 */
#include "persistence/hlistbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "env/inifile.h"

namespace {

using tlm::THistoryList;
using tlm::TIniFile;
using tlm::TMenuEntry;

// Keeps the entries in a plain vector that tests can read directly. A bad index throws in Entry
// and SetChecked, but Delete does not check it.
class FakeMenu : public tlm::THistoryMenu {
 public:
  int Count() const override { return static_cast<int>(entries.size()); }
  TMenuEntry Entry(int index) const override {
    // Works on a copy, so the mark appears only in what the list reads back, not in entries.
    TMenuEntry e = entries.at(index);
    // Some menu systems put an accelerator mark of their own in front.
    if (markFirstCharacter && !e.Separator) e.Caption.insert(0, "&");
    return e;
  }
  void Append(const TMenuEntry& entry) override { entries.push_back(entry); }
  void Delete(int index) override { entries.erase(entries.begin() + index); }
  void SetChecked(int index, bool checked) override { entries.at(index).Checked = checked; }

  std::vector<std::string> Captions() const {
    std::vector<std::string> c;
    for (const TMenuEntry& e : entries) c.push_back(e.Caption);
    return c;
  }
  std::vector<int> CheckedIndices() const {
    std::vector<int> c;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].Checked) c.push_back(static_cast<int>(i));
    return c;
  }

  std::vector<TMenuEntry> entries;
  bool markFirstCharacter = false;
};

// The recent-files list as the main window sets it up.
class FileList : public ::testing::Test {
 protected:
  // The callback records the text in clicked and checks that the menu passed to ItemClick arrives
  // as the sender.
  void SetUp() override {
    list.SetRadioMenu(true);
    list.SetMenu(&menu);
    list.SetOnAutoItemClick([this](tlm::THistoryMenu* sender, const std::string& text) {
      EXPECT_EQ(sender, &menu);
      clicked.push_back(text);
    });
  }
  // Both ends are included, and the last one added ends up on top: AddFiles(1, 3) gives f3, f2,
  // f1.
  void AddFiles(int from, int to) {
    for (int i = from; i <= to; ++i) list.AddString("/c/f" + std::to_string(i) + ".nwd");
  }

  // Declared before list so that it is destroyed after it; the list still clears its menu in its
  // destructor.
  FakeMenu menu;
  THistoryList list;
  std::vector<std::string> clicked;
};

// Without SetMaxLen the list holds 15 entries, so f1 drops out. Index 9 is entry 10, shown as A,
// and holds f7, because f16 is at index 0.
TEST_F(FileList, SixteenthFileDropsTheOldest) {
  AddFiles(1, 16);
  ASSERT_EQ(list.Count(), 15);
  ASSERT_EQ(menu.Count(), 15);  // no separator in a menu of its own
  EXPECT_EQ(menu.entries.front().Caption, "1 /c/f16.nwd");
  EXPECT_EQ(menu.entries[9].Caption, "A /c/f7.nwd");
  EXPECT_EQ(menu.entries.back().Caption, "F /c/f2.nwd");
  for (const TMenuEntry& e : menu.entries) {
    EXPECT_TRUE(e.RadioItem);
    EXPECT_TRUE(e.Enabled);
    EXPECT_EQ(e.GroupIndex, 99);
  }
}

// The number is the index plus one in hexadecimal: index 15 shows 10 and index 31 shows 20.
TEST_F(FileList, LongListsCountOnInHexadecimal) {
  list.SetMaxLen(40);
  AddFiles(1, 33);
  EXPECT_EQ(menu.entries[14].Caption, "F /c/f19.nwd");
  EXPECT_EQ(menu.entries[15].Caption, "10 /c/f18.nwd");
  EXPECT_EQ(menu.entries[31].Caption, "20 /c/f2.nwd");
  // From here the menu reports "&20 /c/f2.nwd", and the click must still yield the bare file name.
  menu.markFirstCharacter = true;
  list.ItemClick(&menu, 31);
  EXPECT_EQ(clicked, std::vector<std::string>{"/c/f2.nwd"});
}

// Entries are compared without regard to case; the newest spelling replaces the old one. An empty
// string is not added.
TEST_F(FileList, ReaddingMovesToTopInNewCase) {
  AddFiles(1, 3);
  list.AddString("/C/F1.NWD");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/C/F1.NWD", "/c/f3.nwd", "/c/f2.nwd"}));
  EXPECT_EQ(menu.Captions(),
            (std::vector<std::string>{"1 /C/F1.NWD", "2 /c/f3.nwd", "3 /c/f2.nwd"}));
  list.AddString("");
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(FileList, CheckFollowsTheTextThroughRebuilds) {
  AddFiles(1, 3);  // f3 f2 f1
  ASSERT_TRUE(list.SelectMenuItem("/C/F2.nwd"));
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{1});
  // Adding on top pushes the checked f2 from index 1 to 2, so the mark has to move with it.
  list.AddString("/c/new.nwd");  // new f3 f2 f1
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{2});
  EXPECT_EQ(list.CheckedItem(), "/c/f2.nwd");
  ASSERT_TRUE(list.SelectMenuItem("/c/f1.nwd"));
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{3});
  // A text that is not in the list leaves the earlier check in place.
  EXPECT_FALSE(list.SelectMenuItem("/c/absent.nwd"));
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{3});

  // A file that vanished is removed; the current circuit is checked again.
  list.RemString("/c/F3.nwd");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/c/new.nwd", "/c/f2.nwd", "/c/f1.nwd"}));
  // f1 moved up from index 3 to 2 when f3 went, and took its check along.
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{2});
}

TEST_F(FileList, ClickReportsTheEntryAndChecksIt) {
  AddFiles(1, 3);
  list.ItemClick(&menu, 2);
  EXPECT_EQ(clicked, std::vector<std::string>{"/c/f1.nwd"});
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{2});
  EXPECT_EQ(list.Items().front(), "/c/f3.nwd");  // opening from the menu keeps the order

  // Entries still shown after the list was reloaded shorter do nothing.
  list.AssignList({"/c/only.nwd"});
  // Index 2 lies past the single remaining item and 7 past anything the menu ever held; neither
  // may reach the callback.
  list.ItemClick(&menu, 2);
  list.ItemClick(&menu, 7);
  EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(FileList, AmpersandsShowAsHotKeysUnlessSwitchedOff) {
  list.AddString("/c/R&D/x.nwd");
  EXPECT_EQ(menu.entries[0].Caption, "1 /c/R&D/x.nwd");
  // Takes effect on entries already shown. The ampersand is doubled so that a menu displays it
  // literally, and the click below has to undo the doubling.
  list.SetShowHotKeys(false);
  EXPECT_EQ(menu.entries[0].Caption, "1 /c/R&&D/x.nwd");
  list.ItemClick(&menu, 0);
  EXPECT_EQ(clicked, std::vector<std::string>{"/c/R&D/x.nwd"});
}

TEST_F(FileList, MaxLenKeepsItsRangeAndCutsFromTheEnd) {
  AddFiles(1, 5);
  // Values outside 1 to 100 leave the length at 15.
  for (int bad : {0, -1, 101}) {
    list.SetMaxLen(bad);
    EXPECT_EQ(list.MaxLen(), 15) << bad;
  }
  list.SetMaxLen(100);
  EXPECT_EQ(list.MaxLen(), 100);
  list.SetMaxLen(2);
  // Shortening drops the oldest entries, which stand at the end.
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/c/f5.nwd", "/c/f4.nwd"}));
  EXPECT_EQ(menu.Count(), 2);
  list.SetMaxLen(1);
  EXPECT_EQ(menu.Captions(), std::vector<std::string>{"1 /c/f5.nwd"});
}

// Both ways of letting go of a menu remove the separator along with the list's entries, and leave
// "&Open" alone.
TEST(HistoryList, DestructionAndDetachingClearTheMenu) {
  FakeMenu own;
  own.Append({"&Open"});
  {
    THistoryList list;
    list.SetMenu(&own);
    list.AddString("/c/a.nwd");
    EXPECT_EQ(own.Captions(), (std::vector<std::string>{"&Open", "-", "1 /c/a.nwd"}));
  }
  EXPECT_EQ(own.Captions(), std::vector<std::string>{"&Open"});

  THistoryList list;
  list.SetMenu(&own);
  list.AddString("/c/b.nwd");
  list.SetMenu(nullptr);
  EXPECT_EQ(own.Captions(), std::vector<std::string>{"&Open"});
}

// A menu with entries of its own gets a separator; those entries stay as they are.
TEST(HistoryList, SharedMenuGetsASeparator) {
  FakeMenu menu, copy;
  menu.Append({"&New", false});
  menu.Append({"&Load", false});
  std::vector<std::string> mirror{"fixed"};
  THistoryList list;
  list.SetRadioMenu(true);
  list.SetMenu(&menu);
  list.SetMenu2(&copy);
  list.SetStrList(&mirror);
  int index = -1;
  list.SetOnAutoItemClickIndex([&](tlm::THistoryMenu*, int i) { index = i; });

  list.AddString("a");
  list.AddString("b");
  EXPECT_EQ(menu.Captions(), (std::vector<std::string>{"&New", "&Load", "-", "1 b", "2 a"}));
  EXPECT_TRUE(menu.entries[2].Separator);
  // The second menu gets the separator too, although it has no entries of its own.
  EXPECT_EQ(copy.Captions(), (std::vector<std::string>{"-", "1 b", "2 a"}));
  // The mirror receives the plain texts after what it already held, without numbers or separator.
  EXPECT_EQ(mirror, (std::vector<std::string>{"fixed", "b", "a"}));

  ASSERT_TRUE(list.SelectMenuItem("a"));
  // Two own entries and the separator come before the list, so "a" at list index 1 sits at menu
  // index 4.
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{4});
  list.AddString("c");
  EXPECT_EQ(menu.CheckedIndices(), std::vector<int>{5});
  // In the copy only the separator comes first: list index 2 plus 1.
  EXPECT_EQ(copy.CheckedIndices(), std::vector<int>{3});

  // Menu position 1 in the copy is the first item after the separator, so the callback gets list
  // index 0.
  list.ItemClick(&copy, 1);
  EXPECT_EQ(index, 0);
  list.ClearAll();
  EXPECT_EQ(menu.Captions(), (std::vector<std::string>{"&New", "&Load"}));
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(mirror, std::vector<std::string>{"fixed"});
}

TEST(HistoryList, IniStoresABlankAsQuestionMark) {
  THistoryList list;
  list.AssignList({"/c/a.nwd", " ", "/c/b.nwd"});
  TIniFile ini;
  ini.WriteString("Files", "History7", "stale");
  // With false, keys beyond the list's end stay in the section; with true, as below, the old
  // History7 is gone.
  list.SaveToIni(ini, "Files", false);
  EXPECT_EQ(ini.ReadString("Files", "History1", ""), "?");
  EXPECT_EQ(ini.ReadString("Files", "History7", ""), "stale");
  EXPECT_EQ(list.Strings(1), " ");

  list.SaveToIni(ini, "Files", true);
  EXPECT_EQ(ini.Bytes(), "[Files]\nHistory0=/c/a.nwd\nHistory1=?\nHistory2=/c/b.nwd\n\n");

  THistoryList back;
  // The section is found despite its different case, and "?" turns back into a blank.
  back.LoadFromIni(ini, "files");
  EXPECT_EQ(back.Items(), (std::vector<std::string>{"/c/a.nwd", " ", "/c/b.nwd"}));
}

// Missing keys and the empty History3 are skipped and the rest move up, ordered by key number
// rather than by position in the file.
TEST(HistoryList, LoadClosesGapsUpToMaxLen) {
  TIniFile ini;
  ini.SetBytes("[Files]\nHistory5=/c/f.nwd\nHistory0=/c/a.nwd\nHistory2=/c/c.nwd\nHistory3=\n");
  FakeMenu menu;  // outlives the list
  THistoryList list;
  list.LoadFromIni(ini, "Files");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/c/a.nwd", "/c/c.nwd", "/c/f.nwd"}));
  list.SetMenu(&menu);
  EXPECT_EQ(menu.Captions(), (std::vector<std::string>{"1 /c/a.nwd", "2 /c/c.nwd", "3 /c/f.nwd"}));

  // Length 5 covers History0 to History4. The limit applies to the key number, so History5 stays
  // out although only two entries were found.
  list.SetMaxLen(5);  // History5 is beyond the list's length
  list.LoadFromIni(ini, "Files");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/c/a.nwd", "/c/c.nwd"}));
}

TEST(HistoryList, ObjectsStayWithTheirEntries) {
  THistoryList list;
  list.AddStringObject("a", 1);
  list.AddStringObject("b", 2);
  list.AddString("c");
  ASSERT_EQ(list.Items(), (std::vector<std::string>{"c", "b", "a"}));
  // AddString attaches no object, and the objects of the older entries move down with their texts.
  EXPECT_FALSE(list.Objects(0).has_value());
  EXPECT_EQ(std::any_cast<int>(list.Objects(1)), 2);
  EXPECT_EQ(std::any_cast<int>(list.Objects(2)), 1);
}

TEST(HistoryList, AssignListTakesAtMostMaxLen) {
  THistoryList list;
  list.SetMaxLen(2);
  // The given order is kept and the surplus is cut from the end, unlike with AddString, where the
  // newest entry goes on top.
  list.AssignList({"a", "b", "c"});
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
