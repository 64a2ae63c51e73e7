/*
 * Moves values between the window's controls and the circuit document by walking one list of rows,
 * each holding a control and the functions that show and read it. The Add methods fill the list,
 * the Show methods go from data to controls, and Commit and ReadAll go back through Take. A line
 * edit's modified mark tells typed text from shown text: showing a value clears it, and Commit
 * reads only the fields that carry it. The locks are a second list, applied after the rows because
 * they depend on the boxes' state.
 */
#include "ui/field_table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "env/unittext.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// The field's own undo steps end where its text went into the document, so that Ctrl+Z in
// it then reaches the document.
void TakenOver(QLineEdit* field) {
  // Setting the same text again clears the undo history and the modified mark, so the next Commit
  // passes the field over. It also moves the cursor to the end, so the position is put back.
  const int cursor = field->cursorPosition();
  field->setText(field->text());
  field->setCursorPosition(cursor);
}

// What a limit's field takes: the amplitude in dB on a dB axis, else as a ratio.
TValueKind LimitKind(TScaleField which, const TScales& scales) {
  // Limits are numbered from 1 in pairs, one pair for each axis: 1 and 2 give 0 (frequency), 3 and
  // 4 give 1 (amplitude), 5 and 6 give 2 (degrees), and higher ones are plain ratios.
  switch ((which - 1) / 2) {
    case 0:
      return vkFrequency;
    case 1:
      return scales.ScAmpl.Mode == scdB ? vkDecibel : vkRatio;
    case 2:
      return vkDegree;
    default:
      return vkRatio;
  }
}

std::string LimitTip(TScaleField which) {
  const std::string name = ScaleFieldName(which);
  const std::string largest = FloatToNormStr(LargestLimit, 0);
  const std::string smallest = FloatToNormStr(SmallestLogLimit, 0);
  switch ((which - 1) / 2) {
    case 0:
      // The tip is set once, in AddLimit, and so cannot depend on the axis's present mode; the
      // amplitude text below therefore describes both dB and ratio.
      return FormatText(
          Tr("%1: from 0 Hz up to %2 Hz; on a logarithmic axis from %3 Hz, at most "
             "%4 decades. Such as %5."),
          {name, largest, smallest, std::to_string(MostDecades), ValueExamples(vkFrequency)});
    case 1:
      return FormatText(
          Tr("%1: from -%2 to %2, in dB on a dB axis, else as a ratio (from %3 on a "
             "logarithmic axis); the upper limit above the lower. Such as %4 or %5."),
          {name, largest, smallest, ValueExamples(vkDecibel), ValueExamples(vkRatio)});
    case 2:
      return FormatText(Tr("%1: from -%2° to %2°, the upper limit above the lower. Such "
                           "as %3."),
                        {name, largest, ValueExamples(vkDegree)});
    default:
      return FormatText(Tr("%1: from -%2 to %2, the upper limit above the lower. Such as %3."),
                        {name, largest, ValueExamples(vkRatio)});
  }
}

}  // namespace

TFieldTable::TFieldTable(TCircuitDocument& document, QObject* parent)
    : QObject(parent), FDocument(document) {}

// The table keeps bare pointers to the controls, so they must live as long as the rows are used.
// Rows of one group must be added one after another, as Commit finds a group's end by the first
// differing name.
void TFieldTable::AddText(const std::string& group, QLineEdit* field, TShowText show,
                          TReadText read, TRefuse refuse) {
  TRow row;
  row.Group = group;
  row.Field = field;
  row.Show = std::move(show);
  row.Read = std::move(read);
  row.Refuse = std::move(refuse);
  FRows.push_back(std::move(row));
  FFields.push_back(field);
}

