#pragma once
// Drives a modal dialog from inside its own event loop, the way a user would.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tlm::test {

// Runs `action` on the next modal window as soon as it is open. Gives up after two seconds
// so that a dialog that never opens does not leave a timer behind.
inline void WhenModalOpens(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal && modal->isVisible()) || ++*ticks > 400) {
      timer->stop();
      timer->deleteLater();
      if (modal) action(modal);
    }
  });
  timer->start();
}

}  // namespace tlm::test
