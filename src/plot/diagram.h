#pragma once
// The frequency-response diagrams: a Bode page (amplitude above phase, both over
// frequency) or a Nyquist page (imaginary over real part), drawn through a TPlot with a
// title line, captions, labelled grids and one curve per output and variant.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/group_delay.h"
#include "analysis/line_settings.h"
#include "analysis/polezero.h"
#include "analysis/results.h"
#include "analysis/tolerance.h"
#include "plot/winplot.h"

namespace tlm {

enum TDiagramKind { dkBode, dkNyquist };

// The page control holds the Bode page (0), the Nyquist page (1) and the "Lines" page (2);
// only the Nyquist page shows the Nyquist diagram.
constexpr TDiagramKind DiagramKindOfPage(int PageIndex) {
  return PageIndex == 1 ? dkNyquist : dkBode;
}

// The widest curve drawn, in 0.1 mm.
inline constexpr int kMaxCurveWidth = 100;

// The page of the diagrams when no printer is known, in cm, portrait order.
inline constexpr TFPoint DefaultPageSize{21.0, 29.4};

// What the curve labels and the legend name: the node of each output and the variable
// component with its values.
struct TDiagramFamily {
  TNodeArr OutNodes{};         // the node of output 1 ... 4
  std::string Component;       // "R2"; empty without a variable component
  double FixedValue = 0;       // the component's own value, variant 0
  std::vector<double> Values;  // variants 1, 2, ...
  bool operator==(const TDiagramFamily&) const = default;
};

TDiagramFamily DiagramFamilyOf(const TCircuit& Circuit);

// Everything a diagram reads from the state of the open circuit.
struct TDiagramData {
  std::string Description;  // title line
  std::string SchName;      // current circuit file; only its name is shown
  TDiagramKind Kind = dkBode;
  TScales Scales;
  int ONodeCount = 1;                 // outputs 1 ... ONodeCount
  int VarCount = 0;                   // variants 1 ... VarCount besides the fixed value
  const TResults* Results = nullptr;  // nothing but the frame is drawn without results
  // Drawn faintly beneath the results in the same colours: the curves as they were before a
  // value was turned. Same outputs and variants as Results.
  const TResults* Ghost = nullptr;
  TLineSettings Lines;
  // Drawn as a light area behind each output's fixed-value curve when set.
  const TToleranceBand* Band = nullptr;
  std::optional<std::chrono::year_month_day> Date;  // of the title line; none: today
  // The Bode page's lower panel; the group delay is drawn from GroupDelay on ScDelay (s).
  TLowerPanel Lower = lpPhase;
  const TDataMatrix* GroupDelay = nullptr;
  TScale ScDelay{true, scLin, 0.0, 1e-3};
  // The lower panel's map of poles and zeros (lpPoles) draws the transfer functions of the
  // variants in Transfers (by variant; those not Solved are left out), faintly beneath them
  // those of GhostTransfers (from before a value was turned), on axes in PoleUnit.
  const std::vector<TVariantTransfer>* Transfers = nullptr;
  const std::vector<TVariantTransfer>* GhostTransfers = nullptr;
  TPoleUnit PoleUnit = puHertz;
  TDiagramFamily Family;
  // Each curve of the family named at its right end (the Bode panels then leave room for the
  // names on their right), and a legend naming the outputs with samples of their lines.
  bool CurveLabels = false;
  bool Legend = false;
  // Device pixels per centimetre across over those up, where the device stretches the page
  // (the screen, ScreenPixelAspect): the Nyquist page's equal scale keeps a circle round there.
  double PixelAspect = 1.0;
};

// One panel of a diagram on the page: its field in plot units and the ranges of its axes as
// drawn (amplitudes in dB on a dB axis).
struct TDiagramPanel {
  TFRect Field;  // Top > Bottom
  double XBeg = 0, XEnd = 1, YBeg = 0, YEnd = 1;
  bool XLog = false, YLog = false;
  // Plot coordinates of a value pair, and back.
  TFPoint ToPlot(double x, double y) const;
  TFPoint FromPlot(const TFPoint& p) const;
};

// Bode: the amplitude panel, then the lower panel; Nyquist: its one panel. PlotField is the
// engine's plot field after SetPageField.
std::vector<TDiagramPanel> DiagramPanels(const TFRect& PlotField, const TDiagramData& Data);

// The date in the short form of the language in use: German "4.1.2027" (day and month
// without leading zeros), otherwise ISO "2027-01-04", which no English reader misreads.
std::string DiagramDateText(std::chrono::year_month_day Date);
std::string TodayDateText();

// A page drawn whole, or in layers: the frame (title line, captions, axes, grids, the
// tolerance band), the ghost curves, on them the curves of the results and over those their
// marks (curve labels and legend, when Data asks for them), all panels or those of one. Each
// panel's curves and marks lie on top of everything of their own panel, and neither the widest
// pen nor a mark reaches from one panel to the next, so the layers drawn one after the other,
// and the panels' curves in any order, give the pixels of the whole page: a frame kept while
// only the results change takes their new curves, and the panels' curves can be drawn side by
// side.
struct TDiagramLayers {
  bool Frame = true;
  bool Ghost = true;
  bool Curves = true;
  int Panel = -1;  // the curves and marks of this panel of DiagramPanels only; -1: of all
  bool Marks = false;
};
inline constexpr TDiagramLayers dlPage{true, true, true, -1, true};
inline constexpr TDiagramLayers dlFrame{true, true, false};              // with the ghost curves
inline constexpr TDiagramLayers dlCurves{false, false, true, -1, true};  // with their marks

// Draws the page of Data.Kind, or layers of it; the engine is started afresh (StartPlot),
// and cleared first when the frame is drawn.
void DrawDiagram(TPlot& Plot, const TDiagramData& Data, const TDiagramLayers& Layers = dlPage);

// How many panels the page of Data has: 2 for Bode, 1 for Nyquist.
int DiagramPanelCount(const TDiagramData& Data);

// What the frame layer is drawn from, held as a copy: a frame drawn from data that Matches
// is the same frame (for the same page and device). Limits, ghost curves and band are
// compared bit for bit, so that samples never calculated (NaN) compare equal as well.
class TDiagramFrameKey {
 public:
  TDiagramFrameKey() = default;
  explicit TDiagramFrameKey(const TDiagramData& Data);
  bool Matches(const TDiagramData& Data) const;

