/*
 * Builds four pages that present one set of measurements: a table of values, the sensitivities, a
 * quantity plotted against the variable component's value, and the poles and zeros. Fill rebuilds
 * a page's widgets from a TMeasureContent; TabText, Csv and FileName serve the export. Some
 * exports depend on what the last Fill left behind, so Fill has to come first and with the same
 * content. The two pages with choosers remember the choice by output, variant or key, not by list
 * position, and emit ChoiceChanged when the user picks another.
 */
#include "ui/measure_pages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "analysis/polezero_table.h"
#include "env/decimal.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "plot/diagram.h"
#include "plot/value_plot.h"
#include "qt/qpainter_canvas.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// A number with so many significant digits and the user's decimal separator.
std::string Number(double value, int digits) {
  return SignificantText(value, digits, DecimalSeparator());
}

// "+0.50", "-0.043", "+1.2e-05": two decimals, or two significant digits below them.
std::string SignedAmount(double value) {
  char buffer[64];
  // Below 0.01 a fixed form would lose the amount: -0.0043 would become "-0.00", whereas the
  // general form with two digits keeps "-0.0043". Zero is sent to the fixed form and ends as
  // "+0.00".
  const auto result =
      std::fabs(value) >= 0.01 || value == 0
          ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2)
          : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 2);
  std::string text(buffer, result.ptr);
  // std::to_chars writes a point whatever the locale, so the user's separator is put in
  // afterwards.
  std::replace(text.begin(), text.end(), '.', DecimalSeparator());
  return value >= 0 ? "+" + text : text;
}

// The parent owns the grid. The object name lets it be found with findChild, so renaming it can
// break a lookup.
QTableWidget* NewGrid(QWidget* parent, const char* name) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Lines of text, not of buttons: many rows fit.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
  return grid;
}

// The cell has no owner until it is handed to setItem, which makes the grid responsible for
// deleting it.
QTableWidgetItem* NumberCell(const std::string& text) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// Both font flags are set outright, so a second call replaces the bold and italic of the first
// instead of adding to them.
void Emphasise(QTableWidgetItem* item, bool bold, bool italic, const QColor& background) {
  QFont font = item->font();
  font.setBold(bold);
  font.setItalic(italic);
  item->setFont(font);
  item->setBackground(background);
}

// The file names, as the CSV inside, are in the machine's words, not the user's language.
std::string Stem(const TMeasureContent& content) {
  return content.FileStem.empty() ? "circuit" : content.FileStem;
}

// The quantity as a sentence names it.
std::string QuantityPhrase(std::size_t quantity) {
  // The case numbers follow the order of the quantity columns in the table; a quantity added or
  // moved there needs the same here. Index 12 and anything beyond it end in the default.
  switch (quantity) {
    case 0:
      return Tr("the value at the lowest frequency");
    case 1:
      return Tr("the maximum");
    case 2:
      return Tr("the frequency of the maximum");
    case 3:
      return Tr("the minimum");
    case 4:
      return Tr("the frequency of the minimum");
    case 5:
      return Tr("the -3 dB corner below the maximum");
    case 6:
      return Tr("the -3 dB corner above the maximum");
    case 7:
      return Tr("the bandwidth");
    case 8:
      return Tr("the quality factor");
    case 9:
      return Tr("the unity-gain frequency");
    case 10:
      return Tr("the phase margin");
    case 11:
      return Tr("the -180° frequency");
    default:
      return Tr("the gain margin");
  }
}

// The sentence's subject: "R2", "the gain of OP1", "the corner frequency of OP1".
std::string ParamPhrase(const TSensitivities& sens, std::size_t param) {
  const std::string& name = sens.Names[param];
  // Cuts at the last dot, so of "OP1.x" the part "OP1" is left. A name without a dot stays whole,
  // because rfind then gives npos and substr takes everything.
  const std::string part = name.substr(0, name.rfind('.'));
  switch (sens.Params[param].Kind) {
    case pkGain:
      return FormatText(Tr("the gain of %1"), {part});
    case pkCorner:
      return FormatText(Tr("the corner frequency of %1"), {part});
    default:
      return name;
  }
}

// The pointer leads into the content's own set and holds only as long as that set does. Null means
// either that nothing is measured or that the set has no sensitivities.
const TSensitivities* SensitivitiesOf(const TMeasureContent& content) {
  return content.Set && content.Set->Sensitivities ? &*content.Set->Sensitivities : nullptr;
}

}  // namespace

// ---- the table ----

TValuesPage::TValuesPage(QWidget* Parent) : TMeasurePage(Parent) {
  FGrid = NewGrid(this, "grid");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGrid);
}

