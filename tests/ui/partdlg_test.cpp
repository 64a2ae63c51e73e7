/*
 * Drives the component editor through real key presses and clicks, and checks both what it shows
 * and what it writes back into the component. Execute returns only once the dialog is closed, so a
 * test first hands WhenDialogOpens the steps to take inside the dialog and calls Execute
 * afterwards. Those steps copy texts, visibility and focus into locals while the dialog is open,
 * and the locals are mostly checked after it has closed. Messages are caught by a MessageLog,
 * which must exist before the step that raises them. Later tests pass the edited component on to
 * the circuit, check the questions asked about it, and measure the layout in two languages.
 */
#include "ui/partdlg.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "component_dialogs.h"
#include "env/translate.h"
#include "ui/valuedlg.h"
#include "ui/valuefield.h"

namespace tlm {
namespace {

using test::MessageLog;
using test::Retype;
using test::WhenDialogOpens;

// Starts from NewPart, so fields not listed here keep their defaults, such as the tolerance of -1
// that a later test relies on. The default pins 1 and 2 differ because the dialog refuses equal
// ones.
TPart Part(TPartType typ, int nr, double value, int knP = 1, int knN = 2, int knO = 0) {
  TPart p = NewPart();
  p.Typ = typ;
  p.Nr = nr;
  p.Value = value;
  p.KnP = knP;
  p.KnN = knN;
  p.KnO = knO;
  return p;
}

// The part dialog is given the address of the value dialog, so values must be declared before dlg.
// The base class goes with the decimal points in the expected texts.
class PartDialog : public test::PointSeparator {
 protected:
  TValueDialog values;
  TPartDialog dlg{&values};
};

// 40,000 characters are more than the 32,767 a QLineEdit holds by default, so a note cut at that
// limit would fail here.
TEST_F(PartDialog, ALongNoteComesBackWhole) {
  TPart part = Part(ptR, 1, 1e3);
  part.Desc = std::string(40'000, 'n');
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_EQ(part.Desc, std::string(40'000, 'n'));
}

// The dialog must not read its own rounded text back: 1234.7 is shown as 1.235k, which would
// return as 1235. The values are therefore compared exactly, not within a tolerance.
TEST_F(PartDialog, ShowsTheValueAndWritesBackItsOwnDoubleWhenLeftAlone) {
  // A five-digit value from a file comes back as it was, not as the four digits shown.
  struct Case {
    TPart part;
    const char* shown;
    const char* unit;
  };
  const Case cases[] = {
      {Part(ptC, 1, 4.7e-9), "4.700n", "F"},
      {Part(ptR, 2, 1234.7), "1.235k", "Ohm"},
      {Part(ptL, 3, 5e-14), "50.00f", "H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TPart part = c.part;
    QString shown, unit;
    bool valueFocused = false;
    // All three are read before Return is pressed, since that key closes the dialog.
    WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
      shown = d->edValue->text();
      unit = d->lbUnits->text();
      valueFocused = d->focusWidget() == d->edValue;
      QTest::keyClick(d, Qt::Key_Return);
    });
    ASSERT_TRUE(dlg.Execute(part));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(unit, c.unit);
    EXPECT_TRUE(valueFocused);
    EXPECT_EQ(part.Value, c.part.Value);
  }
  TPart part = Part(ptR, 2, 1234.7);
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    // Nothing is cleared first: the typed text has to replace the 1.235k shown on opening. Were it
    // added to the old text, the result could not be 1500.
    QTest::keyClicks(d->edValue, "1.5k");
    QTest::keyClick(d->edValue, Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_EQ(part.Value, 1500.0);
}

// The first run switches R to amplifier and back within one dialog; the second starts from the
// component the first one stored and ends as an amplifier.
TEST_F(PartDialog, KindSwitchToAmplifierAndBack) {
  TPart part = Part(ptR, 4, 4700, 1, 3, 0);
  struct Seen {
    QString value, freq, lbValue, lbKnP, lbKnN, edTyp;
    bool outputShown = false, freqShown = false, buttonShown = false;
    int output = -1;
  } op, back;
  // Takes a snapshot of the fields that depend on the kind. It has to run inside the open dialog,
  // because isVisible is false for every child of a closed one.
  auto look = [](TPartDialog* d, Seen& s) {
    s.value = d->edValue->text();
    s.freq = d->edFreq->text();
    s.lbValue = d->lbValue->text();
    s.lbKnP = d->lbKnP->text();
    s.lbKnN = d->lbKnN->text();
    s.edTyp = d->edTyp->text();
    s.outputShown = d->edKnO->isVisible();
    s.freqShown = d->edFreq->isVisible();
    s.buttonShown = d->btnValue->isVisible();
    s.output = d->udKnO->value();
  };
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    // Each switch is followed by its own snapshot, so op holds the amplifier's proposals and back
    // what the resistor shows afterwards.
    test::ClickRadio(d->rbTyp[ptOP]);
    look(d, op);
    test::ClickRadio(d->rbTyp[ptR]);
    look(d, back);
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  ASSERT_TRUE(dlg.Execute(part));
  // The amplifier starts with its own proposals, gain 10M and corner frequency 20, and does not
  // take over the resistor's 4700.
  EXPECT_EQ(op.value, "10M");
  EXPECT_EQ(op.freq, "20");
  EXPECT_EQ(op.lbValue, "&Gain:");
  EXPECT_EQ(op.lbKnP, "Input (&+):");
  EXPECT_EQ(op.lbKnN, "Input (&-):");
  EXPECT_EQ(op.edTyp, "OP");
  EXPECT_TRUE(op.outputShown && op.freqShown);
  EXPECT_FALSE(op.buttonShown);
  EXPECT_EQ(op.output, 2);  // node 0 is no output: 2 is proposed
  // Switching back does not restore the 4700 the component came with: the resistor gets the
  // proposal of its kind, 1k, and that is what OK stores.
  EXPECT_EQ(back.value, "1.000k");
  EXPECT_EQ(back.lbValue, "&Value:");
  EXPECT_EQ(back.lbKnP, "Pin &1:");
  EXPECT_FALSE(back.outputShown || back.freqShown);
  EXPECT_TRUE(back.buttonShown);
  // The output of 2 proposed for the amplifier must not stay behind in a resistor, so it returns
  // to 0 here and in the stored component.
  EXPECT_EQ(back.output, 0);
  EXPECT_EQ(part.Typ, ptR);
  EXPECT_EQ(part.Value, 1000.0);
  EXPECT_EQ(part.KnO, 0);

  // As an amplifier: gain and corner frequency typed, the output on the (+) input is fine.
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    test::ClickRadio(d->rbTyp[ptOP]);
    Retype(d->edValue, "100k");
    Retype(d->edFreq, "5 Hz");
    // Node 1 is also the component's first pin, the (+) input. The rule against equal pins does
    // not extend to the output, so no message may appear.
    Retype(d->udKnO, "1");
    QTest::keyClick(d, Qt::Key_Return);
  });
  MessageLog log;
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_TRUE(log.shown.empty());
  EXPECT_EQ(part.Typ, ptOP);
  EXPECT_EQ(part.Value, 1e5);
  EXPECT_EQ(part.Freq, 5.0);
  EXPECT_EQ(part.KnO, 1);
}

// Opening an amplifier is not the same as switching to one: gain, frequency and output come from
// the component, even an output of 0.
TEST_F(PartDialog, AnAmplifierShowsItsOwnGainWhenOpened) {
  TPart part = Part(ptOP, 1, 2e5, 1, 2, 0);
  part.Freq = 12.5;
  QString value, freq;
  int output = -1;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    value = d->edValue->text();
    freq = d->edFreq->text();
    output = d->udKnO->value();
    // Escape cancels, so Execute returns false.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(dlg.Execute(part));
  EXPECT_EQ(value, "200.0k");
  EXPECT_EQ(freq, "12.50");
  EXPECT_EQ(output, 0);  // only a switch to an amplifier proposes an output
}

// A value no calculation can take is refused by its field, which keeps the focus; the
// dialog stays open.
TEST_F(PartDialog, RefusesValuesThatCannotBeCalculatedAndEqualPinsAndKeepsTheDialogOpen) {
  // One refused entry for each case. A nullptr in value, freq or pin2 leaves that field as the
  // component filled it.
  struct Case {
    const char* name;
    TPartType typ;
    const char* value;
    const char* freq;
    const char* pin2;
    const char* message;
    const char* focus;  // object name of the focused field after the message
  };
  const Case cases[] = {
      {"comma that could group thousands", ptR, "4,700k", nullptr, nullptr,
       "Value: cannot read this as a value; type one such as 4.7k, 4k7 or 220 \u03A9.", "edValue"},
      {"unit of another kind", ptR, "4.7nF", nullptr, nullptr,
       "Value: cannot read this as a value; type one such as 4.7k, 4k7 or 220 \u03A9.", "edValue"},
      {"empty", ptR, "", nullptr, nullptr, "Value: type a value, such as 4.7k, 4k7 or 220 \u03A9.",
       "edValue"},
      {"0 ohm", ptR, "0", nullptr, nullptr,
       "Value: must be above 0; type a value such as 4.7k, 4k7 or 220 \u03A9.", "edValue"},
      {"0 H", ptL, "0", nullptr, nullptr,
       "Value: must be above 0; type a value such as 10m, 4m7 or 100 \u00B5H.", "edValue"},
      {"negative capacitance", ptC, "-1n", nullptr, nullptr,
       "Value: must not be negative; type a value such as 100n, 4n7 or 2.2 \u00B5F.", "edValue"},
      {"gain 0", ptOP, "0", nullptr, nullptr,
       "Gain: must be above 0; type a value such as 100k, 1E5 or 1M.", "edValue"},
      {"unreadable corner frequency", ptOP, nullptr, "2x", nullptr,
       "f(g): cannot read this as a value; type one such as 20, 4k7 or 1.5 kHz.", "edFreq"},
      {"corner frequency 0", ptOP, nullptr, "0", nullptr,
       "f(g): must be above 0; type a value such as 20, 4k7 or 1.5 kHz.", "edFreq"},
      {"equal pins", ptC, nullptr, nullptr, "1",
       "Pin 1 and Pin 2 are the same node; a component needs two.", "udKnN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Apart from the entry under test the component is acceptable: pins 1 and 2 differ and gain or
    // value is above 0. The one message expected can then only come from the field typed into.
    const TPart given = Part(c.typ, 7, c.typ == ptOP ? 1e5 : 1e3, 1, 2, 3);
    TPart part = given;
    MessageLog log;
    bool stillOpen = false;
    QString focus;
    WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
      if (c.value) Retype(d->edValue, c.value);
      if (c.freq) Retype(d->edFreq, c.freq);
      if (c.pin2) Retype(d->udKnN, c.pin2);
      // Return is sent to the dialog, not to a field. The refusal has to move the focus to the
      // field at fault by itself, for instance to udKnN for equal pins.
      QTest::keyClick(d, Qt::Key_Return);
      // Has to be read before the click on Cancel below, which closes the dialog.
      stillOpen = d->isVisible();
      // The dialog's own focus field: the application's focus also needs the window to be
      // active, which a loaded machine may not have settled yet.
      if (QWidget* f = d->focusWidget()) focus = f->objectName();
      // A refused entry leaves the dialog running, so without this click Execute would not return.
      QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.Execute(part));
    EXPECT_TRUE(stillOpen);
    // Compares the whole list, so a second message for the same entry would fail too.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.message});
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].title, "Error");
    if (c.focus) {
      EXPECT_EQ(focus, c.focus);
    }
    // Cancel after the changes leaves the component as it was.
    EXPECT_EQ(part.Value, given.Value);
    EXPECT_EQ(part.KnN, given.KnN);
  }
}

// A capacitor of 0 F is an open circuit, which a calculation takes.
TEST_F(PartDialog, ACapacitorOfZeroIsTaken) {
  TPart part = Part(ptC, 1, 1e-9);
  MessageLog log;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    // The same 0 is refused for a resistor and an inductor, so the lower limit depends on the
    // kind.
    Retype(d->edValue, "0");
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_EQ(part.Value, 0.0);
  EXPECT_TRUE(log.Texts().empty());
}

// Checks what happens during typing: a u turns into the micro sign, while spaces and the case of
// the unit stay as typed and are still understood.
TEST_F(PartDialog, TypingHelpsInValueAndNodeFields) {
  struct Case {
    const char* typed;
    const char* fieldShows;
    TPartType typ;
    double value;
  };
  const Case cases[] = {
      {"4.7u", "4.7\u00B5", ptC, 4.7e-6},
      {"2.2 k Ohm", "2.2 k Ohm", ptR, 2200},
      {"2.2k ohm", "2.2k ohm", ptR, 2200},
      {"10mH", "10mH", ptL, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The starting value 1 matches none of the expected results, so each has to come from the
    // typed text.
    TPart part = Part(c.typ, 1, 1);
    QString shown;
    WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
      QTest::keyClicks(d->edValue, c.typed);
      shown = d->edValue->text();
      QTest::keyClick(d, Qt::Key_Return);
    });
    ASSERT_TRUE(dlg.Execute(part));
    EXPECT_EQ(shown, QString::fromUtf8(c.fieldShows));
    // Applying a prefix can round in the last digits, so 4.7 micro is compared with 4.7e-6 as
    // nearly equal.
    EXPECT_DOUBLE_EQ(part.Value, c.value);
  }
  // Node fields take digits up to 25 only.
  TPart part = Part(ptR, 1, 1, 1, 2);
  QString afterLetters, afterTooLarge;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    // Neither character is a digit, so the field stays empty.
    Retype(d->udKnP, "x-");
    afterLetters = d->edKnP->text();
    // Typed one key at a time: the 3 is taken, the 0 would make 30, above the limit of 25, and is
    // dropped. That leaves 3.
    Retype(d->udKnP, "30");
    afterTooLarge = d->edKnP->text();
    // Steps the second pin from 2 down to 1. This is accepted because the first pin is 3 by now;
    // with its original 1 the pins would be equal.
    QTest::keyClick(d->udKnN, Qt::Key_Down);
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_EQ(afterLetters, "");
  EXPECT_EQ(afterTooLarge, "3");
  EXPECT_EQ(part.KnP, 3);
  EXPECT_EQ(part.KnN, 1);
}

