/*
 * Fills the component list from the document and turns commands on the selected row into named
 * changes of the circuit. Each row carries its component's place in the circuit, counted from 1
 * with 0 for none, and the selection, the buttons and the commands all work with that place. A
 * command lets the dialog service edit a copy or ask its question, and only then goes through
 * FDocument.Change. Afterwards Show builds the rows anew, so that places and texts match the
 * circuit again. The sensitivity column is kept apart from the rows and written back after each
 * rebuild.
 */
#include "ui/parts_controller.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/partdlg.h"
#include "ui/qtext.h"
#include "ui/tolerancedlg.h"

namespace tlm {

namespace {

std::string ValueText(double value) { return FloatToPrefixStr(value, 4); }

// " ±1 %" for a component with a tolerance of its own; nothing when it has its kind's.
std::string OwnToleranceText(const TPart& part) {
  // Negated so that a NaN counts as no own tolerance as well; 0 is a tolerance of its own and is
  // shown.
  if (!(part.Tolerance >= 0)) return {};
  return " " + SafeFormat(Tr("±%s %%"), {TolerancePercentText(part.Tolerance).toStdString()});
}

// The value column of R, L and C: the value with its own tolerance, then the variable values
// in brackets (the tolerance belongs to the fixed value).
std::string PartValueText(const TCircuit& c, int place) {
  std::string text = ValueText(c.Parts[place].Value) + OwnToleranceText(c.Parts[place]);
  if (place != c.VarNdx || c.VarValues.empty()) return text;
  // With "," as decimal separator the values are told apart by "; ".
  const char* joint = DecimalSeparator() == ',' ? "; " : ",";
  text += " (";
  for (std::size_t i = 0; i < c.VarValues.size(); ++i) {
    if (i > 0) text += joint;
    text += ValueText(c.VarValues[i]);
  }
  return text + ")";
}

// An amplifier's value column: its gain with its own tolerance, then its note.
std::string AmplifierText(const TPart& part) {
  std::string text = ValueText(part.Value) + OwnToleranceText(part);
  if (!part.Desc.empty()) text += ", " + part.Desc;
  return text;
}

}  // namespace

TPartsController::TPartsController(TCircuitDocument& document, const TPartsControls& controls,
                                   QObject* parent)
    : QObject(parent), FDocument(document), FControls(controls) {}

// The place comes from the row's data, not its index, because rows are grouped by kind: with a
// ptOP at place 1 and a ptR at place 2, the first row gives 2.
int TPartsController::Selected() const {
  const QList<QTreeWidgetItem*> selected = FControls.List->selectedItems();
  if (selected.isEmpty()) return 0;
  return selected.front()->data(0, Qt::UserRole).toInt();
}

void TPartsController::Show(int place) {
  const TCircuit& c = FDocument.Data().Circuit;
  QTreeWidget* list = FControls.List;
  // Name and row number must be read before clear(), which deletes the items.
  QTreeWidgetItem* was = list->currentItem();
  const QString wasName = was && was->isSelected() ? was->text(0) : QString();
  const int wasRow = was ? list->indexOfTopLevelItem(was) : 0;
  list->setUpdatesEnabled(false);
  list->clear();
  QTreeWidgetItem* select = nullptr;
  QTreeWidgetItem* sameName = nullptr;
  // One pass over the circuit for each kind gives the grouping and keeps the circuit's order
  // within a kind.
  for (int typ = ptR; typ <= ptOP; ++typ) {
    for (int i = 1; i <= c.PartCount && i <= MaxParts; ++i) {
      const TPart& part = c.Parts[i];
      if (part.Typ != typ) continue;
      QStringList columns{Q(PartName(part))};
      if (part.Typ == ptOP) {
        columns << Q(AmplifierText(part))
                << Q(std::to_string(part.KnP) + " | " + std::to_string(part.KnN) + " -> " +
                     std::to_string(part.KnO));
      } else {
        columns << Q(PartValueText(c, i))
                << Q(std::to_string(part.KnP) + " - " + std::to_string(part.KnN));
      }
      auto* row = new QTreeWidgetItem(list, columns);
      row->setToolTip(1, columns[1]);
      row->setData(0, Qt::UserRole, i);
      if (i == place) select = row;
      if (!wasName.isEmpty() && columns[0] == wasName) sameName = row;
    }
  }
  // The new rows have no sensitivity cells yet; they are filled while updates are still off.
  FillSensitivity();
  list->setUpdatesEnabled(true);
  const int count = list->topLevelItemCount();
  if (!select) select = sameName;
  // After the last of five rows is deleted, wasRow is 4 and count is 4, so row 3 is taken. The
  // count is tested first because std::clamp needs an upper bound not below the lower one.
  if (!select && count > 0) select = list->topLevelItem(std::clamp(wasRow, 0, count - 1));
  if (select) list->setCurrentItem(select);
  // Called directly, since an empty list gets no current item and its buttons must still be
  // disabled.
  UpdateButtons();
}

void TPartsController::ShowSensitivity(const TSensitivityColumn& column) {
  if (column == FSensitivity) return;
  FSensitivity = column;
  FillSensitivity();
}

void TPartsController::FillSensitivity() {
  // Columns 0 to 2 hold name, value and nodes.
  constexpr int kColumn = 3;
  QTreeWidget* list = FControls.List;
  const bool shown = !FSensitivity.Header.empty();
  if (list->columnCount() <= kColumn) list->setColumnCount(kColumn + 1);
  list->headerItem()->setText(kColumn, Q(FSensitivity.Header));
  list->headerItem()->setToolTip(kColumn, Q(FSensitivity.HeaderTip));
  // Without a header the column is only hidden, so a later one can use it again.
  list->setColumnHidden(kColumn, !shown);
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const int place = row->data(0, Qt::UserRole).toInt();
    // Looked up by place, not by row. A component without an entry gets an empty text, which also
    // wipes what an earlier column left there.
    const auto cell = FSensitivity.Cells.find(place);
    const auto tip = FSensitivity.Tips.find(place);
    row->setText(kColumn, cell != FSensitivity.Cells.end() ? Q(cell->second) : QString());
    row->setToolTip(kColumn, tip != FSensitivity.Tips.end() ? Q(tip->second) : QString());
    row->setTextAlignment(kColumn, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (shown) list->resizeColumnToContents(kColumn);
}

void TPartsController::UpdateButtons() {
  const int place = Selected();
  const bool variable = CanBeVariable(FDocument.Data().Circuit, place);
  FControls.Variable->setEnabled(variable);
  FControls.Edit->setEnabled(place > 0);
  FControls.Delete->setEnabled(place > 0);
  // The menu items may be null and are skipped then; the three buttons are used without a test and
  // must be set.
  for (auto [item, on] :
       {std::pair{FControls.EditItem, place > 0}, std::pair{FControls.DeleteItem, place > 0},
        std::pair{FControls.VariableItem, variable}})
    if (item) item->setEnabled(on);
}

void TPartsController::ShowRow(int place) {
  QTreeWidget* list = FControls.List;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (row->data(0, Qt::UserRole).toInt() != place) continue;
    // The whole list anew would move the selection to the first row.
    const TPart& part = FDocument.Data().Circuit.Parts[place];
    const QString text =
        Q(part.Typ == ptOP ? AmplifierText(part) : PartValueText(FDocument.Data().Circuit, place));
    row->setText(1, text);
    row->setToolTip(1, text);
    return;
  }
}

bool TPartsController::New() {
  // Tested before the dialog opens, so that nobody fills it in for a component that cannot be
  // added.
  if (!CanAddPart(FDocument.Data().Circuit)) {
    Dialogs().Error(kAppTitle, MaxPartsText());
    return false;
  }
  const TCircuit& circuit = FDocument.Data().Circuit;
  TPart part = NewPartFor(circuit);
  if (!Dialogs().EditNewPart(part, NextPartNumbers(circuit))) return false;
  TPart named = part;
  // The kind may have changed in the dialog, so the number is asked for the final kind. It serves
  // only the name of the change; AddPart gets the part as the dialog left it.
  named.Nr = NextPartNr(FDocument.Data().Circuit, part.Typ);
  FDocument.Change(Tr("New") + " " + PartName(named), chCircuit,
                   [&](TCircuitData& d) { return AddPart(d.Circuit, part); });
  Show(FDocument.Data().Circuit.PartCount);
  return true;
}

bool TPartsController::Edit() {
  const int place = Selected();
  if (place <= 0) return false;
  const TPart old = FDocument.Data().Circuit.Parts[place];
  TPart part = old;
  if (!Dialogs().EditPart(part)) return false;
  const bool stored =
      FDocument.Change(Tr("Edit") + " " + PartName(old), chCircuit, [&](TCircuitData& d) {
        // The question is passed in as a callback, so it is ApplyPartEdit that decides whether it
        // is asked.
        return ApplyPartEdit(d.Circuit, place, part, [](const TPart& was) {
          return Dialogs().Confirm(
              kAppTitle,
              SafeFormat(Tr("%s is variable. Its variable values do not fit another kind of "
                            "component and will be removed. Continue?"),
                         {PartName(was)}));
        });
      });
  if (stored) Show(place);
  return stored;
}

bool TPartsController::Variable() {
  const int place = Selected();
  const TCircuit& c = FDocument.Data().Circuit;
  if (!CanBeVariable(c, place)) return false;
  // Copies: the dialog edits values outside the document, and Cancel leaves the circuit as it was.
  const TPart part = c.Parts[place];
  TVarArr values = VarValuesFor(c, place);
  if (!Dialogs().EditVarValues(part, values)) return false;
  const bool stored =
      FDocument.Change(Tr("Variable") + " " + PartName(part), chCircuit,
                       [&](TCircuitData& d) { return SetVarValues(d.Circuit, place, values); });
  if (stored) Show(place);
  return stored;
}

bool TPartsController::Delete() {
  const int place = Selected();
  if (place <= 0) return false;
  // Taken before the change, after which this place no longer holds the component.
  const std::string name = PartName(FDocument.Data().Circuit.Parts[place]);
  if (!Dialogs().Confirm(kAppTitle, SafeFormat(Tr("Remove %s from circuit?"), {name})))
    return false;
  FDocument.Change(Tr("Delete") + " " + name, chCircuit,
                   [place](TCircuitData& d) { return DeletePart(d.Circuit, place); });
  Show();
  return true;
}

}  // namespace tlm
