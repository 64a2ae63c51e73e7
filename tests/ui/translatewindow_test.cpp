/*
 * Checks how window texts are swapped for those of the current language. The tests build widgets
 * with English texts, switch the language, call TranslateWindow and compare each text; the last
 * one does the same for the texts Qt itself supplies. Language and Qt translation outlive a single
 * test, so the fixture resets both.
 */
#include "ui/translatewindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "env/translate.h"

namespace {

class TranslateWindowTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT or a skip too. The language comes first because LoadQtTranslation
  // goes by the one currently set; in the other order German button texts could stay loaded.
  void TearDown() override {
    tlm::SwitchLanguage("en");
    tlm::LoadQtTranslation();
  }
};

TEST_F(TranslateWindowTest, GermanCaptionsHintsAndItems) {
  ASSERT_TRUE(tlm::SwitchLanguage("de"));
  QWidget window;
  window.setWindowTitle("Tallowmere");
  auto* layout = new QVBoxLayout(&window);
  auto* show = new QPushButton("&Show");
  show->setToolTip("Update view");
  auto* label = new QLabel("Nodes");
  auto* group = new QGroupBox("Frequency axis");
  auto* combo = new QComboBox;
  // Items are translated one by one: only the middle one differs in German, the other two must
  // come out as they went in.
  combo->addItems({"linear", "logarithmic", "E12"});
  auto* font = new QFontComboBox;
  // Read before the translation, because the installed fonts differ between machines. The font box
  // is a QComboBox as well, yet its entries are family names and must stay.
  const QString fontName = font->currentText();
  auto* edit = new QLineEdit("Phase");  // entered text, never translated
  auto* tabs = new QTabWidget;
  tabs->addTab(new QWidget, "Bode plot");
  tabs->addTab(new QWidget, "Nyquist plot");
  // Same text as the label above, so only the property can explain why this one stays English.
  auto* kept = new QLabel("Nodes");
  kept->setProperty("noTranslate", true);
  // Adding a widget to the layout makes the window its parent, which lets the window own it and
  // lets the translation find it from there.
  for (QWidget* w :
       std::initializer_list<QWidget*>{show, label, group, combo, font, edit, tabs, kept})
    layout->addWidget(w);
  auto* bar = new QMenuBar(&window);
  QMenu* circuit = bar->addMenu("&Circuit");
  QAction* quit = circuit->addAction("&Quit");
  quit->setStatusTip("Quit program");

  tlm::TranslateWindow(&window);

  EXPECT_EQ(window.windowTitle(), "Tallowmere");
  EXPECT_EQ(show->text(), "&Anzeigen");
  EXPECT_EQ(show->toolTip(), "Ansicht aktualisieren");
  EXPECT_EQ(label->text(), "Knoten");
  EXPECT_EQ(group->title(), "Frequenzachse");
  EXPECT_EQ(combo->itemText(0), "linear");
  EXPECT_EQ(combo->itemText(1), "logarithmisch");
  EXPECT_EQ(combo->itemText(2), "E12");
  EXPECT_EQ(font->currentText(), fontName);
  EXPECT_EQ(edit->text(), "Phase");
  EXPECT_EQ(tabs->tabText(0), "Bode-Diagramm");
  EXPECT_EQ(tabs->tabText(1), "Ortskurve");
  EXPECT_EQ(kept->text(), "Nodes");
  EXPECT_EQ(circuit->title(), "&Schaltung");
  EXPECT_EQ(quit->text(), "&Ende");
  EXPECT_EQ(quit->statusTip(), "Programm beenden");
}

TEST_F(TranslateWindowTest, DialogsDomainAndEnglish) {
  QWidget dialog;
  dialog.setWindowTitle("Edit text");
  auto* cancel = new QPushButton("Cancel", &dialog);
  // The first test gets "Bode-Diagramm" for this same text without naming a domain; staying
  // English here shows that "dialogs" does not fall back to the default one.
  auto* plot = new QLabel("Bode plot", &dialog);

  tlm::TranslateWindow(&dialog, "dialogs");  // English: nothing changes
  EXPECT_EQ(dialog.windowTitle(), "Edit text");
  EXPECT_EQ(cancel->text(), "Cancel");

  // The English call above must have left the texts intact, since they are what the German ones
  // are looked up by.
  ASSERT_TRUE(tlm::SwitchLanguage("de"));
  tlm::TranslateWindow(&dialog, "dialogs");
  EXPECT_EQ(dialog.windowTitle(), "Text bearbeiten");
  EXPECT_EQ(cancel->text(), "Abbrechen");
  EXPECT_EQ(plot->text(), "Bode plot");  // a text of the default domain
  // A null window must be accepted; the test passes if the call simply returns.
  tlm::TranslateWindow(nullptr);
}

TEST_F(TranslateWindowTest, QtStandardTexts) {
  ASSERT_TRUE(tlm::SwitchLanguage("de"));
  if (!tlm::LoadQtTranslation()) GTEST_SKIP() << "qtbase_de.qm is not installed";
  {
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), "&Ja");
  }
  // Without catalogs of our own Qt's texts stay English too, so that no window mixes both.
  tlm::SwitchLanguage("fr");
  // False also has to mean that the German texts loaded above are gone: the new box says "Cancel",
  // not "Abbrechen".
  EXPECT_FALSE(tlm::LoadQtTranslation());
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

}  // namespace
