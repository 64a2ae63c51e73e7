/*
 * Draws lines, marks, boxes, bitmaps and text on a page measured in centimetres or inches with y
 * pointing up, by turning these coordinates into the integer logical units of a TCanvas.
 * SetPlotField comes first, since the window calls and the clearing in InitPlot work with the
 * rectangles it derives; then a window call maps the page to printer or screen, StartPlot resets
 * pen, origin and font, and drawing follows. Posit, PenStat and UserOrigin carry state between pen
 * calls, Posit with the origin already added in. Text is split at its markup and put out segment
 * by segment in a font that is selected for that one call.
 */
#include "plot/winplot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "env/textutils.h"

namespace tlm {

namespace {

// Red sits in the lowest byte: RGB(255, 128, 0) gives 255 + 32768 = 33023, which is 0x0080FF.
constexpr TColor RGB(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// A dashed line to a point far outside the sheet would otherwise ask for billions of
// dashes; beyond this count they would all lie on the border of the plot field anyway.
constexpr int kMaxDashes = 100000;

// Code page 437, upper half, as Unicode code points.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Texts in the engine are UTF-8; with OEMConvert each byte is taken as a DOS character.
std::string OemToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // The unsigned char matters: as a signed char a byte from 0x80 up would be negative and index
  // outside the table. Such a byte grows to two or three bytes of UTF-8, so the reserved size is
  // just a lower bound.
  for (unsigned char ch : s) AppendUtf8(out, ch < 0x80 ? ch : kCp437High[ch - 0x80]);
  return out;
}

// Working byte by byte cannot split a character, because the bytes of a multi-byte UTF-8 character
// are all 0x80 or above and so never equal '^' or '_'.
std::string WithoutMarkup(const std::string& s) {
  std::string m;
  m.reserve(s.size());
  for (char ch : s)
    if (ch != '^' && ch != '_') m += ch;
  return m;
}

std::string TruncateCodePoints(const std::string& s, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, any other byte starts one. The cut falls
    // just before the start of character n + 1, so the result ends on a whole character; n = 0
    // gives an empty text.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

double DegToRad(double deg) { return deg * std::numbers::pi / 180.0; }

}  // namespace

const std::array<TColor, kPaletteSize> PlotPalette = {
    RGB(0, 0, 0),       RGB(0, 0, 204),     RGB(0, 178, 0),   RGB(0, 128, 128),
    RGB(255, 0, 0),     RGB(196, 0, 196),   RGB(128, 64, 0),  RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(117, 117, 255), RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 128, 0),   RGB(255, 128, 255), RGB(255, 255, 0), RGB(255, 255, 255)};

// Indices above 15 end at the last entry, white. A negative int passed here becomes a huge
// unsigned value and so gives white as well.
TColor PaletteColor(unsigned TPFarbe) { return PlotPalette[std::min(TPFarbe, 15u)]; }

TAxis MetricAxisDefaults() { return TAxis{-999, 0.25, 0.17, 0.08, 0.3, 0.03}; }

TAxis InchAxisDefaults() { return TAxis{-999, 0.1, 0.06, 0.02, 0.12, 0.01}; }

// --- creation and properties ---

TPlot::TPlot(TCanvas* NewCanvas) : PlotCanvas(NewCanvas) {
  AxisProperties = MetricAxisDefaults();
  if (PlotCanvas) {
    TFont f = PlotCanvas->Font();
    f.Name = "Arial";
    PlotCanvas->SetFont(f);
  }
}

TPlot::TPlot() : TPlot(nullptr) {}

TColor TPlot::PenColor() const { return PlotCanvas ? PlotCanvas->PenColor() : 0; }

void TPlot::PenColor(TColor Color) {
  if (PlotCanvas) PlotCanvas->SetPenColor(Color);
}

void TPlot::BackColor(TColor Color) {
  ActBgColor = Color;
  if (PlotCanvas) PlotCanvas->SetBrushColor(Color);
}

// With a canvas, the axis properties go back to the defaults of the chosen unit, so changes to
// them have to follow this call.
void TPlot::Units(TUnits AUnits) {
  PlotUnits = AUnits;
  if (!PlotCanvas) return;
  PlotCanvas->SetMapMode(AUnits == unEnglish ? mmInch : mmMetric);
  AxisProperties = AUnits == unEnglish ? InchAxisDefaults() : MetricAxisDefaults();
}

// --- page and windows ---

void TPlot::GetPaperSize(const TPrinterInfo& APrinter, double& Width, double& Height) const {
  if (APrinter.Count <= 0) {
    Width = 29.48;
    Height = 21.0;
  } else {
    // The printer reports millimetres, the page is kept in centimetres: 287 mm becomes 28.7. A
    // size that is not positive falls back to a fixed one, and English units divide the result by
    // 2.54 at the end, giving 11.3 inches here.
    Width = APrinter.PrintableWidthMM > 0 ? APrinter.PrintableWidthMM / 10 : 29.4;
    Height = APrinter.PrintableHeightMM > 0 ? APrinter.PrintableHeightMM / 10 : 21.0;
  }
  if (PlotUnits == unEnglish) {
    Width /= 2.54;
    Height /= 2.54;
  }
}

void TPlot::GetDefMargins(TPrinterOrientation Orientation, TFRect& Margin) const {
  const double m = PlotUnits == unEnglish ? 0.4 : 1.0;
  Margin = TFRect{};
  // Just one edge gets a margin: the left one in portrait, the top one otherwise. The other three
  // stay 0.
  if (Orientation == poPortrait)
    Margin.Left = m;
  else
    Margin.Top = m;
}

void TPlot::SetPlotField(const TFPoint& ASize, const TFRect& ARand) {
  PlotField.Left = ARand.Left;
  // The origin is the lower left corner of the page, so the top margin is subtracted from the
  // height. A page of 20 x 15 with margins of 2 on the left and 1 elsewhere gives a field from 2
  // to 19 across and from 1 to 14 up.
  PlotField.Top = ASize.Y - ARand.Top;
  PlotField.Right = ASize.X - ARand.Right;
  PlotField.Bottom = ARand.Bottom;
  UserField = PlotField;
  // The integer rectangles are the same geometry in logical units, with Top above Bottom. They are
  // computed here, so a change of PlotField alone would leave them stale.
  WindField = {rnd(PlotField.Left * scx0), rnd(PlotField.Top * scy0), rnd(PlotField.Right * scx0),
               rnd(PlotField.Bottom * scy0)};
  // Holds the four margin widths, not the corners of a rectangle.
  WindRand = {rnd(ARand.Left * scx0), rnd(ARand.Top * scy0), rnd(ARand.Right * scx0),
              rnd(ARand.Bottom * scy0)};
  PaperField = {0, rnd(ASize.Y * scy0), rnd(ASize.X * scx0), 0};
}

bool TPlot::InPlotField(int ix, int iy) const {
  const double x = ix / scx0, y = iy / scy0;
  // The edges belong to the field.
  return x >= PlotField.Left && x <= PlotField.Right && y >= PlotField.Bottom && y <= PlotField.Top;
}

void TPlot::SetPrintWindow(TShowMargin ShowRand) {
  if (!PlotCanvas) return;
  const TIRect& w = ShowRand == shMargin ? PaperField : WindField;
  PlotCanvas->SetMapMode(PlotUnits == unEnglish ? mmInch : mmMetric);
  // The upper left corner of the chosen rectangle becomes the window origin and so lands on the
  // device origin, which puts the field without its margins at the very corner of the page.
  PlotCanvas->SetWindowOrg({w.Left, w.Top});
  PlotCanvas->SetViewportOrg({0, 0});
}

void TPlot::SetClipWindow(const TIRect& Rect) {
  if (!PlotCanvas) return;
  PlotCanvas->SetMapMode(mmMetric);
  PlotCanvas->SetWindowOrg({Rect.Left, Rect.Top});
  PlotCanvas->SetViewportOrg({0, 0});
}

void TPlot::SetScreenWindow(TShowMargin ShowRand, const TIPoint& Size) {
  if (!PlotCanvas) return;
  const TIRect& w = ShowRand == shMargin ? PaperField : WindField;
  // The height passed on is Bottom - Top and therefore negative, which turns the upward y of the
  // page into the downward y of the screen.
  StretchWindow({w.Left, w.Top}, {w.Right - w.Left, w.Bottom - w.Top}, Size);
}

void TPlot::SetScreenWindowEx(const TIPoint& WinSize, const TFPoint& Origin, const TFPoint& Zoom) {
  if (!PlotCanvas) return;
  // A zoom that is not a positive number shows the whole field.
  const double zx = Zoom.X > 0 ? Zoom.X : 1.0;
  const double zy = Zoom.Y > 0 ? Zoom.Y : 1.0;
  // An origin beyond 0 ... 100 percent would move the window off the plot field.
  const auto percent = [](double p) { return p > 0 ? std::min(p, 100.0) / 100 : 0.0; };
  const int w = WindField.Right - WindField.Left;
  // The visible part shrinks with the zoom and the rest is the scroll range. For a field 1000
  // wide, zoom 2 shows 500 and leaves 500 to scroll, so an origin of 50 percent starts the window
  // at 250. A zoom below 1 shows more than the field and leaves nothing to scroll.
  const int cw = rnd(w / zx);
  const int sx = w > cw ? w - cw : 0;
  const int ox = rnd(percent(Origin.X) * sx);
  const int h = WindField.Bottom - WindField.Top;
  const int ch = rnd(h / zy);
  // Heights are negative here, hence the reversed comparison: h = -800 at zoom 2 gives ch = -400
  // and sy = -400, and an origin of 50 percent moves the window 200 down from the top.
  const int sy = h < ch ? h - ch : 0;
  const int oy = rnd(percent(Origin.Y) * sy);
  StretchWindow({WindField.Left + ox, WindField.Top + oy}, {cw, ch}, WinSize);
}

// Expects a canvas; the callers check for it. The mapping mode is set first because, as in GDI,
// window and viewport extents can be chosen freely in the anisotropic mode.
void TPlot::StretchWindow(const TIPoint& Org, const TIPoint& Ext, const TIPoint& Size) {
  PlotCanvas->SetMapMode(mmAnisotropic);
  PlotCanvas->SetWindowOrg(Org);
  PlotCanvas->SetWindowExt(Ext);
  PlotCanvas->SetViewportOrg({0, 0});
  PlotCanvas->SetViewportExt(Size);
  const double den = static_cast<double>(Size.Y) * (PlotField.Right - PlotField.Left);
  // Horizontal scale divided by vertical scale, for the whole plot field stretched over the view:
  // 800 x 600 pixels for a field of 20 x 15 gives 800 * 15 / (600 * 20) = 1, no distortion. A view
  // or field without extent keeps the previous ratio.
  if (den != 0) Ratio = Size.X * (PlotField.Top - PlotField.Bottom) / den;
}

void TPlot::GetActWindow(std::uint16_t& x, std::uint16_t& y) const {
  // Without a canvas x and y keep what the caller put in them.
  if (!PlotCanvas) return;
  const TIPoint e = PlotCanvas->WindowExt();
  x = static_cast<std::uint16_t>(e.X);
  y = static_cast<std::uint16_t>(e.Y);
}

void TPlot::ViewToWindow(TIPoint& Pt) const {
  if (PlotCanvas) Pt = PlotCanvas->DPtoLP(Pt);
}

void TPlot::WindowToView(TIPoint& Pt) const {
  if (PlotCanvas) Pt = PlotCanvas->LPtoDP(Pt);
}

// --- transforms ---

void TPlot::InvScale(int gx, int gy, double& x, double& y) const {
  x = gx / scx0;
  y = gy / scy0;
}

// Takes coordinates relative to UserOrigin, whereas Scale expects them on the plot field.
// InvCScale goes the other way and must take off the same origin.
void TPlot::CScale(double X, double Y, int& IX, int& IY) const {
  Scale(X + UserOrigin.X, Y + UserOrigin.Y, IX, IY);
}

void TPlot::InvCScale(int ix, int iy, double& x, double& y) const {
  InvScale(ix, iy, x, y);
  x -= UserOrigin.X;
  y -= UserOrigin.Y;
}

// --- pens and colours ---

void TPlot::SetColor(unsigned TPFarbe) { PenColor(PaletteColor(TPFarbe)); }

// Records the colour and its index without touching the canvas brush, unlike BackColor, which sets
// the brush but leaves the index alone. The clamped index is returned so that callers can look up
// the palette with it directly.
std::uint16_t TPlot::SetBackColor(unsigned TPFarbe) {
  ActBgTPFarbe = static_cast<std::uint16_t>(std::min(TPFarbe, 15u));
  ActBgColor = PlotPalette[ActBgTPFarbe];
  return ActBgTPFarbe;
}

void TPlot::SetLineStyle(int Typ) {
  if (!PlotCanvas) return;
  static constexpr TPenStyle kStyles[] = {psSolid, psDot, psDashDot, psDash, psDashDotDot};
  PlotCanvas->SetPenStyle(Typ >= 0 && Typ <= 4 ? kStyles[Typ] : psSolid);
}

void TPlot::SetLineWidth(std::uint16_t Width) {
  // The width counts hundredths of a plot unit, so 2 means 0.02. Rounding to logical units can
  // lose part of it, and GetLineWidth may then return a slightly different number.
  if (PlotCanvas) PlotCanvas->SetPenWidth(rnd(Width * scx0 / 100));
}

std::uint16_t TPlot::GetLineWidth() const {
  if (!PlotCanvas) return 0;
  return static_cast<std::uint16_t>(rnd(PlotCanvas->PenWidth() * 100 / scx0));
}

// --- drawing ---

void TPlot::InitPlot(bool Clear, TColor Col) {
  // UserField is kept relative to UserOrigin. Adding the origin back makes it absolute again,
  // which has to happen before the origin is set to zero.
  UserField.Left += UserOrigin.X;
  UserField.Right += UserOrigin.X;
  UserField.Top += UserOrigin.Y;
  UserField.Bottom += UserOrigin.Y;
  UserOrigin = {0, 0};
  Offset = {0, 0};
  Posit = {0, 0};
  Fac = {1, 1};
  PenStat = 3;
  ActBgColor = Col;
  // Without Clear only geometry, pen state and the recorded background are reset; pen, font and
  // symbol size stay as the caller left them.
  if (PlotCanvas && Clear) {
    // The complement of the background: white 0xFFFFFF gives a black pen.
    PlotCanvas->SetPenColor(Col ^ 0xFFFFFF);
    PlotCanvas->SetPenWidth(1);
    PlotCanvas->SetPenStyle(psSolid);
    PlotCanvas->SetPenMode(pmCopy);
    TextHgt = 0.5f;
    TextStyle = {};
    TextAngle = 0;
    TFont f = PlotCanvas->Font();
    f.Name = "Arial";
    // Must agree with the 0.5 in TextHgt above, since texts are positioned by TextHgt while widths
    // are measured in the canvas font.
    f.Height = rnd(0.5 * scy0);
    PlotCanvas->SetFont(f);
    PlotCanvas->SetBrushColor(Col);
    PlotCanvas->SetBrushStyle(bsSolid);
    SymbolHeight = 0.4;
    PlotCanvas->FillRect(WindField);
  }
  MoveA(Posit.X, Posit.Y);
}

void TPlot::StartPlot(bool Clear, unsigned BakCol) {
  const std::uint16_t n = SetBackColor(BakCol);
  InitPlot(Clear, PlotPalette[n]);
}

// The absolute value of PenMode chooses the action: 1 repeats the last pen state, 2 draws, 3
// moves. Adding 10 passes the point through Offset and Fac first, and a negative sign makes the
// point the new origin. Code -13 thus converts the point, moves there and puts the origin on it.
// Other codes draw nothing but still update Posit.
void TPlot::CPlotCode(double XIN, double YIN, int PenMode, int Mark) {
  int a = std::abs(PenMode);
  double x = XIN, y = YIN;
  if (a > 10) {
    a -= 10;
    x = (XIN - Offset.X) / Fac.X;
    y = (YIN - Offset.Y) / Fac.Y;
  }
  x += UserOrigin.X;
  y += UserOrigin.Y;
  switch (a) {
    case 1:
      if (PenStat == 3)
        MoveA(x, y);
      else
        DrawA(x, y);
      break;
    case 2:
      PenStat = 2;
      DrawA(x, y);
      break;
    case 3:
      PenStat = 3;
      MoveA(x, y);
      break;
    default:
      break;
  }
  // Drawing the mark leaves the pen at the end of its last stroke, so it is moved back to let the
  // next line start at the point itself.
  if (a <= 3 && Mark != 0) {
    DrawMark(x, y, Mark);
    MoveA(x, y);
  }
  Posit = {x, y};
  if (PenMode < 0) {
    // x still contains the old origin, so the field shifts by the new point's offset from it. With
    // the origin at 2 and XIN = 3, x is 5 and Left changes by -5 + 2 = -3. UserOrigin must be
    // replaced last, as these lines need its old value.
    UserField.Left = UserField.Left - x + UserOrigin.X;
    UserField.Right = UserField.Right - x + UserOrigin.X;
    UserField.Top = UserField.Top - y + UserOrigin.Y;
    UserField.Bottom = UserField.Bottom - y + UserOrigin.Y;
    UserOrigin = {x, y};
  }
}

// Takes coordinates with UserOrigin already added, and scales each shape by half of SymbolHeight.
// An unknown mark draws nothing.
void TPlot::DrawMark(double x, double y, int Mark) {
  const double h = SymbolHeight / 2;
  auto path = [this](std::initializer_list<TFPoint> pts) {
    bool first = true;
    for (const TFPoint& p : pts) {
      if (first)
        MoveA(p.X, p.Y);
      else
        DrawA(p.X, p.Y);
      first = false;
    }
  };
  switch (Mark) {
    case 1:
      path({{x - h, y}, {x + h, y}});
      path({{x, y + h}, {x, y - h}});
      break;
    case 2:
      path({{x - h, y - h}, {x + h, y + h}});
      path({{x - h, y + h}, {x + h, y - h}});
      break;
    case 3: {
      const double w = 1.2 * h, v = 0.7 * h;
      // The point lies inside the triangle rather than on its base: for a symbol height of 0.4 the
      // base is 0.14 below it and the tip about 0.30 above.
      path({{x - w, y - v}, {x + w, y - v}, {x, y + 2.16 * v}, {x - w, y - v}});
      break;
    }
    case 4:
      path({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}, {x - h, y - h}});
      break;
    case 5: {
      const double q = 0.4 * h;
      path({{x - h, y - q},
            {x - h, y + q},
            {x - q, y + h},
            {x + q, y + h},
            {x + h, y + q},
            {x + h, y - q},
            {x + q, y - h},
            {x - q, y - h},
            {x - h, y - q}});
      break;
    }
    default:
      break;
  }
}

