// The Bode page's choice of the lower panel (phase, group delay, the map of poles and zeros
// with its axes' unit), forwarded to TReadoutController; the measurements command, forwarded
// to TMeasureController; and Copy H(s), forwarded to TPoleZeroController.
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "env/translate.h"
#include "ui/fqmain.h"
#include "ui/measure_controller.h"
#include "ui/polezero_controller.h"
#include "ui/qtext.h"
#include "ui/readout_controller.h"

namespace tlm {

QWidget* TMainForm::CreateLowerPanelBox(QWidget* parent) {
  auto* box = new QGroupBox(T("Lower panel"), parent);
  box->setObjectName(QStringLiteral("gbLower"));
  auto* grid = new QGridLayout(box);
  const auto radio = [box](const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, box);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  rbLowPhase = radio("rbLowPhase", T("Phase"));
  rbLowDelay = radio("rbLowDelay", T("Group delay"));
  rbLowPoles = radio("rbLowPoles", T("Poles and zeros"));
  auto* group = new QButtonGroup(box);
  for (QRadioButton* b : {rbLowPhase, rbLowDelay, rbLowPoles}) group->addButton(b);
  // The map's unit has buttons of its own beside its choice.
  rbPoleHz = radio("rbPoleHz", T("Hz"));
  rbPoleRad = radio("rbPoleRad", T("rad/s"));
  auto* units = new QButtonGroup(box);
  for (QRadioButton* b : {rbPoleHz, rbPoleRad}) units->addButton(b);
  for (QRadioButton* b : {rbLowPhase, rbLowDelay, rbLowPoles, rbPoleHz, rbPoleRad})
    connect(b, &QRadioButton::clicked, this, [this] { Command([this] { rbLowerClick(); }); });
  grid->addWidget(rbLowPhase, 0, 0);
  grid->addWidget(rbLowDelay, 0, 1);
  grid->addWidget(rbLowPoles, 1, 0);
  auto* axes = new QHBoxLayout;
  auto* axesLabel = new QLabel(T("Axes:"), box);
  axes->addWidget(axesLabel);
  axes->addWidget(rbPoleHz);
  axes->addWidget(rbPoleRad);
  axes->addStretch(1);
  grid->addLayout(axes, 1, 1);
  grid->setColumnStretch(2, 1);
  // The unit belongs to the map: offered while the map is chosen.
  for (QWidget* w : std::initializer_list<QWidget*>{axesLabel, rbPoleHz, rbPoleRad}) {
    w->setEnabled(false);
    connect(rbLowPoles, &QRadioButton::toggled, w, &QWidget::setEnabled);
  }
  rbLowPhase->setChecked(true);
  rbPoleHz->setChecked(true);
  return box;
}

void TMainForm::rbLowerClick() {
  const TLowerPanel before = FDocument.Data().Lower;
  CommitFields();
  if (FDocument.Data().Lower != before) FReadout->DropMarkers();
}

void TMainForm::ItemMeasureClick() { FMeasure->Open(); }

void TMainForm::ItemCopyTransferClick() { FPoles->Copy(false); }

void TMainForm::ItemCopyLatexClick() { FPoles->Copy(true); }

}  // namespace tlm
