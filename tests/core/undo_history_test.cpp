/*
 * Exercises the undo history first on its own, with hand-made records, and then through the
 * document that fills it. Record takes the data before and after a change; Undo and Redo move
 * through the entries and return the one passed, whose Before or After is the state to restore,
 * and Undo gives nullptr when nothing is left. The document records accepted edits that really
 * change the data, and its modified mark must follow the saved state through undo and redo.
 * Between the two parts, SameCircuitData settles which differences count as a change.
 */
#include "persistence/undo_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "calc/calculator.h"
#include "core/analysis_helpers.h"
#include "core/field_count.h"
#include "env/decimal.h"
#include "persistence/circuit_document.h"

namespace tlm {
namespace {

using test::MakeCircuit;
using namespace std::chrono_literals;

// A record whose data differs only in the input node, so each state is easy to tell.
TChangeRecord Step(const std::string& name, int from, int to, const std::string& key = {}) {
  // Steps recorded in a row fit together only if each from equals the to before it, as in 1 to 2
  // and 2 to 3. Without a key a step is not merged with the one before.
  TChangeRecord r;
  r.Name = name;
  r.Before.Circuit.InNode = from;
  r.After.Circuit.InNode = to;
  r.MergeKey = key;
  return r;
}

TEST(UndoHistory, StepsBackAndForthInOrderAndANewChangeDropsTheRedoSteps) {
  TUndoHistory h;
  EXPECT_EQ(h.Undo(), nullptr);
  EXPECT_EQ(h.UndoName(), "");
  h.Record(Step("A", 1, 2));
  h.Record(Step("B", 2, 3));
  EXPECT_EQ(h.UndoName(), "B");
  const TChangeRecord* r = h.Undo();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Before.Circuit.InNode, 2);
  EXPECT_EQ(h.UndoName(), "A");
  EXPECT_EQ(h.RedoName(), "B");
  r = h.Redo();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->After.Circuit.InNode, 3);
  EXPECT_FALSE(h.CanRedo());

  h.Undo();
  h.Undo();
  // Both steps are undone here, so C takes the place of A and B: one entry is left, not three.
  h.Record(Step("C", 1, 5));
  EXPECT_EQ(h.Count(), 1u);
  EXPECT_EQ(h.UndoName(), "C");
  EXPECT_FALSE(h.CanRedo());
}

TEST(UndoHistory, TheSavedStateIsFoundAgainUnlessItsBranchWasDropped) {
  TUndoHistory h;
  EXPECT_TRUE(h.AtSavedState());
  h.Record(Step("A", 1, 2));
  EXPECT_FALSE(h.AtSavedState());
  h.Undo();
  EXPECT_TRUE(h.AtSavedState());
  h.Redo();
  h.MarkSaved();
  h.Record(Step("B", 2, 3));
  h.Undo();
  EXPECT_TRUE(h.AtSavedState());
  // Saved after A; going back before A and changing something else leaves no way back to it.
  h.Undo();
  h.Record(Step("C", 1, 4));
  h.Undo();
  EXPECT_FALSE(h.AtSavedState());
  // After C the history stands at its first entry again, just as when it was saved after A.
  // Comparing positions alone would call this the saved state, though the input node is now 4 and
  // not 2.
  h.Redo();
  EXPECT_FALSE(h.AtSavedState());
  h.Clear();
  EXPECT_TRUE(h.AtSavedState());
  EXPECT_FALSE(h.CanUndo());
}

