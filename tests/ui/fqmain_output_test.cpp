// The main window's output commands and its settings, through the dialog double.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/inifile.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "ui/dialog_double.h"
#include "ui/fqmain.h"
#include "ui/helpwindow.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// A file that cannot be opened gives the same empty string as an empty file, so a missing output
// fails the caller's content check and is not told apart from one without content.
std::string ReadAll(const std::string& name) {
  QFile file(QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// Each test owns a temporary folder and the settings location `where`. Destroying the window
// writes the settings file, so a test plays a restart with `form.reset()`, `where.ReadName =
// where.IniName` and another `Start()`.
class WindowOutputTest : public ::testing::Test {
 protected:
  // `ReadName` is not set here: a test begins as a first start, without saved settings, until it
  // sets `ReadName` or calls `WriteIni`.
  void SetUp() override {
    SetDecimalSeparator('.');
    ASSERT_TRUE(dir.isValid());
    where.PrgPath = Path("prog/");
    where.PrgName = "tallowmere";
    where.DataPath = Path("");
    where.AppPath = Path("config");
    where.IniName = Path("tallowmere.ini");
  }
  // The window goes first, because its destructor still writes settings; only then are the
  // separator and the language put back, which would otherwise carry over into the next test.
  void TearDown() override {
    form.reset();
    SetDecimalSeparator(0);
    SwitchLanguage("en");
  }
  // Only builds the name and creates nothing, so tests can use it for files and folders that must
  // be missing. `Path("")` is the temporary folder itself with a trailing slash.
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  std::string WriteLowPass(const char* name) const {
    return test::WriteLowPassFile(Path(name), "RC filter");
  }
  // Replaces the whole settings file, including what an earlier window of the same test wrote. The
  // file is closed when this returns, so the text is on disk before the next `Start()` reads it.
  void WriteIni(const std::string& text) {
    QFile file(QString::fromStdString(where.IniName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.c_str());
    where.ReadName = where.IniName;
  }
  // A window with the settings of `where`, shown as at the start.
  void Start(const TStartArguments& args = {}) {
    // The new window is built before the assignment destroys an old one. A test that starts twice
    // must therefore call `form.reset()` first, or the old window's settings would be written too
    // late to be read.
    form = std::make_unique<TMainForm>(where);
    form->FirstShow(args);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // A window without settings, with a low pass loaded and calculated.
  void StartWithLowPass() {
    // Built without a settings location, so `DataPath` is set by hand to the temporary folder. It
    // waits for the window to be active, not just exposed, because the tests that use it send
    // shortcuts.
    form = std::make_unique<TMainForm>();
    form->DataPath = Path("");
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->StartWith(WriteLowPass("lowpass.nwd"));
    ASSERT_TRUE(form->Calculator().Calculated());
  }
  // A PDF printer in place of the installed ones.
  QPrinter& PdfPrinter(const char* file) {
    // The printer list is supplied by the test, so the outcome does not depend on the machine. The
    // output file name sends the job to a file instead of a device. `UpdatePaperSize` comes last,
    // as the window takes its page from the size and margins set before it.
    form->PrintersKnown({QStringLiteral("Office|Laser")}, QStringLiteral("Office|Laser"));
    QPrinter* printer = form->Printer();
    EXPECT_NE(printer, nullptr);
    printer->setOutputFileName(QString::fromStdString(Path(file)));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    form->UpdatePaperSize();
    return *printer;
  }
  // Returns a null string when the tool is not installed, which the caller turns into a skip
  // instead of a failure. The wait for the tool ends after 30 seconds.
  static QString Poppler(const char* tool, const QStringList& args) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->lvParts, key, modifiers);
  }

  // The order of these members matters, since they are destroyed from the last to the first: the
  // window goes while the dialog double is still installed, the double outlives the scope that
  // points to it, and the folder is removed at the end.
  QTemporaryDir dir;
  TSettingsLocation where;
  test::TDialogDouble dialogs;
  TScopedDialogService use{&dialogs};
  std::unique_ptr<TMainForm> form;
};

TEST_F(WindowOutputTest, FirstStartWritesTheDefaultsOnceAtTheEnd) {
  Start();
  EXPECT_EQ(form->windowTitle().toStdString(),
            "Calculation of frequency responses Tallowmere (Vers. 4.1)  [untitled][*]");
  EXPECT_EQ(form->DataPath, where.DataPath);
  // Showing the window must not create the file; it appears only after `form.reset()` below.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(where.IniName)));
  // Sized for the screen, at least the old default where it has room, and centred on it.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect placed = form->geometry();
  // The allowances matter on small screens only. With 1024 x 768 available the window must be at
  // least 750 x 550; with 640 x 480 it need only be 632 x 420.
  EXPECT_GE(placed.width(), std::min(750, area.width() - 8));
  EXPECT_GE(placed.height(), std::min(550, area.height() - 60));
  EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y();
  // `geometry()` leaves out the window frame, so a window centred with its title bar can have its
  // inner area off the middle, mostly downwards.
  EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 4);
  EXPECT_LE(std::abs(placed.center().y() - area.center().y()), 20);
  form.reset();
  TIniFile ini(where.IniName);
  std::string error;
  ASSERT_TRUE(ini.Load(error)) << error;
  EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), placed.left());
  EXPECT_EQ(ini.ReadInteger("Form", "Top", -1), placed.top());
  EXPECT_EQ(ini.ReadInteger("Form", "Width", -1), placed.width());
  EXPECT_EQ(ini.ReadInteger("Form", "State", -1), 0);
  EXPECT_EQ(ini.ReadString("Config", "WorkDir", "?"), where.DataPath);
  // The default "?" tells a key stored empty from one that is missing: `Last` must be in the file,
  // with no value.
  EXPECT_EQ(ini.ReadString("Config", "Last", "?"), "");
}

