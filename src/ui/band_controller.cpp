#include "ui/band_controller.h"

#include <QLabel>
#include <QProgressBar>
#include <QShortcut>

#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/guarded.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

constexpr std::chrono::milliseconds kProgressTick{40};

}  // namespace

TBandController::TBandController(const TControllerContext& context, const TBandControls& controls,
                                 QObject* parent)
    : QObject(parent), FContext(context), FControls(controls), FTicks(context.Clock.NewTimer()) {
  FTicks->OnTimeout = [this] { GuardedCall([this] { Progress(); }); };
  connect(&FRunner, &TBandRunner::Finished, this,
          [this](TBandOutcome outcome, const QString& message) {
            GuardedCall([&] { Finished(outcome, message); });
          });
  // Only while a band runs, so that Esc keeps its meaning elsewhere.
  FEsc = new QShortcut(QKeySequence(Qt::Key_Escape), controls.Window);
  FEsc->setContext(Qt::WindowShortcut);
  FEsc->setEnabled(false);
  connect(FEsc, &QShortcut::activated, this, [this] {
    GuardedCall([this] {
      Cancel();
      FControls.Label->setText(T("Tolerance band stopped."));
    });
  });

  const TDocumentEvents& events = context.Events;
  // A calculation sets its limits from the curves; the band widens them when it comes. The
  // band of a tuning step's value follows when the steps pause.
  connect(&events, &TDocumentEvents::Calculated, this, [this] {
    FHolding = false;
    Drop();
  });
  connect(&events, &TDocumentEvents::Dropped, this, [this] {
    FHolding = false;
    Drop();
  });
  connect(&events, &TDocumentEvents::Settled, this, [this](const TCalculationPtr& calculation) {
    // After a step that failed the results are an older value's: no band for them.
    const TCircuitData& data = FContext.Document.Data();
    if (Describes(*calculation, data.Circuit, data.Scales.ScFreq)) Start();
  });
  // New tolerances (also an undone change) give a new band.
  connect(&events, &TDocumentEvents::Changed, this, [this](const TDocumentChange& change) {
    const TCalculator& calculator = FContext.Calculator;
    if (change.Kind == chView && calculator.Calculated() && !calculator.Unsettled() &&
        FContext.Document.Data().Tolerances != FSettings)
      Start();
  });
}

TBandController::~TBandController() { FRunner.Cancel(); }

const TToleranceBand* TBandController::Shown() const {
  if (!FContext.Document.Data().Tolerances.ShowBand) return nullptr;
  if (FFor == nullptr || FFor != FContext.Calculator.Current()) return nullptr;
  return FRunner.Band();
}

TScales TBandController::Scales(const TCalculation& calculation) const {
  if (FHolding && FFor.get() == &calculation) return FScales;
  return calculation.Scales;
}

void TBandController::Edit() {
  TToleranceSettings settings = FContext.Document.Data().Tolerances;
  if (!Dialogs().EditTolerances(settings)) return;
  FContext.Document.ChangeTolerances(settings);
}

void TBandController::SetOn(bool on) {
  TToleranceSettings settings = FContext.Document.Data().Tolerances;
  settings.ShowBand = on;
  FContext.Document.ChangeTolerances(settings);
}

void TBandController::Cancel() {
  FRunner.Cancel();
  FTicks->Stop();
  FEsc->setEnabled(false);
  FControls.Progress->hide();
}

void TBandController::Drop() {
  Cancel();
  FControls.Label->clear();
  const bool had = FRunner.Band() != nullptr;
  FRunner.Clear();
  if (had) emit BandChanged();
}

void TBandController::Start() {
  const TToleranceSettings settings = FContext.Document.Data().Tolerances;
  Drop();
  FSettings = settings;
  FFor = FContext.Calculator.Current();
  if (!settings.ShowBand || !FFor) {
    if (FHolding) FitAxes(nullptr);
    emit BandChanged();
    return;
  }
  FStarted = FContext.Clock.Now();
  FRunner.Start(*FFor, settings);
  FEsc->setEnabled(true);
  FTicks->Start(kProgressTick, true);
}

void TBandController::Progress() {
  if (!FRunner.Running()) return;
  if (FContext.Clock.Now() - FStarted < ProgressDelay) return;
  QProgressBar* bar = FControls.Progress;
  bar->setRange(0, FRunner.Total());  // 0 ... 0 is a busy bar until the first run is done
  bar->setValue(FRunner.Done());
  bar->show();
}

void TBandController::Finished(TBandOutcome outcome, const QString& message) {
  FTicks->Stop();
  FEsc->setEnabled(false);
  FControls.Progress->hide();
  if (outcome == boFailed) {
    FControls.Label->setText(T("No tolerance band: ") + message);
    // No band is drawn, so none is held in the axes either.
    if (FHolding) FitAxes(nullptr);
    return;
  }
  const TToleranceBand* band = FRunner.Band();
  if (band && band->Failed > 0) {
    FControls.Label->setText(
        Q(SafeFormat(Tr("Tolerance band: %s of %s runs could not be calculated."),
                     {std::to_string(band->Failed), std::to_string(band->Runs)})));
  }
  emit BandChanged();
  // Once per band: the nominal curves were drawn at once on their own limits.
  if (band) FitAxes(band);
}

void TBandController::FitAxes(const TToleranceBand* band) {
  if (!FFor) return;
  FScales = ScalesHoldingBand(*FFor, FContext.Document.Data().Scales, band);
  FContext.Document.SetCalculatedFields(FFor->Circuit.VarCount, FScales);
  FHolding = band != nullptr;
  emit AxesChanged();
}

}  // namespace tlm