void TFieldTable::AddLimit(const std::string& group, QLineEdit* field, TScaleField which,
                           QCheckBox* autoBox) {
  AddText(
      group, field,
      [which](const TCircuitData& d) { return FloatToPrefixStr(FieldLimit(d.Scales, which), 4); },
      [which](const std::string& text, TCircuitData& d) {
        // An empty field is no limit the user meant; an automatic axis sets its own (the
        // frequency axis never does).
        if (QString::fromStdString(text).trimmed().isEmpty())
          return which > sfFreqTo && FieldScale(d.Scales, which).Auto;
        double value = 0;
        // The unit comes from the data being filled, not from the document: a row taken earlier in
        // the same pass that changes the amplitude mode already decides how this text is read.
        if (!ReadValueText(text, LimitKind(which, d.Scales), value)) return false;
        FieldLimit(d.Scales, which) = value;
        return true;
      },
      [which](const std::string& text, const TCircuitData& d) {
        const TValueKind kind = LimitKind(which, d.Scales);
        if (QString::fromStdString(text).trimmed().isEmpty())
          return FormatText(Tr("%1: type a value, such as %2."),
                            {ScaleFieldName(which), ValueExamples(kind)});
        return ValueRefusalText(ScaleFieldName(which), kind);
      });
  // AddText has just appended the row, so back() is this one. Limit marks it for ShowAxes and
  // LimitField, AutoBox for ShowAutoLimits.
  FRows.back().Limit = which;
  FRows.back().AutoBox = autoBox;
  field->setToolTip(Q(LimitTip(which)));
}

void TFieldTable::AddButton(const std::string& group, QAbstractButton* button, TIs is, TTake take) {
  TRow row;
  row.Group = group;
  row.Button = button;
  row.Is = std::move(is);
  row.Take = std::move(take);
  FRows.push_back(std::move(row));
}

// The member pointer selects the axis, so one pair of functions serves each of them.
void TFieldTable::AddAutoBox(const std::string& group, QCheckBox* box, TScale TScales::*axis,
                             QLineEdit* from, QLineEdit* to) {
  AddButton(
      group, box, [axis](const TCircuitData& d) { return (d.Scales.*axis).Auto; },
      [axis](bool checked, TCircuitData& d) { (d.Scales.*axis).Auto = checked; });
  // Only recorded here; the fields are enabled or disabled when LockAutoFields next runs for this
  // box.
  FLocks.push_back(TLock{box, from, to});
}

void TFieldTable::Show(const TRow& row, const TCircuitData& data) const {
  if (row.Field) {
    // setText clears the modified mark, so a shown value is not mistaken for typing. The cursor
    // goes to the start so that a long text shows its beginning.
    row.Field->setText(Q(row.Show(data)));
    row.Field->setCursorPosition(0);
  } else {
    row.Button->setChecked(row.Is(data));
  }
}

bool TFieldTable::Take(const TRow& row, TCircuitData& data) {
  if (row.Button) {
    const bool checked = row.Button->isChecked();
    // A radio button that is off writes nothing, or it could undo the choice of the selected one.
    // A check box must write its off state too, since no other control does it.
    if (checked || qobject_cast<const QCheckBox*>(row.Button)) row.Take(checked, data);
    return true;
  }
  // A text that cannot be read leaves nothing of itself behind.
  TCircuitData read = data;
  if (!row.Read(row.Field->text().toStdString(), read)) return false;
  data = std::move(read);
  return true;
}

void TFieldTable::LockAutoFields(const QCheckBox* box) {
  for (const TLock& lock : FLocks) {
    if (lock.Box != box) continue;
    lock.From->setEnabled(!box->isChecked());
    lock.To->setEnabled(!box->isChecked());
  }
}

void TFieldTable::ShowAll() {
  const TCircuitData& data = FDocument.Data();
  for (const TRow& row : FRows) Show(row, data);
  // After the rows, because the lock reads isChecked() and the boxes must show the data by then.
  for (const TLock& lock : FLocks) LockAutoFields(lock.Box);
}