// x and y are positions on the plot field like Posit; UserOrigin is not added. The pen's colour
// and mode stay set afterwards, and Posit moves on even without a canvas or with lsNone.
void TPlot::PlotLine(double x, double y, TColor ACol, TLineStyle AStyle, TPenMode AMd) {
  if (PlotCanvas) {
    if (AStyle == lsNone) {
      MoveA(x, y);
    } else {
      PlotCanvas->SetPenColor(ACol);
      PlotCanvas->SetPenMode(AMd);
      if (AStyle == lsSolid) {
        DrawA(x, y);
      } else {
        const double dx = x - Posit.X, dy = y - Posit.Y;
        const double L = std::hypot(dx, dy);
        // A pen of width 0 still makes a dash pattern of the thinnest pen.
        const double w = std::max<int>(GetLineWidth(), 1);
        const bool dashed = AStyle == lsDashed;
        const int n = std::min(rnd(L / (dashed ? w / 10 : w / 30)), kMaxDashes);
        const double d = dashed ? 0.5 : 0.3;
        for (int i = 0; i < n; ++i) {
          const double f0 = static_cast<double>(i) / n, f1 = (i + d) / n;
          MoveA(Posit.X + f0 * dx, Posit.Y + f0 * dy);
          DrawA(Posit.X + f1 * dx, Posit.Y + f1 * dy);
        }
      }
    }
  }
  Posit = {x, y};
}

