#include "qt/diagram_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/env_guard.h"
#include "env/decimal.h"
#include "env/translate.h"
#include "qt/picture_text.h"

namespace tlm {
namespace {

constexpr TColor kBlue = 0xFF0000;

class DiagramExportTest : public ::testing::Test {
 protected:
  DiagramExportTest() : results(std::make_unique<TResults>()) {
    data.Description = "Test circuit";
    data.SchName = "/tmp/test.nwd";
    data.Date = std::chrono::year(2026) / 2 / 1;
    data.Results = results.get();
    data.Lines.CvFixColors[1] = kBlue;
    const double q = std::exp(std::log(1e4) / TResults::NPkt);
    double f = 10;
    for (int i = 0; i <= TResults::NPkt; ++i, f *= q) {
      results->Freq[i] = f;
      // A ramp from -1 to 3 that leaves the amplitude panel of 0 ... 1 at both ends, and
      // a phase that leaves its panel at the top.
      results->Ampl[0].Data[i] = -1 + 4.0 * i / TResults::NPkt;
      results->Phase[0].Data[i] = -90 + 360.0 * i / TResults::NPkt;
      // An ellipse that leaves the Nyquist panel on the left and on the right.
      results->Real[0].Data[i] = std::cos(i / 40.0) * 1.5;
      results->Imag[0].Data[i] = std::sin(i / 40.0) * 0.5;
    }
    data.Scales.ScAmpl = {false, scLin, 0, 1};
    data.Scales.ScPhase = {false, scLin, -90, 90};
    data.Scales.ScReal = {false, scLin, -1, 1};
    data.Scales.ScImag = {false, scLin, -1, 1};
  }

  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
  std::unique_ptr<TResults> results;
  TDiagramData data;
};

TEST(ExportFormat, ChosenByExtension) {
  struct Case {
    const char* name;
    TExportFormat format;
  } cases[] = {{"a.svg", efSvg},         {"dir.x/B.PDF", efPdf}, {"c.png", efPng},
               {"c.Png", efPng},         {"d.emf", efUnknown},   {"svg", efUnknown},
               {"e.svg.txt", efUnknown}, {"", efUnknown}};
  for (const Case& c : cases) EXPECT_EQ(ExportFormatOf(c.name), c.format) << c.name;
}

TEST(ExportFormat, PlotFieldOfTheDefaultPage) {
  EXPECT_EQ(PlotFieldSize(DefaultPageSize), QSize(1900, 2740));
  EXPECT_EQ(PlotFieldSize(TFPoint{20.0, 28.7}), QSize(1800, 2670));
}

TEST_F(DiagramExportTest, SvgHasThePhysicalSizeOfThePlotField) {
  std::string message;
  ASSERT_TRUE(ExportDiagram(data, DefaultPageSize, Path("d.svg"), 150, message)) << message;
  QFile file(dir.filePath("d.svg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString svg = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(svg.contains(QStringLiteral("width=\"190mm\" height=\"274mm\"")))
      << svg.left(300).toStdString();
  EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 1900 2740\"")));
  EXPECT_TRUE(svg.contains(QStringLiteral(">Amplitude<")));
  EXPECT_TRUE(svg.contains(QStringLiteral("font-family=\"Arial\"")));
}

TEST_F(DiagramExportTest, PdfPageHasThePhysicalSizeOfThePlotField) {
  std::string message;
  data.Kind = dkNyquist;
  ASSERT_TRUE(ExportDiagram(data, DefaultPageSize, Path("d.pdf"), 150, message)) << message;
  QFile file(dir.filePath("d.pdf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  const QRegularExpression box(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
  const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
  ASSERT_TRUE(m.hasMatch());
  // Points of 1/72 inch; the writer rounds the page to whole points.
  EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 190, 0.5);
  EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, 274, 0.5);
}