// Node 27 is above the 25 that can be typed, yet a component that already has it must keep it.
// Clamping it on opening would change the circuit on a mere OK.
TEST_F(PartDialog, KeepsNumbersAndNodesOutsideTheUsualRange) {
  TPart part = Part(ptR, 999, 100, 27, 0);
  int number = 0, node = 0;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    number = d->udNumber->value();
    node = d->udKnP->value();
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_EQ(number, 999);
  EXPECT_EQ(node, 27);
  EXPECT_EQ(part.Nr, 999);
  EXPECT_EQ(part.KnP, 27);
}

TEST_F(PartDialog, StandardValueButtonOpensTheSeriesForTheComponent) {
  TPart part = Part(ptR, 3, 4700);
  QString caption, field;
  WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
    // The step for the inner dialog must be set before the button is clicked, because the click
    // returns only after the value dialog has closed.
    WhenDialogOpens<TValueDialog>([&](TValueDialog* v) {
      caption = v->windowTitle();
      // One entry down from 4.7 in E12 is 5.6.
      QTest::keyClick(v->lbSeries, Qt::Key_Down);
      QTest::keyClick(v, Qt::Key_Return);
    });
    QTest::mouseClick(d->btnValue, Qt::LeftButton);
    // By now the chosen value is in the field: 4.7k became 5.6k, so the entry from the series
    // keeps the decade of the old value.
    field = d->edValue->text();
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.Execute(part));
  EXPECT_EQ(caption, "Select standard value for R3");
  EXPECT_EQ(field, "5.600k");
  EXPECT_EQ(part.Value, 5600.0);
}

