#pragma once
// What the circuit commands of tallowmere-cli share: their command line, loading the circuit
// file, messages on stderr and writing the result to a file or to stdout.
#include <initializer_list>
#include <string>
#include <string_view>

#include "analysis/circuit.h"
#include "analysis/sweep.h"
#include "commands.h"
#include "persistence/circuitfile.h"

namespace tlm::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitCalcFailed = 1;
inline constexpr int ExitBadInput = 2;

// "CIRCUIT.nwd [-o OUT]" with "--help"; "-o -" or no "-o" means stdout.
struct TCircuitArgs {
  std::string Circuit;
  std::string Output;
  bool Help = false;
};

// False with a message for a missing or second circuit name, an unknown option or "-o"
// without a file name.
bool ParseCircuitArgs(const Args& args, TCircuitArgs& parsed, std::string& error);

// "tallowmere-cli: " and the message on stderr.
void PrintError(std::string_view message);

// %1, %2 ... of a (translated) pattern replaced by the arguments.
std::string FormatText(std::string pattern, std::initializer_list<std::string_view> args);

// Reads the circuit file; false with the message when it is missing, unreadable or refused.
bool LoadCircuitFile(const std::string& fileName, TCircuitData& loaded, std::string& error);

// The whole text to stdout (empty name or "-"), or to the file, which is replaced in one step
// so that a failed write leaves an earlier file as it was.
bool WriteOutput(const std::string& fileName, std::string_view text, std::string& error);

// 17 significant digits and "." whatever the locale; round-trips every double.
std::string FormatDouble(double value);

// Collects the messages of a calculation, so that the command decides how to show them.
class TCollectingReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind Kind, const std::string& Message) override;
  bool Refused = false;
  bool Fault = false;
  std::string FirstMessage;  // of a refusal or a fault
};

}  // namespace tlm::cli