void TPlot::PlotDot(double x, double y, TColor Col) {
  if (!PlotCanvas) return;
  int gx, gy;
  CScale(x, y, gx, gy);
  PlotCanvas->SetPenColor(Col);
  PlotCanvas->MoveTo(gx, gy);
  // A line one logical unit long stands for the dot. Posit is not changed, but the pen keeps the
  // colour.
  PlotCanvas->LineTo(gx + 1, gy);
}

void TPlot::PlotRect(double x1, double y1, double x2, double y2, TColor Col) {
  if (!PlotCanvas) return;
  int l, b, r, t;
  // The first corner is the lower left one and the second the upper right one, as y points up;
  // they become bottom and top of the rectangle in that order.
  CScale(x1, y1, l, b);
  CScale(x2, y2, r, t);
  const TColor oldColor = PlotCanvas->BrushColor();
  const TBrushStyle oldStyle = PlotCanvas->BrushStyle();
  PlotCanvas->SetBrushColor(Col);
  PlotCanvas->SetBrushStyle(bsSolid);
  PlotCanvas->FillRect({l, t, r, b});
  PlotCanvas->SetBrushColor(oldColor);
  PlotCanvas->SetBrushStyle(oldStyle);
}

// The box's colour stays recorded as the current background, while PlotRect gives the canvas its
// earlier brush back.
void TPlot::ClrBox(double x1, double y1, double x2, double y2, unsigned Bak) {
  const std::uint16_t n = SetBackColor(Bak);
  PlotRect(x1, y1, x2, y2, PlotPalette[n]);
}

