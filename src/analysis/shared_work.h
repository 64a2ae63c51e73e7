#pragma once
// The one way the calculations run work on threads: items shared out among the calling thread
// and helper threads that are kept between calls, and work that runs on one of those threads
// while the caller goes on.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace tlm {

// The cores this process may run on (its affinity mask, so that a process started under
// taskset gets what the mask allows), at least 1.
unsigned UsableCores();

// At most Most threads, and no more than the usable cores.
unsigned WorkThreads(unsigned Most);

// Hands out the numbers 0 .. Count-1, each once, to whichever thread asks first.
class TSharedItems {
 public:
  explicit TSharedItems(int ItemCount) : Count(ItemCount) {}
  // The next item not yet taken; -1 once all are taken or the work has been stopped.
  int Next();
  // No item is handed out any more.
  void Stop() { Taken = Count; }

 private:
  const int Count;
  std::atomic<int> Taken{0};
};

// Runs Body on the calling thread and on up to Threads - 1 kept helper threads; each Body
// takes its items from the one TSharedItems(Count). A helper that wakes up only after the
// calling thread's Body has returned is not waited for: a short computation never waits for a
// thread to start. Each Body begins with the fault flags of the floating-point environment
// cleared and leaves its thread's flags as they were. The first exception a Body throws stops
// the handing out and is thrown again on the calling thread once every Body started for the
// call has ended, so that nothing of the call outlives it and nothing ends the program. Calls
// from several threads at once and calls from within a Body are allowed.
void RunShared(unsigned Threads, int Count, const std::function<void(TSharedItems&)>& Body);

// Work on one of the kept threads while the caller goes on. The destructor waits for it.
class TBackgroundWork {
 public:
  // Starts Work at once; throws std::system_error when no thread can be had.
  explicit TBackgroundWork(std::function<void()> Work);
  ~TBackgroundWork();
  TBackgroundWork(const TBackgroundWork&) = delete;
  TBackgroundWork& operator=(const TBackgroundWork&) = delete;

  // Waits until Work has returned; an exception it threw is thrown here, once.
  void Wait();
  bool Done() const;

  struct TState;

 private:
  std::shared_ptr<TState> FState;
};

}  // namespace tlm
