#pragma once
// The tolerance band calculated in the background, on a thread of the shared runner, so that
// the caller (the window) goes on. The job works on its own copies of the circuit, the axes and
// the settings.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "analysis/shared_work.h"
#include "analysis/tolerance.h"

namespace tlm {

class TBandJob {
 public:
  // Starts CalculateBand at once with Threads for its runs (0: every core the process may run
  // on). Finished, when given, is called on the job's thread once the calculation has ended by
  // itself, not after Cancel: the place to hand the outcome to another thread. Throws
  // std::system_error when no thread can be had.
  TBandJob(const TCircuit& Circuit, const TScales& Scales, const TToleranceSettings& Settings,
           unsigned Threads = 0, std::function<void()> Finished = {});
  ~TBandJob();  // cancels and waits
  TBandJob(const TBandJob&) = delete;
  TBandJob& operator=(const TBandJob&) = delete;

  // Stops the runs and waits for the threads.
  void Cancel();
  // Waits until the calculation has ended.
  void Wait();

  // Runs done and in all, while the job runs.
  int Done() const { return FDone.load(std::memory_order_relaxed); }
  int Total() const { return FTotal.load(std::memory_order_relaxed); }

  // Once the job has ended (after Wait, or in Finished): the outcome, the message of boFailed
  // (translated; an exception of the calculation is boFailed with its text) and the band of
  // boDone, which the first call takes.
  TBandOutcome Outcome() const { return FOutcome; }
  const std::string& Message() const { return FMessage; }
  std::unique_ptr<TToleranceBand> TakeBand();

 private:
  void Run();

  const TCircuit FCircuit;
  const TScales FScales;
  const TToleranceSettings FSettings;
  const unsigned FThreads;
  const std::function<void()> FFinished;
  std::atomic<bool> FCancel{false};
  std::atomic<int> FDone{0}, FTotal{0};
  std::unique_ptr<TToleranceBand> FBand = std::make_unique<TToleranceBand>();
  TBandOutcome FOutcome = boFailed;
  std::string FMessage;
  std::unique_ptr<TBackgroundWork> FWork;  // last: it ends first
};

}  // namespace tlm