void TPlot::PlotPoly(const std::vector<TFPoint>& FPoints, TColor Col) {
  if (!PlotCanvas) return;
  std::vector<TIPoint> pts;
  pts.reserve(FPoints.size());
  for (const TFPoint& p : FPoints) {
    TIPoint q;
    CScale(p.X, p.Y, q.X, q.Y);
    pts.push_back(q);
  }
  const TColor oldColor = PlotCanvas->BrushColor();
  const TBrushStyle oldStyle = PlotCanvas->BrushStyle();
  // Outline and filling share the colour. The brush is restored below, the pen colour is not.
  PlotCanvas->SetPenColor(Col);
  PlotCanvas->SetBrushColor(Col);
  PlotCanvas->SetBrushStyle(bsSolid);
  PlotCanvas->Polygon(pts);
  PlotCanvas->SetBrushColor(oldColor);
  PlotCanvas->SetBrushStyle(oldStyle);
}

namespace {

// Where a bitmap goes: from (x, y) to (x + w, y + h), logical units.
TIRect BitmapRect(const TPlot& p, double x, double y, double w, double h, const TBitmap& b) {
  int l, bottom;
  p.CScale(x, y, l, bottom);
  // A width under 0.1 asks for the natural size, one logical unit per pixel, and h is then
  // ignored.
  if (w < 0.1) return {l, bottom + b.Height, l + b.Width, bottom};
  // A height under 0.1 follows from the width and the bitmap's proportions: w = 4 with 200 x 100
  // pixels gives h = 2. The test on Width avoids a division by zero for an empty bitmap.
  if (h < 0.1) h = b.Width > 0 ? w * b.Height / b.Width : 0;
  int r, t;
  p.CScale(x + w, y + h, r, t);
  return {l, t, r, bottom};
}

}  // namespace

