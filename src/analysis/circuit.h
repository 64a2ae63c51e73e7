#pragma once
// The circuit: a table of components between numbered nodes, one input node, up to four
// output nodes and optionally one component whose value runs over a list of further values.
// Lists count from 1; place 0 of the fixed arrays is unused.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tlm {

// Stored as one byte; the ordinal values are the codes of the circuit file.
enum TPartType : std::uint8_t { ptR = 0, ptL = 1, ptC = 2, ptOP = 3 };

inline constexpr int MaxParts = 50;      // components per circuit
inline constexpr int MaxOutNodes = 4;    // output nodes
inline constexpr int MaxNode = 25;       // node numbers run 0 ... MaxNode
inline constexpr int MaxVarValues = 19;  // variable values (20 variants with the fixed value)

// Indexed by TPartType; not translated.
inline constexpr std::array<const char*, 4> PartLetters = {"R", "L", "C", "OP"};
inline constexpr std::array<const char*, 4> PartUnits = {"Ohm", "H", "F", ""};
inline constexpr std::array<double, 4> PartDefaults = {1000.0, 0.01, 1e-8, 1.0};

// Default corner frequency of an amplifier (and the field's value for every new component).
inline constexpr double DefaultPartFreq = 20.0;

struct TPart {
  TPartType Typ = ptR;
  std::int32_t Nr = 0;      // number in the name: "R1", "C12", "OP2"
  std::int32_t KnP = 0;     // pin 1; amplifier: non-inverting input
  std::int32_t KnN = 0;     // pin 2; amplifier: inverting input
  std::int32_t KnO = 0;     // amplifier output; 0 for the other kinds
  std::string Desc;         // free note
  double Value = 0.0;       // ohms, henries, farads; amplifier: open-loop DC gain
  double Freq = 0.0;        // amplifier: corner frequency of the open-loop gain in hertz
  double Tolerance = -1.0;  // per cent of Value; below 0 the tolerance of its kind holds
  bool operator==(const TPart&) const = default;
};

using TPartArr = std::array<TPart, MaxParts + 1>;            // places 1 ... 50
using TNodeArr = std::array<std::int32_t, MaxOutNodes + 1>;  // places 1 ... 4
using TVarArr = std::vector<double>;                         // counts from 0

// A whole circuit; a plain value.
struct TCircuit {
  std::string Description;  // the circuit's note text
  std::int32_t PartCount = 0;
  TPartArr Parts{};
  std::int32_t InNode = 1;
  std::int32_t ONodeCount = 1;
  TNodeArr OutNodes{0, 2, 0, 0, 0};
  std::int32_t VarNdx = 0;    // place of the variable component, 0 = none
  TVarArr VarValues;          // further values of the variable component
  std::int32_t VarCount = 0;  // set from VarValues at the start of each calculation
  bool operator==(const TCircuit&) const = default;
};

// A new component as first entered: R, pins 0 and 1, output pin 2, 1 kOhm.
TPart NewPart();

// "R1", "C12", "OP2".
std::string PartName(const TPart& Part);

// Reads a list such as "2" or "2,3" into OutNodes and ONodeCount. Returns true on an error;
// the nodes read before the fault are kept.
bool SetOutputNodes(TCircuit& Circuit, std::string_view Text);

// The output nodes joined by "," without blanks; empty when there are none.
std::string OutputNodesText(const TCircuit& Circuit);

// One more than the largest Nr among the components of that type (place Except left out),
// or 1 when there is none.
std::int32_t NextPartNr(const TCircuit& Circuit, TPartType Typ, int Except = 0);

// NextPartNr of each kind, indexed by TPartType.
using TPartNumbers = std::array<std::int32_t, 4>;
TPartNumbers NextPartNumbers(const TCircuit& Circuit);

// The component New proposes for the circuit: NewPart with the number it will get and its
// pins from the highest node to node 0 (from 1 in an empty circuit), which continues a chain
// or closes it to the reference.
TPart NewPartFor(const TCircuit& Circuit);

// Appends a component with the number NextPartNr gives it. False (and nothing changed)
// when the table is full.
bool AddPart(TCircuit& Circuit, const TPart& Part);

// Removes the component at Place (1 ... PartCount); the variable marking stays with its
// component. False for a place out of range.
bool DeletePart(TCircuit& Circuit, int Place);

// Whether New may add a component: the table holds fewer than MaxParts.
bool CanAddPart(const TCircuit& Circuit);

// Whether storing Edited at Place drops the variable values: the variable component turned
// into another kind, whose unit they do not have (and an amplifier cannot be variable).
bool EditDropsVarValues(const TCircuit& Circuit, int Place, const TPart& Edited);

// Stores the edited component at Place (1 ... PartCount). When EditDropsVarValues holds,
// ConfirmDrop is asked first (with the component as it was); yes drops the variable values,
// no leaves the circuit unchanged. False when nothing was stored.
bool ApplyPartEdit(TCircuit& Circuit, int Place, const TPart& Edited,
                   const std::function<bool(const TPart& Old)>& ConfirmDrop);

// Whether the Variable command applies to Place: a component there that is no amplifier.
bool CanBeVariable(const TCircuit& Circuit, int Place);

// The list the variable values dialog starts with for Place: the circuit's values when
// Place is the variable component, else none.
TVarArr VarValuesFor(const TCircuit& Circuit, int Place);

// Makes Place the variable component with Values; an empty list leaves the circuit without
// one. False (nothing changed) for a place that cannot be variable or more than
// MaxVarValues values.
bool SetVarValues(TCircuit& Circuit, int Place, TVarArr Values);

// No components, input node 1, one output node 2, no variable values, no description.
// VarNdx keeps its value; it has no effect while VarValues is empty.
void SetEmptyCircuit(TCircuit& Circuit);

// The circuit as variant Variant calculates it: 0 is the fixed value, v > 0 gives the variable
// component its v-th further value. A variant the circuit does not have leaves it as it is.
TCircuit VariantCircuit(const TCircuit& Circuit, int Variant);

// Highest node used by any component (for amplifiers including the output); 0 without any.
std::int32_t HighestNode(const TCircuit& Circuit);

}  // namespace tlm
