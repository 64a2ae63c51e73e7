#pragma once
// What the circuit commands of tallowmere-cli share: their command line, loading the circuit
// file, messages on stderr and writing the result to a file or to stdout.
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/sweep.h"
#include "calc/calculation.h"
#include "commands.h"
#include "env/outputfile.h"
#include "env/safeformat.h"
#include "persistence/circuitfile.h"

namespace tlm::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitCalcFailed = 1;
inline constexpr int ExitBadInput = 2;
inline constexpr int ExitInternalFault = 3;  // a fault of the tool itself, not of its input

// Routes Qt's messages, takes the language options (-lang:de, --lang=de, -ini:..., -portable)
// out of the command line and switches to the language they, the configuration file
// tallowmere-cli.cfg or the system choose. Returns the remaining arguments after the
// program name.
Args StartCli(int argc, const char* const* argv);

// "CIRCUIT.nwd [-o OUT]" with "--help"; "-o -", "-o /dev/stdout" or no "-o" means stdout, a
// circuit "-" standard input.
struct TCircuitArgs {
  std::string Circuit;
  std::string Output;
  bool Help = false;
};

// An option of one command besides "-o" and "--help". A flag stands alone; an option with a
// value takes the next argument, or with a long name also the text after "--name=".
struct TOption {
  std::string Name;
  // For an option with a value, the message when it is missing ("%1" the option); empty for
  // a flag.
  std::string MissingValue;
  // Gets the value ("" for a flag) in the order of the command line; false with a message
  // refuses it.
  std::function<bool(const std::string& value, std::string& error)> Take;
};

// A flag that sets `flag` when it is given.
TOption FlagOption(std::string name, bool& flag);

// False with a message for a missing or second circuit name, an unknown option, an option
// without its value or a value that the option refuses. "--help" ends the parsing.
bool ParseCircuitArgs(const Args& args, TCircuitArgs& parsed, std::string& error,
                      std::span<const TOption> options = {});

// "tallowmere-cli: " and the message on stderr.
void PrintError(std::string_view message);

// The refused command line and where to find help on stderr; ExitBadInput.
int UsageError(std::string_view command, std::string_view message);

// A help or version text on stdout; ExitOk, or ExitBadInput with the reason on stderr when
// it cannot be written.
int PrintHelp(const std::string& text);

// PrintError and ExitBadInput.
int Refuse(std::string_view message);

// Runs a command. An exception that escapes it is no fault of the input: an internal fault,
// memory running out or anything unforeseen becomes "internal fault: ..." and
// ExitInternalFault rather than an abort.
int RunGuarded(int (*command)(const Args&), const Args& args);

// "-" names standard input (as a circuit) or standard output; so do "" and "/dev/stdout" as
// an output.
bool IsStandardStream(const std::string& fileName);
bool IsStandardOutput(const std::string& fileName);

// The circuit's name in messages: "standard input" for "-".
std::string CircuitDisplayName(const std::string& fileName);

// The whole of standard input, at most as large as a circuit file may be; false with the
// reason.
bool ReadStandardInput(std::string& bytes, std::string& reason);

// Reads the circuit file, or standard input for "-"; false with the message when it is
// missing, unreadable or refused.
bool LoadCircuitFile(const std::string& fileName, TCircuitData& loaded, std::string& error);

// False with a message when the output file is the circuit file itself, under any name.
bool CheckOutputIsNotInput(const TCircuitArgs& parsed, std::string& error);

// CheckOutputIsNotInput and LoadCircuitFile; false after the message on stderr (the command
// ends with ExitBadInput).
bool LoadCommandCircuit(const TCircuitArgs& parsed, TCircuitData& loaded);

// The whole text to stdout, or to the file through the one output path of the program (an
// earlier ordinary file is replaced in one step, a device or pipe written as it is). False
// with "cannot write "NAME": reason".
bool WriteOutput(const std::string& fileName, std::string_view text, std::string& error);
bool WriteOutput(const std::string& fileName, TOutputPieces text, std::string& error);

// A whole number from lo to hi, the whole text; else false with message ("%1" the text).
bool TakeWholeNumber(const std::string& value, long long lo, long long hi,
                     const std::string& message, long long& number, std::string& error);

// The shortest text that reads back as the same double, with "." whatever the locale;
// nothing for a missing value (NaN), which leaves its cell empty.
void AppendDouble(std::string& text, double value);

// Collects the messages of a calculation, so that the command decides how to show them.
class TCollectingReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind Kind, const std::string& Message) override;
  void ReportUnsolvable(int Variant, const std::string& Message) override;
  void ReportVariantFault(int Variant, const std::string& Message) override;
  void ReportMissingPoint(int Variant, const std::string& Message) override;
  bool Refused = false;
  std::string FirstMessage;                   // of a refusal or a fault that stopped it
  std::vector<int> Unsolved;                  // variants left out, ascending
  std::vector<std::string> UnsolvedMessages;  // one for each of Unsolved
  std::string FirstVariantFault;  // the message of the first variant whose arithmetic faulted
  std::vector<std::pair<int, std::string>> MissingPoints;  // variants without 0 Hz, messages
};

// Calculates the circuit; the results' points stay NaN where no variant reached them. Null
// after printing "CIRCUIT: message" when the circuit was refused (reporter.Refused) or an
// arithmetic fault stopped the calculation.
TCalculationPtr CalculateCircuit(const std::string& circuitName, const TCircuit& circuit,
                                 const TScales& scales, TCollectingReporter& reporter);

// "CIRCUIT: Error in calculation! (variant N)", with the unconnected node when that is the
// reason, or the arithmetic fault with its component and frequency, for each variant the
// calculation left out.
void ReportUnsolved(const std::string& circuitName, const TCalculation& calculation,
                    const TCollectingReporter& reporter);

// "CIRCUIT: message (variant N)" for each variant calculated without its point at 0 Hz.
void PrintMissingPoints(const std::string& circuitName, const TCollectingReporter& reporter);

// A circuit of the command line, loaded and calculated.
struct TCalculatedCircuit {
  std::string Name;  // in messages: the file name or "standard input"
  TCircuitData Loaded;
  TCalculationPtr Calc;  // what every command reads its results from
  // The command's exit status so far: ExitOk, ExitCalcFailed when a variant, a point of one
  // or the whole calculation failed, ExitBadInput when the circuit was refused.
  int Status = ExitOk;
};

// LoadCommandCircuit, CalculateCircuit and ReportUnsolved, with their messages on stderr.
// False when there are no results to write; a variant that failed alone leaves true with
// Status ExitCalcFailed.
bool LoadAndCalculate(const TCircuitArgs& parsed, TCalculatedCircuit& calc);

}  // namespace tlm::cli
