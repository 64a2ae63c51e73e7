#pragma once
// The component editor: kind, name number, note, value (and an amplifier's corner
// frequency) and the pin nodes of one component. Created once and reused; it works on a
// copy and writes the component back only on OK.
#include <QDialog>
#include <array>
#include <optional>
#include <string>

#include "analysis/circuit.h"
#include "env/unittext.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tlm {

class TNumberSpin;
class TValueDialog;

class TPartDialog : public QDialog {
  Q_OBJECT

 public:
  // The standard value button opens valueDialog, which must outlive this dialog.
  explicit TPartDialog(TValueDialog* valueDialog, QWidget* parent = nullptr);

  // Shows APart; on OK writes the dialog's contents into it and returns true, on Cancel
  // leaves it as it was. For a new component `numbers` gives the number of each kind, which
  // the number field follows when the kind changes.
  bool Execute(TPart& APart, const TPartNumbers* numbers = nullptr);

  QGroupBox* rgTyp;
  std::array<QRadioButton*, 4> rbTyp{};
  QGroupBox* gbName;
  QLineEdit* edTyp;
  TNumberSpin* udNumber;
  QLineEdit* edNumber;
  QGroupBox* gbValues;
  QLabel* lbDesc;
  QLineEdit* edDesc;
  QLabel* lbValue;
  QLineEdit* edValue;
  QLabel* lbUnits;
  QToolButton* btnValue;
  QLabel* lbFreq;
  QLineEdit* edFreq;
  QLabel* lbFreqUn;
  QLabel* lbTol;
  QLineEdit* edTol;  // empty: the tolerance of the component's kind
  QLabel* lbTolUn;
  QGroupBox* gbKnoten;
  QLabel* lbKnP;
  TNumberSpin* udKnP;
  QLineEdit* edKnP;
  QLabel* lbKnN;
  TNumberSpin* udKnN;
  QLineEdit* edKnN;
  QLabel* lbKnO;
  TNumberSpin* udKnO;
  QLineEdit* edKnO;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void rgTypClick();
  void btnValueClick();

 protected:
  void done(int result) override;

 private:
  TPartType SelectedTyp() const;
  // The kind selected in rgTyp: labels, rows and the kind's default value.
  void KindChange();
  // edValue and edFreq show these; their own value comes back while the text is unchanged.
  void ShowValue(const TShownValue& value);
  void ShowFreq(const TShownValue& freq);
  bool ReadValue(double& value) const;
  bool ReadFreq(double& freq) const;
  // Per cent, or -1 for an empty field.
  bool ReadTolerance(double& tolerance) const;

  TValueDialog* FValueDialog;
  QButtonGroup* FTypGroup;
  std::optional<TPartNumbers> FNumbers;
  TShownValue FValue;
  TShownValue FFreq;
};

// The question before an edit drops the variable component's values (Old: the component as
// it was); true for Yes. For ApplyPartEdit.
bool ConfirmDropVarValues(const TPart& Old);

// The question of the Delete command ("Remove R1 from circuit?"); true for Yes.
bool ConfirmRemovePart(const TPart& Part);

// "Max. number of components: 50", translated.
std::string MaxPartsText();

}  // namespace tlm
