#pragma once
// The standard values dialog: a component value picked from a series of preferred numbers
// with a decade factor and a unit prefix, or typed. One instance lives as long as the
// program, so the series chosen last for each kind is kept between uses.
#include <QDialog>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/stdvalues.h"
#include "env/unittext.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tlm {

class TValueDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TValueDialog(QWidget* parent = nullptr);

  // Shows the dialog for a kind with a start value; on OK `Value` gets the field's value and
  // the result is true. An empty caption keeps the title.
  bool Execute(const std::string& ACaption, TPartType Typ, double& Value);

  // The series chosen last per kind, indexed by TPartType.
  std::array<TSeries, 4> SelSeries{csE12, csE6, csE6, csE6};
  TPartType FTyp = ptR;
  // The factor index the list was last filled with.
  int LastFactor = 0;

  QLabel* laSeries;
  QListWidget* lbSeries;
  QGroupBox* rgPrefix;
  QGroupBox* rgSeries;
  QGroupBox* rgFactor;
  QLabel* laValue;
  QLineEdit* edValue;
  QLabel* lbUnits;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  // The buttons of the kind's prefixes, rebuilt by each Execute.
  std::vector<QRadioButton*> PrefixButtons;
  std::array<QRadioButton*, kSeriesCount> SeriesButtons{};
  std::array<QRadioButton*, 4> FactorButtons{};

  void lbSeriesClick();
  void rgSeriesClick();

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetPrefixButtons(TPartType Typ);
  void ApplyStartValue(double x);
  // Fills the list for the kind's series and the selected factor and selects `index`
  // (-1: none).
  void FillList(int index);
  // New texts for the selected factor; the selection stays.
  void RefreshList();
  void ChangeSelection();
  void LayoutList();
  int SelectedIndex() const;
  int SelectedFactor() const;
  int SelectedPrefix() const;
  std::string SelectedLetter() const;

  QButtonGroup* FPrefixGroup;
  QButtonGroup* FSeriesGroup;
  QButtonGroup* FFactorGroup;
  // Set while the field shows the start value itself rather than a series value.
  std::optional<TShownValue> FShown;
};

}  // namespace tlm
