// tallowmere-cli netlist: the circuit as a SPICE netlist with an AC analysis over the same
// 501 frequencies. The input node is driven with 1 V AC, so every output voltage is the
// transfer function the program calculates. An amplifier becomes a voltage-controlled source
// followed by a 1 ohm / C low pass with its corner frequency and a unity buffer to node 0.
// With a variable component the circuit is written once per variant, with the nodes and
// names of variant v carrying "_v" and v, so that one analysis yields every curve.
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "cli_support.h"
#include "commands.h"
#include "env/textutils.h"
#include "env/translate.h"
#include "env/version.h"

namespace tlm::cli {

namespace {

int PrintNetlistUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli netlist CIRCUIT.nwd|- [-o OUT.cir|-]\n"
         "\n"
         "Writes the circuit as a SPICE netlist with an AC analysis over the same 501\n"
         "frequencies as the program. \"ngspice -b OUT.cir\" prints a table of amplitude and\n"
         "phase (in radians) per output; \"ngspice -b -r OUT.raw OUT.cir\" writes all node\n"
         "voltages as complex numbers into the rawfile OUT.raw. \"-\" as the circuit reads it\n"
         "from the standard input; without -o, or with \"-o -\", the netlist goes to the\n"
         "standard output.\n"
         "\n"
         "Exit status: 0 success, 2 the file, the circuit or the command line was refused,\n"
         "3 an internal fault of the tool.\n"));
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A title or comment must stay on its line.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// The shortest text that reads back as the same double.
std::string Number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Suffix(int variant) { return variant == 0 ? "" : "_v" + std::to_string(variant); }

std::string NodeName(int node, int variant) {
  return node == 0 ? "0" : std::to_string(node) + Suffix(variant);
}

// A single ".ac" line where the simulator's own points are the program's: a linear sweep
// adds the same step, a decade sweep multiplies by exp(ln 10 / N) from the start. Otherwise
// one single-point analysis per frequency.
std::string AnalysisLines(const TScale& scale) {
  const std::string from = Number(scale.SBeg);
  const std::string to = Number(scale.SEnd);
  if (scale.Mode == scLin) {
    if (scale.SEnd > scale.SBeg)
      return "* 501 points from " + from + " Hz to " + to + " Hz, linear\n.ac lin " +
             std::to_string(NPkt + 1) + " " + from + " " + to + "\n";
  } else if (scale.SEnd > scale.SBeg) {
    const double q = std::exp(std::log(scale.SEnd / scale.SBeg) / NPkt);
    const double perDecade = NPkt / std::log10(scale.SEnd / scale.SBeg);
    const double whole = std::round(perDecade);
    if (whole >= 1.0 && whole <= 1e6 && std::fabs(perDecade - whole) < 1e-6 &&
        std::exp(std::log(10.0) / whole) == q)
      return "* 501 points from " + from + " Hz to " + to + " Hz, logarithmic\n.ac dec " +
             std::to_string(static_cast<long>(whole)) + " " + from + " " + to + "\n";
  }
  std::string text = "* 501 points from " + from + " Hz to " + to + " Hz, " +
                     (scale.Mode == scLin ? "linear" : "logarithmic") +
                     "; no single sweep of the simulator\n"
                     "* hits them exactly, so each point is an analysis of its own.\n";
  // The netlist is only written for a circuit that was calculated, so no step faulted.
  const TSweepFrequencies sweep = SweepFrequencies(scale);
  for (int i = 0; i <= sweep.Last; ++i) {
    const std::string point = Number(sweep.Freq[i]);
    text += ".ac lin 1 " + point + " " + point + "\n";
  }
  return text;
}

// Unique element names per place: the program's names, with the place added where two
// components share one.
std::vector<std::string> ElementNames(const TCircuit& circuit) {
  std::vector<std::string> names(static_cast<std::size_t>(circuit.PartCount) + 1);
  std::set<std::string> used;
  for (int q = 1; q <= circuit.PartCount; ++q) {
    std::string name = PartName(circuit.Parts[q]);
    if (!used.insert(AsciiLower(name)).second) {
      name += "_" + std::to_string(q);
      used.insert(AsciiLower(name));
    }
    names[q] = name;
  }
  return names;
}

