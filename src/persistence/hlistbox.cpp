/*
 * Keeps a list of strings, newest first and without duplicates on adding, and mirrors it behind
 * the existing entries of a menu and of a string list; a second menu receives copies of the
 * mirrored menu entries. A change takes the mirrored entries out, alters FItems and builds them
 * again. The menu entries must go first, because their removal looks up the checked item by
 * position in the old list. LoadFromIni and AssignList alter the items alone, so the mirrors lag
 * until a later change or setter rebuilds them.
 */
#include "persistence/hlistbox.h"

#include <algorithm>
#include <charconv>

#include "env/inifile.h"

namespace tlm {

namespace {

std::string HistoryKey(int index) { return "History" + std::to_string(index); }

// In a menu caption a single ampersand marks the hot key, so one that belongs to a file name has
// to be doubled to be displayed.
std::string DoubleAmpersands(std::string_view s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

// The destructor still touches the attached menus, so they must outlive this object or be detached
// first with a null pointer.
THistoryList::~THistoryList() { RemoveMenuEntries(); }

std::vector<std::string> THistoryList::Items() const {
  std::vector<std::string> items;
  items.reserve(FItems.size());
  for (const TEntry& e : FItems) items.push_back(e.Text);
  return items;
}

int THistoryList::IndexOf(std::string_view s) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].Text, s)) return static_cast<int>(i);
  return -1;
}

// The number is hexadecimal and starts at 1: index 9 gives "A" and index 15 gives "10". ItemClick
// reads it back up to the first blank, so the two must change together.
std::string THistoryList::Caption(int index) const {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, index + 1, 16);
  std::string caption(digits, r.ptr);
  std::transform(caption.begin(), caption.end(), caption.begin(),
                 [](char c) { return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 32) : c; });
  caption += ' ';
  caption += Strings(index);
  return FShowHotKeys ? caption : DoubleAmpersands(caption);
}

// Deletes from the end down to MenuSizeBefore, which leaves the owner's entries in place. The
// checked item is remembered by its text, since its position may differ after the change.
void THistoryList::RemoveMenuEntries() {
  FCheckedItem.clear();
  if (FMenu) {
    while (FMenu->Count() > MenuSizeBefore) {
      const int last = FMenu->Count() - 1;
      if (FMenu->Entry(last).Checked) {
        // The menu may lag behind the list after LoadFromIni or AssignList.
        const int item = last - MenuSizeBefore - SeparatorCount;
        if (item >= 0 && item < Count()) FCheckedItem = FItems[item].Text;
      }
      FMenu->Delete(last);
    }
  }
  if (FMenu2)
    while (FMenu2->Count() > 0) FMenu2->Delete(FMenu2->Count() - 1);
}

void THistoryList::BuildMenuEntries() {
  if (!FMenu) return;
  // An otherwise empty menu gets no separator, and SeparatorCount then keeps the 0 from SetMenu.
  if (MenuSizeBefore > 0) {
    TMenuEntry separator;
    separator.Caption = "-";
    separator.Separator = true;
    FMenu->Append(separator);
    SeparatorCount = 1;
  }
  for (int i = 0; i < Count(); ++i) {
    TMenuEntry e;
    e.Caption = Caption(i);
    e.Enabled = true;
    e.Checked = FRadioMenu && FItems[i].Text == FCheckedItem;
    e.RadioItem = FRadioMenu;
    e.GroupIndex = kRadioGroup;
    FMenu->Append(e);
  }
  if (FMenu2) {
    while (FMenu2->Count() > 0) FMenu2->Delete(FMenu2->Count() - 1);
    for (int k = MenuSizeBefore; k < FMenu->Count(); ++k) FMenu2->Append(FMenu->Entry(k));
  }
}

void THistoryList::RemoveListMirror() {
  if (!FList) return;
  // Cuts back to the size found in SetStrList, so strings appended later by others are lost as
  // well.
  if (static_cast<int>(FList->size()) > ListSizeBefore) FList->resize(ListSizeBefore);
}

void THistoryList::AppendListMirror() {
  if (!FList) return;
  for (const TEntry& e : FItems) FList->push_back(e.Text);
}

void THistoryList::AddString(const std::string& s) { AddStringObject(s, {}); }

// A string already present is erased and inserted at the front, with the new spelling and object.
// The list grows by at most one, so a single pop_back restores the limit.
void THistoryList::AddStringObject(const std::string& s, std::any object) {
  if (s.empty()) return;
  const int old = IndexOf(s);
  RemoveMenuEntries();
  if (old >= 0) FItems.erase(FItems.begin() + old);
  FItems.insert(FItems.begin(), TEntry{s, std::move(object)});
  if (Count() > FMaxLen) FItems.pop_back();
  BuildMenuEntries();
  RemoveListMirror();
  AppendListMirror();
}

void THistoryList::RemString(std::string_view s) {
  const int index = IndexOf(s);
  RemoveMenuEntries();
  if (index >= 0) FItems.erase(FItems.begin() + index);
  // The mirrors are rebuilt even when the string was not found, which also brings a lagging menu
  // up to date.
  BuildMenuEntries();
  RemoveListMirror();
  AppendListMirror();
}

void THistoryList::ClearAll() {
  RemoveMenuEntries();
  RemoveListMirror();
  FItems.clear();
}

