#pragma once
// The drawing surface the plot engine works on. The engine hands over logical units
// (0.1 mm with the metric mapping, y growing upward); a canvas turns them into device
// units through the mapping set by the engine's window operations. Implementations
// exist for QPainter devices and for recording primitives in tests.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tlm {

// Rounds to the nearest integer, ties to even.
inline std::int32_t rnd(double x) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(x)) return 0;
  if (x <= lo) return std::numeric_limits<std::int32_t>::min();
  if (x >= hi) return std::numeric_limits<std::int32_t>::max();
  // Adding and taking away 1.5 * 2^52 leaves x rounded in the current mode, as rint does,
  // without a library call; exact for every |x| below 2^51.
  constexpr double kMagic = 6755399441055744.0;
  return static_cast<std::int32_t>((x + kMagic) - kMagic);
}

// red + 256 * green + 65536 * blue
using TColor = std::int32_t;

struct TIPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TIPoint&, const TIPoint&) = default;
};

// Logical rectangles keep y upward, so Top > Bottom.
struct TIRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TIRect&, const TIRect&) = default;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

// Raster modes; only pmCopy is used for drawing, the others for frames and crosshairs.
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor, pmMerge, pmMask };

enum TBrushStyle { bsSolid, bsClear };

struct TFont {
  std::string Name = "Arial";
  int Height = 50;   // character height in logical units
  int Weight = 400;  // 400 normal, 600 semi-bold
  bool Italic = false;
  int Orientation = 0;  // tenths of a degree, counter-clockwise as seen on the output
  TColor Color = 0;     // text colour
  bool Antialiased = true;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// A plain pixel picture; row 0 is the top row.
struct TBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Pixels;  // Width * Height, row by row
  TColor Pixel(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

// mmMetric: 0.1 mm per logical unit, y up. mmInch: 0.01 inch per logical unit, y up.
// mmAnisotropic: the window (origin, extent) is stretched onto the viewport.
enum TMapMode { mmMetric, mmInch, mmAnisotropic };

// Logical-to-device mapping in the manner of a window/viewport pair: device =
// (logical - WindowOrg) * scale + ViewportOrg, where the scale comes from the device
// resolution for the fixed mappings and from ViewportExt / WindowExt otherwise.
struct TCanvasMapping {
  TMapMode Mode = mmMetric;
  TIPoint WindowOrg;
  TIPoint WindowExt{1, 1};
  TIPoint ViewportOrg;
  TIPoint ViewportExt{1, 1};

  // Device units per logical unit (ScaleY negative when y flips), for a device of the
  // given resolution in dots per inch.
  void Scales(double DpiX, double DpiY, double& ScaleX, double& ScaleY) const;
  void LogicalToDevice(double DpiX, double DpiY, double Lx, double Ly, double& Dx,
                       double& Dy) const;
  void DeviceToLogical(double DpiX, double DpiY, double Dx, double Dy, double& Lx,
                       double& Ly) const;
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // The drawing state is kept here; a canvas that has to act on a change overrides the
  // setter and stores the value through the base.
  virtual void SetPenColor(TColor Color) { FPenColor = Color; }
  TColor PenColor() const { return FPenColor; }
  virtual void SetPenStyle(TPenStyle Style) { FPenStyle = Style; }
  TPenStyle PenStyle() const { return FPenStyle; }
  virtual void SetPenWidth(int Width) { FPenWidth = Width; }  // logical units
  int PenWidth() const { return FPenWidth; }
  virtual void SetPenMode(TPenMode Mode) { FPenMode = Mode; }
  TPenMode PenMode() const { return FPenMode; }

  virtual void SetBrushColor(TColor Color) { FBrushColor = Color; }
  TColor BrushColor() const { return FBrushColor; }
  virtual void SetBrushStyle(TBrushStyle Style) { FBrushStyle = Style; }
  TBrushStyle BrushStyle() const { return FBrushStyle; }

  virtual void SetFont(const TFont& Font) { FFont = Font; }
  const TFont& Font() const { return FFont; }
  // Height in logical units of a font of the given point size.
  virtual int PointSizeToHeight(int Points) const;

  // Transparent: only the glyphs are drawn. Opaque: the character cells are filled
  // with the brush colour first.
  virtual void SetTextTransparent(bool Transparent) { FTransparent = Transparent; }
  bool TextTransparent() const { return FTransparent; }

  virtual void MoveTo(int X, int Y) = 0;
  virtual void LineTo(int X, int Y) = 0;
  TIPoint PenPos() const { return FPos; }

  // Fills with the brush, no outline.
  virtual void FillRect(const TIRect& Rect) = 0;
  // Filled with the brush and outlined with the pen.
  virtual void Polygon(const std::vector<TIPoint>& Points) = 0;

  // The top left corner of the first character cell lies on (X, Y); the text runs along
  // the font's orientation, rotated about that point.
  virtual void TextOut(int X, int Y, const std::string& Text) = 0;
  // Told by the engine before it draws the segments of one text: the point it was given
  // (logical units, before alignment and clamping), the alignment code and the whole text.
  // Drawing canvases have no use for it.
  virtual void TextAnchor(TIPoint Anchor, int Align, const std::string& Text);
  // Advance width and cell height of the text in the current font, logical units.
  virtual int TextWidth(const std::string& Text) const = 0;
  virtual int TextHeight(const std::string& Text) const;

  // Rect given by two opposite corners in logical units.
  virtual void StretchDraw(const TIRect& Rect, const TBitmap& Bitmap) = 0;
  // As StretchDraw, pixels of colour Replaced are drawn in the brush colour.
  virtual void BrushCopy(const TIRect& Rect, const TBitmap& Bitmap, TColor Replaced) = 0;

  // Device resolution in dots per inch; the fixed mappings depend on it.
  virtual double DpiX() const = 0;
  virtual double DpiY() const = 0;

  void SetMapMode(TMapMode Mode);
  TMapMode MapMode() const { return FMapping.Mode; }
  void SetWindowOrg(TIPoint Org);
  void SetWindowExt(TIPoint Ext);
  void SetViewportOrg(TIPoint Org);
  void SetViewportExt(TIPoint Ext);
  TIPoint WindowOrg() const { return FMapping.WindowOrg; }
  TIPoint WindowExt() const { return FMapping.WindowExt; }
  TIPoint ViewportOrg() const { return FMapping.ViewportOrg; }
  TIPoint ViewportExt() const { return FMapping.ViewportExt; }
  const TCanvasMapping& Mapping() const { return FMapping; }
  TIPoint LPtoDP(TIPoint Pt) const;
  TIPoint DPtoLP(TIPoint Pt) const;

 protected:
  // Called after every change of the mapping.
  virtual void MappingChanged() {}

  TColor FPenColor = 0;
  TPenStyle FPenStyle = psSolid;
  int FPenWidth = 1;
  TPenMode FPenMode = pmCopy;
  TColor FBrushColor = 0xFFFFFF;
  TBrushStyle FBrushStyle = bsSolid;
  TFont FFont;
  bool FTransparent = true;
  TIPoint FPos;  // the pen position, kept by MoveTo and LineTo

 private:
  TCanvasMapping FMapping;
};

}  // namespace tlm
