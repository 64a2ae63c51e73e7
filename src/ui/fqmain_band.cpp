// The tolerance band in the main window: the "Tolerances" command, the band calculated after
// every calculation while it is switched on, its progress in the status bar and Esc to stop.
#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/bandrunner.h"
#include "ui/dialog_service.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// A band that takes longer shows its progress.
constexpr qint64 kProgressDelayMs = 200;
constexpr int kProgressTickMs = 40;

QString T(const char* text) { return Q(Tr(text)); }

}  // namespace

void TMainForm::CreateBandControls() {
  ItemTolerances = new QAction(T("&Tolerances .."), this);
  ItemTolerances->setObjectName(QStringLiteral("ItemTolerances"));
  ItemTolerances->setShortcutContext(Qt::WindowShortcut);
  connect(ItemTolerances, &QAction::triggered, this,
          [this] { Guarded([this] { ItemTolerancesClick(); }); });
  ItemShowBand = new QAction(T("Tolerance &band"), this);
  ItemShowBand->setObjectName(QStringLiteral("ItemShowBand"));
  ItemShowBand->setCheckable(true);
  ItemShowBand->setShortcutContext(Qt::WindowShortcut);
  connect(ItemShowBand, &QAction::triggered, this,
          [this] { Guarded([this] { ItemShowBandClick(); }); });
  // Below Show, above the output commands.
  if (auto* diagram = menuBar()->findChild<QMenu*>(QStringLiteral("miDiagram"))) {
    const QList<QAction*> items = diagram->actions();
    const qsizetype show = items.indexOf(ItemShow);
    QAction* before = show >= 0 && show + 1 < items.size() ? items[show + 1] : nullptr;
    diagram->insertAction(before, ItemTolerances);
    diagram->insertAction(before, ItemShowBand);
  }

  // A place of its own, as the status line's text names the printer.
  laBand = new QLabel(this);
  laBand->setObjectName(QStringLiteral("laBand"));
  statusBar()->addPermanentWidget(laBand);
  pbBand = new QProgressBar(this);
  pbBand->setObjectName(QStringLiteral("pbBand"));
  pbBand->setFormat(T("Tolerance band: %p %"));
  pbBand->setToolTip(T("Esc stops the tolerance band"));
  // Room for the text at 100 % beside the bar's own chunk.
  pbBand->setMinimumWidth(pbBand->fontMetrics().horizontalAdvance(pbBand->format()) +
                          pbBand->fontMetrics().averageCharWidth() * 16);
  pbBand->hide();
  statusBar()->addPermanentWidget(pbBand);

  FBandRunner = std::make_unique<TBandRunner>();
  connect(FBandRunner.get(), &TBandRunner::Finished, this,
          [this](TBandOutcome outcome, const QString& message) {
            Guarded([&] { BandFinished(outcome, message); });
          });
  FBandTimer = new QTimer(this);
  FBandTimer->setInterval(kProgressTickMs);
  connect(FBandTimer, &QTimer::timeout, this, [this] { BandProgress(); });
  // Only while a band runs, so that Esc keeps its meaning elsewhere.
  FBandCancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  FBandCancel->setContext(Qt::WindowShortcut);
  FBandCancel->setEnabled(false);
  connect(FBandCancel, &QShortcut::activated, this, [this] {
    CancelBand();
    laBand->setText(T("Tolerance band stopped."));
  });
}

const TToleranceBand* TMainForm::ShownBand() const {
  if (!FDocument.Data().Tolerances.ShowBand) return nullptr;
  return FBandRunner->Band();
}

void TMainForm::ItemTolerancesClick() {
  TToleranceSettings settings = FDocument.Data().Tolerances;
  if (!Dialogs().EditTolerances(settings)) return;
  // The document's listener starts or drops the band.
  FDocument.ChangeTolerances(settings);
}