// Tells whether the runs leave the linear range by more than a tenth of its width on either side.
// With a linear range of 90 to 110 the limit is 2: runs from 87 to 109 go 3 beyond and count, runs
// from 89 to 111 go only 1 beyond and do not. If one of the four limits is missing, the answer is
// no.
bool LinearEstimateLeft(const TMeasureSpreadCell& Cell) {
  if (!Cell.Min || !Cell.Max || !Cell.LinearMin || !Cell.LinearMax) return false;
  const double width = *Cell.LinearMax - *Cell.LinearMin;
  const double beyond = std::max({*Cell.LinearMin - *Cell.Min, *Cell.Max - *Cell.LinearMax, 0.0});
  return beyond > 0.1 * width;
}

void TValuesPage::Fill(const TMeasureContent& Content) {
  const TMeasureTable& table = Content.Table;
  // A line per quantity and a column per curve: the quantities read down at a glance, and
  // a few curves fit the window side by side.
  FGrid->clear();
  const int quantities = static_cast<int>(table.Columns.size());
  FGrid->setRowCount(quantities);
  QStringList names;
  for (const TMeasureColumn& c : table.Columns) names << Q(c.Header);
  // This also creates the header items to which the loop below attaches tool tips; without it
  // verticalHeaderItem would return null.
  FGrid->setVerticalHeaderLabels(names);
  // The quantities from H(s) say where they come from.
  for (int c = 0; c < quantities; ++c) {
    const std::string& key = table.Columns[c].Key;
    QString tip;
    if (key == TransferKeys[0]) tip = T("|H| at 0 Hz, from the transfer function H(s)");
    if (key == TransferKeys[1])
      tip = T("|H| as the frequency grows without end, from the transfer function H(s)");
    if (key == TransferKeys[2])
      tip = T("The slope of |H| far above the highest pole or zero, from H(s)");
    if (!tip.isEmpty()) FGrid->verticalHeaderItem(c)->setToolTip(tip);
  }
  const char sep = DecimalSeparator();
  QStringList curves;
  // Each curve takes one grid column, or two with a spread, or three when the table has linear
  // estimates as well. The filling loop further down has to advance by the same rule, or headers
  // and cells no longer match.
  for (const TMeasureRow& row : table.Rows) {
    curves << Q(row.Curve);
    if (row.Spread.empty()) continue;
    curves << Q(SpreadCurveText(row));
    if (table.HasLinear) curves << Q(LinearCurveText(row));
  }
  FGrid->setColumnCount(static_cast<int>(curves.size()));
  FGrid->setHorizontalHeaderLabels(curves);
  // Despite its name this counts grid columns: the table's rows are written as columns, so setItem
  // gets the quantity first and the line second.
  int line = 0;
  for (const TMeasureRow& row : table.Rows) {
    // Both bounds are needed: a curve with fewer cells than there are quantities leaves the rest
    // blank, and surplus cells have no grid row to go to.
    for (int c = 0; c < static_cast<int>(row.Cells.size()) && c < quantities; ++c)
      FGrid->setItem(c, line, NumberCell(MeasureShownText(table.Columns[c], row.Cells[c], sep)));
    ++line;
    if (row.Spread.empty()) continue;
    for (int c = 0; c < static_cast<int>(row.Spread.size()) && c < quantities; ++c)
      FGrid->setItem(c, line, NumberCell(MeasureSpreadText(row.Spread[c], sep, &table.Columns[c])));
    ++line;
    if (!table.HasLinear) continue;
    for (int c = 0; c < static_cast<int>(row.Spread.size()) && c < quantities; ++c) {
      const TMeasureSpreadCell& cell = row.Spread[c];
      const std::string linear = MeasureLinearText(cell, sep, &table.Columns[c]);
      QTableWidgetItem* item = NumberCell(linear.empty() ? "\u2014" : linear);
      // Only estimates that the runs clearly leave get the coloured italics and the warning; the
      // others explain how the estimate is formed, and a dash gets no tip.
      if (LinearEstimateLeft(cell)) {
        Emphasise(item, false, true, QColor(255, 222, 186));
        item->setToolTip(
            T("The runs of the tolerance band reach well beyond this linear estimate: over "
              "these tolerances the quantity is far from linear in the values, so the runs "
              "tell the spread."));
      } else if (!linear.empty()) {
        item->setToolTip(
            T("The nominal value less and plus the sum of |sensitivity| times tolerance over "
              "every component value"));
      }
      FGrid->setItem(c, line, item);
    }
    ++line;
  }
  FGrid->resizeColumnsToContents();
}

// Made from the content, not from the grid's cells, so the caller may ask for another decimal
// separator than the one on the screen.
std::string TValuesPage::TabText(const TMeasureContent& Content, char DecSep) const {
  return MeasureTableTabText(Content.Table, DecSep);
}