TEST_F(DiagramExportTest, PngHasThePixelSizeOfItsResolution) {
  struct Case {
    int dpi;
    QSize pixels;
  } cases[] = {{150, {1122, 1618}}, {96, {718, 1036}}, {300, {2244, 3236}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    std::string message;
    const std::string name = Path("d.png");
    ASSERT_TRUE(ExportDiagram(data, DefaultPageSize, name, c.dpi, message)) << message;
    const QImage image(QString::fromStdString(name));
    EXPECT_EQ(image.size(), c.pixels);
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, c.dpi, 0.05);
  }
}

TEST_F(DiagramExportTest, RefusedWithAMessageAndNoFile) {
  struct Case {
    std::string name;
    int dpi;
  } cases[] = {{Path("d.emf"), 150},
               {Path("d.png"), 10},
               {Path("d.png"), 5000},
               {dir.filePath("missing/d.png").toStdString(), 150},
               {dir.filePath("missing/d.svg").toStdString(), 150},
               {dir.filePath("missing/d.pdf").toStdString(), 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    EXPECT_FALSE(ExportDiagram(data, DefaultPageSize, c.name, c.dpi, message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(c.name)));
  }
}

// Printing maps the whole page from the device origin at true size, so the drawing keeps
// the 1 cm margins on the paper. The image has one pixel per millimetre.
TEST_F(DiagramExportTest, PrintKeepsTheMarginsOfThePage) {
  QImage image(210, 294, QImage::Format_RGB32);
  image.setDotsPerMeterX(1000);
  image.setDotsPerMeterY(1000);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintDiagramForPrint(painter, data, DefaultPageSize);
  }
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 240) ink |= QRect(x, y, 1, 1);
  EXPECT_GE(ink.left(), 9);
  EXPECT_LE(ink.left(), 13);  // the title starts at the left edge of the plot field
  EXPECT_GE(ink.top(), 9);
  EXPECT_LE(ink.top(), 13);
  EXPECT_LE(ink.right(), 201);
  EXPECT_GE(ink.right(), 195);  // the right end of the frequency axis and the date
  EXPECT_LE(ink.bottom(), 285);
  EXPECT_GE(ink.bottom(), 280);  // the version line
}

// The numbers and the date of a page in the form of the language in use: English "." and an
// ISO date, German "," and "1.2.2026" as the German pages always showed them; the same in
// every output, since one drawing serves them all.
struct TLanguageForm {
  const char* code;
  char sep;
  QString label, otherLabel, caption;
};

class DiagramLanguageTest : public DiagramExportTest {
 protected:
  ~DiagramLanguageTest() override { SetDecimalSeparator(0); }

  static std::vector<TLanguageForm> Forms() {
    return {{"en", '.', "0.20", "0,20", "test.nwd (2026-02-01)"},
            {"de", ',', "0,20", "0.20", "test.nwd (1.2.2026)"}};
  }
  void Select(const TLanguageForm& form) {
    ASSERT_EQ(SwitchLanguage(form.code), std::string(form.code) == "de");
    SetDecimalSeparator(form.sep);
  }
  QByteArray Svg(const TLanguageForm& form) {
    Select(form);
    return DiagramSvg(data, DefaultPageSize);
  }

  test::EnvGuard env{{"LANGUAGE"}};
};