void WriteVariant(const TCircuit& circuit, const std::vector<std::string>& names, int v,
                  std::string& text) {
  const std::string sfx = Suffix(v);
  text += "VIN" + sfx + " " + NodeName(circuit.InNode, v) + " 0 DC 0 AC 1\n";
  for (int q = 1; q <= circuit.PartCount; ++q) {
    const TPart& p = circuit.Parts[q];
    double value = p.Value;
    if (v > 0 && q == circuit.VarNdx) value = circuit.VarValues[v - 1];
    const std::string name = names[q] + sfx;
    if (p.Typ == ptOP) {
      const std::string base = AsciiLower(names[q]);
      const std::string a = base + "_a" + sfx;
      const std::string b = base + "_b" + sfx;
      text += "* " + name + ": gain " + Number(value) + ", corner " + Number(p.Freq) +
              " Hz, + at " + NodeName(p.KnP, v) + ", - at " + NodeName(p.KnN, v) + ", output " +
              NodeName(p.KnO, v) + "\n";
      text += "E" + name + " " + a + " 0 " + NodeName(p.KnP, v) + " " + NodeName(p.KnN, v) + " " +
              Number(value) + "\n";
      text += "R" + name + " " + a + " " + b + " 1\n";
      text += "C" + name + " " + b + " 0 " + Number(1.0 / (2.0 * std::numbers::pi * p.Freq)) + "\n";
      text += "E" + name + "_OUT " + NodeName(p.KnO, v) + " 0 " + b + " 0 1\n";
      continue;
    }
    if (p.KnP == p.KnN) {
      text += "* " + name + " has both pins on node " + NodeName(p.KnP, v) +
              " and carries no current\n";
      continue;
    }
    text += name + " " + NodeName(p.KnP, v) + " " + NodeName(p.KnN, v) + " " + Number(value) + "\n";
  }
}

// The netlist text; false with the reason when the circuit has no SPICE counterpart.
bool SpiceNetlist(const TCircuit& circuit, const TScales& scales, const std::string& title,
                  std::string& text, std::string& error) {
  const TScale& fr = scales.ScFreq;
  if (!(std::min(fr.SBeg, fr.SEnd) > 0.0)) {
    error = Tr("SPICE cannot sweep frequencies at or below 0 Hz.");
    return false;
  }
  const std::vector<std::string> names = ElementNames(circuit);
  const int variants = static_cast<int>(circuit.VarValues.size()) + 1;
  text = "* " + OneLine(title) + "\n";
  if (!circuit.Description.empty()) text += "* " + OneLine(circuit.Description) + "\n";
  text += "* Written by tallowmere-cli " + ProgramVersion() +
          ". The input is driven with 1 V AC, so each output\n"
          "* voltage is the transfer function H = V(output) / V(input).\n"
          "* Results:\n";
  for (int v = 0; v < variants; ++v)
    for (int k = 1; k <= circuit.ONodeCount; ++k)
      text += "*   v" + std::to_string(v) + "_out" + std::to_string(k) + " = v(" +
              NodeName(circuit.OutNodes[k], v) + ")\n";
  // A linear circuit needs no operating point, and inductor loops would make it singular.
  text += ".options noopac\n";
  for (int v = 0; v < variants; ++v) {
    if (variants > 1) {
      const double value = v == 0 ? circuit.Parts[circuit.VarNdx].Value : circuit.VarValues[v - 1];
      text += "\n* Variant " + std::to_string(v) + ": " + names[circuit.VarNdx] + " = " +
              Number(value) + "\n";
    }
    WriteVariant(circuit, names, v, text);
  }
  text += "\n" + AnalysisLines(fr);
  text +=
      "* \"ngspice -b FILE\" prints amplitude and phase (radians) of each result as a table;\n"
      "* \"ngspice -b -r OUT.raw FILE\" writes every node voltage into a rawfile instead.\n";
  for (int v = 0; v < variants; ++v)
    for (int k = 1; k <= circuit.ONodeCount; ++k) {
      // Quoted: the simulator would read "2_v1" as the number 2 and fail.
      const std::string node = "\"" + NodeName(circuit.OutNodes[k], v) + "\"";
      text += ".print ac vm(" + node + ") vp(" + node + ")\n";
    }
  text += ".end\n";
  return true;
}

int RunNetlistChecked(const Args& args) {
  TCircuitArgs parsed;
  std::string error;
  if (!ParseCircuitArgs(args, parsed, error)) return UsageError("netlist", error);
  if (parsed.Help) return PrintNetlistUsage();
  TCircuitData loaded;
  if (!LoadCommandCircuit(parsed, loaded)) return ExitBadInput;
  // Only what the program itself can calculate has an equivalent netlist: a value whose
  // arithmetic faults is refused. A variant that cannot be solved is still written, as the
  // simulator will say the same.
  TCollectingReporter reporter;
  const std::string name = CircuitDisplayName(parsed.Circuit);
  const TCalculationPtr calc = CalculateCircuit(name, loaded.Circuit, loaded.Scales, reporter);
  if (!calc) return ExitBadInput;
  if (!reporter.FirstVariantFault.empty())
    return Refuse(FormatText(Tr("%1: %2"), {name, reporter.FirstVariantFault}));
  const std::string title = "Circuit " + BaseName(name);
  std::string text;
  if (!SpiceNetlist(calc->Circuit, calc->Scales, title, text, error))
    return Refuse(FormatText(Tr("%1: %2"), {name, error}));
  if (!WriteOutput(parsed.Output, text, error)) return Refuse(error);
  return ExitOk;
}

}  // namespace

int RunNetlist(const Args& args) { return RunGuarded(RunNetlistChecked, args); }

}  // namespace tlm::cli
