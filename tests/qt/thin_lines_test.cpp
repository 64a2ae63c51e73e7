#include "qt/thin_lines.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tlm {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kInk = qRgb(200, 0, 0);

QImage White(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(Qt::white);
  return image;
}

bool Inked(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != kWhite;
}

int InkCount(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += Inked(image, x, y);
  return n;
}

// Inked pixels of a that have no inked pixel of b within one pixel.
int StrayPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!Inked(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near = near || Inked(b, x + dx, y + dy);
      n += !near;
    }
  }
  return n;
}

std::vector<QPointF> Sampled(const std::function<QPointF(double)>& f, int n = 500) {
  std::vector<QPointF> p;
  for (int i = 0; i <= n; ++i) p.push_back(f(static_cast<double>(i) / n));
  return p;
}

void Draw(QImage& image, const std::vector<QPointF>& p, std::vector<double> dashes = {}) {
  DrawThinPolyline(image, p.data(), static_cast<int>(p.size()), kInk, dashes);
}

// Runs of inked and blank pixels along row y, from the first inked one.
std::vector<int> Runs(const QImage& image, int y) {
  std::vector<int> runs;
  int x = 0;
  while (x < image.width() && !Inked(image, x, y)) ++x;
  while (x < image.width()) {
    const bool ink = Inked(image, x, y);
    int n = 0;
    while (x < image.width() && Inked(image, x, y) == ink) ++x, ++n;
    runs.push_back(n);
  }
  return runs;
}

