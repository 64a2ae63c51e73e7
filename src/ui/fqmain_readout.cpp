// The main window's measurements and the Bode page's choice between phase and group delay in
// the lower panel.
#include "ui/fqmain_readout.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

#include "analysis/measure_table.h"
#include "env/translate.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/measurewindow.h"
#include "ui/qtext.h"

namespace tlm {

namespace {
QString T(const char* text) { return Q(Tr(text)); }
}  // namespace

QWidget* TMainForm::CreateLowerPanelBox(QWidget* parent) {
  // The cache is made together with the box, so this has to run before FillGroupDelay asks for a
  // delay or ResultsReplaced drops one.
  FDelay = std::make_unique<TGroupDelayCache>();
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
    // The clicked signal comes from the user alone. ShowLowerPanel sets the buttons with
    // setChecked, which does not emit it, so showing a document's choice does not change the
    // document.
    connect(b, &QRadioButton::clicked, this, [this] { Guarded([this] { rbLowerClick(); }); });
  }
  row->addStretch(1);
  rbLowPhase->setChecked(true);
  return box;
}

void TMainForm::ShowLowerPanel() {
  (FDocument.Data().Lower == lpGroupDelay ? rbLowDelay : rbLowPhase)->setChecked(true);
}

void TMainForm::rbLowerClick() {
  const TLowerPanel chosen = rbLowDelay->isChecked() ? lpGroupDelay : lpPhase;
  // A click on the button already chosen arrives here too and must not become a change in the
  // document.
  if (chosen == FDocument.Data().Lower) return;
  FDocument.Change(Tr("Lower panel"), chView, [chosen](TCircuitData& d) {
    d.Lower = chosen;
    return true;
  });
  GrafikFeld->ClearMarkers();
}

void TMainForm::FillGroupDelay(TDiagramData& data) const {
  if (data.Kind != dkBode || FDocument.Data().Lower != lpGroupDelay) return;
  data.Lower = lpGroupDelay;
  // Get computes at the first call after a Drop and also fills ScDelay. The matrix stays in the
  // cache and data only points to it, so data must not be used beyond the next calculation of the
  // delay.
  data.GroupDelay = FDelay->Get(FDocument, data.ScDelay);
  // Without a delay to draw the panel keeps the phase.
  if (data.GroupDelay == nullptr) data.Lower = lpPhase;
}

namespace {
TMeasureTable MeasurementsOf(const TCircuitDocument& document, const TToleranceBand* band) {
  if (!document.Calculated()) return {};
  const TCircuit& circuit = document.Data().Circuit;
  return MakeMeasureTable(circuit, document.LastCalculation().Scales,
                          Measure(circuit, document.Results(), document.Solved()), band);
}
}  // namespace

void TMainForm::ItemMeasureClick() {
  ShowMeasureWindow(this, MeasurementsOf(FDocument, ShownBand()));
}

void TMainForm::RefreshMeasurements() {
  // A hidden window is left alone, since ItemMeasureClick makes a new table when it is shown
  // again.
  auto* window = findChild<TMeasureWindow*>();
  if (window != nullptr && window->isVisible())
    window->SetTable(MeasurementsOf(FDocument, ShownBand()));
}

void TMainForm::ResultsReplaced() {
  // Without this the cache would go on giving the delay of the previous results.
  FDelay->Drop();
  GrafikFeld->ClearMarkers();
  // A tuning step's measurements wait for the pause of the steps.
  if (!FTuningNow) RefreshMeasurements();
}

}  // namespace tlm
