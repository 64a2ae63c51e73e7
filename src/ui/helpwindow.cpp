/*
 * Finds the help document of the current language on disk and shows it in a help window that
 * belongs to its owner. The path runs from the executable's folder to a help folder, from there to
 * an .html name, and then into a text browser. No pointer to the window is stored: showing and
 * closing both look it up among the owner's direct children, so a second request reuses the first
 * window.
 */
#include "ui/helpwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "env/safeformat.h"
#include "env/translate.h"
#include "env/version.h"
#include "ui/msgdialogs.h"

namespace tlm {

namespace fs = std::filesystem;

std::string HelpFolderFor(const std::string& exeFolder) {
  if (exeFolder.empty()) return {};
  // With an error code the directory tests report a failure as "not there" instead of throwing.
  std::error_code ec;
  const fs::path beside = fs::path(exeFolder) / "help";
  if (fs::is_directory(beside, ec)) return beside.string();
  // Normalising folds the "..": /opt/app/bin gives /opt/app/share/tallowmere/help.
  const fs::path installed =
      (fs::path(exeFolder) / ".." / "share" / "tallowmere" / "help").lexically_normal();
  if (fs::is_directory(installed, ec)) return installed.string();
  return {};
}

std::string HelpFolder() { return HelpFolderFor(ExecutableFolder()); }

std::string HelpFileName(const std::string& Folder) {
  if (Folder.empty()) return {};
  std::string name = TrResource("fq-help-e.chm");
  // The document names keep their old form; the documents themselves are HTML.
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  // By here fq-help-e.chm has lost its ending and comes out as fq-help-e.html.
  return (fs::path(Folder) / (name + ".html")).string();
}

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QString::fromStdString(Tr("Help") + " - " + VerName()));
  FBrowser = new QTextBrowser(this);
  FBrowser->setOpenExternalLinks(true);
  FBrowser->document()->setDocumentMargin(12);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FBrowser);
  new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
  resize(760, 640);
}

bool THelpWindow::ShowDocument(const std::string& FileName) {
  const QFileInfo info(QString::fromStdString(FileName));
  // Tested before setSource, which returns nothing, so a failure leaves the document shown so far
  // in place.
  if (!info.isFile() || !info.isReadable()) return false;
  FBrowser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  return true;
}

THelpWindow* ShowHelp(QWidget* Owner, const std::string& FileName) {
  THelpWindow* window =
      Owner ? Owner->findChild<THelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  const bool made = window == nullptr;
  if (made) window = new THelpWindow(Owner);
  if (!window->ShowDocument(FileName)) {
    // Only a window made in this call is deleted; an older one stays open.
    if (made) delete window;
    // ShowMessageBox cuts the message at its first bar, so the leading one keeps a bar in the file
    // name within the text.
    ErrorDialog("Tallowmere",
                "|" + FormatText(Tr("The help file \"%1\" was not found."), {FileName}));
    return nullptr;
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

THelpWindow* ShowHelp(QWidget* Owner) {
  std::string file = HelpFileName(HelpFolder());
  // Without a help folder the name is empty; this one gives the error box a path to report.
  if (file.empty()) file = HelpFileName(ExecutableFolder() + "help");
  return ShowHelp(Owner, file);
}

std::string InformationBoxText() {
  const std::string exe = QCoreApplication::applicationFilePath().toStdString();
  return InformationText(VerName(), FileDateText(exe),
                         CopyrightText(ProgramVersionInfo(), "Copyright (C) Brackenlore"));
}

void ShowInformation() { InfoDialog(InformationBoxText()); }

void CloseHelp(QWidget* Owner) {
  if (!Owner) return;
  if (auto* window = Owner->findChild<THelpWindow*>(QString(), Qt::FindDirectChildrenOnly))
    window->close();
}

}  // namespace tlm
