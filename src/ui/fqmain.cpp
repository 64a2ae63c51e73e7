#include "ui/fqmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <filesystem>

#include "env/numtext.h"
#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "env/version.h"
#include "qt/document_events.h"
#include "ui/band_controller.h"
#include "ui/clock.h"
#include "ui/dialog_service.h"
#include "ui/field_table.h"
#include "ui/fit_controller.h"
#include "ui/fqmain_diagram.h"
#include "ui/fqmain_recent.h"
#include "ui/guarded.h"
#include "ui/helpwindow.h"
#include "ui/history_controller.h"
#include "ui/import_controller.h"
#include "ui/lines_controller.h"
#include "ui/measure_controller.h"
#include "ui/msgdialogs.h"
#include "ui/numberedit.h"
#include "ui/output_controller.h"
#include "ui/parts_controller.h"
#include "ui/polezero_controller.h"
#include "ui/qtext.h"
#include "ui/readout_controller.h"
#include "ui/tuning_controller.h"
#include "ui/view_options_controller.h"
#include "ui/zoom_controller.h"

namespace tlm {

namespace {

// The desktop's icon where its theme has one, else our own.
QIcon Icon(const char* themeName, const char* ownName) {
  return QIcon::fromTheme(QString::fromLatin1(themeName),
                          QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(ownName))));
}

// Collects what a calculation says, to be shown in one box after it: its refusal or fault,
// or one line for each variant left out or calculated without its point at 0 Hz, named by
// its value when the circuit has variable values.
class TWindowReporter : public TCalcReporter {
 public:
  explicit TWindowReporter(const TCircuit& circuit) : FCircuit(circuit) {}
  void Report(TCalcReportKind, const std::string& message) override { Lines.push_back(message); }
  void ReportUnsolvable(int variant, const std::string& message) override {
    Lines.push_back(Variant(variant) + message);
  }
  void ReportVariantFault(int variant, const std::string& message) override {
    Lines.push_back(Variant(variant) + message);
  }
  void ReportMissingPoint(int variant, const std::string& message) override {
    Lines.push_back(Variant(variant) + message);
  }
  // Every line in one, "Error during data processing!" for a failure that said nothing.
  std::string Text(bool failed, const char* joint) const {
    std::string text;
    for (const std::string& line : Lines) text += (text.empty() ? "" : joint) + line;
    return text.empty() && failed ? Tr("Error during data processing!") : text;
  }
  // One box with every line.
  void Show(bool failed) const {
    if (const std::string text = Text(failed, "\n"); !text.empty())
      Dialogs().Error(kAppTitle, text);
  }
  std::vector<std::string> Lines;

 private:
  // "R2 = 2.2k: " for a variant of a circuit with variable values.
  std::string Variant(int variant) const {
    const TCircuit& c = FCircuit;
    if (c.VarValues.empty() || c.VarNdx < 1 || c.VarNdx > c.PartCount) return {};
    const double value = variant == 0 ? c.Parts[c.VarNdx].Value
                         : variant <= static_cast<int>(c.VarValues.size())
                             ? c.VarValues[variant - 1]
                             : 0.0;
    return PartName(c.Parts[c.VarNdx]) + " = " + FloatToShortPrefixStr(value) + ": ";
  }
  const TCircuit& FCircuit;
};

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(SystemClock(), parent) {}

