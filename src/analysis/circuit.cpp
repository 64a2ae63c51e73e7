/*
 * Edits the component table, output node list and variable component of a TCircuit, and derives
 * part numbers, names and nodes from them. VarNdx points into the same table as the parts, so
 * deleting or retyping a component must also adjust VarNdx and its values. NewPartFor takes a
 * number from NextPartNr for its proposal, and AddPart takes it afresh on storing, whatever number
 * the part came with. The scans in NextPartNr and HighestNode clamp PartCount, so a count out of
 * range cannot lead them past the array.
 */
#include "analysis/circuit.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tlm {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An optional sign and digits, nothing else.
bool ParseInt(std::string_view s, std::int32_t& value) {
  // std::from_chars takes a minus but no plus, so the plus is removed here. A second sign is
  // refused, or "+-5" would be read as -5.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return false;
  }
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value);
  // Both tests are needed: ec catches a number too large for 32 bits, ptr one with text behind it,
  // such as "2x".
  return ec == std::errc() && ptr == end;
}

}  // namespace

TPart NewPart() {
  TPart p;
  p.Typ = ptR;
  p.Nr = 0;
  p.KnP = 0;
  p.KnN = 1;
  p.KnO = 2;
  p.Value = PartDefaults[ptR];
  p.Freq = DefaultPartFreq;
  return p;
}

std::string PartName(const TPart& Part) {
  // A type beyond the letter table is named as a resistor, which keeps the index in range.
  const int typ = Part.Typ <= ptOP ? Part.Typ : ptR;
  return std::string(PartLetters[typ]) + std::to_string(Part.Nr);
}

bool SetOutputNodes(TCircuit& Circuit, std::string_view Text) {
  Circuit.ONodeCount = 0;
  bool error = false;
  std::string_view rest = Text;
  while (!rest.empty() && !error) {
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    std::int32_t node = 0;
    if (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view piece = rest.substr(0, comma);
      if (!ParseInt(piece, node)) {
        node = 0;
        error = true;
      }
      // Without a further comma the piece was the whole rest, and emptying it ends the loop. "2,3"
      // leaves "3" after the first pass and nothing after the second.
      rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    }
    if (!error) {
      // A fifth node is counted (the calculation refuses it) but there is no place for it.
      ++Circuit.ONodeCount;
      if (Circuit.ONodeCount <= MaxOutNodes) Circuit.OutNodes[Circuit.ONodeCount] = node;
    }
  }
  return error;
}

std::string OutputNodesText(const TCircuit& Circuit) {
  std::string text;
  // ONodeCount may be above MaxOutNodes after SetOutputNodes, while OutNodes has no such place.
  const int count = std::min<int>(Circuit.ONodeCount, MaxOutNodes);
  for (int k = 1; k <= count; ++k) {
    if (k > 1) text += ',';
    text += std::to_string(Circuit.OutNodes[k]);
  }
  return text;
}

TPartNumbers NextPartNumbers(const TCircuit& Circuit) {
  TPartNumbers numbers{};
  for (int typ = ptR; typ <= ptOP; ++typ)
    numbers[typ] = NextPartNr(Circuit, static_cast<TPartType>(typ));
  return numbers;
}

TPart NewPartFor(const TCircuit& Circuit) {
  TPart p = NewPart();
  p.Nr = NextPartNr(Circuit, p.Typ);
  // With highest node 3 the proposal runs from 3 to 0. An empty circuit gives 0, raised to 1 so
  // that the two pins differ.
  p.KnP = std::clamp<std::int32_t>(HighestNode(Circuit), 1, MaxNode);
  p.KnN = 0;
  return p;
}

std::int32_t NextPartNr(const TCircuit& Circuit, TPartType Typ, int Except) {
  std::int32_t highest = 0;
  // Tells "no such component" from a highest number of 0 or below. With R1, R7 and C9 the next
  // resistor is 8 and the first amplifier is 1.
  bool found = false;
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  for (int i = 1; i <= count; ++i) {
    if (i == Except || Circuit.Parts[i].Typ != Typ) continue;
    if (!found || Circuit.Parts[i].Nr > highest) highest = Circuit.Parts[i].Nr;
    found = true;
  }
  if (!found) return 1;
  // A number read from a file may already be the largest there is.
  return highest < std::numeric_limits<std::int32_t>::max() ? highest + 1 : highest;
}

