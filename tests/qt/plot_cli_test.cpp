// The plot command of tallowmere-cli, run as a separate process without a display.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Each test works on a small circuit file in its own temporary folder, starts the program on it
// and judges the run by exit code, error text and the files left behind. SetUp writes the circuit
// that In() names, Out() gives paths beside it, and Run stores the standard error text in errors,
// so a check of errors refers to the latest finished run.
const char* const kCircuit =
    "[Global]\n"
    "Description=RC low pass\n"
    "PartCount=2\n"
    "InputNode=1\n"
    "OutputNode=2\n"
    "\n"
    "[Part01]\nType=0\nNumber=1\nNodeP=1\nNodeN=2\nNodeO=0\nValue=1.0000E3\n\n"
    "[Part02]\nType=2\nNumber=1\nNodeP=2\nNodeN=0\nNodeO=0\nValue=100.00E-9\n\n";

class PlotCommand : public ::testing::Test {
 protected:
  // Skips the test when the program is absent. The file object is closed on leaving this method,
  // which flushes the circuit to disk before a child process reads it.
  void SetUp() override {
    cli = QStringLiteral(TALLOWMERE_BIN_DIR "/tallowmere-cli");
    if (!QFileInfo::exists(cli)) GTEST_SKIP() << "tallowmere-cli not built";
    QFile file(dir.filePath("lowpass.nwd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kCircuit);
  }

  // Gives -1 for a failed start, a crash or a run beyond 60 seconds, which matches no exit code
  // expected here.
  int Run(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the command chooses offscreen itself
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(cli, QStringList{QStringLiteral("plot")} + args);
    if (!process.waitForFinished(60000)) return -1;
    errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  QString In() const { return dir.filePath("lowpass.nwd"); }
  QString Out(const char* name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  QString cli;
  QString errors;
};

TEST_F(PlotCommand, WritesEachFormat) {
  EXPECT_EQ(Run({In(), "-o", Out("b.svg")}), 0) << errors.toStdString();
  EXPECT_GT(QFileInfo(Out("b.svg")).size(), 1000);
  EXPECT_EQ(Run({In(), "--nyquist", "-o", Out("n.pdf")}), 0) << errors.toStdString();
  EXPECT_GT(QFileInfo(Out("n.pdf")).size(), 1000);
  // The 190 x 274 mm plot field at 100 dpi: 190 / 25.4 * 100 = 748.03 and 274 / 25.4 * 100 =
  // 1078.7, rounded to 748 x 1079.
  EXPECT_EQ(Run({In(), "-o", Out("b.png"), "--dpi", "100"}), 0) << errors.toStdString();
  EXPECT_EQ(QImage(Out("b.png")).size(), QSize(748, 1079));
  // Without --dpi the size is that of 150 dpi.
  EXPECT_EQ(Run({In(), "-o", Out("d.png")}), 0) << errors.toStdString();
  EXPECT_EQ(QImage(Out("d.png")).size(), QSize(1122, 1618));
}

TEST_F(PlotCommand, RefusesBadCommandLinesAndFiles) {
  const QStringList cases[] = {
      {In()},                                       // no output
      {"-o", Out("x.png")},                         // no circuit
      {In(), "-o", Out("x.emf")},                   // unknown format
      {In(), "-o", Out("x.png"), "--dpi", "12x"},   // not a number
      {In(), "-o", Out("x.png"), "--dpi", "5000"},  // out of range
      {In(), "-o", Out("x.png"), "--colour"},       // unknown option
      {Out("missing.nwd"), "-o", Out("x.png")},     // no such circuit
      {In(), "-o", dir.filePath("no/such/x.png")},  // folder missing
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    EXPECT_EQ(Run(args), 2);
    EXPECT_FALSE(errors.isEmpty());
    // The cases share one folder, so an x.png left by one would fail the later ones too.
    EXPECT_FALSE(QFileInfo::exists(Out("x.png")));
  }
}

}  // namespace
