#pragma once
// The one table that binds the window's fields and buttons to the document. Each row names
// its group (the named change it makes: "Nodes", "Amplitude axis", ...), its control and how
// its value is shown from the data and read back into it. Showing everything, showing the
// automatic axes' limits, showing what an undo step changed, reading every control for Show
// and taking over what the user changed all go over these rows.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "analysis/scale_check.h"
#include "persistence/circuit_document.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QWidget;

namespace tlm {

class TFieldTable : public QObject {
  Q_OBJECT
 public:
  explicit TFieldTable(TCircuitDocument& document, QObject* parent = nullptr);

  // The rows, in the order in which ReadAll takes them; the rows of a group follow each other.

  // A text field with a modified mark of its own: `show` gives its text, `read` takes a text
  // back (false: it cannot be read; the data is then left as it was), `refuse` says why a text
  // cannot be read, naming the field (without it: "Error in value specification!").
  using TShowText = std::function<std::string(const TCircuitData&)>;
  using TReadText = std::function<bool(const std::string&, TCircuitData&)>;
  using TRefuse = std::function<std::string(const std::string&, const TCircuitData&)>;
  void AddText(const std::string& group, QLineEdit* field, TShowText show, TReadText read,
               TRefuse refuse = {});
  // The field of an axis's limit, in the units of the axis with the unit prefixes (and the
  // unit after the number, "20 dB"), with a tooltip of its range; while `autoBox` is ticked it
  // shows what a calculation set. An axis without a box (the frequency axis) passes nullptr.
  // An empty field is refused unless its axis is automatic.
  void AddLimit(const std::string& group, QLineEdit* field, TScaleField which, QCheckBox* autoBox);
  // A check box or radio button: ticked when `is` holds; `take` gives the data its state (a
  // radio button is taken only when it is the one selected).
  using TIs = std::function<bool(const TCircuitData&)>;
  using TTake = std::function<void(bool checked, TCircuitData&)>;
  void AddButton(const std::string& group, QAbstractButton* button, TIs is, TTake take);
  // The box of an axis on automatic scaling, which locks the axis's two fields while ticked.
  void AddAutoBox(const std::string& group, QCheckBox* box, TScale TScales::*axis, QLineEdit* from,
                  QLineEdit* to);

  // Every control shows the data.
  void ShowAll();
  // The axes' fields and every button show the data.
  void ShowAxes();
  // These fields show the data unless they were typed into and not yet taken over.
  void ShowUntyped(const std::vector<QLineEdit*>& fields);
  // The limits that the calculation set, in the fields of the axes whose box is ticked.
  void ShowAutoLimits();
  // The controls whose value is not the one they showed for `was` (an undo step).
  void ShowChanged(const TCircuitData& was);
  // The same for the buttons only (a change made elsewhere than in the fields).
  void ShowChangedButtons(const TCircuitData& was);
  // The two fields of the box's axis, locked while it is ticked.
  void LockAutoFields(const QCheckBox* box);

  // The controls the user changed, into the document: one named change for each group. A
  // typed field that cannot be read stays as typed (Show reports it).
  void Commit();
  // Every control into the data (the change "Read fields", of the controls' own), in the
  // table's order up to the first that cannot be read; that control, or nullptr.
  QWidget* ReadAll();
  // Why the text of `field` cannot be read, naming the field.
  std::string RefusalText(const QWidget* field) const;
  // The field of an axis's limit; nullptr for sfNone.
  QLineEdit* LimitField(TScaleField which) const;

  // The text fields with their own modified marks.
  const std::vector<QLineEdit*>& Fields() const { return FFields; }

 private:
  struct TRow {
    std::string Group;
    QLineEdit* Field = nullptr;
    QAbstractButton* Button = nullptr;
    TShowText Show;
    TReadText Read;
    TIs Is;
    TTake Take;
    TRefuse Refuse;
    TScaleField Limit = sfNone;          // the axis's limit the field holds
    const QCheckBox* AutoBox = nullptr;  // whose ticked box shows each calculation's limit
  };
  struct TLock {
    const QCheckBox* Box;
    QLineEdit* From;
    QLineEdit* To;
  };
  void Show(const TRow& row, const TCircuitData& data) const;
  void ShowDifferences(const TCircuitData& was, bool buttonsOnly);
  // The row's value into `data`; false for a text that cannot be read.
  static bool Take(const TRow& row, TCircuitData& data);

  TCircuitDocument& FDocument;
  std::vector<TRow> FRows;
  std::vector<TLock> FLocks;
  std::vector<QLineEdit*> FFields;
};

}  // namespace tlm