bool AddPart(TCircuit& Circuit, const TPart& Part) {
  if (Circuit.PartCount < 0 || Circuit.PartCount >= MaxParts) return false;
  TPart added = Part;
  added.Nr = NextPartNr(Circuit, Part.Typ);
  ++Circuit.PartCount;
  Circuit.Parts[Circuit.PartCount] = std::move(added);
  return true;
}

bool DeletePart(TCircuit& Circuit, int Place) {
  if (Place < 1 || Place > Circuit.PartCount || Circuit.PartCount > MaxParts) return false;
  for (int i = Place; i < Circuit.PartCount; ++i)
    Circuit.Parts[i] = std::move(Circuit.Parts[i + 1]);
  // The vacated last place goes back to the default, because the defaulted comparison of circuits
  // also looks at places beyond PartCount.
  Circuit.Parts[Circuit.PartCount] = TPart{};
  --Circuit.PartCount;
  if (Circuit.VarNdx == Place) {
    Circuit.VarNdx = 0;
    Circuit.VarValues.clear();
    Circuit.VarCount = 0;
  } else if (Circuit.VarNdx > Place) {
    // The variable component moved down with the others: deleting place 2 turns VarNdx 4 into 3.
    --Circuit.VarNdx;
  }
  return true;
}

bool CanAddPart(const TCircuit& Circuit) {
  return Circuit.PartCount >= 0 && Circuit.PartCount < MaxParts;
}

bool EditDropsVarValues(const TCircuit& Circuit, int Place, const TPart& Edited) {
  if (Place < 1 || Place > Circuit.PartCount || Place > MaxParts) return false;
  return Place == Circuit.VarNdx && !Circuit.VarValues.empty() &&
         Circuit.Parts[Place].Typ != Edited.Typ;
}

bool ApplyPartEdit(TCircuit& Circuit, int Place, const TPart& Edited,
                   const std::function<bool(const TPart& Old)>& ConfirmDrop) {
  if (Place < 1 || Place > Circuit.PartCount || Place > MaxParts) return false;
  // Worked out before the store, since it compares the new type with the one still in the table.
  const bool drop = EditDropsVarValues(Circuit, Place, Edited);
  // An empty ConfirmDrop counts as a no, so values are not dropped without an answer.
  if (drop && !(ConfirmDrop && ConfirmDrop(Circuit.Parts[Place]))) return false;
  Circuit.Parts[Place] = Edited;
  if (drop) {
    Circuit.VarNdx = 0;
    Circuit.VarValues.clear();
    Circuit.VarCount = 0;
  }
  return true;
}

bool CanBeVariable(const TCircuit& Circuit, int Place) {
  return Place >= 1 && Place <= Circuit.PartCount && Place <= MaxParts &&
         Circuit.Parts[Place].Typ != ptOP;
}

TVarArr VarValuesFor(const TCircuit& Circuit, int Place) {
  return Place >= 1 && Place == Circuit.VarNdx ? Circuit.VarValues : TVarArr{};
}

bool SetVarValues(TCircuit& Circuit, int Place, TVarArr Values) {
  if (!CanBeVariable(Circuit, Place) || Values.size() > static_cast<std::size_t>(MaxVarValues))
    return false;
  Circuit.VarNdx = Values.empty() ? 0 : Place;
  Circuit.VarValues = std::move(Values);
  return true;
}

void SetEmptyCircuit(TCircuit& Circuit) {
  const std::int32_t varNdx = Circuit.VarNdx;
  Circuit = TCircuit{};
  Circuit.VarNdx = varNdx;
}

std::int32_t HighestNode(const TCircuit& Circuit) {
  std::int32_t highest = 0;
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  for (int i = 1; i <= count; ++i) {
    const TPart& p = Circuit.Parts[i];
    highest = std::max({highest, p.KnP, p.KnN});
    // Other kinds may carry an unused KnO: NewPart sets it to 2 on a resistor, which would
    // otherwise raise the highest node.
    if (p.Typ == ptOP) highest = std::max(highest, p.KnO);
  }
  return highest;
}

TCircuit VariantCircuit(const TCircuit& Circuit, int Variant) {
  TCircuit circuit = Circuit;
  // Variants count from 1 but VarValues from 0, so variant 2 takes VarValues[1]. VarNdx is checked
  // as well, as it may be 0 or outdated.
  if (Variant > 0 && Variant <= static_cast<int>(Circuit.VarValues.size()) && Circuit.VarNdx >= 1 &&
      Circuit.VarNdx <= std::min<int>(Circuit.PartCount, MaxParts))
    circuit.Parts[circuit.VarNdx].Value = Circuit.VarValues[Variant - 1];
  return circuit;
}

}  // namespace tlm