std::string TValuesPage::Csv(const TMeasureContent& Content) const {
  return MeasureTableCsv(Content.Table);
}

std::string TValuesPage::FileName(const TMeasureContent& Content) const {
  return Stem(Content) + "-measurements.csv";
}

// ---- the sensitivities ----

std::string SensitivityInWords(const TMeasureTable& Table, const TSensitivities& Sens,
                               std::size_t Quantity, std::size_t Param, double Value) {
  std::string amount;
  // Absolute quantities are in dB or degrees, and their sensitivity is the move per unit of ln x.
  // One per cent is about 0.01 of that, so a value of 50 reads as "+0.50 dB".
  if (Table.Columns[Quantity].Absolute) {
    // x dm/dx per unit of ln x: 1 % more of x is 0.01 of it.
    amount = SignedAmount(0.01 * Value) +
             (QuantityUnit(Quantity, Table.Decibels) == quDegree ? "\u00B0" : " dB");
  } else {
    // A relative sensitivity is already per cent per cent: a value of -0.5 means that 1 % more of
    // the component lowers the quantity by 0.5 %, written as "-0.50 %".
    amount = SignedAmount(Value) + " %";
  }
  return FormatText(Tr("+1 % on %1 moves %2 by %3"),
                    {ParamPhrase(Sens, Param), QuantityPhrase(Quantity), amount});
}

TSensitivityPage::TSensitivityPage(QWidget* Parent) : TMeasurePage(Parent) {
  FCurve = new QComboBox(this);
  FCurve->setObjectName("curve");
  FCurve->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FList = new QComboBox(this);
  FList->setObjectName("listQuantity");
  FList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FGrid = NewGrid(this, "sensitivities");
  FNone = new QLabel(T("No sensitivities: nothing is measured."), this);
  FNone->setObjectName("none");
  FNone->hide();
  auto* curveLabel = new QLabel(T("C&urve:"), this);
  curveLabel->setBuddy(FCurve);
  auto* listLabel = new QLabel(T("Show in the component l&ist:"), this);
  listLabel->setBuddy(FList);
  auto* note = new QLabel(
      T("(x / m) dm/dx, or x dm/dx for quantities in dB or \u00B0. Bold: the component value "
        "that moves the quantity most. The tooltips say each in words."),
      this);
  note->setWordWrap(true);

  auto* choices = new QHBoxLayout;
  choices->addWidget(curveLabel);
  choices->addWidget(FCurve);
  choices->addSpacing(16);
  choices->addWidget(listLabel);
  choices->addWidget(FList);
  choices->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(choices);
  layout->addWidget(FGrid, 1);
  layout->addWidget(FNone, 1);
  layout->addWidget(note);

  // Each entry carries three data: the row in the table under the default role, then the output
  // and the variant. The last two are remembered, since a row number may mean another curve after
  // the next Fill. An index of -1 reports an emptied list and must not overwrite the choice.
  connect(FCurve, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    FOutput = FCurve->itemData(index, Qt::UserRole + 1).toInt();
    FVariant = FCurve->itemData(index, Qt::UserRole + 2).toInt();
    emit ChoiceChanged();
  });
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    // The entry "nothing" has no key under this role, so choosing it clears the remembered one.
    FListKey = FList->itemData(index, Qt::UserRole + 1).toString().toStdString();
    emit ChoiceChanged();
  });
}

// Gives an index into the table's rows, not the position in the list: curves without sensitivities
// are left out of the list, so its first entry can stand for row 1 or later. An empty list gives
// -1.
int TSensitivityPage::Row() const {
  return FCurve->count() > 0 ? FCurve->currentData().toInt() : -1;
}

// Both an empty list and the entry "nothing" give -1, so callers need to test for one case only.
int TSensitivityPage::ListQuantity() const {
  return FList->count() > 0 ? FList->currentData().toInt() : -1;
}

