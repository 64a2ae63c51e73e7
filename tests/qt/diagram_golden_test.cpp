// Pages drawn as they were before the curve labels, the legend and the shades of the family
// existed: with those choices off, every page keeps its pixels. The reference pictures live
// in tests/data/renders; TALLOWMERE_UPDATE_RENDERS=1 writes them anew from the code under
// test (only where a change of the page is meant, and after looking at the pictures).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "analysis/group_delay.h"
#include "env/decimal.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "qt/diagram_export.h"
#include "qt/family_curves.h"

namespace tlm {
namespace {

class TQuietReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind, const std::string&) override {}
};

// An example circuit calculated as the window does after loading it.
struct TCalculated {
  TCircuitData Loaded;
  std::unique_ptr<TResults> Results = std::make_unique<TResults>();
  std::unique_ptr<TDataMatrix> Delay;
};

std::unique_ptr<TCalculated> CalculateExample(const std::string& name) {
  auto c = std::make_unique<TCalculated>();
  std::string message;
  const std::string path = std::string(TALLOWMERE_SOURCE_DIR) + "/examples/" + name;
  if (!LoadCircuit(path, c->Loaded, message)) {
    ADD_FAILURE() << message;
    return c;
  }
  TQuietReporter reporter;
  EXPECT_TRUE(Calculate(c->Loaded.Circuit, c->Loaded.Scales, *c->Results, reporter)) << name;
  return c;
}

TDiagramData PageOf(const TCalculated& c, TDiagramKind kind, const std::string& name) {
  TDiagramData d;
  d.Description = c.Loaded.Circuit.Description;
  d.SchName = "/examples/" + name;
  d.Date = std::chrono::year(2026) / 2 / 1;
  d.Kind = kind;
  d.Scales = c.Loaded.Scales;
  d.ONodeCount = c.Loaded.Circuit.ONodeCount;
  d.VarCount = c.Loaded.Circuit.VarCount;
  d.Results = c.Results.get();
  d.Lines = c.Loaded.Lines;
  return d;
}

class DiagramGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator(',');
    SwitchLanguage("en");
  }
  void TearDown() override {
    SetDecimalSeparator(0);
    SwitchLanguage("en");
  }

  // The exported picture and the screen's image of the page against the reference pictures.
  void ExpectAsBefore(const TDiagramData& data, const std::string& name) {
    Compare(DiagramPng(data, DefaultPageSize, 100), name + "-export.png");
    Compare(RenderDiagramImage(data, DefaultPageSize, QSize(420, 600)), name + "-screen.png");
  }

 private:
  static void Compare(const QImage& drawn, const std::string& file) {
    const QString path =
        QString::fromStdString(std::string(TALLOWMERE_SOURCE_DIR) + "/tests/data/renders/" + file);
    const QImage image = drawn.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("TALLOWMERE_UPDATE_RENDERS") == 1) {
      QDir().mkpath(QFileInfo(path).path());
      ASSERT_TRUE(image.save(path)) << file;
      return;
    }
    const QImage before = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(before.isNull()) << file << " is missing";
    ASSERT_EQ(image.size(), before.size()) << file;
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != before.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << file << ": pixels that differ from the reference picture";
  }
};

TEST_F(DiagramGoldenTest, ExamplesKeepTheirPages) {
  struct Case {
    const char* file;
    TDiagramKind kind;
    const char* name;
  } cases[] = {
      {"variable-resistor.nwd", dkBode, "variable-resistor-bode"},
      {"variable-resistor.nwd", dkNyquist, "variable-resistor-nyquist"},
      {"twin-t-notch.nwd", dkBode, "twin-t-notch-bode"},
  };
  for (const Case& c : cases) {
    const auto calc = CalculateExample(c.file);
    ExpectAsBefore(PageOf(*calc, c.kind, c.file), c.name);
  }
}

TEST_F(DiagramGoldenTest, GroupDelayPageKeepsItsPixels) {
  const auto calc = CalculateExample("sallen-key-lowpass.nwd");
  TDiagramData d = PageOf(*calc, dkBode, "sallen-key-lowpass.nwd");
  TDataMatrix delay;
  ASSERT_TRUE(CalculateGroupDelay(calc->Loaded.Circuit, *calc->Results, {}, delay));
  GroupDelayRange(d.ScDelay, delay, d.VarCount, d.ONodeCount);
  d.Lower = lpGroupDelay;
  d.GroupDelay = &delay;
  ExpectAsBefore(d, "sallen-key-delay");
}

// A family with its band, the ghost of an earlier value and a gap, in German.
TEST_F(DiagramGoldenTest, FamilyWithBandAndGhostKeepsItsPixels) {
  SwitchLanguage("de");
  auto now = std::make_unique<TResults>();
  auto ghost = std::make_unique<TResults>();
  auto band = std::make_unique<TToleranceBand>();
  FillFamily(*now, 1.0);
  FillFamily(*ghost, 0.7);
  FillBand(*band, *now);
  TDiagramData d;
  d.Description = "Sallen-^Key l_ow pass";
  d.SchName = "/tmp/family_of_seven.nwd";
  d.Date = std::chrono::year(2026) / 12 / 21;
  d.ONodeCount = 2;
  d.VarCount = 7;
  d.Results = now.get();
  d.Ghost = ghost.get();
  d.Band = band.get();
  d.Scales.ScAmpl = {false, scdB, -60, 10};
  d.Scales.ScPhase = {false, scLin, -200, 20};
  d.Scales.ScReal = {false, scLin, -1, 1.2};
  d.Scales.ScImag = {false, scLin, -1, 0.3};
  ExpectAsBefore(d, "family-bode");
  d.Kind = dkNyquist;
  ExpectAsBefore(d, "family-nyquist");
}

}  // namespace
}  // namespace tlm
