/*
 * Turns a SPICE netlist into a TCircuitData, or into a list of refusals that say by line why it
 * cannot become one. The bytes are decoded and split into statements, the statements fill shared
 * tables of nodes, elements, outputs and the frequency axis, and only a netlist without refusals
 * is then built into a circuit. Outputs are resolved in that last step, as they may be asked for
 * before the elements that name their nodes. Notes report what was skipped or read in a special
 * way and do not stop the import; a single refusal does.
 */
#include "persistence/netlist_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "analysis/sweep.h"
#include "env/inifile.h"
#include "env/safeformat.h"
#include "env/textutils.h"
#include "env/translate.h"

namespace tlm {

namespace {

// Far above any frequency axis, so that the amplifier acts as the ideal source it stands for.
constexpr double kIdealCornerHz = 1e15;
// Notes and refusals listed before the rest is only counted.
constexpr std::size_t kMaxListed = 20;
// The description is the diagram's title line: the node mapping goes in only while it stays
// readable there.
constexpr std::size_t kMaxDescription = 100;
constexpr std::size_t kMaxTitle = 1000;

// Control characters such as tab and carriage return count as blanks too. The cast keeps the bytes
// of UTF-8 sequences, which are negative where char is signed, from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) { return AsciiLower(std::string(s)); }

// Counts the bytes that are not continuation bytes (10xxxxxx), so a two-byte micro sign counts
// once. This is the number of characters only for valid UTF-8, which NetlistText provides.
std::size_t CodePoints(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string CutToCodePoints(std::string_view s, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // The start of the first character too many is the place to cut, so no sequence is split:
    // "aµb" cut to 2 stops at byte 3, after both bytes of the micro sign.
    if (seen++ == count) return std::string(s.substr(0, i));
  }
  return std::string(s);
}

// The netlist as valid UTF-8: a file marked as UTF-8 may still hold stray bytes, which
// become U+FFFD so that names and the title stay text.
std::string NetlistText(std::string_view bytes) {
  std::string text = DecodeText(bytes);
  if (IsValidUtf8(text)) return text;
  std::string clean;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length the lead byte promises. At the end of the text substr gives fewer bytes, and the
    // incomplete piece then has to pass IsValidUtf8 like the others.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string_view piece = std::string_view(text).substr(i, length);
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4 || !IsValidUtf8(piece))) {
      clean += "\xEF\xBF\xBD";
      // Only one byte is passed over, so that the bytes after a stray one are judged afresh and a
      // valid character right behind it is kept.
      ++i;
      continue;
    }
    clean += piece;
    i += piece.size();
  }
  return clean;
}

// The words of a statement; blanks around "=" are dropped first, so "r = 1k" is one word.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    std::string word;
    while (i < text.size()) {
      if (IsBlank(text[i])) {
        std::size_t j = i;
        while (j < text.size() && IsBlank(text[j])) ++j;
        // The blank is dropped when "=" comes next or was the last character taken. In "r = 1k"
        // the first blank joins for the one reason and the second for the other, which gives
        // "r=1k"; in "1k ic" neither holds and the word ends.
        const bool joins =
            j < text.size() && (text[j] == '=' || (!word.empty() && word.back() == '='));
        if (!joins) break;
        i = j;
        continue;
      }
      word += text[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What may follow a value as its unit: letters, and the ohm sign.
bool IsUnitText(std::string_view s) {
  while (!s.empty()) {
    if (IsAsciiLetter(s.front())) {
      s.remove_prefix(1);
    } else if (s.starts_with("\xCE\xA9")) {  // Greek capital omega
      s.remove_prefix(2);
    } else if (s.starts_with("\xE2\x84\xA6")) {  // ohm sign
      s.remove_prefix(3);
    } else {
      return false;
    }
  }
  return true;
}

struct TSpiceValue {
  double Value = 0.0;
  bool UpperM = false;  // written with "M", which SPICE reads as milli
};

// A SPICE number: sign, digits with a point, an exponent, then a scale suffix (f p n u m k
// meg g t mil, in any case, also the micro sign) and a unit of letters. The digits and the
// scale are read as one decimal number, so the value keeps every digit written.
std::optional<TSpiceValue> ReadSpiceValue(std::string_view text) {
  std::size_t i = 0;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    // The plus sign is left out of `number` because std::from_chars does not accept one.
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool digits = false, nonZero = false;
  while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) {
    // A second point ends the digits. It is then left in the rest, where IsUnitText refuses it, so
    // "1.2.3" is no value.
    if (text[i] == '.' && number.find('.') != std::string::npos) break;
    digits = digits || IsDigit(text[i]);
    nonZero = nonZero || (IsDigit(text[i]) && text[i] != '0');
    number += text[i++];
  }
  if (!digits) return std::nullopt;
  long exponent = 0;
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    const bool negative = text[j] == '-';
    if (text[j] == '+' || text[j] == '-') ++j;
    // Without a digit the "e" is not taken as an exponent and stays in the text for the unit: "1e"
    // is read as 1 with the unit "e".
    if (j < text.size() && IsDigit(text[j])) {
      // Saturated: a longer exponent is out of range all the same.
      while (j < text.size() && IsDigit(text[j])) {
        exponent = std::min(exponent * 10 + (text[j] - '0'), 100000L);
        ++j;
      }
      if (negative) exponent = -exponent;
      i = j;
    }
  }
  std::string_view rest = text.substr(i);
  // The three-letter suffixes are tested before the single letters, or "meg" and "mil" would both
  // be read as "m", milli, followed by a unit.
  const std::string lower = Lower(rest.substr(0, 3));
  TSpiceValue result;
  bool mil = false;
  int scale = 0;
  std::size_t suffix = 1;
  if (lower == "meg") {
    scale = 6;
    suffix = 3;
  } else if (lower == "mil") {
    mil = true;
    suffix = 3;
  } else if (rest.starts_with("\xC2\xB5")) {
    scale = -6;
    suffix = 2;
  } else if (!rest.empty()) {
    static constexpr std::pair<char, int> kScales[] = {
        {'t', 12}, {'g', 9}, {'k', 3}, {'m', -3}, {'u', -6}, {'n', -9}, {'p', -12}, {'f', -15}};
    const char c = lower.empty() ? '\0' : lower.front();
    const auto it = std::find_if(std::begin(kScales), std::end(kScales),
                                 [c](const auto& s) { return s.first == c; });
    if (it != std::end(kScales)) {
      scale = it->second;
      result.UpperM = rest.front() == 'M';
    } else {
      // The letter is no scale and so belongs to the unit: "5V" is 5, with "V" left for
      // IsUnitText. With a scale only the letters after it are the unit, as "F" in "100nF".
      suffix = 0;
    }
  } else {
    suffix = 0;
  }
  if (!IsUnitText(rest.substr(std::min(suffix, rest.size())))) return std::nullopt;
  // The scale goes into the exponent instead of a multiplication afterwards, which would round a
  // second time: "4.7k" becomes "4.7e3" and "100nF" becomes "100e-9". std::from_chars also reads
  // the point whatever the locale is.
  number += "e" + std::to_string(exponent + scale);
  double value = 0.0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
  if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) return std::nullopt;
  // A mil is a thousandth of an inch, 25.4e-6 m. It is no power of ten and cannot go into the
  // exponent like the other suffixes.
  if (mil) value *= 25.4e-6;
  // Beyond the range of double either way: neither infinity nor a value that has lost its
  // digits or become 0.
  if (!std::isfinite(value) || (nonZero && std::fabs(value) < std::numeric_limits<double>::min()))
    return std::nullopt;
  result.Value = value;
  return result;
}

