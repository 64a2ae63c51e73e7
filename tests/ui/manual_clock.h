#pragma once
// A clock that moves only when the test says so; its timers fire as it passes their time.
#include <algorithm>
#include <memory>
#include <vector>

#include "ui/clock.h"

namespace tlm::test {

class TManualClock : public TClock {
 public:
  TTime Now() const override { return FNow; }
  std::unique_ptr<TTimer> NewTimer() override {
    auto timer = std::make_unique<TManualTimer>(*this);
    FTimers.push_back(timer.get());
    return timer;
  }
  // Moves the clock on, firing every timer whose time comes, in the order of their times.
  void Advance(TTimer::TDuration by) {
    const TTime end = FNow + by;
    for (;;) {
      TManualTimer* next = nullptr;
      for (TManualTimer* t : FTimers)
        if (t->FActive && t->FDue <= end && (!next || t->FDue < next->FDue)) next = t;
      if (!next) break;
      FNow = next->FDue;
      if (next->FRepeat)
        next->FDue += next->FInterval;
      else
        next->FActive = false;
      if (next->OnTimeout) next->OnTimeout();
    }
    FNow = end;
  }

 private:
  class TManualTimer : public TTimer {
   public:
    explicit TManualTimer(TManualClock& clock) : FClock(clock) {}
    ~TManualTimer() override { std::erase(FClock.FTimers, this); }
    void Start(TDuration interval, bool repeat) override {
      FInterval = std::max(interval, TDuration(1));
      FRepeat = repeat;
      FDue = FClock.FNow + interval;
      FActive = true;
    }
    void Stop() override { FActive = false; }
    bool Active() const override { return FActive; }

    TManualClock& FClock;
    TDuration FInterval{0};
    TTime FDue{};
    bool FRepeat = false;
    bool FActive = false;
    friend class TManualClock;
  };

  TTime FNow{};
  std::vector<TManualTimer*> FTimers;
};

}  // namespace tlm::test
