/*
 * Edits the list of further values of one part and hands it back only on OK. Execute fills the
 * list widget from the caller's array, the button handlers work on the entries while the dialog
 * runs, and the accepted entries are read back, sorted and moved into the array. Each item holds
 * its exact double under Qt::UserRole; its text is for display. Typed values pass through
 * ReadTyped, standard ones come from the value dialog. The handlers rely on the part type, name
 * and value that Execute stores before it shows the dialog.
 */
#include "ui/varvaldlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "env/safeformat.h"
#include "env/translate.h"
#include "env/unittext.h"
#include "ui/inputstring.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"
#include "ui/translatewindow.h"
#include "ui/valuedlg.h"
#include "ui/valuefield.h"

namespace tlm {

namespace {

// The least size, before scaling for the monitor; the constructor takes the layout's own hint
// where that is larger.
constexpr int kDesignWidth = 326;
constexpr int kDesignHeight = 191;

// A picture button with its hint; its key works anywhere in the dialog and the hint names it.
QToolButton* NewToolButton(QWidget* parent, const char* name, TButtonPicture picture,
                           const char* hint, const QKeySequence& key) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(ButtonPicture(picture));
  b->setIconSize(QSize(16, 16));
  b->setToolTip(hint);
  b->setShortcut(key);
  return b;
}

}  // namespace

