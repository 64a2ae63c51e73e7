#include "ui/translatewindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QTranslator>
#include <QTreeWidget>
#include <memory>

#include "env/translate.h"

namespace tlm {

namespace {

QString TrText(const char* domain, const QString& text) {
  if (text.isEmpty()) return text;
  return QString::fromStdString(TrDomain(domain, text.toStdString()));
}

// Calls the setter only when the text changes, so that texts Qt derives from others
// (an action's tool tip from its text) stay derived.
template <typename Get, typename Set>
void Translate(const char* domain, Get get, Set set) {
  const QString text = get();
  const QString translated = TrText(domain, text);
  if (translated != text) set(translated);
}

bool Excluded(const QObject* object) { return object->property("noTranslate").toBool(); }

void TranslateAction(QAction* a, const char* domain) {
  Translate(
      domain, [&] { return a->text(); }, [&](const QString& t) { a->setText(t); });
  Translate(
      domain, [&] { return a->iconText(); }, [&](const QString& t) { a->setIconText(t); });
  Translate(
      domain, [&] { return a->toolTip(); }, [&](const QString& t) { a->setToolTip(t); });
  Translate(
      domain, [&] { return a->statusTip(); }, [&](const QString& t) { a->setStatusTip(t); });
  Translate(
      domain, [&] { return a->whatsThis(); }, [&](const QString& t) { a->setWhatsThis(t); });
}

void TranslateWidget(QWidget* w, const char* domain) {
  Translate(
      domain, [&] { return w->windowTitle(); }, [&](const QString& t) { w->setWindowTitle(t); });
  Translate(
      domain, [&] { return w->toolTip(); }, [&](const QString& t) { w->setToolTip(t); });
  Translate(
      domain, [&] { return w->statusTip(); }, [&](const QString& t) { w->setStatusTip(t); });
  Translate(
      domain, [&] { return w->whatsThis(); }, [&](const QString& t) { w->setWhatsThis(t); });

  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    Translate(
        domain, [&] { return b->text(); }, [&](const QString& t) { b->setText(t); });
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    Translate(
        domain, [&] { return l->text(); }, [&](const QString& t) { l->setText(t); });
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    Translate(
        domain, [&] { return g->title(); }, [&](const QString& t) { g->setTitle(t); });
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    Translate(
        domain, [&] { return e->placeholderText(); },
        [&](const QString& t) { e->setPlaceholderText(t); });
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (qobject_cast<QFontComboBox*>(c)) return;
    for (int i = 0; i < c->count(); ++i) {
      Translate(
          domain, [&] { return c->itemText(i); }, [&](const QString& t) { c->setItemText(i, t); });
    }
  } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < lw->count(); ++i) {
      QListWidgetItem* item = lw->item(i);
      Translate(
          domain, [&] { return item->text(); }, [&](const QString& t) { item->setText(t); });
    }
  } else if (auto* tab = qobject_cast<QTabWidget*>(w)) {
    for (int i = 0; i < tab->count(); ++i) {
      Translate(
          domain, [&] { return tab->tabText(i); },
          [&](const QString& t) { tab->setTabText(i, t); });
      Translate(
          domain, [&] { return tab->tabToolTip(i); },
          [&](const QString& t) { tab->setTabToolTip(i, t); });
    }
  } else if (auto* box = qobject_cast<QToolBox*>(w)) {
    for (int i = 0; i < box->count(); ++i) {
      Translate(
          domain, [&] { return box->itemText(i); },
          [&](const QString& t) { box->setItemText(i, t); });
    }
  } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    if (QTreeWidgetItem* header = tree->headerItem()) {
      for (int i = 0; i < header->columnCount(); ++i) {
        Translate(
            domain, [&] { return header->text(i); },
            [&](const QString& t) { header->setText(i, t); });
      }
    }
  } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
    for (int i = 0; i < table->columnCount(); ++i) {
      if (QTableWidgetItem* item = table->horizontalHeaderItem(i)) {
        Translate(
            domain, [&] { return item->text(); }, [&](const QString& t) { item->setText(t); });
      }
    }
    for (int i = 0; i < table->rowCount(); ++i) {
      if (QTableWidgetItem* item = table->verticalHeaderItem(i)) {
        Translate(
            domain, [&] { return item->text(); }, [&](const QString& t) { item->setText(t); });
      }
    }
  } else if (auto* menu = qobject_cast<QMenu*>(w)) {
    Translate(
        domain, [&] { return menu->title(); }, [&](const QString& t) { menu->setTitle(t); });
  }
}

std::unique_ptr<QTranslator>& QtTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

void TranslateWindow(QWidget* window, const char* domain) {
  if (window == nullptr) return;
  if (domain == nullptr || *domain == '\0') domain = "default";
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (!Excluded(w)) TranslateWidget(w, domain);
  }
  QSet<QAction*> done;
  QList<QAction*> actions = window->findChildren<QAction*>();
  for (QWidget* w : widgets) actions += w->actions();
  for (QAction* a : actions) {
    if (done.contains(a) || Excluded(a)) continue;
    done.insert(a);
    TranslateAction(a, domain);
  }
}

bool LoadQtTranslation() {
  auto& translator = QtTranslator();
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
  }
  const std::string code = CurrentLanguage();
  if (code == "en" || QCoreApplication::instance() == nullptr) return false;
  const QString lang = QString::fromStdString(code);
  auto candidate = std::make_unique<QTranslator>();
  if (!candidate->load(QLatin1String("qtbase_") + lang,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  if (!QCoreApplication::installTranslator(candidate.get())) return false;
  translator = std::move(candidate);
  return true;
}

}  // namespace tlm
