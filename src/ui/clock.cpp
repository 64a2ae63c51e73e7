/*
 * Puts the clock interface on std::chrono::steady_clock and QTimer, each timeout passing from the
 * QTimer signal to OnTimeout.
 */
#include "ui/clock.h"

#include <QTimer>

namespace tlm {

namespace {

class TQtTimer : public TTimer {
 public:
  TQtTimer() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      // Read at each timeout, so OnTimeout may be set after construction; while empty, nothing
      // runs.
      if (OnTimeout) OnTimeout();
    });
  }
  void Start(TDuration interval, bool repeat) override {
    FTimer.setSingleShot(!repeat);
    FTimer.start(interval);
  }
  void Stop() override { FTimer.stop(); }
  bool Active() const override { return FTimer.isActive(); }

 private:
  QTimer FTimer;
};

class TSteadyClock : public TClock {
 public:
  TTime Now() const override { return std::chrono::steady_clock::now(); }
  std::unique_ptr<TTimer> NewTimer() override { return std::make_unique<TQtTimer>(); }
};

}  // namespace

TClock& SystemClock() {
  // Built on the first call, then shared by later ones.
  static TSteadyClock clock;
  return clock;
}

}  // namespace tlm
