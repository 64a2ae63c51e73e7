/*
 * Converts between logical and device coordinates under three mapping modes. TCanvas stores the
 * mapping and calls MappingChanged after each change, once the new value is in place. Scales are
 * worked out anew for each conversion from the current mode, extents and resolution, so there is
 * no stored scale to refresh.
 */
#include "plot/canvas.h"

namespace tlm {

namespace {

// 0.1 mm and 0.01 inch per logical unit.
constexpr double kMetricUnitsPerInch = 254.0;
constexpr double kInchUnitsPerInch = 100.0;

}  // namespace

void TCanvasMapping::Scales(double DpiX, double DpiY, double& ScaleX, double& ScaleY) const {
  switch (Mode) {
    case mmMetric:
      // The metric and inch modes ignore both extents; only the origins still apply. The negative
      // y scale makes logical y grow upwards: at 96 dpi, 254 metric units are 96 pixels right or
      // 96 pixels up.
      ScaleX = DpiX / kMetricUnitsPerInch;
      ScaleY = -DpiY / kMetricUnitsPerInch;
      break;
    case mmInch:
      ScaleX = DpiX / kInchUnitsPerInch;
      ScaleY = -DpiY / kInchUnitsPerInch;
      break;
    case mmAnisotropic:
      // A zero extent would divide by zero; such a window shows nothing useful anyway.
      ScaleX = WindowExt.X != 0 ? static_cast<double>(ViewportExt.X) / WindowExt.X : 1.0;
      ScaleY = WindowExt.Y != 0 ? static_cast<double>(ViewportExt.Y) / WindowExt.Y : 1.0;
      break;
  }
}

void TCanvasMapping::LogicalToDevice(double DpiX, double DpiY, double Lx, double Ly, double& Dx,
                                     double& Dy) const {
  double sx, sy;
  Scales(DpiX, DpiY, sx, sy);
  // The window origin comes off before scaling and the viewport origin is added after. With
  // origins 10 and 20 and scale 0.5, logical 110 gives 70, and DeviceToLogical leads back to 110.
  Dx = (Lx - WindowOrg.X) * sx + ViewportOrg.X;
  Dy = (Ly - WindowOrg.Y) * sy + ViewportOrg.Y;
}

void TCanvasMapping::DeviceToLogical(double DpiX, double DpiY, double Dx, double Dy, double& Lx,
                                     double& Ly) const {
  double sx, sy;
  Scales(DpiX, DpiY, sx, sy);
  // A viewport extent of 0 makes the scale 0 and puts the whole axis on one device position, so
  // the window origin is returned instead of dividing.
  Lx = sx != 0 ? (Dx - ViewportOrg.X) / sx + WindowOrg.X : WindowOrg.X;
  Ly = sy != 0 ? (Dy - ViewportOrg.Y) / sy + WindowOrg.Y : WindowOrg.Y;
}

int TCanvas::PointSizeToHeight(int Points) const {
  // A point is 1/72 inch; the logical unit is 0.1 mm (0.01 inch with the inch mapping).
  const double perInch = MapMode() == mmInch ? kInchUnitsPerInch : kMetricUnitsPerInch;
  // 12 points give 42.3 metric or 16.7 inch units before rounding. The anisotropic mode uses the
  // metric figure whatever its extents.
  return rnd(Points * perInch / 72.0);
}

void TCanvas::TextAnchor(TIPoint, int, const std::string&) {}

// The text is ignored, so the height is the same for an empty string.
int TCanvas::TextHeight(const std::string&) const { return Font().Height; }

void TCanvas::SetMapMode(TMapMode Mode) {
  FMapping.Mode = Mode;
  MappingChanged();
}

void TCanvas::SetWindowOrg(TIPoint Org) {
  FMapping.WindowOrg = Org;
  MappingChanged();
}

void TCanvas::SetWindowExt(TIPoint Ext) {
  FMapping.WindowExt = Ext;
  MappingChanged();
}

void TCanvas::SetViewportOrg(TIPoint Org) {
  FMapping.ViewportOrg = Org;
  MappingChanged();
}

void TCanvas::SetViewportExt(TIPoint Ext) {
  FMapping.ViewportExt = Ext;
  MappingChanged();
}

TIPoint TCanvas::LPtoDP(TIPoint Pt) const {
  double dx, dy;
  FMapping.LogicalToDevice(DpiX(), DpiY(), Pt.X, Pt.Y, dx, dy);
  // Coordinates become whole numbers here, so DPtoLP need not return the starting point when a
  // pixel spans several logical units.
  return {rnd(dx), rnd(dy)};
}

TIPoint TCanvas::DPtoLP(TIPoint Pt) const {
  double lx, ly;
  FMapping.DeviceToLogical(DpiX(), DpiY(), Pt.X, Pt.Y, lx, ly);
  return {rnd(lx), rnd(ly)};
}

}  // namespace tlm