TEST(UndoHistory, QuickStepsWithTheSameKeyAreOneEntry) {
  // Record takes the time as an argument, so the window of one second is tested to the millisecond
  // without waiting.
  const TUndoHistory::TClock::time_point t0{};
  struct Case {
    const char* name;
    const char* secondKey;
    std::chrono::milliseconds gap;
    bool undoBetween;
    bool savedBetween;
    std::size_t entries;
  };
  const Case cases[] = {
      {"same key within a second", "tune:R2", 400ms, false, false, 1},
      {"same key exactly a second later", "tune:R2", 1000ms, false, false, 1},
      {"same key after more than a second", "tune:R2", 1001ms, false, false, 2},
      {"another key", "tune:R3", 10ms, false, false, 2},
      {"no key", "", 10ms, false, false, 2},
      {"after an undo and redo", "tune:R2", 10ms, true, false, 2},
      {"after a save", "tune:R2", 10ms, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUndoHistory h;
    h.Record(Step("Tune R2", 1, 2, "tune:R2"), t0);
    // Going back and forth ends the run: key and gap would allow a merge, yet the next step stays
    // apart.
    if (c.undoBetween) {
      h.Undo();
      h.Redo();
    }
    // A step merged into the saved one would take away the saved state, input node 2, as a place
    // where undo can stop.
    if (c.savedBetween) h.MarkSaved();
    h.Record(Step("Tune R2", 2, 3, c.secondKey), t0 + c.gap);
    EXPECT_EQ(h.Count(), c.entries);
    // Either way one undo goes back to the state before the second step or before both.
    const TChangeRecord* r = h.Undo();
    ASSERT_NE(r, nullptr);
    // Merged, the entry keeps the first Before and takes the last After, 1 and 3; kept apart, the
    // second entry runs from 2 to 3.
    EXPECT_EQ(r->Before.Circuit.InNode, c.entries == 1 ? 1 : 2);
    EXPECT_EQ(r->After.Circuit.InNode, 3);
  }
  // A run of steps keeps merging as long as each follows the one before within the window.
  TUndoHistory h;
  // The window is counted from the latest step, not from the first: five steps 900 ms apart span
  // 3.6 s and are still one entry.
  for (int i = 0; i < 5; ++i) h.Record(Step("Tune", i, i + 1, "k"), t0 + i * 900ms);
  EXPECT_EQ(h.Count(), 1u);
}

TEST(UndoHistory, TheOldestEntriesGoBeyondTheLimit) {
  TUndoHistory h;
  h.MarkSaved();
  // Three steps more than fit push out S0, S1 and S2. Undoing everything then ends at input node
  // 3, while the save was made at the state before S0.
  for (int i = 0; i < static_cast<int>(TUndoHistory::MaxEntries) + 3; ++i)
    h.Record(Step("S" + std::to_string(i), i, i + 1));
  EXPECT_EQ(h.Count(), TUndoHistory::MaxEntries);
  while (h.CanUndo()) h.Undo();
  EXPECT_FALSE(h.AtSavedState());  // the saved state was older than any entry left
  EXPECT_EQ(h.RedoName(), "S3");
}

TEST(SameCircuitData, WhatACalculationSetsDoesNotCount) {
  TCircuitData a;
  a.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  TCircuitData b = a;
  b.Circuit.VarCount = 3;
  b.Scales.ScAmpl.SBeg = -80;    // automatic: the calculation sets it
  b.Circuit.Parts[7].Value = 5;  // behind the last component
  EXPECT_TRUE(SameCircuitData(a, b));
  const auto differs = [&](const char* what, auto&& change) {
    TCircuitData c = a;
    change(c);
    EXPECT_FALSE(SameCircuitData(a, c)) << what;
  };
  differs("value", [](TCircuitData& d) { d.Circuit.Parts[2].Value = 2e-7; });
  differs("note", [](TCircuitData& d) { d.Circuit.Parts[1].Desc = "x"; });
  differs("description", [](TCircuitData& d) { d.Circuit.Description = "x"; });
  differs("output", [](TCircuitData& d) { d.Circuit.OutNodes[1] = 1; });
  differs("variable values", [](TCircuitData& d) { d.Circuit.VarValues = {1}; });
  differs("fixed limit", [](TCircuitData& d) { d.Scales.ScPhase.Auto = false; });
  differs("frequency", [](TCircuitData& d) { d.Scales.ScFreq.SEnd = 1e6; });
  differs("width", [](TCircuitData& d) { d.Lines.CvVarWidth = 5; });
  differs("colour", [](TCircuitData& d) { d.Lines.CvFixColors[4] = 0; });
  differs("tolerances", [](TCircuitData& d) { d.Tolerances.Runs += 1; });
}

// The document's side: what is recorded and how the mark follows undo and redo.
class DocumentUndo : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override {
    std::filesystem::remove(file);
    SetDecimalSeparator(0);
  }
  void SetValue(double value) {
    // An edit that returns true is accepted, but Change still records nothing if the value was
    // already there.
    doc.Change("Edit R1", chCircuit, [value](TCircuitData& d) {
      d.Circuit.Parts[1].Value = value;
      return true;
    });
  }
  TCircuitDocument doc;
  std::string file =
      (std::filesystem::temp_directory_path() / ("tlm_undo_" + std::to_string(::getpid()) + ".nwd"))
          .string();
};