TEST_F(WindowOutputTest, TheCircuitPlaceAndRecentFilesComeBack) {
  const std::string lowpass = WriteLowPass("lowpass.nwd");
  TStartArguments args;
  args.Circuits = {lowpass};
  Start(args);
  EXPECT_EQ(form->Document().SchName(), lowpass);
  dialogs.folders = {Path("work/")};
  // The folder has to exist, because a saved working folder that is gone is not taken over at the
  // next start.
  QDir().mkpath(QString::fromStdString(Path("work")));
  form->ItemDir->trigger();
  form->setGeometry(110, 120, 600, 560);
  QTabBar* tabs = form->pcDiagram->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  form.reset();

  where.ReadName = where.IniName;
  // No circuit is passed this time, so the one loaded here can only come from the saved settings.
  Start();
  EXPECT_EQ(form->pcDiagram->currentWidget(), form->tsOk) << "the page shown last";
  EXPECT_EQ(form->Document().SchName(), lowpass);
  EXPECT_TRUE(form->Calculator().Calculated());
  EXPECT_EQ(form->DataPath, Path("work/"));
  EXPECT_EQ(form->geometry(), QRect(110, 120, 600, 560));
  EXPECT_EQ(form->Document().FileList().Items(), std::vector<std::string>{lowpass});
  EXPECT_TRUE(dialogs.Texts("error").empty());
  form.reset();

  // A circuit named on the command line, the last of several, wins over the saved one.
  args.Circuits = {Path("gone.nwd"), WriteLowPass("other.nwd")};
  // `gone.nwd` is not on disk, so the empty error list also shows that the earlier name is passed
  // over without a message.
  Start(args);
  EXPECT_EQ(form->Document().SchName(), Path("other.nwd"));
  EXPECT_TRUE(dialogs.Texts("error").empty());
}

