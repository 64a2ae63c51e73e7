#pragma once
// Small helpers the component dialogs share: value fields that apply the typing helps as
// the user types, the pictures of their tool buttons, and the spin box of node and number
// fields with its edit line reachable.
#include <QIcon>
#include <QSpinBox>

class QDialog;
class QHBoxLayout;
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

}  // namespace tlm
