#pragma once
// The pages of the measurements window. Each fills itself from the window's content and gives
// what it shows as tab-separated text and as CSV.
#include <QWidget>
#include <optional>
#include <string>

#include "analysis/measure_table.h"
#include "ui/measurewindow.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tlm {

class TMeasurePage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Fills the page; a costly page is filled only when it is shown.
  virtual void Fill(const TMeasureContent& Content) = 0;
  virtual bool Costly() const { return false; }
  // What the page shows, to copy (DecSep: the user's separator) and to save.
  virtual std::string TabText(const TMeasureContent& Content, char DecSep) const = 0;
  virtual std::string Csv(const TMeasureContent& Content) const = 0;
  // The file name proposed for the CSV, after the circuit's own name.
  virtual std::string FileName(const TMeasureContent& Content) const = 0;

 signals:
  // A choice on the page changed what it is to show: the window fills it again.
  void ChoiceChanged();
};

// The table: a row per output and variant, the band's spread and the linearised worst case
// each on a line below the fixed value; a linear estimate that the runs leave by far is marked.
class TValuesPage : public TMeasurePage {
  Q_OBJECT
 public:
  explicit TValuesPage(QWidget* Parent = nullptr);
  void Fill(const TMeasureContent& Content) override;
  std::string TabText(const TMeasureContent& Content, char DecSep) const override;
  std::string Csv(const TMeasureContent& Content) const override;
  std::string FileName(const TMeasureContent& Content) const override;

 private:
  QTableWidget* FGrid;
};

// Whether the tolerance band's runs reach beyond the linearised worst case by more than a
// tenth of its width: the quantity is then too far from linear over the tolerances for the
// estimate to be trusted.
bool LinearEstimateLeft(const TMeasureSpreadCell& Cell);

// The sensitivities of one curve: a line per quantity, a column per component value, the
// largest of each quantity marked, each cell said in words in its tooltip; and the quantity
// whose sensitivities the component list shows beside the values.
class TSensitivityPage : public TMeasurePage {
  Q_OBJECT
 public:
  explicit TSensitivityPage(QWidget* Parent = nullptr);
  void Fill(const TMeasureContent& Content) override;
  std::string TabText(const TMeasureContent& Content, char DecSep) const override;
  std::string Csv(const TMeasureContent& Content) const override;
  std::string FileName(const TMeasureContent& Content) const override;
  // The row of the table shown, -1 for none; the quantity for the component list, -1 for none.
  int Row() const;
  int ListQuantity() const;

 private:
  QComboBox* FCurve;
  QComboBox* FList;
  QTableWidget* FGrid;
  QLabel* FNone;
  // The choices, kept across new content where it has them.
  int FOutput = 1, FVariant = 0;
  std::string FListKey;
};

// The column of the component list for one row of the table and one quantity; empty without
// either or without sensitivities.
TSensitivityColumn SensitivityColumnOf(const TMeasureContent& Content, int Row, int Quantity);

// The words of one sensitivity: "+1 % on R2 moves the -3 dB corner above the maximum by
// -0.50 %".
std::string SensitivityInWords(const TMeasureTable& Table, const TSensitivities& Sens,
                               std::size_t Quantity, std::size_t Param, double Value);

class TValuePlotView;

// One quantity of one output against the variable component's value: a small plot and its
// table beside it.
class TByValuePage : public TMeasurePage {
  Q_OBJECT
 public:
  explicit TByValuePage(QWidget* Parent = nullptr);
  void Fill(const TMeasureContent& Content) override;
  std::string TabText(const TMeasureContent& Content, char DecSep) const override;
  std::string Csv(const TMeasureContent& Content) const override;
  std::string FileName(const TMeasureContent& Content) const override;
  // What it shows; none without a variable component.
  const std::optional<TMeasureByValue>& ByValue() const { return FByValue; }
  TValuePlotView* Plot() const { return FPlot; }

 private:
  QComboBox* FQuantity;
  QComboBox* FOutputs;
  QLabel* FNone;
  TValuePlotView* FPlot;
  QTableWidget* FGrid;
  std::string FKey = "cutoff_high_hz";
  int FOutput = 1;
  std::optional<TMeasureByValue> FByValue;
};

// The plot of TByValuePage, drawn by the plot engine on the widget.
class TValuePlotView : public QWidget {
  Q_OBJECT
 public:
  explicit TValuePlotView(QWidget* Parent = nullptr);
  void Show(std::optional<TMeasureByValue> ByValue, std::string FixedLabel, TColor Color);
  QSize sizeHint() const override { return {420, 300}; }
  QSize minimumSizeHint() const override { return {240, 160}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  std::optional<TMeasureByValue> FByValue;
  std::string FFixedLabel;
  TColor FColor = 0;
};

// The poles of every variant and the gain and zeros of each output, each with its natural
// frequency and quality factor, and the DC and high-frequency gain of each output beside.
class TPolesPage : public TMeasurePage {
  Q_OBJECT
 public:
  explicit TPolesPage(QWidget* Parent = nullptr);
  void Fill(const TMeasureContent& Content) override;
  bool Costly() const override { return true; }
  std::string TabText(const TMeasureContent& Content, char DecSep) const override;
  std::string Csv(const TMeasureContent& Content) const override;
  std::string FileName(const TMeasureContent& Content) const override;

 private:
  void Opened(QTreeWidgetItem* item);
  void FillVariant(QTreeWidgetItem* parent, std::size_t index);

  QTreeWidget* FTree;
  const TMeasureContent* FContent = nullptr;  // the window's, while it shows this content
};

}  // namespace tlm
