// Every English literal that the code passes through the translation layer has its German
// text in the catalog of the domain it is looked up in; a missing entry would silently show
// English in the middle of a German window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "env/textutils.h"

namespace {

namespace fs = std::filesystem;
using tlm::test::ReadAll;

// The text of a C or PO string body (between the quotes), escapes resolved.
std::string Unescape(const std::string& body) {
  // Works in one pass, with the index moving past each escape as it is consumed; a lone backslash
  // at the very end has nothing to escape and is kept as it is.
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    // The increment moves onto the character after the backslash. Escapes without a case of their
    // own, such as \" and \\, fall to the default, which keeps that character and drops the
    // backslash.
    switch (const char c = body[++i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u':
      case 'U': {
        // A universal character name, written out in UTF-8 as the compiler stores it.
        const std::size_t digits = c == 'u' ? 4 : 8;
        const unsigned long code = std::stoul(body.substr(i + 1, digits), nullptr, 16);
        i += digits;
        tlm::AppendUtf8(out, static_cast<char32_t>(code));
        break;
      }
      default:
        out += c;
    }
  }
  return out;
}

// One or more adjacent string literals, joined as the compiler joins them.
std::string JoinLiterals(const std::string& literals) {
  // An escaped pair is matched as a unit, so \" does not end the literal. Group 1 is the body
  // without its quotes, and whatever stands between two literals, line breaks included, is
  // skipped.
  static const std::regex piece(R"re("((?:[^"\\]|\\.)*)")re");
  std::string out;
  for (std::sregex_iterator it(literals.begin(), literals.end(), piece), end; it != end; ++it)
    out += Unescape((*it)[1].str());
  return out;
}

// The translated message identifiers of a .po file (the header excluded).
std::set<std::string> MessageIds(const fs::path& po) {
  // A small state machine over the lines: field tells which string a continuation line belongs to,
  // and flush closes the entry read so far.
  std::set<std::string> ids;
  std::istringstream in(ReadAll(po));
  std::string line, id, str;
  enum { kNone, kId, kStr } field = kNone;
  auto flush = [&] {
    // Both parts must have text. This leaves out the header, whose identifier is empty, and the
    // entries not translated yet.
    if (!id.empty() && !str.empty()) ids.insert(id);
    id.clear();
    str.clear();
    field = kNone;
  };
  // Set by a flag comment and held until the next msgid, since the flags stand above the entry
  // they belong to.
  bool fuzzy = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("msgid ", 0) == 0) {
      // Entries need no blank line between them, so a new msgid also closes the previous one. For
      // a fuzzy entry field then stays kNone, which makes its msgstr and continuation lines
      // ignored.
      flush();
      if (fuzzy) {
        fuzzy = false;
        continue;  // msgfmt leaves fuzzy entries out of the catalog
      }
      id = JoinLiterals(line.substr(6));
      field = kId;
    } else if (line.rfind("msgstr ", 0) == 0 && field == kId) {
      str = JoinLiterals(line.substr(7));
      field = kStr;
    } else if (line.rfind('"', 0) == 0) {
      if (field == kId) id += JoinLiterals(line);
      if (field == kStr) str += JoinLiterals(line);
    } else {
      if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) fuzzy = true;
      // A blank or comment line ends an entry only once its msgstr has begun.
      if (field == kStr) flush();
    }
  }
  // The last entry has no line after it that would close it.
  flush();
  return ids;
}

// One place where a text is looked up; where is the file's path relative to the scanned root, used
// in the failure message.
struct TUse {
  std::string domain;  // empty: a resource string
  std::string text;
  std::string where;
};

// Searches the source as plain text with four patterns, without parsing it, so the same text
// appears once for each place that uses it.
std::vector<TUse> TranslatedLiterals(const fs::path& root) {
  // Adjacent literals are captured as one group together with the whitespace after them, so a
  // pattern can ask for the closing parenthesis directly behind it.
  static const std::string literals = R"re(((?:"(?:[^"\\]|\\.)*"\s*)+))re";
  // Tr and the window's T take the default domain; either may choose between two literals.
  static const std::regex tr(R"re(\b(Tr|TrResource|T)\(\s*)re" + literals + R"re(\))re");
  // The condition may only be a name or a member access. Groups 2 and 3 are the two alternatives,
  // and both need an entry.
  static const std::regex choice(R"re(\b(Tr|TrResource|T)\(\s*[\w.>-]+\s*\?\s*)re" + literals +
                                 R"re(:\s*)re" + literals + R"re(\))re");
  static const std::regex trDomain(R"re(\bTrDomain\(\s*"(\w*)"\s*,\s*)re" + literals + R"re(\))re");
  // The inner groups do not capture, so the text is group 1. No closing parenthesis is required,
  // because a parent widget or other arguments may follow the literal.
  static const std::regex widgetText(
      R"re(\b(?:new (?:QLabel|QPushButton|QRadioButton|QCheckBox|QGroupBox|QToolButton)\(|)re"
      R"re(setWindowTitle\(|setToolTip\(|setText\(|setTitle\(|setPlaceholderText\(|addItem\(|)re"
      R"re(addTab\([^,()]+,)\s*)re" +
      literals);
  std::vector<TUse> uses;
  for (const char* folder : {"src", "cli"}) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string code = ReadAll(entry.path());
      const std::string where = fs::relative(entry.path(), root).string();
      // An empty domain marks a resource string, which the coverage test looks up in several
      // catalogs.
      const auto domainOf = [](const std::string& call) {
        return call == "TrResource" ? std::string() : std::string("default");
      };
      // The word boundary in the pattern keeps longer names out: QT("not ours") is no call of T.
      for (std::sregex_iterator it(code.begin(), code.end(), tr), end; it != end; ++it)
        uses.push_back({domainOf((*it)[1]), JoinLiterals((*it)[2]), where});
      for (std::sregex_iterator it(code.begin(), code.end(), choice), end; it != end; ++it)
        for (int k : {2, 3}) uses.push_back({domainOf((*it)[1]), JoinLiterals((*it)[k]), where});
      // A dialog translated whole after it is built writes its texts as plain literals; those
      // with a letter in them need a German entry.
      if (code.find("TranslateWindow(this") != std::string::npos) {
        for (std::sregex_iterator it(code.begin(), code.end(), widgetText), end; it != end; ++it) {
          const std::string text = JoinLiterals((*it)[1]);
          if (std::any_of(text.begin(), text.end(),
                          [](unsigned char c) { return std::isalpha(c); }))
            uses.push_back({"default", text, where});
        }
      }
      for (std::sregex_iterator it(code.begin(), code.end(), trDomain), end; it != end; ++it) {
        const std::string domain = (*it)[1].str().empty() ? "default" : (*it)[1].str();
        uses.push_back({domain, JoinLiterals((*it)[2]), where});
      }
    }
  }
  return uses;
}

