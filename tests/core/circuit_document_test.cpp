/*
 * Takes a circuit document through edits, saves, loads, undo and the taking in of a foreign
 * circuit, and checks its name, its unsaved mark, its file list and the events it sends. The
 * fixture ties one document to a calculator and to a recorder of events, and gives a test its own
 * folder on disk. A test typically starts with LowPass(), which puts a two-part circuit in through
 * Change. The tests about overwriting save a file, alter it behind the document's back and then
 * ask OverwritesChange, whose answer rests on the bytes the document last loaded or saved.
 */
#include "persistence/circuit_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "calc/calculator.h"
#include "core/analysis_helpers.h"
#include "core/file_bytes.h"
#include "core/folder_lock.h"
#include "env/decimal.h"

namespace tlm {
namespace {

namespace fs = std::filesystem;
using test::MakeCircuit;

// Drops the text of a report and keeps its kind, so Calculate can run without showing anything.
struct TSilent : TCalcReporter {
  std::vector<TCalcReportKind> kinds;
  void Report(TCalcReportKind kind, const std::string&) override { kinds.push_back(kind); }
};

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    // The test's name keeps the folders of different tests apart. Clearing the folder first
    // removes what a run that died before TearDown left in it.
    dir = fs::temp_directory_path() /
          ("tlm_doc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Subscribed before the test body runs, so the events of LowPass() are recorded too; a test
    // that counts events clears the list first.
    subscription = doc.Subscribe([this](const TDocumentChange& c) { events.push_back(c); });
  }
  void TearDown() override {
    fs::remove_all(dir);
    SetDecimalSeparator(0);
  }
  std::string File(const std::string& name) const { return (dir / name).string(); }
  // Parts count from 1: Parts[1] is the 1 kOhm resistor between nodes 1 and 2, Parts[2] the 100 nF
  // capacitor from node 2 to 0. Going through Change leaves the document marked as modified.
  void LowPass() {
    doc.Change("Circuit", chCircuit, [](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
      return true;
    });
  }

  fs::path dir;
  // Members are destroyed from last to first, so the order matters: the subscription goes before
  // the events its callback writes to, and the calculator before the document it was built on.
  TCircuitDocument doc;
  TCalculator calc{doc};
  std::vector<TDocumentChange> events;
  TSubscription subscription;
};

TEST_F(DocumentTest, EachKindOfChangeMarksAndDropsWhatItTouches) {
  LowPass();
  TSilent reporter;
  struct Case {
    TChangeKind kind;
    bool modified;
    bool calculated;
  };
  for (const Case& c :
       {Case{chCircuit, true, false}, Case{chView, true, true}, Case{chControls, false, true}}) {
    // Calculated anew in each round, because the circuit change of the first round drops the
    // results and the later kinds must be seen to keep them.
    ASSERT_TRUE(calc.Calculate(reporter));
    doc.ClearModified();
    events.clear();
    doc.Change("Edit R1", c.kind, [](TCircuitData& d) {
      // From the second round on the value is 2e3 already. What is expected there follows from the
      // kind and the returned true, not from a difference in the data.
      d.Circuit.Parts[1].Value = 2e3;
      return true;
    });
    EXPECT_EQ(doc.DataModified(), c.modified) << c.kind;
    EXPECT_EQ(calc.Calculated(), c.calculated) << c.kind;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Name, "Edit R1");
  }
}

TEST_F(DocumentTest, ARefusedEditChangesNothingAndTheSubscribersSeeBothSides) {
  std::vector<TChangeRecord> records;
  const TSubscription recorder = doc.Subscribe([&](const TDocumentChange& c) {
    // The event carries a pointer to the record, so the record is copied to be looked at after the
    // callback has returned.
    if (c.Event == deChanged) records.push_back(*c.Record);
  });
  EXPECT_FALSE(doc.Change("Nothing", chCircuit, [](TCircuitData& d) {
    // The edit writes before it refuses. Finding node 1 afterwards shows that returning false
    // discards what the function has done so far.
    d.Circuit.InNode = 7;
    return false;
  }));
  EXPECT_EQ(doc.Data().Circuit.InNode, 1);
  EXPECT_FALSE(doc.DataModified());
  LowPass();
  // One record, not two: the refused edit sent no deChanged event.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Before.Circuit.PartCount, 0);
  EXPECT_EQ(records[0].After.Circuit.PartCount, 2);
}

TEST_F(DocumentTest, SaveAndLoadSetTheNameTheListAndClearTheMark) {
  LowPass();
  std::string message;
  ASSERT_TRUE(doc.Save(File("a.nwd"), true, message)) << message;
  EXPECT_EQ(doc.SchName(), File("a.nwd"));
  EXPECT_FALSE(doc.DataModified());
  EXPECT_EQ(doc.FileList().Items(), std::vector<std::string>{File("a.nwd")});

  doc.New();
  EXPECT_EQ(doc.SchName(), "");
  ASSERT_TRUE(doc.Load(File("a.nwd"), false, message)) << message;
  EXPECT_EQ(doc.Data().Circuit.PartCount, 2);
  EXPECT_FALSE(calc.Calculated());
  EXPECT_EQ(events.back().Event, deReplaced);
}