void TSensitivityPage::Fill(const TMeasureContent& Content) {
  const TMeasureTable& table = Content.Table;
  const TSensitivities* sens = SensitivitiesOf(Content);
  {
    // Clearing and refilling change the current index. Unblocked, those signals would run the
    // handlers from the constructor, overwrite the remembered choice with the first entry and emit
    // ChoiceChanged in the middle of the refill.
    const QSignalBlocker curveBlock(FCurve), listBlock(FList);
    FCurve->clear();
    for (int r = 0; r < static_cast<int>(table.Rows.size()); ++r) {
      const TMeasureRow& row = table.Rows[r];
      if (row.Sensitivity.empty()) continue;
      FCurve->addItem(Q(row.Curve), r);
      FCurve->setItemData(FCurve->count() - 1, row.Output, Qt::UserRole + 1);
      FCurve->setItemData(FCurve->count() - 1, row.Variant, Qt::UserRole + 2);
      // A combo box makes its first entry current by itself, so that one is shown when the
      // remembered curve is gone. FOutput and FVariant still keep the old choice, and a later Fill
      // that has the curve again returns to it.
      if (row.Output == FOutput && row.Variant == FVariant)
        FCurve->setCurrentIndex(FCurve->count() - 1);
    }
    FList->clear();
    FList->addItem(T("nothing"), -1);
    // The table can have further columns after the measured quantities; those are not offered for
    // the component list.
    const std::size_t quantities = std::min(MeasuredQuantityCount, table.Columns.size());
    for (std::size_t q = 0; q < quantities && sens != nullptr; ++q) {
      FList->addItem(Q(table.Columns[q].Header), static_cast<int>(q));
      FList->setItemData(FList->count() - 1, Q(table.Columns[q].Key), Qt::UserRole + 1);
      if (table.Columns[q].Key == FListKey) FList->setCurrentIndex(FList->count() - 1);
    }
  }
  const int r = Row();
  FGrid->clear();
  FGrid->setVisible(r >= 0 && sens != nullptr);
  // isVisibleTo asks whether the grid would show if the page did. isVisible would be false on a
  // page that is itself hidden, and the note would then appear beside a filled grid.
  FNone->setVisible(!FGrid->isVisibleTo(this));
  // Everything below indexes the table with r and dereferences sens, so this has to come first.
  if (r < 0 || sens == nullptr) return;
  const TMeasureRow& row = table.Rows[r];
  const std::vector<std::string>& names = table.SensitivityNames;
  FGrid->setColumnCount(static_cast<int>(names.size()));
  QStringList headers;
  for (const std::string& name : names) headers << Q(name);
  FGrid->setHorizontalHeaderLabels(headers);
  const int quantities = static_cast<int>(row.Sensitivity.size());
  FGrid->setRowCount(quantities);
  QStringList lines;
  for (int q = 0; q < quantities; ++q) lines << Q(table.Columns[q].Header);
  FGrid->setVerticalHeaderLabels(lines);
  for (int q = 0; q < quantities; ++q) {
    // Empty when the quantity does not exist for this curve, for instance a corner that is never
    // reached; the whole row then gets dashes with the reason as tool tip.
    const auto& s = row.Sensitivity[q];
    if (!s) {
      for (int p = 0; p < static_cast<int>(names.size()); ++p) {
        QTableWidgetItem* item = NumberCell("\u2014");
        item->setToolTip(
            Q(FormatText(Tr("%1 does not exist for this curve."), {table.Columns[q].Header})));
        FGrid->setItem(q, p, item);
      }
      continue;
    }
    double largest = 0;
    // Magnitudes are compared, so a strong negative influence counts as much as a positive one.
    for (double v : *s) largest = std::max(largest, std::fabs(v));
    for (int p = 0; p < static_cast<int>(s->size()); ++p) {
      const double v = (*s)[p];
      QTableWidgetItem* item = NumberCell(Number(v, 4));
      std::string tip = SensitivityInWords(table, *sens, q, p, v);
      // Ties (R and C of an RC corner) are marked alike.
      if (largest > 0 && std::fabs(v) >= largest * (1 - 1e-9)) {
        Emphasise(item, true, false, QColor(255, 238, 150));
        tip += "\n" + Tr("No other component value moves this quantity more.");
      }
      item->setToolTip(Q(tip));
      FGrid->setItem(q, p, item);
    }
  }
  FGrid->resizeColumnsToContents();
}

std::string TSensitivityPage::TabText(const TMeasureContent& Content, char DecSep) const {
  // Copies the chosen curve only, while Csv writes the table of all curves. The row number comes
  // from the last Fill, so the content must be the one it was given.
  const int r = Row();
  if (r < 0) return {};
  return SensitivityTabText(Content.Table, Content.Table.Rows[r], DecSep);
}

std::string TSensitivityPage::Csv(const TMeasureContent& Content) const {
  return MeasureTableCsv(Content.Table);
}

std::string TSensitivityPage::FileName(const TMeasureContent& Content) const {
  return Stem(Content) + "-measurements.csv";
}