TEST(CatalogCoverage, ParsesLiteralsAndCatalogEntries) {
  EXPECT_EQ(JoinLiterals(R"("a \"b\"\r\n" "c")"), "a \"b\"\r\nc");
  EXPECT_EQ(JoinLiterals(R"("Values \u2026" " \u00b0")"), "Values \xE2\x80\xA6 \xC2\xB0");
  const fs::path po = fs::path(testing::TempDir()) / "coverage_probe.po";
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before MessageIds reads it.
  std::ofstream(po) << "msgid \"\"\nmsgstr \"Language: xx\\n\"\n\n"
                       "msgid \"One\"\nmsgstr \"Eins\"\n\n"
                       "msgid \"\"\n\"Two \"\n\"lines\"\nmsgstr \"\"\n\"Zwei Zeilen\"\n\n"
                       "msgid \"Untranslated\"\nmsgstr \"\"\n\n"
                       "#, fuzzy\nmsgid \"Fuzzy\"\nmsgstr \"Unscharf\"\n\n"
                       "#, c-format\nmsgid \"Last %s\"\nmsgstr \"Letzte %s\"\n";
  EXPECT_EQ(MessageIds(po), (std::set<std::string>{"One", "Two lines", "Last %s"}));
  fs::remove(po);
}

TEST(CatalogCoverage, FindsEveryFormOfTranslatedLiteral) {
  const fs::path root = fs::path(testing::TempDir()) / "coverage_tree";
  fs::create_directories(root / "src/ui");
  std::ofstream(root / "src/ui/probe.cpp") << "a = T(\"&New ..\");\n"
                                              "b = Q(Tr(amplifier ? \"&Gain:\" : \"&Value:\"));\n"
                                              "c = TrDomain(\"units\", \"Hz\");\n"
                                              "d = TrResource(\"fq-help-e.html\");\n"
                                              "e = T(\"Two \"\n      \"lines\");\n"
                                              "f = QT(\"not ours\");\n";
  // Only this file calls TranslateWindow, so its plain literals count; "%" has no letter and is
  // left out.
  std::ofstream(root / "src/ui/dialog.cpp") << "l = new QLabel(\"&Note:\", box);\n"
                                               "u = new QLabel(\"%\", box);\n"
                                               "setWindowTitle(\"Tolerances\");\n"
                                               "TranslateWindow(this, \"default\");\n";
  std::vector<std::string> found;
  for (const TUse& use : TranslatedLiterals(root)) found.push_back(use.domain + ":" + use.text);
  // Directory order is unspecified and the patterns run one after another, so the list is sorted
  // before it is compared.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found,
            (std::vector<std::string>{":fq-help-e.html", "default:&Gain:", "default:&New ..",
                                      "default:&Note:", "default:&Value:", "default:Tolerances",
                                      "default:Two lines", "units:Hz"}));
  fs::remove_all(root);
}

