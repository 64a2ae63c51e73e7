#pragma once
// The per-user settings file: working folder, last circuit, window place, printer and the
// recently used circuit files. Read once before the main window is shown and written once at
// the end; nothing else is stored there.
//
//   TSettingsLocation where = ProgramSettingsLocation();   // creates the vendor folder
//   TSettings s = LoadSettings(where);
//   ...                                                    // the window changes s
//   StoreSettings(where, s);                               // one line on stderr on failure
#include <QMargins>
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

namespace tlm {

inline constexpr const char* kVendorFolder = "Brackenlore";

enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// Left, top, client width and client height in the screen's own pixels (device pixels), so
// that a window comes back as large whatever scale factor the next start runs with.
struct TFormPos {
  int Left = 25;
  int Top = 25;
  int Width = 750;
  int Height = 550;
  bool operator==(const TFormPos&) const = default;
};

struct TSettings {
  std::string DataPath;  // "Config"/"WorkDir": working folder for circuit files
  std::string SchName;   // "Config"/"Last": the current circuit, empty for an unsaved one
  TFormPos FormPos;      // "Form"/"Left", "Top", "Width", "Height"
  int State = wsNormal;  // "Form"/"State" as stored: 0 normal, 1 minimised, 2 maximised
  // "Form"/"Page": the page of the data panel shown last, by the page's object name (a page
  // added later does not move the others); empty for the first.
  std::string Page;
  int PanelWidth = 0;   // "Form"/"Panel": the data panel's width in device pixels; 0 unknown
  std::string PrtName;  // "Printer"/"Name"
  std::vector<std::string> History;  // "Files"/"History0" ...: most recent first
  // The file gave the window's width and height; a first start has no place of its own.
  bool PlaceSaved = false;
  bool operator==(const TSettings&) const = default;
};

struct TSettingsLocation {
  std::string PrgPath;   // folder of the executable, with a trailing "/"
  std::string PrgName;   // executable name without extension
  std::string DataPath;  // default working folder: the Documents folder
  std::string AppPath;   // folder of the settings file
  std::string IniName;   // the user's settings file, the only one ever written; "" without a home
  std::string ReadName;  // the file read: IniName, or the preset beside the executable, or ""
};

// Fixes the locations: AppPath = the configuration folder + "Brackenlore" (created with its
// parents), or the Documents folder when that fails; IniName = AppPath/PrgName.ini (no ".ini"
// when PrgName holds a dot; "" when no folder of the user's is known); ReadName = IniName when it
// exists, else PrgPath/PrgName.ini when that exists, else empty.
TSettingsLocation SettingsLocation(const std::string& PrgPath, const std::string& PrgName);
// The same for the running executable.
TSettingsLocation ProgramSettingsLocation();

// The defaults of a first start, with DataPath as the working folder.
TSettings DefaultSettings(const std::string& DataPath);

// Reads Where.ReadName; what is missing or not a number keeps its default. The recent files
// come from the user's own file only, never from the preset. Never fails: an unreadable file
// gives the defaults, with the reason in `error` (empty when all went well), which also says
// when SaveSettings will set the file aside.
TSettings LoadSettings(const TSettingsLocation& Where, std::string& error);
TSettings LoadSettings(const TSettingsLocation& Where);

// Writes every key into Where.IniName in one step (other keys in the file stay). An ordinary
// file that cannot be read (too large, say) is kept as NAME.bad, replacing an older one, and
// written anew. A name that a settings line cannot hold (a line break, blanks at an end, not
// UTF-8) is not stored. False with the message in `error` when the file cannot be read and
// not be set aside, or cannot be written; nothing is changed then.
bool SaveSettings(const TSettingsLocation& Where, const TSettings& Settings, std::string& error);
// SaveSettings, and on failure one line on standard error.
bool StoreSettings(const TSettingsLocation& Where, const TSettings& Settings);

// The window state to start with: a saved minimised state, or any unknown number, starts
// normal.
TWindowState StartWindowState(int Saved);

// The client rectangle to open the window with. Sizes <= 0 take the defaults (750 x 550),
// every size is at least MinSize and at most the work area less the frame. A place on no
// work area (the frame would not touch any) moves the window fully onto the first work area;
// a window whose size had to be mended is moved fully onto the work area it lies on.
// Frame: the window frame around the client area (title bar in Top).
QRect RestoredClientRect(const TFormPos& Saved, const std::vector<QRect>& WorkAreas,
                         const QSize& MinSize, const QMargins& Frame = {});
inline constexpr QSize kMinClientSize{480, 360};

// The client rectangle of a first start, when no place was saved: two thirds of the work
// area each way, at least the default 750 x 550 and MinSize where the area has room for
// them, the frame centred on the work area. Without a work area the default place.
QRect FirstStartClientRect(const QRect& WorkArea, const QSize& MinSize, const QMargins& Frame = {});

// What is stored at the end: while maximised or minimised the normal geometry, so that the
// next start opens a normal window of the size the user gave it.
TFormPos FormPosToSave(TWindowState State, const QRect& ClientGeometry,
                       const QRect& NormalGeometry);

// A screen as Qt lays it out: its geometry in device-independent pixels, whose top left
// corner is also where it starts in device pixels, and its device pixel ratio.
struct TScreenScale {
  QRect Geometry;
  double Ratio = 1;
};
// A rectangle of device-independent pixels in device pixels, and back, by the ratio of the
// screen it lies on (the one that holds its centre, else the first one).
QRect ToDevicePixels(const QRect& Rect, const std::vector<TScreenScale>& Screens);
QRect FromDevicePixels(const QRect& Rect, const std::vector<TScreenScale>& Screens);

// The printer to select: the installed one named Saved, else the default printer, else
// the first installed one; empty when none is installed.
std::string ChoosePrinter(const std::vector<std::string>& Installed, const std::string& Default,
                          const std::string& Saved);
// PrtName after the choice: the chosen printer, or the saved name while none is installed, so
// that a printer that is away for a while is not forgotten.
std::string PrinterNameToKeep(const std::string& Chosen, const std::string& Saved);

}  // namespace tlm
