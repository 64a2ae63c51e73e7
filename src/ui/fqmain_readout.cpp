// The Bode page's choice between phase and group delay in the lower panel, forwarded to
// TReadoutController, and the measurements command, forwarded to TMeasureController.
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

#include "env/translate.h"
#include "ui/fqmain.h"
#include "ui/measure_controller.h"
#include "ui/qtext.h"
#include "ui/readout_controller.h"

namespace tlm {

namespace {
QString T(const char* text) { return Q(Tr(text)); }
}  // namespace

QWidget* TMainForm::CreateLowerPanelBox(QWidget* parent) {
  auto* box = new QGroupBox(T("Lower panel"), parent);
  box->setObjectName(QStringLiteral("gbLower"));
  auto* row = new QHBoxLayout(box);
  rbLowPhase = new QRadioButton(T("Phase"), box);
  rbLowPhase->setObjectName(QStringLiteral("rbLowPhase"));
  rbLowDelay = new QRadioButton(T("Group delay"), box);
  rbLowDelay->setObjectName(QStringLiteral("rbLowDelay"));
  auto* group = new QButtonGroup(box);
  for (QRadioButton* b : {rbLowPhase, rbLowDelay}) {
    group->addButton(b);
    row->addWidget(b);
    connect(b, &QRadioButton::clicked, this, [this] { Command([this] { rbLowerClick(); }); });
  }
  row->addStretch(1);
  rbLowPhase->setChecked(true);
  return box;
}

void TMainForm::rbLowerClick() {
  const TLowerPanel before = FDocument.Data().Lower;
  CommitFields();
  if (FDocument.Data().Lower != before) FReadout->DropMarkers();
}

void TMainForm::ItemMeasureClick() { FMeasure->Open(); }

}  // namespace tlm
