// tallowmere-cli plot: the Bode or Nyquist diagram of a circuit file as SVG, PDF or PNG, the
// plot field of the default page at true size.
#include <QCoreApplication>
#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "analysis/sweep.h"
#include "commands.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "plot/diagram.h"
#include "qt/diagram_export.h"

namespace tlm::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitCalcFailed = 1;
constexpr int kExitBadInput = 2;

void PrintError(const std::string& Message) {
  const std::string line = "tallowmere-cli: " + Message + "\n";
  std::fputs(line.c_str(), stderr);
}

void PrintPlotUsage() {
  const std::string text =
      Tr("Usage: tallowmere-cli plot CIRCUIT.nwd [--nyquist] -o OUT.svg|OUT.pdf|OUT.png "
         "[--dpi N]\n"
         "\n"
         "Calculates the circuit and draws its Bode diagram (or with --nyquist its Nyquist\n"
         "diagram) on a page of 21.0 x 29.4 cm. The file holds the plot field of the page at\n"
         "true size, 190 mm x 274 mm; the format follows the extension. --dpi sets the\n"
         "resolution of a PNG picture (30 ... 600, default 150).\n"
         "\n"
         "Exit status: 0 success, 1 a variant could not be calculated, 2 the file or the\n"
         "command line was refused.\n");
  std::fputs(text.c_str(), stdout);
}

std::string Substitute(std::string Text, const std::string& Value) {
  const std::size_t at = Text.find("%1");
  if (at != std::string::npos) Text.replace(at, 2, Value);
  return Text;
}

struct TPlotArgs {
  std::string Circuit;
  std::string Output;
  bool Nyquist = false;
  int Dpi = kDefaultExportDpi;
  bool Help = false;
};

bool ParsePlotArgs(const Args& args, TPlotArgs& parsed, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      parsed.Help = true;
    } else if (a == "--nyquist") {
      parsed.Nyquist = true;
    } else if (a == "-o" || a == "--dpi") {
      if (i + 1 >= args.size()) {
        error = Substitute(
            a == "-o" ? Tr("option \"%1\" needs a file name") : Tr("option \"%1\" needs a number"),
            a);
        return false;
      }
      const std::string& value = args[++i];
      if (a == "-o") {
        parsed.Output = value;
        continue;
      }
      int dpi = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
      if (ec != std::errc() || end != value.data() + value.size() || dpi < kMinExportDpi ||
          dpi > kMaxExportDpi) {
        error = Substitute(Tr("--dpi needs a whole number from 30 to 600, not \"%1\""), value);
        return false;
      }
      parsed.Dpi = dpi;
    } else if (a.size() > 1 && a[0] == '-') {
      error = Substitute(Tr("unknown option \"%1\""), a);
      return false;
    } else if (parsed.Circuit.empty()) {
      parsed.Circuit = a;
    } else {
      error = Substitute(Tr("only one circuit file can be given, not also \"%1\""), a);
      return false;
    }
  }
  if (parsed.Help) return true;
  if (parsed.Circuit.empty()) {
    error = Tr("no circuit file given");
    return false;
  }
  if (parsed.Output.empty()) {
    error = Tr("no output file given (-o OUT.svg, OUT.pdf or OUT.png)");
    return false;
  }
  if (ExportFormatOf(parsed.Output) == efUnknown) {
    error = Substitute(Tr("\"%1\": the output file must end in .svg, .pdf or .png"), parsed.Output);
    return false;
  }
  return true;
}

class TPlotReporter : public TCalcReporter {
 public:
  explicit TPlotReporter(std::string Circuit) : FCircuit(std::move(Circuit)) {}
  void Report(TCalcReportKind Kind, const std::string& Message) override {
    PrintError(FCircuit + ": " + Message);
    if (Kind == ckRefused) Refused = true;
    if (Kind == ckUnsolvable) Unsolvable = true;
  }
  bool Refused = false;
  bool Unsolvable = false;

 private:
  std::string FCircuit;
};

// Drawing needs a GUI application for its fonts, but never a display.
std::unique_ptr<QGuiApplication> MakeGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tallowmere-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int RunPlot(const Args& args) {
  TPlotArgs parsed;
  std::string error;
  if (!ParsePlotArgs(args, parsed, error)) {
    PrintError(error);
    PrintError(Tr("try \"tallowmere-cli plot --help\""));
    return kExitBadInput;
  }
  if (parsed.Help) {
    PrintPlotUsage();
    return kExitOk;
  }

  TCircuitData file;
  if (!LoadCircuit(parsed.Circuit, file, error)) {
    PrintError(error);
    return kExitBadInput;
  }

  // Points that a failed variant never reached stay NaN and are left out of the drawing.
  auto results = std::make_unique<TResults>();
  for (TDataMatrix* m : {&results->Ampl, &results->Phase, &results->Real, &results->Imag})
    for (TFreqData& curve : *m) curve.Data.fill(std::numeric_limits<double>::quiet_NaN());
  TPlotReporter reporter(parsed.Circuit);
  const bool calculated = Calculate(file.Circuit, file.Scales, *results, reporter);
  if (!calculated) return reporter.Refused ? kExitBadInput : kExitCalcFailed;

  TDiagramData data;
  data.Description = file.Circuit.Description;
  data.SchName = parsed.Circuit;
  data.Kind = parsed.Nyquist ? dkNyquist : dkBode;
  data.Scales = file.Scales;
  data.ONodeCount = file.Circuit.ONodeCount;
  data.VarCount = file.Circuit.VarCount;
  data.Results = results.get();
  data.Lines = file.Lines;

  const auto app = MakeGuiApplication();
  if (!ExportDiagram(data, DefaultPageSize, parsed.Output, parsed.Dpi, error)) {
    PrintError(error);
    return kExitBadInput;
  }
  return reporter.Unsolvable ? kExitCalcFailed : kExitOk;
}

}  // namespace tlm::cli