TEST_F(DocumentUndo, UndoingBackToTheSavedStateClearsTheMark) {
  doc.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    return true;
  });
  std::string message;
  // Saved at 1e3 with one entry in the history; the edits lead on to 2e3 and 3e3, so two undos
  // come back to what the file holds.
  ASSERT_TRUE(doc.Save(file, false, message)) << message;
  SetValue(2e3);
  SetValue(3e3);
  std::vector<TDocumentChange> events;
  const TSubscription subscription =
      doc.Subscribe([&](const TDocumentChange& c) { events.push_back(c); });

  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Data().Circuit.Parts[1].Value, 2e3);
  EXPECT_TRUE(doc.DataModified());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().Event, deRestored);
  EXPECT_EQ(events.back().Name, "Edit R1");
  EXPECT_TRUE(events.back().Undone);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Data().Circuit.Parts[1].Value, 1e3);
  EXPECT_FALSE(doc.DataModified());
  // Saving neither adds an entry nor clears the list: the step made before the save can still be
  // undone.
  EXPECT_EQ(doc.History().UndoName(), "Circuit");
  ASSERT_TRUE(doc.Redo());
  EXPECT_TRUE(doc.DataModified());
  // Saved here: now the way back is the change.
  ASSERT_TRUE(doc.Save(file, false, message)) << message;
  // The same 1e3 that counted as saved a moment ago is now a modification, since the file holds
  // 2e3.
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.DataModified());
  ASSERT_TRUE(doc.Redo());
  EXPECT_FALSE(doc.DataModified());
}

TEST_F(DocumentUndo, OnlyRealChangesAreRecordedAndNewOrLoadStartAFreshHistory) {
  doc.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}}, 1, {2});
    return true;
  });
  // Fields read back and edits that change nothing leave no entry.
  doc.Change("Read fields", chControls, [](TCircuitData& d) {
    // The input node does change here, from 1 to 2, but a change of kind chControls is not
    // recorded.
    d.Circuit.InNode = 2;
    return true;
  });
  // R1 is 1e3 already, so before and after are equal.
  SetValue(1e3);
  // An edit refuses by returning false; Change passes that on and makes no entry, even though the
  // edit has written to its argument.
  EXPECT_FALSE(doc.Change("Refused", chCircuit, [](TCircuitData& d) {
    d.Circuit.InNode = 3;
    return false;
  }));
  EXPECT_EQ(doc.History().Count(), 1u);
  EXPECT_EQ(doc.History().UndoName(), "Circuit");

  std::string message;
  ASSERT_TRUE(doc.Save(file, false, message)) << message;
  SetValue(5e3);
  // Loading puts R1 back to 1e3, so the same edit below is a real change again and gives New an
  // entry to clear.
  ASSERT_TRUE(doc.Load(file, false, message)) << message;
  EXPECT_FALSE(doc.History().CanUndo());
  EXPECT_FALSE(doc.Undo());
  SetValue(5e3);
  doc.New();
  EXPECT_FALSE(doc.History().CanUndo());
  EXPECT_FALSE(doc.Redo());
  EXPECT_FALSE(doc.DataModified());
}

