#pragma once
// TMainForm: the main window, a view over the open circuit (TCircuitDocument) and its
// calculations (TCalculator). The window is the wiring: it builds the controls, hands the
// events of document and calculator (TDocumentEvents) to the controllers that own the
// behaviour of each feature, and each handler forwards to one of them:
//   TFieldTable        the node and axis fields and buttons <-> the document (fqmain_mapping.cpp)
//   TPartsController   the component list and the component commands
//   TLinesController   the "Lines" page
//   THistoryController undo and redo
//   TTuningController  instant tuning, its gesture, ghost curves and pause
//   TBandController    the tolerance band, its progress, Esc and the axes holding it
//   TReadoutController the group delay and the markers
//   TMeasureController the measurements window and the component list's sensitivity column
//   TOutputController  printer, page, copy, export and print
//   TViewOptionsController  the Diagram menu's Equal scale and Curve labels on the page
//   TZoomController    zoom and pan of the diagram, back to the automatic limits
//   TImportController  a SPICE netlist opened as a new circuit
//   TFitController     values for a target: the search, its dialog and the change it applies
//   TPoleZeroController the map of poles and zeros in the lower panel, Copy H(s)
// Its code: fqmain.cpp the shell (menus, tool bar, commands, keys, wiring), fqmain_parts.cpp
// the data panel, fqmain_axes.cpp the axis pages, fqmain_lines.cpp the "Lines" page,
// fqmain_undo.cpp the "Edit" menu, fqmain_band.cpp the band's menu items and status bar,
// fqmain_readout.cpp the lower panel's box, fqmain_output.cpp the output commands,
// fqmain_view.cpp the Diagram menu's view items, fqmain_settings.cpp the settings; the drawing
// area is TDiagramView (fqmain_diagram.h).
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "calc/calculator.h"
#include "env/startargs.h"
#include "persistence/circuit_document.h"
#include "persistence/settings.h"
#include "plot/diagram.h"
#include "ui/dialog_service.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace tlm {

