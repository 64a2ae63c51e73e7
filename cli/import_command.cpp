// tallowmere-cli import: a SPICE netlist read as a circuit file. What was skipped, the node
// numbers the names became and every line that refused the netlist go to stderr.
#include <string>

#include "cli_support.h"
#include "commands.h"
#include "env/inifile.h"
#include "env/outputfile.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "persistence/netlist_import.h"

namespace tlm::cli {

namespace {

int PrintImportUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli import NETLIST|- [-o OUT.nwd|-]\n"
         "\n"
         "Reads a SPICE netlist and writes it as a circuit file. Taken are R, L and C,\n"
         "E sources with the negative output on ground (as ideal amplifiers), the one\n"
         "independent voltage source V, whose other node becomes the input node 1, the\n"
         "first .ac line as the frequency axis and the voltages of .print, .plot, .probe\n"
         "and .save as the outputs (up to four; without any, the highest node). Node names\n"
         "are numbered in the order they appear; 0 and gnd are ground. Analyses, .meas,\n"
         ".options and .control blocks are skipped with a note; subcircuits, parameters,\n"
         "other elements and sources refuse the netlist, naming the line. \"-\" reads the\n"
         "netlist from the standard input; without -o, or with \"-o -\", the circuit goes to\n"
         "the standard output.\n"
         "\n"
         "Exit status: 0 success, 2 the netlist was refused or could not be read or the\n"
         "output not written, or the command line was refused, 3 an internal fault of the\n"
         "tool.\n"));
}

// False has two meanings, told apart by error: with a message the input could not be read, without
// one the netlist was read but refused, and the reasons are in imported.Refusals.
bool ReadInput(const std::string& fileName, TNetlistImport& imported, std::string& error) {
  if (!IsStandardStream(fileName)) return LoadNetlist(fileName, imported, error);
  std::string bytes, reason;
  if (!ReadStandardInput(bytes, reason)) {
    error = CannotReadMessage(CircuitDisplayName(fileName), reason);
    return false;
  }
  return ReadNetlist(bytes, imported);
}

int RunImportChecked(const Args& args) {
  TCircuitArgs parsed;
  std::string error;
  if (!ParseCircuitArgs(args, parsed, error)) {
    // The shared parser speaks of a circuit file, which is the wrong word here. The comparison is
    // with the translated text, as error is already translated; it must stay word for word the
    // parser's message, or the replacement silently stops working.
    if (parsed.Circuit.empty() && error == Tr("no circuit file given"))
      error = Tr("no netlist given");
    return UsageError("import", error);
  }
  if (parsed.Help) return PrintImportUsage();
  // Checked before anything is read, since writing the circuit would destroy the netlist. Standard
  // streams are left out because they are not file names to compare.
  if (!IsStandardStream(parsed.Circuit) && !IsStandardOutput(parsed.Output) &&
      IsSameFile(parsed.Circuit, parsed.Output))
    return Refuse(FormatText(Tr("\"%1\" is the netlist itself; choose another output file"),
                             {parsed.Output}));
  const std::string name = CircuitDisplayName(parsed.Circuit);
  TNetlistImport imported;
  const bool taken = ReadInput(parsed.Circuit, imported, error);
  // A reading error ends the command before the notes; a refusal has no error text and goes on, so
  // that its notes and all refused lines are shown before the exit.
  if (!error.empty()) return Refuse(error);
  for (const TNetlistNote& note : imported.Notes)
    PrintError(NetlistNoteText(name, {note.Line, FormatText(Tr("note: %1"), {note.Text})}));
  for (const TNetlistNote& refusal : imported.Refusals) PrintError(NetlistNoteText(name, refusal));
  if (!taken) return ExitBadInput;
  // Goes to stderr like the notes, so that the standard output carries nothing but the circuit.
  PrintError(FormatText(Tr("%1: nodes %2"), {name, NodeMappingText(imported.Nodes)}));
  // The circuit is put together in memory, and WriteOutput then sends the bytes to a file or to
  // the standard output alike.
  TIniFile ini;
  WriteCircuit(ini, imported.Data);
  if (!WriteOutput(parsed.Output, ini.Bytes(), error)) return Refuse(error);
  return ExitOk;
}

}  // namespace

int RunImport(const Args& args) { return RunGuarded(RunImportChecked, args); }

}  // namespace tlm::cli
