// The "Edit" menu of the main window: undo and redo, forwarded to THistoryController.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "env/translate.h"
#include "ui/fqmain.h"
#include "ui/history_controller.h"
#include "ui/qtext.h"

namespace tlm {

void TMainForm::CreateEditMenu() {
  const auto action = [this](const char* name, const QList<QKeySequence>& keys, bool back) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this,
            [this, back] { Command([this, back] { back ? ItemUndoClick() : ItemRedoClick(); }); });
    return a;
  };
  ItemUndo = action("ItemUndo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, true);
  ItemRedo = action(
      "ItemRedo",
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}, false);
  QMenu* edit = menuBar()->addMenu(T("&Edit"));
  edit->setObjectName(QStringLiteral("miEdit"));
  edit->addAction(ItemUndo);
  edit->addAction(ItemRedo);
  ItemUndo->setText(T("&Undo"));
  ItemRedo->setText(T("&Redo"));
  ItemUndo->setEnabled(false);
  ItemRedo->setEnabled(false);
}

void TMainForm::ItemUndoClick() {
  // What was typed but not yet taken over is a change of its own, and is undone first.
  CommitFields();
  FHistory->Step(true);
}

void TMainForm::ItemRedoClick() {
  CommitFields();
  FHistory->Step(false);
}

}  // namespace tlm
