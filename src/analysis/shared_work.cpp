#include "analysis/shared_work.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/fp_flags.h"

namespace tlm {

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // A mask larger than cpu_set_t holds (over 1024 processors), or no answer at all.
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned WorkThreads(unsigned Most) { return std::clamp(UsableCores(), 1u, std::max(Most, 1u)); }

int TSharedItems::Next() {
  const int item = Taken.fetch_add(1);
  return item < Count ? item : -1;
}

struct TBackgroundWork::TState {
  std::function<void()> Work;
  std::mutex Lock;
  std::condition_variable Ended;
  bool Done = false;
  std::exception_ptr Failure;
};

namespace {

// Helper threads that wait for work between calls. A new thread only runs once the scheduler
// finds it a place, which on a busy machine takes milliseconds; a waiting one wakes at once.
class TWorkerPool {
 public:
  static TWorkerPool& Get() {
    static TWorkerPool pool;
    return pool;
  }
  TWorkerPool() = default;
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;
  ~TWorkerPool() {
    {
      const std::lock_guard<std::mutex> lock(FLock);
      FQuit = true;
    }
    FWake.notify_all();
    for (std::thread& thread : FThreads) thread.join();
  }

  void Run(unsigned Threads, int Count, const std::function<void(TSharedItems&)>& Body) {
    TSharedItems items(Count);
    TJob job{&Body, &items, static_cast<int>(std::min(Threads, MaxThreads + 1)) - 1, 0, {}};
    const bool posted = job.Wanted > 0;
    if (posted) {
      {
        const std::lock_guard<std::mutex> lock(FLock);
        Grow(job.Wanted);
        FJobs.push_back(&job);
      }
      FWake.notify_all();
    }
    Work(job);
    if (posted) {
      std::unique_lock<std::mutex> lock(FLock);
      std::erase(FJobs, &job);
      FDone.wait(lock, [&] { return job.Active == 0; });
    }
    if (job.Failure) std::rethrow_exception(job.Failure);
  }

  void Post(std::shared_ptr<TBackgroundWork::TState> Task) {
    {
      const std::lock_guard<std::mutex> lock(FLock);
      // Every waiting task gets a thread of its own where one can be started.
      Grow(static_cast<int>(FTasks.size()) + 1);
      if (FThreads.empty())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      FTasks.push_back(std::move(Task));
    }
    FWake.notify_all();
  }

 private:
  static constexpr unsigned MaxThreads = 64;

  struct TJob {
    const std::function<void(TSharedItems&)>* Body;
    TSharedItems* Items;
    int Wanted;      // helpers still welcome
    int Active = 0;  // helpers running Body
    std::exception_ptr Failure;
  };

  // Under FLock: at least `idle` threads waiting for work, as far as they can be started.
  void Grow(int idle) {
    while (FIdle < idle && FThreads.size() < MaxThreads) {
      try {
        FThreads.emplace_back([this, index = FThreads.size(), from = sched_getcpu()] {
          StartElsewhere(static_cast<int>(index), from);
          Loop();
        });
      } catch (const std::system_error&) {
        return;  // the threads there are do the rest
      }
      ++FIdle;
    }
  }

  // A new thread starts on the core of the thread that made it, and the scheduler moves it
  // only where that evens out the load: with as many threads as cores and other work on the
  // other cores, a helper would share its maker's core for the whole call (two cores given,
  // the worst case's csv took 42 ms instead of 30). So helper number `index` first goes to
  // a core of its mask other than its maker's (`from`), helpers in turn to the cores after it,
  // and is then free to go anywhere in the mask again.
  static void StartElsewhere(int index, int from) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (from < 0 || sched_getaffinity(0, sizeof(mask), &mask) != 0 || !CPU_ISSET(from, &mask))
      return;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &mask)) cores.push_back(c);
    if (cores.size() < 2) return;
    const auto at = std::find(cores.begin(), cores.end(), from) - cores.begin();
    const auto step = static_cast<std::ptrdiff_t>(index) % (std::ssize(cores) - 1) + 1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cores[static_cast<std::size_t>((at + step) % std::ssize(cores))], &one);
    // Should the second call fail, the helper stays on that core, which still works.
    if (sched_setaffinity(0, sizeof(one), &one) == 0) sched_setaffinity(0, sizeof(mask), &mask);
  }

  void Work(TJob& job) {
    try {
      const TFlagScope flags;
      (*job.Body)(*job.Items);
    } catch (...) {
      job.Items->Stop();
      const std::lock_guard<std::mutex> lock(FLock);
      if (!job.Failure) job.Failure = std::current_exception();
    }
  }

  static void RunTask(TBackgroundWork::TState& task) {
    std::exception_ptr failure;
    try {
      const TFlagScope flags;
      task.Work();
    } catch (...) {
      failure = std::current_exception();
    }
    // What the work holds is let go before anyone is told that it has ended.
    task.Work = nullptr;
    {
      const std::lock_guard<std::mutex> lock(task.Lock);
      task.Done = true;
      task.Failure = failure;
    }
    task.Ended.notify_all();
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      FWake.wait(lock, [&] { return FQuit || !FTasks.empty() || !FJobs.empty(); });
      if (FQuit) return;
      --FIdle;
      if (!FTasks.empty()) {
        const std::shared_ptr<TBackgroundWork::TState> task = std::move(FTasks.front());
        FTasks.pop_front();
        lock.unlock();
        RunTask(*task);
        lock.lock();
      } else {
        TJob* job = FJobs.front();
        if (--job->Wanted == 0) FJobs.erase(FJobs.begin());
        ++job->Active;
        lock.unlock();
        Work(*job);
        lock.lock();
        if (--job->Active == 0) FDone.notify_all();
      }
      ++FIdle;
    }
  }

  std::mutex FLock;
  std::condition_variable FWake, FDone;
  std::vector<TJob*> FJobs;  // calls that still welcome helpers, oldest first
  std::deque<std::shared_ptr<TBackgroundWork::TState>> FTasks;
  std::vector<std::thread> FThreads;
  int FIdle = 0;  // threads waiting for work, or started and not yet waiting
  bool FQuit = false;
};

}  // namespace

void RunShared(unsigned Threads, int Count, const std::function<void(TSharedItems&)>& Body) {
  TWorkerPool::Get().Run(Threads, Count, Body);
}

TBackgroundWork::TBackgroundWork(std::function<void()> Work) : FState(std::make_shared<TState>()) {
  FState->Work = std::move(Work);
  TWorkerPool::Get().Post(FState);
}

TBackgroundWork::~TBackgroundWork() {
  std::unique_lock<std::mutex> lock(FState->Lock);
  FState->Ended.wait(lock, [&] { return FState->Done; });
}

void TBackgroundWork::Wait() {
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(FState->Lock);
    FState->Ended.wait(lock, [&] { return FState->Done; });
    failure = std::exchange(FState->Failure, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

bool TBackgroundWork::Done() const {
  const std::lock_guard<std::mutex> lock(FState->Lock);
  return FState->Done;
}

}  // namespace tlm