TMainForm::TMainForm(TClock& clock, QWidget* parent) : QMainWindow(parent), FClock(clock) {
  setObjectName(QStringLiteral("MainForm"));
  VerName = tlm::VerName();
  setWindowIcon(QIcon(QStringLiteral(":/icons/org.brackenlore.Tallowmere.svg")));
  DataPath = UserDocumentsFolder();
  if (DataPath.empty() || !FolderExists(DataPath)) DataPath = std::filesystem::current_path();
  FDocument.SetClock([&clock] { return clock.Now(); });

  CreateActions();
  CreateMenus();
  CreateToolBar();

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  spMain = new QSplitter(Qt::Horizontal, central);
  spMain->setObjectName(QStringLiteral("spMain"));
  spMain->setChildrenCollapsible(false);
  GrafikFeld = new TDiagramView(spMain);
  GrafikFeld->setObjectName(QStringLiteral("GrafikFeld"));
  GrafikFeld->SetSource([this](TDiagramData& data) { return FillDiagram(data); });
  spMain->addWidget(GrafikFeld);
  // On a screen too low for the whole panel it scrolls, rather than the window leaving the
  // screen.
  auto* panelArea = new QScrollArea(spMain);
  panelArea->setObjectName(QStringLiteral("saData"));
  panelArea->setFrameShape(QFrame::NoFrame);
  panelArea->setWidgetResizable(true);
  panelArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panelArea->setWidget(CreateDataPanel());
  panelArea->setMinimumWidth(pnlData->minimumSizeHint().width() +
                             panelArea->verticalScrollBar()->sizeHint().width());
  spMain->addWidget(panelArea);
  // The diagram takes what the window gains; the data panel keeps its width.
  spMain->setStretchFactor(0, 1);
  spMain->setStretchFactor(1, 0);
  layout->addWidget(spMain);
  setCentralWidget(central);

  StatusText = new QLabel(this);
  StatusText->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->addWidget(StatusText, 1);

  CreateBandControls();
  CreateViewItems();
  CreateControllers();

  FRecentMenu = std::make_unique<TRecentFilesMenu>(ItemFileList, FDocument.FileList());
  THistoryList& files = FDocument.FileList();
  files.SetRadioMenu(true);
  files.SetMenu(FRecentMenu.get());
  // The name lives in the list, which the handler changes: take a copy first.
  files.SetOnAutoItemClick([this](THistoryMenu*, const std::string& name) {
    const std::string fileName = name;  // NOLINT(performance-unnecessary-copy-initialization)
    Command([this, fileName] { FileListClick(fileName); });
  });

  for (QLineEdit* field : FFields->Fields()) {
    connect(field, &QLineEdit::textEdited, this, [this] { setWindowModified(true); });
    // A field left is a change of its own for undo.
    connect(field, &QLineEdit::editingFinished, this,
            [this] { Command([this] { CommitFields(); }); });
  }
  for (QLineEdit* field : {static_cast<QLineEdit*>(edLwFix), static_cast<QLineEdit*>(edLwVar)})
    connect(field, &QLineEdit::textEdited, this, [this] { setWindowModified(true); });
  for (QRadioButton* b : {rbAmLin, rbAmLog, rbAmdB})
    connect(b, &QRadioButton::clicked, this, [this] { Command([this] { CommitFields(); }); });
  // The title line of the diagram follows the description as it is typed.
  connect(edDescription, &QLineEdit::textChanged, GrafikFeld, &TDiagramView::Invalidate);
  qApp->installEventFilter(this);
  SetMainForm(this);
  resize(1000, 720);
  NewCircuit();
}

TMainForm::~TMainForm() {
  // The base destructors hide the window and its fields, which emit signals (a field left
  // finishes its editing): by then this is no longer a TMainForm to handle them.
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
  FTolerance->Cancel();
  FinishSettings();
  qApp->removeEventFilter(this);
  FDocument.FileList().SetMenu(nullptr);
  if (MainForm() == this) SetMainForm(nullptr);
}