// Takes the numbers that Row and ListQuantity give; -1 in either, or an index past the end,
// results in an empty column. The cells are keyed by the place of the component, and the loops
// first gather all values of a place before its text is composed.
TSensitivityColumn SensitivityColumnOf(const TMeasureContent& Content, int Row, int Quantity) {
  const TSensitivities* sens = SensitivitiesOf(Content);
  const TMeasureTable& table = Content.Table;
  if (sens == nullptr || Row < 0 || Row >= static_cast<int>(table.Rows.size()) || Quantity < 0)
    return {};
  const TMeasureRow& row = table.Rows[Row];
  if (Quantity >= static_cast<int>(row.Sensitivity.size())) return {};
  const auto q = static_cast<std::size_t>(Quantity);
  TSensitivityColumn column;
  column.Header = Tr("Sensitivity");
  column.HeaderTip = FormatText(Tr("The sensitivity of \"%1\" for %2 to each component value"),
                                {table.Columns[q].Header, row.Curve});
  const auto& s = row.Sensitivity[q];
  // An amplifier has two values: its gain and its corner frequency.
  std::map<int, std::vector<std::string>> texts, tips;
  for (std::size_t p = 0; p < sens->Params.size(); ++p) {
    const TSensitivityParam& param = sens->Params[p];
    if (!s || p >= s->size()) {
      texts[param.Place].push_back("\u2014");
      // Assigned, not appended, so that a component with two values explains the missing quantity
      // once.
      tips[param.Place] = {
          FormatText(Tr("%1 does not exist for this curve."), {table.Columns[q].Header})};
      continue;
    }
    texts[param.Place].push_back(Number((*s)[p], 3));
    // Texts and tips are filled for the same places, which is why the loop below can look up the
    // tips of any place it finds in the texts.
    tips[param.Place].push_back(SensitivityInWords(table, *sens, q, p, (*s)[p]));
  }
  for (const auto& [place, parts] : texts) {
    // Two parts are read as gain and corner in that order, so the parameters must list an
    // amplifier's gain before its corner. When the quantity does not exist both parts are dashes,
    // and the test of s reduces them to a single one.
    column.Cells[place] = parts.size() == 2 && s
                              ? FormatText(Tr("gain %1, corner %2"), {parts[0], parts[1]})
                              : parts.front();
    std::string tip;
    for (const std::string& line : tips[place]) tip += (tip.empty() ? "" : "\n") + line;
    column.Tips[place] = tip;
  }
  return column;
}

// ---- against the variable value ----

TValuePlotView::TValuePlotView(QWidget* Parent) : QWidget(Parent) {
  setObjectName("plot");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TValuePlotView::Show(std::optional<TMeasureByValue> ByValue, std::string FixedLabel,
                          TColor Color) {
  // The view keeps its own copies, so it can repaint at any time without the content they came
  // from.
  FByValue = std::move(ByValue);
  FFixedLabel = std::move(FixedLabel);
  FColor = Color;
  update();
}

void TValuePlotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The plot's field grows with the view, so that its texts keep their size on the screen.
  constexpr double kPixelsPerCm = 38;
  // The painter has to outlive the canvas that draws through it. As locals are destroyed in
  // reverse order, the painter must stay declared first.
  TQPainterCanvas canvas(painter);
  TPlot plot(&canvas);
  // At 38 pixels per centimetre a view 760 pixels wide gives a field of 20 cm; a larger window
  // means a larger field, not larger lettering.
  plot.SetPlotField({width() / kPixelsPerCm, height() / kPixelsPerCm}, TFRect{});
  SetScreenView(plot, {width(), height()});
  const std::string caption = FByValue ? ValueCaption(*FByValue) : std::string();
  DrawValuePlot(plot, {FByValue ? &*FByValue : nullptr, caption, FFixedLabel, FColor});
  canvas.Flush();
}

TByValuePage::TByValuePage(QWidget* Parent) : TMeasurePage(Parent) {
  FQuantity = new QComboBox(this);
  FQuantity->setObjectName("quantity");
  FQuantity->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FOutputs = new QComboBox(this);
  FOutputs->setObjectName("output");
  FNone = new QLabel(
      T("The circuit has no variable component: give one component further values (Variable) "
        "to see a quantity against them."),
      this);
  FNone->setObjectName("none");
  FNone->setWordWrap(true);
  FPlot = new TValuePlotView(this);
  FGrid = NewGrid(this, "values");
  FGrid->verticalHeader()->hide();
  auto* quantityLabel = new QLabel(T("&Quantity:"), this);
  quantityLabel->setBuddy(FQuantity);
  auto* outputLabel = new QLabel(T("&Output:"), this);
  outputLabel->setObjectName("outputLabel");
  outputLabel->setBuddy(FOutputs);

  auto* choices = new QHBoxLayout;
  choices->addWidget(quantityLabel);
  choices->addWidget(FQuantity);
  choices->addSpacing(16);
  choices->addWidget(outputLabel);
  choices->addWidget(FOutputs);
  choices->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(FPlot, 3);
  body->addWidget(FGrid, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(choices);
  layout->addLayout(body, 1);
  layout->addWidget(FNone);
  // With plot and grid hidden, this takes up the free height and the note stays near the top.
  layout->addStretch();

  // The quantity is remembered by its key, which survives a change of language or of column order;
  // the header text would not.
  connect(FQuantity, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    FKey = FQuantity->itemData(index).toString().toStdString();
    emit ChoiceChanged();
  });
  connect(FOutputs, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    FOutput = FOutputs->itemData(index).toInt();
    emit ChoiceChanged();
  });
}

