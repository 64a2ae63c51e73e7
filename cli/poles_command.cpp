// tallowmere-cli poles: the transfer function of every output and variant in factored form,
// its poles (shared by the outputs of a variant), each output's zeros and gain, each pole and
// zero with its natural frequency and quality factor, as text or JSON.
#include <string>
#include <vector>

#include "analysis/polezero.h"
#include "analysis/polezero_text.h"
#include "analysis/sweep.h"
#include "cli_support.h"
#include "commands.h"
#include "env/translate.h"

namespace tlm::cli {

namespace {

int PrintPolesUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli poles CIRCUIT.nwd|- [--json] [-o FILE|-]\n"
         "\n"
         "Gives the transfer function of every output and variant as\n"
         "H(s) = k (s - z1)(s - z2)... / ((s - p1)(s - p2)...), s in rad/s: the poles of\n"
         "each variant, shared by its outputs, and each output's zeros and k, every pole\n"
         "and zero with its natural frequency f_hz = |p| / 2 pi and quality factor\n"
         "q = |p| / (-2 Re p) (— or null on the j omega axis). Poles and zeros that cancel\n"
         "are left out; cancelled_poles names, counted from 0, the variant's poles that an\n"
         "output does not have. Zeros at infinity are not listed. The frequency axis\n"
         "plays no part. \"-\" as the circuit reads it from the standard input; without\n"
         "-o, or with \"-o -\", the result goes to the standard output.\n"
         "\n"
         "Exit status: 0 success, 1 a variant could not be calculated, 2 the file or the\n"
         "command line was refused, 3 an internal fault of the tool.\n"));
}

int RunPolesChecked(const Args& args) {
  TCircuitArgs parsed;
  bool json = false;
  const TOption options[] = {FlagOption("--json", json)};
  std::string error;
  if (!ParseCircuitArgs(args, parsed, error, options)) return UsageError("poles", error);
  if (parsed.Help) return PrintPolesUsage();
  TCircuitData loaded;
  if (!LoadCommandCircuit(parsed, loaded)) return ExitBadInput;
  const std::string name = CircuitDisplayName(parsed.Circuit);
  const TCircuit& circuit = loaded.Circuit;
  // Only the circuit counts: the poles do not depend on the frequency axis.
  if (const std::string refusal = CheckCircuit(circuit, TScales{}); !refusal.empty()) {
    PrintError(FormatText(Tr("%1: %2"), {name, refusal}));
    return ExitBadInput;
  }
  std::vector<TVariantTransfer> all;
  try {
    all = CircuitTransfer(circuit);
  } catch (const EArithmeticFault& fault) {
    PrintError(FormatText(Tr("%1: %2"), {name, FaultText(fault.Kind(), fault.Place())}));
    return ExitCalcFailed;
  }
  int status = ExitOk;
  for (const TVariantTransfer& v : all) {
    if (v.Solved) continue;
    PrintError(FormatText(Tr("%1: %2 (variant %3)"),
                          {name, UnsolvableText(circuit), std::to_string(v.Variant)}));
    status = ExitCalcFailed;
  }
  const std::string text = json ? TransferJson(circuit, all) : TransferText(circuit, all);
  if (!WriteOutput(parsed.Output, text, error)) return Refuse(error);
  return status;
}

}  // namespace

int RunPoles(const Args& args) { return RunGuarded(RunPolesChecked, args); }

}  // namespace tlm::cli
