#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "env/langutils.h"
#include "env/safeformat.h"
#include "env/startargs.h"
#include "env/translate.h"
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

}  // namespace

int main(int argc, char** argv) {
  tlm::SetCommandLine(argc, argv);
  const std::vector<std::string> args = tlm::CommandLine();
  std::string text;
  if (tlm::HelpOrVersionRequested(args, text)) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  tlm::InitTranslation({"dialogs", "units", "runtime"});
  TApplication app(argc, argv);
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
  // What QApplication left of the command line (it took -style, -session and the like).
  const std::vector<std::string> rest(argv + 1, argv + argc);
  const tlm::TStartArguments start =
      tlm::ParseStartArguments(rest, form.DataPath, tlm::CurrentFolder());
  // For the start-up measurement (bench/startup.sh): end once the first diagram is on screen.
  if (qEnvironmentVariableIsSet("TALLOWMERE_QUIT_AFTER_PAINT"))
    QObject::connect(form.GrafikFeld, &tlm::TDiagramView::Rendered, &app, &QApplication::quit,
                     Qt::QueuedConnection);
  form.FirstShow(start);
  return app.exec();
}