void TPlot::PlotBitmap(double x, double y, double w, double h, const TBitmap& Bitmap) {
  if (!PlotCanvas) return;
  PlotCanvas->StretchDraw(BitmapRect(*this, x, y, w, h, Bitmap), Bitmap);
}

void TPlot::PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol,
                       const TBitmap& Bitmap) {
  if (!PlotCanvas) return;
  const TColor oldColor = PlotCanvas->BrushColor();
  PlotCanvas->SetBrushColor(BCol);
  PlotCanvas->BrushCopy(BitmapRect(*this, x, y, w, h, Bitmap), Bitmap, RCol);
  PlotCanvas->SetBrushColor(oldColor);
}

void TPlot::PlotPicture(double x, double y, double w, double h, const TBitmap& Picture) {
  PlotBitmap(x, y, w, h, Picture);
}

namespace {

// Sets a pen for one figure and gives the previous one back afterwards, so that an XOR
// frame or cross-hair cannot leave later drawing in XOR.
class TTemporaryPen {
 public:
  // The initialisers read the old pen before the body changes it. The pen width is neither changed
  // nor saved, and the canvas must outlive this object.
  TTemporaryPen(TCanvas& Canvas, TColor Color, TPenStyle Style, TPenMode Mode)
      : FCanvas(Canvas),
        FColor(Canvas.PenColor()),
        FStyle(Canvas.PenStyle()),
        FMode(Canvas.PenMode()) {
    Canvas.SetPenColor(Color);
    Canvas.SetPenStyle(Style);
    Canvas.SetPenMode(Mode);
  }
  ~TTemporaryPen() {
    FCanvas.SetPenColor(FColor);
    FCanvas.SetPenStyle(FStyle);
    FCanvas.SetPenMode(FMode);
  }
  // A copy would restore the pen a second time, possibly over settings made since.
  TTemporaryPen(const TTemporaryPen&) = delete;
  TTemporaryPen& operator=(const TTemporaryPen&) = delete;

