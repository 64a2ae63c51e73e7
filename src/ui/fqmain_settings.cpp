// The main window's settings: read when it is made, the saved place at the first show,
// written once at the end.
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <cstdio>

#include "env/paths.h"
#include "ui/fqmain.h"
#include "ui/msgdialogs.h"
#include "ui/output_controller.h"
#include "ui/sessionend.h"

namespace tlm {

struct TMainForm::TSettingsState {
  TSettingsLocation Where;
  TSettings Start;  // as read: the start circuit and the window's place
  bool Written = false;
};

void TMainForm::TSettingsStateDeleter::operator()(TSettingsState* state) const { delete state; }

TMainForm::TMainForm(const TSettingsLocation& where, QWidget* parent) : TMainForm(parent) {
  ReadSettings(where);
}

void TMainForm::ReadSettings(const TSettingsLocation& where) {
  std::string error;
  const TSettings settings = LoadSettings(where, error);
  if (!error.empty()) std::fprintf(stderr, "%s: %s\n", where.PrgName.c_str(), error.c_str());
  FSettings.reset(new TSettingsState{where, settings, false});
  // A working folder that has gone since gives the default one, as on a first start.
  if (FolderExists(settings.DataPath)) DataPath = settings.DataPath;
  PrtName = settings.PrtName;
  FDocument.FileList().AssignList(settings.History);
  WriteAtSessionEnd(this, [this] {
    WriteSettings();
    FSettings->Written = true;
  });
}

void TMainForm::FirstShow(const TStartArguments& args) {
  std::vector<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens())
    areas.push_back(screen->availableGeometry());
  // The frame is not known before the window manager has drawn it; an estimate is close
  // enough to keep it on the screen.
  const QMargins frame = EstimatedFrame(this);
  const QSize minSize = kMinClientSize.expandedTo(minimumSizeHint());
  // A first start fits the window to the screen it opens on rather than to a fixed size.
  const QScreen* primary = QGuiApplication::primaryScreen();
  const TSettings start = FSettings ? FSettings->Start : TSettings{};
  if (start.PlaceSaved || primary == nullptr)
    setGeometry(RestoredClientRect(start.FormPos, areas, minSize, frame));
  else
    setGeometry(FirstStartClientRect(primary->availableGeometry(), minSize, frame));
  // The page shown last, if there is still one of that name.
  for (int i = 0; i < pcDiagram->count(); ++i)
    if (pcDiagram->widget(i)->objectName().toStdString() == start.Page)
      pcDiagram->setCurrentIndex(i);
  if (StartWindowState(start.State) == wsMaximized)
    showMaximized();
  else
    show();
  FOutput->ListPrinters();
  const std::string circuit = args.Circuits.empty() ? start.SchName : args.LastCircuit();
  Command([&] { StartWith(circuit); });
}

TSettings TMainForm::CurrentSettings() const {
  TSettings s;
  s.DataPath = DataPath;
  s.SchName = FDocument.SchName();
  const TWindowState state = isMaximized() ? wsMaximized : isMinimized() ? wsMinimized : wsNormal;
  s.FormPos = FormPosToSave(state, geometry(), normalGeometry());
  s.State = state;
  s.Page = pcDiagram->currentWidget()->objectName().toStdString();
  s.PrtName = PrtName;
  s.History = FDocument.FileList().Items();
  return s;
}

void TMainForm::WriteSettings() {
  if (FSettings) StoreSettings(FSettings->Where, CurrentSettings());
}

void TMainForm::FinishSettings() {
  if (FSettings && !FSettings->Written) WriteSettings();
  if (FSettings) FSettings->Written = true;
}

}  // namespace tlm