// A statement of the netlist: one line with its continuations, comments removed.
struct TStatement {
  int Line = 0;
  std::string Text;
  std::vector<std::string> Words;
};

// An output asked for by ".print", ".plot", ".probe" or ".save".
struct TOutputRequest {
  int Line = 0;
  std::string Item;  // as written, for the notes
  std::string Node;  // lower case
};

struct TElement {
  int Line = 0;
  std::string Name;
  TPartType Typ = ptR;
  std::vector<int> Pins;  // node ids: R, L, C pin 1 and 2; E output, + input, - input
  double Value = 0.0;
};

// Node ids count from 1, so 0 is free for ground. FInput uses the same 0 for "no source yet",
// which works because the input is refused when it is ground.
constexpr int kGround = 0;

// Collects one netlist and builds the circuit from it. Read resets the result but not the tables
// of the reader, so an object serves for one netlist; ReadNetlist makes a new one for each call.
class TNetlistReader {
 public:
  explicit TNetlistReader(TNetlistImport& result) : FResult(result) {}

  bool Read(std::string_view bytes) {
    FResult = TNetlistImport{};
    Split(NetlistText(bytes));
    for (const TStatement& s : FStatements) Take(s);
    // Statements that were refused may have left names and nodes in the tables. This does no harm,
    // as the tables are used only when there is no refusal at all.
    if (FResult.Refusals.empty()) Build();
    Close(FResult.Notes, FDroppedNotes);
    Close(FResult.Refusals, FDroppedRefusals);
    // Asked again after Build, which can refuse as well. The result then holds no circuit and no
    // node mapping, but keeps its notes beside the refusals.
    if (FResult.Refusals.empty()) return true;
    FResult.Data = TCircuitData{};
    FResult.Nodes.clear();
    return false;
  }

 private:
  void Note(int line, std::string text) {
    Add(FResult.Notes, FDroppedNotes, line, std::move(text));
  }
  void Refuse(int line, std::string text) {
    Add(FResult.Refusals, FDroppedRefusals, line, std::move(text));
  }
  static void Add(std::vector<TNetlistNote>& list, std::size_t& dropped, int line,
                  std::string text) {
    // Beyond the limit entries are only counted: of 23 notes 20 are kept, and Close adds "... and
    // 3 more".
    if (list.size() < kMaxListed)
      list.push_back({line, std::move(text)});
    else
      ++dropped;
  }
  // In the order of the lines, those on the whole netlist last.
  static void Close(std::vector<TNetlistNote>& list, std::size_t dropped) {
    const auto place = [](const TNetlistNote& n) {
      return n.Line > 0 ? n.Line : std::numeric_limits<int>::max();
    };
    // Sorting is needed because Build adds notes on earlier lines, such as an output without a
    // node, after all statements have been taken. The stable sort keeps entries of the same line
    // in the order they were made.
    std::stable_sort(list.begin(), list.end(), [&](const TNetlistNote& a, const TNetlistNote& b) {
      return place(a) < place(b);
    });
    // Added after the sort, so that it stays the last entry. Entries are dropped only from a full
    // list, so this cannot turn an empty list of refusals into a failure.
    if (dropped > 0)
      list.push_back({0, FormatText(Tr("... and %1 more"), {std::to_string(dropped)})});
  }