 private:
  TCanvas& FCanvas;
  TColor FColor;
  TPenStyle FStyle;
  TPenMode FMode;
};

}  // namespace

void TPlot::PlotFrame(const TIRect& Border, TColor FCol, TPenStyle FStyle, TPenMode FMode) {
  if (!PlotCanvas) return;
  const TTemporaryPen pen(*PlotCanvas, FCol, FStyle, FMode);
  PlotCanvas->MoveTo(Border.Left, Border.Top);
  PlotCanvas->LineTo(Border.Right, Border.Top);
  PlotCanvas->LineTo(Border.Right, Border.Bottom);
  // Starting again from the upper left corner draws each edge once. In XOR mode an edge drawn
  // twice would erase itself.
  PlotCanvas->MoveTo(Border.Left, Border.Top);
  PlotCanvas->LineTo(Border.Left, Border.Bottom);
  PlotCanvas->LineTo(Border.Right, Border.Bottom);
}

void TPlot::PlotCrosshair(const TIPoint& Center, TColor FCol, TPenStyle FStyle, TPenMode FMode) {
  if (!PlotCanvas) return;
  const TTemporaryPen pen(*PlotCanvas, FCol, FStyle, FMode);
  // The lines span the plot field without its margins, and Center is in logical units like
  // WindField.
  PlotCanvas->MoveTo(WindField.Left, Center.Y);
  PlotCanvas->LineTo(WindField.Right, Center.Y);
  PlotCanvas->MoveTo(Center.X, WindField.Top);
  PlotCanvas->LineTo(Center.X, WindField.Bottom);
}

// --- text ---

void TPlot::SetTextFont(const std::string& FName) {
  if (!PlotCanvas) return;
  TFont f = PlotCanvas->Font();
  if (AsciiLower(f.Name) == AsciiLower(FName)) return;
  f.Name = FName;
  PlotCanvas->SetFont(f);
}

double TPlot::GetTextHeight() const { return TextHgt; }

