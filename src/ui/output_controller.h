#pragma once
// Copy, export and print of the diagram, and the printer behind them: the installed printers
// listed in the background, the one chosen, its printable area as the diagrams' page and the
// status line that names it. Everything is drawn from what the window hands over, the same
// data the screen draws.
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "plot/diagram.h"
#include "ui/diagram_output.h"

class QAction;
class QLabel;
class QPrinter;

namespace tlm {

class TDiagramView;

struct TOutputControls {
  TDiagramView* View = nullptr;  // takes the page size
  QLabel* Status = nullptr;      // the printer line
  QAction* Print = nullptr;
  QAction* PrintSetup = nullptr;
};

class TOutputController : public QObject {
  Q_OBJECT
 public:
  // `printerName` is the window's PrtName, kept in its settings; `data` gives what to draw.
  TOutputController(std::string& printerName, const TOutputControls& controls,
                    std::function<TDiagramData()> data, QObject* parent = nullptr);
  ~TOutputController() override;

  // Asks for the installed printers in the background; PrintersKnown follows.
  void ListPrinters();
  // The installed printers: selects the one named PrtName, else the default one, and updates
  // page and status line.
  void PrintersKnown(const QStringList& names, const QString& defaultName);
  // The printer of Print; nullptr until the printers are known and while none is installed.
  QPrinter* Printer() const;
  void UpdatePaperSize();
  void ShowPrinterStatus();

  // The commands. Copy, Export and Print tell failures in an error box.
  void Copy();
  void Export(const std::string& folder, const std::string& schName);
  void Print();
  void PrintSetup();

 private:
  std::string& FPrinterName;
  TOutputControls FControls;
  std::function<TDiagramData()> FData;
  // Made once the printers are known: making it asks the print system for the default
  // printer, which must not hold up the start.
  std::unique_ptr<QPrinter> FPrinter;
  TPrinterDirectory FDirectory;
  bool FPrinterInstalled = false;
  TFPoint FPageSize = DefaultPageSize;
};

}  // namespace tlm