// The splitter between diagram and data panel comes back as the user left it; the component
// list of a first start has room for eight rows.
TEST_F(WindowOutputTest, TheSplitterIsRememberedAndTheListHasRoomForEightRows) {
  const std::string lowpass = WriteLowPass("lowpass.nwd");
  TStartArguments args;
  args.Circuits = {lowpass};
  Start(args);
  ASSERT_GT(form->lvParts->topLevelItemCount(), 0);
  EXPECT_GE(form->lvParts->viewport()->height(), 8 * form->lvParts->sizeHintForRow(0));
  // The two sizes given to the splitter add up to what it already has, so Qt need not scale them.
  // With a total of 700 and a minimum hint of 240 the panel gets 300 and the diagram 400. The
  // extra 60 keeps the panel clear of its minimum, where the splitter would stop it.
  const int total = form->spMain->sizes()[0] + form->spMain->sizes()[1];
  const int panel = form->pnlData->minimumSizeHint().width() + 60;
  form->spMain->setSizes({total - panel, panel});
  EXPECT_EQ(form->CurrentSettings().PanelWidth, panel);
  form.reset();
  where.ReadName = where.IniName;
  Start();
  EXPECT_EQ(form->spMain->sizes()[1], panel);
}

// At a scale factor of two the settings hold the screen's own pixels, so that a start at
// another factor opens the window as large (ui.window_place_at_scale_two runs it).
TEST_F(WindowOutputTest, OnAScaledScreenThePlaceIsInTheScreensPixels) {
  if (QGuiApplication::primaryScreen()->devicePixelRatio() < 2)
    GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
  // Screen pixels, twice the window's own units at a factor of two: 200 becomes 100, 1400 x 1200
  // becomes 700 x 600, and the panel's 800 becomes 400.
  WriteIni("[Form]\nLeft=200\nTop=200\nWidth=1400\nHeight=1200\nState=0\nPanel=800\n");
  Start();
  EXPECT_EQ(form->geometry(), QRect(100, 100, 700, 600));
  EXPECT_EQ(form->spMain->sizes()[1], 400);
  form->resize(800, 640);
  form.reset();
  TIniFile ini(where.IniName);
  std::string message;
  ASSERT_TRUE(ini.Load(message)) << message;
  EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), 200);
  EXPECT_EQ(ini.ReadInteger("Form", "Width", -1), 1600);
  EXPECT_EQ(ini.ReadInteger("Form", "Height", -1), 1280);
  // The window grew by 100 units, but the panel is still 400 units or 800 pixels: the added width
  // went to the diagram.
  EXPECT_EQ(ini.ReadInteger("Form", "Panel", -1), 800);
}

TEST_F(WindowOutputTest, WindowStatesAtTheStartAndTheNormalPlaceKeptWhileMaximised) {
  // A saved state of 1 opens as a normal window and is written back as 0; only 2 survives the
  // round trip as it is.
  struct {
    int saved;
    bool maximised;
  } const cases[] = {{0, false}, {1, false}, {2, true}};
  for (const auto& c : cases) {
    WriteIni("[Form]\nLeft=60\nTop=70\nWidth=640\nHeight=520\nState=" + std::to_string(c.saved) +
             "\n");
    Start();
    EXPECT_EQ(form->isMaximized(), c.maximised) << c.saved;
    EXPECT_FALSE(form->isMinimized()) << c.saved;
    form.reset();
    TIniFile ini(where.IniName);
    std::string error;
    ASSERT_TRUE(ini.Load(error)) << error;
    EXPECT_EQ(ini.ReadInteger("Form", "State", -1), c.maximised ? 2 : 0) << c.saved;
    // These hold for the maximised case too: what is saved is the place the window returns to, not
    // the screen it fills.
    EXPECT_EQ(ini.ReadInteger("Form", "Width", -1), 640) << c.saved;
    EXPECT_EQ(ini.ReadInteger("Form", "Height", -1), 520) << c.saved;
    EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), 60) << c.saved;
  }
}