// Measures in the font the canvas has at that moment and leaves out the markup characters, but not
// the gaps between segments that DrawnTextWidth counts.
double TPlot::GetTextWidth(const std::string& s) const {
  if (!PlotCanvas) return 0;
  return PlotCanvas->TextWidth(WithoutMarkup(s)) / scx0;
}

void TPlot::SetTextHeight(double ASize) {
  TextHgt = static_cast<float>(ASize);
  if (!PlotCanvas) return;
  TFont f = PlotCanvas->Font();
  f.Height = rnd(ASize * scy0);
  PlotCanvas->SetFont(f);
}

void TPlot::SetTextSize(double ASize) {
  if (!PlotCanvas) return;
  TFont f = PlotCanvas->Font();
  const int h = PlotCanvas->PointSizeToHeight(rnd(ASize));
  if (f.Height != h) {
    f.Height = h;
    PlotCanvas->SetFont(f);
  }
  // A font height may be negative, as GDI uses it for heights without internal leading, so its
  // absolute value is taken. This keeps TextHgt in step with the font even when the font was not
  // changed.
  TextHgt = static_cast<float>(std::abs(f.Height) / scy0);
}

void TPlot::SetTextStyle(int Style) {
  switch (Style) {
    case 1:
      TextStyle = {fsItalic};
      break;
    case 2:
      TextStyle = {fsBold};
      break;
    case 3:
      TextStyle = {fsBold, fsItalic};
      break;
    default:
      TextStyle = {};
      break;
  }
}

void TPlot::SetTextDir(double Angle) { TextAngle = static_cast<float>(Angle); }

void TPlot::SelectPlotFont(TColor Color) {
  // There is room for one saved font, so calls must not be nested, and each needs a
  // ReleasePlotFont after it. The canvas must exist.
  FSavedFont = PlotCanvas->Font();
  TFont f = FSavedFont;
  f.Name = TruncateCodePoints(FSavedFont.Name, 31);
  f.Height = rnd(TextHgt * scy0);
  f.Weight = TextStyle.Has(fsBold) ? 600 : 400;
  f.Italic = TextStyle.Has(fsItalic);
  // Orientation counts tenths of a degree: 45 degrees become 450, or -450 with RotReverse.
  const int angle = rnd(TextAngle * 10.0);
  f.Orientation = RotReverse ? -angle : angle;
  f.Antialiased = true;
  f.Color = Color;
  PlotCanvas->SetFont(f);
}

void TPlot::ReleasePlotFont() { PlotCanvas->SetFont(FSavedFont); }

void TPlot::PlotStr(double X, double Y, const std::string& S, bool Format, int Align,
                    unsigned TPFarbe) {
  PlotColStr(X, Y, S, Format, Align, PaletteColor(TPFarbe));
}

void TPlot::PlotColStr(double X, double Y, const std::string& S, bool Format, int Align,
                       TColor Farbe) {
  if (!PlotCanvas) return;
  // Comes before any measuring below, because text widths depend on the font selected in the
  // canvas.
  SelectPlotFont(Farbe);
  std::string T = POEMConvert ? OemToUtf8(S) : S;
  {
    TIPoint anchor;
    RawScale(X + UserOrigin.X, Y + UserOrigin.Y, anchor.X, anchor.Y);
    PlotCanvas->TextAnchor(anchor, Align, T);
  }
  const std::string M = WithoutMarkup(T);
  // Markup is handled only if there is some; otherwise the text goes out in one piece.
  Format = Format && M.size() < T.size();

  const double angle = DegToRad(TextAngle);
  const double s = std::sin(angle), c = std::cos(angle);
  // Aligned by the width that is drawn, so that the text ends where its alignment says.
  const double w = DrawnTextWidth(T, Format);
  const double g = 0.9 * GetTextHeight();

  // Horizontal share of the width and vertical share of the height per alignment code.
  static constexpr double kAlongW[10] = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
  // The position given to TextOut is the upper left corner, so the text is raised by this share:
  // at 1 it stands on the given point, at 0.1 it hangs just below it. Code 5 with w = 4 and a
  // height of 0.5 has g = 0.45 and moves the start 2 left and 0.2475 up.
  static constexpr double kAcrossG[10] = {0, 1, 0.55, 0.1, 1, 0.55, 0.1, 1, 0.55, 0.1};
  // Brings negative codes into 0 ... 9 too: -3 becomes 7.
  const int k = ((Align % 10) + 10) % 10;
  X += -kAlongW[k] * c * w - kAcrossG[k] * s * g;
  Y += -kAlongW[k] * s * w + kAcrossG[k] * c * g;

  // The text's start is clamped into the plot field and the whole text moves with it, so
  // that every segment follows the one before.
  int shiftX, shiftY;
  {
    int rx, ry;
    RawScale(X + UserOrigin.X, Y + UserOrigin.Y, rx, ry);
    Scale(X + UserOrigin.X, Y + UserOrigin.Y, shiftX, shiftY);
    shiftX -= rx;
    shiftY -= ry;
  }

  PlotCanvas->SetTextTransparent(TextBackMode);
  double r = 0;
  std::size_t pos = 0;
  while (pos < T.size()) {
    std::string segment;
    if (Format) {
      if (T[pos] == '^') {
        // Levels add up until the opposite sign takes them back. In "a^b_c" with g = 0.45, b
        // stands 0.18 higher and c is on the base line again.
        r += 0.4 * g;
        ++pos;
      } else if (T[pos] == '_') {
        r -= 0.4 * g;
        ++pos;
      }
      const std::size_t next = T.find_first_of("^_", pos);
      const std::size_t end = next == std::string::npos ? T.size() : next;
      segment = T.substr(pos, end - pos);
      pos = end;
    } else {
      segment = T;
      pos = T.size();
    }
    // Up means perpendicular to the writing direction, (-s, c), so that raised text stays right
    // for turned texts.
    X -= s * r;
    Y += c * r;
    int gx, gy;
    RawScale(X + UserOrigin.X, Y + UserOrigin.Y, gx, gy);
    PlotCanvas->TextOut(gx + shiftX, gy + shiftY, segment);
    // The gap of 0.02 must be the same as in DrawnTextWidth, or centred and right-aligned texts
    // would miss their anchor.
    const double a = GetTextWidth(segment) + 0.02;
    // Moves along the writing direction and also takes back the level offset, so X and Y are on
    // the base line when the next pass applies r afresh.
    X += c * a + s * r;
    Y += s * a - c * r;
  }
  ReleasePlotFont();
}