// The dialog edits only a copy of the component. The circuit changes in ApplyPartEdit, which asks
// before a change of kind discards the variable values.
TEST_F(PartDialog, EditingTheVariableComponentIntoAnotherKindAsksFirst) {
  TCircuit c;
  AddPart(c, Part(ptR, 1, 1000));
  // Makes component 1 the variable one with two values, the state both answers start from.
  ASSERT_TRUE(SetVarValues(c, 1, {2000, 3000}));
  for (TModalResult answer : {mrNo, mrYes}) {
    // A fresh copy for each answer, so the Yes run does not depend on what the No run left.
    TCircuit circuit = c;
    TPart part = circuit.Parts[1];
    WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
      test::ClickRadio(d->rbTyp[ptC]);
      QTest::keyClick(d, Qt::Key_Return);
    });
    ASSERT_TRUE(dlg.Execute(part));
    // Created after Execute, with the reply it gives. The single message it holds is therefore the
    // question asked by ApplyPartEdit.
    MessageLog log(answer);
    const bool stored = ApplyPartEdit(circuit, 1, part, ConfirmDropVarValues);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].title, "Tallowmere");
    EXPECT_EQ(log.shown[0].type, mtConfirmation);
    EXPECT_NE(log.shown[0].text.find("R1 is variable"), std::string::npos);
    EXPECT_EQ(stored, answer == mrYes);
    // No keeps the resistor, its index 1 and both values; Yes stores the capacitor, sets the index
    // to 0 for no variable component and empties the list.
    EXPECT_EQ(circuit.Parts[1].Typ, answer == mrYes ? ptC : ptR);
    EXPECT_EQ(circuit.VarNdx, answer == mrYes ? 0 : 1);
    EXPECT_EQ(circuit.VarValues.size(), answer == mrYes ? 0u : 2u);
  }
  EXPECT_EQ(MaxPartsText(), "Max. number of components: 50");
}

