#pragma once
// Diagrams for the screen, drawn again and again into one image. When two renders in a row
// have the same frame (texts, axes, grids, band, ghost curves), the frame is drawn once and
// kept while it stays the same, and each render copies it and draws only the curves of the
// results on it: while a value is turned with fixed axes only the curves change, and the
// texts are the costly part of a page.
#include <QImage>
#include <QSize>

#include "plot/diagram.h"

namespace tlm {

class TDiagramRenderer {
 public:
  // Image becomes the page of Data as RenderDiagramImage draws it, pixel for pixel; its
  // buffer is reused when it has Size already and is not shared. Its pixel ratio is 1.
  void Render(QImage& Image, const TDiagramData& Data, const TFPoint& PageSize, const QSize& Size,
              bool Antialiased = false);
  // Drops the kept frame (and its memory).
  void Clear();
  // How often a frame was drawn to be kept, and whether one is (for measurements and tests).
  int FrameRenders() const { return FFrameRenders; }
  bool KeepsFrame() const;

 private:
  QImage FFrame;
  TDiagramFrameKey FKey;  // of the last render
  QSize FSize;
  TFPoint FPageSize;
  bool FAntialiased = false;
  int FFrameRenders = 0;
};

}  // namespace tlm
