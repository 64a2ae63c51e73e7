#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "env/langutils.h"
#include "env/safeformat.h"
#include "env/translate.h"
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

// The arguments that are no options name circuit files; the last one is opened.
std::string CircuitArgument(const std::vector<std::string>& args) {
  std::string name;
  for (const std::string& arg : args)
    if (!arg.empty() && arg[0] != '-') name = arg;
  return name;
}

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

  tlm::TMainForm form;
  // For the start-up measurement (bench/startup.sh): end once the first diagram is on screen.
  if (qEnvironmentVariableIsSet("TALLOWMERE_QUIT_AFTER_PAINT"))
    QObject::connect(form.GrafikFeld, &tlm::TDiagramView::Rendered, &app, &QApplication::quit,
                     Qt::QueuedConnection);
  form.show();
  form.StartWith(CircuitArgument(args));
  return app.exec();
}