void TMainForm::ItemShowBandClick() {
  TToleranceSettings settings = FDocument.Data().Tolerances;
  settings.ShowBand = ItemShowBand->isChecked();
  FDocument.ChangeTolerances(settings);
}

void TMainForm::BandDocumentChanged(const TDocumentChange& change) {
  ItemShowBand->setChecked(FDocument.Data().Tolerances.ShowBand);
  switch (change.Event) {
    case deReplaced:
      FAxesHoldBand = false;
      DropBand();
      break;
    case deCalculated:
      // The calculation set its limits from the curves; the band widens them when it comes.
      // During a tuning gesture the band of the old value goes; the new one follows the pause.
      FAxesHoldBand = false;
      if (FDocument.Calculated() && !FTuningNow) {
        StartBand();
      } else {
        DropBand();
      }
      break;
    case deRestored:
    case deChanged:
      // New tolerances (also an undone change) give a new band; a changed circuit has no
      // results for one.
      if (change.Kind == chCircuit) {
        DropBand();
      } else if (change.Kind == chView && FDocument.Calculated() &&
                 FDocument.Data().Tolerances != FBandSettings) {
        StartBand();
      }
      break;
    case deFileName:
    case deModified:
      break;
  }
}

void TMainForm::DropBand() {
  CancelBand();
  laBand->clear();
  const bool had = FBandRunner->Band() != nullptr;
  FBandRunner->Clear();
  // A tuning step's measurements follow when the steps pause.
  if (had && !FTuningNow) RefreshMeasurements();
}

void TMainForm::CancelBand() {
  FBandRunner->Cancel();
  FBandTimer->stop();
  FBandCancel->setEnabled(false);
  pbBand->hide();
}

void TMainForm::StartBand() {
  const TToleranceSettings& settings = FDocument.Data().Tolerances;
  DropBand();
  FBandSettings = settings;
  if (!settings.ShowBand) {
    if (FAxesHoldBand) FitAxesToBand(nullptr);
    GrafikFeld->Invalidate();
    return;
  }
  laBand->clear();
  FBandStarted = QDateTime::currentMSecsSinceEpoch();
  FBandRunner->Start(FDocument.Data().Circuit, FDocument.Data().Scales, settings);
  FBandCancel->setEnabled(true);
  FBandTimer->start();
}

void TMainForm::BandProgress() {
  if (!FBandRunner->Running()) return;
  if (QDateTime::currentMSecsSinceEpoch() - FBandStarted < kProgressDelayMs) return;
  const int total = FBandRunner->Total();
  pbBand->setRange(0, total);  // 0 ... 0 is a busy bar until the first run is done
  pbBand->setValue(FBandRunner->Done());
  pbBand->show();
}

void TMainForm::BandFinished(TBandOutcome outcome, const QString& message) {
  FBandTimer->stop();
  FBandCancel->setEnabled(false);
  pbBand->hide();
  if (outcome == boFailed) {
    laBand->setText(T("No tolerance band: ") + message);
    // No band is drawn, so none is held in the axes either.
    if (FAxesHoldBand) FitAxesToBand(nullptr);
    return;
  }
  const TToleranceBand* band = FBandRunner->Band();
  if (band && band->Failed > 0) {
    laBand->setText(Q(SafeFormat(Tr("Tolerance band: %s of %s runs could not be calculated."),
                                 {std::to_string(band->Failed), std::to_string(band->Runs)})));
  }
  RefreshMeasurements();
  // Once per band: the nominal curves were drawn at once on their own limits.
  if (band) FitAxesToBand(band);
  GrafikFeld->Invalidate();
}

void TMainForm::FitAxesToBand(const TToleranceBand* band) {
  FDocument.FitAutoLimits(band);
  FAxesHoldBand = band != nullptr;
  ShowAutoLimits();
  // Pinned markers sit where the old axes put them.
  GrafikFeld->ClearMarkers();
  GrafikFeld->Invalidate();
}

}  // namespace tlm