void TByValuePage::Fill(const TMeasureContent& Content) {
  const TMeasureTable& table = Content.Table;
  const bool variable = !table.VariablePart.empty();
  for (QWidget* w : std::initializer_list<QWidget*>{FQuantity, FPlot, FGrid})
    w->setVisible(variable);
  // Before there is a calculation, the lack of a variable component cannot be told, so the note
  // stays hidden as well.
  FNone->setVisible(!variable && Content.Calculation != nullptr);
  {
    // The handlers are held back here so that FKey and FOutput remain what the user picked, even
    // when the new table does not offer it.
    const QSignalBlocker quantityBlock(FQuantity), outputBlock(FOutputs);
    FQuantity->clear();
    for (const TMeasureColumn& c : table.Columns) {
      FQuantity->addItem(Q(c.Header), Q(c.Key));
      if (c.Key == FKey) FQuantity->setCurrentIndex(FQuantity->count() - 1);
    }
    FOutputs->clear();
    for (const TMeasureRow& row : table.Rows) {
      // Variant 0 stands for the component's own value; taking only its rows lists each output
      // once and not again for every further value.
      if (row.Variant != 0) continue;
      FOutputs->addItem(Q(FormatText(Tr("Output %1"), {std::to_string(row.Output)})), row.Output);
      if (row.Output == FOutput) FOutputs->setCurrentIndex(FOutputs->count() - 1);
    }
  }
  // A single output leaves nothing to choose. Its entry is still in the hidden list, and the call
  // below reads the output from there.
  const bool outputs = variable && FOutputs->count() > 1;
  FOutputs->setVisible(outputs);
  // The label is found by the object name given to it in the constructor; the two names must stay
  // the same.
  findChild<QLabel*>("outputLabel")->setVisible(outputs);
  // Dropped before anything else is decided, so that the exports cannot give the values of an
  // earlier content.
  FByValue.reset();
  FGrid->clear();
  if (variable && FQuantity->count() > 0 && FOutputs->count() > 0)
    FByValue = MeasureByValue(table, FQuantity->currentData().toString().toStdString(),
                              FOutputs->currentData().toInt());
  if (!FByValue) {
    // The plot holds its own copy and would otherwise go on showing the former curve.
    FPlot->Show(std::nullopt, {}, 0);
    FGrid->setRowCount(0);
    return;
  }
  // A table that names a variable part must come with its calculation, as the pointer is
  // dereferenced here without a further test.
  const TCircuit& circuit = Content.Calculation->Circuit;
  const int output = FByValue->Output;
  FPlot->Show(FByValue, VariantText(circuit, 0),
              output >= 1 && output <= 4 ? Content.Colors[output] : TColor{0});
  FGrid->setColumnCount(2);
  FGrid->setHorizontalHeaderLabels({Q(ValueCaption(*FByValue)), Q(FByValue->Column.Header)});
  FGrid->setRowCount(static_cast<int>(FByValue->Points.size()));
  const char sep = DecimalSeparator();
  for (int i = 0; i < static_cast<int>(FByValue->Points.size()); ++i) {
    const TValuePoint& p = FByValue->Points[i];
    QTableWidgetItem* value = NumberCell(MeasureCellText(p.Value, sep));
    QTableWidgetItem* quantity = NumberCell(MeasureCellText(p.Quantity, sep));
    // Marks the point of the component's own value among the further ones, in both cells of its
    // line.
    if (p.Fixed) {
      for (QTableWidgetItem* item : {value, quantity}) {
        Emphasise(item, true, false, QColor(235, 235, 235));
        item->setToolTip(T("The component's own value"));
      }
    }
    FGrid->setItem(i, 0, value);
    FGrid->setItem(i, 1, quantity);
  }
  // Has to precede the minimum width, which is computed from the length of the header and thus
  // from the final column widths.
  FGrid->resizeColumnsToContents();
  // The table is shown whole beside the plot, which takes what is left.
  FGrid->setMinimumWidth(FGrid->horizontalHeader()->length() + 2 * FGrid->frameWidth() +
                         FGrid->verticalScrollBar()->sizeHint().width());
}

