#pragma once
// Translation of a window's texts when it is created, and Qt's own catalog for the
// standard dialogs. The language itself is chosen once by InitTranslation (env/langutils.h).

class QWidget;

namespace tlm {

// Translates the captions, titles, hints and list items of `window` and of all its child
// widgets, menus and actions through `domain` ("default" for the program's windows,
// "dialogs" for the reusable dialogs). Fonts and font choosers are left alone, as are
// widgets with the dynamic property "noTranslate" set and all entered texts.
void TranslateWindow(QWidget* window, const char* domain = "default");

// Installs Qt's translation of its standard texts (qtbase_<lang>.qm from Qt's translation
// folder) for the language the translation layer uses, so that Qt's dialogs speak the same
// language as ours; English (or a language without our catalogs) removes it. Call after
// InitTranslation, with the application object in place. True when one is installed.
bool LoadQtTranslation();

}  // namespace tlm
