#pragma once
// Any number of listeners to one kind of event. Subscribe gives a subscription that ends
// itself when it goes, so a listener is never called after its owner has gone; the notifier
// may go first. Listeners are called in the order they subscribed; one that ends its own or
// another's subscription while being notified is not called again, one that subscribes then
// is called from the next notification on.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tlm {

class TSubscription {
 public:
  TSubscription() = default;
  explicit TSubscription(std::function<void()> end) : FEnd(std::move(end)) {}
  TSubscription(TSubscription&& other) noexcept : FEnd(std::exchange(other.FEnd, {})) {}
  TSubscription& operator=(TSubscription&& other) noexcept {
    if (this != &other) {
      Reset();
      FEnd = std::exchange(other.FEnd, {});
    }
    return *this;
  }
  TSubscription(const TSubscription&) = delete;
  TSubscription& operator=(const TSubscription&) = delete;
  ~TSubscription() { Reset(); }

  // Ends the subscription now.
  void Reset() {
    if (auto end = std::exchange(FEnd, {})) end();
  }

 private:
  std::function<void()> FEnd;
};

template <class... TArgs>
class TNotifier {
 public:
  using TListener = std::function<void(TArgs...)>;

  TNotifier() = default;
  TNotifier(const TNotifier&) = delete;
  TNotifier& operator=(const TNotifier&) = delete;

  [[nodiscard]] TSubscription Subscribe(TListener listener) {
    auto entry = std::make_shared<TEntry>(TEntry{std::move(listener), true});
    FEntries->push_back(entry);
    std::weak_ptr<TEntries> entries = FEntries;
    std::weak_ptr<TEntry> weak = entry;
    return TSubscription([entries, weak] {
      const auto list = entries.lock();
      const auto gone = weak.lock();
      if (!list || !gone) return;
      gone->Active = false;
      std::erase(*list, gone);
    });
  }

  void Notify(TArgs... args) const {
    // A copy: listeners may subscribe or end subscriptions meanwhile.
    const TEntries now = *FEntries;
    for (const auto& entry : now)
      if (entry->Active) entry->Listener(args...);
  }

  std::size_t Count() const { return FEntries->size(); }

 private:
  struct TEntry {
    TListener Listener;
    bool Active = true;
  };
  using TEntries = std::vector<std::shared_ptr<TEntry>>;
  std::shared_ptr<TEntries> FEntries = std::make_shared<TEntries>();
};

}  // namespace tlm
