// Values for a target in the window: the dialog typed into with real keys, the search on its
// thread, Esc, applying a combination and taking it back, and the fields refused by name.
#include "ui/fit_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "component_dialogs.h"
#include "core/analysis_helpers.h"
#include "env/decimal.h"
#include "env/faults.h"
#include "env/translate.h"
#include "persistence/circuitfile.h"
#include "ui/eventually.h"
#include "ui/fitdlg.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

using test::MakeCircuit;

constexpr int kUpperCutoff = 6;  // "-3 dB above maximum" among the measured quantities

class FitWindowTest : public test::WindowTest {
 protected:
  // Opens the real dialog over the window's controller and runs `steps` in it.
  void RunDialog(std::function<void(TFitDialog*)> steps) {
    dialogs.fitSessions.push_back([](TFitController& fit) { TQtDialogService().FindValues(fit); });
    test::WhenDialogOpens<TFitDialog>([steps = std::move(steps)](TFitDialog* d) {
      // Keys go where the focus is, as they would for the user.
      QApplication::setActiveWindow(d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(d));
      steps(d);
    });
    form->ItemFit->trigger();
    QApplication::setActiveWindow(form.get());
  }
  std::string Load(const char* name, const TCircuit& circuit) {
    TCircuitData data;
    data.Circuit = circuit;
    const std::string file = File(name);
    std::string message;
    EXPECT_TRUE(SaveCircuit(file, data, message)) << message;
    form->StartWith(file);
    return file;
  }
  const TCircuit& Circuit() const { return Doc().Data().Circuit; }