  // Lines into statements: the first line is the title, "*" lines and the text after ";"
  // or a "$" that starts a word are comments, "+" continues the statement before, and
  // ".control" ... ".endc" blocks (simulator commands) are left out. ".end" ends the netlist.
  void Split(const std::string& text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    bool inControl = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int line = static_cast<int>(i) + 1;
      // The first line is taken as the title before anything else is tested, even when it is empty
      // or looks like a comment or an element.
      if (line == 1) {
        TakeTitleLine(lines[i]);
        continue;
      }
      const std::string_view trimmed = Trim(lines[i]);
      if (trimmed.empty() || trimmed.front() == '*') continue;
      const std::string_view body = Trim(WithoutComment(trimmed));
      if (body.empty()) continue;
      const std::string first = Lower(body.substr(0, body.find_first_of(" \t")));
      // Tested before continuations and commands, so that nothing inside the block, a "+" line or
      // ".end" included, acts on the netlist.
      if (inControl) {
        inControl = first != ".endc";
        continue;
      }
      if (body.front() == '+') {
        if (FStatements.empty())
          Refuse(line, Tr("a continuation line (+) without a statement before it"));
        else
          FStatements.back().Text.append(" ").append(body.substr(1));
        continue;
      }
      if (first == ".control") {
        Note(line, Tr("the .control block is skipped"));
        inControl = true;
        continue;
      }
      if (first == ".end") {
        // `line` counts from 1 and is therefore the index of the line after this one. Blank lines
        // behind ".end" give no note.
        if (std::any_of(lines.begin() + line, lines.end(),
                        [](std::string_view rest) { return !Trim(rest).empty(); }))
          Note(line, Tr("the lines after .end are not read"));
        break;
      }
      FStatements.push_back({line, std::string(body), {}});
    }
    // Split into words only now that all continuations are joined; a value may stand on a "+"
    // line.
    for (TStatement& s : FStatements) s.Words = Words(s.Text);
  }

  // A "$" inside a word stays, as it may be part of a name: "a$b" is kept whole, while "1k $ load"
  // is cut to "1k ", and the caller trims the blank.
  static std::string_view WithoutComment(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] == ';' || (s[i] == '$' && (i == 0 || IsBlank(s[i - 1])))) return s.substr(0, i);
    return s;
  }

  void TakeTitleLine(std::string_view raw) {
    std::string_view t = Trim(raw);
    if (Lower(t.substr(0, t.find_first_of(" \t"))) == ".title") {
      FTitle = Trim(t.substr(6));
      // Marks the title as given by a command, so that a later ".title" does not replace it. A
      // plain first line leaves the mark unset and gives way to the first ".title" that follows.
      FHaveTitleCommand = true;
      return;
    }
    if (!t.empty() && t.front() == '*') t = Trim(t.substr(1));
    FTitle = t;
    const std::vector<std::string> words = Words(t);
    const std::string kinds = "rlcve";
    // Four words with an element letter in front and a readable value in fourth place, such as "R1
    // 1 0 1k", suggest that the title was left out. The line stays the title, and the note tells
    // the user why the element is absent from the circuit.
    if (words.size() >= 4 && kinds.find(Lower(words[0].substr(0, 1))) != std::string::npos &&
        ReadSpiceValue(words[3]))
      Note(1, FormatText(Tr("the first line is the title, as in SPICE, and not read as the "
                            "element %1"),
                         {words[0]}));
  }

  void Take(const TStatement& s) {
    // There is a first word, as Split keeps no statement with an empty body.
    const std::string& first = s.Words.front();
    if (first.front() == '.') {
      TakeCommand(s, Lower(first));
      return;
    }
    // The first letter of the name gives the kind of element, in either case.
    switch (Lower(first.substr(0, 1)).front()) {
      case 'r':
        TakePassive(s, ptR, {"r", "resistance"});
        return;
      case 'l':
        TakePassive(s, ptL, {"l", "inductance"});
        return;
      case 'c':
        TakePassive(s, ptC, {"c", "capacitance"});
        return;
      case 'e':
        TakeControlledSource(s);
        return;
      case 'v':
        TakeSource(s);
        return;
      case 'x':
        Refuse(s.Line, FormatText(Tr("%1: subcircuit calls cannot be imported"), {first}));
        return;
      default:
        Refuse(s.Line, FormatText(Tr("%1: this kind of element cannot be imported (only R, L, "
                                     "C, E and one independent voltage source V)"),
                                  {first}));
    }
  }

  void TakeCommand(const TStatement& s, const std::string& command) {
    // Commands that can be left out without changing the circuit or its frequency response axis.
    // ".endc" is listed for one that stands outside a ".control" block. A command found in no list
    // is refused, so that it does not vanish unnoticed.
    static const char* const kSkipped[] = {
        ".meas",    ".measure", ".tran", ".op",      ".noise", ".options", ".option",
        ".opt",     ".dc",      ".tf",   ".disto",   ".pz",    ".sens",    ".four",
        ".fourier", ".temp",    ".ic",   ".nodeset", ".width", ".endc",    ".sp"};
    if (command == ".title") {
      // The first ".title" wins; 6 is the length of the command.
      if (!FHaveTitleCommand) FTitle = Trim(std::string_view(s.Text).substr(6));
      FHaveTitleCommand = true;
    } else if (command == ".ac") {
      TakeAnalysis(s);
    } else if (command == ".print" || command == ".plot" || command == ".probe" ||
               command == ".save") {
      TakeOutputs(s, command);
    } else if (std::find(std::begin(kSkipped), std::end(kSkipped), command) != std::end(kSkipped)) {
      Note(s.Line, FormatText(Tr("%1 is skipped"), {command}));
    } else if (command == ".subckt" || command == ".ends") {
      Refuse(s.Line, FormatText(Tr("%1: subcircuits cannot be imported"), {command}));
    } else if (command == ".param" || command == ".func" || command == ".csparam") {
      Refuse(s.Line, FormatText(Tr("%1: parameters cannot be imported"), {command}));
    } else if (command == ".include" || command == ".inc" || command == ".lib") {
      Refuse(s.Line, FormatText(Tr("%1: other files cannot be read in; the netlist must hold "
                                   "the whole circuit"),
                                {command}));
    } else {
      Refuse(s.Line, FormatText(Tr("the command %1 cannot be imported"), {command}));
    }
  }

  // A node id for a name, ground 0; false (refused) when it is the 26th node.
  bool NodeOf(const TStatement& s, const std::string& name, int& id) {
    // Names are compared in lower case, so "Out" and "out" are one node; FNodeNames keeps the
    // spelling met first.
    const std::string key = Lower(name);
    if (key == "0" || key == "gnd") {
      id = kGround;
      return true;
    }
    if (const auto it = FNodeIds.find(key); it != FNodeIds.end()) {
      id = it->second;
      return true;
    }
    if (FNodeNames.size() >= static_cast<std::size_t>(MaxNode)) {
      // Only the first node too many is reported. Later statements that fail for the same reason
      // return false without a message of their own.
      if (!FTooManyNodes)
        Refuse(s.Line, FormatText(Tr("%1: node \"%2\" is one more than the 25 nodes a circuit "
                                     "can have"),
                                  {s.Words.front(), name}));
      FTooManyNodes = true;
      return false;
    }
    FNodeNames.push_back(name);
    // Taken after the name is added, so the first node gets id 1 and the name of node `id` is at
    // index id - 1.
    id = static_cast<int>(FNodeNames.size());
    FNodeIds.emplace(key, id);
    return true;
  }

  // Reads the `count` words after the element's name as nodes. The caller must have checked that
  // the statement has that many words.
  bool Pins(const TStatement& s, std::size_t count, std::vector<int>& pins) {
    pins.assign(count, kGround);
    for (std::size_t k = 0; k < count; ++k)
      if (!NodeOf(s, s.Words[k + 1], pins[k])) return false;
    return true;
  }

  // Names are compared without regard to case, so "r1" after "R1" is refused. NumberParts relies
  // on this: two elements of one letter cannot bring the same number.
  bool NewName(const TStatement& s) {
    if (FNames.insert(Lower(s.Words.front())).second) return true;
    Refuse(s.Line, FormatText(Tr("%1: a second element of this name"), {s.Words.front()}));
    return false;
  }

  bool ReadValue(const TStatement& s, const std::string& text, double& value) {
    const std::string& name = s.Words.front();
    // Tested before the number is read, so that the message speaks of parameters and not of a
    // badly written value.
    if (text.find('{') != std::string::npos || text.find('\'') != std::string::npos) {
      Refuse(s.Line, FormatText(Tr("%1: values in braces or quotes (parameters, expressions) "
                                   "cannot be imported"),
                                {name}));
      return false;
    }
    const std::optional<TSpiceValue> v = ReadSpiceValue(text);
    if (!v) {
      Refuse(s.Line, FormatText(Tr("%1: \"%2\" cannot be read as a value (a number with one of "
                                   "the suffixes f p n u m k meg g t mil and a unit, such as "
                                   "4.7k or 100nF)"),
                                {name, text}));
      return false;
    }
    // A note and not a refusal: "1M" is taken as 0.001, and the user is told, as a megohm may have
    // been meant.
    if (v->UpperM)
      Note(s.Line, FormatText(Tr("%1: \"%2\" is read as milli, as SPICE reads \"M\"; mega is "
                                 "\"meg\""),
                              {name, text}));
    value = v->Value;
    return true;
  }

  void AddElement(const TStatement& s, TPartType typ, std::vector<int> pins, double value) {
    // As with the nodes, the limit is reported once, however many elements follow.
    if (FElements.size() >= static_cast<std::size_t>(MaxParts)) {
      if (!FTooManyParts)
        Refuse(s.Line, FormatText(Tr("%1: one more than the 50 components a circuit can have"),
                                  {s.Words.front()}));
      FTooManyParts = true;
      return;
    }
    FElements.push_back({s.Line, s.Words.front(), typ, std::move(pins), value});
  }

  // R, L or C: two nodes and a value, bare or as "r=", "l=", "c="; "ic=" (an initial
  // condition of the transient analysis) is of no concern here.
  void TakePassive(const TStatement& s, TPartType typ,
                   std::initializer_list<std::string_view> valueKeys) {
    const std::string& name = s.Words.front();
    if (s.Words.size() < 3) {
      Refuse(s.Line, FormatText(Tr("%1: two nodes and a value are needed"), {name}));
      return;
    }
    std::optional<std::string> valueText;
    // Words 1 and 2 are the nodes. Of the rest one value is accepted, so in "R1 a b 1k 2k" the
    // second value is refused, as is an unknown key such as "tc=0.1".
    for (std::size_t k = 3; k < s.Words.size(); ++k) {
      const std::string& word = s.Words[k];
      const std::size_t eq = word.find('=');
      const std::string key = eq == std::string::npos ? "" : Lower(word.substr(0, eq));
      // An initial condition is passed over for L and C only; on a resistor the key is refused
      // like any other unknown one.
      if (eq != std::string::npos && typ != ptR && key == "ic") continue;
      const bool isValue = eq == std::string::npos ||
                           std::find(valueKeys.begin(), valueKeys.end(), key) != valueKeys.end();
      if (isValue && !valueText) {
        valueText = eq == std::string::npos ? word : word.substr(eq + 1);
        continue;
      }
      Refuse(s.Line, FormatText(Tr("%1: \"%2\" cannot be imported"), {name, word}));
      return;
    }
    if (!valueText) {
      Refuse(s.Line, FormatText(Tr("%1: the value is missing"), {name}));
      return;
    }
    double value = 0.0;
    if (!ReadValue(s, *valueText, value)) return;
    // A capacitor of 0 is let through here, because it is an open connection and does not join its
    // nodes.
    if (value == 0.0 && typ != ptC) {
      Refuse(s.Line, FormatText(Tr("%1: a value of 0 joins its nodes, which cannot be "
                                   "calculated"),
                                {name}));
      return;
    }
    std::vector<int> pins;
    // The name is tested first, so a second element of the same name adds no nodes.
    if (NewName(s) && Pins(s, 2, pins)) AddElement(s, typ, std::move(pins), value);
  }

  // "E name out+ out- in+ in- gain" with out- on ground: an amplifier of that gain.
  void TakeControlledSource(const TStatement& s) {
    const std::string& name = s.Words.front();
    // The characters looked for in the fourth word show other forms of the source, such as
    // "POLY(1)", which can also have six words and would otherwise have that word read as a node.
    if (s.Words.size() != 6 || s.Words[3].find_first_of("({=") != std::string::npos) {
      Refuse(s.Line, FormatText(Tr("%1: only the linear form \"E name out 0 in+ in- gain\" of a "
                                   "controlled source can be imported"),
                                {name}));
      return;
    }
    const std::string negative = Lower(s.Words[2]);
    if (negative != "0" && negative != "gnd") {
      Refuse(s.Line, FormatText(Tr("%1: the negative output must be ground (0)"), {name}));
      return;
    }
    double gain = 0.0;
    if (!ReadValue(s, s.Words[5], gain)) return;
    std::vector<int> pins(3, kGround);
    // The order is output, + input, - input, as BuildParts expects. The words are picked singly
    // because the negative output, word 2, stands between them and is ground already.
    if (!NewName(s) || !NodeOf(s, s.Words[1], pins[0]) || !NodeOf(s, s.Words[3], pins[1]) ||
        !NodeOf(s, s.Words[4], pins[2]))
      return;
    if (pins[0] == kGround) {
      Refuse(s.Line, FormatText(Tr("%1: the output is ground"), {name}));
      return;
    }
    AddElement(s, ptOP, std::move(pins), gain);
  }

  // The source that drives the input: one node on ground, the other is the input. Its
  // amplitude does not matter, as every response is taken relative to the input.
  void TakeSource(const TStatement& s) {
    const std::string& name = s.Words.front();
    // An accepted source has set FInput to the id of a node other than ground, so any value but 0
    // means there is one.
    if (FInput) {
      Refuse(s.Line, FormatText(Tr("%1: a second input source; only one independent voltage "
                                   "source can drive the input"),
                                {name}));
      return;
    }
    std::vector<int> pins;
    if (s.Words.size() < 3 || !Pins(s, 2, pins)) {
      // When the nodes failed instead, NodeOf has dealt with the refusal and no second message is
      // given.
      if (s.Words.size() < 3) Refuse(s.Line, FormatText(Tr("%1: two nodes are needed"), {name}));
      return;
    }
    // True when both nodes are ground or neither is; exactly one must be.
    if ((pins[0] == kGround) == (pins[1] == kGround)) {
      Refuse(s.Line, FormatText(Tr("%1: the input source needs one node on ground (0) and the "
                                   "other on the input"),
                                {name}));
      return;
    }
    // The source is kept only as this id. It becomes no element, so it takes no place among the
    // components and its name is not entered in FNames.
    FInput = pins[0] == kGround ? pins[1] : pins[0];
    // The amplitude may be written as "AC 1" or "AC=1"; Words has already closed up blanks around
    // the "=".
    const bool ac = std::any_of(s.Words.begin() + 3, s.Words.end(), [](const std::string& w) {
      return Lower(w) == "ac" || Lower(w).starts_with("ac=");
    });
    if (!ac)
      Note(s.Line, FormatText(Tr("%1 has no AC amplitude; the program drives the input with "
                                 "1 V all the same"),
                              {name}));
  }

  // ".ac dec|oct|lin POINTS FROM TO": the limits and the kind of axis; the axis always has
  // 501 points.
  void TakeAnalysis(const TStatement& s) {
    if (FHaveAnalysis) {
      Note(s.Line, Tr("a further .ac line is skipped; the first one gives the frequency axis"));
      return;
    }
    const std::string kind = s.Words.size() > 1 ? Lower(s.Words[1]) : "";
    std::optional<TSpiceValue> points, from, to;
    if (s.Words.size() == 5) {
      points = ReadSpiceValue(s.Words[2]);
      from = ReadSpiceValue(s.Words[3]);
      to = ReadSpiceValue(s.Words[4]);
    }
    // The number of points must be readable and at least 1, but is not kept.
    if ((kind != "dec" && kind != "oct" && kind != "lin") || !points || !from || !to ||
        !(points->Value >= 1)) {
      Refuse(s.Line, Tr(".ac: \"dec\", \"oct\" or \"lin\", the number of points and the start "
                        "and stop frequency are needed"));
      return;
    }
    const bool log = kind != "lin";
    if (log && !(from->Value > 0)) {
      Refuse(s.Line, Tr(".ac: a logarithmic sweep needs a start frequency above 0"));
      return;
    }
    // A linear sweep may start at 0. The comparisons are written so that a value that is not a
    // number would fail them.
    if (!(from->Value >= 0 && to->Value > from->Value)) {
      Refuse(s.Line, Tr(".ac: the stop frequency must lie above the start frequency"));
      return;
    }
    // Set only by an accepted line, so a refused one is not taken for the first. ".ac dec 10 1
    // 1meg" gives a logarithmic axis from 1 to 1e6 Hz; "oct" gives the same kind of axis.
    FHaveAnalysis = true;
    FFrequency.Mode = log ? scLog : scLin;
    FFrequency.SBeg = from->Value;
    FFrequency.SEnd = to->Value;
  }

  // The node voltages of an output list: "v(node)", "vdb(node)", "vp(node)", "vm(node)" (and
  // "vr", "vi"), optionally against ground, after an optional analysis type. Lists for other
  // analyses are skipped.
  void TakeOutputs(const TStatement& s, const std::string& command) {
    // Works on the text and not on the words, as "v(out, 0)" has a blank inside its parentheses
    // and would fall into two words.
    std::string_view rest = Trim(std::string_view(s.Text).substr(command.size()));
    const std::string type = Lower(rest.substr(0, rest.find_first_of(" \t(")));
    static const char* const kOtherAnalyses[] = {"dc", "tran", "noise", "disto", "op",
                                                 "pz", "sens", "tf",    "sp"};
    if (std::find(std::begin(kOtherAnalyses), std::end(kOtherAnalyses), type) !=
        std::end(kOtherAnalyses)) {
      Note(s.Line, FormatText(Tr("%1 %2 is skipped"), {command, type}));
      return;
    }
    if (type == "ac") rest = Trim(rest.substr(2));
    // Each round takes one item off the front. `rest` is trimmed, so the item has a name or starts
    // with a parenthesis, and at least one character goes each time. For "vdb(out) v(3)" the first
    // round finds the function "vdb", the inside "out" and leaves "v(3)".
    while (!rest.empty()) {
      std::size_t i = 0;
      while (i < rest.size() && !IsBlank(rest[i]) && rest[i] != '(') ++i;
      const std::string function = Lower(rest.substr(0, i));
      std::size_t j = i;
      while (j < rest.size() && IsBlank(rest[j])) ++j;
      std::string_view inside;
      bool hasArguments = j < rest.size() && rest[j] == '(';
      if (hasArguments) {
        int depth = 0;
        std::size_t k = j;
        // Counts the depth to find the matching parenthesis. Without one, k ends at the end of the
        // text, and everything after the opening parenthesis is the inside.
        for (; k < rest.size(); ++k) {
          if (rest[k] == '(') ++depth;
          if (rest[k] == ')' && --depth == 0) break;
        }
        inside = rest.substr(j + 1, std::min(k, rest.size()) - j - 1);
        i = std::min(k + 1, rest.size());
      }
      const std::string item(Trim(rest.substr(0, i)));
      rest = Trim(rest.substr(i));
      TakeOutputItem(s.Line, function, hasArguments, inside, item);
    }
  }

  void TakeOutputItem(int line, const std::string& function, bool hasArguments,
                      std::string_view inside, const std::string& item) {
    static const char* const kVoltages[] = {"v", "vdb", "vp", "vm", "vr", "vi"};
    static const char* const kEverything[] = {"all", "alli", "allv", "allp"};
    // These words name no single node. They add no output, so if nothing else is asked for
    // TakeOutputNodes falls back to the highest node.
    if (!hasArguments && std::find(std::begin(kEverything), std::end(kEverything), function) !=
                             std::end(kEverything))
      return;
    const bool voltage = hasArguments && std::find(std::begin(kVoltages), std::end(kVoltages),
                                                   function) != std::end(kVoltages);
    // The part before the comma, or the whole when there is none: "3,0" gives "3".
    std::string node(Trim(inside.substr(0, inside.find(','))));
    if (voltage && inside.find(',') != std::string_view::npos) {
      const std::string against = Lower(Trim(inside.substr(inside.find(',') + 1)));
      if (against != "0" && against != "gnd") {
        Note(line, FormatText(Tr("%1 is not a voltage against ground and not taken as an "
                                 "output"),
                              {item}));
        return;
      }
    }
    if (!voltage) {
      Note(line, FormatText(Tr("%1 is not a node voltage and not taken as an output"), {item}));
      return;
    }
    if (node.size() >= 2 && node.front() == '"' && node.back() == '"')
      node = node.substr(1, node.size() - 2);
    // Only the node is kept, not whether its level, phase or magnitude was asked for. Whether the
    // node exists is tested in TakeOutputNodes, when all elements are known.
    FOutputs.push_back({line, item, Lower(node)});
  }

  // An id is given by first appearance in the netlist, the number is the one used in the circuit.
  // They differ as the input must be node 1; valid only after NumberNodes.
  int NodeNumberOf(int id) const { return FNumbers[static_cast<std::size_t>(id)]; }

  // Node numbers in the order of appearance, the input first.
  void NumberNodes() {
    // Entry 0 stays 0, so ground keeps its number. If "a", "in" and "b" appear in this order and
    // "in" is the input, their ids 1, 2, 3 become the numbers 2, 1, 3.
    FNumbers.assign(FNodeNames.size() + 1, 0);
    FNumbers[static_cast<std::size_t>(FInput)] = 1;
    FResult.Nodes.push_back({FNodeNames[static_cast<std::size_t>(FInput) - 1], 1});
    int next = 2;
    for (std::size_t id = 1; id <= FNodeNames.size(); ++id) {
      if (static_cast<int>(id) == FInput) continue;
      // The list is filled in the order of the numbers, so its last entry is the highest node;
      // TakeOutputNodes uses that.
      FResult.Nodes.push_back({FNodeNames[id - 1], next});
      FNumbers[id] = next++;
    }
  }

  // Netlist names that are the program's own ("R12") keep their number; the others are
  // numbered on and keep their name as the component's note.
  static void NumberParts(TCircuit& c, const std::vector<TElement>& elements) {
    std::vector<bool> own(elements.size(), false);
    for (std::size_t q = 0; q < elements.size(); ++q) {
      const std::string& name = elements[q].Name;
      std::int32_t nr = 0;
      const char* first = name.data() + 1;
      const char* last = name.data() + name.size();
      const auto r = std::from_chars(first, last, nr);
      // The whole rest of the name must be a number from 1 without a leading zero. "R12"
      // qualifies; "R1a", "R012" and "R-5" do not, as the number alone would not give the name
      // back.
      own[q] = r.ec == std::errc() && r.ptr == last && nr >= 1 && *first != '0';
      c.Parts[static_cast<int>(q) + 1].Nr = own[q] ? nr : 0;
    }
    // A second pass, so that all kept numbers are in place before NextPartNr is asked for the
    // others. In one pass "Rload" ahead of "R1" could be given the 1.
    for (std::size_t q = 0; q < elements.size(); ++q) {
      TPart& p = c.Parts[static_cast<int>(q) + 1];
      if (!own[q]) p.Nr = NextPartNr(c, p.Typ, static_cast<int>(q) + 1);
      // "r12" differs from its part name only in case and needs no note, while "Rload" keeps its
      // name there.
      if (Lower(PartName(p)) != Lower(elements[q].Name)) p.Desc = elements[q].Name;
    }
  }

  bool BuildParts(TCircuit& c) {
    // By node id, the element whose amplifier output is on that node, counted from 1; 0 means
    // none. Two ideal outputs on one node, or one on the input, would contradict each other and
    // are refused.
    std::vector<int> driver(FNodeNames.size() + 1, 0);
    for (const TElement& e : FElements) {
      TPart p;
      p.Typ = e.Typ;
      p.Value = e.Value;
      p.Freq = DefaultPartFreq;
      if (e.Typ == ptOP) {
        const auto out = static_cast<std::size_t>(e.Pins[0]);
        if (e.Pins[0] == FInput) {
          Refuse(e.Line, FormatText(Tr("%1: the output drives the input node"), {e.Name}));
          return false;
        }
        if (driver[out] != 0) {
          Refuse(e.Line, FormatText(Tr("%1: its output node is driven by %2 already"),
                                    {e.Name, FElements[driver[out] - 1].Name}));
          return false;
        }
        // The distance from the start of the vector is the index of the element, so `e` must stay
        // a reference and not become a copy.
        driver[out] = static_cast<int>(&e - FElements.data()) + 1;
        p.KnO = NodeNumberOf(e.Pins[0]);
        // A negative gain is the positive one between swapped inputs.
        const bool swap = e.Value < 0;
        // With a gain of -10 between "a" (+) and "b" (-), the part gets "b" as + input, "a" as -
        // input and the value 10.
        p.KnP = NodeNumberOf(e.Pins[swap ? 2 : 1]);
        p.KnN = NodeNumberOf(e.Pins[swap ? 1 : 2]);
        p.Value = std::fabs(e.Value);
        p.Freq = kIdealCornerHz;
      } else {
        p.KnP = NodeNumberOf(e.Pins[0]);
        p.KnN = NodeNumberOf(e.Pins[1]);
      }
      // Parts count from 1 and follow the order of FElements; NumberParts relies on element q
      // being part q + 1. Build sets PartCount to 0 beforehand.
      c.Parts[++c.PartCount] = std::move(p);
    }
    NumberParts(c, FElements);
    return true;
  }

  // Up to four outputs in the order asked for; without any, the highest node.
  void TakeOutputNodes(TCircuit& c) {
    c.ONodeCount = 0;
    for (const TOutputRequest& o : FOutputs) {
      int id = kGround;
      const auto it = FNodeIds.find(o.Node);
      if (o.Node == "0" || o.Node == "gnd") {
        Note(o.Line, FormatText(Tr("%1 is ground and not taken as an output"), {o.Item}));
        continue;
      }
      if (it == FNodeIds.end()) {
        Note(o.Line, FormatText(Tr("%1: there is no such node; not taken as an output"), {o.Item}));
        continue;
      }
      id = it->second;
      if (id == FInput) {
        Note(o.Line, FormatText(Tr("%1 is the input and not taken as an output"), {o.Item}));
        continue;
      }
      const int node = NodeNumberOf(id);
      // The outputs taken so far are in places 1 to ONodeCount. A node asked for twice, as by
      // "vdb(2) vp(2)", is one output; testing this before the limit keeps a repeated node from
      // causing a note about too many outputs.
      if (std::find(c.OutNodes.begin() + 1, c.OutNodes.begin() + 1 + c.ONodeCount, node) !=
          c.OutNodes.begin() + 1 + c.ONodeCount)
        continue;
      if (c.ONodeCount == MaxOutNodes) {
        Note(o.Line,
             FormatText(Tr("%1 is not taken: a circuit has at most four outputs"), {o.Item}));
        continue;
      }
      c.OutNodes[++c.ONodeCount] = node;
    }
    if (c.ONodeCount > 0 || FNodeNames.size() < 2) return;
    // The nodes are numbered without gaps from 1, so their count is the highest number. With the
    // input as the only node there is nothing to choose, and the function has returned above.
    const int highest = static_cast<int>(FNodeNames.size());
    c.OutNodes[c.ONodeCount = 1] = highest;
    Note(0, FormatText(Tr("no output is named by .print, .plot, .probe or .save; the output is "
                          "the highest node, %1 (%2)"),
                       {std::to_string(highest), FResult.Nodes.back().Name}));
  }

  std::string Description() {
    std::string title = FTitle;
    if (CodePoints(title) > kMaxTitle) {
      title = CutToCodePoints(title, kMaxTitle);
      Note(1,
           FormatText(Tr("the title is shortened to %1 characters"), {std::to_string(kMaxTitle)}));
    }
    // When every node is named by the number it gets, the mapping would say nothing new and is
    // left out.
    const bool numbered =
        std::all_of(FResult.Nodes.begin(), FResult.Nodes.end(),
                    [](const TNetlistNode& n) { return n.Name == std::to_string(n.Node); });
    if (numbered) return title;
    const std::string mapping = NodeMappingText(FResult.Nodes);
    // The title "Filter" with the nodes "in" and "out" becomes "Filter (in=1, out=2)". If this is
    // too long, the title stands alone.
    const std::string both = title.empty() ? mapping : title + " (" + mapping + ")";
    return CodePoints(both) <= kMaxDescription ? both : title;
  }

  void Build() {
    if (!FInput) {
      Refuse(0, Tr("no independent voltage source (V) drives an input"));
      return;
    }
    // Must come first: the parts, the outputs and the description all use the numbers or the node
    // list made here.
    NumberNodes();
    TCircuitData data;
    TCircuit& c = data.Circuit;
    c.PartCount = 0;
    if (!BuildParts(c)) return;
    c.InNode = 1;
    TakeOutputNodes(c);
    if (FHaveAnalysis)
      data.Scales.ScFreq = FFrequency;
    else
      Note(0, Tr("there is no .ac line; the frequency axis is that of a new circuit, 10 Hz to "
                 "100 kHz, logarithmic"));
    c.Description = Description();
    if (const std::string problem = CheckCircuit(c, data.Scales); !problem.empty()) {
      Refuse(0, problem);
      return;
    }
    FResult.Data = std::move(data);
  }

  TNetlistImport& FResult;
  std::size_t FDroppedNotes = 0, FDroppedRefusals = 0;
  std::vector<TStatement> FStatements;
  std::string FTitle;
  bool FHaveTitleCommand = false;
  std::vector<std::string> FNodeNames;            // by id - 1, as first written
  std::unordered_map<std::string, int> FNodeIds;  // lower case name -> id
  std::set<std::string> FNames;                   // element names, lower case
  std::vector<TElement> FElements;
  std::vector<TOutputRequest> FOutputs;
  std::vector<int> FNumbers;  // node number by id
  int FInput = 0;             // node id of the input, 0 before the source
  bool FTooManyNodes = false, FTooManyParts = false;
  bool FHaveAnalysis = false;
  // An accepted ".ac" line overwrites the mode and both limits. Without one this member is not
  // used, and the circuit keeps the axis it starts with.
  TScale FFrequency{true, scLog, 10.0, 100000.0};
};

}  // namespace

