/*
 * Checks the editing rules of a TCircuit: reading and writing the output node list, numbering,
 * adding, changing and deleting components, and keeping the variable component's marking and
 * values in step with them. Each test builds its own circuit, by hand or through the helpers, runs
 * one or more edits and then reads the fields back. Parts and OutNodes are filled from index 1, so
 * place 0 is never a component. Refused edits are checked twice, for their return value and for
 * the state they leave behind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "analysis/circuit.h"
#include "core/analysis_helpers.h"
#include "core/case_name.h"

namespace tlm {
namespace {

struct OutputCase {
  const char* text;
  // Expected return value of SetOutputNodes, which is true when the text is refused.
  bool error;
  // Nodes expected afterwards, also for a refused text: "2,,3" fails at the empty entry but keeps
  // the 2 already read.
  std::vector<int> nodes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OutputCase.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SetOutputNodesTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(SetOutputNodesTest, ReadsTheList) {
  const OutputCase& c = GetParam();
  TCircuit circuit;
  // Start from four outputs: the count must be reset first.
  ASSERT_FALSE(SetOutputNodes(circuit, "5,6,7,8"));
  EXPECT_EQ(SetOutputNodes(circuit, c.text), c.error);
  ASSERT_EQ(circuit.ONodeCount, static_cast<int>(c.nodes.size()));
  // The count may exceed what is stored: "1,2,3,4,5" gives ONodeCount 5, but only OutNodes[1] to
  // OutNodes[4] can be compared.
  for (std::size_t k = 0; k < c.nodes.size() && k < 4; ++k)
    EXPECT_EQ(circuit.OutNodes[k + 1], c.nodes[k]) << k;
}

// A blank is accepted before a number but not between a number and its comma. A comma at the very
// end adds nothing, while a comma followed by a blank adds node 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, SetOutputNodesTest,
    ::testing::Values(OutputCase{"2", false, {2}}, OutputCase{"2,3", false, {2, 3}},
                      OutputCase{"2, 3", false, {2, 3}}, OutputCase{"  2,3", false, {2, 3}},
                      OutputCase{"2,", false, {2}}, OutputCase{"", false, {}},
                      OutputCase{"2,3,4,5", false, {2, 3, 4, 5}},
                      OutputCase{"+4,-1", false, {4, -1}}, OutputCase{"2 ,3", true, {}},
                      OutputCase{"2,,3", true, {2}}, OutputCase{"3,x", true, {3}},
                      OutputCase{"2, ", false, {2, 0}}, OutputCase{"2x", true, {}},
                      OutputCase{"+-2", true, {}}, OutputCase{"99999999999", true, {}},
                      // A fifth node is counted for the calculation to refuse, not stored.
                      OutputCase{"1,2,3,4,5", false, {1, 2, 3, 4, 5}}),
    [](const auto& info) { return tlm::test::CaseName(info.index, info.param.text); });

TEST(SetOutputNodes, KeepsNodesReadBeforeTheFault) {
  TCircuit c;
  EXPECT_TRUE(SetOutputNodes(c, "2 ,3"));
  EXPECT_EQ(c.ONodeCount, 0);
  // The 4 is stored before the fault; the 2 is followed by a blank and is refused along with the
  // rest.
  EXPECT_TRUE(SetOutputNodes(c, "4,2 ,3"));
  ASSERT_EQ(c.ONodeCount, 1);
  EXPECT_EQ(c.OutNodes[1], 4);
}

TEST(OutputNodesText, JoinsWithoutBlanks) {
  TCircuit c;
  EXPECT_EQ(OutputNodesText(c), "2");
  // This text is itself refused at the blank after 3; the next call must replace whatever it left.
  SetOutputNodes(c, " 2, 3 ,");
  SetOutputNodes(c, "12, 3");
  EXPECT_EQ(OutputNodesText(c), "12,3");
  SetOutputNodes(c, "");
  EXPECT_EQ(OutputNodesText(c), "");
  // The count is now 5, yet the text may list only the four stored nodes.
  SetOutputNodes(c, "1,2,3,4,5");
  EXPECT_EQ(OutputNodesText(c), "1,2,3,4");
}

TEST(PartNames, LetterAndNumber) {
  TPart p = NewPart();
  EXPECT_EQ(p.Typ, ptR);
  EXPECT_EQ(p.KnN, 1);
  EXPECT_EQ(p.KnO, 2);
  EXPECT_EQ(p.Value, 1000.0);
  EXPECT_EQ(p.Freq, 20.0);
  p.Nr = 12;
  p.Typ = ptC;
  EXPECT_EQ(PartName(p), "C12");
  p.Typ = ptOP;
  p.Nr = 2;
  EXPECT_EQ(PartName(p), "OP2");
}

// The number comes from the highest one in use, not from how many there are: with a single
// inductor named L4 the next is L5, not L2. The number already in the passed part is overwritten,
// so the capacitor arriving as 7 becomes C1.
TEST(AddPart, NumbersAfterTheHighestOfTheSameType) {
  TCircuit c = test::MakeCircuit({{ptL, 1, 2, 0, 1e-3}, {ptR, 2, 0, 0, 1e3}}, 1, {2});
  c.Parts[1].Nr = 4;  // L4
  TPart l = NewPart();
  l.Typ = ptL;
  l.Nr = 1;  // as chosen in the editor
  ASSERT_TRUE(AddPart(c, l));
  EXPECT_EQ(PartName(c.Parts[3]), "L5");
  TPart cap = NewPart();
  cap.Typ = ptC;
  cap.Nr = 7;
  ASSERT_TRUE(AddPart(c, cap));
  EXPECT_EQ(PartName(c.Parts[4]), "C1");
  EXPECT_EQ(NextPartNr(c, ptL, 3), 5);  // L4 is left once L5 itself is not counted
}

// One more than the largest 32-bit number would overflow, so the new resistor gets that same
// number and two components share a name.
TEST(AddPart, LargestNumberDoesNotWrapAround) {
  TCircuit c = test::MakeCircuit({{ptR, 1, 2, 0, 1e3}}, 1, {2});
  c.Parts[1].Nr = std::numeric_limits<std::int32_t>::max();
  ASSERT_TRUE(AddPart(c, NewPart()));
  EXPECT_EQ(c.Parts[2].Nr, std::numeric_limits<std::int32_t>::max());
}

TEST(AddPart, RefusesTheFiftyFirst) {
  TCircuit c;
  for (int i = 0; i < MaxParts; ++i) ASSERT_TRUE(AddPart(c, NewPart()));
  // All parts are resistors, so the last number equals the count.
  EXPECT_EQ(c.Parts[MaxParts].Nr, MaxParts);
  EXPECT_FALSE(AddPart(c, NewPart()));
  EXPECT_EQ(c.PartCount, MaxParts);
}

struct DeleteCase {
  int varNdx;
  int deleted;
  // Place of the variable component after the deletion, 0 when there is none left.
  int expectedVarNdx;
  bool valuesKept;
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
  *os << "variable " << c.varNdx << ", deleted " << c.deleted;
}

class DeletePartTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeletePartTest, VariableMarkingStaysWithItsComponent) {
  const DeleteCase& d = GetParam();
  TCircuit c =
      test::MakeCircuit({{ptR, 1, 2, 0, 100}, {ptR, 2, 0, 0, 200}, {ptC, 2, 0, 0, 300}}, 1, {2});
  c.VarNdx = d.varNdx;
  // Set even when varNdx is 0, to show that a deletion leaves the list alone unless it hits the
  // variable component.
  c.VarValues = {1.0, 2.0};
  ASSERT_TRUE(DeletePart(c, d.deleted));
  EXPECT_EQ(c.PartCount, 2);
  EXPECT_EQ(c.VarNdx, d.expectedVarNdx);
  EXPECT_EQ(c.VarValues.empty(), !d.valuesKept);
  if (d.expectedVarNdx > 0) {
    // Each value is 100 times the original place, so it identifies the component after a move:
    // variable 3 with 2 deleted ends at place 2, still holding 300.
    EXPECT_EQ(c.Parts[c.VarNdx].Value, 100.0 * d.varNdx);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, DeletePartTest,
                         ::testing::Values(DeleteCase{3, 2, 2, true},   // before it
                                           DeleteCase{2, 2, 0, false},  // itself
                                           DeleteCase{1, 2, 1, true},   // after it
                                           DeleteCase{0, 1, 0, true}),
                         [](const auto& info) {
                           // Test names must be unique within the suite, so two cases may not
                           // share the same pair of places.
                           return "Variable" + std::to_string(info.param.varNdx) + "Deleted" +
                                  std::to_string(info.param.deleted);
                         });

TEST(DeletePart, MovesLaterComponentsUpAndRefusesBadPlaces) {
  TCircuit c =
      test::MakeCircuit({{ptR, 1, 2, 0, 100}, {ptL, 2, 0, 0, 200}, {ptC, 2, 0, 0, 300}}, 1, {2});
  EXPECT_FALSE(DeletePart(c, 0));
  EXPECT_FALSE(DeletePart(c, 4));
  ASSERT_TRUE(DeletePart(c, 2));
  EXPECT_EQ(c.Parts[2].Typ, ptC);
  EXPECT_EQ(c.Parts[2].Value, 300.0);
}

TEST(SetEmptyCircuit, ResetsAllButTheVariablePlace) {
  TCircuit c = test::MakeCircuit({{ptR, 3, 4, 0, 100}}, 3, {4, 2});
  c.Description = "note";
  c.VarNdx = 1;
  c.VarValues = {5.0};
  c.VarCount = 1;
  SetEmptyCircuit(c);
  EXPECT_EQ(c.PartCount, 0);
  EXPECT_EQ(c.InNode, 1);
  EXPECT_EQ(OutputNodesText(c), "2");
  EXPECT_TRUE(c.VarValues.empty());
  EXPECT_EQ(c.VarCount, 0);
  // The place survives although PartCount is 0, so a nonzero VarNdx does not prove that the
  // component exists.
  EXPECT_EQ(c.VarNdx, 1);
  EXPECT_TRUE(c.Description.empty());
}

TEST(HighestNode, CountsAmplifierOutputsOnly) {
  TCircuit c = test::MakeCircuit({{ptR, 1, 2, 0, 100}}, 1, {2});
  c.Parts[1].KnO = 9;  // ignored for a resistor
  EXPECT_EQ(HighestNode(c), 2);
  c.Parts[1].Typ = ptOP;
  EXPECT_EQ(HighestNode(c), 9);
}

}  // namespace
}  // namespace tlm

namespace tlm {
namespace {

// R1 (variable, values 10 and 20), C1, OP1.
TCircuit VariableFixture() {
  TCircuit c =
      test::MakeCircuit({{ptR, 1, 2, 0, 100}, {ptC, 2, 0, 0, 1e-9}, {ptOP, 2, 3, 4, 1e5}}, 1, {4});
  c.VarNdx = 1;
  c.VarValues = {10.0, 20.0};
  return c;
}

TEST(PartCommands, CanAddUntilTheTableIsFull) {
  TCircuit c;
  EXPECT_TRUE(CanAddPart(c));
  for (int i = 0; i < MaxParts; ++i) AddPart(c, NewPart());
  EXPECT_FALSE(CanAddPart(c));
}

TEST(PartCommands, NumbersOneAboveTheLargestAfterGapsAndDeletes) {
  TCircuit c;
  for (int nr : {1, 2, 5}) {
    TPart r = NewPart();
    // Written directly instead of through AddPart, which would renumber the parts and close the
    // gap between 2 and 5.
    ++c.PartCount;
    r.Nr = nr;
    c.Parts[c.PartCount] = r;
  }
  ASSERT_TRUE(AddPart(c, NewPart()));
  EXPECT_EQ(PartName(c.Parts[4]), "R6");
  // With R6 gone the highest is 5 again, so the number 6 is reused.
  ASSERT_TRUE(DeletePart(c, 4));
  ASSERT_TRUE(AddPart(c, NewPart()));
  EXPECT_EQ(PartName(c.Parts[4]), "R6");
}

TEST(PartCommands, KindChangeOfTheVariableComponentAsksBeforeDroppingItsValues) {
  struct Case {
    const char* name;
    int place;
    TPartType newTyp;
    // False wherever no question is expected, so a stored edit there cannot be due to consent.
    bool answer;
    bool asked, stored, valuesKept;
  };
  const Case cases[] = {
      {"variable R stays R", 1, ptR, false, false, true, true},
      {"variable R becomes C, yes", 1, ptC, true, true, true, false},
      {"variable R becomes OP, no", 1, ptOP, false, true, false, true},
      {"another component changes kind", 2, ptL, false, false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TCircuit c = VariableFixture();
    TPart edited = c.Parts[k.place];
    edited.Typ = k.newTyp;
    // No fixture part has this value, so it shows whether the edit was stored.
    edited.Value = 42;
    bool asked = false;
    // The prediction must agree with whether ApplyPartEdit really asks, and is taken before the
    // circuit changes.
    EXPECT_EQ(EditDropsVarValues(c, k.place, edited), k.asked);
    const bool stored = ApplyPartEdit(c, k.place, edited, [&](const TPart& old) {
      asked = true;
      // The callback must receive the component as it was before the edit.
      EXPECT_EQ(PartName(old), PartName(VariableFixture().Parts[k.place]));
      return k.answer;
    });
    EXPECT_EQ(asked, k.asked);
    EXPECT_EQ(stored, k.stored);
    EXPECT_EQ(c.Parts[k.place].Value, k.stored ? 42.0 : VariableFixture().Parts[k.place].Value);
    EXPECT_EQ(c.VarNdx, k.valuesKept ? 1 : 0);
    EXPECT_EQ(c.VarValues.size(), k.valuesKept ? 2u : 0u);
  }
  TCircuit c = VariableFixture();
  EXPECT_FALSE(ApplyPartEdit(c, 4, NewPart(), {}));
  EXPECT_FALSE(ApplyPartEdit(c, 1, c.Parts[2], {}));  // no one to ask: nothing dropped
  EXPECT_EQ(c.Parts[1].Typ, ptR);
}

TEST(PartCommands, VariableButtonAndValues) {
  TCircuit c = VariableFixture();
  EXPECT_TRUE(CanBeVariable(c, 1));
  EXPECT_TRUE(CanBeVariable(c, 2));
  EXPECT_FALSE(CanBeVariable(c, 3));  // amplifier
  EXPECT_FALSE(CanBeVariable(c, 0));
  EXPECT_FALSE(CanBeVariable(c, 4));

  EXPECT_EQ(VarValuesFor(c, 1), (TVarArr{10.0, 20.0}));
  EXPECT_TRUE(VarValuesFor(c, 2).empty());

  // Values for another component replace the previous ones.
  ASSERT_TRUE(SetVarValues(c, 2, {1e-9, 2e-9}));
  EXPECT_EQ(c.VarNdx, 2);
  EXPECT_EQ(c.VarValues, (TVarArr{1e-9, 2e-9}));
  EXPECT_FALSE(SetVarValues(c, 3, {1.0}));
  EXPECT_FALSE(SetVarValues(c, 1, TVarArr(MaxVarValues + 1, 1.0)));
  // Neither refusal, for the amplifier or for one value too many, may move the marking from place
  // 2.
  EXPECT_EQ(c.VarNdx, 2);
  ASSERT_TRUE(SetVarValues(c, 1, TVarArr(MaxVarValues, 1.0)));
  // An empty list for any component leaves no variable component.
  ASSERT_TRUE(SetVarValues(c, 2, {}));
  EXPECT_EQ(c.VarNdx, 0);
  EXPECT_TRUE(c.VarValues.empty());
}

}  // namespace
}  // namespace tlm
