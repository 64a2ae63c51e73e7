/*
 * Finds the settings file, turns it into a TSettings and back, and fits the stored window place
 * and printer to the screens and printers at hand. Loading and saving both take their paths from a
 * TSettingsLocation, so that has to be built first; the functions keep no state between calls.
 * Loading lays the file's values over the defaults, while saving reads the file again and then
 * overwrites its own keys. The window functions work on plain rectangles passed in and ask no
 * screen themselves.
 */
#include "persistence/settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "env/inifile.h"
#include "env/langutils.h"
#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "persistence/hlistbox.h"

namespace tlm {

namespace {

// Loading and saving share these section names; changing one cuts users off from the values they
// have already stored under it.
constexpr const char* kConfig = "Config";
constexpr const char* kForm = "Form";
constexpr const char* kPrinter = "Printer";
constexpr const char* kFiles = "Files";

bool IsFile(const std::string& name) {
  // With an error code the test does not throw: a path that cannot be examined simply counts as no
  // file.
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Where a settings file that cannot be read is kept when a new one takes its place.
std::string SetAsideName(const std::string& name) { return name + ".bad"; }

// An unreadable file of the user's would never be written again, and every later start would
// lose its settings; a folder or a special file (a link to /dev/null, say) is left alone.
bool CanBeSetAside(const std::string& name) {
  // The test follows links, so a link to a device is judged by the device and is not renamed.
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// A name that a settings line cannot hold is not stored: read back it would name another file.
std::string Storable(const std::string& value) {
  return TIniFile::HoldsValue(value) ? value : std::string();
}

// Moves [pos, pos + size) into [lo, hi) as far as it fits; the start wins when it does not.
int ClampInto(int pos, int size, int lo, int hi) {
  // The far end is corrected first and the start last, which is why the start wins. In 0 to 1920,
  // position 1800 with size 750 becomes 1170; size 2000 first gives -80 and then 0.
  if (pos + size > hi) pos = hi - size;
  return std::max(pos, lo);
}

}  // namespace

TSettingsLocation SettingsLocation(const std::string& PrgPath, const std::string& PrgName) {
  TSettingsLocation where;
  where.PrgPath = AddSeparator(PrgPath);
  where.PrgName = PrgName;
  where.DataPath = UserDocumentsFolder();
  where.AppPath = UserAppDataFolder();
  if (!where.AppPath.empty()) {
    where.AppPath = AddSeparator(where.AppPath) + kVendorFolder;
    // Clearing the path makes a failed creation look like an unknown folder, so the one fallback
    // below serves both cases.
    if (!CreateFolders(where.AppPath)) where.AppPath.clear();
  }
  if (where.AppPath.empty()) where.AppPath = where.DataPath;
  // Without any folder of the user's the file would land in whatever folder is current.
  if (!where.AppPath.empty()) where.IniName = JoinFileName(where.AppPath, PrgName, "ini");
  const std::string preset = JoinFileName(where.PrgPath, PrgName, "ini");
  // The user's own file hides the preset completely; the two are never merged. With an empty
  // IniName the preset can still be read.
  if (IsFile(where.IniName)) {
    where.ReadName = where.IniName;
  } else if (IsFile(preset)) {
    where.ReadName = preset;
  }
  return where;
}

TSettingsLocation ProgramSettingsLocation() {
  return SettingsLocation(ProgramFolder(), ProgramBaseName());
}

TSettings DefaultSettings(const std::string& DataPath) {
  TSettings s;
  s.DataPath = DataPath;
  return s;
}

TSettings LoadSettings(const TSettingsLocation& Where, std::string& error) {
  error.clear();
  TSettings s = DefaultSettings(Where.DataPath);
  // Having no file is an ordinary first start, so the error stays empty.
  if (Where.ReadName.empty()) return s;
  TIniFile ini(Where.ReadName);
  if (!ini.Load(error)) {
    // The promise is made only under the test that SaveSettings repeats before renaming. A preset
    // is never replaced, so it gets no such sentence.
    if (Where.ReadName == Where.IniName && CanBeSetAside(Where.IniName))
      error += " " + SafeFormat(Tr("It is replaced at the end and kept as \"%s\"."),
                                {SetAsideName(Where.IniName)});
    return s;
  }
  s.DataPath = ini.ReadString(kConfig, "WorkDir", "");
  // An empty entry counts like a missing one, which also covers a folder name that Storable
  // blanked.
  if (s.DataPath.empty()) s.DataPath = Where.DataPath;
  s.SchName = ini.ReadString(kConfig, "Last", "");
  s.FormPos.Left = ini.ReadInteger(kForm, "Left", s.FormPos.Left);
  s.FormPos.Top = ini.ReadInteger(kForm, "Top", s.FormPos.Top);
  s.FormPos.Width = ini.ReadInteger(kForm, "Width", s.FormPos.Width);
  s.FormPos.Height = ini.ReadInteger(kForm, "Height", s.FormPos.Height);
  // The keys themselves are asked for, because the numbers read above look the same whether they
  // were stored or are defaults.
  s.PlaceSaved = ini.ValueExists(kForm, "Width") && ini.ValueExists(kForm, "Height");
  s.State = ini.ReadInteger(kForm, "State", s.State);
  s.Page = ini.ReadString(kForm, "Page", "");
  s.PanelWidth = std::max(0, ini.ReadInteger(kForm, "Panel", 0));
  s.PrtName = ini.ReadString(kPrinter, "Name", "");
  // The preset beside the executable gives its defaults, never somebody's recent files.
  if (Where.ReadName == Where.IniName) {
    // The list is filled through THistoryList, the class that also writes it, so both directions
    // use the same key names.
    THistoryList files;
    files.LoadFromIni(ini, kFiles);
    s.History = files.Items();
  }
  return s;
}

TSettings LoadSettings(const TSettingsLocation& Where) {
  std::string error;
  return LoadSettings(Where, error);
}

bool SaveSettings(const TSettingsLocation& Where, const TSettings& Settings, std::string& error) {
  error.clear();
  if (Where.IniName.empty()) {
    error = Tr("The settings cannot be saved: no home or configuration folder is known.");
    return false;
  }
  TIniFile ini(Where.IniName);
  if (!ini.Load(error)) {
    // The message from Load is still in error and tells the caller why nothing was saved.
    if (!CanBeSetAside(Where.IniName)) return false;
    std::error_code ec;
    // The rename must come before anything is written: if it fails, the unreadable file is still
    // in its place and untouched.
    std::filesystem::rename(Where.IniName, SetAsideName(Where.IniName), ec);
    if (ec) {
      error = CannotWriteMessage(SetAsideName(Where.IniName), ec.message());
      return false;
    }
    // The failed read has been dealt with, so its message must not outlive a successful save, nor
    // may anything it left in ini reach the new file.
    error.clear();
    ini.Clear();
  }
  ini.WriteString(kConfig, "WorkDir", Storable(Settings.DataPath));
  ini.WriteString(kConfig, "Last", Storable(Settings.SchName));
  ini.WriteInteger(kForm, "Left", Settings.FormPos.Left);
  ini.WriteInteger(kForm, "Top", Settings.FormPos.Top);
  ini.WriteInteger(kForm, "Width", Settings.FormPos.Width);
  ini.WriteInteger(kForm, "Height", Settings.FormPos.Height);
  ini.WriteInteger(kForm, "State", Settings.State);
  ini.WriteString(kForm, "Page", Storable(Settings.Page));
  // 0 means the width is unknown, so a width stored earlier is left in the file.
  if (Settings.PanelWidth > 0) ini.WriteInteger(kForm, "Panel", Settings.PanelWidth);
  ini.WriteString(kPrinter, "Name", Storable(Settings.PrtName));
  std::vector<std::string> history;
  // Names that a line cannot hold are left out rather than blanked, so the list gets no empty
  // entries.
  std::copy_if(Settings.History.begin(), Settings.History.end(), std::back_inserter(history),
               [](const std::string& name) { return TIniFile::HoldsValue(name); });
  THistoryList files;
  files.AssignList(history);
  files.SaveToIni(ini, kFiles, true);
  return ini.UpdateFile(error);
}

bool StoreSettings(const TSettingsLocation& Where, const TSettings& Settings) {
  std::string error;
  if (SaveSettings(Where, Settings, error)) return true;
  std::fprintf(stderr, "%s: %s\n", Where.PrgName.c_str(), error.c_str());
  return false;
}

TWindowState StartWindowState(int Saved) { return Saved == wsMaximized ? wsMaximized : wsNormal; }

QRect RestoredClientRect(const TFormPos& Saved, const std::vector<QRect>& WorkAreas,
                         const QSize& MinSize, const QMargins& Frame) {
  const TFormPos defaults;
  // Remembered separately, because the defaults are put in next and the later size comparison
  // would no longer notice the mended size.
  const bool badSize = Saved.Width <= 0 || Saved.Height <= 0;
  QRect client(Saved.Left, Saved.Top, Saved.Width > 0 ? Saved.Width : defaults.Width,
               Saved.Height > 0 ? Saved.Height : defaults.Height);
  if (WorkAreas.empty()) {
    client.setSize(client.size().expandedTo(MinSize));
    return client;
  }
  const QRect frame = client.marginsAdded(Frame);
  const QRect* area = nullptr;
  // The screen showing the largest part of the framed window wins; on equal parts the earlier one
  // stays, as the comparison is strict.
  for (const QRect& a : WorkAreas)
    if (a.intersects(frame) && (!area || (a & frame).width() * (a & frame).height() >
                                             (*area & frame).width() * (*area & frame).height()))
      area = &a;
  const bool onNoScreen = area == nullptr;
  if (onNoScreen) area = &WorkAreas.front();

  const QSize room = area->marginsRemoved(Frame).size();
  // The upper bound is applied last, so on a work area smaller than MinSize the room wins and the
  // window still fits.
  QSize size = client.size().expandedTo(MinSize).boundedTo(room);
  const bool resized = size != client.size();
  client.setSize(size);
  // A window of sound size that touches some work area stays where it was, even when it hangs
  // partly over the edge.
  if (onNoScreen || badSize || resized) {
    const QRect inner = area->marginsRemoved(Frame);
    // QRect::right() is the last column inside, so 1 is added to get the open end that ClampInto
    // expects.
    client.moveLeft(ClampInto(client.left(), size.width(), inner.left(), inner.right() + 1));
    client.moveTop(ClampInto(client.top(), size.height(), inner.top(), inner.bottom() + 1));
  }
  return client;
}

QRect FirstStartClientRect(const QRect& WorkArea, const QSize& MinSize, const QMargins& Frame) {
  if (WorkArea.isEmpty()) return RestoredClientRect(TFormPos{}, {}, MinSize, Frame);
  const TFormPos defaults;
  const QRect inner = WorkArea.marginsRemoved(Frame);
  // A work area of 1920 x 1040 at (0, 0) gives 1280 x 693. With a frame of 8 at the sides and
  // bottom and 31 on top, the outer size is 1296 x 732, the frame starts at (312, 154) and the
  // client area at (320, 185).
  const QSize size = QSize(WorkArea.width() * 2 / 3, WorkArea.height() * 2 / 3)
                         .expandedTo(QSize(defaults.Width, defaults.Height))
                         .expandedTo(MinSize)
                         .boundedTo(inner.size());
  const QSize outer = size.grownBy(Frame);
  const QPoint frameTopLeft(WorkArea.left() + (WorkArea.width() - outer.width()) / 2,
                            WorkArea.top() + (WorkArea.height() - outer.height()) / 2);
  return {frameTopLeft + QPoint(Frame.left(), Frame.top()), size};
}

namespace {

// The screen of the rectangle's centre, with the centre given in its own or in device pixels.
const TScreenScale* ScreenOf(const QRect& Rect, const std::vector<TScreenScale>& Screens,
                             bool Device) {
  for (const TScreenScale& s : Screens) {
    QRect area = s.Geometry;
    // Only the size grows, as the corner is the same in both units: a screen at 1920, 1280 wide
    // with ratio 1.5, covers 1920 to 3839 in device pixels.
    if (Device) area.setSize(area.size() * s.Ratio);
    if (area.contains(Rect.center())) return &s;
  }
  return Screens.empty() ? nullptr : &Screens.front();
}

QRect Scaled(const QRect& Rect, const TScreenScale* Screen, double By) {
  if (Screen == nullptr) return Rect;
  const QPointF origin = Screen->Geometry.topLeft();
  // Only the distance from the screen's corner is scaled. On a screen starting at 1920 with ratio
  // 1.5, left 2020 becomes 1920 + 100 * 1.5 = 2070.
  const QPointF corner = origin + (QPointF(Rect.topLeft()) - origin) * By;
  return {corner.toPoint(), (QSizeF(Rect.size()) * By).toSize()};
}

}  // namespace

QRect ToDevicePixels(const QRect& Rect, const std::vector<TScreenScale>& Screens) {
  const TScreenScale* screen = ScreenOf(Rect, Screens, false);
  return Scaled(Rect, screen, screen ? screen->Ratio : 1);
}

QRect FromDevicePixels(const QRect& Rect, const std::vector<TScreenScale>& Screens) {
  const TScreenScale* screen = ScreenOf(Rect, Screens, true);
  // A ratio of 0 or less cannot be inverted; the rectangle is then returned unscaled.
  return Scaled(Rect, screen, screen && screen->Ratio > 0 ? 1 / screen->Ratio : 1);
}

TFormPos FormPosToSave(TWindowState State, const QRect& ClientGeometry,
                       const QRect& NormalGeometry) {
  // An empty normal geometry would store a useless size, so the current one is taken instead.
  const QRect& r = State == wsNormal || NormalGeometry.isEmpty() ? ClientGeometry : NormalGeometry;
  return TFormPos{r.left(), r.top(), r.width(), r.height()};
}

std::string ChoosePrinter(const std::vector<std::string>& Installed, const std::string& Default,
                          const std::string& Saved) {
  if (Installed.empty()) return {};
  for (const std::string& name : Installed)
    if (name == Saved) return name;
  // The default is taken only if it is in the list, so a non-empty result always names an
  // installed printer.
  if (std::find(Installed.begin(), Installed.end(), Default) != Installed.end()) return Default;
  return Installed.front();
}

std::string PrinterNameToKeep(const std::string& Chosen, const std::string& Saved) {
  return Chosen.empty() ? Saved : Chosen;
}

}  // namespace tlm