void TFieldTable::ShowAxes() {
  const TCircuitData& data = FDocument.Data();
  // Passes over text fields that hold no limit, so what was typed there stays.
  for (const TRow& row : FRows)
    if (!row.Field || row.Limit != sfNone) Show(row, data);
  for (const TLock& lock : FLocks) LockAutoFields(lock.Box);
}

void TFieldTable::ShowUntyped(const std::vector<QLineEdit*>& fields) {
  for (const TRow& row : FRows)
    if (row.Field && !row.Field->isModified() &&
        std::find(fields.begin(), fields.end(), row.Field) != fields.end())
      Show(row, FDocument.Data());
}

void TFieldTable::ShowAutoLimits() {
  for (const TRow& row : FRows)
    if (row.AutoBox && row.AutoBox->isChecked()) Show(row, FDocument.Data());
}

void TFieldTable::ShowDifferences(const TCircuitData& was, bool buttonsOnly) {
  const TCircuitData& now = FDocument.Data();
  for (const TRow& row : FRows) {
    if (row.Field && buttonsOnly) continue;
    // Fields are compared by their shown text, so a change too small to be seen leaves the field
    // and its typed text alone.
    const bool differs = row.Field ? row.Show(now) != row.Show(was) : row.Is(now) != row.Is(was);
    if (differs) Show(row, now);
  }
  for (const TLock& lock : FLocks) LockAutoFields(lock.Box);
}

void TFieldTable::ShowChanged(const TCircuitData& was) { ShowDifferences(was, false); }

void TFieldTable::ShowChangedButtons(const TCircuitData& was) { ShowDifferences(was, true); }

void TFieldTable::Commit() {
  // Each round handles one group. With the groups A, A, B the first round takes rows 0 and 1 and
  // the second row 2; the first row matches its own group, so the loop moves on.
  for (std::size_t first = 0; first < FRows.size();) {
    const std::string& group = FRows[first].Group;
    // Copied anew for each group, so that it contains what the previous group's Replace put into
    // the document.
    TCircuitData data = FDocument.Data();
    std::vector<QLineEdit*> taken;
    std::size_t end = first;
    for (; end < FRows.size() && FRows[end].Group == group; ++end) {
      const TRow& row = FRows[end];
      // Unmodified text is not read back, as the shown form may carry fewer digits than the stored
      // value. Buttons have no such mark and are taken each time.
      if (row.Field && !row.Field->isModified()) continue;
      if (Take(row, data) && row.Field) taken.push_back(row.Field);
    }
    // Without a difference no change is made, so calling Commit again adds no empty steps.
    if (!SameCircuitData(data, FDocument.Data())) FDocument.Replace(group, chView, data);
    // Only fields that were read lose their mark; a refused one keeps it and is tried again at the
    // next Commit.
    for (QLineEdit* field : taken) TakenOver(field);
    first = end;
  }
}

std::string TFieldTable::RefusalText(const QWidget* field) const {
  for (const TRow& row : FRows)
    if (row.Field == field && row.Refuse)
      return row.Refuse(row.Field->text().toStdString(), FDocument.Data());
  return Tr("Error in value specification!");
}

QLineEdit* TFieldTable::LimitField(TScaleField which) const {
  // Rows without a limit carry sfNone too, so the search would return the first of them.
  if (which == sfNone) return nullptr;
  for (const TRow& row : FRows)
    if (row.Limit == which) return row.Field;
  return nullptr;
}

QWidget* TFieldTable::ReadAll() {
  QWidget* bad = nullptr;
  FDocument.Change(Tr("Read fields"), chControls, [&](TCircuitData& data) {
    for (const TRow& row : FRows) {
      if (Take(row, data)) continue;
      // Only a text row gets here, since Take returns true for buttons.
      bad = row.Field;
      break;
    }
    // True also after a refusal: the rows before the bad one have already written their values
    // into the data.
    return true;
  });
  return bad;
}

}  // namespace tlm
