/*
 * Runs the dialog that turns ticked components, typed target values, a series and a range into a
 * TFitForm, has the controller search it, and lists the combinations found. The constructor builds
 * and connects the widgets, then ShowForm fills them from the remembered form and ShowBase adds
 * the present values. SearchClick reads the form back and starts the search; from then on the
 * controller's signals drive ShowResults, ShowOutcome and ShowBase. Search state and results stay
 * in the controller, and the dialog reads them afresh at each call. FShowing is set while code
 * fills the widgets, so that the change handlers don't take this for input.
 */
#include "ui/fitdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "analysis/stdvalues.h"
#include "env/decimal.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "env/unittext.h"
#include "ui/dialog_service.h"
#include "ui/guarded.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// The order matters: a position here is also the index in cbSeries, which the constructor fills
// from this array and ShowForm selects by position.
constexpr int kSeries[] = {6, 12, 24, 48, 96, 192};

// `digits` significant digits with the user's decimal separator: "0.70711", "-3.0103".
std::string Significant(double value, int digits) {
  // std::to_chars writes a point whatever the locale, hence the replacement below. The longest
  // text at the six digits used here, such as "-1.23457e-308", has 13 characters, well within the
  // buffer.
  char buffer[40];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  std::string text(buffer, r.ptr);
  std::replace(text.begin(), text.end(), '.', DecimalSeparator());
  return text;
}

// The unit a target may be typed with.
const char* UnitText(TQuantityUnit unit) {
  // The same text serves both ways: FitQuantityText appends it to a value, and ReadQuietly passes
  // it to ReadValueText as the unit that may follow the number.
  switch (unit) {
    case quHertz:
      return "Hz";
    case quDecibel:
      return "dB";
    case quDegree:
      return "\u00B0";
    default:
      return "";
  }
}

// The item has no owner until setItem hands it to a table. The flags replace Qt's defaults, which
// include editing, so a cell can be typed into only where the caller passes Qt::ItemIsEditable.
QTableWidgetItem* Cell(const std::string& text, Qt::ItemFlags flags) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setFlags(flags);
  return item;
}

}  // namespace

// The text is also an input: ShowForm and the tick handler put it into the target column, where
// ReadQuietly reads it back. A target shown again therefore keeps only the digits written here;
// -3.0103 dB returns as -3.010 dB.
std::string FitQuantityText(double value, TQuantityUnit unit) {
  if (unit == quHertz) {
    // Five digits tell a combination 0.04 % off from the target itself.
    int prefix = kPrefixNone;
    std::string mantissa = FormatMantissa(5, DecimalSeparator(), value, prefix);
    // Zeros are stripped only behind a separator, so 1.5000 becomes 1.5 and 2.0000 becomes 2,
    // while the zeros of a whole number stay. The separator also ends the loop before the text can
    // run empty.
    if (mantissa.find(DecimalSeparator()) != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == DecimalSeparator()) mantissa.pop_back();
    }
    return mantissa + " " + std::string(PrefixLetter(prefix)) + "Hz";
  }
  // A ratio has no unit and leaves here, since the last line would give it a trailing blank.
  if (unit == quRatio) return Significant(value, 5);
  // dB and degrees to a thousandth, as a target is given.
  return FloatToFixedStr(value, 9, 3) + (unit == quDegree ? "" : " ") + UnitText(unit);
}

