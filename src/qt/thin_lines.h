#pragma once
// Solid and dashed lines one pixel wide, written straight into a 32-bit image. Qt's
// raster engine spends most of a diagram's drawing time on the curves' tens of thousands
// of short segments; this does the same pixels' work without its per-segment set-up.
#include <QImage>
#include <QPointF>
#include <span>

namespace tlm {

// Images whose pixels are one opaque 32-bit word each.
bool HasThinLineFormat(const QImage& Image);

// Draws the polyline P[0] ... P[N-1] in Color, clipped to the image. A pixel is lit where
// the line crosses its centre column (or row, for steep lines), the pixel containing a
// point being the one below and to the right of it, as Qt's aliased lines do; both ends
// of a segment are drawn and segments of no length draw nothing. Dashes holds the lengths
// in pixels of dash, gap, dash, gap ... along the whole polyline, from its start; empty
// or unusable, the line is solid. A point that is not finite splits the polyline, and each
// part starts the pattern afresh.
void DrawThinPolyline(QImage& Image, const QPointF* P, int N, QRgb Color,
                      std::span<const double> Dashes = {});

}  // namespace tlm
