#include "analysis/shared_work.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "env/faults.h"

namespace tlm {
namespace {

// Every item once, whatever the number of threads, also when calls come from several threads
// at once and from within a Body.
TEST(SharedWork, EveryItemIsDoneOnceAlsoWithCallsSideBySideAndWithin) {
  for (const unsigned threads : {1u, 3u, 8u, 20u}) {
    SCOPED_TRACE(threads);
    constexpr int callers = 4, outer = 6, inner = 10;
    std::vector<std::atomic<int>> done(callers * outer * inner);
    std::vector<std::thread> side;
    for (int c = 0; c < callers; ++c)
      side.emplace_back([&, c] {
        RunShared(threads, outer, [&](TSharedItems& items) {
          for (int o; (o = items.Next()) >= 0;)
            RunShared(threads, inner, [&](TSharedItems& nested) {
              for (int i; (i = nested.Next()) >= 0;) done[(c * outer + o) * inner + i]++;
            });
        });
      });
    for (std::thread& t : side) t.join();
    for (std::size_t i = 0; i < done.size(); ++i) EXPECT_EQ(done[i].load(), 1) << "item " << i;
  }
}

// A helper fails while the others go on: the failure reaches the caller once no Body of the
// call runs any more, and the items still left are not handed out.
TEST(SharedWork, HelperFailureReachesTheCallerAfterTheCallsBodiesHaveEnded) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> running{0}, taken{0};
  std::atomic<bool> thrown{false};
  std::mutex seenLock;
  std::vector<int> seen;
  auto body = [&](TSharedItems& items) {
    running.fetch_add(1);
    for (int i; (i = items.Next()) >= 0;) {
      taken.fetch_add(1);
      {
        const std::lock_guard<std::mutex> lock(seenLock);
        seen.push_back(i);
      }
      if (std::this_thread::get_id() != caller && !thrown.exchange(true)) {
        running.fetch_sub(1);
        throw EInternalFault("planted");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running.fetch_sub(1);
  };
  try {
    RunShared(4, 1000, body);
    ADD_FAILURE() << "no helper took an item, or its exception was lost";
  } catch (const EInternalFault& e) {
    EXPECT_STREQ(e.what(), "planted");
    EXPECT_EQ(running.load(), 0) << "a Body of the call was still running";
    EXPECT_LT(taken.load(), 1000);
  }
  std::vector<bool> once(1000, false);
  for (const int i : seen) {
    EXPECT_FALSE(once[i]) << "item " << i;
    once[i] = true;
  }
}

TEST(SharedWork, FirstFailureStopsTheHandingOutOfItems) {
  std::atomic<int> taken{0};
  EXPECT_THROW(RunShared(4, 1000,
                         [&](TSharedItems& items) {
                           for (int i; (i = items.Next()) >= 0;) {
                             taken.fetch_add(1);
                             if (i == 4) throw std::bad_alloc();
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           }
                         }),
               std::bad_alloc);
  // The other threads finish the item they hold and take no more.
  EXPECT_LT(taken.load(), 100);
}

// The flags belong to the thread: a Body finds no fault raised before it (on a kept helper, by
// an earlier call) and leaves none behind.
TEST(SharedWork, EachBodyStartsWithoutFaultFlagsAndLeavesTheThreadsFlags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_DIVBYZERO);
  for (int call = 0; call < 3; ++call) {
    std::atomic<int> dirty{0};
    RunShared(4, 64, [&](TSharedItems& items) {
      if (std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0) dirty.fetch_add(1);
      for (int i; (i = items.Next()) >= 0;)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      std::feraiseexcept(FE_OVERFLOW | FE_INVALID);
    });
    EXPECT_EQ(dirty.load(), 0) << "call " << call;
  }
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
  EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_INVALID));
  std::feclearexcept(FE_ALL_EXCEPT);
}

// A process started with "taskset -c 0,1" may use two cores, however many the machine has.
TEST(SharedWork, ThreadCountsFollowTheAffinityMask) {
  cpu_set_t own;
  ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&own)));
  std::vector<int> cores;
  for (int c = 0; c < CPU_SETSIZE && cores.size() < 2; ++c)
    if (CPU_ISSET(c, &own)) cores.push_back(c);
  for (std::size_t count = 1; count <= cores.size(); ++count) {
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (std::size_t i = 0; i < count; ++i) CPU_SET(cores[i], &fewer);
    // Only this thread is narrowed, and no thread is started meanwhile.
    ASSERT_EQ(sched_setaffinity(0, sizeof(fewer), &fewer), 0);
    EXPECT_EQ(UsableCores(), count);
    EXPECT_EQ(WorkThreads(8), count);
    EXPECT_EQ(WorkThreads(1), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof(own), &own), 0);
  }
}