// The content passed in is not used: this and Csv export the quantity and output that the last
// Fill selected, and give an empty text when it found none.
std::string TByValuePage::TabText(const TMeasureContent&, char DecSep) const {
  return FByValue ? MeasureByValueTabText(*FByValue, DecSep) : std::string();
}

std::string TByValuePage::Csv(const TMeasureContent&) const {
  return FByValue ? MeasureByValueCsv(*FByValue) : std::string();
}

// Part and quantity go into the name, so exports of different quantities from one circuit do not
// overwrite each other.
std::string TByValuePage::FileName(const TMeasureContent& Content) const {
  if (!FByValue) return Stem(Content) + ".csv";
  return Stem(Content) + "-" + FByValue->Part + "-" + FByValue->Column.Key + ".csv";
}

// ---- poles and zeros ----

TPolesPage::TPolesPage(QWidget* Parent) : TMeasurePage(Parent) {
  FTree = new QTreeWidget(this);
  FTree->setObjectName("poles");
  // An empty last column takes the rest of the width, so that the numbers stay together and
  // the lines of the outputs, which span every column, have the whole width.
  FTree->setHeaderLabels({T("Pole or zero"), "Re (1/s)", "Im (1/s)", "f (Hz)", "Q", ""});
  // Lets the view measure one row and use its height for all, which holds as long as every item is
  // a single line of the same font.
  FTree->setUniformRowHeights(true);
  // Wide enough for "p12" three levels down; the lines of the outputs span every column.
  FTree->setColumnWidth(0, std::max(FTree->fontMetrics().horizontalAdvance(T("Pole or zero")),
                                    FTree->fontMetrics().horizontalAdvance("p888")) +
                               3 * FTree->indentation() + 12);
  for (int c = 1; c <= 4; ++c) FTree->headerItem()->setTextAlignment(c, Qt::AlignRight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FTree);
  // Branches made by Fill can be empty at first; opening one is what makes Opened fill it.
  connect(FTree, &QTreeWidget::itemExpanded, this, &TPolesPage::Opened);
}

