#pragma once
// The map of poles and zeros in the s-plane, the Bode page's lower panel when it shows lpPoles:
// × for the poles of each variant (shared by its outputs), ○ for each output's zeros in the
// output's colour, the variable values' roots fainter beneath the fixed value's, and the roots
// from before a value was turned (Data.GhostTransfers) faintest of all. Both axes have the same
// scale on the device, in hertz (s / 2π) or rad/s. The map frames the roots up to the
// frequency axis's end and counts those beyond it.
//
// Over the map the pointer picks a root: its f and Q in a box, and a mark at f on the amplitude
// panel's frequency axis; the other way round, the read-out of the amplitude panel names the
// fixed value's pole nearest to its frequency.
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "plot/diagram.h"

namespace tlm {

// Whether the page draws the map: a Bode page with the lower panel lpPoles and transfers.
bool ShowsPoleMap(const TDiagramData& Data);

// What the map's axes are made from, without the page, in the map's unit: the size H of the
// largest root framed rounded up to a 1, 2 or 5 step, the real parts from Lo to Hi that the
// map must show (multiples of H / 5, the jω axis among them) and the imaginary parts up to
// ±Im (a 1, 2 or 5 step, 0 for real roots alone). Small moves of the roots leave it as it is,
// and with it the frame of the page.
struct TPoleMapExtent {
  double H = 1, Lo = -1, Hi = 0, Im = 1;
  bool operator==(const TPoleMapExtent&) const = default;
};
TPoleMapExtent PoleMapExtent(const TDiagramData& Data);

// The map's panel on the page: Field, with the ranges of its axes in the map's unit, the same
// scale across and up on a device of Data.PixelAspect.
TDiagramPanel PoleMapPanel(const TFRect& Field, const TDiagramData& Data);

// The map on Field: the frame (grid, axes, captions, the legend) when Layers.Frame, the
// roots (the ghost's beneath) when Layers.Curves.
void DrawPoleMap(TPlot& Plot, const TDiagramData& Data, const TFRect& Field,
                 const TDiagramLayers& Layers);

// A root of the map as the pointer finds it.
struct TRootPick {
  bool Pole = true;
  int Variant = 0;
  int Output = 0;  // for a zero: its output's place 1 ... 4
  TRoot Root;
  TFPoint At;  // plot units
  TColor Color = 0;
  bool operator==(const TRootPick&) const = default;
};

// The drawn root nearest to Where (plot units) on the map, within half a centimetre; none away
// from it.
std::optional<TRootPick> FindRoot(const TDiagramData& Data, const TFRect& PlotField,
                                  const TFPoint& Where);

// The fixed value's pole nearest to Freq (Hz) as the frequency axis measures it, of a pair the
// one with Im > 0; none without poles.
std::optional<TRootPick> NearestPole(const TDiagramData& Data, const TFRect& PlotField,
                                     double Freq);

// "Pole, R2 = 330 Ω" / "Zero, Output 2", then "f = 1.592 kHz, Q = 0.7071" and
// "s = -1.000k ± j9.950k rad/s".
std::vector<std::string> RootLines(const TCircuit& Circuit, const TRootPick& Pick);
// "Nearest pole: f = 1.592 kHz, Q = 0.7071", for the read-out's box.
std::string NearestPoleLine(const TRootPick& Pick);

// What is drawn over the map: the root under the pointer and the one a click selected, each
// ringed with its box and its frequency marked on the amplitude panel, and the pole that the
// read-out names, ringed.
struct TMapOverlay {
  std::optional<TRootPick> Hover, Selected, Nearest;
  bool Empty() const { return !Hover && !Selected && !Nearest; }
};
void DrawMapOverlay(TPlot& Plot, const TCircuit& Circuit, const TDiagramData& Data,
                    const TMapOverlay& Overlay);

}  // namespace tlm
