/*
 * Checks how a diagram leaves the program: as a printed page, an exported picture or clipboard
 * data, and how printers are listed and named. The fixture computes a curve, hands it over by
 * pointer in a TDiagramData and owns a temporary folder; the tests call the output functions and
 * read the result back from the PDF, the SVG text, the bitmap or the folder. Hooks answer the
 * message boxes and the save dialog, so they have to be in place before the call that opens one.
 * The printer list needs no diagram and is tested without the fixture, through its signal.
 */
#include "ui/diagram_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "core/env_guard.h"
#include "env/decimal.h"
#include "env/translate.h"
#include "qt/diagram_export.h"
#include "qt/picture_text.h"
#include "ui/modal_driver.h"
#include "ui/msgdialogs.h"

namespace tlm {
namespace {

// A computed low pass, so that stale curves would show.
class DiagramOutputTest : public ::testing::Test {
 protected:
  DiagramOutputTest() : results(std::make_unique<TResults>()) {
    data.Description = "RC filter";
    data.SchName = "/data/lowpass.nwd";
    data.Date = std::chrono::year(2026) / 2 / 1;
    // A plain pointer to what the fixture's unique_ptr owns. The member results is declared before
    // data and so outlives it.
    data.Results = results.get();
    double f = 10;
    // NPkt multiplications by q make a factor of 1e4, so the frequencies run from 10 to about
    // 100000 in equal ratios. The loop includes the index NPkt and fills NPkt + 1 points.
    const double q = std::pow(1e4, 1.0 / TResults::NPkt);
    for (int i = 0; i <= TResults::NPkt; ++i, f *= q) {
      results->Freq[i] = f;
      // The corner lies at 1000: there the amplitude is 1 / hypot(1, 1) = 0.707 and the phase -45
      // degrees.
      results->Ampl[0].Data[i] = 1 / std::hypot(1, f / 1000);
      results->Phase[0].Data[i] = -std::atan(f / 1000) * 180 / M_PI;
    }
    // Fixed linear limits that hold the whole curve: its amplitude stays between 0 and 1, its
    // phase between -90 and 0 degrees.
    data.Scales.ScAmpl = {false, scLin, 0, 1};
    data.Scales.ScPhase = {false, scLin, -90, 0};
  }

  QString Path(const char* name) const { return dir.filePath(name); }

