#pragma once
// The recent-files submenu: the list's entries as checkable actions of a QMenu.
#include <QMenu>
#include <QPointer>

#include "persistence/hlistbox.h"

namespace tlm {

class TRecentFilesMenu : public THistoryMenu {
 public:
  TRecentFilesMenu(QMenu* menu, THistoryList& list);
  // Leaves the menu as it is; the list must be detached first (THistoryList::SetMenu).
  ~TRecentFilesMenu() override = default;

  int Count() const override;
  TMenuEntry Entry(int index) const override;
  void Append(const TMenuEntry& entry) override;
  void Delete(int index) override;
  void SetChecked(int index, bool checked) override;

 private:
  QPointer<QMenu> FMenu;
  THistoryList& FList;
};

}  // namespace tlm
