#pragma once
// Drives a modal dialog from inside its own event loop, the way a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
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
// within ten seconds fails the test, and so does one that `action` leaves open for twenty;
// either way every dialog still open is closed, so that the test goes on to its end instead
// of waiting in exec() until the suite's timeout. The limits are wide because a loaded
// machine may take seconds over what a dialog does after its last key (reading folders).
inline void WhenModalOpens(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  auto waiting = std::make_shared<QElapsedTimer>();
  waiting->start();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, waiting, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      QPointer<QWidget> opened(modal);
      // A reused dialog may be open again, for the test's next step, when the check runs.
      auto finished = std::make_shared<bool>(false);
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        QObject::connect(
            dialog, &QDialog::finished, dialog, [finished] { *finished = true; },
            Qt::SingleShotConnection);
      action(modal);
      QTimer::singleShot(20000, [opened, finished] {
        if (!*finished && opened && opened->isVisible() &&
            QApplication::activeModalWidget() == opened) {
          ADD_FAILURE() << "the modal dialog stayed open after its action";
          CloseModal(opened);
        }
      });
    } else if (waiting->hasExpired(10000)) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog opened within ten seconds";
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w)) CloseModal(w);
    }
  });
  timer->start();
}

}  // namespace tlm::test
