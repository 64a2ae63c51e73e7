// The help's tables name every command of the window's menus and every key of the window, in
// both languages: a command or key added to the window without a word in the help fails here
// with its name.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextDocumentFragment>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "env/translate.h"
#include "ui/dialog_double.h"
#include "ui/fqmain.h"
#include "ui/manual_clock.h"

namespace tlm {
namespace {

// One table of the help: its heading (the first header cell) and its rows of cells.
struct THelpTable {
  QString Title;
  // Holds data cells only; a row made up of header cells leaves no entry.
  std::vector<QStringList> Rows;
};

// Parsing the HTML drops the tags and decodes the entities; simplified() then trims the text and
// turns each run of white space into one space. "a new <b>empty</b> circuit" becomes "a new empty
// circuit".
QString PlainText(const QString& html) {
  return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

// Three patterns work from the outside in: tables, then rows in a table, then cells in a row. Each
// takes the shortest match up to the next closing tag, so a table nested in another would be cut
// at the inner end. The dot also matches line breaks, so elements may span lines. Tags must be
// lower case.
std::vector<THelpTable> ReadTables(const QString& html) {
  static const QRegularExpression table(QStringLiteral("<table[^>]*>(.*?)</table>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression cell(QStringLiteral("<t([dh])[^>]*>(.*?)</t[dh]>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  std::vector<THelpTable> tables;
  for (const auto& t : table.globalMatch(html)) {
    THelpTable help;
    for (const auto& r : row.globalMatch(t.captured(1))) {
      QStringList cells;
      for (const auto& c : cell.globalMatch(r.captured(1))) {
        // The first header cell with text becomes the title and later ones are skipped: "Key" and
        // "Command" give the title "Key".
        if (c.captured(1) == QLatin1String("h")) {
          if (help.Title.isEmpty()) help.Title = PlainText(c.captured(2));
          continue;
        }
        cells << PlainText(c.captured(2));
      }
      // Rows without data cells are dropped, so a stored row has at least one cell and its front()
      // can be read without a check.
      if (!cells.isEmpty()) help.Rows.push_back(cells);
    }
    tables.push_back(help);
  }
  return tables;
}

// A menu's caption as the help writes it: without its mnemonic and without the dots that
// say a dialog follows.
QString Caption(QString text) {
  // Keeps the character after the ampersand, so "C&omponents" becomes "Components" and a doubled
  // "&&" becomes a single "&".
  text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
  text.remove(QRegularExpression(QStringLiteral("\\s*(\\.\\.|\u2026)$")));
  return text.trimmed();
}

// A key as the help of a language names it.
QString KeyName(const QKeySequence& key, bool german) {
  static const std::map<QString, QString> english = {{"Return", "Enter"}};
  static const std::map<QString, QString> deutsch = {
      {"Ctrl", "Strg"},  {"Shift", "Umschalt"},      {"Del", "Entf"}, {"Ins", "Einfg"},
      {"Home", "Pos1"},  {"Return", "Eingabetaste"}, {"Up", "Auf"},   {"Down", "Ab"},
      {"Left", "Links"}, {"Right", "Rechts"}};
  const auto& words = german ? deutsch : english;
  // The portable form uses the same English names on every system, which is what the tables above
  // are keyed by. Parts without an entry stay as they are: Ctrl+Shift+H becomes "Strg+Umschalt+H"
  // in German.
  QStringList parts = key.toString(QKeySequence::PortableText).split(QLatin1Char('+'));
  for (QString& part : parts)
    if (const auto it = words.find(part); it != words.end()) part = it->second;
  return parts.join(QLatin1Char('+'));
}

// The keys of a table cell: "F2, Ctrl+S" is two.
std::set<QString> Keys(const QString& cell) {
  std::set<QString> keys;
  for (const QString& k : cell.split(QLatin1Char(','))) keys.insert(k.trimmed());
  return keys;
}

// One test parameter: a language and its help file. GoogleTest finds PrintTo by itself and prints
// the file name instead of the raw bytes of the structure.
struct TLanguage {
  const char* Code;
  const char* File;
  friend void PrintTo(const TLanguage& language, std::ostream* out) { *out << language.File; }
};

class HelpTables : public ::testing::TestWithParam<TLanguage> {
 protected:
  // The language is switched before the window is built, so its captions match the help file being
  // read. English needs no switch, because TearDown always returns to it.
  void SetUp() override {
    if (German()) {
      ASSERT_TRUE(SwitchLanguage("de", TALLOWMERE_BIN_DIR "/locale"));
    }
    QFile file(QStringLiteral(TALLOWMERE_BIN_DIR "/help/") + GetParam().File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam().File;
    tables = ReadTables(QString::fromUtf8(file.readAll()));
    // Without any table the later checks would report each command or key as missing, so an
    // unreadable page is reported once here.
    ASSERT_FALSE(tables.empty());
    form = std::make_unique<TMainForm>(clock);
  }
  void TearDown() override {
    // The window goes first, so it never sees the language change back.
    form.reset();
    SwitchLanguage("en");
  }
  bool German() const { return std::string(GetParam().Code) == "de"; }
  // The row of a menu's table that names the item, or nullptr.
  const QStringList* Row(const QString& menu, const QString& item) const {
    for (const THelpTable& t : tables)
      if (t.Title == menu)
        for (const QStringList& row : t.Rows)
          if (row.front() == item) return &row;
    return nullptr;
  }
  // Searches all columns, since keys may stand in the first cell of one table and the second of
  // another. A key counts only as a whole entry between commas, so a sentence that mentions F5
  // does not match.
  bool AnywhereAsKey(const QString& key) const {
    for (const THelpTable& t : tables)
      for (const QStringList& row : t.Rows)
        for (const QString& cell : row)
          if (Keys(cell).count(key)) return true;
    return false;
  }

  std::vector<THelpTable> tables;
  test::TManualClock clock;
  test::TDialogDouble dialogs;
  // Members are destroyed in reverse order, so the window goes before the dialog service, the
  // service before its double, and the clock given to the window outlasts it.
  TScopedDialogService use{&dialogs};
  std::unique_ptr<TMainForm> form;
};

// Compares captions after Caption() has removed mnemonics and dots. A missing row is recorded and
// the loop goes on, so one run lists all the gaps.
TEST_P(HelpTables, NameEveryMenuCommandWithItsKeys) {
  int items = 0;
  for (QAction* top : form->menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    const QString title = Caption(menu->title());
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      ++items;
      const QString item = Caption(a->text());
      const QStringList* row = Row(title, item);
      if (!row) {
        ADD_FAILURE() << GetParam().File << ": no row \"" << item.toStdString()
                      << "\" in the table \"" << title.toStdString() << "\"";
        continue;
      }
      // The list of recent files is filled as files are used; its row names it.
      if (a->menu()) continue;
      // The second cell holds the keys. A row with one cell gives an empty set, so a command that
      // has a shortcut then fails by name.
      const std::set<QString> keys = row->size() > 1 ? Keys(row->at(1)) : std::set<QString>();
      for (const QKeySequence& key : a->shortcuts())
        EXPECT_TRUE(keys.count(KeyName(key, German())))
            << GetParam().File << ": " << title.toStdString() << " / " << item.toStdString()
            << " without its key " << KeyName(key, German()).toStdString();
    }
  }
  // Keeps the test from passing when the menus yield no commands and the loops check nothing.
  EXPECT_GT(items, 0);
}

// A key can belong to an action or to a separate QShortcut, so both are collected from the window
// and its descendants. The set merges keys found twice, so a missing one is reported once.
TEST_P(HelpTables, NameEveryKeyOfTheWindow) {
  std::set<QString> keys;
  for (const QAction* a : form->findChildren<QAction*>())
    for (const QKeySequence& key : a->shortcuts()) keys.insert(KeyName(key, German()));
  for (const QShortcut* s : form->findChildren<QShortcut*>())
    for (const QKeySequence& key : s->keys()) keys.insert(KeyName(key, German()));
  ASSERT_FALSE(keys.empty());
  for (const QString& key : keys)
    EXPECT_TRUE(AnywhereAsKey(key))
        << GetParam().File << ": the key " << key.toStdString() << " is in no table";
}

// Tests the reader on a small fixed text, so a mistake in the patterns shows up here and not only
// as gaps in the help.
TEST(HelpTablesReader, CellsTitlesAndCaptions) {
  const std::vector<THelpTable> tables = ReadTables(QStringLiteral(
      "<table><tr><th colspan=\"3\">Circuit</th></tr>\n"
      "<tr><td>New</td><td>Ctrl+N</td><td>a new <b>empty</b> circuit</td></tr></table>"
      "<p>between</p><table border=\"1\"><tr><th>Key</th><th>Command</th></tr>"
      "<tr><td>F5,&nbsp;Enter</td><td>show &amp; calculate</td></tr></table>"));
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].Title, "Circuit");
  EXPECT_EQ(tables[0].Rows, (std::vector<QStringList>{{"New", "Ctrl+N", "a new empty circuit"}}));
  EXPECT_EQ(tables[1].Title, "Key");
  // The non-breaking space after the comma becomes a plain space and is trimmed, so the cell
  // splits into two clean keys.
  EXPECT_EQ(Keys(tables[1].Rows[0][0]), (std::set<QString>{"F5", "Enter"}));
  EXPECT_EQ(tables[1].Rows[0][1], "show & calculate");
  EXPECT_EQ(Caption(QStringLiteral("C&omponents")), "Components");
  EXPECT_EQ(Caption(QStringLiteral("Values for a &target \u2026")), "Values for a target");
  EXPECT_EQ(Caption(QStringLiteral("&New ..")), "New");
  EXPECT_EQ(KeyName(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), true), "Strg+Umschalt+H");
  EXPECT_EQ(KeyName(QKeySequence(Qt::Key_Return), false), "Enter");
}

// The language code becomes the suffix of the test name. The file names would not do, as
// GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpTables,
                         ::testing::Values(TLanguage{"en", "fq-help-e.html"},
                                           TLanguage{"de", "fq-help-d.html"}),
                         [](const auto& info) { return std::string(info.param.Code); });

}  // namespace
}  // namespace tlm
