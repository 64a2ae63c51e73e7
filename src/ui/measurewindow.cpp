#include "ui/measurewindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "env/decimal.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

TMeasureWindow::TFileNameHook& FileNameHook() {
  static TMeasureWindow::TFileNameHook hook;
  return hook;
}

constexpr const char* kWindowName = "tallowmereMeasureWindow";

}  // namespace

TMeasureWindow::TFileNameHook TMeasureWindow::SetFileNameHook(TFileNameHook Hook) {
  TFileNameHook previous = std::move(FileNameHook());
  FileNameHook() = std::move(Hook);
  return previous;
}

TMeasureWindow::TMeasureWindow(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setObjectName(kWindowName);
  setWindowTitle(Q(Tr("Measurements")));
  FGrid = new QTableWidget(this);
  FGrid->setObjectName("grid");
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->verticalHeader()->hide();
  auto* copy = new QPushButton(Q(Tr("&Copy")), this);
  copy->setObjectName("copy");
  auto* save = new QPushButton(Q(Tr("Save as CS&V...")), this);
  save->setObjectName("save");
  auto* close = new QPushButton(Q(Tr("C&lose")), this);
  close->setObjectName("close");
  connect(copy, &QPushButton::clicked, this, &TMeasureWindow::CopyTable);
  connect(save, &QPushButton::clicked, this, &TMeasureWindow::SaveCsvAs);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Ctrl+C copies the whole table, as a spreadsheet user expects of this window.
  auto* shortcut = new QShortcut(QKeySequence::Copy, this);
  connect(shortcut, &QShortcut::activated, this, &TMeasureWindow::CopyTable);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(copy);
  buttons->addWidget(save);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FGrid);
  layout->addLayout(buttons);
  resize(960, 320);
}

void TMeasureWindow::SetTable(const TMeasureTable& Table) {
  FTable = Table;
  FGrid->clear();
  FGrid->setColumnCount(static_cast<int>(Table.Columns.size()) + 1);
  QStringList headers{Q(Tr("Curve"))};
  for (const TMeasureColumn& c : Table.Columns) headers << Q(c.Header);
  FGrid->setHorizontalHeaderLabels(headers);
  const char sep = DecimalSeparator();
  // A row's spread over the tolerance band is a line of its own below it, as in the copy.
  int lines = 0;
  for (const TMeasureRow& row : Table.Rows) lines += row.Spread.empty() ? 1 : 2;
  FGrid->setRowCount(lines);
  auto fill = [&](int line, const std::string& curve, const std::vector<std::string>& cells) {
    FGrid->setItem(line, 0, new QTableWidgetItem(Q(curve)));
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      auto* item = new QTableWidgetItem(Q(cells[c]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      FGrid->setItem(line, c + 1, item);
    }
  };
  int line = 0;
  for (const TMeasureRow& row : Table.Rows) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < row.Cells.size() && c < Table.Columns.size(); ++c)
      cells.push_back(MeasureShownText(Table.Columns[c], row.Cells[c], sep));
    fill(line++, row.Curve, cells);
    if (row.Spread.empty()) continue;
    cells.clear();
    for (const auto& cell : row.Spread) cells.push_back(MeasureSpreadText(cell, sep));
    fill(line++, SpreadCurveText(row), cells);
  }
  FGrid->resizeColumnsToContents();
}

void TMeasureWindow::CopyTable() {
  QApplication::clipboard()->setText(Q(MeasureTableTabText(FTable, DecimalSeparator())));
}

bool TMeasureWindow::SaveCsv(const QString& FileName, std::string& Error) const {
  QSaveFile file(FileName);
  const QByteArray bytes = QByteArray::fromStdString(MeasureTableCsv(FTable));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    Error = file.errorString().toStdString();
    return false;
  }
  return true;
}

void TMeasureWindow::SaveCsvAs() {
  const QString name = FileNameHook()
                           ? FileNameHook()(this)
                           : QFileDialog::getSaveFileName(this, Q(Tr("Save measurements")),
                                                          QString(), Q(Tr("CSV files (*.csv)")));
  if (name.isEmpty()) return;
  std::string error;
  if (!SaveCsv(name, error))
    ErrorDialog(FormatText(Tr("The measurements could not be saved in \"%1\": %2"),
                           {name.toStdString(), error}));
}

TMeasureWindow* ShowMeasureWindow(QWidget* Owner, const TMeasureTable& Table) {
  auto* window = Owner != nullptr ? Owner->findChild<TMeasureWindow*>(kWindowName) : nullptr;
  if (window == nullptr) {
    window = new TMeasureWindow(Owner);
    MoveBesideOwner(window, Owner);
  }
  window->SetTable(Table);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace tlm
