#pragma once
// Waits for what a worker thread makes true (a band calculated in the background), handling
// the window's events meanwhile; a failure of the test when it does not come in time. Qt's
// QTRY_ macros would only return from the test body, which passes then.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <functional>

namespace tlm::test {

inline ::testing::AssertionResult Eventually(const std::function<bool()>& condition,
                                             int timeoutMs = 20000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired())
      return ::testing::AssertionFailure() << "not so within " << timeoutMs << " ms";
    QTest::qWait(5);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tlm::test
