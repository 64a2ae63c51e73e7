#pragma once
// Items of work shared out among threads, for computations whose items are independent.
#include <atomic>
#include <functional>

namespace tlm {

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

// Runs Body on the calling thread and on Threads - 1 helper threads (fewer when no more can be
// started); each Body takes its items from the one TSharedItems(Count). The first exception a
// Body throws stops the handing out and is thrown again on the calling thread after every
// helper thread has ended, so that no thread outlives the call and nothing ends the program.
void RunShared(unsigned Threads, int Count, const std::function<void(TSharedItems&)>& Body);

// The same on helper threads that are kept for the next call, for computations so short that
// starting threads would cost more than they save. Body runs on the calling thread and on each
// helper that wakes up before the calling thread's Body has returned; helpers that wake up
// later are not waited for. Calls from several threads at once, and calls from within a Body,
// are allowed. The first exception is thrown again on the calling thread once every Body
// started for the call has ended.
void RunPooled(unsigned Threads, int Count, const std::function<void(TSharedItems&)>& Body);

}  // namespace tlm
