#pragma once
// What the tests of the component dialogs share: a modal step runner for one dialog type
// and a message box hook that records what it was shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "env/decimal.h"
#include "modal_driver.h"
#include "ui/msgdialogs.h"

QT_BEGIN_NAMESPACE
// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace tlm::test {

// Runs `steps` on the next modal dialog, which must be a T. A dialog the steps leave open is
// cancelled, so a failing test ends instead of waiting for a user.
template <class T>
void WhenDialogOpens(std::function<void(T*)> steps) {
  WhenModalOpens([steps = std::move(steps)](QWidget* modal) {
    auto* dlg = qobject_cast<T*>(modal);
    if (!dlg) {
      ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className();
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      return;
    }
    steps(dlg);
    if (dlg->isVisible()) {
      ADD_FAILURE() << "the steps left the dialog open";
      dlg->reject();
    }
  });
}

// Types `text` over the whole content of a field.
inline void Retype(QWidget* field, const QString& text) {
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

// A click on a radio button's indicator: only the indicator and its label take clicks, and the
// button may be wider than its label.
inline void ClickRadio(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// A click on a row of a list.
inline void ClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

// Records every message box and answers with `answer`.
struct MessageLog {
  explicit MessageLog(TModalResult answer = mrOk)
      : hook([this, answer](const TMessageBoxRequest& r) {
          shown.push_back(r);
          return answer;
        }) {}
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& r : shown) texts.push_back(r.text);
    return texts;
  }
  std::vector<TMessageBoxRequest> shown;
  TScopedMessageBoxHook hook;
};

// Point as the decimal separator for the test's lifetime.
class PointSeparator : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator(0); }
};

}  // namespace tlm::test
