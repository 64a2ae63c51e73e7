#include <QApplication>
#include <QStyleFactory>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "env/langutils.h"
#include "env/safeformat.h"
#include "env/startargs.h"
#include "env/translate.h"
#include "env/version.h"
#include "persistence/settings.h"
#include "ui/dialog_service.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/translatewindow.h"

namespace {

// No exception ends the program from inside an event handler: it is shown and the program
// goes on.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      tlm::Dialogs().Error(tlm::kAppTitle, e.what());
    } catch (...) {
      tlm::Dialogs().Error(
          tlm::kAppTitle, tlm::SafeFormat(tlm::TrDomain("runtime", "Unexpected error: %s"), {"?"}));
    }
    return false;
  }
};

// Help and version on standard output; a write that fails is named, as the tool does.
int PrintText(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "%s: %s\n", tlm::ProgramBaseName().c_str(),
               tlm::FormatText(tlm::Tr("cannot write to the standard output: %1"),
                               {std::generic_category().message(error)})
                   .c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tlm::SetCommandLine(argc, argv);
  tlm::InitTranslation({"dialogs", "units", "runtime"});
  const std::string program = tlm::ProgramBaseName();
  // Help and version need no display, so they are answered before the application is made;
  // Qt's own options are not known here and count only once it has taken them.
  const tlm::TStartArguments early = tlm::ParseStartArguments(tlm::CommandLine(), "", "");
  if (early.Help) return PrintText(tlm::StartUsageText(program));
  if (early.Version) return PrintText(tlm::VersionReport(program));
  TApplication app(argc, argv);
  // What QApplication left of the command line (it took -style, -session and the like).
  const std::vector<std::string> rest(argv + 1, argv + argc);
  if (const std::string unknown =
          tlm::UnknownOptionsText(tlm::ParseStartArguments(rest, "", ""), program);
      !unknown.empty()) {
    std::fputs(unknown.c_str(), stderr);
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Tallowmere"));
  QApplication::setOrganizationName(QStringLiteral("Brackenlore"));
  QApplication::setDesktopFileName(QStringLiteral("tallowmere"));
  // The desktop's style where it names one, Fusion otherwise.
  if (qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE") &&
      qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP"))
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  tlm::LoadQtTranslation();

  // The main window reads the settings; then the reusable dialogs are made.
  tlm::TMainForm form(tlm::ProgramSettingsLocation());
  if (auto* qt = dynamic_cast<tlm::TQtDialogService*>(&tlm::Dialogs())) qt->CreateDialogs();
  const tlm::TStartArguments start =
      tlm::ParseStartArguments(rest, form.DataPath, tlm::CurrentFolder());
  // For the start-up measurement (bench/startup.sh): end once the first diagram is on screen.
  if (qEnvironmentVariableIsSet("TALLOWMERE_QUIT_AFTER_PAINT"))
    QObject::connect(form.GrafikFeld, &tlm::TDiagramView::Rendered, &app, &QApplication::quit,
                     Qt::QueuedConnection);
  form.FirstShow(start);
  return app.exec();
}