class TBandController;
class TClock;
class TDiagramView;
class TDocumentEvents;
class TFieldTable;
class TFitController;
class TFloatRangeEdit;
class THistoryController;
class TImportController;
class TLinesController;
class TMeasureController;
class TNumUpDown;
class TOutputController;
class TPartsController;
class TPoleZeroController;
class TReadoutController;
class TRecentFilesMenu;
class TTuningController;
class TViewOptionsController;
class TZoomController;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // A window without a settings file (nothing is read or written).
  explicit TMainForm(QWidget* parent = nullptr);
  // The same with its controllers' time from `clock` (tests move it by hand).
  explicit TMainForm(TClock& clock, QWidget* parent = nullptr);
  // The program's window: its settings are read from `where` now and written there once at
  // the end (also when the desktop session ends).
  explicit TMainForm(const TSettingsLocation& where, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The first show: the saved place and state, the list of printers asked for in the
  // background, and the start circuit (the last one named in `args`, else the last one of
  // the settings).
  void FirstShow(const TStartArguments& args);
  // What would be written now.
  TSettings CurrentSettings() const;
  void WriteSettings();

  // ---- output ----
  std::string PrtName;
  // The printer of Print; nullptr until the printers are known and while none is installed.
  QPrinter* Printer() const;
  // The installed printers have been listed (in the background at the first show): selects
  // the one named PrtName, else the default one, and updates page and status line.
  void PrintersKnown(const QStringList& names, const QString& defaultName);
  void UpdatePaperSize();
  void ShowPrinterStatus();
  // What copy, export and print draw: the calculation shown, or only the frame while nothing
  // valid is calculated.
  TDiagramData OutputData() const;

  TCircuitDocument& Document() { return FDocument; }
  const TCircuitDocument& Document() const { return FDocument; }
  TCalculator& Calculator() { return FCalculator; }
  const TCalculator& Calculator() const { return FCalculator; }

  // ---- controllers ----
  TFieldTable& Fields() { return *FFields; }
  TPartsController& Parts() { return *FParts; }
  TLinesController& Lines() { return *FLines; }
  THistoryController& History() { return *FHistory; }
  TTuningController& Tuning() { return *FTuning; }
  TBandController& Band() { return *FTolerance; }
  TReadoutController& Readout() { return *FReadout; }
  TMeasureController& Measurements() { return *FMeasure; }
  TOutputController& Output() { return *FOutput; }
  TViewOptionsController& ViewOptions() { return *FViewOptions; }
  TZoomController& Zoom() { return *FZoom; }
  TPoleZeroController& Poles() { return *FPoles; }
  TFitController& Fit() { return *FFit; }

  // The start: the named circuit is loaded and calculated; an empty name, or a load that
  // fails (its message is shown), gives the empty circuit.
  void StartWith(const std::string& fileName);

  std::string DataPath;
  std::string VerName;

  // ---- operations ----
  void NewCircuit();
  // The component list and the node fields (those not typed into) from the document.
  void ShowParts();
  void ShowScales();
  // The limits that the calculation set into the fields of the automatic axes.
  void ShowAutoLimits();
  // Node and axis fields into the circuit; the first bad field is reported and gets the focus.
  bool ReadControls();
  // Whether the circuit or any field was changed; DataModified stays as it is.
  bool CircuitModified();
  void ClearModified();
  // The typed marks of the fields alone.
  void ClearFieldMarks();
  void UpdateView();
  void ShowLineSettings();
  void ReadLineSettings();
  void SetDefaultLines();
  // A 40 x 8 sample of the colour for a colour button.
  static QPixmap DrawColorSample(std::int32_t color);
  // Place of the component of the selected row in the circuit; 0 without a selection.
  int SelectedPart() const;

  // ---- handlers ----
  void ItemNewClick();
  void ItemLoadClick();
  void ItemImportClick();
  bool ItemSaveClick();
  bool ItemSaveAsClick();
  void FileListClick(const std::string& fileName);
  void ItemQuitClick();
  void btnShowClick();
  void btnCopyClick();
  void btnExportClick();
  void btnPrintClick();
  void ItemDirClick();
  void ItemPrintSetupClick();
  void ItemShowHelpClick();
  void ItemInfoClick();
  void btnNewClick();
  void btnEditClick();
  void btnDelClick();
  void btnVarClick();
  void lvPartsClick();
  void lvPartsExit();
  void pcDiagramChange();
  // Any of the four "automatic" boxes of the axes, with the fields it locks.
  void cbAutoClick(QCheckBox* box, QLineEdit* from, QLineEdit* to);
  void DataModifiedClick();
  void sbFixClick(int tag);
  void sbVarClick(int tag);
  void edLwFixChange();
  void edLwVarChange();
  void ItemMeasureClick();
  void ItemCopyTransferClick();
  void ItemCopyLatexClick();
  void rbLowerClick();
  void ItemUndoClick();
  void ItemRedoClick();
  // Steps the selected component's value by `steps` series steps (or decades); steps that
  // come in while one is calculated and drawn are taken together.
  void TuneSelected(int steps, bool decade);
  // The fields and buttons the user changed into the document, one named change for each
  // group (description, nodes, each axis); a typed field that cannot be read stays as typed.
  void CommitFields();
  void ItemTolerancesClick();
  void ItemFitClick();
  void ItemShowBandClick();
  void ItemEqualScaleClick();
  void ItemPageLabelsClick();
  void ItemResetZoomClick();

  QAction* ItemTolerances = nullptr;
  QAction* ItemShowBand = nullptr;  // checkable: the band on and off without the dialog
  QProgressBar* pbBand = nullptr;
  QLabel* laBand = nullptr;  // what became of the last band, when it needs telling

  // Runs a handler; an exception it lets out is shown in an error box and the program goes on.
  void Guarded(const std::function<void()>& handler);
  // Runs a command in Guarded: first the full results of a tuning step that has not settled
  // yet (whatever reads the results besides the diagram and the read-out sees a full
  // calculation), then the handler.
  void Command(const std::function<void()>& handler);

  // ---- controls ----
  QAction* ItemNew;
  QAction* ItemLoad;
  QAction* ItemImport;
  QAction* ItemSave;
  QAction* ItemSaveAs;
  QMenu* ItemFileList;
  QAction* ItemQuit;
  QAction* ItemUndo;
  QAction* ItemRedo;
  QAction* ItemShow;
  QAction* ItemCopy;
  QAction* ItemExport;
  QAction* ItemPrint;
  QAction* ItemDir;
  QAction* ItemPrintSetup;
  QAction* ItemShowHelp;
  QAction* ItemInfo;
  QAction* ItemMeasure;
  QAction* ItemEqualScale = nullptr;  // checkable, as the next one
  QAction* ItemPageLabels = nullptr;
  QAction* ItemResetZoom = nullptr;     // Home over the diagram
  QAction* ItemCopyTransfer = nullptr;  // Copy H(s)
  QAction* ItemCopyLatex = nullptr;     // Copy H(s) as LaTeX
  QAction* ItemFit;
  // The "Components" menu: the commands of the buttons below the component list.
  QAction* ItemPartNew;
  QAction* ItemPartEdit;
  QAction* ItemPartDelete;
  QAction* ItemPartVar;

  QToolBar* pnlTools;
  QAction* btnNewCirc;
  QAction* btnLoadCirc;
  QAction* btnSaveCirc;
  QAction* btnCopy;
  QAction* btnPrint;
  QAction* btnExport;
  QAction* btnDraw;
  QAction* btnExit;

  QSplitter* spMain;  // between the drawing area and the data panel
  TDiagramView* GrafikFeld;
  QLabel* StatusText;

  QWidget* pnlData;
  QGroupBox* gbCircuit;
  QLineEdit* edDescription;
  QTreeWidget* lvParts;
  QPushButton* btnNew;
  QPushButton* btnEdit;
  QPushButton* btnDel;
  QPushButton* btnVar;
  QGroupBox* gbNodes;
  QLineEdit* edInput;
  QLineEdit* edOutputs;
  QLineEdit* edRef;
  QPushButton* btnShow;

  QTabWidget* pcDiagram;
  QWidget* tsFreq;
  QWidget* tsOk;
  QWidget* tsLines;
  QRadioButton* rbFrLin;
  QRadioButton* rbFrLog;
  QLineEdit* edFrFrom;
  QLineEdit* edFrTo;
  QRadioButton* rbAmLin;
  QRadioButton* rbAmLog;
  QRadioButton* rbAmdB;
  QCheckBox* cbAmAuto;
  QLineEdit* edAmFrom;
  QLineEdit* edAmTo;
  QCheckBox* cbPhAuto;
  QLineEdit* edPhFrom;
  QLineEdit* edPhTo;
  QLabel* laDegFrom;
  QLabel* laDegTo;
  QRadioButton* rbLowPhase;
  QRadioButton* rbLowDelay;
  QRadioButton* rbLowPoles = nullptr;
  QRadioButton* rbPoleHz = nullptr;  // the map's axes
  QRadioButton* rbPoleRad = nullptr;
  QCheckBox* cbRtAuto;
  QLineEdit* edRtFrom;
  QLineEdit* edRtTo;
  QCheckBox* cbItAuto;
  QLineEdit* edItFrom;
  QLineEdit* edItTo;

  std::array<QToolButton*, 5> sbFix{};  // places 1 ... 4
  std::array<QToolButton*, 5> sbVar{};
  TFloatRangeEdit* edLwFix;
  TFloatRangeEdit* edLwVar;
  TNumUpDown* udLwFix;
  TNumUpDown* udLwVar;
  QRadioButton* rbFixSolid;
  QRadioButton* rbFixDashed;
  QRadioButton* rbFixDotted;
  QRadioButton* rbVarSolid;
  QRadioButton* rbVarDashed;
  QRadioButton* rbVarDotted;
  QCheckBox* cbShades;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Layout (one builder per part of the window).
  void CreateActions();
  void CreateMenus();
  void CreateEditMenu();
  void CreateToolBar();
  QWidget* CreateDataPanel();
  QWidget* CreateBodePage();
  QWidget* CreateNyquistPage();
  QWidget* CreateLinesPage();
  QWidget* CreateLowerPanelBox(QWidget* parent);
  void CreateBandControls();
  void CreateViewItems();
  // The controllers over the controls, and how they are connected.
  void CreateControllers();
  // The one table of the fields and buttons (fqmain_mapping.cpp).
  void BindFields();

  // After a component command: the circuit calculated at once, the curves shown before it
  // faintly beneath the new ones until the next change; why it could not be calculated goes
  // to the status bar.
  void CalculateAfterCommand(const TCalculationPtr& before);
  // Asks "Save circuit?" when the circuit was changed; false when the command must stop
  // (Cancel, or Yes and the save did not complete).
  bool AskToSave();
  // Loads and calculates; false (after the message) when the file was not loaded.
  bool LoadFile(const std::string& fileName, bool addToRecent);
  // Limits of the document that no diagram can show: the first is named, its field gets the
  // focus, and true is returned.
  bool RefusedScales();
  void ReportSaveFailure(const std::string& message);
  // Saves under the name, after asking when that would write over another program's change;
  // false when nothing was saved.
  bool SaveTo(const std::string& fileName, bool addToRecent);
  // The controls follow a change of the document.
  void DocumentReplaced();
  void DocumentChanged(const TDocumentChange& change);
  void UpdateTitle();
  void ConnectAutoBox(QCheckBox* box, QLineEdit* from, QLineEdit* to);
  // What the drawing area draws, and the calculation it comes from; null without one. `whole`
  // (copy, export, print) waits for what the screen may draw when it arrives.
  TCalculationPtr FillDiagram(TDiagramData& data, bool whole = false) const;
  // Whether a key or wheel event is a tuning step or Esc for the ghost curves (taken).
  bool TuningEvent(QObject* watched, QEvent* event);

  void ReadSettings(const TSettingsLocation& where);
  // Writes the settings unless the program's end has already done so.
  void FinishSettings();

  TClock& FClock;
  TCircuitDocument FDocument;
  TCalculator FCalculator{FDocument};
  // Made after the controls, gone before document and calculator.
  std::unique_ptr<TDocumentEvents> FEvents;
  std::unique_ptr<TFieldTable> FFields;
  std::unique_ptr<TPartsController> FParts;
  std::unique_ptr<TLinesController> FLines;
  std::unique_ptr<THistoryController> FHistory;
  std::unique_ptr<TTuningController> FTuning;
  std::unique_ptr<TBandController> FTolerance;
  std::unique_ptr<TReadoutController> FReadout;
  std::unique_ptr<TMeasureController> FMeasure;
  std::unique_ptr<TOutputController> FOutput;
  std::unique_ptr<TViewOptionsController> FViewOptions;
  std::unique_ptr<TZoomController> FZoom;
  std::unique_ptr<TPoleZeroController> FPoles;
  std::unique_ptr<TImportController> FImport;
  std::unique_ptr<TFitController> FFit;
  std::unique_ptr<TRecentFilesMenu> FRecentMenu;
  QButtonGroup* FFixStyles = nullptr;
  QButtonGroup* FVarStyles = nullptr;
  // The settings: where they live and what was read (fqmain_settings.cpp).
  struct TSettingsState;
  struct TSettingsStateDeleter {
    void operator()(TSettingsState* state) const;
  };
  std::unique_ptr<TSettingsState, TSettingsStateDeleter> FSettings;
};

}  // namespace tlm
