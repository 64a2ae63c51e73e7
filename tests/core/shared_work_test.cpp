#include "analysis/shared_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "env/faults.h"

namespace tlm {
namespace {

TEST(SharedWork, EveryItemIsDoneOnceWhateverTheNumberOfThreads) {
  for (const unsigned threads : {1u, 3u, 8u, 20u}) {
    SCOPED_TRACE(threads);
    constexpr int count = 12;
    std::vector<std::atomic<int>> done(count);
    RunShared(threads, count, [&](TSharedItems& items) {
      for (int i; (i = items.Next()) >= 0;) done[i].fetch_add(1);
    });
    for (int i = 0; i < count; ++i) EXPECT_EQ(done[i].load(), 1) << "item " << i;
  }
}

// One helper thread fails at once while another is still busy: the failure must reach the
// caller, and only after the busy helper has ended.
TEST(SharedWork, HelperFailureReachesTheCallerAfterEveryThreadHasEnded) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> thrown{false};
  std::atomic<int> running{0}, busyEnded{0};
  std::mutex seenLock;
  std::vector<int> seen;
  auto body = [&](TSharedItems& items) {
    if (std::this_thread::get_id() == caller) {
      for (int i; (i = items.Next()) >= 0;) {
        const std::lock_guard<std::mutex> lock(seenLock);
        seen.push_back(i);
      }
      return;
    }
    if (!thrown.exchange(true)) throw EInternalFault("planted");
    running.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    running.fetch_sub(1);
    busyEnded.fetch_add(1);
  };
  try {
    RunShared(3, 1000, body);
    ADD_FAILURE() << "the helper's exception was lost";
  } catch (const EInternalFault& e) {
    EXPECT_STREQ(e.what(), "planted");
    EXPECT_EQ(running.load(), 0) << "a helper thread was still running";
    EXPECT_EQ(busyEnded.load(), 1);
  }
  // Items are not handed out twice, also when the work was stopped.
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

// The kept helpers: every item once, also when calls come from several threads at once and
// from within a Body.
TEST(PooledWork, EveryItemIsDoneOnceAlsoWithCallsSideBySideAndWithin) {
  for (const unsigned threads : {1u, 3u, 8u, 20u}) {
    SCOPED_TRACE(threads);
    constexpr int callers = 4, outer = 6, inner = 10;
    std::vector<std::atomic<int>> done(callers * outer * inner);
    std::vector<std::thread> side;
    for (int c = 0; c < callers; ++c)
      side.emplace_back([&, c] {
        RunPooled(threads, outer, [&](TSharedItems& items) {
          for (int o; (o = items.Next()) >= 0;)
            RunPooled(threads, inner, [&](TSharedItems& nested) {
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
TEST(PooledWork, HelperFailureReachesTheCallerAfterTheCallsBodiesHaveEnded) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> running{0}, taken{0};
  std::atomic<bool> thrown{false};
  auto body = [&](TSharedItems& items) {
    running.fetch_add(1);
    for (int i; (i = items.Next()) >= 0;) {
      taken.fetch_add(1);
      if (std::this_thread::get_id() != caller && !thrown.exchange(true)) {
        running.fetch_sub(1);
        throw EInternalFault("planted");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running.fetch_sub(1);
  };
  try {
    RunPooled(4, 1000, body);
    ADD_FAILURE() << "no helper took an item, or its exception was lost";
  } catch (const EInternalFault& e) {
    EXPECT_STREQ(e.what(), "planted");
    EXPECT_EQ(running.load(), 0) << "a Body of the call was still running";
    EXPECT_LT(taken.load(), 1000);
  }
}

}  // namespace
}  // namespace tlm
