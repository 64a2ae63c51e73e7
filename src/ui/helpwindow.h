#pragma once
// The program's help: HTML documents in the program's own help window. The resource string
// "fq-help-e.chm" (German "fq-help-d.chm") names the document of the current language; its
// .html counterpart is shown.
#include <QWidget>
#include <string>

class QTextBrowser;

namespace tlm {

// Folder of the help documents for an executable in exeFolder: <exeFolder>/help when it
// exists, else <exeFolder>/../share/tallowmere/help; empty when neither does.
std::string HelpFolderFor(const std::string& exeFolder);
std::string HelpFolder();

// The help document of the current language in Folder ("" when Folder is empty).
std::string HelpFileName(const std::string& Folder);

// A window of its own beside the main window, closed and freed with it.
class THelpWindow : public QWidget {
  Q_OBJECT  // so that findChild tells it from the owner's other children
      public : explicit THelpWindow(QWidget* owner);
  // False when the file cannot be read; the window then shows nothing new.
  bool ShowDocument(const std::string& FileName);
  QTextBrowser* Browser() const { return FBrowser; }

 private:
  QTextBrowser* FBrowser;
};

// F1: shows the help document of the current language in the help window of Owner (made on
// first use) and brings it to the front. A missing document is reported in an error box;
// nullptr then.
THelpWindow* ShowHelp(QWidget* Owner, const std::string& FileName);
THelpWindow* ShowHelp(QWidget* Owner);
// The information box: VerName and the executable's date, then the copyright line.
std::string InformationBoxText();
void ShowInformation();

// Closes the help window of Owner, if there is one (when the main window closes).
void CloseHelp(QWidget* Owner);

}  // namespace tlm