bool ReadNetlist(std::string_view Bytes, TNetlistImport& Result) {
  return TNetlistReader(Result).Read(Bytes);
}

bool LoadNetlist(const std::string& FileName, TNetlistImport& Result, std::string& Message) {
  // Refusals of a netlist that could be read are in Result.Refusals and not in Message, so after
  // false the caller has to look at both.
  Message.clear();
  std::string bytes;
  if (!ReadTextFileBytes(FileName, bytes, Message)) {
    // Clears what an earlier import left, so that its circuit or notes are not taken for those of
    // this file.
    Result = TNetlistImport{};
    return false;
  }
  return ReadNetlist(bytes, Result);
}

// The nodes are listed in the order given, as in "in=1, out=2"; an empty list gives an empty text.
std::string NodeMappingText(const std::vector<TNetlistNode>& Nodes) {
  std::string text;
  for (const TNetlistNode& n : Nodes) {
    if (!text.empty()) text += ", ";
    text += n.Name + "=" + std::to_string(n.Node);
  }
  return text;
}

std::string NetlistNoteText(std::string_view SourceName, const TNetlistNote& Note) {
  std::string text(SourceName);
  if (Note.Line > 0) text += ":" + std::to_string(Note.Line);
  return text + ": " + Note.Text;
}

}  // namespace tlm
