#pragma once
// The measurements window: a table with a row per output and variant, copied as
// tab-separated text (pastes into a spreadsheet) or saved as CSV. The main window opens it
// with ShowMeasureWindow and hands it every new table with SetTable.
#include <QWidget>
#include <functional>
#include <string>

#include "analysis/measure_table.h"

class QTableWidget;

namespace tlm {

class TMeasureWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TMeasureWindow(QWidget* Parent = nullptr);

  void SetTable(const TMeasureTable& Table);
  const TMeasureTable& Table() const { return FTable; }

  // The whole table, tab-separated with the user's decimal separator, to the clipboard.
  void CopyTable();
  // Replaces the file in one step; false with the system's reason.
  bool SaveCsv(const QString& FileName, std::string& Error) const;
  // Asks for a file name, saves, and shows a failure in an error box.
  void SaveCsvAs();

  // Chooses the file name for SaveCsvAs instead of the file dialog (tests); an empty name
  // cancels. Returns the hook it replaces.
  using TFileNameHook = std::function<QString(QWidget* Parent)>;
  static TFileNameHook SetFileNameHook(TFileNameHook Hook);

 private:
  TMeasureTable FTable;
  QTableWidget* FGrid;
};

// Opens the owner's measurements window, created on first use, shows Table and raises it.
TMeasureWindow* ShowMeasureWindow(QWidget* Owner, const TMeasureTable& Table);

}  // namespace tlm
