#pragma once
// Small helpers the component dialogs share: value fields that apply the typing helps as
// the user types, the pictures of their tool buttons, and the spin box of node and number
// fields with its edit line reachable.
#include <QIcon>
#include <QSpinBox>
#include <string>

#include "analysis/circuit.h"
#include "env/unittext.h"

class QButtonGroup;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tlm {

// "u" and the Greek mu become the micro sign while the user types; the cursor stays put.
void InstallTypingHelps(QLineEdit* field);

enum TButtonPicture { bpAdd, bpEdit, bpDelete, bpAddStandard, bpUseStandard, bpDeleteAll };

// The picture of a tool button, drawn at the given size in pixels.
QIcon ButtonPicture(TButtonPicture picture, int size = 16);

// A spin box for digits only; its line edit is the dialog's field of that name.
class TNumberSpin : public QSpinBox {
  Q_OBJECT
 public:
  using QSpinBox::lineEdit;
  using QSpinBox::QSpinBox;
};

// OK (the default button) and Cancel, closing the dialog, at the right of a new row.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

// Gives the spin box the range lo ... hi widened to include value, then the value; no
// signal goes out while it is set.
void SetSpin(QSpinBox* spin, int lo, int hi, int value);

// The radio buttons of an exclusive group as one Tab stop, the checked one: the arrow keys
// then select within the group, as they move the focus only from a checked button.
void MakeOneTabStop(QButtonGroup* group);
// The same again after buttons were added or checked without signals.
void UpdateTabStops(QButtonGroup* group);

// What a component's value field holds: a resistance, inductance, capacitance or gain.
TValueKind PartValueKind(TPartType typ);

// The name of the field a label stands for, as messages name it: "&Value:" gives "Value".
std::string FieldName(const QLabel* label);

// Reads what was typed into a component's value field (`shown`: what the field was given,
// which comes back as its own number while the text is unchanged). Empty, with `value` set,
// when a calculation can take it; else the message that refuses it, naming the field: an
// empty field, a text that does not read, 0 or below for a resistance, an inductance, a gain
// or a frequency, a negative capacitance.
std::string ReadPartValue(const std::string& fieldName, TValueKind kind, const TShownValue& shown,
                          const std::string& text, double& value);

}  // namespace tlm
