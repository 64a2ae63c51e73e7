#pragma once
// The read-out over a drawn diagram: the calculated point nearest to the pointer, a
// cross-hair through it and a box listing every curve's values there, and pinned markers with
// their differences. Nothing is recalculated: the values come from the results, so a window
// can draw this over a kept image of the diagram on every pointer move.
#include <cmath>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "plot/diagram.h"

namespace tlm {

struct TReadoutCurve {
  int Variant = 0;
  int Output = 1;
  TColor Color = 0;
  std::string Label;     // "Output 2, R2 = 330 Ω"
  std::string Name;      // the curve's value in its family: "4.7k", "R2 = 10k"; empty without
  double Amplitude = 0;  // in the amplitude axis's unit (dB on a dB axis)
  double Phase = 0;      // degrees, continued
  double Delay = 0;      // seconds; NaN without group delay
  double Real = 0, Imag = 0;
  // The tolerance band at this point, for a fixed-value curve while a band is shown. The
  // amplitudes are in the amplitude axis's unit on a Bode page, ratios on a Nyquist page.
  bool HasBand = false;
  double AmplMin = 0, AmplMax = 0;
  double PhaseMin = 0, PhaseMax = 0;  // degrees
  // Where the curve is read, plot units: in the amplitude (or Nyquist) panel and in the Bode
  // page's lower panel; NaN where it has no value.
  TFPoint Dot{std::nan(""), std::nan("")};
  TFPoint LowerDot{std::nan(""), std::nan("")};
};

struct TReadout {
  bool Valid = false;
  TDiagramKind Kind = dkBode;
  bool Decibels = false;  // amplitudes in dB
  bool ShowDelay = false;
  int Point = 0;    // index of the frequency point
  double Freq = 0;  // Hz
  // Centre of the cross-hair, plot units: on the curve under the pointer where it lies in
  // its panel.
  TFPoint Cross;
  std::vector<TReadoutCurve> Curves;  // Bode: every curve; Nyquist: the nearest one
  int Panel = 0;                      // Bode: the panel the pointer was over
  int Nearest = -1;                   // the curve under the pointer, of Curves; -1 without one
  std::string Note;                   // a line of its own below the curves' (the nearest pole)
};

// The read-out at the pointer Where (plot units, as TPlot::InvCScale gives them) on the page
// of Data with the plot field PlotField. Bode: the frequency point nearest in x, when Where lies
// over one of the panels; Nyquist: the curve point nearest to Where inside the panel. Not Valid
// without results or away from the panels.
TReadout FindReadout(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                     const TFPoint& Where);

// The read-out of the same curves at another point (a marker moved by keys), clamped to
// 0 ... NPkt; the cross-hair stays on the curve under the pointer.
TReadout ReadoutAtPoint(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                        const TReadout& From, int Point);
// The same at the same point, with the curve under the pointer Step curves of its family
// further in the order of their values; From itself at either end of the family.
TReadout ReadoutOnCurve(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                        const TReadout& From, int Step);

// Differences between two markers: later minus earlier.
struct TMarkerDelta {
  double Freq = 0;               // Hz
  std::vector<double> Decibels;  // per curve, dB (also on ratio axes)
  std::vector<double> Degrees;   // per curve
};
TMarkerDelta MarkerDelta(const TReadout& First, const TReadout& Second);

// Pinned markers: at most two; a third pin replaces the older one. They hold the values of
// the results they were pinned on: clear them after a new calculation.
class TMarkers {
 public:
  void Pin(const TReadout& R);
  void Clear() { FPinned.clear(); }
  // Moves the last marker by Step points; false without a marker.
  bool Move(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField, int Step);
  // Moves the last marker to the curve of its family Step values further; false without a
  // marker or a family.
  bool MoveInFamily(const TCircuit& Circuit, const TDiagramData& Data, const TFRect& PlotField,
                    int Step);
  const std::vector<TReadout>& Pinned() const { return FPinned; }

 private:
  std::vector<TReadout> FPinned;
};

// Texts of the read-out box, in order: the frequency line (naming the curve under the
// pointer by its value in the family), then a line per curve (a curve with a band gives the
// band's range beside its value), then the note.
std::vector<std::string> ReadoutLines(const TReadout& R);
// The read-out the box shows: the last marker while one is pinned, else the pointer's.
const TReadout& BoxReadout(const TReadout& R, const TMarkers& Markers);
// The texts of the box as DrawReadout draws it: BoxReadout's lines and, with two markers,
// their differences.
std::vector<std::string> ReadoutBoxLines(const TReadout& R, const TMarkers& Markers);
std::vector<std::string> MarkerDeltaLines(const TReadout& First, const TReadout& Second);

// The plot coordinates of the device pixel Pixel on a drawing area of Size pixels that shows
// the page's plot field stretched as SetScreenView stretches it.
TFPoint ScreenPointToPlot(const TIPoint& Pixel, const TFPoint& PageSize, const TIPoint& Size);
// And back: the device pixel of the plot point At.
TIPoint PlotToScreenPoint(const TFPoint& At, const TFPoint& PageSize, const TIPoint& Size);

// A line of a read-out's box, after a sample of Color when Sample is set.
struct TBoxLine {
  bool Sample = false;
  TColor Color = 0;
  std::string Text;
};
// The box of Lines beside At (plot units), turned over where the page ends.
void DrawBox(TPlot& Plot, const TFPoint& At, std::vector<TBoxLine> Lines);

// Draws the cross-hair of R, each pinned marker's cross-hair, a dot on every curve each of
// them reads and the box (BoxReadout's, near its centre) through the engine's current canvas
// and page.
void DrawReadout(TPlot& Plot, const TReadout& R, const TMarkers& Markers);

}  // namespace tlm
