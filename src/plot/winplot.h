#pragma once
// TPlot: a pen-plotter style drawing engine on a sheet measured in plot units (1 cm,
// origin at the lower left corner, y upward), with user scales, axes and labelled grids.
// It draws through a TCanvas and knows nothing of any window system.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "plot/canvas.h"

namespace tlm {

// A small set over an unscoped enumeration with fewer than 32 members.
template <typename E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Items) {
    for (E e : Items) FBits |= Bit(e);
  }
  constexpr bool Has(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet operator+(E e) const { return FromBits(FBits | Bit(e)); }
  constexpr TSet operator+(TSet s) const { return FromBits(FBits | s.FBits); }
  constexpr TSet operator-(E e) const { return FromBits(FBits & ~Bit(e)); }
  constexpr TSet& operator+=(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& operator-=(E e) {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr friend bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr std::uint32_t Bit(E e) { return std::uint32_t{1} << static_cast<int>(e); }
  static constexpr TSet FromBits(std::uint32_t b) {
    TSet s;
    s.FBits = b;
    return s;
  }
  std::uint32_t FBits = 0;
};

struct TFPoint {
  double X = 0;
  double Y = 0;
  void Offset(double DX, double DY) {
    X += DX;
    Y += DY;
  }
  void Offset(const TFPoint& Point) { Offset(Point.X, Point.Y); }
  friend bool operator==(const TFPoint&, const TFPoint&) = default;
};

// In plot units Top is the upper edge, so Top > Bottom.
struct TFRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  TFPoint TopLeft() const { return {Left, Top}; }
  TFPoint BottomRight() const { return {Right, Bottom}; }
  void SetTopLeft(const TFPoint& P) {
    Left = P.X;
    Top = P.Y;
  }
  void SetBottomRight(const TFPoint& P) {
    Right = P.X;
    Bottom = P.Y;
  }
  friend bool operator==(const TFRect&, const TFRect&) = default;
};

enum TUnits { unMetric, unEnglish };
enum TShowMargin { shNoMargin, shMargin };
enum TLineStyle { lsNone, lsSolid, lsDashed, lsDotted };
enum TPrinterOrientation { poPortrait, poLandscape };

enum TFontStyle { fsBold, fsItalic };
using TFontStyles = TSet<TFontStyle>;

enum TScaleType { stLin, stLog, stHor, stVert };
using TScaleTypes = TSet<TScaleType>;

enum TAxisStyle {
  asGrid,
  asNoText,
  asCenterText,
  asPrefix,
  asFixed,
  asLeft,
  asBottom,
  asTop,
  asRight,
  asRotate,
  asNoZero,
  asWeekday,
  // Each label beside its coarse tick instead of across it, clear of the tick's grid line:
  // after the tick along a horizontal axis, above it along a vertical one, and on the tick's
  // other side where the user field ends first.
  asBeside
};
using TAxisStyles = TSet<TAxisStyle>;

// Grid colour meaning "no colour of its own": grid lines take the axis colour.
inline constexpr TColor clAxisColor = 536870911;

inline constexpr int kPaletteSize = 16;
// The 16 plot colours; numbers above 15 mean 15.
extern const std::array<TColor, kPaletteSize> PlotPalette;
TColor PaletteColor(unsigned TPFarbe);

struct TUserScale {
  bool lin = true;    // false: decimal logarithm
  bool hor = true;    // false: vertical, maps to y
  double scanf = 10;  // data value at the start of the axis
  double scend = 0;   // data value at the end of the axis
  double scfak = 1;   // plot units per data unit, or per decade
  double scoff = 0;   // plot coordinate of data value 0, or of 1 when logarithmic
};

struct TAxis {
  int Digits = -999;  // -999: chosen from the range
  double Abst = 0.25;
  double XG = 0.17;
  double XF = 0.08;
  double TSz = 0.3;
  double LnTh = 0.03;
};
TAxis MetricAxisDefaults();
TAxis InchAxisDefaults();

// What the engine needs to know of the selected printer; Count 0 means none installed.
struct TPrinterInfo {
  int Count = 0;
  double PrintableWidthMM = 0;
  double PrintableHeightMM = 0;
};

// Mathematics helpers; Lg and PowerValue work in extended precision and round to double.
double FloorValue(double x);
double RealMod(double a, double b);
double Lg(double x);
double PowerValue(double Base, double Exponent);

// The plot coordinate of the data value Val on the scale S.
inline double UserScaleValue(const TUserScale& S, double Val) {
  return (S.lin ? Val : Lg(Val)) * S.scfak + S.scoff;
}

// Axis label writers. DecSep 0 is the program's decimal separator (DecimalSeparator), so
// that a page carries the numbers as the fields beside it show them.
std::string FloatToPlotStr(double Value, int n, char DecSep = 0);
std::string FloatToDigitsStr(int Digits, char DecSep, double Value);

class TPlot {
 public:
  explicit TPlot(TCanvas* NewCanvas);  // Create
  TPlot();                             // Create1: no canvas
  virtual ~TPlot() = default;
  TPlot(const TPlot&) = delete;
  TPlot& operator=(const TPlot&) = delete;

  // Fields, in the engine's declaration order; the diagrams read several of them.
  bool POEMConvert = false;
  TUnits PlotUnits = unMetric;
  double scx0 = 100;
  double scy0 = 100;
  int PenStat = 3;
  TColor ActBgColor = 0xFFFFFF;
  std::uint16_t ActBgTPFarbe = 15;
  TFPoint Posit;
  TFPoint UserOrigin;
  TFPoint Offset;
  TFPoint Fac{1, 1};
  std::array<TUserScale, 8> Xsc{};  // scale n (1 ... 8) is Xsc[n - 1]
  TUserScale Tsc{};
  TFontStyles TextStyle;
  float TextHgt = 0.5f;
  float TextAngle = 0;
  bool TextBackMode = false;
  bool RotReverse = false;
  double FXMaxLabel = 0;
  TCanvas* PlotCanvas = nullptr;
  TFRect PlotField;
  TFRect UserField;
  TIRect PaperField;
  TIRect WindRand;
  TIRect WindField;
  TAxis AxisProperties;
  double Ratio = 1;
  double SymbolHeight = 0.4;

  // Properties.
  TColor PenColor() const;
  void PenColor(TColor Color);
  TColor BackColor() const { return ActBgColor; }
  void BackColor(TColor Color);
  TUnits Units() const { return PlotUnits; }
  void Units(TUnits AUnits);
  double XMaxLabel() const { return FXMaxLabel; }
  void XMaxLabel(double Value) { FXMaxLabel = Value; }
  bool OEMConvert() const { return POEMConvert; }
  void OEMConvert(bool Value) { POEMConvert = Value; }

  // Page and windows.
  void GetPaperSize(const TPrinterInfo& APrinter, double& Width, double& Height) const;
  void GetDefMargins(TPrinterOrientation Orientation, TFRect& Margin) const;
  void SetPlotField(const TFPoint& ASize, const TFRect& ARand);
  bool InPlotField(int ix, int iy) const;
  void SetPrintWindow(TShowMargin ShowRand);
  void SetClipWindow(const TIRect& Rect);
  void SetScreenWindow(TShowMargin ShowRand, const TIPoint& Size);
  void SetScreenWindowEx(const TIPoint& WinSize, const TFPoint& Origin, const TFPoint& Zoom);
  void GetActWindow(std::uint16_t& x, std::uint16_t& y) const;
  void ViewToWindow(TIPoint& Pt) const;
  void WindowToView(TIPoint& Pt) const;

  // Transforms.
  void RawScale(double x, double y, int& gx, int& gy) const;
  void Scale(double x, double y, int& gx, int& gy) const;
  void InvScale(int gx, int gy, double& x, double& y) const;
  void CScale(double X, double Y, int& IX, int& IY) const;
  void InvCScale(int ix, int iy, double& x, double& y) const;

  // Pens and colours.
  void SetColor(unsigned TPFarbe);
  std::uint16_t SetBackColor(unsigned TPFarbe);
  std::uint16_t GetBackColor() const { return ActBgTPFarbe; }
  void SetLineStyle(int Typ);
  void SetLineWidth(std::uint16_t Width);
  std::uint16_t GetLineWidth() const;
  void SetSymbolSize(double Size) { SymbolHeight = Size; }

  // Drawing.
  void InitPlot(bool Clear, TColor Col);
  void StartPlot(bool Clear, unsigned BakCol);
  void EndPlot() {}
  void MoveA(double X, double Y);
  void DrawA(double X, double Y);
  void CPlot(double XIN, double YIN, int PenMode, int Mark = 0);
  void PlotLine(double x, double y, TColor ACol, TLineStyle AStyle, TPenMode AMd);
  void PlotDot(double x, double y, TColor Col);
  void PlotRect(double x1, double y1, double x2, double y2, TColor Col);
  void ClrBox(double x1, double y1, double x2, double y2, unsigned Bak);
  void PlotPoly(const std::vector<TFPoint>& FPoints, TColor Col);
  void PlotBitmap(double x, double y, double w, double h, const TBitmap& Bitmap);
  void PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol,
                  const TBitmap& Bitmap);
  void PlotPicture(double x, double y, double w, double h, const TBitmap& Picture);
  void PlotFrame(const TIRect& Border, TColor FCol, TPenStyle FStyle, TPenMode FMode);
  void PlotCrosshair(const TIPoint& Center, TColor FCol, TPenStyle FStyle, TPenMode FMode);

  // Text.
  void SetTextFont(const std::string& FName);
  virtual double GetTextHeight() const;
  virtual double GetTextWidth(const std::string& s) const;
  virtual void SetTextHeight(double ASize);
  virtual void SetTextSize(double ASize);
  virtual void SetTextStyle(int Style);
  virtual void SetTextDir(double Angle);
  void SetReverseDir(bool Reverse) { RotReverse = Reverse; }
  void SetTransparent(bool ATrans) { TextBackMode = ATrans; }
  virtual void PlotStr(double X, double Y, const std::string& S, bool Format, int Align,
                       unsigned TPFarbe);
  virtual void PlotColStr(double X, double Y, const std::string& S, bool Format, int Align,
                          TColor Farbe);
  void PlotFontStr(double X, double Y, const std::string& S, bool Format, int Align, TColor Farbe,
                   const std::string& FName);
  // The longest start of s that is at most x wide (GetTextWidth).
  std::string StrTrunc(const std::string& s, double x) const;
  // The start of s that a line x wide could show at most: 25 code points per text height, far
  // more than any script puts there, so that only runs of marks or zero-width characters,
  // which would all fit, are cut and measured no further.
  std::string_view ShowableStart(std::string_view s, double x) const;
  // The width that PlotColStr takes for the text as it draws it: with Format the segments
  // one after the other up to the end of the last one that holds text, without Format the
  // whole text, markup characters included. Measured in the canvas's current font.
  double DrawnTextWidth(const std::string& s, bool Format) const;
  // How often the text is raised at most above its baseline by "^" (0 when never).
  static int HighestLevel(const std::string& s);

  // User field and scales.
  void DefUserField(int Mode, double XL, double XR, double YU, double YO);
  bool InUserField(double x, double y) const;
  void DefUserScale(int varNr, TScaleTypes ScalTyp, double XLL, double XUR);
  double UserScale(int varNr, double Val) const;
  double RelUserScale(int varNr, double Val) const;
  double InvUserScale(int varNr, double Val) const;
  bool InUserRange(int varNr, double& Val) const;
  double GetUserMinValue(int varNr) const;
  double GetUserMaxValue(int varNr) const;
  void SetAxisProp(int ADec, double ASize, double AThick, double ADist, double ACoLen,
                   double AFiLen);

  // Axes.
  double GetGrid(int varNr) const;
  double GetDegreeGrid(int varNr) const;
  int GetFGrid(int varNr, double Grob) const;
  void PlotColAxis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle, TColor Farbe,
                   TColor RastFarbe);
  void Axis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle, unsigned TPFarbe);

 private:
  // The window from Org over Ext stretched onto Size device units; Ratio follows.
  void StretchWindow(const TIPoint& Org, const TIPoint& Ext, const TIPoint& Size);
  // The per-text font: made before a text is drawn, the previous one put back after.
  void SelectPlotFont(TColor Color);
  void ReleasePlotFont();
  void CPlotCode(double XIN, double YIN, int PenMode, int Mark);
  void DrawMark(double x, double y, int Mark);
  // Places the label of v among the axis's labels; DrawAxisLabels draws those that keep
  // clear of each other.
  void AxisLabel(const TUserScale& S, int n, double v, int m, double dx, double dy, int Align,
                 TAxisStyles AxStyle, TColor Farbe, double Pos, double Shift);
  void DrawAxisLabels();
  const TUserScale* ScaleOf(int varNr) const;

  // A label as PlotColStr draws it, with its extent along the axis and its rank (0 first).
  struct TAxisLabel {
    std::string Text;
    double X, Y;
    int Align;
    double Lo, Hi;
    int Rank;
    TColor Color;
  };
  std::vector<TAxisLabel> FLabels;

  TFont FSavedFont;
};

