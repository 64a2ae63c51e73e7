#include "qt/diagram_renderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "env/decimal.h"
#include "qt/diagram_export.h"
#include "qt/family_curves.h"

namespace tlm {
namespace {

// The names of the variable component and of the outputs of FillFamily's curves.
TDiagramFamily Family() {
  TDiagramFamily f;
  f.Component = "R2";
  f.FixedValue = 1e3;
  f.Values = {150, 220, 330, 470, 680, 1.5e3, 2.2e3};
  f.OutNodes = {0, 2, 5, 0, 0};
  return f;
}

// Poles near 1 kHz for the variants of FillFamily's curves, each output with a zero; Shift moves
// them by a few per cent.
std::vector<TVariantTransfer> Transfers(double Shift) {
  std::vector<TVariantTransfer> all;
  for (int v = 0; v <= 7; ++v) {
    const double w = 6283.2 * (1 + 0.05 * v) * Shift;
    TVariantTransfer t{v, true, {{-0.3 * w, w}, {-0.3 * w, -w}, {-2 * w, 0}}, {}};
    for (int o = 1; o <= 2; ++o)
      t.Outputs.push_back({o, o == 1 ? 2 : 5, 1e3, {{-0.5 * w * o, 0}}, {}});
    all.push_back(t);
  }
  return all;
}

// Public, for the changes of a table to reach.
class DiagramRendererTest : public ::testing::Test {
 public:
  DiagramRendererTest() {
    FillFamily(*before, 1.0);
    FillFamily(*after, 1.3);
    FillFamily(*ghost, 0.7);
    FillBand(*band, *before);
    data.Description = "Sallen-^Key l_ow pass";
    data.SchName = "/tmp/sk.nwd";
    data.Date = std::chrono::year(2026) / 12 / 21;
    data.ONodeCount = 2;
    data.VarCount = 7;
    data.Results = before.get();
    data.Scales.ScAmpl = {false, scdB, -60, 10};
    data.Scales.ScPhase = {false, scLin, -200, 20};
    data.Scales.ScReal = {false, scLin, -1, 1.2};
    data.Scales.ScImag = {false, scLin, -1, 0.3};
  }
  ~DiagramRendererTest() override { SetDecimalSeparator(0); }

  // The renderer's picture of the data against the whole page drawn at once.
  void ExpectAsWhole(const char* what) {
    renderer.Render(image, data, DefaultPageSize, size, antialiased);
    const QImage whole = RenderDiagramImage(data, DefaultPageSize, size, antialiased);
    ASSERT_EQ(image.size(), whole.size()) << what;
    EXPECT_TRUE(image == whole) << what;
  }