// Every field of the circuit data, changed alone, is one step that undo takes back and redo
// makes again; what a calculation sets is left out on purpose and makes no step. The counts
// fail when a field is added to the data: give it its row.
TEST_F(DocumentUndo, EveryFieldOfTheCircuitDataIsUndoableOnItsOwn) {
  EXPECT_EQ(test::FieldCount<TCircuitData>(), 7u);
  EXPECT_EQ(test::FieldCount<TCircuit>(), 9u);
  EXPECT_EQ(test::FieldCount<TPart>(), 9u);
  EXPECT_EQ(test::FieldCount<TScales>(), 6u);
  EXPECT_EQ(test::FieldCount<TScale>(), 4u);
  EXPECT_EQ(test::FieldCount<TLineSettings>(), 7u);
  EXPECT_EQ(test::FieldCount<TToleranceSettings>(), 6u);

  // Every axis with typed limits, so that its limits are the user's.
  TCircuitData base;
  base.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptOP, 2, 3, 3, 1e5}}, 1, {3});
  for (TScale TScales::*axis :
       {&TScales::ScFreq, &TScales::ScAmpl, &TScales::ScPhase, &TScales::ScReal, &TScales::ScImag})
    (base.Scales.*axis).Auto = false;

  using TEdit = std::function<void(TCircuitData&)>;
  // A row must set a value that differs from base, or it makes no step and fails: the first output
  // node, for instance, goes from 3 to 2.
  std::vector<std::pair<std::string, TEdit>> fields = {
      {"description", [](TCircuitData& d) { d.Circuit.Description = "x"; }},
      {"component count", [](TCircuitData& d) { d.Circuit.PartCount = 1; }},
      {"kind", [](TCircuitData& d) { d.Circuit.Parts[1].Typ = ptL; }},
      {"number", [](TCircuitData& d) { d.Circuit.Parts[1].Nr = 7; }},
      {"pin 1", [](TCircuitData& d) { d.Circuit.Parts[1].KnP = 4; }},
      {"pin 2", [](TCircuitData& d) { d.Circuit.Parts[1].KnN = 4; }},
      {"output pin", [](TCircuitData& d) { d.Circuit.Parts[2].KnO = 4; }},
      {"note", [](TCircuitData& d) { d.Circuit.Parts[2].Desc = "x"; }},
      {"value", [](TCircuitData& d) { d.Circuit.Parts[1].Value = 2.2e3; }},
      {"corner frequency", [](TCircuitData& d) { d.Circuit.Parts[2].Freq = 50; }},
      {"own tolerance", [](TCircuitData& d) { d.Circuit.Parts[1].Tolerance = 5; }},
      {"input node", [](TCircuitData& d) { d.Circuit.InNode = 2; }},
      {"output count", [](TCircuitData& d) { d.Circuit.ONodeCount = 2; }},
      {"output nodes", [](TCircuitData& d) { d.Circuit.OutNodes[1] = 2; }},
      {"variable component", [](TCircuitData& d) { d.Circuit.VarNdx = 1; }},
      {"variable values", [](TCircuitData& d) { d.Circuit.VarValues = {2e3}; }},
      {"fixed-value colours", [](TCircuitData& d) { d.Lines.CvFixColors[4] = 0; }},
      {"variable-value colours", [](TCircuitData& d) { d.Lines.CvVarColors[1] = 0; }},
      {"fixed-value style", [](TCircuitData& d) { d.Lines.CvFixStyle = 1; }},
      {"variable-value style", [](TCircuitData& d) { d.Lines.CvVarStyle = 1; }},
      {"fixed-value width", [](TCircuitData& d) { d.Lines.CvFixWidth = 5; }},
      {"variable-value width", [](TCircuitData& d) { d.Lines.CvVarWidth = 5; }},
      {"shades of the family", [](TCircuitData& d) { d.Lines.Shades = true; }},
      {"curve labels on the page", [](TCircuitData& d) { d.PageLabels = true; }},
      {"lower panel", [](TCircuitData& d) { d.Lower = lpGroupDelay; }},
      {"unit of the map's axes", [](TCircuitData& d) { d.PoleUnit = puRadPerSecond; }},
      {"equal scale", [](TCircuitData& d) { d.Scales.EqualScale = true; }},
      {"kind tolerances", [](TCircuitData& d) { d.Tolerances.KindPercent[2] = 2; }},
      {"tolerance method", [](TCircuitData& d) { d.Tolerances.Method = tmWorstCase; }},
      {"deviation law", [](TCircuitData& d) { d.Tolerances.Law = dlGaussian; }},
      {"runs", [](TCircuitData& d) { d.Tolerances.Runs = 200; }},
      {"seed", [](TCircuitData& d) { d.Tolerances.Seed = 7; }},
      {"band shown", [](TCircuitData& d) { d.Tolerances.ShowBand = true; }},
  };
  const std::pair<const char*, TScale TScales::*> axes[] = {
      {"amplitude", &TScales::ScAmpl}, {"phase", &TScales::ScPhase},    {"real", &TScales::ScReal},
      {"imaginary", &TScales::ScImag}, {"frequency", &TScales::ScFreq},
  };
  for (const auto& [name, axis] : axes) {
    const std::string axisName = name;
    // The frequency axis has no automatic limits: its box has no effect.
    if (axis != &TScales::ScFreq)
      fields.emplace_back(axisName + " automatic",
                          [axis = axis](TCircuitData& d) { (d.Scales.*axis).Auto = true; });
    // The mode is toggled rather than set, so the row changes something whichever mode the axis
    // starts in. The capture has an initialiser because a C++17 lambda cannot capture a structured
    // binding by name.
    fields.emplace_back(axisName + " mode", [axis = axis](TCircuitData& d) {
      (d.Scales.*axis).Mode = (d.Scales.*axis).Mode == scLog ? scLin : scLog;
    });
    // A shift of 1 makes a step only because base has typed limits; on an automatic axis it makes
    // none, as the last loop checks.
    fields.emplace_back(axisName + " from",
                        [axis = axis](TCircuitData& d) { (d.Scales.*axis).SBeg -= 1; });
    fields.emplace_back(axisName + " to",
                        [axis = axis](TCircuitData& d) { (d.Scales.*axis).SEnd += 1; });
  }
  // Gives the number of entries one edit adds. Replace may add an entry for the start itself, so
  // the count is taken after it. At MaxEntries a new entry pushes out an old one and the
  // difference would be 0, so the steps of this test must stay below the limit.
  const auto change = [&](const TCircuitData& from, const TEdit& edit) {
    doc.Replace("Start", chCircuit, from);
    const std::size_t entries = doc.History().Count();
    // The edit returns nothing, so the comma supplies the true that accepts it. chView is given
    // for circuit fields too: the step must come from the data that changed, not from the kind
    // named here.
    doc.Change("Field", chView, [&](TCircuitData& d) { return edit(d), true; });
    return doc.History().Count() - entries;
  };
  for (const auto& [name, edit] : fields) {
    SCOPED_TRACE(name);
    // Worked out without the document, so that redo is compared in full with independent data.
    TCircuitData after = base;
    edit(after);
    const std::size_t steps = change(base, edit);
    EXPECT_EQ(steps, 1u) << "the change is a step of its own";
    // If the edit made no entry, Undo would take back the start step instead.
    if (steps != 1u) continue;
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Data() == base);
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(doc.Data() == after);
  }

  // In base a new SBeg is a step, as its limits are typed; the row on automatic limits needs an
  // axis that is automatic.
  TCircuitData automatic = base;
  automatic.Scales.ScAmpl.Auto = true;
  const std::pair<const char*, TEdit> calculated[] = {
      {"count of variable values", [](TCircuitData& d) { d.Circuit.VarCount = 3; }},
      {"limits of an automatic axis", [](TCircuitData& d) { d.Scales.ScAmpl.SBeg = -80; }},
      {"places behind the last component", [](TCircuitData& d) { d.Circuit.Parts[7].Value = 5; }},
      {"automatic frequency axis", [](TCircuitData& d) { d.Scales.ScFreq.Auto = true; }},
  };
  for (const auto& [name, edit] : calculated) {
    SCOPED_TRACE(name);
    EXPECT_EQ(change(automatic, edit), 0u) << "no step";
  }
}

TEST_F(DocumentUndo, ACircuitStepDropsTheResultsAndASettingsStepKeepsThem) {
  TCalculator calc(doc);
  doc.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    return true;
  });
  struct TQuiet : TCalcReporter {
    void Report(TCalcReportKind, const std::string&) override {}
  } quiet;
  doc.Change("Lines", chView, [](TCircuitData& d) {
    d.Lines.CvFixWidth = 7;
    return true;
  });
  // Calculated after both steps. It must add no entry itself, or the next Undo would not reach the
  // line width.
  ASSERT_TRUE(calc.Calculate(quiet));
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Data().Lines.CvFixWidth, 2);
  EXPECT_TRUE(calc.Calculated());
  // The second undo takes back the circuit that the results belong to and leaves an empty one, so
  // the results must go too.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Data().Circuit.PartCount, 0);
  EXPECT_FALSE(calc.Calculated());
}

}  // namespace
}  // namespace tlm