 private:
  // The map's unit and extent, bit for bit.
  struct TPoleMapExtentBits {
    TPoleUnit Unit = puHertz;
    std::uint64_t H = 0, Lo = 0, Hi = 0, Im = 0;
    friend bool operator==(const TPoleMapExtentBits&, const TPoleMapExtentBits&) = default;
  };
  // An axis as the frame draws it: its mode and the bits of its limits.
  struct TAxis {
    TScaleMode Mode = scLin;
    std::uint64_t SBeg = 0, SEnd = 0;
    friend bool operator==(const TAxis&, const TAxis&) = default;
  };
  // Everything of the data that the frame reads but the arrays of ghost and band.
  struct TFrame {
    TDiagramKind Kind = dkBode;
    TLowerPanel Lower = lpPhase;
    std::optional<TPoleMapExtentBits> Map;  // the axes of the map of poles and zeros
    int ONodeCount = 0, VarCount = 0;
    bool HasResults = false, HasGhost = false, HasBand = false;
    int BandOutputs = 0;
    std::array<TAxis, 6> Axes{};  // the five scales and the group delay's
    bool EqualScale = false;
    std::uint64_t PixelAspect = 0;  // its bits
    TLineSettings Lines;
    bool CurveLabels = false;  // their column narrows the Bode panels
    TDiagramFamily Family;
    std::string Description, SchName;
    std::string Date;  // as drawn: today's date when Data.Date is not set
    std::string Language;
    char Decimal = '.';  // of the axes' numbers
    friend bool operator==(const TFrame&, const TFrame&) = default;
  };
  static TFrame FrameOf(const TDiagramData& Data);