// The name in the question is put together from kind and number, so ptC and 12 read C12. No
// circuit is needed for it.
TEST(PartCommandQuestions, RemoveAsksWithTheComponentsName) {
  TPart c = NewPart();
  c.Typ = ptC;
  c.Nr = 12;
  for (TModalResult answer : {mrYes, mrNo}) {
    MessageLog log(answer);
    EXPECT_EQ(ConfirmRemovePart(c), answer == mrYes);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].title, "Tallowmere");
    EXPECT_EQ(log.shown[0].text, "Remove C12 from circuit?");
    EXPECT_EQ(log.shown[0].buttons, static_cast<TMsgDlgButtons>(mbYes | mbNo));
  }
}

// A tolerance of -1 stands for that of the kind and appears as an empty field. 0 is a tolerance of
// its own and must not be confused with it.
TEST_F(PartDialog, OwnToleranceEmptyForTheKindsAndRefusedOutsideItsRange) {
  struct Case {
    double given;       // the component's tolerance, -1 for its kind's
    const char* typed;  // nullptr: left alone
    const char* shown;
    double stored;
  };
  // The third case shows six digits but gives back its own double when left alone. The fourth
  // clears a 5, which returns the component to its kind's tolerance, stored as -1.
  const Case cases[] = {
      {-1, nullptr, "", -1}, {-1, "2.5", "", 2.5}, {0.1234567, nullptr, "0.123457", 0.1234567},
      {5, "", "5", -1},      {0, nullptr, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "left alone");
    TPart part = Part(ptC, 1, 1e-9);
    part.Tolerance = c.given;
    QString shown;
    WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
      shown = d->edTol->text();
      if (c.typed) Retype(d->edTol, c.typed);
      QTest::keyClick(d, Qt::Key_Return);
    });
    ASSERT_TRUE(dlg.Execute(part));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(part.Tolerance, c.stored);
  }
  // 100 is just past the upper limit of 99. -2 must be refused as well and not pass for the -1
  // that marks the kind's tolerance.
  for (const char* typed : {"100", "-2", "x"}) {
    SCOPED_TRACE(typed);
    TPart part = Part(ptR, 1, 1e3);
    MessageLog log;
    QString focus;
    WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
      Retype(d->edTol, typed);
      QTest::keyClick(d, Qt::Key_Return);
      if (QWidget* f = d->focusWidget()) focus = f->objectName();
      QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.Execute(part));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "Tolerance: type a tolerance from 0 to 99 %, such as 0.5, 1 or "
                               "5 %, or nothing for the tolerance of the component's kind."});
    EXPECT_EQ(focus, "edTol");
    // The component still has the -1 it got from NewPart, so the refused text was not stored.
    EXPECT_EQ(part.Tolerance, -1);
  }
}

