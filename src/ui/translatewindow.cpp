/*
 * Replaces the texts of a finished window by their translations and manages the translator for
 * Qt's own texts. TranslateWindow gathers the window, its child widgets and their actions and
 * hands those not excluded to TranslateWidget or TranslateAction. Both work through the Translate
 * template, which reads a text, looks it up and writes it back if it differs. The text on show is
 * itself the lookup key, so a window is translated after its texts are set, and texts added later
 * are not reached. LoadQtTranslation is independent of this and keeps its one translator in a
 * static.
 */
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
  // Unset hints and captions come back empty without a lookup.
  if (text.isEmpty()) return text;
  return QString::fromStdString(TrDomain(domain, text.toStdString()));
}

// Calls the setter only when the text changes, so that texts Qt derives from others
// (an action's tool tip from its text) stay derived. Index is the item's number for
// getters and setters that take one.
template <typename T, typename Get, typename Set, typename... Index>
void Translate(const char* domain, T* object, Get get, Set set, Index... index) {
  // The index pack is empty for a plain property and holds one number for items. The setter gets
  // the index before the text, as in setTabText(i, translated).
  const QString text = (object->*get)(index...);
  const QString translated = TrText(domain, text);
  if (translated != text) (object->*set)(index..., translated);
}

// An object without the property yields an invalid variant, which reads as false, so translation
// is the default. The mark covers the object itself and not its children.
bool Excluded(const QObject* object) { return object->property("noTranslate").toBool(); }

void TranslateAction(QAction* a, const char* domain) {
  // The text goes first because Qt derives the icon text and tool tip from it until they are set.
  // The getters below then return the derived, already translated text, which normally has no
  // entry of its own and stays unset.
  Translate(domain, a, &QAction::text, &QAction::setText);
  Translate(domain, a, &QAction::iconText, &QAction::setIconText);
  Translate(domain, a, &QAction::toolTip, &QAction::setToolTip);
  Translate(domain, a, &QAction::statusTip, &QAction::setStatusTip);
  Translate(domain, a, &QAction::whatsThis, &QAction::setWhatsThis);
}

void TranslateWidget(QWidget* w, const char* domain) {
  Translate(domain, w, &QWidget::windowTitle, &QWidget::setWindowTitle);
  Translate(domain, w, &QWidget::toolTip, &QWidget::setToolTip);
  Translate(domain, w, &QWidget::statusTip, &QWidget::setStatusTip);
  Translate(domain, w, &QWidget::whatsThis, &QWidget::setWhatsThis);

  // The first matching class decides, so a widget passes through one branch at most. Check boxes
  // and radio buttons are covered as abstract buttons.
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    Translate(domain, b, &QAbstractButton::text, &QAbstractButton::setText);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    Translate(domain, l, &QLabel::text, &QLabel::setText);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    Translate(domain, g, &QGroupBox::title, &QGroupBox::setTitle);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    Translate(domain, e, &QLineEdit::placeholderText, &QLineEdit::setPlaceholderText);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A font chooser is also a combo box, but its entries are font names. Its hints have already
    // been translated above.
    if (qobject_cast<QFontComboBox*>(c)) return;
    for (int i = 0; i < c->count(); ++i)
      Translate(domain, c, &QComboBox::itemText, &QComboBox::setItemText, i);
  } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
    // List items are not QObjects and cannot carry the exclusion property. A list of values is
    // excluded as a whole, as the value dialog does with its series list.
    for (int i = 0; i < lw->count(); ++i)
      Translate(domain, lw->item(i), &QListWidgetItem::text, &QListWidgetItem::setText);
  } else if (auto* tab = qobject_cast<QTabWidget*>(w)) {
    for (int i = 0; i < tab->count(); ++i) {
      Translate(domain, tab, &QTabWidget::tabText, &QTabWidget::setTabText, i);
      Translate(domain, tab, &QTabWidget::tabToolTip, &QTabWidget::setTabToolTip, i);
    }
  } else if (auto* box = qobject_cast<QToolBox*>(w)) {
    for (int i = 0; i < box->count(); ++i)
      Translate(domain, box, &QToolBox::itemText, &QToolBox::setItemText, i);
  } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    // Only the header is translated, here and for tables below; the cells keep their contents.
    if (QTreeWidgetItem* header = tree->headerItem()) {
      for (int i = 0; i < header->columnCount(); ++i)
        Translate(domain, header, &QTreeWidgetItem::text, &QTreeWidgetItem::setText, i);
    }
  } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
    for (int i = 0; i < table->columnCount(); ++i) {
      // A section without an item of its own returns null and shows Qt's default number.
      if (QTableWidgetItem* item = table->horizontalHeaderItem(i))
        Translate(domain, item, &QTableWidgetItem::text, &QTableWidgetItem::setText);
    }
    for (int i = 0; i < table->rowCount(); ++i) {
      if (QTableWidgetItem* item = table->verticalHeaderItem(i))
        Translate(domain, item, &QTableWidgetItem::text, &QTableWidgetItem::setText);
    }
  } else if (auto* menu = qobject_cast<QMenu*>(w)) {
    Translate(domain, menu, &QMenu::title, &QMenu::setTitle);
  }
}

// Qt does not take ownership of an installed translator, so it has to be kept alive here for as
// long as it is installed.
std::unique_ptr<QTranslator>& QtTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

void TranslateWindow(QWidget* window, const char* domain) {
  if (window == nullptr) return;
  if (domain == nullptr || *domain == '\0') domain = "default";
  // The search is recursive but leaves out the window itself, hence the prepend.
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (!Excluded(w)) TranslateWidget(w, domain);
  }
  // An action is often found several times, as a child of the window and in the action lists of a
  // menu and a tool bar. A second pass would use the translated text as a key.
  QSet<QAction*> done;
  QList<QAction*> actions = window->findChildren<QAction*>();
  // This also reaches actions that are attached to a widget but owned by an object outside the
  // window.
  for (QWidget* w : widgets) actions += w->actions();
  for (QAction* a : actions) {
    if (done.contains(a) || Excluded(a)) continue;
    done.insert(a);
    TranslateAction(a, domain);
  }
}

bool LoadQtTranslation() {
  auto& translator = QtTranslator();
  // The old translator goes before anything else is decided, so every return of false leaves none
  // installed.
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
  // Moving the pointer does not move the object, so the address Qt has just been given stays
  // valid.
  translator = std::move(candidate);
  return true;
}

}  // namespace tlm