// The controller is held by reference and must outlive the dialog.
TFitDialog::TFitDialog(TFitController& fit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      FFit(fit) {
  setObjectName(QStringLiteral("FitDialog"));
  setWindowTitle(Q(Tr("Values for a target")));
  // The buddy makes the caption's Alt key move the focus to the widget, so the widget has to exist
  // before its label is made.
  const auto label = [this](const QString& caption, QWidget* buddy) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(buddy);
    return l;
  };

  lvParts = new QListWidget(this);
  lvParts->setObjectName(QStringLiteral("lvParts"));
  lvParts->setMinimumWidth(lvParts->fontMetrics().horizontalAdvance(QStringLiteral("OP00 4.700k")) +
                           60);
  // A row's number is the quantity's number throughout: ShowForm, ShowBase and ReadQuietly index
  // the rows by it, so the table must not be sorted or have rows inserted.
  tbTargets = new QTableWidget(static_cast<int>(MeasuredQuantityCount), 3, this);
  tbTargets->setObjectName(QStringLiteral("tbTargets"));
  tbTargets->setHorizontalHeaderLabels({Q(Tr("Quantity")), Q(Tr("Now")), Q(Tr("Target"))});
  tbTargets->verticalHeader()->hide();
  tbTargets->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  tbTargets->verticalHeader()->setDefaultSectionSize(tbTargets->fontMetrics().height() + 6);
  tbTargets->setMinimumHeight(tbTargets->verticalHeader()->defaultSectionSize() * 9);
  tbTargets->setSelectionMode(QAbstractItemView::SingleSelection);
  // These triggers take effect only in the target column, as the cells of the other two are made
  // without Qt::ItemIsEditable.
  tbTargets->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
  tbTargets->horizontalHeader()->setSectionResizeMode(tcQuantity, QHeaderView::Stretch);
  tbTargets->horizontalHeader()->setSectionResizeMode(tcPresent, QHeaderView::ResizeToContents);
  tbTargets->setColumnWidth(
      tcTarget, tbTargets->fontMetrics().horizontalAdvance(QStringLiteral("000.000 kHz")));
  tbTargets->setMinimumWidth(tbTargets->fontMetrics().averageCharWidth() * 58);

  auto* top = new QGridLayout;
  top->addWidget(label(T("Co&mponents to vary:"), lvParts), 0, 0);
  top->addWidget(lvParts, 1, 0);
  top->addWidget(label(T("&Targets:"), tbTargets), 0, 1);
  top->addWidget(tbTargets, 1, 1);
  top->setColumnStretch(1, 1);

  cbOutput = new QComboBox(this);
  cbOutput->setObjectName(QStringLiteral("cbOutput"));
  cbSeries = new QComboBox(this);
  cbSeries->setObjectName(QStringLiteral("cbSeries"));
  // The number goes along as item data, from which ReadQuietly and UpdateCount take the values per
  // decade. The signals are not connected yet, so filling the box sets off no count.
  for (int n : kSeries) cbSeries->addItem(QStringLiteral("E%1").arg(n), n);
  edRange = new QLineEdit(this);
  edRange->setObjectName(QStringLiteral("edRange"));
  edRange->setMaximumWidth(edRange->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                           12);
  auto* options = new QHBoxLayout;
  options->addWidget(label(T("&Output:"), cbOutput));
  options->addWidget(cbOutput);
  options->addSpacing(12);
  options->addWidget(label(T("S&eries:"), cbSeries));
  options->addWidget(cbSeries);
  options->addSpacing(12);
  options->addWidget(label(T("&Range:"), edRange));
  options->addWidget(edRange);
  options->addWidget(new QLabel(Q(Tr("decades either side of each present value")), this));
  options->addStretch(1);

  laCount = new QLabel(this);
  laCount->setObjectName(QStringLiteral("laCount"));

  tbResults = new QTableWidget(this);
  tbResults->setObjectName(QStringLiteral("tbResults"));
  tbResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tbResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  tbResults->setSelectionMode(QAbstractItemView::SingleSelection);
  tbResults->horizontalHeader()->setStretchLastSection(true);
  tbResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  tbResults->verticalHeader()->setDefaultSectionSize(tbResults->fontMetrics().height() + 6);

  pbSearch = new QProgressBar(this);
  pbSearch->setObjectName(QStringLiteral("pbSearch"));
  pbSearch->hide();
  laStatus = new QLabel(this);
  laStatus->setObjectName(QStringLiteral("laStatus"));
  laStatus->setWordWrap(true);
  auto* status = new QHBoxLayout;
  status->addWidget(pbSearch);
  status->addWidget(laStatus, 1);

  btnSearch = new QPushButton(Q(Tr("&Search")), this);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  // Enter presses Search. The other two buttons give up autoDefault, or whichever had the focus
  // would take over Enter.
  btnSearch->setDefault(true);
  btnApply = new QPushButton(Q(Tr("&Apply")), this);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  btnApply->setAutoDefault(false);
  btnApply->setToolTip(
      Q(Tr("Takes the chosen combination into the circuit (also a double click)")));
  btnClose = new QPushButton(Q(Tr("&Close")), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnSearch);
  buttons->addWidget(btnApply);
  buttons->addWidget(btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 3);
  layout->addLayout(options);
  layout->addWidget(laCount);
  layout->addWidget(label(T("Res&ults:"), tbResults));
  layout->addWidget(tbResults, 2);
  layout->addLayout(status);
  layout->addLayout(buttons);

  // Wraps a handler without parameters in GuardedCall. Qt lets a functor take fewer arguments than
  // the signal carries, so the row of a double click or the index of a combo box is dropped and
  // the handler asks the widgets instead.
  const auto guarded = [this](void (TFitDialog::*handler)()) {
    return [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); };
  };
  connect(btnSearch, &QPushButton::clicked, this, guarded(&TFitDialog::SearchClick));
  connect(btnApply, &QPushButton::clicked, this, guarded(&TFitDialog::ApplyClick));
  // reject ends in done, as do Esc and the window's close button, so stopping the search and
  // remembering the form need to be written only there.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(tbResults, &QTableWidget::cellDoubleClicked, this, guarded(&TFitDialog::ApplyClick));
  connect(tbResults, &QTableWidget::itemSelectionChanged, this,
          guarded(&TFitDialog::UpdateButtons));
  connect(lvParts, &QListWidget::itemChanged, this, guarded(&TFitDialog::UpdateCount));
  connect(cbSeries, &QComboBox::currentIndexChanged, this, guarded(&TFitDialog::UpdateCount));
  connect(edRange, &QLineEdit::textChanged, this, guarded(&TFitDialog::UpdateCount));
  // The present values belong to one output, so another output needs the column filled again, not
  // just a new count.
  connect(cbOutput, &QComboBox::currentIndexChanged, this, guarded(&TFitDialog::ShowBase));
  // A value typed ticks its quantity; a quantity ticked without a value starts from the
  // present one.
  connect(tbTargets, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // The tick and the text set below raise itemChanged again; the flag makes that nested call
    // return at once. Typing "2k" into an unticked row thus ticks it and goes no further.
    if (FShowing) return;
    FShowing = true;
    const int row = item->row();
    QTableWidgetItem* name = tbTargets->item(row, tcQuantity);
    QTableWidgetItem* target = tbTargets->item(row, tcTarget);
    if (name && target) {
      // Emptying a target leaves its tick in place; ReadQuietly then asks for the missing value.
      if (item->column() == tcTarget && !target->text().trimmed().isEmpty())
        name->setCheckState(Qt::Checked);
      // ShowBase stores in this data whether the quantity exists, so the dash shown for a missing
      // one is never copied as a target.
      const QTableWidgetItem* present = tbTargets->item(row, tcPresent);
      if (item->column() == tcQuantity && name->checkState() == Qt::Checked &&
          target->text().trimmed().isEmpty() && present->data(Qt::UserRole).toBool())
        target->setText(present->text());
    }
    FShowing = false;
  });
  connect(&fit, &TFitController::Progressed, this, guarded(&TFitDialog::ShowResults));
  connect(&fit, &TFitController::Finished, this, guarded(&TFitDialog::ShowOutcome));
  connect(&fit, &TFitController::Applied, this, guarded(&TFitDialog::ShowBase));

  // This comes after the connections and touches nearly all the widgets made above, so it relies
  // on FShowing to keep the handlers quiet. It leaves the buttons alone, hence the call after it.
  ShowForm(fit.Form());
  UpdateButtons();
  resize(sizeHint().expandedTo(QSize(820, 640)));
}

