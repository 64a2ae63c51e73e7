#pragma once
// Time as the window's controllers see it: the steady clock and Qt's timers in the program,
// a clock that a test moves by hand (tests/ui/manual_clock.h), so that what waits for a pause
// or a delay is tested without waiting.
#include <chrono>
#include <functional>
#include <memory>

namespace tlm {

// A single-shot or repeating timer on its clock; stopped when it goes.
class TTimer {
 public:
  using TDuration = std::chrono::milliseconds;
  virtual ~TTimer() = default;
  // (Re)starts: the first timeout comes `interval` from now.
  virtual void Start(TDuration interval, bool repeat) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  // Called on each timeout.
  std::function<void()> OnTimeout;
};

class TClock {
 public:
  using TTime = std::chrono::steady_clock::time_point;
  virtual ~TClock() = default;
  virtual TTime Now() const = 0;
  // A stopped timer, on the thread that makes it.
  virtual std::unique_ptr<TTimer> NewTimer() = 0;
};

// The steady clock with QTimer.
TClock& SystemClock();

}  // namespace tlm
