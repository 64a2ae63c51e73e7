#pragma once
// The tolerance band in the window: calculated on worker threads for each settled
// calculation while it is switched on, its progress in the status bar after a short while,
// Esc to stop it, and the automatic axes widened to hold it when it arrives. A band belongs
// to the calculation it was made for: a new calculation drops it until its own is done.
#include <QObject>
#include <QString>
#include <memory>

#include "analysis/tolerance.h"
#include "ui/bandrunner.h"
#include "ui/controller_context.h"

class QLabel;
class QProgressBar;
class QShortcut;
class QWidget;

namespace tlm {

struct TBandControls {
  QProgressBar* Progress = nullptr;
  QLabel* Label = nullptr;    // what became of the last band, when it needs telling
  QWidget* Window = nullptr;  // where Esc stops a running band
};

class TBandController : public QObject {
  Q_OBJECT
 public:
  TBandController(const TControllerContext& context, const TBandControls& controls,
                  QObject* parent = nullptr);
  ~TBandController() override;

  // The band of the calculation shown while the band is switched on; nullptr otherwise.
  const TToleranceBand* Shown() const;
  // The axes to draw `calculation` with: holding its band once that is there.
  TScales Scales(const TCalculation& calculation) const;

  // The tolerances dialog; OK stores them as the change "Tolerances".
  void Edit();
  // The band on or off (the menu's check mark), as the same change.
  void SetOn(bool on);
  // Stops a running band; the diagram stays as it is.
  void Cancel();

  TBandRunner& Runner() { return FRunner; }

  // A band that takes longer shows its progress.
  static constexpr std::chrono::milliseconds ProgressDelay{200};

 signals:
  // A band arrived or went: the measurements and the diagram follow.
  void BandChanged();
  // The automatic axes hold a band now, or their own limits again: the fields follow.
  void AxesChanged();

 private:
  void Start();
  void Drop();
  void Progress();
  void Finished(TBandOutcome outcome, const QString& message);
  // The automatic axes of the calculation shown fitted to `band`, or without one back to the
  // curves alone, into the document's data.
  void FitAxes(const TToleranceBand* band);

  TControllerContext FContext;
  TBandControls FControls;
  TBandRunner FRunner;
  std::unique_ptr<TTimer> FTicks;
  QShortcut* FEsc = nullptr;
  TClock::TTime FStarted{};
  TToleranceSettings FSettings;  // of the band shown or running
  TCalculationPtr FFor;          // the calculation the band is made for
  bool FHolding = false;         // the axes of FFor hold its band
  TScales FScales;               // and these are they
};

}  // namespace tlm
