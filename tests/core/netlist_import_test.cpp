/*
 * Feeds small SPICE netlists as text to the importer and compares the resulting circuit, scales,
 * node numbers, notes and refusals with hand-written expectations. Most tests go through Import,
 * which hands the text to ReadNetlist with a fresh result; one goes through LoadNetlist to cover
 * files on disk. Value, refusal and output-list cases sit in tables that run one parameterised
 * test body each. Notes leave the circuit usable, while a refusal leaves the circuit data at its
 * defaults. The last two tests send an imported circuit through WriteCircuit and ReadCircuit and
 * expect an equal one back.
 */
#include "persistence/netlist_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "core/case_name.h"
#include "core/file_bytes.h"
#include "env/inifile.h"

namespace {

using namespace tlm;

// Builds an expected part for comparison with ==. The nodes come in the order p, n, o, with 0 for
// ground or for a node the part does not use. Nr and Desc are set afterwards because MakePart does
// not take them.
TPart Part(TPartType typ, int nr, int p, int n, int o, double value, std::string desc = {},
           double freq = DefaultPartFreq) {
  TPart part = test::MakePart(typ, p, n, o, value, freq);
  part.Nr = nr;
  part.Desc = std::move(desc);
  return part;
}

// The return value of ReadNetlist is dropped on purpose: callers judge success by Refusals being
// empty, and they assert that first, since Data holds only defaults after a refusal.
TNetlistImport Import(std::string_view text) {
  TNetlistImport result;
  ReadNetlist(text, result);
  return result;
}

// Whether some note of the list is on that line and holds the fragment.
bool HasNote(const std::vector<TNetlistNote>& notes, int line, std::string_view fragment) {
  for (const TNetlistNote& n : notes)
    if (n.Line == line && n.Text.find(fragment) != std::string::npos) return true;
  return false;
}

// One line of text per note, streamed into assertions so that a failure shows what the importer
// really reported.
std::string Listed(const std::vector<TNetlistNote>& notes) {
  std::string text;
  for (const TNetlistNote& n : notes) text += NetlistNoteText("n", n) + "\n";
  return text;
}

// The input node gets 1 and the others follow in order of appearance: /in is 1, Net-(C1-Pad1) is 2
// and /out, first met in Rload, is 3. GND, gnd and 0 are all ground and stay out of the node list.
TEST(NetlistImport, SchematicExportBecomesTheCircuitWithItsNodesNumbered) {
  const TNetlistImport r = Import(
      ".title Low pass\n"
      "R1 /in Net-(C1-Pad1) 10k\n"
      "C1 Net-(C1-Pad1) GND 100n\n"
      "Rload /out gnd 1MEG\n"
      "R2 Net-(C1-Pad1) /out 1.5k\n"
      "V1 /in 0 DC 0 AC 1\n"
      ".ac dec 10 1 1Meg\n"
      ".save V(/out)\n"
      ".end\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  TCircuitData expected;
  TCircuit& c = expected.Circuit;
  c.Description = "Low pass (/in=1, Net-(C1-Pad1)=2, /out=3)";
  c.PartCount = 4;
  // Parts counts from 1 and keeps the order of the netlist. V1 takes no slot, as it only marks the
  // input node.
  c.Parts[1] = Part(ptR, 1, 1, 2, 0, 10e3);
  c.Parts[2] = Part(ptC, 1, 2, 0, 0, 100e-9);
  // Not a name of the program's own: numbered on, the name kept as the note.
  c.Parts[3] = Part(ptR, 3, 3, 0, 0, 1e6, "Rload");
  // R2 keeps its own number 2 although it stands after Rload, which had to take the next number
  // that no named resistor uses.
  c.Parts[4] = Part(ptR, 2, 2, 3, 0, 1.5e3);
  c.InNode = 1;
  c.ONodeCount = 1;
  // Slot 0 of OutNodes is not an output; the outputs start at index 1, so the single one, /out, is
  // node 3 there.
  c.OutNodes = {0, 3, 0, 0, 0};
  expected.Scales.ScFreq = {true, scLog, 1.0, 1e6};
  EXPECT_EQ(r.Data, expected);
  EXPECT_EQ(r.Nodes, (std::vector<TNetlistNode>{{"/in", 1}, {"Net-(C1-Pad1)", 2}, {"/out", 3}}));
  EXPECT_EQ(r.Notes, std::vector<TNetlistNote>{}) << Listed(r.Notes);
  EXPECT_EQ(NodeMappingText(r.Nodes), "/in=1, Net-(C1-Pad1)=2, /out=3");
}

// R1 is read before the source is known, yet "in" must still get 1. The remaining nodes then count
// on by appearance, a as 2 and b as 3, so R2 from in to a runs from node 1 to node 2.
TEST(NetlistImport, InputComesFirstWhereverItsSourceStands) {
  const TNetlistImport r = Import(
      "source last\n"
      "R1 a b 1k\n"
      "C1 b 0 1n\n"
      "R2 in a 1k\n"
      "V1 0 in AC 1\n"  // the other way round: the input is the node off ground all the same
      ".print ac v(b)\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  EXPECT_EQ(r.Nodes, (std::vector<TNetlistNode>{{"in", 1}, {"a", 2}, {"b", 3}}));
  EXPECT_EQ(r.Data.Circuit.Parts[3], Part(ptR, 2, 1, 2, 0, 1e3));
}

// The mapping is added to the title only where names and numbers differ. Nodes 1 and 2 map to
// themselves and add nothing, while 5 and 7 become 1 and 2 and must be shown.
TEST(NetlistImport, NodesNamedByTheirNumbersLeaveTheTitleAlone) {
  const TNetlistImport r = Import("* RC\nV1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.print ac v(2)\n");
  EXPECT_EQ(r.Data.Circuit.Description, "RC");
  // Numbers of another order are names like any other.
  EXPECT_EQ(Import("* RC\nV1 5 0 AC 1\nR1 5 7 1k\nC1 7 0 1u\n").Data.Circuit.Description,
            "RC (5=1, 7=2)");
  // A mapping too long for the diagram's title line stays on stderr only.
  std::string netlist = "long\nV1 in 0 AC 1\n";
  // Builds a chain of 13 nodes, in and node1 to node12, joined by R1 to R12. Its mapping, from
  // "in=1" to "node12=13", comes to 119 characters, which is too long to be added to the title.
  for (int i = 0; i < 12; ++i)
    netlist += "R" + std::to_string(i + 1) + " " + (i ? "node" + std::to_string(i) : "in") +
               " node" + std::to_string(i + 1) + " 1k\n";
  netlist += "C1 node12 0 1n\n";
  EXPECT_EQ(Import(netlist).Data.Circuit.Description, "long");
}

// Text goes into the netlist unchanged as the rest of the R1 line, so it may hold blanks or "r="
// as well as a number.
struct TValueCase {
  const char* Text;
  double Value;
};

class NetlistValue : public ::testing::TestWithParam<TValueCase> {};

// The comparison is exact, not within a tolerance: number and suffix must give the same double as
// the literal. Reading 4.7 and then multiplying by a rounded 1e-6 could miss it in the last bit.
// R1 is Parts[1] because the source before it takes no slot.
TEST_P(NetlistValue, KeepsEveryDigitWithItsSuffix) {
  const TValueCase& v = GetParam();
  const TNetlistImport r =
      Import("values\nV1 in 0 AC 1\nR1 in out " + std::string(v.Text) + "\nC1 out 0 1n\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  EXPECT_EQ(r.Data.Circuit.Parts[1].Value, v.Value);
}

// The exact double of the decimal number written, suffix included.
const TValueCase kValues[] = {
    {"1.234567k", 1234.567},
    {"10kOhm", 10e3},
    {"2.2KOHM", 2.2e3},
    {"4.7uH", 4.7e-6},
    {"100nF", 100e-9},
    {"1meg", 1e6},
    {"1MEG", 1e6},
    {"1MOhm", 1e-3},  // milli, as SPICE reads it
    {"3.3G", 3.3e9},
    {"2t", 2e12},
    {"15p", 15e-12},
    {"1f", 1e-15},
    {"1e3", 1e3},
    {".5e+1k", 5e3},
    {"-2.2", -2.2},
    {"0.1234567890123456789", 0.1234567890123456789},
    {"10mil", 10 * 25.4e-6},
    {"1\xC2\xB5", 1e-6},    // the micro sign
    {"10k\xCE\xA9", 10e3},  // an ohm sign after the prefix
    {"r=47k", 47e3},        // the value as a parameter
    {"r = 47k", 47e3},      // with blanks around "="
    {"6.8e-3kOhm", 6.8},
};

INSTANTIATE_TEST_SUITE_P(Values, NetlistValue, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<TValueCase>& info) {
                           // gtest wants case names that are unique and made of letters, digits
                           // and underscores, which texts such as ".5e+1k" are not; hence the
                           // index and the text go through CaseName.
                           return tlm::test::CaseName(info.index, info.param.Text);
                         });

struct TRefusalCase {
  const char* Netlist;
  int Line;
  const char* Fragment;
};

class NetlistRefusal : public ::testing::TestWithParam<TRefusalCase> {};

// Only one refusal has to match, so a netlist may raise others too. Data and Nodes must be back at
// their defaults, so that no half-read circuit can be taken for a result.
TEST_P(NetlistRefusal, NamesTheLineAndTheElement) {
  const TRefusalCase& c = GetParam();
  const TNetlistImport r = Import(c.Netlist);
  ASSERT_FALSE(r.Refusals.empty());
  EXPECT_TRUE(HasNote(r.Refusals, c.Line, c.Fragment)) << Listed(r.Refusals);
  EXPECT_EQ(r.Data, TCircuitData{});
  EXPECT_TRUE(r.Nodes.empty());
}

#define RC_WITH(extra) "t\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1n\n" extra

const TRefusalCase kRefusals[] = {
    {RC_WITH("X1 in out filter\n"), 5, "X1: subcircuit calls"},
    {RC_WITH(".subckt filter a b\nR9 a b 1k\n.ends\n"), 5, ".subckt: subcircuits"},
    {RC_WITH(".param r=1k\n"), 5, ".param: parameters"},
    {RC_WITH("R2 out 0 {r}\n"), 5, "R2: values in braces"},
    {RC_WITH("R2 out 0 '2*1k'\n"), 5, "R2: values in braces or quotes"},
    {RC_WITH("G1 out 0 in 0 1m\n"), 5, "G1: this kind of element"},
    {RC_WITH("D1 out 0 dmod\n"), 5, "D1: this kind of element"},
    {RC_WITH("I1 out 0 AC 1\n"), 5, "I1: this kind of element"},
    {RC_WITH("V2 out 0 AC 1\n"), 5, "V2: a second input source"},
    {"t\nV1 in out AC 1\nR1 in out 1k\n", 2, "V1: the input source needs one node on ground"},
    {RC_WITH("E1 x out in 0 10\n"), 5, "E1: the negative output must be ground"},
    {RC_WITH("E1 x 0 poly(1) in 0 0 10\n"), 5, "E1: only the linear form"},
    {RC_WITH("E1 x 0 value={v(in)*2}\n"), 5, "E1: only the linear form"},
    {RC_WITH("E1 in 0 out 0 10\n"), 5, "E1: the output drives the input node"},
    {RC_WITH("E1 x 0 out 0 10\nE2 x 0 in 0 10\n"), 6, "E2: its output node is driven by E1"},
    {RC_WITH("E1 0 0 out 0 10\n"), 5, "E1: the output is ground"},
    {RC_WITH("r1 out 0 2k\n"), 5, "r1: a second element of this name"},
    {RC_WITH("R2 out 0\n"), 5, "R2: the value is missing"},
    {RC_WITH("R2 out\n"), 5, "R2: two nodes and a value"},
    {RC_WITH("R2 out 0 4k7\n"), 5, "R2: \"4k7\" cannot be read"},
    {RC_WITH("R2 out 0 1\xCE\xBC\n"), 5, "cannot be read"},  // a Greek mu is no prefix
    {RC_WITH("R2 out 0 1e400\n"), 5, "\"1e400\" cannot be read"},
    {RC_WITH("C2 out 0 1e-400\n"), 5, "\"1e-400\" cannot be read"},
    {RC_WITH("R2 out 0 1k tc1=0.01\n"), 5, "R2: \"tc1=0.01\" cannot be imported"},
    {RC_WITH("C2 out 0 1n cmodel\n"), 5, "C2: \"cmodel\" cannot be imported"},
    {RC_WITH("R2 out 0 0\n"), 5, "R2: a value of 0"},
    {RC_WITH("L1 out 0 0\n"), 5, "L1: a value of 0"},
    {RC_WITH(".include models.lib\n"), 5, ".include: other files"},
    {RC_WITH(".lib models.lib\n"), 5, ".lib: other files"},
    {RC_WITH(".model dmod d\n"), 5, "the command .model"},
    {RC_WITH(".step param r 1k 10k 1k\n"), 5, "the command .step"},
    {RC_WITH(".ac dec 10 0 1k\n"), 5, "a logarithmic sweep needs a start frequency above 0"},
    {RC_WITH(".ac lin 10 1k 1k\n"), 5, "the stop frequency must lie above"},
    {RC_WITH(".ac dec 10 100k 10\n"), 5, "the stop frequency must lie above"},
    {RC_WITH(".ac 10 1 1k\n"), 5, ".ac: \"dec\", \"oct\" or \"lin\""},
    {RC_WITH(".ac dec ten 1 1k\n"), 5, ".ac: \"dec\", \"oct\" or \"lin\""},
    {"t\n+ R1 in out 1k\n", 2, "a continuation line (+) without a statement"},
    {"t\nR1 in out 1k\nC1 out 0 1n\n", 0, "no independent voltage source"},
    {"", 0, "no independent voltage source"},
    {"t\nV1 in 0 AC 1\nR1 in 0 1k\n", 0, "No output node is given."},
};

INSTANTIATE_TEST_SUITE_P(Refusals, NetlistRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<TRefusalCase>& info) {
                           return tlm::test::CaseName(info.index, info.param.Fragment);
                         });

// Tests both limits from either side: 25 nodes with 50 components pass, and one more of either
// gives exactly one refusal, on the line where the limit is crossed.
TEST(NetlistImport, TwentySixthNodeAndFiftyFirstComponentAreRefusedOnTheirLines) {
  // A ladder: node k to k+1 through a resistor, each node to ground through a capacitor.
  const auto ladder = [](int nodes, int extraParts) {
    std::string text = "ladder\nV1 n1 0 AC 1\n";
    for (int k = 1; k < nodes; ++k)
      text += "R" + std::to_string(k) + " n" + std::to_string(k) + " n" + std::to_string(k + 1) +
              " 1k\n";
    // The extra capacitors all sit at n2, so they raise the number of components without adding a
    // node.
    for (int k = 1; k <= extraParts; ++k) text += "C" + std::to_string(k) + " n2 0 1n\n";
    return text;
  };
  // 25 nodes need 24 resistors, and 24 + 26 capacitors make exactly 50 components.
  EXPECT_TRUE(Import(ladder(25, 26)).Refusals.empty()) << Listed(Import(ladder(25, 26)).Refusals);
  const TNetlistImport nodes = Import(ladder(26, 1));
  EXPECT_TRUE(HasNote(nodes.Refusals, 27, "R25: node \"n26\" is one more than the 25"))
      << Listed(nodes.Refusals);
  EXPECT_EQ(nodes.Refusals.size(), 1u);
  const TNetlistImport parts = Import(ladder(25, 27));
  EXPECT_TRUE(HasNote(parts.Refusals, 53, "C27: one more than the 50 components"))
      << Listed(parts.Refusals);
  EXPECT_EQ(parts.Refusals.size(), 1u);
}

TEST(NetlistImport, ManyRefusalsAreListedUpToTwentyThenCounted) {
  std::string netlist = "t\nV1 in 0 AC 1\n";
  for (int i = 1; i <= 30; ++i) netlist += "Q" + std::to_string(i) + " a b c qmod\n";
  const TNetlistImport r = Import(netlist);
  ASSERT_EQ(r.Refusals.size(), 21u);
  EXPECT_EQ(r.Refusals[19].Line, 22);
  EXPECT_EQ(r.Refusals[20], (TNetlistNote{0, "... and 10 more"}));
}

// The SIN part of V1, ic=0 on C1 and the .print ac line raise no note. A .control block gets a
// single note on its opening line, whatever it holds.
TEST(NetlistImport, CommandsThatLeaveTheCircuitAloneAreSkippedWithOneNoteEach) {
  const TNetlistImport r = Import(
      "skips\n"                         // 1
      "V1 in 0 AC 1 SIN(0 1 1k)\n"      // 2
      "R1 in out 1k\n"                  // 3
      "C1 out 0 1n ic=0\n"              // 4
      ".options reltol=1e-6\n"          // 5
      ".op\n"                           // 6
      ".tran 1u 1m\n"                   // 7
      ".noise v(out) V1 dec 10 1 1k\n"  // 8
      ".meas ac peak max vdb(out)\n"    // 9
      ".control\n"                      // 10
      "run\n"                           // 11
      ".ac dec 1 1 2\n"                 // 12: inside the block, not read
      "plot vdb(out)\n"                 // 13
      ".endc\n"                         // 14
      ".ac dec 10 100 1meg\n"           // 15
      ".ac lin 10 1 2\n"                // 16
      ".print tran v(out)\n"            // 17
      ".print ac vdb(out)\n"            // 18
      ".end\n"                          // 19
      "R9 out 0 1k\n");                 // 20
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  const std::vector<std::pair<int, const char*>> expected = {
      {5, ".options is skipped"},
      {6, ".op is skipped"},
      {7, ".tran is skipped"},
      {8, ".noise is skipped"},
      {9, ".meas is skipped"},
      {10, "the .control block is skipped"},
      {16, "a further .ac line is skipped"},
      {17, ".print tran is skipped"},
      {19, "the lines after .end are not read"}};
  // The sizes must agree before the loop, which indexes both lists together; the equal count also
  // proves that no line is noted twice.
  ASSERT_EQ(r.Notes.size(), expected.size()) << Listed(r.Notes);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.Notes[i].Line, expected[i].first);
    EXPECT_NE(r.Notes[i].Text.find(expected[i].second), std::string::npos) << r.Notes[i].Text;
  }
  EXPECT_EQ(r.Data.Scales.ScFreq, (TScale{true, scLog, 100.0, 1e6}));
  // R9 stands after .end and must not become a third part.
  EXPECT_EQ(r.Data.Circuit.PartCount, 2);
}

