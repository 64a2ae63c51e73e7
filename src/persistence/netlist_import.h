#pragma once
// SPICE netlists read as circuits: resistors, inductors, capacitors, voltage-controlled
// voltage sources with a grounded output (as amplifiers) and the one independent voltage
// source that drives the input; the first ".ac" line gives the frequency axis and the
// voltages that ".print", ".plot", ".probe" and ".save" name give the outputs. Analyses and
// options that do not change the circuit are skipped with a note; anything that would change
// it and has no counterpart here refuses the netlist, naming its line.
#include <string>
#include <string_view>
#include <vector>

#include "persistence/circuitfile.h"

namespace tlm {

// A remark on the netlist or the reason it is refused; translated.
struct TNetlistNote {
  int Line = 0;  // the first line of the statement, from 1; 0 for the netlist as a whole
  std::string Text;
  bool operator==(const TNetlistNote&) const = default;
};

// A node name of the netlist and the node number it became.
struct TNetlistNode {
  std::string Name;  // as first written in the netlist
  int Node = 0;
  bool operator==(const TNetlistNode&) const = default;
};

struct TNetlistImport {
  TCircuitData Data;                   // the circuit, when the netlist was taken
  std::vector<TNetlistNode> Nodes;     // by node number, the input (node 1) first
  std::vector<TNetlistNote> Notes;     // what was skipped or read in a way to know about
  std::vector<TNetlistNote> Refusals;  // why the netlist was refused; empty when taken
};

// Reads the netlist's bytes (UTF-8, UTF-16 with a byte-order mark or Windows-1252). True
// when it was taken: Result then holds the circuit, which passes CheckCircuit, its nodes and
// the notes. Otherwise Result.Refusals names every line that could not be taken (the first
// twenty of them, then how many more) and Result.Data is the empty circuit.
bool ReadNetlist(std::string_view Bytes, TNetlistImport& Result);

// Reads the named file as ReadNetlist does. False with Message set when the file cannot be
// read (missing, a folder, a device, too large); a refused netlist also returns false, with
// Message empty and the reasons in Result.Refusals.
bool LoadNetlist(const std::string& FileName, TNetlistImport& Result, std::string& Message);

// "in=1, Net-(C1-Pad1)=2, out=3".
std::string NodeMappingText(const std::vector<TNetlistNode>& Nodes);

// A note as a line of a message: "NAME:12: text", or "NAME: text" for the whole netlist.
std::string NetlistNoteText(std::string_view SourceName, const TNetlistNote& Note);

}  // namespace tlm