TEST_F(DiagramLanguageTest, ScreenSvgAndPdfCarryTheLanguagesForm) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  for (const TLanguageForm& form : Forms()) {
    SCOPED_TRACE(form.code);
    Select(form);
    const QStringList screen = test::PaintedTexts(
        [&](QPainter& p) { PaintDiagramOnScreen(p, data, DefaultPageSize, QSize(800, 1100)); });
    EXPECT_TRUE(screen.contains(form.label)) << screen.join(' ').toStdString();
    EXPECT_FALSE(screen.contains(form.otherLabel));
    EXPECT_TRUE(screen.contains(form.caption)) << screen.join(' ').toStdString();

    const QString svg = QString::fromUtf8(DiagramSvg(data, DefaultPageSize));
    EXPECT_TRUE(svg.contains('>' + form.label + '<'));
    EXPECT_FALSE(svg.contains('>' + form.otherLabel + '<'));
    EXPECT_TRUE(svg.contains('>' + form.caption + '<'));

    if (pdftotext.isEmpty()) continue;
    std::string message;
    ASSERT_TRUE(ExportDiagram(data, DefaultPageSize, Path("d.pdf"), 150, message)) << message;
    QProcess p;
    p.start(pdftotext, {dir.filePath("d.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList words =
        QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression("\\s+"));
    EXPECT_TRUE(words.contains(form.label)) << words.join(' ').toStdString();
    EXPECT_FALSE(words.contains(form.otherLabel));
    EXPECT_TRUE(words.contains(form.caption.section(' ', 1))) << words.join(' ').toStdString();
  }
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed; the PDF was not read";
}

// A picture has no text to read: it must look like the SVG of its own language where the
// two languages' pages differ.
TEST_F(DiagramLanguageTest, PngShowsTheLanguagesForm) {
  const std::vector<TLanguageForm> forms = Forms();
  const QByteArray en = Svg(forms[0]), de = Svg(forms[1]);
  for (const TLanguageForm& form : forms) {
    SCOPED_TRACE(form.code);
    Select(form);
    std::string message;
    ASSERT_TRUE(ExportDiagram(data, DefaultPageSize, Path("d.png"), 150, message)) << message;
    const QImage png(dir.filePath("d.png"));
    const bool english = std::string(form.code) == "en";
    EXPECT_GT(test::ShareLike(png, english ? en : de, english ? de : en), 0.8);
  }
}

// In any window shape the title, raised part included, stays inside the image, and its
// glyphs have the shape they have on an undistorted page.
TEST_F(DiagramExportTest, ScreenTitleKeepsItsShapeInsideTheImage) {
  data.Description = "HHHH^HH";
  std::optional<double> aspect;  // ink width over height of the title
  for (const QSize size : {QSize(1400, 500), QSize(1000, 800), QSize(600, 900)}) {
    SCOPED_TRACE(size.width());
    const QImage image = RenderDiagramImage(data, DefaultPageSize, size);
    // The title is the ink of the top 3 % of the image.
    const int band = size.height() * 3 / 100;
    QRect ink;
    for (int y = 0; y < band; ++y)
      for (int x = 0; x < size.width(); ++x)
        if (qGray(image.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.top(), 0);
    const double a = static_cast<double>(ink.width()) / ink.height();
    if (!aspect) aspect = a;
    EXPECT_NEAR(a, *aspect, *aspect * 0.12);
  }
}

// Pixels of the curve colour lie inside the panels only, although the curves run far
// beyond them.
TEST_F(DiagramExportTest, CurvesAreClippedAtThePanelsOnTheScreen) {
  const QSize size(1000, 800);
  // Device position of a logical point of the default page's plot field.
  auto dx = [&](double lx) { return (lx - 100) * size.width() / 1900.0; };
  auto dy = [&](double ly) { return (2840 - ly) * size.height() / 2740.0; };
  struct Panel {
    TDiagramKind kind;
    std::vector<QRectF> rects;
  } panels[] = {{dkBode,
                 {QRectF(QPointF(dx(220), dy(2660)), QPointF(dx(1975), dy(1565))),
                  QRectF(QPointF(dx(220), dy(1395)), QPointF(dx(1975), dy(300)))}},
                {dkNyquist, {QRectF(QPointF(dx(125), dy(2660)), QPointF(dx(1975), dy(180)))}}};
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.kind);
    data.Kind = p.kind;
    const QImage image = RenderDiagramImage(data, DefaultPageSize, size);
    ASSERT_EQ(image.size(), size);
    int inside = 0, outside = 0;
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        if (!(qBlue(c) > 180 && qRed(c) < 100 && qGreen(c) < 100)) continue;
        bool in = false;
        for (const QRectF& r : p.rects) in = in || r.adjusted(-2, -2, 2, 2).contains(x, y);
        (in ? inside : outside)++;
      }
    }
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
}  // namespace tlm
