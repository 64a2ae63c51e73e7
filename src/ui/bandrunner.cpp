#include "ui/bandrunner.h"

#include <atomic>
#include <exception>
#include <string>

#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/qtext.h"

namespace tlm {

struct TBandRunner::TJob {
  TCalculationPtr Calculation;
  TToleranceSettings Settings;
  std::atomic<bool> Cancel{false};
  std::atomic<int> Done{0}, Total{0};
  std::unique_ptr<TToleranceBand> Band = std::make_unique<TToleranceBand>();
  TBandOutcome Outcome = boFailed;
  std::string Message;
};

TBandRunner::TBandRunner(QObject* parent) : QObject(parent) {}

TBandRunner::~TBandRunner() { Cancel(); }

void TBandRunner::Start(const TCalculationPtr& calculation, const TToleranceSettings& settings) {
  Cancel();
  auto job = std::make_shared<TJob>();
  job->Calculation = calculation;
  job->Settings = settings;
  const unsigned threads = FThreads;
  // Without a thread (none left) nothing changes and the caller reports the failure.
  std::thread thread([this, job, threads] {
    TToleranceControl control;
    control.Cancel = &job->Cancel;
    control.Threads = threads;
    control.Progress = [&job](int done, int total) {
      job->Total.store(total, std::memory_order_relaxed);
      job->Done.store(done, std::memory_order_relaxed);
    };
    try {
      job->Outcome = BandOf(*job->Calculation, job->Settings, *job->Band, job->Message, control);
    } catch (const std::exception& e) {
      job->Outcome = boFailed;
      job->Message = e.what();
    } catch (...) {
      // Nothing may leave a thread.
      job->Outcome = boFailed;
      job->Message = SafeFormat(TrDomain("runtime", "Unexpected error: %s"), {"?"});
    }
    // Handed to the owner's thread; dropped there when the job was cancelled meanwhile.
    QMetaObject::invokeMethod(
        this, [this, job] { Complete(job); }, Qt::QueuedConnection);
  });
  // Complete runs on this thread after Start returned, so it finds the job in place.
  FJob = job;
  FThread = std::move(thread);
}

void TBandRunner::Cancel() {
  if (FJob) FJob->Cancel = true;
  if (FThread.joinable()) FThread.join();
  FJob.reset();
}

int TBandRunner::Done() const { return FJob ? FJob->Done.load() : 0; }

int TBandRunner::Total() const { return FJob ? FJob->Total.load() : 0; }

void TBandRunner::Complete(const std::shared_ptr<TJob>& job) {
  if (job != FJob) return;
  if (FThread.joinable()) FThread.join();
  FJob.reset();
  if (job->Outcome == boDone) FBand = std::move(job->Band);
  emit Finished(job->Outcome, Q(job->Message));
}

}  // namespace tlm