void TMainForm::CreateControllers() {
  FEvents = std::make_unique<TDocumentEvents>(FDocument, FCalculator);
  const TControllerContext context{FDocument, FCalculator, *FEvents, FClock};
  FFields = std::make_unique<TFieldTable>(FDocument);
  BindFields();
  FParts = std::make_unique<TPartsController>(
      FDocument,
      TPartsControls{lvParts, btnEdit, btnDel, btnVar, ItemPartEdit, ItemPartDelete, ItemPartVar});
  FLines = std::make_unique<TLinesController>(
      FDocument, TLinesControls{sbFix, sbVar, edLwFix, edLwVar, rbFixSolid, rbFixDashed,
                                rbFixDotted, rbVarSolid, rbVarDashed, rbVarDotted, cbShades});
  FHistory = std::make_unique<THistoryController>(FDocument, FCalculator, ItemUndo, ItemRedo);
  FTuning = std::make_unique<TTuningController>(
      context, [this] { return SelectedPart(); }, [this] { CommitFields(); });
  FTolerance = std::make_unique<TBandController>(context, TBandControls{pbBand, laBand, this});
  FReadout = std::make_unique<TReadoutController>(context, GrafikFeld);
  FMeasure =
      std::make_unique<TMeasureController>(context, this, [this] { return FTolerance->Shown(); });
  FOutput = std::make_unique<TOutputController>(
      PrtName, TOutputControls{GrafikFeld, StatusText, ItemPrint, ItemPrintSetup},
      [this] { return OutputData(); });
  FViewOptions = std::make_unique<TViewOptionsController>(
      FDocument, *FEvents, TViewOptionsControls{ItemEqualScale, ItemPageLabels});
  FZoom = std::make_unique<TZoomController>(context, [this] { CommitFields(); });
  FPoles = std::make_unique<TPoleZeroController>(
      context, TPoleZeroControls{ItemCopyTransfer, ItemCopyLatex});
  FImport = std::make_unique<TImportController>(context, [this] { return AskToSave(); });
  FFit = std::make_unique<TFitController>(
      context, [this] { return SelectedPart(); }, [this] { return ReadControls(); });

  // The controls follow the document; the drawing area follows everything it draws.
  const TDocumentEvents* events = FEvents.get();
  connect(events, &TDocumentEvents::Replaced, this, &TMainForm::DocumentReplaced);
  connect(events, &TDocumentEvents::Changed, this, &TMainForm::DocumentChanged);
  connect(events, &TDocumentEvents::TitleChanged, this, &TMainForm::UpdateTitle);
  for (auto signal : {&TDocumentEvents::Replaced, &TDocumentEvents::Dropped})
    connect(events, signal, GrafikFeld, &TDiagramView::Invalidate);
  connect(events, &TDocumentEvents::Changed, GrafikFeld, &TDiagramView::Invalidate);
  connect(events, &TDocumentEvents::Calculated, GrafikFeld, &TDiagramView::Invalidate);
  // The automatic axes' fields follow the settled calculation: during a gesture their numbers
  // are in the diagram, and repainting the fields is a good part of a small step.
  connect(events, &TDocumentEvents::Settled, this, &TMainForm::ShowAutoLimits);
  connect(FTolerance.get(), &TBandController::BandChanged, this, [this] {
    FMeasure->BandChanged();
    GrafikFeld->Invalidate();
  });
  connect(FMeasure.get(), &TMeasureController::ListColumnChanged, this,
          [this](const TSensitivityColumn& column) { FParts->ShowSensitivity(column); });
  connect(FTolerance.get(), &TBandController::AxesChanged, this, [this] {
    ShowAutoLimits();
    // Pinned markers sit where the old axes put them.
    FReadout->DropMarkers();
    GrafikFeld->Invalidate();
  });
  // The printer line again once a step is no news.
  connect(FTuning.get(), &TTuningController::StatusChanged, this, [this](const QString& text) {
    if (text.isEmpty())
      FOutput->ShowPrinterStatus();
    else
      StatusText->setText(text);
  });
  connect(FTuning.get(), &TTuningController::PartStepped, this,
          [this](int place) { FParts->ShowRow(place); });
  connect(FTuning.get(), &TTuningController::GhostChanged, GrafikFeld, &TDiagramView::Invalidate);
  // A row chosen by the user, with the mouse or the keys, is the moment to say how to tune it.
  connect(lvParts, &QTreeWidget::itemPressed, FTuning.get(),
          [this] { FTuning->OfferHint(SelectedPart()); });
  connect(lvParts, &QTreeWidget::itemSelectionChanged, FTuning.get(), [this] {
    if (lvParts->hasFocus()) FTuning->OfferHint(SelectedPart());
  });

  // The mouse over the diagram zooms and pans; the axes' fields follow.
  connect(
      GrafikFeld, &TDiagramView::ZoomRequested, this,
      [this](const TPanelZoom& zoom, bool wheel) { Command([&] { FZoom->Zoom(zoom, wheel); }); });
  connect(GrafikFeld, &TDiagramView::PanRequested, this,
          [this](const TPanelZoom& zoom) { Command([&] { FZoom->Pan(zoom); }); });
  connect(GrafikFeld, &TDiagramView::PanEnded, this,
          [this] { Command([this] { FZoom->EndPan(); }); });
  connect(GrafikFeld, &TDiagramView::ResetRequested, this,
          [this] { Command([this] { ItemResetZoomClick(); }); });
  connect(FZoom.get(), &TZoomController::AxesChanged, this,
          [this](const TCircuitData& was) { FFields->ShowChanged(was); });
  connect(FZoom.get(), &TZoomController::StatusChanged, StatusText, &QLabel::setText);
  connect(FPoles.get(), &TPoleZeroController::Changed, GrafikFeld, &TDiagramView::Invalidate);
  connect(FFit.get(), &TFitController::PartChanged, this,
          [this](int place) { FParts->ShowRow(place); });
  connect(FFit.get(), &TFitController::GhostChanged, GrafikFeld, &TDiagramView::Invalidate);
}