TEST_F(WindowOutputTest, ADeletedLastCircuitIsReportedAndDroppedAndAGoneFolderForgotten) {
  const std::string kept = WriteLowPass("kept.nwd");
  const std::string gone = Path("gone.nwd");
  // The missing circuit is named twice, as the last one and in the list, yet only one error may be
  // shown.
  WriteIni("[Config]\nWorkDir=" + Path("gone-folder") + "\nLast=" + gone +
           "\n[Files]\nHistory0=" + gone + "\nHistory1=" + kept + "\n");
  Start();
  EXPECT_NE(form->DataPath, Path("gone-folder"));
  ASSERT_EQ(dialogs.Texts("error").size(), 1u);
  EXPECT_EQ(dialogs.Texts("error")[0], "File \"" + gone + "\" not found!");
  EXPECT_EQ(form->Document().SchName(), "");
  EXPECT_EQ(form->Document().FileList().Items(), std::vector<std::string>{kept});
  form.reset();
  TIniFile ini(where.IniName);
  std::string error;
  ASSERT_TRUE(ini.Load(error)) << error;
  EXPECT_EQ(ini.ReadString("Config", "Last", "?"), "");
  // Dropping the missing file moves `kept` up from `History1` to `History0`, and the old second
  // entry must not stay behind in the file.
  EXPECT_EQ(ini.ReadString("Files", "History0", "?"), kept);
  EXPECT_EQ(ini.ReadString("Files", "History1", "?"), "?");
}

TEST_F(WindowOutputTest, NoPrinterDisablesPrintingAndKeepsTheSavedName) {
  StartWithLowPass();
  form->PrtName = "Away";
  form->PrintersKnown({}, {});
  EXPECT_EQ(form->StatusText->text(), QStringLiteral(" No printer installed"));
  EXPECT_FALSE(form->ItemPrint->isEnabled());
  EXPECT_FALSE(form->btnPrint->isEnabled());
  // The shortcut belongs to a disabled command, so not even the question whether to print may
  // appear.
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(form->PrtName, "Away");
}

TEST_F(WindowOutputTest, PrintAsksAndPrintsOnePortraitPageNamedAfterTheCircuit) {
  StartWithLowPass();
  QPrinter& printer = PdfPrinter("job.pdf");
  EXPECT_EQ(form->StatusText->text(), QStringLiteral(" Printer: Office|Laser"));
  EXPECT_TRUE(form->ItemPrint->isEnabled());
  // Landscape chosen in the setup: the job is still portrait.
  printer.setPageOrientation(QPageLayout::Landscape);

  // With no answer queued in `confirms` the double says No; the `true` queued below serves the
  // second attempt.
  Key(Qt::Key_P, Qt::ControlModifier);  // No: nothing printed
  ASSERT_EQ(dialogs.Texts("confirm").size(), 1u);
  EXPECT_EQ(dialogs.Texts("confirm")[0], "Start printing on Office|Laser?");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("job.pdf"))));

  dialogs.confirms = {true};
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.Texts("error").empty());
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  ASSERT_TRUE(ReadAll(Path("job.pdf")).starts_with("%PDF"));
  const QString info = Poppler("pdfinfo", {QString::fromStdString(Path("job.pdf"))});
  // The checks above need no outside tool and still count when the rest is skipped here.
  if (info.isNull()) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_TRUE(info.contains(QStringLiteral("Title:           Tallowmere: RC filter")))
      << info.toStdString();
  // A4 in points: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 = 841.89, which may be printed as
  // 841.89 or rounded to 842. A landscape page would have the two the other way round.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +595[.0-9]* x 84[12]"))))
      << info.toStdString();
}

TEST_F(WindowOutputTest, AFailedPrintIsReported) {
  StartWithLowPass();
  // The folder does not exist, so the job fails only once it is started, after the question has
  // been answered with Yes.
  PdfPrinter("no-such-folder/job.pdf");
  dialogs.confirms = {true};
  form->ItemPrint->trigger();
  ASSERT_EQ(dialogs.Texts("error").size(), 1u);
  EXPECT_NE(dialogs.Texts("error")[0].find("failed"), std::string::npos);
}