// The rows of the value group follow each other for every kind: the amplifier's frequency row,
// hidden for R, L and C, must not leave a gap between them. Every label gets the room its text asks
// for, in English and German.
TEST(PartDialogLayout, ValueRowsFollowEachOtherForEveryKindAndLanguage) {
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    // English has no catalogs of its own: the switch says so and takes the literals.
    if (SwitchLanguage(language) != (language[0] == 'd')) ADD_FAILURE();
    // Built after the switch, so that their texts come in the current language. The fixture's
    // dialogs would exist before the test body runs, which is why this test does without it.
    TValueDialog values;
    TPartDialog dlg(&values);
    // Counts through the kinds as integers, which relies on the enumerators from ptR to ptOP
    // following each other.
    for (int typ = ptR; typ <= ptOP; ++typ) {
      SCOPED_TRACE(typ);
      TPart part = NewPart();
      part.Typ = static_cast<TPartType>(typ);
      WhenDialogOpens<TPartDialog>([&](TPartDialog* d) {
        // The rows from top to bottom. The frequency comes last and is expected for the amplifier
        // only.
        std::vector<QWidget*> rows{d->edDesc, d->edValue, d->edTol};
        if (typ == ptOP) rows.push_back(d->edFreq);
        // A widget's own y is relative to its parent, so all rows are mapped into the group box to
        // make them comparable.
        const auto top = [d](QWidget* w) { return w->mapTo(d->gbValues, QPoint(0, 0)).y(); };
        for (std::size_t i = 1; i < rows.size(); ++i) {
          EXPECT_TRUE(rows[i]->isVisible()) << rows[i]->objectName().toStdString();
          // Spacing and a taller button beside a field, never room for a row in between.
          const int gap = top(rows[i]) - (top(rows[i - 1]) + rows[i - 1]->height());
          EXPECT_GE(gap, 0) << rows[i]->objectName().toStdString();
          EXPECT_LT(gap, rows[i]->height() / 2) << rows[i]->objectName().toStdString();
        }
        EXPECT_EQ(d->edFreq->isVisible(), typ == ptOP);
        for (QLabel* label : d->findChildren<QLabel*>()) {
          // Hidden labels, such as those of a row the kind does not use, need no room.
          if (!label->isVisible()) continue;
          EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        QTest::keyClick(d, Qt::Key_Escape);
      });
      dlg.Execute(part);
    }
  }
  // The language outlasts this test's dialogs, and other tests expect English texts.
  SwitchLanguage("en");
}

}  // namespace
}  // namespace tlm
