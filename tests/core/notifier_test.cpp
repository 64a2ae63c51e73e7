#include "env/notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tlm {
namespace {

TEST(Notifier, ListenersAreToldInOrderUntilTheirSubscriptionGoes) {
  TNotifier<int> notifier;
  std::vector<int> told;
  TSubscription first = notifier.Subscribe([&](int v) { told.push_back(v); });
  {
    const TSubscription second = notifier.Subscribe([&](int v) { told.push_back(10 * v); });
    notifier.Notify(1);
  }
  notifier.Notify(2);
  TSubscription moved = std::move(first);
  notifier.Notify(3);
  moved.Reset();
  notifier.Notify(4);
  EXPECT_EQ(told, (std::vector<int>{1, 10, 2, 3}));
  EXPECT_EQ(notifier.Count(), 0u);
}

// A listener may end its own or a later one's subscription, or add one, while it is told.
TEST(Notifier, SubscriptionsChangedWhileNotifyingTakeEffectAtOnce) {
  TNotifier<> notifier;
  std::vector<char> told;
  TSubscription a, b, c;
  a = notifier.Subscribe([&] {
    told.push_back('a');
    a.Reset();
    b.Reset();
    c = notifier.Subscribe([&] { told.push_back('c'); });
  });
  b = notifier.Subscribe([&] { told.push_back('b'); });
  notifier.Notify();
  notifier.Notify();
  EXPECT_EQ(told, (std::vector<char>{'a', 'c'}));
}

TEST(Notifier, ASubscriptionOutlivesItsNotifier) {
  TSubscription subscription;
  {
    TNotifier<int> notifier;
    subscription = notifier.Subscribe([](int) {});
  }
  subscription.Reset();  // nothing left to end, nothing breaks
}

}  // namespace
}  // namespace tlm