TEST(NetlistImport, LinesFollowTheRulesOfSpice) {
  const TNetlistImport r = Import(
      "* Title with $ and ; kept\n"
      "V1 in 0 AC 1\n"
      "R1 in net$1 1k ; a comment\n"
      "* a comment between a line and its continuation\n"
      "R2 net$1 out $ the value follows\n"
      "   + 2.2k\n"
      "    * indented comment\n"
      "C1 out 0 10n;no blank before\n"
      "\n"
      "C2 out 0\n"
      "+\n"
      "+ 4.7n\n"
      ".PRINT AC VDB(OUT)\n"
      ".END\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  EXPECT_EQ(r.Nodes, (std::vector<TNetlistNode>{{"in", 1}, {"net$1", 2}, {"out", 3}}));
  const TCircuit& c = r.Data.Circuit;
  ASSERT_EQ(c.PartCount, 4);
  EXPECT_EQ(c.Parts[2], Part(ptR, 2, 2, 3, 0, 2.2e3));
  EXPECT_EQ(c.Parts[3].Value, 10e-9);
  EXPECT_EQ(c.Parts[4].Value, 4.7e-9);
  EXPECT_EQ(c.Description, "Title with $ and ; kept (in=1, net$1=2, out=3)");
  // The list asks for OUT while the netlist defines out: node names are matched without regard to
  // case.
  EXPECT_EQ(c.OutNodes[1], 3);
}

// The nodes are already called 1 and 2, so no mapping is added and the descriptions can be
// compared with the bare title. A later .title wins over the first line, and an empty first line
// gives an empty title.
TEST(NetlistImport, TitleFromDotTitleOrTheFirstLine) {
  const std::string rest = "V1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 1n\n";
  EXPECT_EQ(Import(".title  From the command \n" + rest).Data.Circuit.Description,
            "From the command");
  EXPECT_EQ(Import("first line\n.title later\n" + rest).Data.Circuit.Description, "later");
  EXPECT_EQ(Import("\n" + rest).Data.Circuit.Description, "");
  // As in SPICE the first line is the title whatever it holds; a note says so.
  const TNetlistImport r = Import("R9 1 2 5k\n" + rest);
  EXPECT_EQ(r.Data.Circuit.Description, "R9 1 2 5k");
  EXPECT_TRUE(HasNote(r.Notes, 1, "not read as the element R9")) << Listed(r.Notes);
  // Only R1 and C1 count: the R9 line was used up as the title.
  EXPECT_EQ(r.Data.Circuit.PartCount, 2);
  // A title longer than any diagram could show is cut.
  const TNetlistImport longTitle = Import(std::string(5000, 'x') + "\n" + rest);
  EXPECT_EQ(longTitle.Data.Circuit.Description, std::string(1000, 'x'));
  EXPECT_TRUE(HasNote(longTitle.Notes, 1, "shortened to 1000 characters"));
}

// The nodes are in=1, inv=2, out=3 and buf=4. E1 senses from ground to inv, which gives inputs 0
// and 2 and output 3. Ebuf senses from out to ground with gain -1, so its inputs swap to 0 and 3
// and the gain becomes 1.
TEST(NetlistImport, ControlledSourceBecomesAnIdealAmplifier) {
  const TNetlistImport r = Import(
      "inverting\n"
      "V1 in 0 AC 1\n"
      "R1 in inv 1k\n"
      "R2 inv out 10k\n"
      "E1 out 0 0 inv 1e6\n"
      "Ebuf buf gnd out 0 -1\n"  // a negative gain: the inputs change places
      ".print ac v(out) v(buf)\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  const TCircuit& c = r.Data.Circuit;
  // Neither name fits the program's own numbering, so the amplifiers are numbered 1 and 2 and keep
  // their names in Desc. The last argument replaces DefaultPartFreq.
  EXPECT_EQ(c.Parts[3], Part(ptOP, 1, 0, 2, 3, 1e6, "E1", 1e15));
  EXPECT_EQ(c.Parts[4], Part(ptOP, 2, 0, 3, 4, 1, "Ebuf", 1e15));
  EXPECT_EQ(c.ONodeCount, 2);
}

// An empty Note means that the import must give no notes. NoteLine 0 together with a text expects
// a note that belongs to no line, as in the last row.
struct TOutputCase {
  const char* Lines;
  std::vector<int> Outputs;
  int NoteLine;  // 0 for none
  const char* Note;
};

class NetlistOutputs : public ::testing::TestWithParam<TOutputCase> {};

// Nodes: in=1, a=2, b=3, c=4, d=5, e=6; the output lists start on line 10.
TEST_P(NetlistOutputs, ComeFromTheListsInTheirOrder) {
  // The netlist carries its own .ac line because its absence would raise a note and spoil the rows
  // that expect none.
  const TOutputCase& o = GetParam();
  const TNetlistImport r = Import(
      "outputs\nV1 in 0 AC 1\nR1 in a 1k\nR2 a b 1k\nR3 b c 1k\nR4 c d 1k\nR5 d e 1k\n"
      "C1 e 0 1n\n.ac dec 10 1 1k\n" +
      std::string(o.Lines));
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  const TCircuit& c = r.Data.Circuit;
  // Takes ONodeCount entries from index 1 on, skipping slot 0, so both the number and the order of
  // the outputs are compared.
  EXPECT_EQ(std::vector<int>(c.OutNodes.begin() + 1, c.OutNodes.begin() + 1 + c.ONodeCount),
            o.Outputs);
  if (o.NoteLine >= 0 && *o.Note)
    EXPECT_TRUE(HasNote(r.Notes, o.NoteLine, o.Note)) << Listed(r.Notes);
  else
    EXPECT_TRUE(r.Notes.empty()) << Listed(r.Notes);
}

// Order runs across commands: b, c, a gives 3, 4, 2. A node asked for twice counts once, so
// vdb(b), vp(b) and v(b,0) give a single 3. A circuit holds four outputs; a fifth is left out with
// a note. Without a list the highest node, 6, is taken.
const TOutputCase kOutputs[] = {
    {".print ac v(a) vdb(b) vp(c) vm(d)\n", {2, 3, 4, 5}, 0, ""},
    {".plot ac vdb(b)\n.probe V(c)\n.save v(a) all\n", {3, 4, 2}, 0, ""},
    {".print ac vdb( b ) vp(b) v(b,0) v(\"c\")\n", {3, 4}, 0, ""},
    {".print ac v(a) v(b) v(c) v(d) v(e)\n", {2, 3, 4, 5}, 10, "v(e) is not taken: a circuit has"},
    {".print ac v(in) v(b)\n", {3}, 10, "v(in) is the input"},
    {".print ac v(0) v(b)\n", {3}, 10, "v(0) is ground"},
    {".print ac v(zz) v(b)\n", {3}, 10, "v(zz): there is no such node"},
    {".print ac v(a,b) v(b)\n", {3}, 10, "v(a,b) is not a voltage against ground"},
    {".save i(R1) @r1[i] v(b)\n", {3}, 10, "i(R1) is not a node voltage"},
    {".print ac\n+ v(d)\n", {5}, 0, ""},
    {"", {6}, 0, "the output is the highest node, 6 (e)"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, NetlistOutputs, ::testing::ValuesIn(kOutputs),
                         [](const ::testing::TestParamInfo<TOutputCase>& info) {
                           return tlm::test::CaseName(info.index, info.param.Lines);
                         });

// dec and oct both give a logarithmic axis, lin a linear one, which may start at 0. The number of
// points has no place in the scale. Without an .ac line the default axis of TScales stays and a
// note without a line says so.
TEST(NetlistImport, FirstAcLineGivesTheFrequencyAxis) {
  const std::string rc = "t\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1n\n";
  EXPECT_EQ(Import(rc + ".ac dec 10 10 100k\n").Data.Scales.ScFreq,
            (TScale{true, scLog, 10.0, 100e3}));
  EXPECT_EQ(Import(rc + ".AC OCT 3 20 20.48K\n").Data.Scales.ScFreq,
            (TScale{true, scLog, 20.0, 20.48e3}));
  EXPECT_EQ(Import(rc + ".ac lin 101 0 20k\n").Data.Scales.ScFreq,
            (TScale{true, scLin, 0.0, 20e3}));
  const TNetlistImport none = Import(rc);
  EXPECT_EQ(none.Data.Scales.ScFreq, TScales{}.ScFreq);
  EXPECT_TRUE(HasNote(none.Notes, 0, "there is no .ac line")) << Listed(none.Notes);
}

// Both lines import, since they are valid SPICE, but a source with only a DC value and an M that
// means 1e-3 are likely slips, so each gets a note on its line.
TEST(NetlistImport, NotesForSourcesAndValuesThatMayNotMeanWhatTheySay) {
  const TNetlistImport r = Import("t\nV1 in 0 DC 5\nR1 in out 1MOhm\nC1 out 0 1n\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  EXPECT_TRUE(HasNote(r.Notes, 2, "V1 has no AC amplitude")) << Listed(r.Notes);
  EXPECT_TRUE(HasNote(r.Notes, 3, "R1: \"1MOhm\" is read as milli")) << Listed(r.Notes);
}

// Without a mark, bytes that are not valid UTF-8 are read as Windows-1252: FC becomes C3 BC. After
// the UTF-8 mark the same kind of byte, B5, becomes the replacement character EF BF BD instead.
// The CR of each CR LF must not stick to the last value.
TEST(NetlistImport, EncodingsAndLineBreaks) {
  const std::string rc = "V1 in 0 AC 1\r\nR1 in out 1k\r\nC1 out 0 1n\r\n";
  // Windows-1252, as older tools write it.
  EXPECT_EQ(Import("* Filter f\xFCr 50 \xB5s\r\n" + rc).Data.Circuit.Description,
            "Filter f\xC3\xBCr 50 \xC2\xB5s (in=1, out=2)");
  // Marked as UTF-8 but with a stray byte: it stays text.
  EXPECT_EQ(Import("\xEF\xBB\xBF* 10 \xB5s\n" + rc).Data.Circuit.Description,
            "10 \xEF\xBF\xBDs (in=1, out=2)");
  // FF FE marks UTF-16 with the low byte first.
  std::string utf16 = "\xFF\xFE";
  for (char ch : "* wide\n" + rc) {
    utf16 += ch;
    // For ASCII the high byte is 0. The text therefore holds zero bytes and has to travel with its
    // length, as std::string and string_view do; as a C string it would end after the first
    // character.
    utf16 += '\0';
  }
  const TNetlistImport wide = Import(utf16);
  ASSERT_TRUE(wide.Refusals.empty()) << Listed(wide.Refusals);
  EXPECT_EQ(wide.Data.Circuit.Description, "wide (in=1, out=2)");
  EXPECT_EQ(wide.Data.Circuit.PartCount, 2);
}

TEST(NetlistImport, LoadNetlistReadsFilesOnly) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string file = folder + "/rc.cir";
  tlm::test::WriteAll(file, "rc\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1n\n");
  // The same result and message serve every call below, so the test also shows that LoadNetlist
  // clears what an earlier call left in them.
  TNetlistImport r;
  std::string message;
  EXPECT_TRUE(LoadNetlist(file, r, message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(r.Data.Circuit.PartCount, 2);

  const std::string fifo = folder + "/pipe.cir";
  // Opening a pipe for reading normally blocks until someone writes to it, so the kind of file
  // must be checked first, or this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, const char*> unreadable[] = {{folder + "/missing.cir", "not found"},
                                                            {folder, "It is a folder."},
                                                            {fifo, "It is not a regular file."}};
  for (const auto& [name, fragment] : unreadable) {
    EXPECT_FALSE(LoadNetlist(name, r, message)) << name;
    EXPECT_NE(message.find(fragment), std::string::npos) << message;
    // The good import above had filled r, so equality with the defaults proves that a failed load
    // resets it.
    EXPECT_EQ(r.Data, TCircuitData{});
  }
  // Refused: no message of the file, the reasons in the result.
  tlm::test::WriteAll(file, "rc\nV1 in 0 AC 1\nX1 in out sub\n");
  EXPECT_FALSE(LoadNetlist(file, r, message));
  // The message is for files that cannot be read; the text left by the pipe must be gone, and the
  // reasons for refusing the contents stand in Refusals.
  EXPECT_EQ(message, "");
  EXPECT_TRUE(HasNote(r.Refusals, 3, "X1"));
}

// Writes the circuit to one TIniFile and reads it from a second that gets only the bytes, so
// nothing held in the first object can hide a loss. EXPECT is used since ASSERT cannot stand in a
// function that returns a value; after a failed read the caller still compares.
TCircuitData ReadBack(const TCircuitData& data) {
  TIniFile ini("imported.nwd");
  WriteCircuit(ini, data);
  TIniFile again("imported.nwd");
  again.SetBytes(ini.Bytes());
  TCircuitData back;
  std::string message;
  EXPECT_TRUE(ReadCircuit(again, back, message)) << message;
  return back;
}

// The circuit brings together the parts that are easiest to lose on the way: an amplifier with its
// own name, a logarithmic axis, and two outputs out of numerical order, out=4 before a=2.
TEST(NetlistImport, ImportedCircuitReadsBackFromItsCircuitFile) {
  const TNetlistImport r = Import(
      "* Sallen-Key\nV1 in 0 AC 1\nR1 in a 10k\nR2 a b 10k\nC1 a out 22n\nC2 b 0 10n\n"
      "Eamp out 0 b out 100k\n.ac oct 10 20 20.48k\n.print ac vdb(out) vdb(a)\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  EXPECT_EQ(ReadBack(r.Data), r.Data);
}

// The circuit file writes every value with the digits it needs.
TEST(NetlistImport, EveryDigitSurvivesTheCircuitFile) {
  // Values with seven or more digits, in parts and axis alike, would come back changed if the
  // writer rounded them; the comparison below is exact.
  const TNetlistImport r = Import(
      "digits\nV1 in 0 AC 1\nR1 in out 1.234567k\nC1 out 0 4.7123456n\n"
      ".ac dec 10 12.345678 98.765432k\n");
  ASSERT_TRUE(r.Refusals.empty()) << Listed(r.Refusals);
  EXPECT_EQ(ReadBack(r.Data), r.Data);
}

}  // namespace
