/*
 * Tests how the help document is chosen, found and shown. The file name follows the current
 * language, the folder is looked for beside the program or in the installed tree, and ShowHelp
 * loads the document into a window that belongs to its owner. Most tests show the real documents
 * of the build's help folder, while message boxes are caught by a hook so that none of them waits
 * for a user. The documents' own links and the information text are checked as well.
 */
#include "ui/helpwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "env/translate.h"
#include "ui/msgdialogs.h"

namespace tlm {
namespace {

const std::string kHelpFolder = TALLOWMERE_BIN_DIR "/help";

struct LanguageGuard {
  // The language is shared by the whole process. A destructor puts English back even when a failed
  // ASSERT leaves the test early, and the other tests compare English texts.
  ~LanguageGuard() { SwitchLanguage("en"); }
};

TEST(Help, TheDocumentOfTheChosenLanguage) {
  LanguageGuard guard;
  EXPECT_EQ(HelpFileName("/opt/x/help"), "/opt/x/help/fq-help-e.html");
  ASSERT_TRUE(SwitchLanguage("de", TALLOWMERE_BIN_DIR "/locale"));
  EXPECT_EQ(HelpFileName("/opt/x/help"), "/opt/x/help/fq-help-d.html");
  // An empty folder means that no help was found, so the name stays empty instead of becoming a
  // path in the root folder.
  EXPECT_EQ(HelpFileName(""), "");

  QWidget owner;
  THelpWindow* help = ShowHelp(&owner, HelpFileName(kHelpFolder));
  ASSERT_NE(help, nullptr);
  // This title is read from the loaded HTML, so it proves that the German document itself was
  // opened, not just that its name was built.
  EXPECT_EQ(help->Browser()->document()->metaInformation(QTextDocument::DocumentTitle),
            QStringLiteral("Hilfe zu Tallowmere"));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Hilfe - Tallowmere (Vers. 4.1)"));
}

TEST(Help, FoundBesideTheProgramOrWhereItIsInstalled) {
  QTemporaryDir dir;
  const QString root = dir.path();
  QDir().mkpath(root + "/build/bin/help");
  QDir().mkpath(root + "/usr/bin");
  QDir().mkpath(root + "/usr/share/tallowmere/help");
  // The trailing slash of the program folder must not show up as a double slash in the result.
  EXPECT_EQ(HelpFolderFor((root + "/build/bin/").toStdString()),
            (root + "/build/bin/help").toStdString());
  // /usr/bin has no help folder of its own here, so the search goes on to
  // ../share/tallowmere/help.
  EXPECT_EQ(HelpFolderFor((root + "/usr/bin").toStdString()),
            (root + "/usr/share/tallowmere/help").toStdString());
  EXPECT_EQ(HelpFolderFor((root + "/nothing").toStdString()), "");
}

TEST(Help, OneWindowThatGoesWithTheMainWindow) {
  auto owner = std::make_unique<QWidget>();
  const std::string english = HelpFileName(kHelpFolder);
  // A QPointer becomes null when its object is destroyed, which lets the last check see the
  // deletion without touching freed memory.
  QPointer<THelpWindow> help = ShowHelp(owner.get(), english);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->isWindow());
  EXPECT_EQ(help->Browser()->document()->metaInformation(QTextDocument::DocumentTitle),
            QStringLiteral("Tallowmere help"));
  // F1 again brings the same window forward.
  EXPECT_EQ(ShowHelp(owner.get(), english), help.data());
  // Closing only hides the window. The object lives on until its owner is destroyed.
  CloseHelp(owner.get());
  EXPECT_FALSE(help->isVisible());
  owner.reset();
  EXPECT_TRUE(help.isNull());
}

TEST(Help, AMissingDocumentIsReported) {
  std::vector<TMessageBoxRequest> shown;
  TScopedMessageBoxHook hook([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    return mrOk;
  });
  QWidget owner;
  EXPECT_EQ(ShowHelp(&owner, "/nonexistent/fq-help-e.html"), nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, mtError);
  EXPECT_EQ(shown[0].title, "Tallowmere");
  EXPECT_EQ(shown[0].text, "The help file \"/nonexistent/fq-help-e.html\" was not found.");
  // A failed call must not leave an empty window behind as a child of the owner.
  EXPECT_EQ(owner.findChild<THelpWindow*>(), nullptr);
}

// Every link inside a document leads to a heading of the same document, and both documents
// have the same chapters.
TEST(Help, DocumentsHaveNoDeadLinks) {
  std::vector<int> chapters;
  for (const char* name : {"fq-help-e.html", "fq-help-d.html"}) {
    QFile file(QString::fromStdString(kHelpFolder + "/" + name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QString html = QString::fromUtf8(file.readAll());
    // Needs at least one character after the #, so links to other documents and a bare "#" are not
    // counted.
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    int count = 0;
    for (auto it = link.globalMatch(html); it.hasNext(); ++count) {
      const QString id = it.next().captured(1);
      EXPECT_TRUE(html.contains("id=\"" + id + "\"")) << name << ": #" << id.toStdString();
    }
    chapters.push_back(count);
    // Without this a pattern that matches nothing would pass: no link would be dead and both
    // counts would be 0.
    EXPECT_GT(count, 10) << name;
  }
  EXPECT_EQ(chapters[0], chapters[1]);
}

TEST(Help, InformationBoxText) {
  std::vector<TMessageBoxRequest> shown;
  TScopedMessageBoxHook hook([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    return mrOk;
  });
  ShowInformation();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, mtInformation);
  EXPECT_EQ(shown[0].title, "Information");
  const QString text = QString::fromStdString(shown[0].text);
  EXPECT_TRUE(text.contains(
      QRegularExpression(QStringLiteral("^Tallowmere \\(Vers\\. 4\\.1\\) - .+\nCopyright "))))
      << shown[0].text;
}

}  // namespace
}  // namespace tlm