  std::unique_ptr<TResults> before = std::make_unique<TResults>();
  std::unique_ptr<TResults> after = std::make_unique<TResults>();
  std::unique_ptr<TResults> ghost = std::make_unique<TResults>();
  std::unique_ptr<TToleranceBand> band = std::make_unique<TToleranceBand>();
  std::vector<TVariantTransfer> roots = Transfers(1.0), movedRoots = Transfers(1.02),
                                ghostRoots = Transfers(0.97);
  TDiagramData data;
  TDiagramRenderer renderer;
  QImage image;
  QSize size{640, 900};
  bool antialiased = false;
};

// A turned value with fixed axes: the frame is drawn once, on the second render, and each
// later render puts only the new curves on it, with the pixels of the whole page.
TEST_F(DiagramRendererTest, KeptFrameGivesThePixelsOfTheWholePage) {
  struct Case {
    const char* name;
    TDiagramKind kind;
    bool ghost, band, thick, antialiased;
    TLowerPanel lower;
    int variants;        // 7: enough curves for the panels to be drawn on two threads
    bool marks = false;  // curve labels, legend and shades
  } cases[] = {
      {"Bode, labels and legend", dkBode, true, false, false, false, lpPhase, 7, true},
      {"Bode, labels, antialiased", dkBode, false, true, false, true, lpGroupDelay, 7, true},
      {"Nyquist, labels and legend", dkNyquist, true, false, false, false, lpPhase, 7, true},
      {"Bode", dkBode, false, false, false, false, lpPhase, 2},
      {"Bode, family", dkBode, false, false, false, false, lpPhase, 7},
      {"Bode, ghost and band", dkBode, true, true, false, false, lpPhase, 7},
      {"Bode, widest pens", dkBode, true, false, true, false, lpPhase, 7},
      {"Bode, antialiased", dkBode, true, true, false, true, lpPhase, 7},
      {"Bode, group delay", dkBode, true, false, false, false, lpGroupDelay, 7},
      {"Bode, poles and zeros", dkBode, true, false, false, false, lpPoles, 7},
      {"Bode, poles and zeros, one curve", dkBode, false, false, true, true, lpPoles, 0},
      {"Nyquist", dkNyquist, false, false, false, false, lpPhase, 2},
      {"Nyquist, ghost and band", dkNyquist, true, true, false, false, lpPhase, 7},
      {"Nyquist, widest pens", dkNyquist, true, false, true, false, lpPhase, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer = TDiagramRenderer();
    data.Kind = c.kind;
    data.VarCount = c.variants;
    data.Ghost = c.ghost ? ghost.get() : nullptr;
    data.Band = c.band ? band.get() : nullptr;
    data.Lower = c.lower;
    data.GroupDelay = c.lower == lpGroupDelay ? &after->Phase : nullptr;
    data.ScDelay = {false, scLin, -200, 20};
    data.GhostTransfers = c.lower == lpPoles && c.ghost ? &ghostRoots : nullptr;
    antialiased = c.antialiased;
    // The widest pen reaches furthest out of its panel.
    data.Lines.CvFixWidth = c.thick ? kMaxCurveWidth : 2;
    data.Lines.CvVarWidth = c.thick ? kMaxCurveWidth : 1;
    data.Family = c.marks ? Family() : TDiagramFamily{};
    data.CurveLabels = data.Legend = data.Lines.Shades = c.marks;
    // The roots move with the results, as a turned value moves them.
    for (const TResults* r : {before.get(), after.get(), before.get(), after.get()}) {
      data.Results = r;
      data.Transfers = c.lower != lpPoles ? nullptr : r == before.get() ? &roots : &movedRoots;
      ExpectAsWhole(c.name);
    }
    EXPECT_TRUE(renderer.KeepsFrame());
    EXPECT_EQ(renderer.FrameRenders(), 1);
  }
}

// Anything the frame shows that changes is drawn afresh, also when it changes in place
// behind the same pointer; the next render of the same frame keeps it again.
TEST_F(DiagramRendererTest, ChangedFrameIsDrawnAfresh) {
  data.Ghost = ghost.get();
  data.Band = band.get();
  struct Case {
    const char* name;
    void (*change)(DiagramRendererTest&);
  } cases[] = {
      {"automatic axes", [](DiagramRendererTest& t) { t.data.Scales.ScAmpl.SBeg -= 0.01; }},
      {"title", [](DiagramRendererTest& t) { t.data.Description += "!"; }},
      {"ghost in place", [](DiagramRendererTest& t) { t.ghost->Ampl[0].Data[7] *= 1.5; }},
      {"ghost frequencies", [](DiagramRendererTest& t) { t.ghost->Freq[250] *= 1.01; }},
      {"band in place", [](DiagramRendererTest& t) { t.band->Out[2].PhaseMax[100] += 20; }},
      {"no ghost", [](DiagramRendererTest& t) { t.data.Ghost = nullptr; }},
      {"line colour", [](DiagramRendererTest& t) { t.data.Lines.CvVarColors[1] = 0x00FF00; }},
      {"map of poles and zeros",
       [](DiagramRendererTest& t) {
         t.data.Lower = lpPoles;
         t.data.Transfers = &t.roots;
       }},
      {"map in rad/s", [](DiagramRendererTest& t) { t.data.PoleUnit = puRadPerSecond; }},
      {"map's root far out", [](DiagramRendererTest& t) { t.roots[0].Poles[2].Re *= 10; }},
      {"Nyquist page", [](DiagramRendererTest& t) { t.data.Kind = dkNyquist; }},
      {"size", [](DiagramRendererTest& t) { t.size = QSize(641, 899); }},
      {"odd size", [](DiagramRendererTest& t) { t.size = QSize(333, 1001); }},
      {"curve labels",
       [](DiagramRendererTest& t) {
         t.data.Family = Family();
         t.data.CurveLabels = true;
       }},
      {"no results", [](DiagramRendererTest& t) { t.data.Results = nullptr; }},
      {"date", [](DiagramRendererTest& t) { t.data.Date = std::chrono::year(2027) / 1 / 4; }},
      {"decimal separator",
       [](DiagramRendererTest&) { SetDecimalSeparator(DecimalSeparator() == ',' ? '.' : ','); }},
  };
  // Nothing of what the image held before may show through.
  image = QImage(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  ExpectAsWhole("start");
  ExpectAsWhole("kept");
  ASSERT_TRUE(renderer.KeepsFrame());
  for (const Case& c : cases) {
    c.change(*this);
    ExpectAsWhole(c.name);
    EXPECT_FALSE(renderer.KeepsFrame()) << c.name;
    ExpectAsWhole(c.name);
    EXPECT_TRUE(renderer.KeepsFrame()) << c.name;
  }
}

// Samples never calculated are NaN: equal frames must still be found equal.
std::string Repeated(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A description of any length and script is shortened to the page at about the cost of what
// it shows: the page is the one of its shown start, drawn in a fraction of the time that
// measuring every character even once would take.
TEST_F(DiagramRendererTest, LongDescriptionsCostWhatTheyShow) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t start;  // bytes that surely reach beyond the page
  } cases[] = {
      {"a million letters", std::string(1'000'000, 'x'), 2'000},
      {"letters with marks", Repeated("a\u0301", 500'000), 4'000},
      {"marks on one letter", "a" + Repeated("\u0301", 500'000), 0},
      {"zero-width spaces", Repeated("\u200B", 500'000), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Description = c.text;
    const auto start = std::chrono::steady_clock::now();
    const QImage page = RenderDiagramImage(data, DefaultPageSize, size);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 3.0);
    if (c.start > 0) {
      data.Description = c.text.substr(0, c.start);
      EXPECT_TRUE(page == RenderDiagramImage(data, DefaultPageSize, size));
    }
  }
}

TEST(DiagramFrameKey, MatchesBitForBitAndIgnoresTheResults) {
  auto results = std::make_unique<TResults>();
  auto other = std::make_unique<TResults>();
  auto ghost = std::make_unique<TResults>();
  FillFamily(*results, 1.0);
  FillFamily(*other, 2.0);
  FillFamily(*ghost, 0.5);
  TDiagramData data;
  data.ONodeCount = 2;
  data.VarCount = 2;
  data.Results = results.get();
  data.Ghost = ghost.get();
  const TDiagramFrameKey key(data);
  EXPECT_TRUE(key.Matches(data));
  data.Results = other.get();
  EXPECT_TRUE(key.Matches(data));
  // A curve that is not drawn is no part of the frame.
  ghost->Ampl[CurveIndex(3, 1)].Data[0] = 5;
  EXPECT_TRUE(key.Matches(data));
  ghost->Ampl[CurveIndex(2, 2)].Data[0] = 5;
  EXPECT_FALSE(key.Matches(data));
  EXPECT_FALSE(TDiagramFrameKey().Matches(data));
}

}  // namespace
}  // namespace tlm
