#pragma once
// Zoom and pan on a drawn diagram: new limits for the axes of one panel from a box dragged
// over it, a turn of the wheel about a point or a drag that moves the panel's contents. The
// limits are those of the page's scales (amplitudes in dB on a dB axis), set by hand; a
// logarithmic axis zooms and moves by its decades.
#include <optional>
#include <vector>

#include "plot/diagram.h"

namespace tlm {

// The page's scales that a panel shows across and up; null where the panel's axis is none of
// them (the group delay's own axis, the map of poles and zeros).
struct TPanelAxes {
  TScale TScales::*X = nullptr;
  TScale TScales::*Y = nullptr;
  bool operator==(const TPanelAxes&) const = default;
};
TPanelAxes PanelAxes(const TDiagramData& Data, int Panel);

// New limits for the axes of a panel; an axis left as it was is not set.
struct TPanelZoom {
  TPanelAxes Axes;
  std::optional<TScale> X, Y;
  bool operator==(const TPanelZoom&) const = default;
};

// The panel of Panels under At (plot units); -1 away from all of them.
int PanelAt(const std::vector<TDiagramPanel>& Panels, const TFPoint& At);

// The axes of panel Index showing the box From ... To (plot units, clipped to the panel). A
// side of the box shorter than MinSide leaves its axis as it was.
TPanelZoom ZoomToBox(const TDiagramData& Data, const std::vector<TDiagramPanel>& Panels, int Index,
                     const TFPoint& From, const TFPoint& To, double MinSide);
// The axes of panel Index Factor times as long, the value under At staying there (Factor < 1
// zooms in).
TPanelZoom ZoomAbout(const TDiagramData& Data, const std::vector<TDiagramPanel>& Panels, int Index,
                     const TFPoint& At, double Factor);
// The axes of panel Index moved so that what lay under From comes under To.
TPanelZoom Pan(const TDiagramData& Data, const std::vector<TDiagramPanel>& Panels, int Index,
               const TFPoint& From, const TFPoint& To);

// The zoom's limits into Scales.
void ApplyZoom(TScales& Scales, const TPanelZoom& Zoom);

}  // namespace tlm
