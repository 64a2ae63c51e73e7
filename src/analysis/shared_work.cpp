#include "analysis/shared_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tlm {

int TSharedItems::Next() {
  const int item = Taken.fetch_add(1);
  return item < Count ? item : -1;
}

void RunShared(unsigned Threads, int Count, const std::function<void(TSharedItems&)>& Body) {
  TSharedItems items(Count);
  std::mutex failureLock;
  std::exception_ptr failure;
  auto worker = [&] {
    try {
      Body(items);
    } catch (...) {
      items.Stop();
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;  // joined when the block ends, however it ends
    for (unsigned t = 1; t < Threads; ++t) {
      try {
        helpers.emplace_back(worker);
      } catch (const std::system_error&) {
        break;  // the threads there are share the rest
      }
    }
    worker();
  }
  if (failure) std::rethrow_exception(failure);
}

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

 private:
  static constexpr unsigned MaxThreads = 64;

  struct TJob {
    const std::function<void(TSharedItems&)>* Body;
    TSharedItems* Items;
    int Wanted;      // helpers still welcome
    int Active = 0;  // helpers running Body
    std::exception_ptr Failure;
  };

  // Under FLock. Fewer threads when no more can be started: the caller does the rest.
  void Grow(int wanted) {
    while (FThreads.size() < static_cast<std::size_t>(wanted)) {
      try {
        FThreads.emplace_back([this] { Loop(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void Work(TJob& job) {
    try {
      (*job.Body)(*job.Items);
    } catch (...) {
      job.Items->Stop();
      const std::lock_guard<std::mutex> lock(FLock);
      if (!job.Failure) job.Failure = std::current_exception();
    }
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      FWake.wait(lock, [&] { return FQuit || !FJobs.empty(); });
      if (FQuit) return;
      TJob* job = FJobs.front();
      if (--job->Wanted == 0) FJobs.erase(FJobs.begin());
      ++job->Active;
      lock.unlock();
      Work(*job);
      lock.lock();
      if (--job->Active == 0) FDone.notify_all();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake, FDone;
  std::vector<TJob*> FJobs;  // calls that still welcome helpers, oldest first
  std::vector<std::thread> FThreads;
  bool FQuit = false;
};

}  // namespace

void RunPooled(unsigned Threads, int Count, const std::function<void(TSharedItems&)>& Body) {
  TWorkerPool::Get().Run(Threads, Count, Body);
}

}  // namespace tlm
