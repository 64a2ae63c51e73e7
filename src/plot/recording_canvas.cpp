/*
 * Stores each drawing call as a record holding the pen, brush or font state of that moment. Lines,
 * texts and fills go to separate lists but share one counter, so Seq restores the order in which
 * they were drawn across the lists.
 */
#include "plot/recording_canvas.h"

#include <cmath>
#include <utility>

namespace tlm {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "Ω" is CE A9, of which only
// CE counts.
std::size_t Utf8Length(const std::string& Text) {
  std::size_t n = 0;
  for (unsigned char ch : Text)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

// Pen, brush, font and current position are kept; only the records and counters start again.
void TRecordingCanvas::Clear() {
  Lines.clear();
  Texts.clear();
  Fills.clear();
  MoveCount = 0;
  FSeq = 0;
}

void TRecordingCanvas::MoveTo(int X, int Y) {
  FPos = {X, Y};
  ++MoveCount;
}

void TRecordingCanvas::LineTo(int X, int Y) {
  TRecordedLine line;
  line.Seq = FSeq++;
  line.From = FPos;
  line.To = {X, Y};
  line.Color = FPenColor;
  line.Style = FPenStyle;
  line.Width = FPenWidth;
  line.Mode = FPenMode;
  Lines.push_back(line);
  FPos = {X, Y};
}

// The returned reference points into Fills and is valid only until the next fill is added.
TRecordedFill& TRecordingCanvas::AddFill(TRecordedFillKind Kind, std::vector<TIPoint> Points) {
  TRecordedFill& fill = Fills.emplace_back();
  fill.Seq = FSeq++;
  fill.Kind = Kind;
  fill.Points = std::move(Points);
  fill.Color = FBrushColor;
  fill.PenColor = FPenColor;
  return fill;
}

void TRecordingCanvas::FillRect(const TIRect& Rect) {
  AddFill(rfRect, {{Rect.Left, Rect.Top}, {Rect.Right, Rect.Bottom}});
}

void TRecordingCanvas::Polygon(const std::vector<TIPoint>& Points) { AddFill(rfPolygon, Points); }

// Holds for each TextOut that follows, until the next call.
void TRecordingCanvas::TextAnchor(TIPoint Anchor, int Align, const std::string& Text) {
  FAnchor = Anchor;
  FAlign = Align;
  FWhole = Text;
}

void TRecordingCanvas::TextOut(int X, int Y, const std::string& Text) {
  TRecordedText text;
  text.Seq = FSeq++;
  text.Pos = {X, Y};
  text.Text = Text;
  text.Font = FFont;
  text.Transparent = FTransparent;
  text.Background = FBrushColor;
  text.Anchor = FAnchor;
  text.Align = FAlign;
  text.Whole = FWhole;
  Texts.push_back(text);
}

// The height may be negative, hence abs: height -10 and three characters give 18.
int TRecordingCanvas::TextWidth(const std::string& Text) const {
  return static_cast<int>(std::nearbyint(kCharWidthFactor * std::abs(FFont.Height) *
                                         static_cast<double>(Utf8Length(Text))));
}

void TRecordingCanvas::StretchDraw(const TIRect& Rect, const TBitmap& Bitmap) {
  TRecordedFill& fill = AddFill(rfBitmap, {{Rect.Left, Rect.Top}, {Rect.Right, Rect.Bottom}});
  fill.BitmapWidth = Bitmap.Width;
  fill.BitmapHeight = Bitmap.Height;
}

void TRecordingCanvas::BrushCopy(const TIRect& Rect, const TBitmap& Bitmap, TColor Replaced) {
  // Adds the one record that Fills.back() then completes.
  StretchDraw(Rect, Bitmap);
  Fills.back().ColorReplaced = true;
  Fills.back().Replaced = Replaced;
}

}  // namespace tlm