  // Ticks (or unticks) the component in `row` of the dialog's list with the space bar.
  static void TogglePart(TFitDialog* d, int row) {
    d->lvParts->setFocus();
    QTest::keyClick(d->lvParts, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(d->lvParts, Qt::Key_Down);
    QTest::keyClick(d->lvParts, Qt::Key_Space);
  }
  // Moves to a cell of the targets with the arrow keys.
  static void GoToTarget(TFitDialog* d, int row, int column) {
    d->tbTargets->setFocus();
    QTest::keyClick(d->tbTargets, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i) QTest::keyClick(d->tbTargets, Qt::Key_Down);
    for (int i = 0; i < column; ++i) QTest::keyClick(d->tbTargets, Qt::Key_Right);
  }
  // Types over the target value of quantity `row` (F2, the text, Enter).
  static void TypeTarget(TFitDialog* d, int row, const QString& text) {
    GoToTarget(d, row, TFitDialog::tcTarget);
    QTest::keyClick(d->tbTargets, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, d->tbTargets) << "no editor opened";
    test::Retype(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the table takes the value over after the key
  }
  static void WaitForSearch(TFitDialog* d, TFitController& fit) {
    EXPECT_TRUE(test::Eventually([&] { return !fit.Running(); }));
    QCoreApplication::processEvents();
    (void)d;
  }
  static QString Cell(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
  }
};

// R1 1k and C1 47n searched in E24 for the corner of 1.5k and 47n, 1 / (2 pi 1.5k 47n) =
// 2257.5 Hz: of the pairs with that product the one nearest the present values comes first.
TEST_F(FitWindowTest, FindsTheRcCornerOfAKnownCombinationAndAppliesItAsOneUndoableChange) {
  Load("rc.nwd", MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 47e-9}}, 1, {2}));
  ASSERT_TRUE(form->Calculator().Calculated());
  const TCalculationPtr before = form->Calculator().Current();
  QStringList header, best;
  QString present, count, status;
  bool progressHidden = false;
  RunDialog([&](TFitDialog* d) {
    // The component selected in the window comes ticked.
    EXPECT_EQ(d->lvParts->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(d->lvParts->item(0)->text(), "R1  1.000k");
    present = Cell(d->tbTargets, kUpperCutoff, TFitDialog::tcPresent);
    TogglePart(d, 1);
    count = d->laCount->text();
    TypeTarget(d, kUpperCutoff, "2.2575k");
    QTest::keyClick(d, Qt::Key_Return);  // Search
    WaitForSearch(d, form->Fit());
    for (int c = 0; c < d->tbResults->columnCount(); ++c)
      header << d->tbResults->horizontalHeaderItem(c)->text();
    for (int c = 0; c < d->tbResults->columnCount(); ++c) best << Cell(d->tbResults, 0, c);
    progressHidden = d->pbSearch->isHidden();
    QTest::keyClick(d, Qt::Key_A, Qt::AltModifier);  // Apply, a moment later
    EXPECT_TRUE(test::Eventually([&] { return Doc().History().Count() == 1; }));
    status = d->laStatus->text();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(count, "R1: 49 values \u00D7 C1: 49 values = 2401 combinations");
  EXPECT_EQ(present, "3.3863 kHz");
  EXPECT_EQ(header, (QStringList{"R1", "C1", "-3 dB above maximum (Hz)", "Error"}));
  ASSERT_EQ(best.size(), 4);
  EXPECT_EQ(best[0], QString::fromUtf8("1.5 k\u03A9"));
  EXPECT_EQ(best[1], "47 nF");
  EXPECT_EQ(best[2], "2.2576 kHz");
  EXPECT_TRUE(progressHidden);
  EXPECT_EQ(status, QString::fromUtf8("Applied: R1 = 1.5 k\u03A9, C1 = 47 nF."));
  ASSERT_EQ(form->Fit().Results().size(), static_cast<std::size_t>(TFitController::Top));
  EXPECT_LT(form->Fit().Results()[0].Error, 1e-3);
  EXPECT_EQ(form->Fit().Results()[1].Values, (std::vector<double>{470, 150e-9}));
  EXPECT_NEAR(form->Fit().Results()[1].Error, form->Fit().Results()[0].Error, FitTieTolerance);
  EXPECT_TRUE(dialogs.Texts("error").empty());

  // One change, calculated at once, with the curves of before beneath until the next change.
  EXPECT_DOUBLE_EQ(Circuit().Parts[1].Value, 1500);
  EXPECT_DOUBLE_EQ(Circuit().Parts[2].Value, 47e-9);
  EXPECT_EQ(form->lvParts->topLevelItem(0)->text(1), "1.500k");
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo Values R1, C1");
  ASSERT_TRUE(form->Calculator().Calculated());
  EXPECT_TRUE(Describes(*form->Calculator().Current(), Circuit(), Doc().Data().Scales.ScFreq));
  EXPECT_EQ(form->Fit().Ghost(), before);
  EXPECT_EQ(form->OutputData().Ghost, before->Results.get());
  QTest::keyClick(form->lvParts, Qt::Key_Escape);
  EXPECT_EQ(form->Fit().Ghost(), nullptr);
  EXPECT_EQ(form->OutputData().Ghost, nullptr);

  QTest::keyClick(form->lvParts, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Circuit().Parts[1].Value, 1000);
  EXPECT_FALSE(Doc().DataModified());
  EXPECT_EQ(form->lvParts->topLevelItem(0)->text(1), "1.000k");
  QTest::keyClick(form->lvParts, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Circuit().Parts[1].Value, 1500);
}

// Applying again within the dialog keeps the first curves beneath; any other change takes
// them away, and the next opening starts with the form of the last one.
TEST_F(FitWindowTest, TheCurvesOfBeforeStayUntilAnotherChangeAndTheFormIsKept) {
  form->StartWith(WriteLowPass("rc.nwd"));
  const TCalculationPtr before = form->Calculator().Current();
  RunDialog([&](TFitDialog* d) {
    TypeTarget(d, kUpperCutoff, "2k");
    QTest::keyClick(d, Qt::Key_Return);
    WaitForSearch(d, form->Fit());
    for (int row : {0, 1}) {
      const QPoint cell = d->tbResults->visualItemRect(d->tbResults->item(row, 0)).center();
      // The second press of a double click, on the row the first one chose.
      QTest::mouseClick(d->tbResults->viewport(), Qt::LeftButton, {}, cell);
      QTest::mouseDClick(d->tbResults->viewport(), Qt::LeftButton, {}, cell);
    }
    QTest::mouseClick(d->btnClose, Qt::LeftButton);
  });
  EXPECT_EQ(form->Fit().Ghost(), before);
  EXPECT_DOUBLE_EQ(Circuit().Parts[1].Value, form->Fit().Results().at(1).Values[0]);
  EXPECT_EQ(Doc().History().Count(), 2u);

  QStringList ticked;
  QString target;
  RunDialog([&](TFitDialog* d) {
    for (int i = 0; i < d->lvParts->count(); ++i)
      if (d->lvParts->item(i)->checkState() == Qt::Checked) ticked << d->lvParts->item(i)->text();
    target = Cell(d->tbTargets, kUpperCutoff, TFitDialog::tcTarget);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(ticked.size(), 1);
  EXPECT_TRUE(ticked.value(0).startsWith("R1"));
  EXPECT_EQ(target, "2 kHz");
  EXPECT_EQ(form->Fit().Ghost(), before) << "opening and closing changes nothing";

  form->edDescription->setFocus();
  QTest::keyClicks(form->edDescription, "x");
  form->CommitFields();
  EXPECT_EQ(form->Fit().Ghost(), nullptr);
}

// Esc stops the search and leaves the best combinations found so far, which can be applied;
// closing the dialog stops a search as well.
TEST_F(FitWindowTest, EscStopsTheSearchAndKeepsWhatWasFound) {
  form->StartWith(WriteLowPass("rc.nwd"));
  // A search that reports once, then runs until it is told to stop.
  form->Fit().SetSearch([](const TCircuit&, const TScales&, const TFitRequest&,
                           std::vector<TFitResult>&, std::string&, const TFitControl& control) {
    control.Progress(5, 100, {TFitResult{{2200}, {723.4}, 0.05}});
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!control.Cancel->load() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return foCancelled;
  });
  int progress = -1, maximum = -1;
  QString row, status;
  bool stillOpen = false, searchEnabled = true, applyEnabled = false;
  RunDialog([&](TFitDialog* d) {
    TypeTarget(d, kUpperCutoff, "700");
    QTest::mouseClick(d->btnSearch, Qt::LeftButton);
    ASSERT_TRUE(test::Eventually([&] { return d->tbResults->rowCount() == 1; }));
    progress = d->pbSearch->value();
    maximum = d->pbSearch->maximum();
    searchEnabled = d->btnSearch->isEnabled();
    EXPECT_TRUE(form->Fit().Running());
    QTest::keyClick(d->tbResults, Qt::Key_Escape);
    stillOpen = d->isVisible();
    status = d->laStatus->text();
    row = Cell(d->tbResults, 0, 0) + " " + Cell(d->tbResults, 0, 1);
    applyEnabled = d->btnApply->isEnabled();
    QTest::mouseClick(d->btnApply, Qt::LeftButton);
    // A second search, stopped by closing the dialog.
    QTest::mouseClick(d->btnSearch, Qt::LeftButton);
    EXPECT_TRUE(form->Fit().Running());
    QTest::mouseClick(d->btnClose, Qt::LeftButton);
  });
  EXPECT_EQ(progress, 5);
  EXPECT_EQ(maximum, 100);
  EXPECT_FALSE(searchEnabled);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(status, "Stopped after 5 of 100 combinations; the best found so far are shown.");
  EXPECT_EQ(row, QString::fromUtf8("2.2 k\u03A9 723.4 Hz"));
  EXPECT_TRUE(applyEnabled);
  EXPECT_DOUBLE_EQ(Circuit().Parts[1].Value, 2200);
  EXPECT_FALSE(form->Fit().Running());
  EXPECT_EQ(form->Fit().Outcome(), foCancelled);
}

// A fault of the search itself is shown as the program's, and the dialog can search again.
TEST_F(FitWindowTest, AFaultOfTheSearchIsShownAndTheDialogGoesOn) {
  form->StartWith(WriteLowPass("rc.nwd"));
  form->Fit().SetSearch(
      [](const TCircuit&, const TScales&, const TFitRequest&, std::vector<TFitResult>&,
         std::string&,
         const TFitControl&) -> TFitOutcome { throw EInternalFault("search lost its place"); });
  bool searchEnabled = false;
  QString status;
  RunDialog([&](TFitDialog* d) {
    TypeTarget(d, kUpperCutoff, "1k");
    QTest::keyClick(d, Qt::Key_Return);
    WaitForSearch(d, form->Fit());
    searchEnabled = d->btnSearch->isEnabled();
    status = d->laStatus->text();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{"search lost its place"});
  EXPECT_TRUE(searchEnabled);
  EXPECT_EQ(status, "Error during data processing!");
  EXPECT_FALSE(Doc().DataModified());
}

// Each field that cannot be searched is refused with a message naming it, the focus goes to
// it, and nothing is searched or changed.
TEST_F(FitWindowTest, RefusesEachFieldByNameWithTheFocusOnIt) {
  // Three RC sections: six components, more than a search takes.
  form->StartWith(TALLOWMERE_SOURCE_DIR "/examples/rc-ladder3.nwd");
  ASSERT_EQ(Circuit().PartCount, 6);
  const TCircuit loaded = Circuit();
  struct TCase {
    const char* name;
    std::function<void(TFitDialog*)> fill;
    std::string message;
    const char* focus;  // none: the target's value, open for typing; "": not a field's
  };
  const auto ticks = [](int n) {
    return [n](TFitDialog* d) {
      for (int i = 1; i < n; ++i) TogglePart(d, i);
    };
  };
  const auto target = [](const char* text) {
    return [text](TFitDialog* d) { TypeTarget(d, kUpperCutoff, text); };
  };
  const auto both = [](std::function<void(TFitDialog*)> a, std::function<void(TFitDialog*)> b) {
    return [a, b](TFitDialog* d) {
      a(d);
      b(d);
    };
  };
  const auto range = [](const char* text) {
    return [text](TFitDialog* d) {
      TypeTarget(d, kUpperCutoff, "1k");
      test::Retype(d->edRange, text);
    };
  };
  const std::vector<TCase> cases = {
      {"no component", [](TFitDialog* d) { TogglePart(d, 0); },
       "Tick the components to vary in the list \"Components to vary\".", "lvParts"},
      {"five components", both(ticks(5), target("1k")),
       "Tick at most 4 components to vary; 5 are ticked.", "lvParts"},
      {"no target", [](TFitDialog*) {},
       "Tick at least one target among the quantities and type its value.", "tbTargets"},
      {"empty target",
       [](TFitDialog* d) {
         GoToTarget(d, kUpperCutoff, TFitDialog::tcQuantity);
         QTest::keyClick(d->tbTargets, Qt::Key_Space);  // ticked, with the present value
         TypeTarget(d, kUpperCutoff, "");
       },
       "Type the target value of \"-3 dB above maximum (Hz)\".", nullptr},
      {"unreadable target", target("1.5x"),
       "The target value of \"-3 dB above maximum (Hz)\" cannot be read: \"1.5x\".", nullptr},
      {"frequency of 0", target("0"),
       "The target value of \"-3 dB above maximum (Hz)\" must be above 0.", nullptr},
      {"range below a decade", range("0.5"),
       "The range must be a number of decades of at least 1, not \"0.5\".", "edRange"},
      {"range not a number", range("1,5"),
       "The range must be a number of decades of at least 1, not \"1,5\".", "edRange"},
      {"too many combinations",
       both(ticks(4),
            [](TFitDialog* d) {
              TypeTarget(d, kUpperCutoff, "1k");
              d->cbSeries->setFocus();
              QTest::keyClick(d->cbSeries, Qt::Key_End);  // E192
              test::Retype(d->edRange, "2");
            }),
       "349707832321 combinations are more than the 20000000 a search takes; choose fewer "
       "components, a coarser series or a smaller range.",
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.shown.clear();
    bool searched = true, editing = false;
    QString focus;
    RunDialog([&](TFitDialog* d) {
      c.fill(d);
      QTest::mouseClick(d->btnSearch, Qt::LeftButton);
      searched = form->Fit().Running() || form->Fit().Outcome().has_value();
      QWidget* f = QApplication::focusWidget();
      if (f) focus = f->objectName();
      editing = qobject_cast<QLineEdit*>(f) && d->tbTargets->isAncestorOf(f) &&
                d->tbTargets->currentRow() == kUpperCutoff;
      QTest::mouseClick(d->btnClose, Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.Texts("error"), std::vector<std::string>{c.message});
    EXPECT_FALSE(searched);
    if (!c.focus) {
      EXPECT_TRUE(editing) << "the target's value is open for typing";
    } else if (*c.focus) {
      EXPECT_EQ(focus, c.focus);
    }
    EXPECT_EQ(Circuit(), loaded);
    EXPECT_FALSE(Doc().DataModified());
  }
}

// With two outputs the chosen one is shown and measured.
TEST_F(FitWindowTest, TheOutputChosenIsTheOneMeasured) {
  Load("two.nwd",
       MakeCircuit(
           {{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}, {ptR, 2, 3, 0, 10e3}, {ptC, 3, 0, 0, 1e-8}},
           1, {2, 3}));
  QString first, second;
  bool enabled = false;
  RunDialog([&](TFitDialog* d) {
    enabled = d->cbOutput->isEnabled();
    first = Cell(d->tbTargets, kUpperCutoff, TFitDialog::tcPresent);
    d->cbOutput->setFocus();
    QTest::keyClick(d->cbOutput, Qt::Key_Down);
    second = Cell(d->tbTargets, kUpperCutoff, TFitDialog::tcPresent);
    TypeTarget(d, kUpperCutoff, "500");
    QTest::keyClick(d, Qt::Key_Return);
    WaitForSearch(d, form->Fit());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_TRUE(enabled);
  EXPECT_NE(first, second);
  const TCalculation& shown = *form->Calculator().Current();
  const TMeasurement output2 = Measure(shown.Circuit, *shown.Results)[1];
  EXPECT_EQ(second.toStdString(), FitQuantityText(*output2.UpperCutoff, quHertz));
  EXPECT_EQ(form->Fit().Searched().Output, 2);
  ASSERT_FALSE(form->Fit().Results().empty());
  EXPECT_NEAR(form->Fit().Results()[0].Achieved[0], 500, 500 * 0.05);
}

// A circuit that cannot be calculated, or has nothing to vary, opens no dialog.
TEST_F(FitWindowTest, OpensOnlyOverACircuitWithSomethingToVary) {
  form->ItemFit->trigger();  // the empty circuit
  EXPECT_TRUE(dialogs.Texts("fit").empty());
  EXPECT_FALSE(dialogs.Texts("error").empty());

  dialogs.shown.clear();
  const TCircuit follower = MakeCircuit({{ptOP, 1, 2, 2, 1e5, 10}}, 1, {2});
  Load("follower.nwd", follower);
  ASSERT_TRUE(form->Calculator().Calculated());
  form->ItemFit->trigger();
  EXPECT_TRUE(dialogs.Texts("fit").empty());
  EXPECT_EQ(dialogs.Texts("error"),
            std::vector<std::string>{"The circuit has no resistor, inductor or capacitor whose "
                                     "value could be chosen."});

  // A changed value is calculated before the dialog opens, so that it starts from it.
  form->StartWith(WriteLowPass("rc.nwd"));
  form->Document().Change("R1", chCircuit, [](TCircuitData& d) {
    d.Circuit.Parts[1].Value = 2e3;
    return true;
  });
  ASSERT_FALSE(form->Calculator().Calculated());
  double base = 0;
  dialogs.fitSessions.push_back(
      [&](TFitController& fit) { base = fit.Base()->Circuit.Parts[1].Value; });
  form->ItemFit->trigger();
  EXPECT_DOUBLE_EQ(base, 2e3);
  EXPECT_TRUE(form->Calculator().Calculated());
}

TEST_F(FitWindowTest, EveryLabelAndButtonHasItsOwnMnemonicInEnglishAndGerman) {
  form->StartWith(WriteLowPass("rc.nwd"));
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    ASSERT_EQ(SwitchLanguage(language), std::string(language) == "de");
    QStringList texts;
    RunDialog([&](TFitDialog* d) {
      for (const QLabel* label : d->findChildren<QLabel*>())
        if (label->buddy()) texts << label->text();
      for (const QPushButton* button : d->findChildren<QPushButton*>()) texts << button->text();
      QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(texts.size(), 9);
    QString keys;
    for (const QString& text : texts) {
      const qsizetype amp = text.indexOf('&');
      ASSERT_GE(amp, 0) << text.toStdString();
      const QChar key = text.at(amp + 1).toLower();
      EXPECT_FALSE(keys.contains(key)) << text.toStdString();
      keys += key;
    }
  }
  SwitchLanguage("en");
}

// German texts, and numbers in the user's decimal form both ways.
TEST_F(FitWindowTest, SpeaksGermanWithTheDecimalComma) {
  ASSERT_TRUE(SwitchLanguage("de"));
  SetDecimalSeparator(',');
  form->StartWith(WriteLowPass("rc.nwd"));
  QString title, present, apply, status, quantity;
  RunDialog([&](TFitDialog* d) {
    title = d->windowTitle();
    apply = d->btnApply->text();
    quantity = Cell(d->tbTargets, kUpperCutoff, TFitDialog::tcQuantity);
    present = Cell(d->tbTargets, kUpperCutoff, TFitDialog::tcPresent);
    TypeTarget(d, kUpperCutoff, "1,06103k");
    test::Retype(d->edRange, "1,5");
    QTest::keyClick(d, Qt::Key_Return);
    WaitForSearch(d, form->Fit());
    status = d->laStatus->text();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  SetDecimalSeparator('.');
  SwitchLanguage("en");
  EXPECT_EQ(title, QString::fromUtf8("Werte für ein Ziel"));
  EXPECT_EQ(apply, QString::fromUtf8("&Übernehmen"));
  EXPECT_EQ(quantity, QString::fromUtf8("-3 dB oberhalb des Maximums (Hz)"));
  EXPECT_EQ(present, "1,5916 kHz");
  EXPECT_EQ(status.left(5), "Alle ");
  const TFitRequest& searched = form->Fit().Searched();
  ASSERT_EQ(searched.Targets.size(), 1u);
  EXPECT_DOUBLE_EQ(searched.Targets[0].Value, 1061.03);
  EXPECT_DOUBLE_EQ(searched.Decades, 1.5);
}

TEST_F(FitWindowTest, TheComponentsMenuHoldsTheCommand) {
  const QMenu* menu = form->menuBar()->findChild<QMenu*>("miComponents");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "C&omponents");
  EXPECT_TRUE(menu->actions().contains(form->ItemFit));
  EXPECT_EQ(form->ItemFit->text(), QString::fromUtf8("Values for a &target …"));
}

}  // namespace
}  // namespace tlm
