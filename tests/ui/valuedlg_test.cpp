/*
 * Drives the standard-value dialog through simulated keys, clicks and typing, and checks both what
 * it shows and the value it hands back. Each run goes through Run, which registers a callback,
 * calls Execute and lets the callback act while the dialog is open. The callback first snapshots
 * the widgets with Look, then performs the test's steps, which have to end by closing the dialog.
 * Runs inside one test share the same dialog object, so tests can check what carries over from one
 * opening to the next; googletest builds a new fixture for each test.
 */
#include "ui/valuedlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <set>

#include "component_dialogs.h"

namespace tlm {
namespace {

using test::ClickRadio;
using test::MessageLog;
using test::Retype;
using test::WhenDialogOpens;

// What the dialog shows when it opens.
struct Seen {
  int factor = -1;
  // The -1 defaults survive when no button of a group is checked, so "none checked" stays distinct
  // from index 0.
  int prefix = -1;  // checked prefix button, -1 for none
  int prefixButtons = 0;
  int series = -1;
  QStringList list;
  QString selected;  // empty when nothing is selected
  QString field;
  QString unit;
};

// Must run while the dialog is open. It copies the texts out of the widgets, so the snapshot can
// still be checked after Execute has returned.
Seen Look(TValueDialog* d) {
  Seen s;
  for (int f = 0; f < 4; ++f)
    if (d->FactorButtons[f]->isChecked()) s.factor = f;
  // The number of prefix buttons depends on the part type, for instance 5 for a resistor and 3 for
  // an inductor, so it is read from the dialog instead of being fixed like the four factors.
  s.prefixButtons = static_cast<int>(d->PrefixButtons.size());
  for (int p = 0; p < s.prefixButtons; ++p)
    if (d->PrefixButtons[p]->isChecked()) s.prefix = p;
  for (int i = 0; i < kSeriesCount; ++i)
    if (d->SeriesButtons[i]->isChecked()) s.series = i;
  for (int i = 0; i < d->lbSeries->count(); ++i) {
    s.list << d->lbSeries->item(i)->text();
    if (d->lbSeries->item(i)->isSelected()) s.selected = d->lbSeries->item(i)->text();
  }
  s.field = d->edValue->text();
  s.unit = d->lbUnits->text();
  return s;
}

class ValueDialog : public test::PointSeparator {
 protected:
  // Opens the dialog on a start value, looks, runs the steps and returns the result.
  bool Run(TPartType typ, double& value, Seen& seen,
           std::function<void(TValueDialog*)> steps = {}) {
    // The callback is registered before Execute because the dialog is only there to act on while
    // Execute runs. Capturing by reference is fine for the same reason: seen and steps outlive
    // that call.
    WhenDialogOpens<TValueDialog>([&](TValueDialog* d) {
      // Taken before the steps, so seen describes the opening state even when the steps change the
      // dialog.
      seen = Look(d);
      if (steps) {
        steps(d);
      } else {
        QTest::keyClick(d, Qt::Key_Return);
      }
    });
    return dlg.Execute("", typ, value);
  }
  TValueDialog dlg;
};

TEST_F(ValueDialog, PlacesTheStartValue) {
  struct Case {
    TPartType typ;
    double x;
    int factor, prefix, series;
    const char* first;  // first list entry
    const char* selected;
    const char* field;
    double returned;
  };
  // The value is list entry times prefix, and the factor index is the power of ten applied to the
  // list. 1e-7 F is 100n, so factor 2 makes the list start at 100. What a prefix index means
  // depends on the type: index 1 is n for a capacitor, no prefix for a resistor and m for an
  // inductor.
  const Case cases[] = {
      {ptR, 4700, 0, 2, csE12, "1.0", "4.7", "4.7k", 4700},
      {ptC, 1e-7, 2, 1, csE6, "100", "100", "100n", 1e-7},
      {ptR, 0.47, 2, 0, csE12, "100", "470", "470m", 0.47},
      {ptL, 1e-3, 0, 1, csE6, "1.0", "1.0", "1.0m", 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double value = c.x;
    Seen s;
    ASSERT_TRUE(Run(c.typ, value, s));
    EXPECT_EQ(s.factor, c.factor);
    EXPECT_EQ(s.prefix, c.prefix);
    EXPECT_EQ(s.series, c.series);
    // Stops here on an empty list, because first() below needs at least one entry.
    ASSERT_FALSE(s.list.empty());
    EXPECT_EQ(s.list.first(), c.first);
    EXPECT_EQ(s.list.size(), SeriesInfo(static_cast<TSeries>(c.series)).Count);
    EXPECT_EQ(s.selected, c.selected);
    EXPECT_EQ(s.field, c.field);
    EXPECT_DOUBLE_EQ(value, c.returned);
  }
}

TEST_F(ValueDialog, StartValuesWithoutAButtonOrSeriesValueComeBackUnchanged) {
  struct Case {
    const char* name;
    TPartType typ;
    double x;
    int buttons;
    int prefix;
    const char* field;
    bool selected;
  };
  const Case cases[] = {
      {"0.5 pF", ptC, 5e-13, 5, -1, "500.0f", true},
      {"1 kH", ptL, 1000, 3, -1, "1.000k", true},
      {"1 TOhm", ptR, 1e12, 5, -1, "1.000T", true},
      {"0.1 mOhm", ptR, 1e-4, 5, -1, "100.0\u00B5", true},
      {"9.5 kOhm in E12", ptR, 9500, 5, 2, "9.500k", false},
      {"a file's 9.8765 kOhm beyond E12", ptR, 9876.5, 5, 2, "9.877k", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double value = c.x;
    Seen s;
    ASSERT_TRUE(Run(c.typ, value, s));
    EXPECT_EQ(s.prefixButtons, c.buttons);
    EXPECT_EQ(s.prefix, c.prefix);
    EXPECT_EQ(s.field, QString::fromUtf8(c.field));
    EXPECT_EQ(!s.selected.isEmpty(), c.selected);
    // Compared exactly, unlike the test above. 9876.5 is shown rounded as 9.877k, so reading the
    // field back would give 9877; accepting an untouched start value has to return the original
    // double.
    EXPECT_EQ(value, c.x);
  }
}

TEST_F(ValueDialog, ANonPositiveStartValueLeavesTheFieldEmpty) {
  // This first run leaves 10n in the shared dialog, so that the next run can show the field is
  // cleared and not merely empty from the start.
  double value = 1e-8;
  Seen s;
  ASSERT_TRUE(Run(ptC, value, s));
  ASSERT_EQ(s.field, "10n");
  // An amplifier-like start of 0 for a resistor: no capacitor value left over.
  MessageLog log;
  value = 0;
  EXPECT_FALSE(Run(ptR, value, s, [](TValueDialog* d) {
    QTest::keyClick(d, Qt::Key_Return);  // nothing chosen: refused
    QTest::keyClick(d, Qt::Key_Escape);
  }));
  EXPECT_EQ(s.field, "");
  EXPECT_EQ(s.selected, "");
  EXPECT_EQ(s.list.size(), 12);
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{"Value: type a value, such as 4.7k, 4k7 or 220 \u03A9."});
  EXPECT_EQ(value, 0);
  // With nothing selected a factor click keeps the field as it is.
  value = -1;
  QString field;
  ASSERT_TRUE(Run(ptR, value, s, [&](TValueDialog* d) {
    // Plain typing is enough here, without Retype, because a start value of -1 leaves the field
    // empty.
    QTest::keyClicks(d->edValue, "33k");
    ClickRadio(d->FactorButtons[3]);
    field = d->edValue->text();
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_EQ(field, "33k");
  EXPECT_EQ(value, 33000);
}

TEST_F(ValueDialog, FactorPrefixAndSeriesClicksKeepTheMantissa) {
  double value = 4700;
  Seen s;
  QString afterFactor, selectedAfterFactor, afterPrefix, afterSeries, selectedAfterSeries;
  // The field goes from 4.7k to 4700.0k with factor 3, to 4700.0 without prefix, and to 4.7 with
  // factor 0. Up then selects 3.9 and E6 turns it into 3.3. As the prefix is still off, Return
  // yields 3.3 and not 3300.
  ASSERT_TRUE(Run(ptR, value, s, [&](TValueDialog* d) {
    ClickRadio(d->FactorButtons[3]);
    afterFactor = d->edValue->text();
    selectedAfterFactor = d->lbSeries->currentItem()->text();
    ClickRadio(d->PrefixButtons[1]);  // no prefix
    afterPrefix = d->edValue->text();
    ClickRadio(d->FactorButtons[0]);
    // 3.9 in E12, then E6: the midpoint between 3.3 and 4.7 is 4.0, so 3.3.
    QTest::keyClick(d->lbSeries, Qt::Key_Up);
    ClickRadio(d->SeriesButtons[csE6]);
    afterSeries = d->edValue->text();
    selectedAfterSeries = d->lbSeries->currentItem()->text();
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_EQ(afterFactor, "4700.0k");
  EXPECT_EQ(selectedAfterFactor, "4700");
  EXPECT_EQ(afterPrefix, "4700.0");
  EXPECT_EQ(afterSeries, "3.3");
  EXPECT_EQ(selectedAfterSeries, "3.3");
  EXPECT_EQ(value, 3.3);
}

TEST_F(ValueDialog, AClickedEntryIsTheValue) {
  // The mouse makes an entry current before it selects it; the field follows all the same.
  struct Case {
    int row;
    const char* field;
    double value;
  };
  // The rows index the twelve E12 entries, counted from 0: row 2 is 1.5, row 6 is 3.3 and row 11
  // is the last, 8.2. The start value 1000 sits on row 0, so each click has to move the selection.
  for (const Case c : {Case{6, "3.3k", 3300}, Case{2, "1.5k", 1500}, Case{11, "8.2k", 8200}}) {
    SCOPED_TRACE(c.field);
    double value = 1000;
    Seen s;
    QString field;
    ASSERT_TRUE(Run(ptR, value, s, [&](TValueDialog* d) {
      // The item rectangle is in viewport coordinates, so the click goes to the viewport and not
      // to the list widget itself.
      const QRect r = d->lbSeries->visualItemRect(d->lbSeries->item(c.row));
      QTest::mouseClick(d->lbSeries->viewport(), Qt::LeftButton, {}, r.center());
      field = d->edValue->text();
      QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    }));
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(value, c.value);
  }
}

// A double click takes the entry and closes the dialog, as OK would.
TEST_F(ValueDialog, ADoubleClickedEntryIsTakenAtOnce) {
  // No Return or OK follows the double click, so Run can only come back true if the double click
  // itself accepts. The start value supplies the k, which makes entry 4.7 into 4700.
  double value = 1000;
  Seen s;
  ASSERT_TRUE(Run(ptR, value, s, [&](TValueDialog* d) {
    const QRect r = d->lbSeries->visualItemRect(d->lbSeries->item(8));  // 4.7
    QTest::mouseClick(d->lbSeries->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(d->lbSeries->viewport(), Qt::LeftButton, {}, r.center());
  }));
  EXPECT_EQ(value, 4700);
}

TEST_F(ValueDialog, TypedValuesAndRefusedText) {
  double value = 4700;
  Seen s;
  // 5.1 is not an E12 value, so this shows that typed text need not match a list entry.
  ASSERT_TRUE(Run(ptR, value, s, [](TValueDialog* d) {
    Retype(d->edValue, "5.1k");
    QTest::keyClick(d, Qt::Key_Return);
  }));
  EXPECT_EQ(value, 5100);

  // Refused text must leave the dialog open with the focus back in the field and produce exactly
  // one message. Cancel then keeps the 5100 accepted by the previous run.
  MessageLog log;
  bool stillOpen = false;
  QString focus;
  EXPECT_FALSE(Run(ptR, value, s, [&](TValueDialog* d) {
    Retype(d->edValue, "5,1x");
    QTest::keyClick(d, Qt::Key_Return);
    stillOpen = d->isVisible();
    focus = d->focusWidget() ? d->focusWidget()->objectName() : "";  // not the active window's
    QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
  }));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(focus, "edValue");
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].text,
            "Value: cannot read this as a value; type one such as 4.7k, 4k7 or 220 \u03A9.");
  EXPECT_EQ(log.shown[0].title, "Error");
  EXPECT_EQ(value, 5100);
}

TEST_F(ValueDialog, RemembersTheSeriesPerKindForTheRun) {
  double value = 0.01;
  Seen s;
  ASSERT_TRUE(Run(ptL, value, s));
  EXPECT_EQ(s.series, csE6);  // first use for an inductor
  EXPECT_EQ(s.list.size(), 6);
  value = 1000;
  ASSERT_TRUE(Run(ptR, value, s, [](TValueDialog* d) {
    ClickRadio(d->SeriesButtons[csE24]);
    QTest::keyClick(d, Qt::Key_Return);
  }));
  // Still E12, since seen was taken before the step that clicked E24. The choice shows up at the
  // next resistor run, and the capacitor run in between keeps its own E6.
  EXPECT_EQ(s.series, csE12);
  value = 1e-8;
  ASSERT_TRUE(Run(ptC, value, s));
  EXPECT_EQ(s.series, csE6);
  value = 1000;
  ASSERT_TRUE(Run(ptR, value, s));
  EXPECT_EQ(s.series, csE24);
  EXPECT_EQ(s.list.size(), 24);
  EXPECT_EQ(s.unit, "Ohm");
}

TEST_F(ValueDialog, ListShowsEverySeriesValueInItsColumns) {
  struct Layout {
    int columns = 0;
    bool allInside = true;
  };
  std::array<Layout, kSeriesCount> seen;
  double value = 1000;
  Seen s;
  EXPECT_FALSE(Run(ptR, value, s, [&](TValueDialog* d) {
    for (int series = 0; series < kSeriesCount; ++series) {
      ClickRadio(d->SeriesButtons[series]);
      // Lets Qt finish laying out the refilled list; the rectangles read below could otherwise
      // belong to a layout that is not done yet.
      QApplication::processEvents();
      // Entries in one column share their left edge, so the number of distinct left edges is the
      // number of columns.
      std::set<int> lefts;
      for (int i = 0; i < d->lbSeries->count(); ++i) {
        const QRect r = d->lbSeries->visualItemRect(d->lbSeries->item(i));
        lefts.insert(r.left());
        if (!d->lbSeries->viewport()->rect().contains(r)) seen[series].allInside = false;
      }
      seen[series].columns = static_cast<int>(lefts.size());
    }
    QTest::keyClick(d, Qt::Key_Escape);
  }));
  // Indexed by series number, so it needs one entry for each of the kSeriesCount series.
  const int columns[] = {1, 2, 3, 3};
  for (int series = 0; series < kSeriesCount; ++series) {
    EXPECT_EQ(seen[series].columns, columns[series]) << series;
    EXPECT_TRUE(seen[series].allInside) << series;
  }
}

}  // namespace
}  // namespace tlm