TEST_F(WindowOutputTest, ExportProposesTheCircuitAndWritesThePlotFieldOfThePage) {
  StartWithLowPass();
  // The chosen name has no suffix; the file is looked for below as `lowpass.svg`, so the export
  // has to add it.
  dialogs.files = {Path("lowpass")};
  // From a field too (the desktop binds Ctrl+E in fields to the end of the line).
  QTest::keyClick(form->edDescription, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  const TFileDialogRequest& request = dialogs.fileRequests[0];
  EXPECT_EQ(request.folder, form->DataPath);
  EXPECT_EQ(request.name, "lowpass");
  EXPECT_FALSE(request.confirmOverwrite);
  ASSERT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filters[0], "SVG picture (*.svg)");
  // The default page: 190 mm x 274 mm.
  EXPECT_NE(ReadAll(Path("lowpass.svg")).find("width=\"190mm\" height=\"274mm\""),
            std::string::npos);

  // The page follows the printer's printable area (A4 less 5 mm, less the 1 cm margins).
  PdfPrinter("unused.pdf");
  dialogs.files = {Path("a4.svg")};
  form->ItemExport->trigger();
  // Width: 210 - 2 * 5 - 2 * 10 = 180 mm. Height: 297 - 2 * 5 - 2 * 10 = 267 mm.
  EXPECT_NE(ReadAll(Path("a4.svg")).find("width=\"180mm\" height=\"267mm\""), std::string::npos);

  dialogs.files = {Path("no-such-folder/x.svg")};
  form->ItemExport->trigger();
  EXPECT_EQ(dialogs.Texts("error").size(), 1u);
  // The size is tested again because a failed `EXPECT_EQ` does not end the test, and indexing an
  // empty list would crash it.
  EXPECT_TRUE(dialogs.Texts("error").size() == 1 &&
              dialogs.Texts("error")[0].find("no-such-folder/x.svg") != std::string::npos);
}

TEST_F(WindowOutputTest, CopyOffersSvgAndAnImageAndOnlyTheFrameBeforeACalculation) {
  StartWithLowPass();
  form->lvParts->setFocus();
  Key(Qt::Key_C, Qt::ControlModifier);
  const QMimeData* held = QApplication::clipboard()->mimeData();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->hasFormat(QStringLiteral("image/svg+xml")));
  EXPECT_TRUE(held->hasImage());
  // Kept as a copy, since the next Ctrl+C replaces the clipboard's contents and `held` must not be
  // used after that.
  const QByteArray curves = held->data(QStringLiteral("image/svg+xml"));

  // A changed circuit has no valid results: the frame only, not the old curves.
  form->Document().Change("Edit R1", chCircuit, [](TCircuitData& data) {
    data.Circuit.Parts[1].Value = 2e3;
    return true;
  });
  ASSERT_FALSE(form->Calculator().Calculated());
  Key(Qt::Key_C, Qt::ControlModifier);
  const QByteArray frame = QApplication::clipboard()->mimeData()->data("image/svg+xml");
  // The frame consists of polylines as well, so the curves' absence shows as a smaller count, not
  // as zero.
  EXPECT_GT(frame.count("<polyline"), 0);
  EXPECT_LT(frame.count("<polyline"), curves.count("<polyline"));
}

TEST_F(WindowOutputTest, InformationBoxAndTheHelpOfTheChosenLanguage) {
  StartWithLowPass();
  form->ItemInfo->trigger();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "info");
  EXPECT_EQ(dialogs.shown[0].title, "Information");
  EXPECT_TRUE(QString::fromStdString(dialogs.shown[0].text)
                  .contains(QRegularExpression(
                      QStringLiteral("^Tallowmere \\(Vers\\. 4\\.1\\) - .+\r?\nCopyright "))))
      << dialogs.shown[0].text;

  for (const char* language : {"en", "de"}) {
    SwitchLanguage(language, TALLOWMERE_BIN_DIR "/locale");
    Key(Qt::Key_F1);
    // The help window is a child of the main window. In the second round the one found must carry
    // the German title, so a window left from the English round has to follow the language.
    auto* help = form->findChild<THelpWindow*>();
    ASSERT_NE(help, nullptr) << language;
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Browser()->document()->metaInformation(QTextDocument::DocumentTitle),
              std::string(language) == "de" ? QStringLiteral("Hilfe zu Tallowmere")
                                            : QStringLiteral("Tallowmere help"));
  }
  EXPECT_TRUE(dialogs.Texts("error").empty());
  // The help window closes with the main window.
  form->close();
  // Closing only hides the main window, which `form` still owns, so the help window can still be
  // found and asked.
  EXPECT_FALSE(form->findChild<THelpWindow*>()->isVisible());
}

}  // namespace
}  // namespace tlm
