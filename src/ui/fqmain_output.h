#pragma once
// The main window's printer, page and settings state, shared by fqmain_output.cpp and
// fqmain_settings.cpp.
#include <QPrinter>
#include <memory>

#include "persistence/settings.h"
#include "plot/diagram.h"
#include "ui/diagram_output.h"
#include "ui/fqmain.h"

namespace tlm {

struct TMainForm::TOutput {
  // Made once the printers are known: making it asks the print system for the default
  // printer, which must not hold up the start.
  std::unique_ptr<QPrinter> Printer;
  TPrinterDirectory Directory;
  bool PrinterInstalled = false;
  TFPoint PrSize = DefaultPageSize;

  bool HasSettings = false;
  TSettingsLocation Where;
  TSettings Start;  // as read: the start circuit and the window's place
  bool Written = false;
};

}  // namespace tlm
