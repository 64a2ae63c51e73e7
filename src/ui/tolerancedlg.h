#pragma once
// The tolerances of a circuit: per cent for each kind of component, the method of the band
// (Monte Carlo with its runs, law and seed, or the worst case) and whether the band is shown.
// Works on a copy and writes the settings back only on OK.
#include <QDialog>
#include <array>

#include "analysis/tolerance.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tlm {

class TToleranceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TToleranceDialog(QWidget* parent = nullptr);

  // Shows `settings`; on OK writes the dialog's contents into it and returns true.
  bool Execute(TToleranceSettings& settings);

  std::array<QLineEdit*, 4> edKind{};  // by TPartType: R, L, C, gain
  std::array<QLabel*, 4> laKind{};
  QRadioButton* rbMonteCarlo;
  QRadioButton* rbWorstCase;
  QSpinBox* udRuns;
  QRadioButton* rbUniform;
  QRadioButton* rbGaussian;
  QSpinBox* udSeed;
  QCheckBox* cbShowBand;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void done(int result) override;

 private:
  // The Monte Carlo fields only count for that method.
  void MethodChange();
  // The per-cent fields into `settings`; the first bad one, or nullptr.
  QLineEdit* ReadPercents(TToleranceSettings& settings) const;
};

// A per-cent tolerance as typed: 0 ... 99 with the user's decimal separator.
bool ReadTolerancePercent(const QString& text, double& percent);
// The per-cent text of a tolerance, without trailing zeros.
QString TolerancePercentText(double percent);

}  // namespace tlm
