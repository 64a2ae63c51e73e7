/*
 * Edits one component in a modal form and writes it back only when the form is accepted. Execute
 * fills the fields from the part and runs the form; done checks the entries and keeps the form
 * open on a refusal; Execute then reads the fields into a copy of the part. KindChange fits
 * labels, units and visible rows to the selected kind and puts proposals into the fields, so the
 * part's own data must be written after it. FValue and FFreq remember what was last shown, and the
 * texts are read against them. The free functions at the end ask about parts or give a text.
 */
#include "ui/partdlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "env/safeformat.h"
#include "env/translate.h"
#include "env/unittext.h"
#include "ui/editorlimits.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"
#include "ui/tolerancedlg.h"
#include "ui/translatewindow.h"
#include "ui/valuedlg.h"
#include "ui/valuefield.h"

namespace tlm {

namespace {

// Smallest client size at 96 dpi; the constructor scales it and lets a larger layout win.
constexpr int kDesignWidth = 376;
constexpr int kDesignHeight = 216;
// What the kind change proposes for an amplifier.
constexpr const char* kGainText = "10M";
// Shown together with DefaultPartFreq as its number, so the two must agree.
constexpr const char* kFreqText = "20";
// The number behind kGainText: 10M is 1e7. KindChange stores both as one pair, so change them
// together.
constexpr double kGain = 1e7;
constexpr int kProposedOutput = 2;

void MakeBold(QWidget* w) {
  QFont font = w->font();
  font.setBold(true);
  w->setFont(font);
}

// The range starts at 0 because the reference node is a valid entry; udNumber, which holds no
// node, gets its own range afterwards. The parent owns the spin box.
TNumberSpin* NewSpin(QWidget* parent, const char* name) {
  auto* spin = new TNumberSpin(parent);
  spin->setObjectName(name);
  spin->setRange(0, MaxNode);
  spin->setAlignment(Qt::AlignRight);
  spin->setAccelerated(true);
  return spin;
}

// The retained room keeps the dialog's layout still while amplifier rows come and go.
void KeepRoom(QWidget* w) {
  QSizePolicy policy = w->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  w->setSizePolicy(policy);
}

// What the value field takes for the kind, with its range.
std::string ValueTip(TPartType typ) {
  // A kind that is not listed falls through to the resistor's text.
  const std::string tip =
      typ == ptL    ? Tr("Value: the inductance, above 0 H. Such as %1.")
      : typ == ptC  ? Tr("Value: the capacitance, 0 F or above. Such as %1.")
      : typ == ptOP ? Tr("Gain: the amplifier's open-loop gain at 0 Hz, above 0. Such as %1.")
                    : Tr("Value: the resistance, above 0 Ω. Such as %1.");
  return FormatText(tip, {ValueExamples(PartValueKind(typ))});
}

}  // namespace

// valueDialog may be null; btnValueClick then does nothing.
TPartDialog::TPartDialog(TValueDialog* valueDialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      FValueDialog(valueDialog) {
  setObjectName("PartDialog");
  setWindowTitle("Edit component");

  rgTyp = new QGroupBox("Component t&ype", this);
  rgTyp->setObjectName("rgTyp");
  auto* typLayout = new QVBoxLayout(rgTyp);
  FTypGroup = new QButtonGroup(this);
  // The labels are indexed by TPartType and must keep its order. The same numbers become the
  // button ids, so the group's checked id is the kind itself.
  const char* kinds[] = {"&Resistor", "&Inductor", "&Capacitor", "&Operational amplifier"};
  for (int t = ptR; t <= ptOP; ++t) {
    rbTyp[t] = new QRadioButton(kinds[t], rgTyp);
    typLayout->addWidget(rbTyp[t]);
    FTypGroup->addButton(rbTyp[t], t);
  }
  rbTyp[ptR]->setChecked(true);

  gbName = new QGroupBox("Component na&me", this);
  edTyp = new QLineEdit(gbName);
  edTyp->setObjectName("edTyp");
  edTyp->setReadOnly(true);
  edTyp->setFocusPolicy(Qt::NoFocus);
  edTyp->setProperty("noTranslate", true);
  MakeBold(edTyp);
  // Measured after MakeBold, since bold letters are wider and the metrics follow the font set at
  // that moment.
  edTyp->setFixedWidth(edTyp->fontMetrics().horizontalAdvance("OPW") + 12);
  udNumber = NewSpin(gbName, "udNumber");
  udNumber->setRange(1, MaxPartNr);
  MakeBold(udNumber);
  // This is the spin box's inner editor, not a field of its own; the same holds for edKnP, edKnN
  // and edKnO below.
  edNumber = udNumber->lineEdit();
  auto* nameLayout = new QHBoxLayout(gbName);
  nameLayout->addWidget(edTyp);
  nameLayout->addWidget(udNumber, 1);

  gbValues = new QGroupBox("Component description", this);
  lbDesc = new QLabel("&Note:", gbValues);
  edDesc = new QLineEdit(gbValues);
  edDesc->setObjectName("edDesc");
  edDesc->setMaxLength(MaxNoteLength);
  lbDesc->setBuddy(edDesc);
  lbValue = new QLabel("&Value:", gbValues);
  edValue = new QLineEdit(gbValues);
  edValue->setObjectName("edValue");
  InstallTypingHelps(edValue);
  lbValue->setBuddy(edValue);
  lbUnits = new QLabel(gbValues);
  lbUnits->setProperty("noTranslate", true);
  // The minimum width keeps the column from shrinking when a kind with a shorter unit is selected.
  lbUnits->setMinimumWidth(lbUnits->fontMetrics().horizontalAdvance("Ohm") + 4);
  btnValue = new QToolButton(gbValues);
  btnValue->setObjectName("btnValue");
  btnValue->setIcon(ButtonPicture(bpUseStandard));
  btnValue->setToolTip("Use standard value");
  lbFreq = new QLabel("&f(g):", gbValues);
  edFreq = new QLineEdit(gbValues);
  edFreq->setObjectName("edFreq");
  InstallTypingHelps(edFreq);
  lbFreq->setBuddy(edFreq);
  lbFreqUn = new QLabel("Hz", gbValues);
  lbTol = new QLabel("&Tolerance:", gbValues);
  edTol = new QLineEdit(gbValues);
  edTol->setObjectName("edTol");
  edTol->setPlaceholderText("of its kind");
  edTol->setToolTip(
      "Tolerance: from 0 to 99 %; empty: the tolerance of the component's kind. Such as 0.5, 1 "
      "or 5 %.");
  lbTol->setBuddy(edTol);
  lbTolUn = new QLabel("%", gbValues);
  lbTolUn->setProperty("noTranslate", true);
  for (QWidget* w : {static_cast<QWidget*>(btnValue), static_cast<QWidget*>(lbFreq),
                     static_cast<QWidget*>(edFreq), static_cast<QWidget*>(lbFreqUn)})
    KeepRoom(w);
  auto* valuesLayout = new QGridLayout(gbValues);
  valuesLayout->addWidget(lbDesc, 0, 0);
  valuesLayout->addWidget(edDesc, 0, 1, 1, 3);
  valuesLayout->addWidget(lbValue, 1, 0);
  valuesLayout->addWidget(edValue, 1, 1);
  valuesLayout->addWidget(lbUnits, 1, 2);
  valuesLayout->addWidget(btnValue, 1, 3);
  // The tolerance belongs to the value (an amplifier's to its gain); the amplifier's own row
  // comes last, so that hidden it leaves no gap between the rows.
  valuesLayout->addWidget(lbTol, 2, 0);
  valuesLayout->addWidget(edTol, 2, 1);
  valuesLayout->addWidget(lbTolUn, 2, 2);
  valuesLayout->addWidget(lbFreq, 3, 0);
  valuesLayout->addWidget(edFreq, 3, 1);
  valuesLayout->addWidget(lbFreqUn, 3, 2);
  valuesLayout->setColumnStretch(1, 1);
  // Row 4 is empty and takes the spare height, so the rows above stay together at the top.
  valuesLayout->setRowStretch(4, 1);

  gbKnoten = new QGroupBox("Connection nodes:", this);
  lbKnP = new QLabel("Pin &1:", gbKnoten);
  udKnP = NewSpin(gbKnoten, "udKnP");
  edKnP = udKnP->lineEdit();
  lbKnP->setBuddy(udKnP);
  lbKnN = new QLabel("Pin &2:", gbKnoten);
  udKnN = NewSpin(gbKnoten, "udKnN");
  edKnN = udKnN->lineEdit();
  lbKnN->setBuddy(udKnN);
  lbKnO = new QLabel("O&utput:", gbKnoten);
  udKnO = NewSpin(gbKnoten, "udKnO");
  edKnO = udKnO->lineEdit();
  lbKnO->setBuddy(udKnO);
  KeepRoom(lbKnO);
  KeepRoom(udKnO);
  auto* nodesLayout = new QGridLayout(gbKnoten);
  nodesLayout->addWidget(lbKnP, 0, 0);
  nodesLayout->addWidget(udKnP, 0, 1);
  nodesLayout->addWidget(lbKnN, 1, 0);
  nodesLayout->addWidget(udKnN, 1, 1);
  nodesLayout->addWidget(lbKnO, 2, 0);
  nodesLayout->addWidget(udKnO, 2, 1);
  nodesLayout->setColumnStretch(1, 1);

  QHBoxLayout* buttons = OkCancelRow(this, OKBtn, CancelBtn);

  auto* grid = new QGridLayout(this);
  // The two columns break at different rows: the left one after row 1, the right one after rows 0
  // and 2. The groups side by side therefore need not have equal heights.
  grid->addWidget(rgTyp, 0, 0, 2, 1);
  grid->addWidget(gbName, 0, 1);
  grid->addWidget(gbKnoten, 1, 1, 2, 1);
  grid->addWidget(gbValues, 2, 0, 2, 1);
  grid->addLayout(buttons, 3, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);

  // Each call puts its second widget right behind its first, so the chain has to be built from
  // front to back. It begins at edValue, where Execute sets the focus.
  setTabOrder(edValue, edTol);
  setTabOrder(edTol, edFreq);
  setTabOrder(edFreq, edDesc);
  setTabOrder(edDesc, udKnP);
  setTabOrder(udKnP, udKnN);
  setTabOrder(udKnN, udKnO);
  setTabOrder(udKnO, udNumber);
  setTabOrder(udNumber, rbTyp[ptR]);
  setTabOrder(rbTyp[ptR], rbTyp[ptL]);
  setTabOrder(rbTyp[ptL], rbTyp[ptC]);
  setTabOrder(rbTyp[ptC], rbTyp[ptOP]);
  setTabOrder(rbTyp[ptOP], OKBtn);
  // The kind is one stop, which the arrow keys change.
  MakeOneTabStop(FTypGroup);
  setTabOrder(OKBtn, CancelBtn);

  // idClicked comes from clicks and not from setChecked, so the constructor and Execute call
  // KindChange themselves after they select a button.
  connect(FTypGroup, &QButtonGroup::idClicked, this, [this] { rgTypClick(); });
  connect(btnValue, &QToolButton::clicked, this, [this] { btnValueClick(); });

  edDesc->setToolTip("Note: any text; the component list shows an amplifier's note.");
  edFreq->setToolTip(Q(FormatText(Tr("f(g): the corner frequency of the amplifier's gain, above "
                                     "0 Hz. Such as %1."),
                                  {ValueExamples(vkFrequency)})));
  udNumber->setToolTip(Q(FormatText(Tr("The number in the component's name (R3), from 1 to %1."),
                                    {std::to_string(MaxPartNr)})));
  for (TNumberSpin* node : {udKnP, udKnN, udKnO})
    node->setToolTip(Q(FormatText(Tr("A node from 0 to %1; node 0 is the reference."),
                                  {std::to_string(MaxNode)})));
  // Has to come before the measuring below, because translated labels can be wider than the
  // English ones.
  TranslateWindow(this, "default");
  // Laid out once with the amplifier's rows, the widest labels of both kinds.
  rbTyp[ptOP]->setChecked(true);
  KindChange();
  const QSize hint = sizeHint();
  // The larger of layout and design size wins in each direction. At 96 dpi a hint of 340 by 230
  // gives 376 by 230: the width comes from the design, the height from the layout.
  setFixedSize(std::max(hint.width(), ScaleForMonitor(kDesignWidth, this)),
               std::max(hint.height(), ScaleForMonitor(kDesignHeight, this)));
  // Back to the resistor, which hides the amplifier's rows again; the fixed size still has room
  // for them.
  rbTyp[ptR]->setChecked(true);
  KindChange();
  SetFormPosition(this, ScreenCenterPos, false);
}

TPartType TPartDialog::SelectedTyp() const {
  // checkedId is -1 while no button is checked; the clamp turns that into 0, the resistor, so the
  // result can index the tables by kind.
  return static_cast<TPartType>(std::clamp(FTypGroup->checkedId(), 0, 3));
}

// Keeps the number and its text as a pair, because ReadValue hands both to ReadShownValue along
// with the text now in the field. Write edValue through this method only, or the pair no longer
// matches the field.
void TPartDialog::ShowValue(const TShownValue& value) {
  FValue = value;
  const QSignalBlocker block(edValue);
  edValue->setText(Q(value.Text));
}

void TPartDialog::ShowFreq(const TShownValue& freq) {
  FFreq = freq;
  const QSignalBlocker block(edFreq);
  edFreq->setText(Q(freq.Text));
}

// The text is read in the unit of the kind selected now, so the result depends on the radio
// buttons as well as on the field.
bool TPartDialog::ReadValue(double& value) const {
  return ReadShownValue(FValue, edValue->text().toStdString(), PartUnits[SelectedTyp()], value);
}

bool TPartDialog::ReadFreq(double& freq) const {
  return ReadShownValue(FFreq, edFreq->text().toStdString(), "Hz", freq);
}

// An empty field succeeds with -1, which stands for the tolerance of the component's kind. Execute
// shows a negative tolerance as an empty field, so the two directions match.
bool TPartDialog::ReadTolerance(double& tolerance) const {
  if (edTol->text().trimmed().isEmpty()) {
    tolerance = -1;
    return true;
  }
  return ReadTolerancePercent(edTol->text(), tolerance);
}

// Overwrites the value and, depending on the kind, the frequency and output node with proposals;
// whatever was typed there is lost. The two other nodes, the note and the tolerance stay as they
// are.
void TPartDialog::KindChange() {
  const TPartType typ = SelectedTyp();
  const bool amplifier = typ == ptOP;
  edTyp->setText(PartLetters[typ]);
  lbUnits->setText(PartUnits[typ]);
  lbValue->setText(Q(Tr(amplifier ? "&Gain:" : "&Value:")));
  lbKnP->setText(Q(Tr(amplifier ? "Input (&+):" : "Pin &1:")));
  lbKnN->setText(Q(Tr(amplifier ? "Input (&-):" : "Pin &2:")));
  edValue->setToolTip(Q(ValueTip(typ)));
  for (QWidget* w : {static_cast<QWidget*>(lbFreq), static_cast<QWidget*>(edFreq),
                     static_cast<QWidget*>(lbFreqUn), static_cast<QWidget*>(lbKnO),
                     static_cast<QWidget*>(udKnO)})
    w->setVisible(amplifier);
  btnValue->setVisible(!amplifier);
  // FNumbers holds one number for each kind. If it has 4 for resistors and 3 for capacitors, a
  // change from resistor to capacitor turns R4 into C3. Without the table the number stays as it
  // is.
  if (FNumbers) SetSpin(udNumber, 1, MaxPartNr, (*FNumbers)[typ]);
  if (amplifier) {
    ShowValue({kGain, kGainText});
    ShowFreq({DefaultPartFreq, kFreqText});
    // Node 0 is no output; the calculation would refuse it only later.
    if (udKnO->value() == 0) SetSpin(udKnO, 0, MaxNode, kProposedOutput);
  } else {
    // The qualifier is needed: the member ShowValue hides the free function that turns a number
    // into its shown form.
    ShowValue(tlm::ShowValue(PartDefaults[typ]));
    // The hidden field must not carry an old node into the part. An amplifier with output 5 that
    // is switched to a resistor gets 0, and switching back proposes 2, not 5.
    SetSpin(udKnO, 0, MaxNode, 0);
  }
}

void TPartDialog::rgTypClick() { KindChange(); }

void TPartDialog::btnValueClick() {
  const TPartType typ = SelectedTyp();
  if (typ == ptOP || !FValueDialog) return;
  double value = 0;
  // A text that does not read opens the value dialog with 0 instead of an error, whatever the
  // failed read left in the variable.
  if (!ReadValue(value)) value = 0;
  const std::string name = PartLetters[typ] + std::to_string(udNumber->value());
  const std::string caption = SafeFormat(Tr("Select standard value for %s"), {name});
  // The field changes only when the value dialog returns true; otherwise the typed text stays,
  // even one that does not read.
  if (FValueDialog->Execute(caption, typ, value)) ShowValue(tlm::ShowValue(value));
}

// Returns false and leaves APart untouched unless the form is accepted. With numbers given, the
// form opens with the table's number for the part's kind instead of APart.Nr, and a change of kind
// follows the table too.
bool TPartDialog::Execute(TPart& APart, const TPartNumbers* numbers) {
  FNumbers.reset();
  if (numbers) FNumbers = *numbers;
  // A kind beyond ptOP is shown as a resistor, since it would index past the buttons and tables.
  const TPartType typ = APart.Typ <= ptOP ? APart.Typ : ptR;
  {
    const QSignalBlocker block(FTypGroup);
    rbTyp[typ]->setChecked(true);
  }
  SetSpin(udKnO, 0, MaxNode, 0);
  KindChange();
  // A number or node outside the usual range (from a file) is kept rather than clamped.
  SetSpin(udKnP, 0, MaxNode, APart.KnP);
  SetSpin(udKnN, 0, MaxNode, APart.KnN);
  SetSpin(udKnO, 0, MaxNode, APart.KnO);
  SetSpin(udNumber, 1, MaxPartNr, FNumbers ? (*FNumbers)[typ] : APart.Nr);
  {
    const QSignalBlocker block(edDesc);
    edDesc->setText(Q(APart.Desc));
  }
  ShowValue(tlm::ShowValue(APart.Value));
  ShowFreq(tlm::ShowValue(APart.Freq));
  {
    const QSignalBlocker block(edTol);
    edTol->setText(APart.Tolerance >= 0 ? TolerancePercentText(APart.Tolerance) : QString());
  }
  edValue->setFocus();
  // With the whole text selected, the first typed character replaces the old value.
  edValue->selectAll();

  if (exec() != QDialog::Accepted) return false;
  // Starts from the given part, so members that the form does not show keep their contents.
  TPart part = APart;
  part.Typ = SelectedTyp();
  part.KnP = udKnP->value();
  part.KnN = udKnN->value();
  part.KnO = udKnO->value();
  part.Nr = udNumber->value();
  part.Desc = edDesc->text().toStdString();
  // The result can be ignored here: done lets the form close as accepted only after it has checked
  // this text.
  ReadValue(part.Value);
  // For the other kinds the hidden field is not read, and the part keeps the frequency it came
  // with.
  if (part.Typ == ptOP) ReadFreq(part.Freq);
  // An unchanged text keeps the tolerance as it came, digits beyond those shown included.
  if (edTol->text() != (APart.Tolerance >= 0 ? TolerancePercentText(APart.Tolerance) : QString()))
    ReadTolerance(part.Tolerance);
  APart = std::move(part);
  return true;
}

// Checks the value, the amplifier's frequency, the tolerance and the nodes in this order and
// reports only the first failure. Returning without QDialog::done keeps the form open, with the
// focus in the field at fault. Cancelling skips the checks.
void TPartDialog::done(int result) {
  if (result == QDialog::Accepted) {
    const TPartType typ = SelectedTyp();
    double value = 0;
    std::string refusal = ReadPartValue(FieldName(lbValue), PartValueKind(typ), FValue,
                                        edValue->text().toStdString(), value);
    QLineEdit* field = edValue;
    if (refusal.empty() && typ == ptOP) {
      refusal =
          ReadPartValue(FieldName(lbFreq), vkFrequency, FFreq, edFreq->text().toStdString(), value);
      field = edFreq;
    }
    if (!refusal.empty()) {
      ErrorDialog(refusal);
      field->setFocus();
      field->selectAll();
      return;
    }
    double tolerance = 0;
    if (!ReadTolerance(tolerance)) {
      ErrorDialog(FormatText(Tr("%1: type a tolerance from 0 to 99 %, such as %2, or nothing for "
                                "the tolerance of the component's kind."),
                             {FieldName(lbTol), ValueExamples(vkPercent)}));
      edTol->setFocus();
      edTol->selectAll();
      return;
    }
    // Only the two pins or inputs are compared. An amplifier's output may share a node with an
    // input, as in a voltage follower, where it is tied to the inverting one.
    if (udKnP->value() == udKnN->value()) {
      ErrorDialog(FormatText(Tr("%1 and %2 are the same node; a component needs two."),
                             {FieldName(lbKnP), FieldName(lbKnN)}));
      udKnN->setFocus();
      udKnN->selectAll();
      return;
    }
  }
  QDialog::done(result);
}

// Only asks; removing the variable values after a Yes is left to the caller.
bool ConfirmDropVarValues(const TPart& Old) {
  return ConfirmDialog(
      "Tallowmere", SafeFormat(Tr("%s is variable. Its variable values do not fit another kind of "
                                  "component and will be removed. Continue?"),
                               {PartName(Old)}));
}

// Only asks as well; the part is still in the circuit when this returns true.
bool ConfirmRemovePart(const TPart& Part) {
  return ConfirmDialog("Tallowmere", SafeFormat(Tr("Remove %s from circuit?"), {PartName(Part)}));
}

// The limit is appended after the translation, so the text to look up does not depend on MaxParts.
std::string MaxPartsText() { return Tr("Max. number of components: ") + std::to_string(MaxParts); }

}  // namespace tlm