void TPlot::PlotFontStr(double X, double Y, const std::string& S, bool Format, int Align,
                        TColor Farbe, const std::string& FName) {
  SetTextFont(FName);
  PlotColStr(X, Y, S, Format, Align, Farbe);
}

double TPlot::DrawnTextWidth(const std::string& s, bool Format) const {
  if (!PlotCanvas) return 0;
  // Without formatting the markup characters are drawn like others and therefore count in the
  // width.
  if (!Format || s.find_first_of("^_") == std::string::npos) return PlotCanvas->TextWidth(s) / scx0;
  double x = 0;
  double end = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (s[pos] == '^' || s[pos] == '_') ++pos;
    const std::size_t next = s.find_first_of("^_", pos);
    const std::size_t stop = next == std::string::npos ? s.size() : next;
    const std::string segment = s.substr(pos, stop - pos);
    pos = stop;
    const double width = PlotCanvas->TextWidth(segment) / scx0;
    // Neither the gap after the last visible segment nor empty segments count. For "x^2_" with
    // widths of 0.2 and 0.1 the 2 starts at 0.22 and the result is 0.32.
    if (!segment.empty()) end = x + width;
    x += width + 0.02;
  }
  return end;
}

int TPlot::HighestLevel(const std::string& s) {
  int level = 0;
  int highest = 0;
  for (char ch : s) {
    // Counts from the base line, so a text that starts lowered gives 0 for "_a^b", while "a^b^c_d"
    // gives 2.
    if (ch == '^') highest = std::max(highest, ++level);
    if (ch == '_') --level;
  }
  return highest;
}

// ShowableStart first limits how much text has to be measured; the search then works on that start
// alone.
std::string TPlot::StrTrunc(const std::string& s, double x) const {
  return LongestFittingStart(ShowableStart(s, x), [&](std::string_view start) {
    return GetTextWidth(std::string(start)) <= x;
  });
}

// The result is a view into s, which must stay alive as long as it is used. Written as !(h > 0)
// and !(x > 0), the tests catch NaN as well.
std::string_view TPlot::ShowableStart(std::string_view s, double x) const {
  const double h = GetTextHeight();
  if (!(h > 0)) return s;
  if (!(x > 0)) return s.substr(0, 0);
  constexpr double kCodePointsPerHeight = 25;
  // Allows 25 code points per text height of width: x = 2 at a height of 0.5 gives 100.
  const double n = std::ceil(kCodePointsPerHeight * x / h);
  // A text has at least as many bytes as code points, so n reaching the byte count proves that the
  // whole text is within the limit. This test also keeps a huge or infinite n away from the
  // conversion to an integer.
  return n >= static_cast<double>(s.size()) ? s : FirstCodePoints(s, static_cast<std::size_t>(n));
}

}  // namespace tlm
