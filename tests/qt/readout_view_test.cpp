#include "qt/readout_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "core/analysis_helpers.h"
#include "qt/diagram_export.h"

namespace tlm {
namespace {

// The read-out painted over the kept screen image: the pixel under the pointer maps back to
// the snapped frequency, and the cross-hair's column is grey through both panels.
TEST(ReadoutView, CrossHairOverTheKeptImage) {
  TCircuit c = test::MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 100e-9}}, 1, {2});
  auto results = std::make_unique<TResults>();
  TDiagramData data;
  test::RecordingReporter reporter;
  ASSERT_TRUE(Calculate(c, data.Scales, *results, reporter));
  data.Results = results.get();
  const QSize size(760, 1096);
  QImage image = RenderDiagramImage(data, DefaultPageSize, size);

  TPlot plot;
  SetPageField(plot, DefaultPageSize);
  const std::vector<TDiagramPanel> panels = DiagramPanels(plot.PlotField, data);
  const QPoint pointer(size.width() / 2, size.height() / 4);
  const TFPoint at =
      ScreenPointToPlot({pointer.x(), pointer.y()}, DefaultPageSize, {size.width(), size.height()});
  const TReadout r = FindReadout(c, data, plot.PlotField, at);
  ASSERT_TRUE(r.Valid);
  EXPECT_NEAR(r.Cross.X, at.X, 0.05);

  QPainter painter(&image);
  PaintReadoutOnScreen(painter, r, TMarkers{}, DefaultPageSize, size);
  painter.end();
  // Below the box, in the lower panel, the column under the pointer is the cross-hair's grey.
  int grey = 0;
  for (int y = size.height() / 2; y < size.height() * 9 / 10; ++y) {
    for (int dx = -1; dx <= 1; ++dx)
      if (image.pixel(pointer.x() + dx, y) == qRgb(0x80, 0x80, 0x80)) {
        ++grey;
        break;
      }
  }
  EXPECT_GT(grey, size.height() / 10);
}

}  // namespace
}  // namespace tlm
