// The tolerance band's place in the main window: the "Tolerances" command, the menu's check
// mark and the status bar's progress and message, forwarded to TBandController.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>

#include "env/translate.h"
#include "ui/band_controller.h"
#include "ui/fqmain.h"
#include "ui/qtext.h"

namespace tlm {

void TMainForm::CreateBandControls() {
  ItemTolerances = new QAction(T("&Tolerances .."), this);
  ItemTolerances->setObjectName(QStringLiteral("ItemTolerances"));
  ItemTolerances->setShortcutContext(Qt::WindowShortcut);
  connect(ItemTolerances, &QAction::triggered, this,
          [this] { Command([this] { ItemTolerancesClick(); }); });
  ItemShowBand = new QAction(T("Tolerance &band"), this);
  ItemShowBand->setObjectName(QStringLiteral("ItemShowBand"));
  ItemShowBand->setCheckable(true);
  ItemShowBand->setShortcutContext(Qt::WindowShortcut);
  connect(ItemShowBand, &QAction::triggered, this,
          [this] { Command([this] { ItemShowBandClick(); }); });
  // Below Show, above the output commands.
  if (auto* diagram = menuBar()->findChild<QMenu*>(QStringLiteral("miDiagram"))) {
    const QList<QAction*> items = diagram->actions();
    const qsizetype show = items.indexOf(ItemShow);
    QAction* before = show >= 0 && show + 1 < items.size() ? items[show + 1] : nullptr;
    diagram->insertAction(before, ItemTolerances);
    diagram->insertAction(before, ItemShowBand);
  }

  // A place of its own, as the status line's text names the printer.
  laBand = new QLabel(this);
  laBand->setObjectName(QStringLiteral("laBand"));
  statusBar()->addPermanentWidget(laBand);
  pbBand = new QProgressBar(this);
  pbBand->setObjectName(QStringLiteral("pbBand"));
  pbBand->setFormat(T("Tolerance band: %p %"));
  pbBand->setToolTip(T("Esc stops the tolerance band"));
  // Room for the text at 100 % beside the bar's own chunk.
  pbBand->setMinimumWidth(pbBand->fontMetrics().horizontalAdvance(pbBand->format()) +
                          pbBand->fontMetrics().averageCharWidth() * 16);
  pbBand->hide();
  statusBar()->addPermanentWidget(pbBand);
}

void TMainForm::ItemTolerancesClick() { FTolerance->Edit(); }

void TMainForm::ItemShowBandClick() { FTolerance->SetOn(ItemShowBand->isChecked()); }

}  // namespace tlm