TVarValueDialog::TVarValueDialog(TValueDialog* valueDialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      FValueDialog(valueDialog) {
  setObjectName("VarValueDialog");
  // Execute looks these up by TPartType, so their order must follow that enum. An amplifier has no
  // entry and is turned away before the lookup.
  LPartNames = {Tr("Resistor"), Tr("Inductor"), Tr("Capacitor")};

  gbPart = new QGroupBox("Component", this);
  laName = new QLabel("Name:", gbPart);
  edName = new QLineEdit(gbPart);
  edName->setObjectName("edName");
  edName->setReadOnly(true);
  // A click still gives focus, so the text can be selected and copied, but Tab passes the field
  // by.
  edName->setFocusPolicy(Qt::ClickFocus);
  laValue = new QLabel("Fixed value:", gbPart);
  edValue = new QLineEdit(gbPart);
  edValue->setObjectName("edValue");
  edValue->setReadOnly(true);
  edValue->setFocusPolicy(Qt::ClickFocus);
  lbUnits = new QLabel(gbPart);
  lbUnits->setProperty("noTranslate", true);
  auto* partLayout = new QGridLayout(gbPart);
  partLayout->addWidget(laName, 0, 0);
  partLayout->addWidget(edName, 1, 0);
  partLayout->addWidget(laValue, 2, 0);
  partLayout->addWidget(edValue, 3, 0);
  partLayout->addWidget(lbUnits, 3, 1);
  partLayout->setRowStretch(4, 1);

  gbValues = new QGroupBox("&Other values", this);
  lbValues = new QListWidget(gbValues);
  lbValues->setObjectName("lbValues");
  lbValues->setProperty("noTranslate", true);
  lbValues->setSelectionMode(QAbstractItemView::SingleSelection);
  laAllUnits = new QLabel(gbValues);
  laAllUnits->setProperty("noTranslate", true);
  btnAdd = NewToolButton(gbValues, "btnAdd", bpAdd, "Add custom value", Qt::Key_Insert);
  btnEdit = NewToolButton(gbValues, "btnEdit", bpEdit, "Replace selected value", Qt::Key_F2);
  btnDelete =
      NewToolButton(gbValues, "btnDelete", bpDelete, "Delete selected value", Qt::Key_Delete);
  btnAddValue = NewToolButton(gbValues, "btnAddValue", bpAddStandard, "Add standard value",
                              Qt::CTRL | Qt::Key_Insert);
  btnEditValue = NewToolButton(gbValues, "btnEditValue", bpUseStandard, "Use standard value",
                               Qt::CTRL | Qt::Key_F2);
  btnDelAll = NewToolButton(gbValues, "btnDelAll", bpDeleteAll, "Delete all values",
                            Qt::CTRL | Qt::Key_Delete);
  auto* valuesLayout = new QGridLayout(gbValues);
  // The list spans the three button rows: the first button column works on typed values and single
  // deletion, the second on standard values and deleting all.
  valuesLayout->addWidget(lbValues, 0, 0, 3, 1);
  valuesLayout->addWidget(btnAdd, 0, 1);
  valuesLayout->addWidget(btnEdit, 1, 1);
  valuesLayout->addWidget(btnDelete, 2, 1);
  valuesLayout->addWidget(btnAddValue, 0, 2);
  valuesLayout->addWidget(btnEditValue, 1, 2);
  valuesLayout->addWidget(btnDelAll, 2, 2);
  valuesLayout->addWidget(laAllUnits, 3, 0, 1, 3);
  valuesLayout->setColumnStretch(0, 1);

  QHBoxLayout* buttons = OkCancelRow(this, OKBtn, CancelBtn);

  auto* grid = new QGridLayout(this);
  grid->addWidget(gbPart, 0, 0);
  grid->addWidget(gbValues, 0, 1);
  grid->addLayout(buttons, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  connect(btnAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
  connect(btnEdit, &QToolButton::clicked, this, [this] { btnEditClick(); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnAddValue, &QToolButton::clicked, this, [this] { btnAddValueClick(); });
  connect(btnEditValue, &QToolButton::clicked, this, [this] { btnEditValueClick(); });
  connect(btnDelAll, &QToolButton::clicked, this, [this] { btnDelAllClick(); });
  connect(lbValues, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // The double click has already selected its row, which btnEditClick then finds.
  connect(lbValues, &QListWidget::itemDoubleClicked, this, [this] { btnEditClick(); });

  gbValues->setFocusProxy(lbValues);
  // Translation comes before the keys are added to the hints and before the size is measured, as
  // translated texts can be wider.
  TranslateWindow(this, "default");
  // The key after the translated hint.
  for (QToolButton* b : {btnAdd, btnEdit, btnDelete, btnAddValue, btnEditValue, btnDelAll})
    b->setToolTip(b->toolTip() + " (" + b->shortcut().toString(QKeySequence::NativeText) + ")");
  // A sample line for the size hint below; Execute puts in the unit of the actual part.
  laAllUnits->setText(Q(Tr("All values in ") + "Ohm"));
  const QSize hint = sizeHint();
  setFixedSize(std::max(hint.width(), ScaleForMonitor(kDesignWidth, this)),
               std::max(hint.height(), ScaleForMonitor(kDesignHeight, this)));
  SetFormPosition(this, MainFormCenterPos, false);
}

// The current row can be unselected, as after Ctrl+click on it, so both are checked. With no
// current row the test stops before item() is used.
int TVarValueDialog::SelectedRow() const {
  const int row = lbValues->currentRow();
  return row >= 0 && lbValues->item(row)->isSelected() ? row : -1;
}

// The button for using a standard value is not switched here, as without a selection it adds a
// value instead. The entry count matters too, so handlers that change the list call this
// themselves.
void TVarValueDialog::UpdateButtons() {
  const bool selected = SelectedRow() >= 0;
  btnEdit->setEnabled(selected);
  btnDelete->setEnabled(selected);
  btnDelAll->setEnabled(lbValues->count() > 0);
}

double TVarValueDialog::EntryValue(int row) const {
  return lbValues->item(row)->data(Qt::UserRole).toDouble();
}

void TVarValueDialog::AppendValue(double value) {
  // Giving the list as parent appends the item and makes the list its owner.
  auto* item = new QListWidgetItem(Q(PartValueText(value)), lbValues);
  item->setData(Qt::UserRole, value);
  lbValues->setCurrentItem(item);
  UpdateButtons();
}

// The entry keeps its row and selection even if the new value is out of order; sorting waits until
// Execute accepts the list.
void TVarValueDialog::ReplaceValue(int row, double value) {
  QListWidgetItem* item = lbValues->item(row);
  item->setText(Q(PartValueText(value)));
  item->setData(Qt::UserRole, value);
}

bool TVarValueDialog::ReadTyped(const std::string& text, double& value) const {
  // The empty TShownValue means there is no earlier number to return to: the text itself is read.
  const std::string refusal = ReadPartValue(FName, PartValueKind(PartType), {}, text, value);
  if (refusal.empty()) return true;
  ErrorDialog(refusal);
  return false;
}

bool TVarValueDialog::Execute(const TPart& APart, TVarArr& AValues) {
  // Types after ptC have no value list; the caller's array stays untouched.
  if (APart.Typ > ptC) return false;
  PartType = APart.Typ;
  FName = PartName(APart);
  FPartValue = APart.Value;
  const std::string unit = PartUnits[PartType];
  edName->setText(Q(FName));
  edValue->setText(Q(PartValueText(APart.Value)));
  lbUnits->setText(Q(unit));
  setWindowTitle(Q(Tr("Variable values") + " - " + LPartNames[PartType]));
  laAllUnits->setText(Q(Tr("All values in ") + unit));
  {
    // Signals are held back while the list is refilled; one UpdateButtons call afterwards covers
    // all of it.
    const QSignalBlocker block(lbValues);
    lbValues->clear();
    for (double v : AValues) {
      auto* item = new QListWidgetItem(Q(PartValueText(v)), lbValues);
      item->setData(Qt::UserRole, v);
    }
    // The dialog opens without a selection, so Edit and Delete start disabled.
    lbValues->setCurrentRow(-1);
  }
  UpdateButtons();
  lbValues->setFocus();

  // Cancel leaves here, before AValues is written.
  if (exec() != QDialog::Accepted) return false;
  TVarArr values;
  for (int row = 0; row < lbValues->count(); ++row) values.push_back(EntryValue(row));
  // Entries of 47, 10 and 22 come back as 10, 22, 47. Equal values are all kept.
  std::stable_sort(values.begin(), values.end());
  AValues = std::move(values);
  return true;
}

void TVarValueDialog::btnAddClick() {
  std::string text;
  if (!InputText(MainFormCenterPos, SafeFormat(Tr("Add value for %s"), {FName}), FName, text))
    return;
  double value = 0;
  if (ReadTyped(text, value)) AppendValue(value);
}

void TVarValueDialog::btnEditClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  // An unchanged text leaves the entry alone: reading the displayed text back could replace the
  // exact double by a rounded one.
  const std::string shown = lbValues->item(row)->text().toStdString();
  std::string text = shown;
  if (!InputText(MainFormCenterPos, SafeFormat(Tr("Edit value for %s"), {FName}), FName,
                 PartUnits[PartType], text) ||
      text == shown)
    return;
  double value = 0;
  if (ReadTyped(text, value)) ReplaceValue(row, value);
}

void TVarValueDialog::btnDeleteClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete lbValues->takeItem(row);
  // The selection moves to the entry that took the deleted one's place, or to the new last one:
  // after deleting row 2 of three entries, min(2, 1) selects row 1.
  if (lbValues->count() > 0) lbValues->setCurrentRow(std::min(row, lbValues->count() - 1));
  UpdateButtons();
}

void TVarValueDialog::btnAddValueClick() {
  if (!FValueDialog) return;
  // A value near the component's own is the likely next one.
  double value = FPartValue > 0 ? FPartValue : PartDefaults[PartType];
  // value goes in as the start value and comes out as the choice; it is used only when the dialog
  // returns true.
  if (FValueDialog->Execute(SafeFormat(Tr("Add standard value for %s"), {FName}), PartType, value))
    AppendValue(value);
}

void TVarValueDialog::btnEditValueClick() {
  const int row = SelectedRow();
  // With nothing to replace, the choice is added as a new entry.
  if (row < 0) {
    btnAddValueClick();
    return;
  }
  if (!FValueDialog) return;
  double value = EntryValue(row);
  if (FValueDialog->Execute(SafeFormat(Tr("Select standard value for %s"), {FName}), PartType,
                            value))
    ReplaceValue(row, value);
}

void TVarValueDialog::btnDelAllClick() {
  lbValues->clear();
  UpdateButtons();
}

void TVarValueDialog::done(int result) {
  // The limit is checked only on OK, so Cancel still closes an overlong list. Returning without
  // QDialog::done keeps the dialog open with its entries, and exactly MaxVarValues entries pass.
  if (result == QDialog::Accepted && lbValues->count() > MaxVarValues) {
    ErrorDialog(Tr("At most 19 variable values are possible."));
    lbValues->setFocus();
    return;
  }
  QDialog::done(result);
}

}  // namespace tlm
