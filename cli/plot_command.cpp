// tallowmere-cli plot: the Bode or Nyquist diagram of a circuit file as SVG, PDF or PNG, the
// plot field of the default page at true size.
#include <QGuiApplication>
#include <array>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "analysis/band_limits.h"
#include "analysis/scale_check.h"
#include "cli_support.h"
#include "commands.h"
#include "env/translate.h"
#include "plot/diagram.h"
#include "qt/diagram_export.h"

namespace tlm::cli {

namespace {

int PrintPlotUsage() {
  return PrintHelp(
      Tr("Usage: tallowmere-cli plot CIRCUIT.nwd|- [--nyquist] -o OUT.svg|OUT.pdf|OUT.png "
         "[--dpi N]\n"
         "\n"
         "Calculates the circuit and draws its Bode diagram (or with --nyquist its Nyquist\n"
         "diagram) on a page of 21.0 x 29.4 cm. The file holds the plot field of the page at\n"
         "true size, 190 mm x 274 mm; the format follows the extension. --dpi sets the\n"
         "resolution of a PNG picture (30 ... 600, default 150). \"-\" as the circuit reads\n"
         "it from the standard input. When the file switches the tolerance band on, it is\n"
         "drawn behind the curves of the fixed value; when it asks for curve labels on the\n"
         "page, each curve of the variable component is named by its value and a legend\n"
         "names the outputs.\n"
         "\n"
         "Exit status: 0 success, 1 a variant could not be calculated, 2 the file or the\n"
         "command line was refused, 3 an internal fault of the tool.\n"));
}

struct TPlotArgs {
  TCircuitArgs Common;
  bool Nyquist = false;
  int Dpi = kDefaultExportDpi;
};

bool TakeDpi(const std::string& value, int& dpi, std::string& error) {
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size() || number < kMinExportDpi ||
      number > kMaxExportDpi) {
    error = FormatText(Tr("--dpi needs a whole number from 30 to 600, not \"%1\""), {value});
    return false;
  }
  dpi = number;
  return true;
}

bool ParsePlotArgs(const Args& args, TPlotArgs& parsed, std::string& error) {
  const TOption options[] = {
      FlagOption("--nyquist", parsed.Nyquist),
      {"--dpi", Tr("option \"%1\" needs a number"),
       [&](const std::string& value, std::string& message) {
         return TakeDpi(value, parsed.Dpi, message);
       }},
  };
  if (!ParseCircuitArgs(args, parsed.Common, error, options)) return false;
  if (parsed.Common.Help) return true;
  if (parsed.Common.Output.empty()) {
    error = Tr("no output file given (-o OUT.svg, OUT.pdf or OUT.png)");
    return false;
  }
  if (ExportFormatOf(parsed.Common.Output) == efUnknown) {
    error = FormatText(Tr("\"%1\": the output file must end in .svg, .pdf or .png"),
                       {parsed.Common.Output});
    return false;
  }
  return true;
}

// Drawing needs a GUI application for its fonts, but never a display.
std::unique_ptr<QGuiApplication> MakeGuiApplication() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tallowmere-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

int RunPlotChecked(const Args& args) {
  TPlotArgs parsed;
  std::string error;
  if (!ParsePlotArgs(args, parsed, error)) return UsageError("plot", error);
  if (parsed.Common.Help) return PrintPlotUsage();
  // Points that a failed variant never reached stay NaN and are left out of the drawing.
  TCalculatedCircuit calc;
  if (!LoadAndCalculate(parsed.Common, calc)) return calc.Status;
  const TCircuitData& loaded = calc.Loaded;
  const TCalculation& calculated = *calc.Calc;
  // Limits that give no readable panel are refused, as the window does; the axes of the
  // other diagram kind are not drawn.
  TScales drawn = loaded.Scales;
  for (TScale* other : parsed.Nyquist ? std::array{&drawn.ScAmpl, &drawn.ScPhase}
                                      : std::array{&drawn.ScReal, &drawn.ScImag})
    other->Auto = true;
  if (const TScaleProblem problem = CheckScales(drawn); problem.Field != sfNone)
    return Refuse(FormatText(Tr("%1: %2"), {calc.Name, problem.Message}));

  TDiagramData data = DiagramDataOf(calculated);
  data.Description = loaded.Circuit.Description;
  data.SchName = calc.Name;
  data.Kind = parsed.Nyquist ? dkNyquist : dkBode;
  data.Lines = loaded.Lines;
  // The page as print and export show it: labels and legend only when the file asks.
  data.CurveLabels = data.Legend = loaded.PageLabels;
  // The band as the window shows it when the file switches it on; without it the diagram
  // still draws.
  auto band = std::make_unique<TToleranceBand>();
  if (loaded.Tolerances.ShowBand) {
    if (BandOf(calculated, loaded.Tolerances, *band, error) == boDone) {
      data.Band = band.get();
      // The automatic axes hold the band too, as in the window.
      data.Scales = ScalesHoldingBand(calculated, calculated.Scales, data.Band);
    } else {
      PrintError(FormatText(Tr("%1: %2"), {calc.Name, error}));
    }
  }
  // The circuit file chooses the lower panel of the Bode page; without a delay to draw the
  // panel keeps the phase.
  std::unique_ptr<TGroupDelay> delay;
  if (loaded.Lower == lpGroupDelay && data.Kind == dkBode) delay = GroupDelayOf(calculated);
  if (delay) {
    data.ScDelay = delay->Scale;
    data.Lower = lpGroupDelay;
    data.GroupDelay = &delay->Delay;
  }
  std::vector<TVariantTransfer> transfers;
  if (loaded.Lower == lpPoles && data.Kind == dkBode) {
    transfers = TransfersOf(calculated);
    data.Lower = lpPoles;
    data.PoleUnit = loaded.PoleUnit;
    data.Transfers = &transfers;
  }

  const auto app = MakeGuiApplication();
  std::string bytes;
  if (!RenderDiagramFile(data, DefaultPageSize, ExportFormatOf(parsed.Common.Output), parsed.Dpi,
                         bytes, error))
    return Refuse(error);
  if (!WriteOutput(parsed.Common.Output, bytes, error)) return Refuse(error);
  return calc.Status;
}

}  // namespace

int RunPlot(const Args& args) { return RunGuarded(RunPlotChecked, args); }

}  // namespace tlm::cli
