#pragma once
// TMainForm: the main window, a view over the open circuit (TCircuitDocument). Its code is
// split by responsibility: fqmain.cpp the shell (menus, tool bar, commands, keys),
// fqmain_parts.cpp the component list, fqmain_axes.cpp the axis pages, fqmain_lines.cpp the
// "Lines" page, fqmain_mapping.cpp the controls <-> document mapping, fqmain_undo.cpp undo
// and redo, fqmain_tune.cpp instant tuning, fqmain_readout.cpp the measurements and the lower
// panel's choice; the drawing area is TDiagramView (fqmain_diagram.h).
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "env/startargs.h"
#include "persistence/circuit_document.h"
#include "persistence/settings.h"
#include "plot/diagram.h"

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
class QShortcut;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace tlm {

class TBandRunner;
class TDiagramView;
class TGroupDelayCache;
class TFloatRangeEdit;
class TNumUpDown;
class TRecentFilesMenu;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // A window without a settings file (nothing is read or written).
  explicit TMainForm(QWidget* parent = nullptr);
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
  // What copy, export and print draw: the last calculation, or only the frame while nothing
  // valid is calculated.
  TDiagramData OutputData() const;

  TCircuitDocument& Document() { return FDocument; }
  const TCircuitDocument& Document() const { return FDocument; }

  // The start: the named circuit is loaded and calculated; an empty name, or a load that
  // fails (its message is shown), gives the empty circuit.
  void StartWith(const std::string& fileName);

  std::string DataPath;
  std::string VerName;

  // ---- operations ----
  void NewCircuit();
  void ShowParts();
  void ShowScales();
  // The limits that the calculation set into the fields of the automatic axes.
  void ShowAutoLimits();
  // Node and axis fields into the circuit; the first bad field is reported and gets the focus.
  bool ReadControls();
  // Whether the circuit or any field was changed; DataModified stays as it is.
  bool CircuitModified();
  void ClearModified();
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
  void rbLowerClick();
  void ItemUndoClick();
  void ItemRedoClick();
  // Steps the selected component's value by `steps` series steps (or decades); steps that
  // come in while one is calculated and drawn are taken together.
  void TuneSelected(int steps, bool decade);
  // Whether the curves before the tuning gesture are drawn beneath the present ones.
  bool HasGhostCurves() const { return FGhost != nullptr; }

  // The fields and buttons the user changed into the document, one named change for each
  // group (description, nodes, each axis); a typed field that cannot be read stays as typed.
  void CommitFields();

  // ---- tolerance band (fqmain_band.cpp) ----
  void ItemTolerancesClick();
  void ItemShowBandClick();
  // The band of the shown calculation; nullptr while there is none.
  const TToleranceBand* ShownBand() const;
  // Stops a running band calculation (Esc); the diagram stays as it is.
  void CancelBand();
  TBandRunner& BandRunner() { return *FBandRunner; }
  QAction* ItemTolerances = nullptr;
  QAction* ItemShowBand = nullptr;  // checkable: the band on and off without the dialog
  QProgressBar* pbBand = nullptr;
  QLabel* laBand = nullptr;  // what became of the last band, when it needs telling

  // Runs a handler; an exception it lets out is shown in an error box and the program goes on.
  // Quick results of tuning steps are replaced by a full calculation first.
  void Guarded(const std::function<void()>& handler);
  // The same for a tuning step and the keys and wheel that may make one: quick results stay.
  void GuardedStep(const std::function<void()>& handler);
  void RunGuarded(const std::function<void()>& handler, bool settle);

  // ---- controls ----
  QAction* ItemNew;
  QAction* ItemLoad;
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

  QToolBar* pnlTools;
  QAction* btnNewCirc;
  QAction* btnLoadCirc;
  QAction* btnSaveCirc;
  QAction* btnCopy;
  QAction* btnPrint;
  QAction* btnExport;
  QAction* btnDraw;
  QAction* btnExit;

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

