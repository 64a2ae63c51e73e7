// The dialogs from the keyboard alone: a mnemonic on every labelled control, none twice in
// one dialog, in English and German; the kind of a component as one Tab stop that the arrow
// keys change.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "component_dialogs.h"
#include "env/translate.h"
#include "eventually.h"
#include "ui/partdlg.h"
#include "ui/shelldirdlg.h"
#include "ui/tolerancedlg.h"
#include "ui/valuedlg.h"
#include "ui/valuefield.h"
#include "ui/varvaldlg.h"

namespace tlm {
namespace {

using test::Retype;

// The dialog becomes the active window, whose mnemonics the keys reach.
template <class T>
void WhenDialogOpens(std::function<void(T*)> steps) {
  test::WhenDialogOpens<T>([steps = std::move(steps)](T* d) {
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    steps(d);
  });
}

// The mnemonic letter of a caption, lower case; 0 without one.
QChar Mnemonic(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
    ++i;
  }
  return QChar();
}

// Every visible labelled control of the dialog without a mnemonic, and every mnemonic that
// two of them share, as "caption" lines; OK and Cancel answer Enter and Esc instead.
std::vector<std::string> MnemonicFaults(QWidget* dialog, const QList<QWidget*>& exempt) {
  std::vector<std::string> faults;
  std::map<QChar, QString> seen;
  const auto check = [&](const QString& caption, bool required) {
    const QChar letter = Mnemonic(caption);
    if (letter.isNull()) {
      if (required) faults.push_back("no mnemonic: " + caption.toStdString());
      return;
    }
    if (seen.count(letter))
      faults.push_back("twice: " + seen[letter].toStdString() + " / " + caption.toStdString());
    seen[letter] = caption;
  };
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(dialog) || exempt.contains(w)) continue;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
      check(label->text(), true);
    } else if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty()) {
      check(box->title(), false);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w);
               button && !button->text().isEmpty() && !w->property("noTranslate").toBool()) {
      check(button->text(), true);
    }
  }
  return faults;
}

class DialogKeys : public test::PointSeparator, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    test::PointSeparator::SetUp();
    if (std::string(GetParam()) != "en") {
      ASSERT_TRUE(SwitchLanguage(GetParam()));
    }
  }
  void TearDown() override {
    SwitchLanguage("en");
    test::PointSeparator::TearDown();
  }
};

TEST_P(DialogKeys, EveryDialogHasMnemonicsAndNoneTwice) {
  TValueDialog values;
  TPartDialog part(&values);
  TVarValueDialog variable(&values);
  TToleranceDialog tolerances;
  TShellDirDialog folders;
  const struct {
    const char* name;
    QWidget* dialog;
    QList<QWidget*> exempt;  // OK and Cancel
    std::function<void()> before = [] {};
  } dialogs[] = {
      {"component editor, resistor",
       &part,
       {part.OKBtn, part.CancelBtn},
       [&] { part.rbTyp[ptR]->click(); }},
      {"component editor, amplifier",
       &part,
       {part.OKBtn, part.CancelBtn},
       [&] { part.rbTyp[ptOP]->click(); }},
      {"standard values", &values, {values.OKBtn, values.CancelBtn}},
      {"variable values", &variable, {variable.OKBtn, variable.CancelBtn}},
      {"tolerances", &tolerances, {tolerances.OKBtn, tolerances.CancelBtn}},
      {"folder chooser", &folders, {folders.btbOK, folders.btbCancel}},
  };
  for (const auto& d : dialogs) {
    d.before();
    d.dialog->show();
    EXPECT_EQ(MnemonicFaults(d.dialog, d.exempt), std::vector<std::string>{}) << d.name;
    d.dialog->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogKeys, ::testing::Values("en", "de"),
                         [](const auto& p) { return std::string(p.param); });

class PartDialogKeys : public test::PointSeparator {
 protected:
  TValueDialog values;
  TPartDialog dlg{&values};
};

// New, Tab to the kind, Down, a value: an inductor of that value. The kind is one stop of
// the Tab chain, and the arrows select within it.
TEST_F(PartDialogKeys, TheKindIsOneTabStopThatTheArrowKeysChange) {
  TPart part = NewPart();
  int kindStops = 0;
  QString unit;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    QWidget* start = d->focusWidget();
    QWidget* kind = nullptr;
    for (int i = 0; i < 30; ++i) {
      QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
      auto* radio = qobject_cast<QRadioButton*>(d->focusWidget());
      if (radio) {
        ++kindStops;
        EXPECT_TRUE(radio->isChecked()) << radio->text().toStdString();
        kind = radio;
      }
      if (d->focusWidget() == start) break;
    }
    ASSERT_NE(kind, nullptr);
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down);
    unit = d->lbUnits->text();
    // Alt+V, the value's mnemonic, then the value.
    QTest::keyClick(d, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(d->focusWidget(), d->edValue);
    Retype(d->focusWidget(), "4m7");
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_EQ(kindStops, 1);
  EXPECT_EQ(unit, "H");
  EXPECT_EQ(part.Typ, ptL);
  EXPECT_DOUBLE_EQ(part.Value, 4.7e-3);
}

// The number of a new component follows its kind.
TEST_F(PartDialogKeys, ANewComponentShowsTheNumberItWillGet) {
  TPart part = NewPart();
  const TPartNumbers numbers{3, 1, 2, 1};
  int resistor = 0, capacitor = 0;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    resistor = d->udNumber->value();
    QTest::keyClick(d, Qt::Key_C, Qt::AltModifier);
    // A mnemonic clicks its button as a short animation.
    EXPECT_TRUE(test::Eventually([&] { return d->rbTyp[ptC]->isChecked(); }));
    capacitor = d->udNumber->value();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(dlg.Execute(part, &numbers));
  EXPECT_EQ(resistor, 3);
  EXPECT_EQ(capacitor, 2);
}

}  // namespace
}  // namespace tlm
