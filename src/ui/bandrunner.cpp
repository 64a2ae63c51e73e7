#include "ui/bandrunner.h"

#include "ui/qtext.h"

namespace tlm {

TBandRunner::TBandRunner(QObject* parent) : QObject(parent) {}

TBandRunner::~TBandRunner() { Cancel(); }

void TBandRunner::Start(const TCalculation& calculation, const TToleranceSettings& settings) {
  Cancel();
  const TCircuit& circuit = calculation.Circuit;
  const TScales& scales = calculation.Scales;
  const int serial = ++FSerial;
  // Without a thread (none left) nothing changes and the caller reports the failure. The end
  // is handed to the owner's thread, where a job cancelled meanwhile is no longer the serial.
  FJob = std::make_unique<TBandJob>(circuit, scales, settings, FThreads, [this, serial] {
    QMetaObject::invokeMethod(
        this, [this, serial] { Complete(serial); }, Qt::QueuedConnection);
  });
}

void TBandRunner::Cancel() { FJob.reset(); }

int TBandRunner::Done() const { return FJob ? FJob->Done() : 0; }

int TBandRunner::Total() const { return FJob ? FJob->Total() : 0; }

void TBandRunner::Complete(int serial) {
  if (!FJob || serial != FSerial) return;
  FJob->Wait();
  const std::unique_ptr<TBandJob> job = std::move(FJob);
  if (job->Outcome() == boDone) FBand = job->TakeBand();
  emit Finished(job->Outcome(), Q(job->Message()));
}

}  // namespace tlm