  // The output of a poppler tool, or a null string when it is not installed.
  static QString Poppler(const char* tool, const QStringList& args) {
    // Null tells the caller that the tool is missing, so that it can skip its checks instead of
    // failing them.
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  QTemporaryDir dir;
  std::unique_ptr<TResults> results;
  TDiagramData data;
};

TEST_F(DiagramOutputTest, PrintsOnePortraitPageNamedAfterTheCircuit) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Path("job.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  // The user chose landscape in the setup: the page size stays portrait, and so does the job.
  printer.setPageOrientation(QPageLayout::Landscape);
  // A4 is 210 x 297 mm; less 5 mm on each side that leaves 200 x 287 mm, in centimetres 20.0 x
  // 28.7. X stays the short side in spite of the landscape setting.
  const TFPoint page = UpdatePaperSize(&printer);
  EXPECT_NEAR(page.X, 20.0, 1e-6);
  EXPECT_NEAR(page.Y, 28.7, 1e-6);

  std::string message;
  ASSERT_TRUE(PrintDiagram(printer, data, page, message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(printer.docName(), QStringLiteral("Tallowmere: RC filter"));
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  QFile pdf(Path("job.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

  const QString info = Poppler("pdfinfo", {Path("job.pdf")});
  // The checks above need no tool and have run by now; the skip leaves out only the rest of this
  // test.
  if (info.isNull()) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_TRUE(info.contains(QStringLiteral("Title:           Tallowmere: RC filter")))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
  // A4 in points: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 = 841.89, which may be printed
  // rounded to 842.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +595[.0-9]* x 84[12]"))))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Page rot:        0"))) << info.toStdString();
  // The page is drawn at true size from the printable area: the title line is on it.
  const QString text = Poppler("pdftotext", {Path("job.pdf"), QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Tallowmere (Vers. 4.1)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("RC filter"))) << text.toStdString();

  // True size from the printable area's corner: the title starts at the page's 1 cm margin
  // inside the printer's 5 mm, the version text 2 mm further in.
  const QString boxes = Poppler("pdftotext", {QStringLiteral("-bbox"), Path("job.pdf"), "-"});
  // Left edge of the first box holding exactly this word, turned from points into millimetres:
  // 42.52 * 25.4 / 72 = 15.0. A word that is not found gives -1, which fails the comparisons
  // below.
  const auto xMin = [&](const QString& word) {
    const QRegularExpression re("xMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(word) +
                                "<");
    const QRegularExpressionMatch m = re.match(boxes);
    return m.hasMatch() ? m.captured(1).toDouble() * 25.4 / 72 : -1.0;
  };
  EXPECT_NEAR(xMin(QStringLiteral("RC")), 15.0, 0.4) << boxes.toStdString();
  EXPECT_NEAR(xMin(QStringLiteral("Tallowmere")), 17.0, 0.4) << boxes.toStdString();
}

TEST_F(DiagramOutputTest, PaperSizeInPortraitOrder) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  // Here the paper itself is wider than high, with no orientation set. ExactMatch keeps Qt from
  // taking it for an A4 sheet turned round, so the swap to 20.0 x 28.7 has to come from
  // UpdatePaperSize.
  printer.setPageSize(
      QPageSize(QSizeF(297, 210), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  const TFPoint page = UpdatePaperSize(&printer);
  EXPECT_NEAR(page.X, 20.0, 1e-6);
  EXPECT_NEAR(page.Y, 28.7, 1e-6);
  // Without a printer there is still a usable page size, so callers need no null check of their
  // own.
  const TFPoint none = UpdatePaperSize(nullptr);
  EXPECT_DOUBLE_EQ(none.X, 21.0);
  EXPECT_DOUBLE_EQ(none.Y, 29.48);
}

TEST_F(DiagramOutputTest, NoPrinterInstalledKeepsTheSavedName) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  // Set to something other than the default, so that a reset of the printer's layout would show.
  printer.setPageOrientation(QPageLayout::Landscape);
  EXPECT_EQ(SelectPrinter(printer, {}, QString(), "Office|2"), "Office|2");
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(DiagramOutputTest, PrinterStatusAndTheQuestionKeepTheWholeName) {
  const TPrinterStatus none = ShowPrinterStatus(false, "Lab");
  EXPECT_EQ(none.Text, " No printer installed");
  EXPECT_FALSE(none.CanPrint);
  // The bar is part of the name here, not a separator: nothing after it may be cut off.
  const TPrinterStatus lab = ShowPrinterStatus(true, "Office | 2nd floor");
  EXPECT_EQ(lab.Text, " Printer: Office | 2nd floor");
  EXPECT_TRUE(lab.CanPrint);

  std::vector<TMessageBoxRequest> shown;
  // Stands in for the user and keeps each request; mrYes is what makes ConfirmDialog return true.
  TScopedMessageBoxHook hook([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    return mrYes;
  });
  EXPECT_TRUE(ConfirmDialog("Tallowmere", PrintQuestion("Office | 2nd floor")));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Tallowmere");
  EXPECT_EQ(shown[0].text, "Start printing on Office | 2nd floor?");
}

TEST_F(DiagramOutputTest, ExportNamesAndFormats) {
  // Folder and extension of the circuit file are dropped and its base name goes into the given
  // folder. Without a circuit name only the folder with its slash is left.
  EXPECT_EQ(ProposedExportName("/data", "/elsewhere/lowpass.nwd"), "/data/lowpass");
  EXPECT_EQ(ProposedExportName("/data", ""), "/data/");
  const QStringList filters = ExportFilters();
  ASSERT_EQ(filters.size(), 3);
  EXPECT_TRUE(filters[0].startsWith(QStringLiteral("SVG")));
  struct {
    const char* chosen;
    int filter;
    const char* written;
  } cases[] = {
      {"/d/a", 0, "/d/a.svg"},     {"/d/a", 1, "/d/a.pdf"},     {"/d/a", 2, "/d/a.png"},
      {"/d/a.PNG", 0, "/d/a.PNG"}, {"/d/a.pdf", 2, "/d/a.pdf"}, {"/d/a.emf", 1, "/d/a.emf.pdf"},
      {"/d/a", -1, "/d/a.svg"},
  };
  // A known extension wins over the filter, in either case of letters; an unknown one such as .emf
  // counts as part of the name and gets the filter's extension added. The index -1 stands for an
  // empty filter, which means SVG.
  for (const auto& c : cases)
    EXPECT_EQ(ExportFileName(c.chosen, c.filter < 0 ? QString() : filters[c.filter]), c.written)
        << c.chosen << " " << c.filter;
}

TEST_F(DiagramOutputTest, AFailedExportIsReportedInAnErrorBox) {
  std::vector<TMessageBoxRequest> shown;
  TScopedMessageBoxHook hook([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    return mrOk;
  });
  // The folder "missing" is never created, so the file cannot be opened for writing. The bar in
  // the name checks that the message carries the path uncut.
  const std::string missing = Path("missing/a|b.svg").toStdString();
  EXPECT_FALSE(ExportDiagramReported(data, DefaultPageSize, missing));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, mtError);
  EXPECT_EQ(shown[0].title, "Tallowmere");
  EXPECT_NE(shown[0].text.find(missing), std::string::npos) << shown[0].text;

  EXPECT_TRUE(ExportDiagramReported(data, DefaultPageSize, Path("a.pdf").toStdString()));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(QFile::exists(Path("a.pdf")));
}

// The save dialog as the user sees it: the circuit's name proposed in the working folder, the
// picture kind chosen by the filter.
TEST_F(DiagramOutputTest, ExportDialogProposesTheCircuitInTheWorkingFolder) {
  const std::string folder = dir.path().toStdString();
  struct {
    int filter;  // -1: cancel
    const char* written;
  } cases[] = {{0, "lowpass.svg"}, {2, "lowpass.png"}, {-1, nullptr}};
  for (const auto& c : cases) {
    QString proposed, title;
    // Registered before the export call, which does not return until the dialog is closed. An
    // ASSERT in here leaves only this lambda, so the checks after the call run all the same.
    test::WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      proposed = dialog->selectedFiles().value(0);
      // The object name of the input line in Qt's own file dialog; a native dialog has no such
      // child.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      if (c.filter < 0) {
        QTest::keyClick(name, Qt::Key_Escape);
        return;
      }
      dialog->selectNameFilter(ExportFilters()[c.filter]);
      QTest::keyClick(name, Qt::Key_Return);
    });
    const bool written =
        ExportDiagramInteractive(nullptr, data, DefaultPageSize, folder, "/elsewhere/lowpass.nwd");
    EXPECT_EQ(title, ExportDialogTitle());
    // The proposal has no extension yet; the chosen filter adds it on saving.
    EXPECT_EQ(proposed, dir.filePath(QStringLiteral("lowpass")));
    EXPECT_EQ(written, c.written != nullptr);
    if (c.written) {
      EXPECT_TRUE(QFile::exists(dir.filePath(c.written))) << c.written;
    }
  }
  // One file for each of the two accepted dialogs; the cancelled one left nothing behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(DiagramOutputTest, ClipboardHoldsSvgAndAnImageOfThePlotField) {
  std::unique_ptr<QMimeData> mime = DiagramMimeData(data, DefaultPageSize);
  ASSERT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
  const QString svg = QString::fromUtf8(mime->data(QStringLiteral("image/svg+xml")));
  EXPECT_TRUE(svg.contains(QStringLiteral("width=\"190mm\" height=\"274mm\"")))
      << svg.left(300).toStdString();
  ASSERT_TRUE(mime->hasImage());
  // 190 / 25.4 * 150 = 1122.05 and 274 / 25.4 * 150 = 1618.11, cut to whole pixels.
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  // 190 mm x 274 mm at 150 dpi.
  EXPECT_EQ(image.size(), QSize(1122, 1618));

  QClipboard* clipboard = QGuiApplication::clipboard();
  CopyDiagramToClipboard(*clipboard, data, DefaultPageSize);
  // Owned by the clipboard and not to be deleted here; it is valid until the contents change.
  const QMimeData* held = clipboard->mimeData();
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->hasFormat(QStringLiteral("image/svg+xml")));
  EXPECT_TRUE(held->hasImage());
}

// English "." and an ISO date, German "," and "1.2.2026", in both pictures of the clipboard.
TEST_F(DiagramOutputTest, ClipboardCarriesTheLanguagesForm) {
  test::EnvGuard env({"LANGUAGE"});
  // The separator outlives the test, so a destructor puts it back, even when an ASSERT returns
  // early.
  struct ResetSeparator {
    ~ResetSeparator() { SetDecimalSeparator(0); }
  } reset;
  struct Form {
    const char* code;
    char sep;
    const char *label, *caption;
  } forms[] = {{"en", '.', ">0.20<", ">lowpass.nwd (2026-02-01)<"},
               {"de", ',', ">0,20<", ">lowpass.nwd (1.2.2026)<"}};
  QByteArray svgs[2];
  QImage images[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(forms[i].code);
    SwitchLanguage(forms[i].code);
    SetDecimalSeparator(forms[i].sep);
    CopyDiagramToClipboard(*QGuiApplication::clipboard(), data, DefaultPageSize);
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    // Copied out, since the next round replaces the clipboard's contents and held with them.
    svgs[i] = held->data(QStringLiteral("image/svg+xml"));
    images[i] = qvariant_cast<QImage>(held->imageData());
    EXPECT_TRUE(svgs[i].contains(forms[i].label));
    EXPECT_TRUE(svgs[i].contains(forms[i].caption));
    EXPECT_FALSE(svgs[i].contains(forms[1 - i].label));
  }
  // The bitmap has no text to search, so it is compared with the SVG of its own language and that
  // of the other. This needs both rounds done, hence a second loop.
  for (int i = 0; i < 2; ++i)
    EXPECT_GT(test::ShareLike(images[i], svgs[i], svgs[1 - i]), 0.8) << forms[i].code;
}

TEST_F(DiagramOutputTest, OnlyTheFrameWhileNothingValidIsCalculated) {
  TDiagramData frame = data;
  frame.Results = nullptr;
  // Results that are no longer valid must give the same bytes as no results at all; the last check
  // makes sure that valid ones do draw something more.
  const QByteArray stale = DiagramSvg(DrawableData(data, false), DefaultPageSize);
  EXPECT_EQ(stale, DiagramSvg(frame, DefaultPageSize));
  EXPECT_NE(stale, DiagramSvg(DrawableData(data, true), DefaultPageSize));
}

TEST(PrinterDirectory, ListsThePrintersInTheBackground) {
  TPrinterDirectory printers;
  // The spy has to be connected before Refresh, or it could miss the signal.
  QSignalSpy ready(&printers, &TPrinterDirectory::Ready);
  EXPECT_FALSE(printers.IsReady());
  printers.Refresh();
  ASSERT_TRUE(ready.wait(20000));
  EXPECT_TRUE(printers.IsReady());
  // Asked again, the directory answers again.
  printers.Refresh();
  // QSignalSpy::wait counts only signals that arrive while it waits. The second answer therefore
  // has to come through the event loop as well, not from within Refresh.
  EXPECT_TRUE(ready.wait(20000));
  EXPECT_EQ(ready.count(), 2);
}

}  // namespace
}  // namespace tlm