void TFitDialog::ShowForm(const TFitForm& form) {
  FShowing = true;
  const TCalculation* base = FFit.Base();
  const int outputs = base ? base->Circuit.ONodeCount : 0;
  cbOutput->clear();
  for (int k = 1; k <= outputs; ++k)
    cbOutput->addItem(Q(FormatText(Tr("Output %1"), {std::to_string(k)})), k);
  // A remembered output the circuit lacks falls back to the last one: 3 with two outputs gives
  // index 1. The inner maximum keeps the upper bound from dropping below 1 without outputs, which
  // std::clamp does not allow.
  cbOutput->setCurrentIndex(std::clamp(form.Output, 1, std::max(outputs, 1)) - 1);
  cbOutput->setEnabled(outputs > 1);
  const auto series = std::find(std::begin(kSeries), std::end(kSeries), form.PerDecade);
  // A series not in the list falls back to index 2, E24, which is also the default of TFitForm.
  cbSeries->setCurrentIndex(
      series == std::end(kSeries) ? 2 : static_cast<int>(series - std::begin(kSeries)));
  edRange->setText(Q(Significant(form.Decades, 6)));

  lvParts->clear();
  for (int place : FFit.VariableParts()) {
    // Constructed with the list as parent, the item adds itself and belongs to it. It carries the
    // component's place, while its tick is found by name; a remembered name without a row here is
    // dropped from the next form read.
    auto* item = new QListWidgetItem(lvParts);
    item->setData(Qt::UserRole, place);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    const std::string name = PartName(base->Circuit.Parts[place]);
    const bool ticked = std::find(form.Parts.begin(), form.Parts.end(), name) != form.Parts.end();
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  const Qt::ItemFlags fixed = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  for (int q = 0; q < static_cast<int>(MeasuredQuantityCount); ++q) {
    const auto target = std::find_if(form.Targets.begin(), form.Targets.end(),
                                     [q](const TFitTarget& t) { return t.Quantity == q; });
    QTableWidgetItem* name = Cell(FFit.QuantityName(q), fixed | Qt::ItemIsUserCheckable);
    name->setCheckState(target != form.Targets.end() ? Qt::Checked : Qt::Unchecked);
    tbTargets->setItem(q, tcQuantity, name);
    tbTargets->setItem(q, tcPresent, Cell({}, fixed));
    tbTargets->setItem(
        q, tcTarget,
        Cell(target != form.Targets.end() ? FitQuantityText(target->Value, FFit.Unit(q))
                                          : std::string(),
             fixed | Qt::ItemIsEditable));
  }
  // Cleared before ShowBase, which returns at once while the flag is set and would leave the
  // component texts and present values empty.
  FShowing = false;
  ShowBase();
  lvParts->setCurrentRow(0);
  lvParts->setFocus();
}

// Refreshes texts in place after another output or an applied combination; ticks and typed targets
// stay. The places stored by ShowForm index the current base, so components must keep their places
// while the dialog is open.
void TFitDialog::ShowBase() {
  const TCalculation* base = FFit.Base();
  if (!base || FShowing) return;
  FShowing = true;
  for (int i = 0; i < lvParts->count(); ++i) {
    QListWidgetItem* item = lvParts->item(i);
    const TPart& part = base->Circuit.Parts[item->data(Qt::UserRole).toInt()];
    item->setText(Q(PartName(part) + "  " + PartValueText(part.Value)));
  }
  // An empty combo box has no data and gives 0, which is raised to the first output.
  const int output = std::max(1, cbOutput->currentData().toInt());
  for (int q = 0; q < static_cast<int>(MeasuredQuantityCount); ++q) {
    const std::optional<double> now = FFit.Present(output, q);
    QTableWidgetItem* present = tbTargets->item(q, tcPresent);
    present->setText(Q(now ? FitQuantityText(*now, FFit.Unit(q)) : std::string("\u2014")));
    present->setData(Qt::UserRole, now.has_value());
  }
  FShowing = false;
  // Only after the flag is cleared, or UpdateCount would return without counting.
  UpdateCount();
}

// The names come in list order, and callers rely on it: UpdateCount pairs the name at j with the
// request's place at j.
std::vector<std::string> TFitDialog::TickedParts() const {
  std::vector<std::string> names;
  const TCalculation* base = FFit.Base();
  if (!base) return names;
  for (int i = 0; i < lvParts->count(); ++i) {
    const QListWidgetItem* item = lvParts->item(i);
    if (item->checkState() == Qt::Checked)
      names.push_back(PartName(base->Circuit.Parts[item->data(Qt::UserRole).toInt()]));
  }
  return names;
}

bool TFitDialog::ReadRange(double& decades) const {
  double value = 0;
  // Written as a negation so that a NaN is refused too. On refusal `decades` keeps its former
  // value.
  if (!TryStrToDouble(edRange->text().toStdString(), value) || !(value >= 1)) return false;
  decades = value;
  return true;
}

// Stops at the first fault and describes it in `refusal` without showing anything: ReadForm
// reports it, done ignores it. After false the form is only partly filled and must not be used.
bool TFitDialog::ReadQuietly(TFitForm& form, TRefusal& refusal) const {
  form = {};
  form.Parts = TickedParts();
  const int ticked = static_cast<int>(form.Parts.size());
  if (ticked < 1 || ticked > MaxFitParts) {
    refusal.Field = lvParts;
    refusal.Message = ticked < 1
                          ? Tr("Tick the components to vary in the list \"Components to vary\".")
                          : FormatText(Tr("Tick at most %1 components to vary; %2 are ticked."),
                                       {std::to_string(MaxFitParts), std::to_string(ticked)});
    return false;
  }
  for (int q = 0; q < static_cast<int>(MeasuredQuantityCount); ++q) {
    if (tbTargets->item(q, tcQuantity)->checkState() != Qt::Checked) continue;
    const std::string name = FFit.QuantityName(q);
    const std::string text = tbTargets->item(q, tcTarget)->text().toStdString();
    const TQuantityUnit unit = FFit.Unit(q);
    double value = 0;
    // Set before the checks, so each return below already names the table and the row.
    refusal.Field = tbTargets;
    refusal.Row = q;
    if (RemoveBlanks(text).empty()) {
      refusal.Message = FormatText(Tr("Type the target value of \"%1\"."), {name});
      return false;
    }
    if (!ReadValueText(text, UnitText(unit), value)) {
      refusal.Message =
          FormatText(Tr("The target value of \"%1\" cannot be read: \"%2\"."), {name, text});
      return false;
    }
    if (!IsAbsoluteUnit(unit) && !(value > 0)) {
      refusal.Message = FormatText(Tr("The target value of \"%1\" must be above 0."), {name});
      return false;
    }
    form.Targets.push_back({q, value});
  }
  if (form.Targets.empty()) {
    refusal.Field = tbTargets;
    refusal.Row = -1;
    refusal.Message = Tr("Tick at least one target among the quantities and type its value.");
    return false;
  }
  form.Output = std::max(1, cbOutput->currentData().toInt());
  form.PerDecade = cbSeries->currentData().toInt();
  if (!ReadRange(form.Decades)) {
    refusal.Field = edRange;
    // The loop has left the last ticked row here; without the reset ReadForm would open that
    // target's editor instead of staying in the range field.
    refusal.Row = -1;
    refusal.Message =
        FormatText(Tr("The range must be a number of decades of at least 1, not \"%1\"."),
                   {edRange->text().toStdString()});
    return false;
  }
  return true;
}

bool TFitDialog::ReadForm(TFitForm& form) {
  TRefusal refusal;
  if (ReadQuietly(form, refusal)) return true;
  // The message comes before the focus is moved, so the user returns from it to the field at
  // fault, with the range selected or the target's editor open.
  Dialogs().Error({}, refusal.Message);
  refusal.Field->setFocus(Qt::OtherFocusReason);
  if (refusal.Field == edRange) edRange->selectAll();
  if (refusal.Row >= 0) {
    tbTargets->setCurrentCell(refusal.Row, tcTarget);
    tbTargets->editItem(tbTargets->item(refusal.Row, tcTarget));
  }
  return false;
}

void TFitDialog::UpdateCount() {
  if (FShowing) return;
  // Only the components, the series and the range count; the targets are read at the start.
  TFitForm form;
  form.Parts = TickedParts();
  form.PerDecade = cbSeries->currentData().toInt();
  const int ticked = static_cast<int>(form.Parts.size());
  if (ticked < 1 || ticked > MaxFitParts || !ReadRange(form.Decades)) {
    // Half-typed input is normal here, so the label just goes blank and no message appears.
    laCount->clear();
    return;
  }
  const TFitRequest request = FFit.Request(form);
  std::string text;
  for (std::size_t j = 0; j < form.Parts.size(); ++j)
    text +=
        (j == 0 ? "" : " \u00D7 ") +
        FormatText(Tr("%1: %2 values"),
                   {form.Parts[j], std::to_string(FFit.ValueCount(request, request.Places[j]))});
  const std::int64_t count = FFit.Combinations(request);
  // With a single component the total would only repeat its value count. With two it reads like
  // "R1: 49 values × C1: 25 values = 1225 combinations".
  if (form.Parts.size() > 1)
    text += " = " + FormatText(Tr("%1 combinations"), {std::to_string(count)});
  if (count > MaxFitCombinations)
    text += " \u2013 " +
            FormatText(Tr("more than the %1 a search takes"), {std::to_string(MaxFitCombinations)});
  laCount->setText(Q(text));
}

void TFitDialog::SearchClick() {
  TFitForm form;
  if (!ReadForm(form)) return;
  // Remembered before the start, so the form is kept even when the controller refuses the request.
  FFit.Remember(form);
  const std::string message = FFit.Start(FFit.Request(form));
  if (!message.empty()) {
    Dialogs().Error({}, message);
    return;
  }
  // The bar counts in int and the search in 64 bits, so a total of 3000000000 is shown as
  // 2147483647; ShowResults caps the progress the same way.
  pbSearch->setRange(0, static_cast<int>(std::min<std::int64_t>(FFit.Total(), INT32_MAX)));
  pbSearch->setValue(0);
  pbSearch->show();
  laStatus->setText(Q(Tr("Searching … (Esc stops)")));
  ShowResults();
  UpdateButtons();
}

void TFitDialog::ShowResults() {
  // The columns follow the request searched, not the widgets, whose ticks may have changed since
  // the start. Two components and three targets give six columns, with the error in the last, at
  // index 5.
  const TFitRequest& request = FFit.Searched();
  const TCalculation* base = FFit.Base();
  if (!base) return;
  const std::vector<TFitResult>& results = FFit.Results();
  QStringList headers;
  for (int place : request.Places) headers << Q(PartName(base->Circuit.Parts[place]));
  for (const TFitTarget& t : request.Targets) headers << Q(FFit.QuantityName(t.Quantity));
  headers << Q(Tr("Error"));
  // clear drops the selection, so the row is noted first and selected again below. It is kept by
  // rank: when a better combination moves in above, the selection stays on the same row number.
  const int row = tbResults->currentRow();
  tbResults->clear();
  tbResults->setColumnCount(static_cast<int>(headers.size()));
  tbResults->setHorizontalHeaderLabels(headers);
  tbResults->setRowCount(static_cast<int>(results.size()));
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  for (int r = 0; r < static_cast<int>(results.size()); ++r) {
    const TFitResult& result = results[r];
    int c = 0;
    for (std::size_t j = 0; j < request.Places.size(); ++j)
      tbResults->setItem(r, c++,
                         Cell(ValueWithUnit(result.Values[j],
                                            PartUnit(base->Circuit.Parts[request.Places[j]].Typ)),
                              flags));
    for (std::size_t t = 0; t < request.Targets.size(); ++t)
      tbResults->setItem(
          r, c++,
          Cell(t < result.Achieved.size()
                   ? FitQuantityText(result.Achieved[t], FFit.Unit(request.Targets[t].Quantity))
                   : std::string(),
               flags));
    tbResults->setItem(r, c, Cell(Significant(result.Error, 3), flags));
  }
  tbResults->resizeColumnsToContents();
  if (row >= 0 && row < tbResults->rowCount()) tbResults->selectRow(row);
  if (FFit.Running()) {
    // The maximum is set before the value, as QProgressBar ignores a value outside its range.
    pbSearch->setMaximum(static_cast<int>(std::min<std::int64_t>(FFit.Total(), INT32_MAX)));
    pbSearch->setValue(static_cast<int>(std::min<std::int64_t>(FFit.Done(), INT32_MAX)));
  }
}

void TFitDialog::ShowOutcome() {
  pbSearch->hide();
  ShowResults();
  const std::string done = std::to_string(FFit.Done());
  const std::string total = std::to_string(FFit.Total());
  std::string text;
  // A search without an outcome is treated as failed.
  switch (FFit.Outcome().value_or(foFailed)) {
    case foDone:
      text = FFit.Results().empty() ? Tr("No combination has every target quantity.")
                                    : FormatText(Tr("All %1 combinations searched."), {total});
      break;
    case foCancelled:
      text = FormatText(Tr("Stopped after %1 of %2 combinations; the best found so far are shown."),
                        {done, total});
      break;
    case foFailed:
      text = FFit.Message().empty() ? Tr("Error during data processing!") : FFit.Message();
      break;
  }
  laStatus->setText(Q(text));
  // Selects the first row, the one with the smallest error, unless the user has already picked one
  // during the search.
  if (tbResults->rowCount() > 0 && tbResults->currentRow() < 0) tbResults->selectRow(0);
  UpdateButtons();
}

void TFitDialog::ApplyClick() {
  const int row = tbResults->currentRow();
  // A double click also arrives here and is not held back by the disabled button, so the
  // conditions are checked again.
  if (FFit.Running() || row < 0) return;
  const TFitRequest& request = FFit.Searched();
  const TCalculation* base = FFit.Base();
  if (!base || row >= static_cast<int>(FFit.Results().size())) return;
  std::string values;
  // A copy, and the text is finished before Apply, because applying replaces the base that `base`
  // points to.
  const TFitResult result = FFit.Results()[row];
  for (std::size_t j = 0; j < request.Places.size(); ++j) {
    const TPart& part = base->Circuit.Parts[request.Places[j]];
    values += (j == 0 ? "" : ", ") + PartName(part) + " = " +
              ValueWithUnit(result.Values[j], PartUnit(part.Typ));
  }
  if (FFit.Apply(static_cast<std::size_t>(row)))
    laStatus->setText(Q(FormatText(Tr("Applied: %1."), {values})));
}

void TFitDialog::UpdateButtons() {
  // Apply needs a current row that has a result behind it and no search running. Nothing here
  // follows the form, so Search stays enabled for an incomplete one and SearchClick reports what
  // is missing.
  const bool running = FFit.Running();
  btnSearch->setEnabled(!running);
  btnApply->setEnabled(!running && tbResults->currentRow() >= 0 &&
                       tbResults->currentRow() < static_cast<int>(FFit.Results().size()));
}

void TFitDialog::keyPressEvent(QKeyEvent* event) {
  // Esc stops a search; the dialog stays.
  if (event->key() == Qt::Key_Escape && FFit.Running()) {
    GuardedCall([this] { FFit.Cancel(); });
    event->accept();
    return;
  }
  // Enter in a target's value ends the typing, not the form: the value is taken over after
  // the key, and the search would not see it.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  QWidget* focus = focusWidget();
  // Only an editor inside the table is caught. With the focus on the table itself, Enter goes on
  // to QDialog and its default button, Search.
  if (enter && focus && focus != tbTargets && tbTargets->isAncestorOf(focus)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFitDialog::done(int result) {
  GuardedCall([this] {
    FFit.Cancel();
    TFitForm form;
    TRefusal refusal;
    // An incomplete form is dropped without a message and the one remembered earlier stays.
    // QDialog::done runs in either case.
    if (ReadQuietly(form, refusal)) FFit.Remember(form);
  });
  QDialog::done(result);
}

}  // namespace tlm
