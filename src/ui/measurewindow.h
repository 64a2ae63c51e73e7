#pragma once
// The measurements window, on pages: the table with a row per output and variant (with the
// tolerance band's spread and the linearised worst case beside it), the sensitivities of one
// curve's quantities to every component, one quantity against the variable component's value,
// and the poles and zeros of every transfer function. Each page is copied as tab-separated
// text (pastes into a spreadsheet) or saved as CSV. Everything on it comes from one
// calculation, handed over whole by its controller (TMeasureController).
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "analysis/measure_table.h"
#include "calc/measurement_set.h"
#include "plot/canvas.h"
#include "ui/parts_controller.h"

class QLabel;
class QTabWidget;
class QTableWidget;

namespace tlm {

class TMeasurePage;

// What the window shows: the calculation, what was measured of it and the table made from
// that (with the band shown at the time).
struct TMeasureContent {
  TCalculationPtr Calculation;
  std::shared_ptr<const TMeasurementSet> Set;
  TMeasureTable Table;
  std::array<TColor, 5> Colors{};  // each output's colour, by its place 1 ... 4
  std::string FileStem;            // the circuit's file name without folder and extension
};

class TMeasureWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TMeasureWindow(QWidget* Parent = nullptr);
  ~TMeasureWindow() override;

  enum TPageIndex { piValues, piSensitivities, piByValue, piPoles };

  // The pages show the content; choices made on them stay where the new content allows.
  void SetContent(TMeasureContent Content);
  // Nothing is calculated: the pages are empty.
  void Clear();
  // A measurement is under way (the status line says so) or not.
  void SetMeasuring(bool Measuring);
  const TMeasureContent& Content() const { return *FContent; }
  const TMeasureTable& Table() const { return FContent->Table; }

  QTabWidget* Pages() const { return FPages; }
  TMeasurePage* Page(TPageIndex Index) const;
  // The column that the component list shows for the quantity chosen on the sensitivities
  // page; empty when none is chosen.
  TSensitivityColumn ListColumn() const;

  // The page shown, tab-separated with the user's decimal separator, to the clipboard.
  void CopyPage();
  // The page shown as CSV into the file, replaced in one step; false with the reason.
  bool SaveCsv(const std::string& FileName, std::string& Error) const;
  // Asks for a file name through the dialog service, saves, and shows a failure.
  void SaveCsvAs();

 signals:
  // The list's column is to follow: another quantity or curve was chosen, new content came,
  // or the window was shown or hidden.
  void ListColumnChanged();

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void FillShownPage();

  std::unique_ptr<TMeasureContent> FContent;
  QTabWidget* FPages = nullptr;
  std::array<TMeasurePage*, 4> FPageList{};
  std::array<bool, 4> FStale{};
  QLabel* FStatus = nullptr;
};

// Opens the owner's measurements window, created on first use beside the owner, and raises it.
TMeasureWindow* ShowMeasureWindow(QWidget* Owner);

}  // namespace tlm
