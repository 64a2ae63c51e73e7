#pragma once
// The measurements of a calculation worked out on a helper thread, so that the window stays
// responsive while the largest circuits take tens of milliseconds. One runs at a time; a
// calculation asked for meanwhile waits and replaces any that waited before it. The result is
// handed over on the thread that owns the runner (the GUI thread). A small circuit, measured
// within a few milliseconds, is measured at once instead.
#include <QObject>
#include <memory>

#include "calc/measurement_set.h"

namespace tlm {

class TBackgroundWork;

class TMeasureRunner : public QObject {
  Q_OBJECT
 public:
  explicit TMeasureRunner(QObject* parent = nullptr);
  ~TMeasureRunner() override;  // waits for the measurement running
  TMeasureRunner(const TMeasureRunner&) = delete;
  TMeasureRunner& operator=(const TMeasureRunner&) = delete;

  // Measures the calculation: a small one at once (Finished before the return), a larger one
  // on a helper thread, after the one running.
  void Start(TCalculationPtr calculation);
  // Whether a calculation is measured at once: variants times components up to 60 (a
  // five-component Sallen-Key takes 0.04 ms, the 50 components of the largest circuit without
  // variable values 2.9 ms, with 19 of them 29 ms on two cores).
  static bool MeasuredAtOnce(const TCalculation& calculation);
  // Forgets the calculation waiting; the one running ends by itself and is not handed over.
  void Cancel();
  bool Running() const { return FWork != nullptr; }
  // Measurements started so far (for tests).
  int Started() const { return FStarted; }

 signals:
  // The measurements of the calculation; null when they failed (the fault was shown).
  void Finished(const tlm::TCalculationPtr& calculation,
                const std::shared_ptr<const tlm::TMeasurementSet>& set);

 private:
  void Launch(TCalculationPtr calculation);
  void Complete(int serial);

  std::unique_ptr<TBackgroundWork> FWork;
  TCalculationPtr FRunning, FWaiting;
  std::shared_ptr<TMeasurementSet> FResult;
  bool FWanted = false;  // the running one is handed over
  int FSerial = 0;
  int FStarted = 0;
};

}  // namespace tlm
