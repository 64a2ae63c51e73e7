/*
 * Shows the entries of a THistoryList as actions of a QMenu and reports clicks back to the list.
 * The list addresses entries by their position in the menu, separators included. The menu is held
 * by a QPointer, so once it is destroyed the methods do nothing or return an empty result.
 */
#include "ui/fqmain_recent.h"

#include <QAction>
#include <QActionGroup>

#include "ui/qtext.h"

namespace tlm {

TRecentFilesMenu::TRecentFilesMenu(QMenu* menu, THistoryList& list) : FMenu(menu), FList(list) {}

int TRecentFilesMenu::Count() const {
  return FMenu ? static_cast<int>(FMenu->actions().size()) : 0;
}

TMenuEntry TRecentFilesMenu::Entry(int index) const {
  TMenuEntry entry;
  if (!FMenu || index < 0 || index >= Count()) return entry;
  const QAction* action = FMenu->actions().at(index);
  entry.Caption = action->text().toStdString();
  entry.Separator = action->isSeparator();
  entry.Checked = action->isChecked();
  entry.RadioItem = action->isCheckable();
  entry.Enabled = action->isEnabled();
  return entry;
}

void TRecentFilesMenu::Append(const TMenuEntry& entry) {
  if (!FMenu) return;
  if (entry.Separator) {
    FMenu->addSeparator();
    return;
  }
  QAction* action = FMenu->addAction(Q(entry.Caption));
  action->setCheckable(entry.RadioItem);
  action->setChecked(entry.Checked);
  action->setEnabled(entry.Enabled);
  QObject::connect(action, &QAction::triggered, action, [this, action] {
    if (!FMenu) return;
    // The position is looked up at the click, because entries deleted since Append shift the later
    // ones: after Delete(0), the action once at 2 reports 1.
    const int index = static_cast<int>(FMenu->actions().indexOf(action));
    if (index >= 0) FList.ItemClick(this, index);
  });
}

void TRecentFilesMenu::Delete(int index) {
  if (!FMenu || index < 0 || index >= Count()) return;
  QAction* action = FMenu->actions().at(index);
  FMenu->removeAction(action);
  // The action may be the one whose click is being handled right now.
  action->deleteLater();
}

void TRecentFilesMenu::SetChecked(int index, bool checked) {
  if (!FMenu || index < 0 || index >= Count()) return;
  FMenu->actions().at(index)->setChecked(checked);
}

}  // namespace tlm
