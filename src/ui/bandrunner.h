#pragma once
// The tolerance band of the window, calculated on worker threads so that the window stays
// responsive. The runner works on copies of a calculation's circuit and axes and of the
// settings; its result is taken over on the thread that owns the runner (the GUI thread),
// never while it is being read.
#include <QObject>
#include <QString>
#include <memory>

#include "analysis/band_job.h"
#include "calc/calculation.h"

namespace tlm {

class TBandRunner : public QObject {
  Q_OBJECT
 public:
  explicit TBandRunner(QObject* parent = nullptr);
  ~TBandRunner() override;  // cancels and waits
  TBandRunner(const TBandRunner&) = delete;
  TBandRunner& operator=(const TBandRunner&) = delete;

  // Starts the band of the calculation; one still running is cancelled first. The band of
  // the last one stays until this one is done.
  void Start(const TCalculation& calculation, const TToleranceSettings& settings);
  // Stops the running calculation and waits for its threads; Finished is not sent for it.
  void Cancel();
  bool Running() const { return FJob != nullptr; }
  // Runs done and in all of the running calculation.
  int Done() const;
  int Total() const;

  // The band of the last calculation that ended with boDone; nullptr after Clear.
  const TToleranceBand* Band() const { return FBand.get(); }
  void Clear() { FBand.reset(); }

  // Threads for the runs; 0 takes every core.
  void SetThreads(unsigned threads) { FThreads = threads; }

 signals:
  // A calculation ended by itself; only boDone replaced Band(). Message for boFailed.
  void Finished(tlm::TBandOutcome outcome, const QString& message);

 private:
  void Complete(int serial);

  std::unique_ptr<TBandJob> FJob;
  int FSerial = 0;  // of the job in FJob
  std::unique_ptr<TToleranceBand> FBand;
  unsigned FThreads = 0;
};

}  // namespace tlm