void TMainForm::Guarded(const std::function<void()>& handler) { GuardedCall(handler); }

void TMainForm::Command(const std::function<void()>& handler) {
  GuardedCall([&] {
    FTuning->Settle();
    handler();
  });
}

// ---- shell ----

void TMainForm::CreateActions() {
  const auto action = [this](const char* name, const QString& caption,
                             std::initializer_list<QKeySequence> keys, void (TMainForm::*slot)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(QList<QKeySequence>(keys));
    connect(a, &QAction::triggered, this,
            [this, slot] { Command([this, slot] { (this->*slot)(); }); });
    return a;
  };
  ItemNew = action("ItemNew", T("&New .."), {QKeySequence::New}, &TMainForm::ItemNewClick);
  ItemLoad = action("ItemLoad", T("&Load .."), {Qt::Key_F3, QKeySequence::Open},
                    &TMainForm::ItemLoadClick);
  ItemImport = action("ItemImport", T("&Import netlist .."), {}, &TMainForm::ItemImportClick);
  ItemSave = new QAction(T("&Save .."), this);
  ItemSave->setObjectName(QStringLiteral("ItemSave"));
  ItemSave->setShortcuts({Qt::Key_F2, QKeySequence::Save});
  connect(ItemSave, &QAction::triggered, this, [this] { Command([this] { ItemSaveClick(); }); });
  ItemSaveAs = new QAction(T("Save &as .."), this);
  ItemSaveAs->setObjectName(QStringLiteral("ItemSaveAs"));
  ItemSaveAs->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
  connect(ItemSaveAs, &QAction::triggered, this,
          [this] { Command([this] { ItemSaveAsClick(); }); });
  ItemQuit = action("ItemQuit", T("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)},
                    &TMainForm::ItemQuitClick);
  ItemShow = action("ItemShow", T("&Show"), {Qt::Key_F5}, &TMainForm::btnShowClick);
  ItemCopy = action("ItemCopy", T("&Copy"), {QKeySequence(Qt::CTRL | Qt::Key_C)},
                    &TMainForm::btnCopyClick);
  ItemExport = action("ItemExport", T("&Export"), {QKeySequence(Qt::CTRL | Qt::Key_E)},
                      &TMainForm::btnExportClick);
  ItemPrint = action("ItemPrint", T("&Print"), {QKeySequence(Qt::CTRL | Qt::Key_P)},
                     &TMainForm::btnPrintClick);
  ItemDir = action("ItemDir", T("&Directory"), {}, &TMainForm::ItemDirClick);
  ItemPrintSetup = action("ItemPrintSetup", T("&Printer"), {}, &TMainForm::ItemPrintSetupClick);
  ItemShowHelp = action("ItemShowHelp", T("&Show"), {Qt::Key_F1}, &TMainForm::ItemShowHelpClick);
  ItemInfo = action("ItemInfo", T("&Information"), {}, &TMainForm::ItemInfoClick);
  ItemMeasure = action("ItemMeasure", T("&Measurements"), {QKeySequence(Qt::CTRL | Qt::Key_M)},
                       &TMainForm::ItemMeasureClick);
  ItemMeasure->setShortcutContext(Qt::WindowShortcut);
  ItemPartNew = action("ItemPartNew", T("&New .."), {Qt::Key_Insert}, &TMainForm::btnNewClick);
  ItemPartNew->setShortcutContext(Qt::WindowShortcut);
  // Enter and Del act on the row of the list that has the focus; elsewhere Enter shows the
  // diagram and Del deletes text.
  ItemPartEdit = action("ItemPartEdit", T("&Edit .."), {Qt::Key_Return}, &TMainForm::btnEditClick);
  ItemPartDelete =
      action("ItemPartDelete", T("&Delete"), {Qt::Key_Delete}, &TMainForm::btnDelClick);
  for (QAction* a : {ItemPartEdit, ItemPartDelete}) a->setShortcutContext(Qt::WidgetShortcut);
  ItemPartVar = action("ItemPartVar", T("&Variable .."), {Qt::Key_F6}, &TMainForm::btnVarClick);
  ItemPartVar->setShortcutContext(Qt::WindowShortcut);
  ItemCopyTransfer =
      action("ItemCopyTransfer", T("Copy &H(s)"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
             &TMainForm::ItemCopyTransferClick);
  ItemCopyLatex =
      action("ItemCopyLatex", T("Copy H(s) as &LaTeX"), {}, &TMainForm::ItemCopyLatexClick);
  ItemCopyTransfer->setShortcutContext(Qt::WindowShortcut);
  ItemFit = action("ItemFit", T("Values for a &target …"), {}, &TMainForm::ItemFitClick);
  // Printing waits for the list of printers (fqmain_output.cpp).
  for (QAction* a : {ItemPrint, ItemPrintSetup}) a->setEnabled(false);
  for (QAction* a : {ItemNew, ItemLoad, ItemSave, ItemSaveAs, ItemQuit, ItemShow, ItemCopy,
                     ItemExport, ItemPrint, ItemDir, ItemPrintSetup, ItemShowHelp, ItemInfo})
    a->setShortcutContext(Qt::WindowShortcut);
}

void TMainForm::CreateMenus() {
  QMenu* circuit = menuBar()->addMenu(T("&Circuit"));
  circuit->setObjectName(QStringLiteral("miCircuit"));
  circuit->addAction(ItemNew);
  circuit->addAction(ItemLoad);
  circuit->addAction(ItemImport);
  circuit->addAction(ItemSave);
  circuit->addAction(ItemSaveAs);
  circuit->addSeparator();
  ItemFileList = circuit->addMenu(T("&File list"));
  ItemFileList->setObjectName(QStringLiteral("ItemFileList"));
  circuit->addSeparator();
  circuit->addAction(ItemQuit);
  CreateEditMenu();

  QMenu* components = menuBar()->addMenu(T("C&omponents"));
  components->setObjectName(QStringLiteral("miComponents"));
  for (QAction* a : {ItemPartNew, ItemPartEdit, ItemPartDelete, ItemPartVar})
    components->addAction(a);
  components->addSeparator();
  components->addAction(ItemFit);

  QMenu* diagram = menuBar()->addMenu(T("&Diagram"));
  diagram->setObjectName(QStringLiteral("miDiagram"));
  diagram->addAction(ItemShow);
  diagram->addAction(ItemMeasure);
  diagram->addSeparator();
  diagram->addAction(ItemCopy);
  diagram->addAction(ItemExport);
  diagram->addAction(ItemPrint);
  diagram->addSeparator();
  diagram->addAction(ItemCopyTransfer);
  diagram->addAction(ItemCopyLatex);

  QMenu* settings = menuBar()->addMenu(T("&Settings"));
  settings->setObjectName(QStringLiteral("miSettings"));
  settings->addAction(ItemDir);
  settings->addAction(ItemPrintSetup);

  QMenu* help = menuBar()->addMenu(T("&Help"));
  help->setObjectName(QStringLiteral("miHelp"));
  help->addAction(ItemShowHelp);
  help->addSeparator();
  help->addAction(ItemInfo);
}

void TMainForm::CreateToolBar() {
  pnlTools = new QToolBar(this);
  pnlTools->setObjectName(QStringLiteral("pnlTools"));
  pnlTools->setMovable(false);
  pnlTools->setFloatable(false);
  pnlTools->setIconSize(QSize(28, 28));
  pnlTools->toggleViewAction()->setVisible(false);
  addToolBar(Qt::LeftToolBarArea, pnlTools);
  // A tool button is a second action for the same command, with its own hint.
  const auto button = [this](const char* name, const QString& hint, const QIcon& icon,
                             QAction* command) {
    auto* a = new QAction(icon, hint, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setEnabled(command->isEnabled());
    connect(a, &QAction::triggered, command, &QAction::trigger);
    connect(command, &QAction::enabledChanged, a, &QAction::setEnabled);
    pnlTools->addAction(a);
    pnlTools->widgetForAction(a)->setObjectName(QString::fromLatin1(name));
    return a;
  };
  btnNewCirc = button("btnNewCirc", T("New circuit"), Icon("document-new", "new"), ItemNew);
  btnLoadCirc = button("btnLoadCirc", T("Load circuit"), Icon("document-open", "open"), ItemLoad);
  btnSaveCirc = button("btnSaveCirc", T("Save circuit"), Icon("document-save", "save"), ItemSave);
  btnCopy = button("btnCopy", T("Copy diagram to clipboard"), Icon("edit-copy", "copy"), ItemCopy);
  btnPrint = button("btnPrint", T("Print diagram"), Icon("document-print", "print"), ItemPrint);
  btnExport = button("btnExport", T("Export diagram"), Icon("document-send", "export"), ItemExport);
  btnDraw = button("btnDraw", T("Update view"), Icon("view-refresh", "refresh"), ItemShow);
  auto* spacer = new QWidget(pnlTools);
  spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  pnlTools->addWidget(spacer);
  btnExit = button("btnExit", T("Quit program"), Icon("application-exit", "quit"), ItemQuit);
}

void TMainForm::UpdateTitle() {
  setWindowTitle(Q(DocumentTitle(FDocument.TitleName(), VerName)) + QStringLiteral("[*]"));
  setWindowModified(FDocument.DataModified());
  FHistory->UpdateItems();
}

void TMainForm::DocumentReplaced() {
  statusBar()->clearMessage();
  // So that the node fields take the new circuit's nodes; whether the circuit counts as changed
  // is the document's (a netlist taken in does).
  ClearFieldMarks();
  FFields->ShowAll();
  ShowParts();
  ShowLineSettings();
  ItemShowBand->setChecked(FDocument.Data().Tolerances.ShowBand);
  ClearFieldMarks();
  UpdateTitle();
}

void TMainForm::DocumentChanged(const TDocumentChange& change) {
  // What the last command could not calculate is old news after a change.
  if (change.Kind != chControls) statusBar()->clearMessage();
  if (change.Event == deRestored && change.Record) {
    const TCircuitData& now = FDocument.Data();
    const TCircuitData& was = change.Undone ? change.Record->After : change.Record->Before;
    FFields->ShowChanged(was);
    if (!SameParts(now.Circuit, was.Circuit)) FParts->Show();
    if (now.Lines != was.Lines) ShowLineSettings();
  } else if (change.Record) {
    // A change made elsewhere than in the buttons moves them too (the lower panel's choice).
    FFields->ShowChangedButtons(change.Record->Before);
  }
  if (change.Kind != chControls) FParts->UpdateButtons();
  ItemShowBand->setChecked(FDocument.Data().Tolerances.ShowBand);
  FHistory->UpdateItems();
}

TCalculationPtr TMainForm::FillDiagram(TDiagramData& data, bool whole) const {
  const TCalculationPtr& shown = FCalculator.Current();
  if (!shown) return nullptr;
  data = DiagramDataOf(*shown);
  data.Scales = FTolerance->Scales(*shown);
  // How the page is drawn is no part of the calculation: the choice takes effect at once.
  data.Scales.EqualScale = FDocument.Data().Scales.EqualScale;
  // The screen names the family's curves, and the outputs where there is more than one curve;
  // the page does so when the circuit asks for it.
  data.CurveLabels = true;
  data.Legend = data.ONodeCount > 1 || data.VarCount > 0;
  data.Description = edDescription->text().toStdString();
  data.SchName = FDocument.TitleName();
  data.Kind = DiagramKindOfPage(pcDiagram->currentIndex());
  const TCalculationPtr& ghost = FTuning->HasGhost() ? FTuning->Ghost() : FFit->Ghost();
  if (ghost) data.Ghost = ghost->Results.get();
  data.Lines = FDocument.Data().Lines;
  // The group delay is worked out when the lower panel first shows it; without one the panel
  // keeps the phase.
  if (data.Kind == dkBode && FDocument.Data().Lower == lpGroupDelay) {
    if (const TGroupDelay* delay = FReadout->GroupDelay(*shown)) {
      data.Lower = lpGroupDelay;
      data.GroupDelay = &delay->Delay;
      data.ScDelay = delay->Scale;
    }
  }
  FPoles->FillMap(data, *shown, FTuning->Ghost().get(), whole);
  data.Band = FTolerance->Shown();
  return shown;
}

// ---- commands ----

bool TMainForm::AskToSave() {
  if (!CircuitModified()) return true;
  switch (Dialogs().Ask(kAppTitle, Tr("Save circuit?"))) {
    case anYes:
      return ItemSaveClick();
    case anNo:
      return true;
    case anCancel:
      break;
  }
  return false;
}

void TMainForm::ItemNewClick() {
  if (!AskToSave()) return;
  NewCircuit();
  GrafikFeld->Invalidate();
  edDescription->setFocus();
}

void TMainForm::NewCircuit() { FDocument.New(); }

bool TMainForm::LoadFile(const std::string& fileName, bool addToRecent) {
  std::string message;
  if (!FDocument.Load(fileName, addToRecent, message)) {
    Dialogs().Error(kAppTitle, message);
    return false;
  }
  // Limits that no diagram can show are named, as Show names them; an empty circuit is shown
  // empty, since the refusal of its calculation would be no news after a load.
  if (RefusedScales()) return true;
  TWindowReporter reporter(FDocument.Data().Circuit);
  const bool calculated = FCalculator.Calculate(reporter);
  if (FDocument.Data().Circuit.PartCount > 0) reporter.Show(!calculated);
  return true;
}

void TMainForm::StartWith(const std::string& fileName) {
  // An empty name skips the load, and a failed load ends in the same empty circuit, so the window
  // has a document either way.
  if (fileName.empty() || !LoadFile(fileName, true)) NewCircuit();
}

void TMainForm::ItemLoadClick() {
  if (!AskToSave()) return;
  TFileDialogRequest request;
  request.title = Tr("Load circuit");
  // The dialog opens beside the present circuit; DataPath serves only while the circuit has no
  // file yet.
  request.folder = FDocument.SchName().empty() ? DataPath : ParentFolder(FDocument.SchName());
  request.defaultExt = "nwd";
  request.filters = {Tr("Circuits") + " (*.nwd)", Tr("all") + " (*)"};
  const std::string name = Dialogs().OpenFileName(request);
  if (name.empty()) return;
  LoadFile(name, true);
}

void TMainForm::ItemImportClick() { FImport->Import(DataPath); }

void TMainForm::FileListClick(const std::string& fileName) {
  if (!AskToSave()) return;
  // The name was picked from the list of recent files, so the load is not asked to add it.
  LoadFile(fileName, false);
}

void TMainForm::ReportSaveFailure(const std::string& message) {
  Dialogs().Error(kAppTitle, message);
  // Keeps the circuit marked as changed, so that the next New, Load or Quit asks about saving
  // again.
  FDocument.SetModified();
}

bool TMainForm::SaveTo(const std::string& fileName, bool addToRecent) {
  // Another window or program may have saved the file since: its work is not written over
  // unasked.
  if (FDocument.OverwritesChange(fileName) &&
      !Dialogs().ConfirmWarning(
          kAppTitle, SafeFormat(Tr("The file \"%s\" was changed by another program since it "
                                   "was loaded or saved here. Save anyway and replace those "
                                   "changes?"),
                                {fileName})))
    return false;
  std::string message;
  if (!FDocument.Save(fileName, addToRecent, message)) {
    ReportSaveFailure(message);
    return false;
  }
  ClearModified();
  return true;
}

bool TMainForm::ItemSaveClick() {
  if (!ReadControls()) return false;
  if (FDocument.SchName().empty()) return ItemSaveAsClick();
  return SaveTo(FDocument.SchName(), false);
}

bool TMainForm::ItemSaveAsClick() {
  if (!ReadControls()) return false;
  TFileDialogRequest request;
  request.title = Tr("Save circuit");
  request.folder = DataPath;
  request.name = std::filesystem::path(FDocument.TitleName()).stem().string();
  request.defaultExt = "nwd";
  request.filters = {Tr("Circuits") + " (*.nwd)", Tr("all") + " (*)"};
  const std::string chosen = Dialogs().SaveFileName(request);
  if (chosen.empty()) return false;
  if (!SaveTo(WithDefaultExtension(chosen, "nwd"), true)) return false;
  UpdateTitle();
  return true;
}

// Goes through closeEvent, so Quit asks about unsaved changes just as the window's own close
// button does.
void TMainForm::ItemQuitClick() { close(); }

void TMainForm::closeEvent(QCloseEvent* event) {
  bool close = true;
  Command([&] { close = AskToSave(); });
  if (!close) {
    event->ignore();
    return;
  }
  event->accept();
  CloseHelp(this);
}

void TMainForm::btnShowClick() { UpdateView(); }

void TMainForm::UpdateView() {
  // One message for one refusal: the field's, the limit's or the calculation's own.
  bool ok = ReadControls() && !RefusedScales();
  if (ok) {
    TWindowReporter reporter(FDocument.Data().Circuit);
    ok = FCalculator.Calculate(reporter);
    reporter.Show(!ok);
  }
  if (!ok) FCalculator.Drop();
  GrafikFeld->Invalidate();
}

void TMainForm::CalculateAfterCommand(const TCalculationPtr& before) {
  CommitFields();
  std::string said = CheckScales(FDocument.Data().Scales).Message;
  bool calculated = false;
  if (said.empty()) {
    TWindowReporter reporter(FDocument.Data().Circuit);
    calculated = FCalculator.Calculate(reporter);
    said = reporter.Text(!calculated, "  ");
  }
  // A circuit being built cannot always be calculated yet: a box at each step would be in
  // the way.
  if (!said.empty())
    statusBar()->showMessage(calculated ? Q(said)
                                        : Q(FormatText(Tr("Not calculated: %1"), {said})));
  if (calculated && before) FTuning->HoldGhost(before);
  GrafikFeld->Invalidate();
}

bool TMainForm::RefusedScales() {
  const TScaleProblem problem = CheckScales(FDocument.Data().Scales);
  QLineEdit* field = FFields->LimitField(problem.Field);
  if (!field) return false;
  Dialogs().Error(kAppTitle, problem.Message);
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
  return true;
}

void TMainForm::ItemDirClick() {
  // The dialog works on a copy, so DataPath changes only when a folder was confirmed.
  std::string folder = DataPath;
  if (Dialogs().ChooseFolder(Tr("Directory for circuit files"), folder)) DataPath = folder;
}

void TMainForm::pcDiagramChange() {
  FReadout->DropMarkers();
  GrafikFeld->Invalidate();
}

// ---- keys ----

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lvParts && event->type() == QEvent::FocusOut) Guarded([this] { lvPartsExit(); });
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride &&
      event->type() != QEvent::Wheel)
    return QMainWindow::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || QApplication::activeModalWidget())
    return QMainWindow::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) {
    bool taken = false;
    Guarded([&] { taken = TuningEvent(watched, event); });
    if (taken) return true;
    if (event->type() == QEvent::Wheel) return QMainWindow::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Enter on a row of the component list edits it (its menu item's key).
  if (enter && watched == lvParts && SelectedPart() > 0) {
    if (event->type() == QEvent::KeyPress) Command([this] { btnEditClick(); });
    event->accept();
    return true;
  }
  if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Enter anywhere shows the diagram; no field receives the character.
    if (event->type() == QEvent::KeyPress) Command([this] { btnShowClick(); });
    event->accept();
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride && THistoryController::KeyForWindow(watched, key)) {
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride && key->matches(QKeySequence::Copy)) {
    // Copy goes to a field only when it has something selected, else to the diagram.
    auto* field = qobject_cast<QLineEdit*>(widget);
    if (!field || !field->hasSelectedText()) {
      event->ignore();
      return true;
    }
  }
  // Ctrl+E exports, also in a field, whose own binding would move the cursor to the end.
  if (event->type() == QEvent::ShortcutOverride &&
      QKeySequence(key->keyCombination()) == ItemExport->shortcut()) {
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Alt+Up / Alt+Down and Alt+wheel anywhere in the window step the selected component (Ctrl:
// by decades); Esc takes the ghost curves away. The wheel without Alt scrolls, as everywhere.
bool TMainForm::TuningEvent(QObject*, QEvent* event) {
  const auto tuning = [](Qt::KeyboardModifiers mods) {
    mods &= ~Qt::KeypadModifier;
    return mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::ControlModifier);
  };
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) return FTuning->Escape() || FFit->Escape();
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || !tuning(key->modifiers()))
      return false;
    TuneSelected(key->key() == Qt::Key_Up ? 1 : -1, key->modifiers() & Qt::ControlModifier);
    return true;
  }
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!tuning(wheel->modifiers()) || SelectedPart() <= 0) return false;
    // The X server turns the wheel sideways while Alt is held.
    const QPoint delta = wheel->angleDelta();
    FTuning->Wheel(delta.y() != 0 ? delta.y() : delta.x(),
                   wheel->modifiers() & Qt::ControlModifier);
    return true;
  }
  return false;
}

void TMainForm::TuneSelected(int steps, bool decade) { FTuning->Step(steps, decade); }

void TMainForm::ItemFitClick() { FFit->Open(); }

}  // namespace tlm
