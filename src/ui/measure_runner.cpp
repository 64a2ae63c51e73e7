#include "ui/measure_runner.h"

#include <algorithm>

#include "analysis/shared_work.h"
#include "ui/guarded.h"

namespace tlm {

TMeasureRunner::TMeasureRunner(QObject* parent) : QObject(parent) {}

TMeasureRunner::~TMeasureRunner() = default;

bool TMeasureRunner::MeasuredAtOnce(const TCalculation& calculation) {
  const TCircuit& c = calculation.Circuit;
  return (std::max(c.VarCount, 0) + 1) * c.PartCount <= 60;
}

void TMeasureRunner::Start(TCalculationPtr calculation) {
  if (!calculation) return;
  if (MeasuredAtOnce(*calculation)) {
    Cancel();
    ++FStarted;
    const auto set = std::make_shared<const TMeasurementSet>(MeasureCalculation(*calculation));
    emit Finished(calculation, set);
    return;
  }
  if (FWork) {
    // The one running is handed over when it is the one asked for again.
    if (calculation == FRunning) {
      FWanted = true;
      FWaiting.reset();
    } else {
      FWaiting = std::move(calculation);
    }
    return;
  }
  Launch(std::move(calculation));
}

void TMeasureRunner::Cancel() {
  FWaiting.reset();
  FWanted = false;
}

void TMeasureRunner::Launch(TCalculationPtr calculation) {
  const int serial = ++FSerial;
  ++FStarted;
  FRunning = calculation;
  FWanted = true;
  FResult = std::make_shared<TMeasurementSet>();
  // The end is told from the helper thread, also when the measurement threw.
  struct TTellEnd {
    TMeasureRunner* Runner;
    int Serial;
    ~TTellEnd() {
      QMetaObject::invokeMethod(
          Runner, [runner = Runner, serial = Serial] { runner->Complete(serial); },
          Qt::QueuedConnection);
    }
  };
  FWork = std::make_unique<TBackgroundWork>(
      [this, serial, calculation = std::move(calculation), result = FResult] {
        const TTellEnd tell{this, serial};
        *result = MeasureCalculation(*calculation);
      });
}

void TMeasureRunner::Complete(int serial) {
  if (!FWork || serial != FSerial) return;
  const std::unique_ptr<TBackgroundWork> work = std::move(FWork);
  const TCalculationPtr calculation = std::move(FRunning);
  std::shared_ptr<const TMeasurementSet> result = std::move(FResult);
  const bool wanted = FWanted;
  // A fault of the measurement is shown here, and nothing is handed over for it.
  GuardedCall([&] {
    if (FWaiting) Launch(std::exchange(FWaiting, nullptr));
  });
  bool measured = false;
  GuardedCall([&] {
    work->Wait();
    measured = true;
  });
  if (wanted) emit Finished(calculation, measured ? result : nullptr);
}

}  // namespace tlm