TEST(CatalogCoverage, EveryTranslatedLiteralHasAGermanEntry) {
  // The variable points the check at another source tree; unset or empty, the tree given at build
  // time is used.
  const char* sourceDir = std::getenv("TALLOWMERE_COVERAGE_ROOT");
  const fs::path root = sourceDir && *sourceDir ? fs::path(sourceDir) : TALLOWMERE_SOURCE_DIR;
  std::map<std::string, std::set<std::string>> catalogs;
  for (const char* domain : {"default", "dialogs", "units", "runtime"})
    catalogs[domain] = MessageIds(root / "resources/locale/de" / (std::string(domain) + ".po"));
  ASSERT_FALSE(catalogs["default"].empty());

  const std::vector<TUse> uses = TranslatedLiterals(root);
  // Without any uses the loop below would pass without having checked anything.
  EXPECT_FALSE(uses.empty());
  for (const TUse& use : uses) {
    // The empty identifier belongs to the catalog header, which MessageIds leaves out, so it could
    // never be found.
    if (use.text.empty()) continue;
    bool found;
    if (use.domain.empty()) {
      // Resource strings fall through default, then the run-time and units domains.
      found = catalogs["default"].count(use.text) || catalogs["runtime"].count(use.text) ||
              catalogs["units"].count(use.text);
    } else {
      // Checked before the lookup, because operator[] would quietly add an empty catalog for an
      // unknown domain.
      ASSERT_TRUE(catalogs.count(use.domain)) << use.where << ": unknown domain " << use.domain;
      found = catalogs[use.domain].count(use.text) > 0;
    }
    // An expectation rather than an assertion, so one run lists every missing text.
    EXPECT_TRUE(found) << use.where << ": no German text for \"" << use.text << "\" in "
                       << (use.domain.empty() ? "the resource domains" : use.domain);
  }
}

}  // namespace
