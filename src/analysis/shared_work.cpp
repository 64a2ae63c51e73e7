#include "analysis/shared_work.h"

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

}  // namespace tlm
