#pragma once
// The variable values dialog: the list of further values of one resistor, inductor or
// capacitor, typed or taken from the standard series. Created once and reused.
#include <QDialog>
#include <array>
#include <string>

#include "analysis/circuit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace tlm {

class TValueDialog;

class TVarValueDialog : public QDialog {
  Q_OBJECT

 public:
  // The standard value buttons open valueDialog, which must outlive this dialog.
  explicit TVarValueDialog(TValueDialog* valueDialog, QWidget* parent = nullptr);

  // Edits the values of APart; on OK AValues gets the list in ascending order and the result
  // is true. Never shown for an amplifier (false).
  bool Execute(const TPart& APart, TVarArr& AValues);

  TPartType PartType = ptR;
  // "Resistor", "Inductor", "Capacitor", translated.
  std::array<std::string, 3> LPartNames;

  QGroupBox* gbPart;
  QLabel* laName;
  QLineEdit* edName;
  QLabel* laValue;
  QLineEdit* edValue;
  QLabel* lbUnits;
  QGroupBox* gbValues;
  QListWidget* lbValues;
  QLabel* laAllUnits;
  QToolButton* btnAdd;
  QToolButton* btnEdit;
  QToolButton* btnDelete;
  QToolButton* btnAddValue;
  QToolButton* btnEditValue;
  QToolButton* btnDelAll;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void btnAddClick();
  void btnEditClick();
  void btnDeleteClick();
  void btnAddValueClick();
  void btnEditValueClick();
  void btnDelAllClick();

 protected:
  void done(int result) override;

 private:
  // Each entry keeps its own double beside its text, so values come back unrounded.
  void AppendValue(double value);
  void ReplaceValue(int row, double value);
  double EntryValue(int row) const;
  int SelectedRow() const;
  void UpdateButtons();
  // Reads a value typed into the input dialog; false (after the message that names the
  // component) for a value no calculation can take.
  bool ReadTyped(const std::string& text, double& value) const;

  TValueDialog* FValueDialog;
  std::string FName;
  double FPartValue = 0;
};

}  // namespace tlm
