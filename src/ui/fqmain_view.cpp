// The Diagram menu's items of how the diagram is shown: Equal scale, Curve labels on the page
// and Reset zoom, forwarded to TViewOptionsController and TZoomController.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include "env/translate.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/qtext.h"
#include "ui/view_options_controller.h"
#include "ui/zoom_controller.h"

namespace tlm {

void TMainForm::CreateViewItems() {
  const auto item = [this](const char* name, const QString& caption, bool checkable,
                           void (TMainForm::*slot)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this,
            [this, slot] { Command([this, slot] { (this->*slot)(); }); });
    return a;
  };
  ItemEqualScale = item("ItemEqualScale", T("E&qual scale"), true, &TMainForm::ItemEqualScaleClick);
  ItemPageLabels =
      item("ItemPageLabels", T("C&urve labels on the page"), true, &TMainForm::ItemPageLabelsClick);
  ItemResetZoom = item("ItemResetZoom", T("Reset &zoom"), false, &TMainForm::ItemResetZoomClick);
  // Home is the fields' own key: it resets the zoom only where the diagram has the focus.
  ItemResetZoom->setShortcut(QKeySequence(Qt::Key_Home));
  ItemResetZoom->setShortcutContext(Qt::WidgetShortcut);
  GrafikFeld->addAction(ItemResetZoom);
  // Below the measurements, above the output commands.
  if (auto* diagram = menuBar()->findChild<QMenu*>(QStringLiteral("miDiagram"))) {
    const QList<QAction*> items = diagram->actions();
    const qsizetype measure = items.indexOf(ItemMeasure);
    QAction* before = measure >= 0 && measure + 1 < items.size() ? items[measure + 1] : nullptr;
    diagram->insertSeparator(before);
    diagram->insertAction(before, ItemEqualScale);
    diagram->insertAction(before, ItemPageLabels);
    diagram->insertAction(before, ItemResetZoom);
  }
}

void TMainForm::ItemEqualScaleClick() {
  FViewOptions->EqualScaleToggled(ItemEqualScale->isChecked());
}

void TMainForm::ItemPageLabelsClick() {
  FViewOptions->PageLabelsToggled(ItemPageLabels->isChecked());
}

void TMainForm::ItemResetZoomClick() { FZoom->Reset(DiagramKindOfPage(pcDiagram->currentIndex())); }

}  // namespace tlm
