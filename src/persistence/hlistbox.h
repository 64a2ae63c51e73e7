#pragma once
// THistoryList: a bounded list of strings, most recent first, that mirrors itself as
// numbered entries into a menu and is stored in a section of an ini file.
#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tlm {

class TIniFile;

// One child of a menu as the list sees it.
struct TMenuEntry {
  std::string Caption;  // "&" marks the accelerator, "&&" stands for itself
  bool Separator = false;
  bool Checked = false;
  bool RadioItem = false;
  bool Enabled = true;
  int GroupIndex = 0;
};

// The menu whose children show the list. The window's adapter maps it onto its menu and
// calls THistoryList::ItemClick when the user picks one of the list's entries.
class THistoryMenu {
 public:
  virtual ~THistoryMenu() = default;
  virtual int Count() const = 0;
  virtual TMenuEntry Entry(int index) const = 0;
  virtual void Append(const TMenuEntry& entry) = 0;
  virtual void Delete(int index) = 0;
  // Changes this child only; the list itself unchecks the other radio entries.
  virtual void SetChecked(int index, bool checked) = 0;
};

using TListMenuEvent = std::function<void(THistoryMenu* sender, const std::string& menuText)>;
using TListMenuEventIndex = std::function<void(THistoryMenu* sender, int index)>;

class THistoryList {
 public:
  static constexpr int kDefaultMaxLen = 15;
  static constexpr int kMaxMaxLen = 100;
  static constexpr int kRadioGroup = 99;

  THistoryList() = default;
  // Removes its entries from the menus, which must still exist (or be detached first).
  ~THistoryList();
  THistoryList(const THistoryList&) = delete;
  THistoryList& operator=(const THistoryList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int index) const { return FItems.at(index).Text; }
  const std::any& Objects(int index) const { return FItems.at(index).Object; }
  std::vector<std::string> Items() const;
  // Without regard to letter case; -1 when absent.
  int IndexOf(std::string_view s) const;

  void AddString(const std::string& s);
  void AddStringObject(const std::string& s, std::any object);
  void RemString(std::string_view s);
  void ClearAll();
  bool SelectMenuItem(std::string_view s);

  void SaveToIni(TIniFile& ini, std::string_view section, bool erase) const;
  // Reads, changes and writes back the named file; false with the message in `error`.
  bool SaveToIni(const std::string& iniName, std::string_view section, bool erase,
                 std::string& error) const;
  void LoadFromIni(const TIniFile& ini, std::string_view section);
  bool LoadFromIni(const std::string& iniName, std::string_view section, std::string& error);
  void AssignList(const std::vector<std::string>& list);

  // The window's adapter calls this when child `index` of `menu` (Menu or Menu2) is picked.
  void ItemClick(THistoryMenu* menu, int index);

  THistoryMenu* Menu() const { return FMenu; }
  void SetMenu(THistoryMenu* menu);
  THistoryMenu* Menu2() const { return FMenu2; }
  void SetMenu2(THistoryMenu* menu);
  std::vector<std::string>* StrList() const { return FList; }
  void SetStrList(std::vector<std::string>* list);

  int MaxLen() const { return FMaxLen; }
  void SetMaxLen(int maxLen);
  bool RadioMenu() const { return FRadioMenu; }
  void SetRadioMenu(bool radio);
  bool ShowHotKeys() const { return FShowHotKeys; }
  void SetShowHotKeys(bool show);
  const std::string& CheckedItem() const { return FCheckedItem; }

  void SetOnAutoItemClick(TListMenuEvent event) { FOnAutoItemClick = std::move(event); }
  void SetOnAutoItemClickIndex(TListMenuEventIndex event) {
    FOnAutoItemClickIndex = std::move(event);
  }

  // The caption of the entry at `index`: its number in hexadecimal, a blank and the text.
  std::string Caption(int index) const;

 private:
  struct TEntry {
    std::string Text;
    std::any Object;
  };

  void RemoveMenuEntries();
  void BuildMenuEntries();
  void RemoveListMirror();
  void AppendListMirror();
  void CheckChild(THistoryMenu* menu, int index);

  std::vector<TEntry> FItems;
  THistoryMenu* FMenu = nullptr;
  THistoryMenu* FMenu2 = nullptr;
  std::vector<std::string>* FList = nullptr;
  int SeparatorCount = 0;
  int ListSizeBefore = 0;
  int MenuSizeBefore = 0;
  TListMenuEvent FOnAutoItemClick;
  TListMenuEventIndex FOnAutoItemClickIndex;
  bool FShowHotKeys = true;
  bool FRadioMenu = false;
  std::string FCheckedItem;
  int FMaxLen = kDefaultMaxLen;
};

}  // namespace tlm