// Curves of 501 points, as the diagrams have them, come out as Qt's aliased one-pixel
// pen draws them, to within a pixel either way.
TEST(ThinLines, CurvesLieWhereQtDrawsThem) {
  struct Case {
    std::string name;
    std::function<QPointF(double)> curve;
  } cases[] = {
      {"sine", [](double t) { return QPointF(20 + 900 * t, 150 + 100 * std::sin(12 * t)); }},
      {"falling", [](double t) { return QPointF(20 + 900 * t, 20.37 + 260 * std::exp(-8 * t)); }},
      {"circle",
       [](double t) {
         return QPointF(470 + 130 * std::cos(2 * M_PI * t), 150 + 130 * std::sin(2 * M_PI * t));
       }},
      {"step",
       [](double t) { return QPointF(20.3 + 900 * t, 150.7 + 140 * std::tanh(60 * t - 30)); }},
      {"backwards", [](double t) { return QPointF(930 - 900 * t, 150.5 - 60 * t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<QPointF> p = Sampled(c.curve);
    QImage ours = White(960, 300);
    Draw(ours, p);
    QImage qt = White(960, 300);
    {
      QPainter painter(&qt);
      QPen pen{QColor(kInk)};
      pen.setWidth(1);
      pen.setCapStyle(Qt::RoundCap);
      painter.setPen(pen);
      painter.drawPolyline(p.data(), static_cast<int>(p.size()));
    }
    EXPECT_EQ(StrayPixels(ours, qt), 0);
    EXPECT_EQ(StrayPixels(qt, ours), 0);
    EXPECT_NEAR(InkCount(ours), InkCount(qt), InkCount(qt) / 50.0);
  }
}

TEST(ThinLines, PixelBelowAndRightOfAPointIsLit) {
  QImage image = White(12, 6);
  Draw(image, {{1.6, 2.6}, {8.6, 2.6}});
  EXPECT_EQ(Runs(image, 2), (std::vector<int>{8, 3}));
  EXPECT_TRUE(Inked(image, 1, 2));
  EXPECT_EQ(InkCount(image), 8);
  // A segment of no length draws nothing.
  QImage dot = White(12, 6);
  Draw(dot, {{3, 3}, {3, 3}});
  EXPECT_EQ(InkCount(dot), 0);
}

// The pattern is measured along the line and runs on across the vertices, so a line cut
// into short pieces is dashed exactly like the whole one.
TEST(ThinLines, DashesRunOnAcrossVertices) {
  QImage whole = White(200, 10);
  Draw(whole, {{0, 5}, {199, 5}}, {6, 3});
  const std::vector<int> runs = Runs(whole, 5);
  ASSERT_GE(runs.size(), 40u);
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], i % 2 == 0 ? 6 : 3) << i;

  std::vector<QPointF> pieces;
  for (double x = 0; x < 199; x += 1.7) pieces.push_back({x, 5});
  pieces.push_back({199, 5});
  QImage cut = White(200, 10);
  Draw(cut, pieces, {6, 3});
  EXPECT_EQ(cut, whole);

  // On a diagonal the same lengths take fewer steps: 6 / sqrt 2 and 3 / sqrt 2.
  QImage diagonal = White(200, 200);
  Draw(diagonal, {{0.5, 0.5}, {199.5, 199.5}}, {6, 3});
  int on = 0;
  for (int i = 0; i < 198; ++i) on += Inked(diagonal, i, i);
  EXPECT_NEAR(on, 198 * 2 / 3.0, 4);
}

TEST(ThinLines, UnusablePatternsDrawSolid) {
  for (const std::vector<double>& dashes : {std::vector<double>{},
                                            {6},
                                            {6, 0},
                                            {6, -1},
                                            {6, std::nan("")},
                                            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}) {
    QImage image = White(50, 4);
    Draw(image, {{0, 2}, {49, 2}}, dashes);
    EXPECT_EQ(Runs(image, 2), std::vector<int>{50});
  }
}

// What falls inside a small image is the same as that part of a large one, dashes
// included, however far the line runs outside.
TEST(ThinLines, ClippingChangesNoVisiblePixel) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string name;
    std::vector<QPointF> points;
  } cases[] = {
      {"through", {{-150.3, -40.2}, {130.7, 90.9}, {20.2, 170.4}, {250.5, -80.1}}},
      {"steep", {{40.4, -200.6}, {60.1, 300.3}}},
      {"wanders off",
       Sampled([](double t) { return QPointF(-100 + 300 * t, 50 + 120 * std::sin(9 * t)); })},
  };
  for (const Case& c : cases) {
    for (bool dashed : {false, true}) {
      SCOPED_TRACE(c.name + (dashed ? " dashed" : " solid"));
      const std::vector<double> dashes =
          dashed ? std::vector<double>{5, 2.5} : std::vector<double>{};
      QImage small = White(100, 100);
      Draw(small, c.points, dashes);
      // The same points on an image 400 pixels larger each way, shifted by 200 pixels.
      std::vector<QPointF> shifted;
      for (const QPointF& p : c.points) shifted.push_back(p + QPointF(200, 200));
      QImage large = White(500, 500);
      Draw(large, shifted, dashes);
      EXPECT_EQ(small, large.copy(200, 200, 100, 100));
      EXPECT_GT(InkCount(small), 0);
    }
  }
  // Ends far beyond any int, and points that are not numbers, which interrupt the line.
  QImage image = White(50, 20);
  Draw(image,
       {{-1e300, 5.5}, {1e300, 5.5}, {1e12, -1e12}, {inf, 3}, {std::nan(""), 4}, {2, 15}, {40, 15}},
       {4, 4});
  int row5 = 0;
  for (int x = 0; x < 50; ++x) row5 += Inked(image, x, 5);
  EXPECT_NEAR(row5, 25, 4);
  // Each part after a point that is not a number starts the pattern afresh.
  EXPECT_EQ(Runs(image, 15), (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 4, 4, 12}));
  EXPECT_EQ(InkCount(image), row5 + 20);
}

TEST(ThinLines, OnlyThirtyTwoBitImagesAreWritten) {
  for (QImage::Format format :
       {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage image = White(20, 5, format);
    Draw(image, {{0, 2}, {19, 2}});
    EXPECT_EQ(image.pixel(10, 2), kInk) << format;
  }
  QImage other = White(20, 5, QImage::Format_RGB888);
  Draw(other, {{0, 2}, {19, 2}});
  EXPECT_EQ(InkCount(other), 0);
  QImage none;
  Draw(none, {{0, 2}, {19, 2}});
}

}  // namespace
}  // namespace tlm