  bool FValid = false;
  TFrame FFrame;
  std::vector<double> FArrays;  // the arrays of ghost and band that the frame draws
};

// The page PrSize (cm) with 1 cm margins on all four sides.
void SetPageField(TPlot& Plot, const TFPoint& PrSize);

// Stretches the whole plot field onto a drawing area of GrSize pixels.
void SetScreenView(TPlot& Plot, const TIPoint& GrSize);

// The smallest height of the axis labels on screen, in the pixels of the widgets.
inline constexpr double kScreenLabelPixels = 9;
// The smallest page the screen lays out: the panels still have room for their curves.
inline constexpr double kSmallestScreenPage = 12;  // cm, its longer side

// The page that the screen stretches onto a drawing area of GrSize device pixels: PageSize,
// or a smaller page of its shape where that would draw the axis labels less than
// kScreenLabelPixels times PixelRatio device pixels high. So the diagram's texts, lines and
// margins follow the device pixel ratio as the widgets do, on a small window as on a screen
// scaled by 2, and a large drawing area shows the paper as it is.
TFPoint ScreenPageSize(const TFPoint& PageSize, const TIPoint& GrSize, double PixelRatio);

// The PixelAspect of the page PageSize (cm) stretched onto GrSize pixels by SetScreenView.
double ScreenPixelAspect(const TFPoint& PageSize, const TIPoint& GrSize);

// The caption of the title line's right end: file name without folder and the date.
std::string DiagramFileCaption(const std::string& SchName, const std::string& Date);

// An amplitude as a curve on a dB axis draws it: in double precision and through the natural
// logarithm, several times quicker than log10 here, since a curve sample needs no exact
// decades and this runs for every point; 0 and below at -200 dB, and a sample that was never
// computed (NaN) stays one.
inline double CurveDecibels(double a) {
  constexpr double kDecibelsPerNeper = 8.68588963806503655302257837833210164588794011607;
  if (a > 0) return kDecibelsPerNeper * std::log(a);
  return std::isnan(a) ? a : -200.0;
}

// The colour of the curve of an output and variant (0 = the fixed value): with the shades
// of the family, the variable values' curves go from light to dark in the order of their
// values.
TColor CurveColor(const TDiagramData& Data, int Output, int Variant);

// A colour two thirds of the way to white: the curves (and roots) of a state the user moves
// away from.
TColor FaintColor(TColor Color);

// Base mixed with white for the low ranks and with black for the high ones, from Rank 0
// (lightest) to Count - 1 (darkest); the middle rank keeps Base.
TColor FamilyShade(TColor Base, int Rank, int Count);

// The fill colour of an output's tolerance band: its curve colour mixed with much white.
TColor BandColor(TColor CurveColor);

// The part of a polygon inside the rectangle (Left < Right, Bottom < Top), for filling.
std::vector<TFPoint> ClipPolygon(const std::vector<TFPoint>& Polygon, const TFRect& Box);

// Clipping of curves at a panel border; the engine itself only clamps to the plot field.
class TClipBox {
 public:
  // The panel from (a, b) to (c, d); the last point becomes (a, b).
  void SetClipBox(double a, double b, double c, double d);
  // Pen code 2 draws from the last point to (x, y) as far as it runs inside the panel;
  // any other code moves there. A NaN coordinate marks a missing sample: nothing is drawn to
  // or from it.
  void ClipPlot(TPlot& Plot, int Pen, double x, double y);
  // The same, split for curves that share their x values: PrepareX once per x (not NaN),
  // then ClipPlotAt with its results for every curve.
  void PrepareX(double x, double& s, double& xd) const;
  void ClipPlotAt(TPlot& Plot, int Pen, double s, double xd, double y);

  // By the reciprocals, as a division per sample is a good part of a curve's time.
  double NormX(double x) const { return (x - Fcx) * FRx; }
  double NormY(double y) const { return (y - Fcy) * FRy; }
  double DenormX(double u) const { return u * Fhx + Fcx; }
  double DenormY(double v) const { return v * Fhy + Fcy; }

 private:
  double Fcx = 0, Fcy = 0, Fhx = 1, Fhy = 1;
  double FRx = 1, FRy = 1;          // 1 / Fhx, 1 / Fhy
  double FLastS = -1, FLastT = -1;  // the last point, normalised and kept finite
  bool FHasLast = true;             // false after a missing (NaN) sample
};

}  // namespace tlm