namespace {

QTreeWidgetItem* RootItem(QTreeWidgetItem* parent, const std::string& name, const TRoot& root,
                          char sep) {
  auto* item = new QTreeWidgetItem(
      parent, {Q(name), Q(MeasureCellText(root.Re, sep)), Q(MeasureCellText(root.Im, sep)),
               Q(MeasureCellText(NaturalFrequency(root), sep)),
               Q(MeasureCellText(QualityFactor(root), sep))});
  for (int c = 1; c <= 4; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QTreeWidgetItem* NoteItem(QTreeWidgetItem* parent, const std::string& text) {
  auto* item = new QTreeWidgetItem(parent, {Q(text)});
  // Spanning works only for an item that is already in a tree, so the parent passed in must be
  // part of one. The tool tip repeats the text for when the window is too narrow for it.
  item->setFirstColumnSpanned(true);
  item->setToolTip(0, Q(text));
  return item;
}

// "0 dB", "1", or for a gain that vanishes "-∞ dB" (the table's dB cell has no number for it).
std::string GainText(const std::optional<double>& gain, bool decibels, char sep) {
  // A gain of 10 becomes 20 dB and one of 0.1 becomes -20 dB. Zero is handled apart because its
  // logarithm is minus infinity, and a missing gain is left to the common cell text.
  if (!gain || !decibels) return MeasureCellText(gain, sep);
  if (*gain == 0) return "-\u221E dB";
  return MeasureCellText(20 * std::log10(*gain), sep) + " dB";
}

// "; DC gain 0 dB; High-frequency gain -∞ dB" of the output, from H(s) as measured.
std::string GainsText(const TMeasureContent& content, int variant, int output, char sep) {
  // Searches for the measurement of this variant and output; if there is none, the empty result
  // simply adds nothing to the output's line.
  for (const TMeasurement& m : content.Set->Measurements) {
    if (m.Variant != variant || m.Output != output) continue;
    const bool dB = content.Table.Decibels;
    return "; " + Tr("DC gain") + " " + GainText(m.DcGain, dB, sep) + "; " +
           Tr("High-frequency gain") + " " + GainText(m.HighFreqGain, dB, sep);
  }
  return {};
}

}  // namespace

void TPolesPage::Fill(const TMeasureContent& Content) {
  // Painting is held off while the tree is rebuilt. Each way out of this method has to switch it
  // on again, the early return included.
  FTree->setUpdatesEnabled(false);
  FTree->clear();
  // Only the address is kept. The content must stay alive and in place until the next Fill,
  // because branches opened later are filled from it. Null tells Opened that there is nothing to
  // fill from.
  FContent = Content.Calculation && Content.Set && Content.Set->Transfers ? &Content : nullptr;
  if (FContent == nullptr) {
    // Without a calculation the tree stays blank; with one but no transfer functions, a line says
    // so.
    if (Content.Calculation) NoteItem(FTree->invisibleRootItem(), Tr("No transfer functions."));
    FTree->setUpdatesEnabled(true);
    return;
  }
  const std::vector<TVariantTransfer>& all = *Content.Set->Transfers;
  if (Content.Table.VariablePart.empty()) {
    for (std::size_t n = 0; n < all.size(); ++n) FillVariant(FTree->invisibleRootItem(), n);
  } else {
    // The other values' lines are made when their branch is opened: the largest circuit has
    // 20 variants of some 50 poles and zeros each.
    for (std::size_t n = 0; n < all.size(); ++n) {
      QTreeWidgetItem* variant = NoteItem(
          FTree->invisibleRootItem(), VariantText(Content.Calculation->Circuit, all[n].Variant));
      // The index marks the branch as one to be filled on opening. It must be set before
      // setExpanded, since that signal reaches Opened at once and Opened ignores items without it.
      variant->setData(0, Qt::UserRole, static_cast<int>(n));
      // A branch without children would have no arrow, and the user could not open it.
      variant->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      if (all[n].Variant == 0) variant->setExpanded(true);
    }
  }
  FTree->setUpdatesEnabled(true);
}

void TPolesPage::Opened(QTreeWidgetItem* item) {
  // A branch is filled once and keeps its lines when closed and opened again. The lines for poles
  // and outputs, which FillVariant expands itself, also arrive here and are passed over, as they
  // carry no index.
  if (FContent == nullptr || item->childCount() > 0 || !item->data(0, Qt::UserRole).isValid())
    return;
  FillVariant(item, static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt()));
}

void TPolesPage::FillVariant(QTreeWidgetItem* parent, std::size_t index) {
  const TVariantTransfer& v = (*FContent->Set->Transfers)[index];
  const char sep = DecimalSeparator();
  // The note is a child like any other, so an unsolvable value also counts as filled and is not
  // tried again on the next opening.
  if (!v.Solved) {
    NoteItem(parent, Tr("The network cannot be solved for this value."));
    return;
  }
  QTreeWidgetItem* poles =
      NoteItem(parent, FormatText(Tr("Poles (%1)"), {std::to_string(v.Poles.size())}));
  // Shown numbers start at 1: the pole at index 0 is "p1".
  for (std::size_t i = 0; i < v.Poles.size(); ++i)
    RootItem(poles, "p" + std::to_string(i + 1), v.Poles[i], sep);
  poles->setExpanded(true);
  for (const TOutputTransfer& o : v.Outputs) {
    std::string text =
        FormatText(Tr("Output %1 (node %2): k = %3"),
                   {std::to_string(o.Output), std::to_string(o.Node), MeasureCellText(o.K, sep)});
    if (!o.CancelledPoles.empty()) {
      std::string list;
      // The cancelled poles are stored as indexes from 0, so 0 and 2 are written as "p1, p3" and
      // agree with the names in the list of poles.
      for (int p : o.CancelledPoles) list += (list.empty() ? "p" : ", p") + std::to_string(p + 1);
      text += "; " + FormatText(Tr("its zeros cancel %1"), {list});
    }
    text += GainsText(*FContent, v.Variant, o.Output, sep);
    QTreeWidgetItem* output = NoteItem(parent, text);
    if (o.Zeros.empty()) NoteItem(output, Tr("no finite zeros"));
    for (std::size_t i = 0; i < o.Zeros.size(); ++i)
      RootItem(output, "z" + std::to_string(i + 1), o.Zeros[i], sep);
    output->setExpanded(true);
  }
  // Repeated for each variant filled, as a newly opened branch may bring longer numbers. The name
  // column and the empty last one keep their widths.
  for (int c = 1; c <= 4; ++c) FTree->resizeColumnToContents(c);
}

// Takes every variant from the content, including those whose branches were never opened and so
// have no lines in the tree.
std::string TPolesPage::TabText(const TMeasureContent& Content, char DecSep) const {
  if (!Content.Calculation || !Content.Set || !Content.Set->Transfers) return {};
  return TransferTabText(Content.Calculation->Circuit, *Content.Set->Transfers, DecSep);
}

std::string TPolesPage::Csv(const TMeasureContent& Content) const {
  if (!Content.Calculation || !Content.Set || !Content.Set->Transfers) return {};
  return TransferCsv(Content.Calculation->Circuit, *Content.Set->Transfers);
}

std::string TPolesPage::FileName(const TMeasureContent& Content) const {
  return Stem(Content) + "-poles.csv";
}

}  // namespace tlm