// The transforms and the pen moves run for every sample of every curve.
inline void TPlot::RawScale(double x, double y, int& gx, int& gy) const {
  gx = rnd(x * scx0);
  gy = rnd(y * scy0);
}

inline void TPlot::Scale(double x, double y, int& gx, int& gy) const {
  RawScale(x, y, gx, gy);
  gx = std::max(WindField.Left, std::min(WindField.Right, gx));
  gy = std::max(WindField.Bottom, std::min(WindField.Top, gy));
}

inline void TPlot::MoveA(double X, double Y) {
  if (!PlotCanvas) return;
  int gx, gy;
  Scale(X, Y, gx, gy);
  PlotCanvas->MoveTo(gx, gy);
}

inline void TPlot::DrawA(double X, double Y) {
  if (!PlotCanvas) return;
  int gx, gy;
  Scale(X, Y, gx, gy);
  PlotCanvas->LineTo(gx, gy);
}

// Plain draws and moves, as curves make them, skip the general pen-code handling.
inline void TPlot::CPlot(double XIN, double YIN, int PenMode, int Mark) {
  if (Mark == 0 && (PenMode == 2 || PenMode == 3)) {
    const double x = XIN + UserOrigin.X;
    const double y = YIN + UserOrigin.Y;
    PenStat = PenMode;
    if (PenMode == 2)
      DrawA(x, y);
    else
      MoveA(x, y);
    Posit = {x, y};
    return;
  }
  CPlotCode(XIN, YIN, PenMode, Mark);
}

}  // namespace tlm