  // Asks "Save circuit?" when the circuit was changed; false when the command must stop
  // (Yes was answered and the save did not complete).
  bool AskToSave();
  // Loads and calculates; false (after the message) when the file was not loaded.
  bool LoadFile(const std::string& fileName, bool addToRecent);
  void ReportSaveFailure(const std::string& message);
  void DocumentChanged(const TDocumentChange& change);
  // Undo and redo.
  void StepHistory(bool back);
  void UpdateUndoItems();
  void ShowRestored(const TDocumentChange& change);
  // Instant tuning.
  void ApplyTuning();
  bool TuningEvent(QObject* watched, QEvent* event);
  void ClearGhost();
  // The value column of one row, in place.
  void ShowPartRow(int place);
  // Whether an undo or redo key is the window's and not a field's own.
  bool HistoryKeyForWindow(QObject* watched, QKeyEvent* key) const;
  void UpdateTitle();
  void SetAutoFields(QCheckBox* box, QLineEdit* from, QLineEdit* to);
  void ConnectAutoBox(QCheckBox* box, QLineEdit* from, QLineEdit* to);
  void SetVarButton();
  bool FillDiagram(TDiagramData& data) const;
  // The group delay of the last calculation, computed when the lower panel first shows it.
  void FillGroupDelay(TDiagramData& data) const;
  void ShowLowerPanel();
  // The group delay and the markers belong to the results that were replaced; the
  // measurements window, when open, takes the table of the new ones.
  void ResultsReplaced();
  // The open measurements window takes the table of the results and the band shown now.
  void RefreshMeasurements();
  // Every one-line field with its own modified mark.
  std::vector<QLineEdit*> MarkedFields() const;
  // The band: its menu item, progress bar and Esc key; started and dropped as the document
  // changes.
  void CreateBandControls();
  void BandDocumentChanged(const TDocumentChange& change);
  void StartBand();
  void DropBand();
  void BandProgress();
  void BandFinished(TBandOutcome outcome, const QString& message);
  // The automatic axes of the shown calculation fitted to the band, or without one back to
  // the curves alone; shown in the fields and drawn.
  void FitAxesToBand(const TToleranceBand* band);

  void SetupOutput();
  void ReadSettings(const TSettingsLocation& where);
  // Writes the settings unless the program's end has already done so.
  void FinishSettings();

  TCircuitDocument FDocument;
  std::unique_ptr<TRecentFilesMenu> FRecentMenu;
  QButtonGroup* FFixStyles = nullptr;
  QButtonGroup* FVarStyles = nullptr;
  bool FShowingLines = false;
  std::unique_ptr<TGroupDelayCache> FDelay;
  int FTuneSteps = 0;
  bool FTuneDecade = false;
  bool FTuneQueued = false;
  std::string FTuneName;  // the gesture: component, value at its start, time of its last step
  double FTuneFrom = 0;
  std::chrono::steady_clock::time_point FTuneLast{};
  int FWheelRest = 0;
  bool FRestoredParts = false;  // the last undo or redo step changed the components
  // The results before the tuning gesture, drawn faintly; any other change clears them.
  std::unique_ptr<TResults> FGhost;
  bool FTuningNow = false;
  bool FAutoLimitsBehind = false;  // the automatic axes' fields wait for the gesture's pause
  // The tolerance band and the measurements, which take far longer than a step, follow the
  // turned value once the steps pause.
  QTimer* FTuneSettle = nullptr;
  bool FTuneCalculated = false;  // the last step's calculation went through
  void TuningSettled();
  // Quick results of tuning steps replaced by a full calculation; the status bar tells a failure.
  void SettleResults();
  void CatchUpAutoLimits();
  std::unique_ptr<TBandRunner> FBandRunner;
  QTimer* FBandTimer = nullptr;
  QShortcut* FBandCancel = nullptr;
  TToleranceSettings FBandSettings;  // of the band shown or running
  qint64 FBandStarted = 0;           // ms since the epoch
  bool FAxesHoldBand = false;        // the automatic limits of the shown results hold a band
  // Printer, page and settings (fqmain_output.cpp, fqmain_settings.cpp).
  struct TOutput;
  struct TOutputDeleter {
    void operator()(TOutput* output) const;
  };
  std::unique_ptr<TOutput, TOutputDeleter> FOutput;
};

// The title text "Tallowmere" of the main window's message boxes.
inline constexpr const char* kAppTitle = "Tallowmere";

}  // namespace tlm