void THistoryList::CheckChild(THistoryMenu* menu, int index) {
  if (!menu || index < 0 || index >= menu->Count()) return;
  const TMenuEntry target = menu->Entry(index);
  if (target.RadioItem) {
    for (int k = 0; k < menu->Count(); ++k) {
      if (k == index) continue;
      const TMenuEntry e = menu->Entry(k);
      if (e.RadioItem && e.GroupIndex == target.GroupIndex && e.Checked) menu->SetChecked(k, false);
    }
  }
  menu->SetChecked(index, true);
}

bool THistoryList::SelectMenuItem(std::string_view s) {
  const int index = IndexOf(s);
  if (index < 0) return false;
  // The owner's entries and the separator come first, so the item's index is shifted by both.
  CheckChild(FMenu, index + MenuSizeBefore + SeparatorCount);
  return true;
}

// Finds the item by the number in the caption and not by the position, because the same item
// stands at different positions in the two menus. "1F name" gives 31 and so FItems[30].
void THistoryList::ItemClick(THistoryMenu* menu, int index) {
  if (!menu || index < 0 || index >= menu->Count()) return;
  CheckChild(menu, index);
  std::string number = menu->Entry(index).Caption;
  number = number.substr(0, number.find(' '));
  if (const auto amp = number.find('&'); amp != std::string::npos) number.erase(amp, 1);
  int n = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), n, 16);
  // The whole number must be readable; a separator's "-" gives 0 and is ignored below.
  if (r.ec != std::errc() || r.ptr != number.data() + number.size()) n = 0;
  // Entries shown before a LoadFromIni may no longer exist.
  if (n <= 0 || n > Count()) return;
  if (FOnAutoItemClick)
    FOnAutoItemClick(FMenu, FItems[n - 1].Text);
  else if (FOnAutoItemClickIndex)
    FOnAutoItemClickIndex(FMenu, n - 1);
}

void THistoryList::SaveToIni(TIniFile& ini, std::string_view section, bool erase) const {
  // Without erasing, a list that shrank from five to three items would leave History3 and History4
  // behind, and LoadFromIni would read them again.
  if (erase) ini.EraseSection(section);
  for (int i = 0; i < Count(); ++i) {
    // A lone blank would not survive the trimming of ini values.
    const std::string& text = FItems[i].Text;
    ini.WriteString(section, HistoryKey(i), text == " " ? std::string_view("?") : text);
  }
}

bool THistoryList::SaveToIni(const std::string& iniName, std::string_view section, bool erase,
                             std::string& error) const {
  TIniFile ini(iniName);
  if (!ini.Load(error)) return false;
  SaveToIni(ini, section, erase);
  return ini.UpdateFile(error);
}

// Gaps in the numbering are skipped, and the objects attached to items are not stored, so they
// come back empty.
void THistoryList::LoadFromIni(const TIniFile& ini, std::string_view section) {
  FItems.clear();
  for (int i = 0; i < FMaxLen; ++i) {
    std::string value = ini.ReadString(section, HistoryKey(i), "");
    if (value == "?") value = " ";
    if (!value.empty()) FItems.push_back(TEntry{std::move(value), {}});
  }
}

bool THistoryList::LoadFromIni(const std::string& iniName, std::string_view section,
                               std::string& error) {
  TIniFile ini(iniName);
  if (!ini.Load(error)) return false;
  LoadFromIni(ini, section);
  return true;
}

void THistoryList::AssignList(const std::vector<std::string>& list) {
  FItems.clear();
  for (std::size_t i = 0; i < list.size() && static_cast<int>(i) < FMaxLen; ++i)
    FItems.push_back(TEntry{list[i], {}});
}

void THistoryList::SetMenu(THistoryMenu* menu) {
  // The old menu is cleaned while its own MenuSizeBefore still holds; the new menu is measured
  // before anything is appended to it.
  RemoveMenuEntries();
  FMenu = menu;
  SeparatorCount = 0;
  MenuSizeBefore = menu ? menu->Count() : 0;
  BuildMenuEntries();
}

void THistoryList::SetMenu2(THistoryMenu* menu) {
  if (menu == FMenu2) return;
  RemoveMenuEntries();
  FMenu2 = menu;
  BuildMenuEntries();
}

void THistoryList::SetStrList(std::vector<std::string>* list) {
  RemoveListMirror();
  FList = list;
  ListSizeBefore = list ? static_cast<int>(list->size()) : 0;
  AppendListMirror();
}

void THistoryList::SetMaxLen(int maxLen) {
  // A limit outside 1 ... kMaxMaxLen is ignored without notice. Raising the limit needs no
  // rebuild, lowering it drops items from the old end.
  if (maxLen < 1 || maxLen > kMaxMaxLen || maxLen == FMaxLen) return;
  FMaxLen = maxLen;
  if (Count() > FMaxLen) {
    RemoveMenuEntries();
    FItems.resize(FMaxLen);
    BuildMenuEntries();
    RemoveListMirror();
    AppendListMirror();
  }
}

void THistoryList::SetRadioMenu(bool radio) {
  if (radio == FRadioMenu) return;
  // The flag changes between removal and rebuilding, so that the remembered check mark can be set
  // on the new entries.
  RemoveMenuEntries();
  FRadioMenu = radio;
  BuildMenuEntries();
}

void THistoryList::SetShowHotKeys(bool show) {
  if (show == FShowHotKeys) return;
  RemoveMenuEntries();
  FShowHotKeys = show;
  BuildMenuEntries();
}

}  // namespace tlm
