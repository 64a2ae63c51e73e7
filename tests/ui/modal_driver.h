#pragma once
// Drives a modal dialog from inside its own event loop, the way a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tlm::test {

// Ends a dialog's event loop as its Cancel button would.
inline void CloseModal(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}

// Runs `action` on the next modal window as soon as it is open. A dialog that does not open
// within two seconds fails the test, and so does one that `action` leaves open for three;
// either way every dialog still open is closed, so that the test goes on to its end instead
// of waiting in exec() until the suite's timeout.
inline void WhenModalOpens(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      QPointer<QWidget> opened(modal);
      action(modal);
      QTimer::singleShot(3000, [opened] {
        if (opened && opened->isVisible() && QApplication::activeModalWidget() == opened) {
          ADD_FAILURE() << "the modal dialog stayed open after its action";
          CloseModal(opened);
        }
      });
    } else if (++*ticks > 400) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog opened within two seconds";
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w)) CloseModal(w);
    }
  });
  timer->start();
}

}  // namespace tlm::test
