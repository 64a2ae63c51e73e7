#pragma once
// A canvas that draws nothing and keeps every primitive it is given, so that geometry can
// be checked without pixels. Text widths follow a fixed font-metric model: each character
// (code point) is kCharWidthFactor times the font height wide.
#include <cstddef>
#include <string>
#include <vector>

#include "plot/canvas.h"

namespace tlm {

struct TRecordedLine {
  std::size_t Seq = 0;  // position among all recorded primitives
  TIPoint From;
  TIPoint To;
  TColor Color = 0;
  TPenStyle Style = psSolid;
  int Width = 1;
  TPenMode Mode = pmCopy;
};

struct TRecordedText {
  std::size_t Seq = 0;
  TIPoint Pos;  // top left corner of the first character cell
  std::string Text;
  TFont Font;  // Font.Orientation is the angle in tenths of a degree
  bool Transparent = true;
  TColor Background = 0;  // brush colour, filled behind the text when not transparent
  // The engine's text this segment belongs to: its anchor point before alignment and
  // clamping, its alignment code and the whole text with markup.
  TIPoint Anchor;
  int Align = 0;
  std::string Whole;
};

enum TRecordedFillKind { rfRect, rfPolygon, rfBitmap };

struct TRecordedFill {
  std::size_t Seq = 0;
  TRecordedFillKind Kind = rfRect;
  std::vector<TIPoint> Points;  // rfRect and rfBitmap: two opposite corners
  TColor Color = 0;             // brush colour
  TColor PenColor = 0;          // outline of a polygon
  int BitmapWidth = 0;
  int BitmapHeight = 0;
  bool ColorReplaced = false;  // BrushCopy
  TColor Replaced = 0;
};

class TRecordingCanvas : public TCanvas {
 public:
  static constexpr double kCharWidthFactor = 0.6;

  explicit TRecordingCanvas(double Dpi = 254.0) : FDpi(Dpi) {}

  std::vector<TRecordedLine> Lines;
  std::vector<TRecordedText> Texts;
  std::vector<TRecordedFill> Fills;
  std::size_t MoveCount = 0;

  void Clear();

  void MoveTo(int X, int Y) override;
  void LineTo(int X, int Y) override;

  void FillRect(const TIRect& Rect) override;
  void Polygon(const std::vector<TIPoint>& Points) override;

  void TextAnchor(TIPoint Anchor, int Align, const std::string& Text) override;
  void TextOut(int X, int Y, const std::string& Text) override;
  int TextWidth(const std::string& Text) const override;

  void StretchDraw(const TIRect& Rect, const TBitmap& Bitmap) override;
  void BrushCopy(const TIRect& Rect, const TBitmap& Bitmap, TColor Replaced) override;

  double DpiX() const override { return FDpi; }
  double DpiY() const override { return FDpi; }

 private:
  // A fill in the current brush and pen, numbered in sequence.
  TRecordedFill& AddFill(TRecordedFillKind Kind, std::vector<TIPoint> Points);

  std::size_t FSeq = 0;
  double FDpi;
  TIPoint FAnchor;
  int FAlign = 0;
  std::string FWhole;
};

// Number of code points of a UTF-8 text.
std::size_t Utf8Length(const std::string& Text);

}  // namespace tlm
