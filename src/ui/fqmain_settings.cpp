// The main window's settings: read when it is made, the saved place at the first show,
// written once at the end.
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "env/paths.h"
#include "ui/fqmain.h"
#include "ui/msgdialogs.h"
#include "ui/output_controller.h"
#include "ui/sessionend.h"

namespace tlm {

namespace {

std::vector<TScreenScale> ScreenScales() {
  std::vector<TScreenScale> screens;
  for (const QScreen* screen : QGuiApplication::screens())
    screens.push_back({screen->geometry(), screen->devicePixelRatio()});
  return screens;
}

QRect RectOf(const TFormPos& p) { return {p.Left, p.Top, p.Width, p.Height}; }
TFormPos PosOf(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

}  // namespace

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
  // A first start fits the window to the screen it opens on rather than to a fixed size.
  const QScreen* primary = QGuiApplication::primaryScreen();
  const TSettings start = FSettings ? FSettings->Start : TSettings{};
  // The settings hold the screen's own pixels: the same size whatever the scale factor.
  const std::vector<TScreenScale> screens = ScreenScales();
  const TFormPos saved = PosOf(FromDevicePixels(RectOf(start.FormPos), screens));
  const QSize minSize = kMinClientSize.expandedTo(minimumSizeHint());
  if (start.PlaceSaved || primary == nullptr)
    setGeometry(RestoredClientRect(saved, areas, minSize, frame));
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
  // The data panel as wide as it was left, else wide enough for its pages; the splitter knows
  // its width once the window is laid out, and the diagram takes the rest.
  const int panel = start.PanelWidth > 0
                        ? static_cast<int>(std::lround(start.PanelWidth / devicePixelRatioF()))
                        : std::max(pnlData->minimumSizeHint().width(),
                                   pnlData->fontMetrics().averageCharWidth() * 46);
  centralWidget()->layout()->activate();
  spMain->setSizes({std::max(1, spMain->width() - spMain->handleWidth() - panel), panel});
  FOutput->ListPrinters();
  const std::string circuit = args.Circuits.empty() ? start.SchName : args.LastCircuit();
  Command([&] { StartWith(circuit); });
}

TSettings TMainForm::CurrentSettings() const {
  TSettings s;
  s.DataPath = DataPath;
  s.SchName = FDocument.SchName();
  const TWindowState state = isMaximized() ? wsMaximized : isMinimized() ? wsMinimized : wsNormal;
  const std::vector<TScreenScale> screens = ScreenScales();
  const TFormPos pos = FormPosToSave(state, geometry(), normalGeometry());
  s.FormPos = PosOf(ToDevicePixels(RectOf(pos), screens));
  s.State = state;
  s.Page = pcDiagram->currentWidget()->objectName().toStdString();
  s.PanelWidth = static_cast<int>(std::lround(spMain->sizes().value(1) * devicePixelRatioF()));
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
