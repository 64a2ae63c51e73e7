#include "persistence/circuit_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "calc/calculator.h"
#include "core/analysis_helpers.h"
#include "env/decimal.h"

namespace tlm {
namespace {

namespace fs = std::filesystem;
using test::MakeCircuit;

struct TSilent : TCalcReporter {
  std::vector<TCalcReportKind> kinds;
  void Report(TCalcReportKind kind, const std::string&) override { kinds.push_back(kind); }
};

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    dir = fs::temp_directory_path() /
          ("tlm_doc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    subscription = doc.Subscribe([this](const TDocumentChange& c) { events.push_back(c); });
  }
  void TearDown() override {
    fs::remove_all(dir);
    SetDecimalSeparator(0);
  }
  std::string File(const std::string& name) const { return (dir / name).string(); }
  void LowPass() {
    doc.Change("Circuit", chCircuit, [](TCircuitData& d) {
      d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
      return true;
    });
  }

  fs::path dir;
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
    ASSERT_TRUE(calc.Calculate(reporter));
    doc.ClearModified();
    events.clear();
    doc.Change("Edit R1", c.kind, [](TCircuitData& d) {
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
    if (c.Event == deChanged) records.push_back(*c.Record);
  });
  EXPECT_FALSE(doc.Change("Nothing", chCircuit, [](TCircuitData& d) {
    d.Circuit.InNode = 7;
    return false;
  }));
  EXPECT_EQ(doc.Data().Circuit.InNode, 1);
  EXPECT_FALSE(doc.DataModified());
  LowPass();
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
  doc.Change("Edit R1", chCircuit, [](TCircuitData& d) {
    d.Circuit.Parts[1].Value = 5e3;
    return true;
  });
  doc.FileList().AddString(File("gone.nwd"));
  {
    std::ofstream bad(File("bad.nwd"));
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

TEST(DocumentTitle, NamesTheFileWithoutFolderOrUnknown) {
  EXPECT_EQ(DocumentTitle("", "0.1.0"), "Calculation of frequency responses 0.1.0  [unknown]");
  EXPECT_EQ(DocumentTitle("/a/b|c.nwd", "0.1.0"),
            "Calculation of frequency responses 0.1.0 [b|c.nwd]");
}

}  // namespace
}  // namespace tlm
