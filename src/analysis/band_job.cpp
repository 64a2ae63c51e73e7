/*
 * Runs CalculateBand on a background thread and keeps its outcome, message and band for the owner
 * to fetch. The thread writes those three without a lock, so they may be read only once the
 * calculation has ended; the progress counters and the cancel flag are atomic and may be used
 * meanwhile.
 */
#include "analysis/band_job.h"

#include <exception>
#include <new>

#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

TBandJob::TBandJob(const TCircuit& Circuit, const TScales& Scales,
                   const TToleranceSettings& Settings, unsigned Threads,
                   std::function<void()> Finished)
    : FCircuit(Circuit),
      FScales(Scales),
      FSettings(Settings),
      FThreads(Threads),
      FFinished(std::move(Finished)),
      FWork(std::make_unique<TBackgroundWork>([this] { Run(); })) {}

TBandJob::~TBandJob() { Cancel(); }

void TBandJob::Run() {
  TToleranceControl control;
  control.Cancel = &FCancel;
  control.Threads = FThreads;
  // Relaxed stores: a reader may see the two numbers out of step, and they guard no other data.
  control.Progress = [this](int done, int total) {
    FTotal.store(total, std::memory_order_relaxed);
    FDone.store(done, std::memory_order_relaxed);
  };
  try {
    FOutcome = CalculateBand(FCircuit, FScales, FSettings, *FBand, FMessage, control);
  } catch (const std::bad_alloc&) {
    FOutcome = boFailed;
    FMessage = Tr("out of memory");
  } catch (const std::exception& e) {
    FOutcome = boFailed;
    FMessage = e.what();
  } catch (...) {
    // Nothing may leave the job's thread.
    FOutcome = boFailed;
    FMessage = SafeFormat(TrDomain("runtime", "Unexpected error: %s"), {"?"});
  }
  if (FFinished && !FCancel.load()) FFinished();
}

void TBandJob::Cancel() {
  FCancel = true;
  Wait();
}

void TBandJob::Wait() { FWork->Wait(); }

// The first call empties FBand, so a further one gives null although the outcome stays boDone.
std::unique_ptr<TToleranceBand> TBandJob::TakeBand() {
  if (FOutcome != boDone) return nullptr;
  return std::move(FBand);
}

}  // namespace tlm
