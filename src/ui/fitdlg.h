#pragma once
// The dialog "Values for a target": the components to vary ticked in a list, the targets
// ticked among the measured quantities with their values, output, series and range; the
// best combinations in a table that follows the search, Esc to stop it, and a double click
// (or Apply) to take a combination into the circuit. The search and its state belong to the
// controller; the dialog reads the form and shows what the controller has.
#include <QDialog>
#include <string>
#include <vector>

#include "ui/fit_controller.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tlm {

class TFitDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFitDialog(TFitController& fit, QWidget* parent = nullptr);

  QListWidget* lvParts;
  QTableWidget* tbTargets;  // a row per measured quantity: name (ticked), present, target
  QComboBox* cbOutput;
  QComboBox* cbSeries;
  QLineEdit* edRange;
  QLabel* laCount;
  QTableWidget* tbResults;
  QProgressBar* pbSearch;
  QLabel* laStatus;
  QPushButton* btnSearch;
  QPushButton* btnApply;
  QPushButton* btnClose;

  // The columns of tbTargets.
  enum { tcQuantity, tcPresent, tcTarget };

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  // The form as the controller remembers it.
  void ShowForm(const TFitForm& form);
  // The component list's values and the present column from the controller's base.
  void ShowBase();
  // The form's fields; false with the message given and the focus on the field refused.
  bool ReadForm(TFitForm& form);
  // The same without a word: the field refused and why.
  struct TRefusal {
    QWidget* Field = nullptr;
    int Row = -1;  // of the targets
    std::string Message;
  };
  bool ReadQuietly(TFitForm& form, TRefusal& refusal) const;
  // The ticked components' names, in the order of the list.
  std::vector<std::string> TickedParts() const;
  // The range field as read; false when it does not read as at least one decade.
  bool ReadRange(double& decades) const;
  void UpdateCount();
  void SearchClick();
  void ApplyClick();
  void ShowResults();
  void ShowOutcome();
  void UpdateButtons();

  TFitController& FFit;
  bool FShowing = false;  // the fields are being filled, not typed into
};

// A quantity's value in its unit as the dialog shows it: "1.592 kHz", "-3.0103 dB", "0.70711".
std::string FitQuantityText(double value, TQuantityUnit unit);

}  // namespace tlm
