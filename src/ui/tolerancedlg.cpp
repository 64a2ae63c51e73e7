/*
 * Builds the dialog that edits a circuit's tolerance settings, and converts its per-cent fields to
 * numbers and back. Execute fills the widgets from the caller's settings, runs the dialog modally
 * and, after OK, reads the widgets into a copy that replaces the settings in one assignment.
 * done() stands between OK and the end of exec(): it tries ReadPercents on a throwaway object and
 * keeps the dialog open at the first field that fails, so Execute reads only fields already
 * checked. MethodChange must run after the method is set, by a click or by Execute, to keep the
 * Monte Carlo fields in step.
 */
#include "ui/tolerancedlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <string>

#include "env/decimal.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "env/unittext.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"
#include "ui/translatewindow.h"
#include "ui/valuefield.h"

namespace tlm {

// `percent` is written only on success, so a caller's old value survives text that is no number or
// lies out of range.
bool ReadTolerancePercent(const QString& text, double& percent) {
  double value = 0;
  if (!TryStrToDouble(text.toStdString(), value)) return false;
  // Written as a negated "in range" so that a NaN, for which both comparisons are false, is
  // refused too.
  if (!(value >= 0 && value <= MaxTolerancePercent)) return false;
  percent = value;
  return true;
}

QString TolerancePercentText(double percent) {
  // Six significant digits are more than a tolerance is ever given with.
  char buffer[32];
  // to_chars ignores the locale and writes no terminating zero: the text ends at r.ptr, and the
  // point is exchanged for the user's separator afterwards. 12.34567 becomes "12.3457", and 0.5
  // becomes "0,5" where the separator is a comma.
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::general, 6);
  std::string text(buffer, r.ptr);
  std::replace(text.begin(), text.end(), '.', DecimalSeparator());
  return Q(text);
}

TToleranceDialog::TToleranceDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("ToleranceDialog");
  setWindowTitle("Tolerances");

  auto* gbKinds = new QGroupBox("Tolerance of each kind", this);
  auto* kinds = new QGridLayout(gbKinds);
  const char* captions[] = {"&Resistors:", "&Inductors:", "&Capacitors:", "Amplifier &gain:"};
  const char* names[] = {"edResistors", "edInductors", "edCapacitors", "edGain"};
  // The part type serves as index into the captions, the names and both member arrays, and as the
  // grid row, so the two literal lists must stay in the order of TPartType from ptR to ptOP.
  for (int t = ptR; t <= ptOP; ++t) {
    auto* label = laKind[t] = new QLabel(captions[t], gbKinds);
    edKind[t] = new QLineEdit(gbKinds);
    edKind[t]->setObjectName(names[t]);
    edKind[t]->setAlignment(Qt::AlignRight);
    edKind[t]->setMaximumWidth(edKind[t]->fontMetrics().horizontalAdvance("00000000") + 12);
    label->setBuddy(edKind[t]);
    edKind[t]->setToolTip("From 0 to 99 %. Such as 0.5, 1 or 5 %.");
    auto* unit = new QLabel("%", gbKinds);
    unit->setProperty("noTranslate", true);
    kinds->addWidget(label, t, 0);
    kinds->addWidget(edKind[t], t, 1);
    kinds->addWidget(unit, t, 2);
  }
  kinds->setColumnStretch(3, 1);

  auto* gbMethod = new QGroupBox("Method", this);
  auto* method = new QGridLayout(gbMethod);
  rbMonteCarlo = new QRadioButton("&Monte Carlo", gbMethod);
  rbMonteCarlo->setObjectName("rbMonteCarlo");
  rbWorstCase = new QRadioButton("&Worst case (every corner)", gbMethod);
  rbWorstCase->setObjectName("rbWorstCase");
  rbWorstCase->setToolTip("Up to 10 toleranced components; with more, Monte Carlo");
  auto* methods = new QButtonGroup(this);
  // The enum values are the button ids, but the choice is read back from the buttons themselves.
  methods->addButton(rbMonteCarlo, tmMonteCarlo);
  methods->addButton(rbWorstCase, tmWorstCase);
  auto* runsLabel = new QLabel("R&uns:", gbMethod);
  udRuns = new TNumberSpin(gbMethod);
  udRuns->setObjectName("udRuns");
  udRuns->setRange(MinToleranceRuns, MaxToleranceRuns);
  udRuns->setSingleStep(100);
  udRuns->setAlignment(Qt::AlignRight);
  runsLabel->setBuddy(udRuns);
  rbUniform = new QRadioButton("Uni&form within the tolerance", gbMethod);
  rbUniform->setObjectName("rbUniform");
  rbGaussian = new QRadioButton("Gau&ssian, tolerance = 3 σ", gbMethod);
  rbGaussian->setObjectName("rbGaussian");
  auto* laws = new QButtonGroup(this);
  laws->addButton(rbUniform, dlUniform);
  laws->addButton(rbGaussian, dlGaussian);
  auto* seedLabel = new QLabel("S&eed:", gbMethod);
  udSeed = new TNumberSpin(gbMethod);
  udSeed->setObjectName("udSeed");
  udSeed->setRange(0, MaxToleranceSeed);
  udSeed->setAlignment(Qt::AlignRight);
  udSeed->setToolTip("The same seed gives the same band every time");
  seedLabel->setBuddy(udSeed);
  method->addWidget(rbMonteCarlo, 0, 0, 1, 3);
  method->addWidget(runsLabel, 1, 1);
  method->addWidget(udRuns, 1, 2);
  method->addWidget(rbUniform, 2, 1, 1, 2);
  method->addWidget(rbGaussian, 3, 1, 1, 2);
  method->addWidget(seedLabel, 4, 1);
  method->addWidget(udSeed, 4, 2);
  method->addWidget(rbWorstCase, 5, 0, 1, 3);
  method->setColumnMinimumWidth(0, 16);
  method->setColumnStretch(2, 1);

  cbShowBand = new QCheckBox("Show tolerance &band", this);
  cbShowBand->setObjectName("cbShowBand");

  QHBoxLayout* buttons = OkCancelRow(this, OKBtn, CancelBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbKinds);
  layout->addWidget(gbMethod);
  layout->addWidget(cbShowBand);
  layout->addLayout(buttons);

  // idClicked comes only from the user's clicks, not from setChecked, which is why Execute calls
  // MethodChange itself.
  connect(methods, &QButtonGroup::idClicked, this, [this] { MethodChange(); });
  MakeOneTabStop(methods);
  MakeOneTabStop(laws);
  TranslateWindow(this, "default");
  // Set after TranslateWindow because this text is already translated and has its numbers filled
  // in; it is no longer a text to look up.
  udRuns->setToolTip(Q(FormatText(Tr("From %1 to %2 runs."), {std::to_string(MinToleranceRuns),
                                                              std::to_string(MaxToleranceRuns)})));
  // The size is fixed only now, when the translated captions have their final widths.
  setFixedSize(sizeHint());
  SetFormPosition(this, MainFormCenterPos, false);
}