TEST_F(DocumentTest, AFailedLoadOrSaveLeavesTheCircuitNameAndMark) {
  LowPass();
  std::string message;
  ASSERT_TRUE(doc.Save(File("keep.nwd"), true, message));
  // Edited after the save, so the mark is set and 5e3 differs from the 1e3 on disk; a failed load
  // that touched either would show.
  doc.Change("Edit R1", chCircuit, [](TCircuitData& d) {
    d.Circuit.Parts[1].Value = 5e3;
    return true;
  });
  // Put into the list by hand, since the file never existed; otherwise its removal by the failed
  // load could not be seen.
  doc.FileList().AddString(File("gone.nwd"));
  {
    std::ofstream bad(File("bad.nwd"));
    // The section belongs to a circuit file, so it is the scale type out of range that refuses
    // this one.
    bad << "[Frequency]\nScaleType=9\n";
  }
  struct Case {
    const char* name;
    bool notFound;
  };
  for (const Case& c : {Case{"gone.nwd", true}, Case{"bad.nwd", false}}) {
    message.clear();
    EXPECT_FALSE(doc.Load(File(c.name), true, message)) << c.name;
    EXPECT_NE(message.find(File(c.name)), std::string::npos) << message;
    EXPECT_EQ(doc.SchName(), File("keep.nwd"));
    EXPECT_TRUE(doc.DataModified());
    EXPECT_EQ(doc.Data().Circuit.Parts[1].Value, 5e3);
    // A missing file leaves the list, a refused one never enters it.
    EXPECT_EQ(doc.FileList().IndexOf(File(c.name)), -1) << c.name;
  }
  message.clear();
  EXPECT_FALSE(doc.Save((dir / "no" / "such" / "x.nwd").string(), true, message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(doc.SchName(), File("keep.nwd"));
  EXPECT_TRUE(doc.DataModified());
  EXPECT_EQ(doc.FileList().IndexOf((dir / "no" / "such" / "x.nwd").string()), -1);
}

// Whether a save would write over another program's change depends on the bytes in the file's
// place, not on its time or on which file it is.
TEST_F(DocumentTest, ASaveOverwritesAChangeOnlyWhenOtherBytesAreInTheFilesPlace) {
  LowPass();
  // As an editor saves: a new file renamed over the old one.
  const auto rewrite = [](const fs::path& f, const std::string& bytes) {
    // The rename puts a different file under the old name, so a check by file identity would take
    // even the same bytes for a change.
    test::WriteAll(f.string() + ".new", bytes);
    fs::rename(f.string() + ".new", f);
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> meanwhile;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"nothing", [](const fs::path&) {}, false},
      {"touched",
       [](const fs::path& f) {
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::hours(1));
       },
       false},
      {"the same bytes saved again", [&](const fs::path& f) { rewrite(f, test::ReadAll(f)); },
       false},
      {"a digit changed, size and time kept",
       [](const fs::path& f) {
         // Both texts are 14 characters long and the old time is put back, so neither size nor
         // time gives the change away; only the bytes do.
         const auto time = fs::last_write_time(f);
         std::string bytes = test::ReadAll(f);
         bytes.replace(bytes.find("Value=1.0000E3"), 14, "Value=2.0000E3");
         test::WriteAll(f, bytes);
         fs::last_write_time(f, time);
       },
       true},
      {"a line added", [&](const fs::path& f) { rewrite(f, test::ReadAll(f) + "[Other]\n"); },
       true},
      {"deleted", [](const fs::path& f) { fs::remove(f); }, false},
      {"renamed away", [](const fs::path& f) { fs::rename(f, f.string() + ".old"); }, false},
      {"renamed away, another circuit in its place",
       [](const fs::path& f) {
         fs::rename(f, f.string() + ".old");
         test::WriteAll(f, "[Global]\nPartCount=0\n");
       },
       true},
      {"a folder in its place",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       true},
      // Never opened: a pipe would wait for a writer.
      {"a pipe in its place",
       [](const fs::path& f) {
         fs::remove(f);
         // A failing ASSERT leaves just this lambda; the loop goes on and compares the answer all
         // the same.
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
       },
       true},
      {"its folder gone", [](const fs::path& f) { fs::remove_all(f.parent_path()); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A folder for each case, because some cases leave a pipe or a folder under the file's name
    // and one removes the parent folder.
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directory(folder);
    const std::string file = (folder / "a.nwd").string();
    std::string message;
    ASSERT_TRUE(doc.Save(file, false, message)) << message;
    c.meanwhile(file);
    EXPECT_EQ(doc.OverwritesChange(file), c.changed) << c.name;
  }
  // In a folder that cannot be written the file is compared all the same, and a save written
  // in place takes the stamp of what it wrote.
  const fs::path folder = dir / "locked";
  fs::create_directory(folder);
  const std::string file = (folder / "a.nwd").string();
  std::string message;
  ASSERT_TRUE(doc.Save(file, false, message)) << message;
  const test::TFolderLock lock(folder);
  // Without the lock the rest would not test a folder that cannot be written.
  if (!lock.Locked()) return;
  test::WriteAll(file, test::ReadAll(file) + "[Other]\n");
  EXPECT_TRUE(doc.OverwritesChange(file));
  ASSERT_TRUE(doc.Save(file, false, message)) << message;
  EXPECT_FALSE(doc.OverwritesChange(file));
}

// The case of two windows on one circuit: each sees the other's save, never its own.
TEST_F(DocumentTest, TwoDocumentsOnOneFileSeeEachOthersSavesAndNotTheirOwn) {
  LowPass();
  const std::string a = File("a.nwd");
  std::string message;
  ASSERT_TRUE(doc.Save(a, false, message)) << message;
  // Loaded from the same bytes that doc has just saved, so neither document sees a change yet.
  TCircuitDocument other;
  ASSERT_TRUE(other.Load(a, false, message)) << message;
  EXPECT_FALSE(doc.OverwritesChange(a));
  EXPECT_FALSE(other.OverwritesChange(a));

  other.Change("Edit R1", chCircuit, [](TCircuitData& d) {
    d.Circuit.Parts[1].Value = 2e3;
    return true;
  });
  ASSERT_TRUE(other.Save(a, false, message)) << message;
  EXPECT_TRUE(doc.OverwritesChange(a));
  EXPECT_FALSE(other.OverwritesChange(a));
  // Reached by another name it is the same file.
  fs::create_symlink(a, dir / "link.nwd");
  EXPECT_TRUE(doc.OverwritesChange(File("link.nwd")));
  // Nothing lies at b.nwd yet, so a save there would overwrite nothing.
  EXPECT_FALSE(doc.OverwritesChange(File("b.nwd")));

  // Saved anyway: now the other one would write over a change.
  ASSERT_TRUE(doc.Save(a, false, message)) << message;
  EXPECT_FALSE(doc.OverwritesChange(a));
  EXPECT_TRUE(other.OverwritesChange(a));
  // Saved under another name, the first file is none of this document's business any more.
  ASSERT_TRUE(other.Save(File("b.nwd"), false, message)) << message;
  EXPECT_FALSE(other.OverwritesChange(a));
  // Loaded again, it is the file as it is now.
  ASSERT_TRUE(other.Load(a, false, message)) << message;
  EXPECT_FALSE(other.OverwritesChange(a));
  // The first document's save replaced the 2e3 on disk with its own 1e3, and loading drops the 2e3
  // this one still held.
  EXPECT_EQ(other.Data().Circuit.Parts[1].Value, 1e3);
}

TEST_F(DocumentTest, ACircuitTakenInIsNewAndChangedAndNamedAfterWhereItCameFrom) {
  LowPass();
  std::string message;
  ASSERT_TRUE(doc.Save(File("a.nwd"), true, message)) << message;
  TCircuitData taken;
  taken.Circuit = MakeCircuit({{ptR, 1, 2, 0, 15.8e3}, {ptC, 2, 0, 0, 33e-9}}, 1, {2});
  events.clear();
  doc.NewFrom(taken, "/x/filter.cir");
  EXPECT_EQ(doc.Data(), taken);
  EXPECT_EQ(doc.SchName(), "");
  EXPECT_EQ(doc.TitleName(), "/x/filter.cir");
  EXPECT_TRUE(doc.DataModified());
  // The step LowPass() made before is gone as well: undo cannot lead back into the circuit that
  // was replaced.
  EXPECT_FALSE(doc.History().CanUndo());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Event, deReplaced);
  EXPECT_EQ(doc.FileList().Items(), std::vector<std::string>{File("a.nwd")});
  // No state of its history is the saved one: undone back to it, it is still unsaved.
  doc.Change("Edit R1", chCircuit, [](TCircuitData& d) {
    d.Circuit.Parts[1].Value = 2e3;
    return true;
  });
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.DataModified());
  // Once saved it is a circuit file like any other.
  ASSERT_TRUE(doc.Save(File("filter.nwd"), true, message)) << message;
  EXPECT_EQ(doc.TitleName(), File("filter.nwd"));
  EXPECT_FALSE(doc.DataModified());
  doc.NewFrom(taken, "/x/filter.cir");
  // New() clears the title and the mark that NewFrom has just set again.
  doc.New();
  EXPECT_EQ(doc.TitleName(), "");
  EXPECT_FALSE(doc.DataModified());
}

TEST(DocumentTitle, NamesTheFileWithoutFolderOrUnknown) {
  // The untitled form has two spaces before the bracket, the named one has one. In the named form
  // just the part up to the last slash is cut, so the bar in the name stays.
  EXPECT_EQ(DocumentTitle("", "0.1.0"), "Calculation of frequency responses 0.1.0  [untitled]");
  EXPECT_EQ(DocumentTitle("/a/b|c.nwd", "0.1.0"),
            "Calculation of frequency responses 0.1.0 [b|c.nwd]");
}

}  // namespace
}  // namespace tlm