// With as many threads as cores, a helper that started beside its caller would stay there
// while other work holds the other core: it starts on another core of its mask, and that mask
// is its own again once it runs. The other work is a thread of the test kept on the second
// core. Needs the helper to be started by this test: ctest runs each test in a process of its
// own.
TEST(SharedWork, AHelperStartsOnAnotherCoreThanItsCaller) {
  cpu_set_t own;
  ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
  std::vector<int> cores;
  for (int c = 0; c < CPU_SETSIZE && cores.size() < 2; ++c)
    if (CPU_ISSET(c, &own)) cores.push_back(c);
  if (cores.size() < 2) GTEST_SKIP() << "a single core";
  auto maskOf = [](std::initializer_list<int> list) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int c : list) CPU_SET(c, &mask);
    return mask;
  };
  const cpu_set_t first = maskOf({cores[0]}), second = maskOf({cores[1]}),
                  both = maskOf({cores[0], cores[1]});
  std::atomic<bool> stop{false};
  std::thread other([&] {
    sched_setaffinity(0, sizeof(second), &second);
    while (!stop) {
    }
  });
  ASSERT_EQ(sched_setaffinity(0, sizeof(first), &first), 0);
  ASSERT_EQ(sched_setaffinity(0, sizeof(both), &both), 0);
  std::atomic<int> helperCore{-1};
  int callerCore = -1;
  cpu_set_t helperMask;
  CPU_ZERO(&helperMask);
  const std::thread::id caller = std::this_thread::get_id();
  RunShared(2, 2, [&](TSharedItems& items) {
    if (items.Next() < 0) return;
    if (std::this_thread::get_id() != caller) {
      sched_getaffinity(0, sizeof(helperMask), &helperMask);
      helperCore = sched_getcpu();
      return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (helperCore < 0 && std::chrono::steady_clock::now() < end) {
    }
    callerCore = sched_getcpu();
  });
  stop = true;
  other.join();
  ASSERT_EQ(sched_setaffinity(0, sizeof(own), &own), 0);
  ASSERT_GE(helperCore.load(), 0) << "no helper ran beside the caller";
  if (!CPU_EQUAL(&helperMask, &both)) GTEST_SKIP() << "a helper of an earlier test took part";
  EXPECT_NE(helperCore.load(), callerCore);
}

TEST(BackgroundWork, RunsWhileTheCallerGoesOnAndIsWaitedFor) {
  std::mutex lock;
  std::condition_variable changed;
  bool released = false, started = false;
  std::atomic<bool> finished{false};
  {
    TBackgroundWork work([&] {
      std::unique_lock<std::mutex> hold(lock);
      started = true;
      changed.notify_all();
      changed.wait(hold, [&] { return released; });
      finished = true;
    });
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return started; });
    EXPECT_FALSE(work.Done());
    released = true;
    changed.notify_all();
    hold.unlock();
    // The destructor waits.
  }
  EXPECT_TRUE(finished.load());
}

TEST(BackgroundWork, AnExceptionIsThrownByWaitOnce) {
  TBackgroundWork work([] { throw EInternalFault("planted"); });
  EXPECT_THROW(work.Wait(), EInternalFault);
  EXPECT_TRUE(work.Done());
  EXPECT_NO_THROW(work.Wait());
}

// Background work that shares items of its own out, while calls on other threads do the same.
TEST(BackgroundWork, SharesWorkOutWithOtherCalls) {
  std::atomic<int> done{0};
  std::vector<std::unique_ptr<TBackgroundWork>> jobs;
  for (int j = 0; j < 3; ++j)
    jobs.push_back(std::make_unique<TBackgroundWork>([&] {
      RunShared(4, 100, [&](TSharedItems& items) {
        for (int i; (i = items.Next()) >= 0;) done.fetch_add(1);
      });
    }));
  RunShared(4, 100, [&](TSharedItems& items) {
    for (int i; (i = items.Next()) >= 0;) done.fetch_add(1);
  });
  for (auto& job : jobs) job->Wait();
  EXPECT_EQ(done.load(), 400);
}

}  // namespace
}  // namespace tlm