void TToleranceDialog::MethodChange() {
  // The disabled fields keep their contents, and Execute still reads them, so runs, law and seed
  // are not lost while the worst case is chosen.
  const bool monteCarlo = rbMonteCarlo->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{udRuns, rbUniform, rbGaussian, udSeed})
    w->setEnabled(monteCarlo);
}

// Stops at the first bad field, with the kinds before it already written to `settings`. That is
// why done() passes a probe and Execute a copy, never the caller's own object.
QLineEdit* TToleranceDialog::ReadPercents(TToleranceSettings& settings) const {
  for (int t = ptR; t <= ptOP; ++t)
    if (!ReadTolerancePercent(edKind[t]->text(), settings.KindPercent[t])) return edKind[t];
  return nullptr;
}

bool TToleranceDialog::Execute(TToleranceSettings& settings) {
  for (int t = ptR; t <= ptOP; ++t)
    edKind[t]->setText(TolerancePercentText(settings.KindPercent[t]));
  (settings.Method == tmWorstCase ? rbWorstCase : rbMonteCarlo)->setChecked(true);
  (settings.Law == dlGaussian ? rbGaussian : rbUniform)->setChecked(true);
  udRuns->setValue(settings.Runs);
  // The minimum is taken while the seed is still unsigned, so a seed above the spin box's limit
  // shows as that limit instead of turning negative in the cast. After OK the limited seed is the
  // one stored.
  udSeed->setValue(static_cast<int>(std::min<std::uint32_t>(settings.Seed, MaxToleranceSeed)));
  cbShowBand->setChecked(settings.ShowBand);
  MethodChange();
  edKind[ptR]->setFocus();
  edKind[ptR]->selectAll();

  if (exec() != QDialog::Accepted) return false;
  // Starting from a copy keeps whatever the settings hold that the dialog has no field for.
  TToleranceSettings edited = settings;
  // The result can be ignored: exec() returns Accepted only after done() has read these same
  // fields without a bad one.
  ReadPercents(edited);
  edited.Method = rbWorstCase->isChecked() ? tmWorstCase : tmMonteCarlo;
  edited.Law = rbGaussian->isChecked() ? dlGaussian : dlUniform;
  edited.Runs = udRuns->value();
  edited.Seed = static_cast<std::uint32_t>(udSeed->value());
  edited.ShowBand = cbShowBand->isChecked();
  settings = edited;
  return true;
}

// QDialog's accept() ends here, so the check covers OK however it was triggered; Cancel and
// closing skip it and work with bad fields too.
void TToleranceDialog::done(int result) {
  if (result == QDialog::Accepted) {
    TToleranceSettings probe;
    if (QLineEdit* bad = ReadPercents(probe)) {
      // The position of the field in edKind is also that of its label, whose caption names the
      // field in the message.
      const auto kind = std::find(edKind.begin(), edKind.end(), bad) - edKind.begin();
      ErrorDialog(FormatText(Tr("%1: type a tolerance from 0 to 99 %, such as %2."),
                             {FieldName(laKind[kind]), ValueExamples(vkPercent)}));
      bad->setFocus();
      bad->selectAll();
      // Without the call of QDialog::done the dialog stays open and exec() keeps running, with the
      // bad text selected for retyping.
      return;
    }
  }
  QDialog::done(result);
}

}  // namespace tlm
