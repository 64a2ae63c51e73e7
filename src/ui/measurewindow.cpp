/*
 * Builds a window of tabbed pages that all read one content object owned by the window. New
 * content refills the cheap pages at once and marks a costly one stale until its tab is shown.
 * Copying and saving act on the page whose tab is current. The component list is told to follow by
 * a signal that carries no data; its receiver then asks the window for the column.
 */
#include "ui/measurewindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "env/decimal.h"
#include "env/outputfile.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/measure_pages.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// Set by the constructor and searched for by ShowMeasureWindow, so both must use this one name;
// otherwise each call would create another window.
constexpr const char* kWindowName = "tallowmereMeasureWindow";

}  // namespace

TMeasureWindow::TMeasureWindow(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FContent(std::make_unique<TMeasureContent>()) {
  setObjectName(kWindowName);
  setWindowTitle(T("Measurements"));
  FPages = new QTabWidget(this);
  FPages->setObjectName("pages");
  // The order here, the order of the addTab calls and TPageIndex must agree, because the current
  // tab's index is used directly on FPageList and FStale.
  FPageList = {new TValuesPage(FPages), new TSensitivityPage(FPages), new TByValuePage(FPages),
               new TPolesPage(FPages)};
  FPages->addTab(FPageList[piValues], T("&Table"));
  FPages->addTab(FPageList[piSensitivities], T("&Sensitivities"));
  FPages->addTab(FPageList[piByValue], T("&Against the variable value"));
  FPages->addTab(FPageList[piPoles], T("&Poles and zeros"));
  connect(FPages, &QTabWidget::currentChanged, this, [this] { FillShownPage(); });
  for (TMeasurePage* page : FPageList) {
    // The content is unchanged here, so only the page that sent the signal is refilled. The list
    // column depends on the sensitivities page alone.
    connect(page, &TMeasurePage::ChoiceChanged, this, [this, page] {
      page->Fill(*FContent);
      if (page == FPageList[piSensitivities]) emit ListColumnChanged();
    });
  }

  FStatus = new QLabel(this);
  FStatus->setObjectName("status");
  auto* copy = new QPushButton(T("&Copy"), this);
  copy->setObjectName("copy");
  auto* save = new QPushButton(T("Save as CS&V..."), this);
  save->setObjectName("save");
  auto* close = new QPushButton(T("C&lose"), this);
  close->setObjectName("close");
  connect(copy, &QPushButton::clicked, this, &TMeasureWindow::CopyPage);
  connect(save, &QPushButton::clicked, this, &TMeasureWindow::SaveCsvAs);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Ctrl+C copies the whole page, as a spreadsheet user expects of this window.
  auto* shortcut = new QShortcut(QKeySequence::Copy, this);
  connect(shortcut, &QShortcut::activated, this, &TMeasureWindow::CopyPage);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FStatus, 1);
  buttons->addWidget(copy);
  buttons->addWidget(save);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages);
  layout->addLayout(buttons);
  resize(980, 440);
}

TMeasureWindow::~TMeasureWindow() = default;

TMeasurePage* TMeasureWindow::Page(TPageIndex Index) const { return FPageList[Index]; }

// Assigns into the existing object, so its address stays the same for the window's life and a
// pointer kept by a page still leads to the current content.
void TMeasureWindow::SetContent(TMeasureContent Content) {
  *FContent = std::move(Content);
  const bool variable = !FContent->Table.VariablePart.empty();
  // Without a calculation the tab stays enabled; only a calculation that has no variable component
  // disables it.
  FPages->setTabEnabled(piByValue, variable || !FContent->Calculation);
  FPages->setTabToolTip(piByValue,
                        variable ? QString() : T("The circuit has no variable component."));
  for (std::size_t i = 0; i < FPageList.size(); ++i) {
    FStale[i] = true;
    if (!FPageList[i]->Costly()) {
      FPageList[i]->Fill(*FContent);
      FStale[i] = false;
    }
  }
  // No tab change is signalled when the costly page is already in front, so it has to be filled
  // here.
  FillShownPage();
  emit ListColumnChanged();
}

// Goes through the ordinary path, so each page's Fill must cope with a null Calculation and a null
// Set.
void TMeasureWindow::Clear() { SetContent({}); }

void TMeasureWindow::SetMeasuring(bool Measuring) {
  FStatus->setText(Measuring ? T("Measuring \u2026") : QString());
}

void TMeasureWindow::FillShownPage() {
  const int shown = FPages->currentIndex();
  if (shown < 0 || !FStale[shown]) return;
  FPageList[shown]->Fill(*FContent);
  FStale[shown] = false;
}

// The result depends on visibility, which is why showEvent and hideEvent both emit
// ListColumnChanged.
TSensitivityColumn TMeasureWindow::ListColumn() const {
  if (!isVisible()) return {};
  const auto* page = static_cast<const TSensitivityPage*>(FPageList[piSensitivities]);
  return SensitivityColumnOf(*FContent, page->Row(), page->ListQuantity());
}

void TMeasureWindow::CopyPage() {
  const TMeasurePage* page = FPageList[FPages->currentIndex()];
  QApplication::clipboard()->setText(Q(page->TabText(*FContent, DecimalSeparator())));
}

bool TMeasureWindow::SaveCsv(const std::string& FileName, std::string& Error) const {
  const TMeasurePage* page = FPageList[FPages->currentIndex()];
  // Results are measured again at any time: they need not wait for the disk.
  return WriteOutputFile(FileName, page->Csv(*FContent), Error, TOutputSync::osNone);
}

void TMeasureWindow::SaveCsvAs() {
  const TMeasurePage* page = FPageList[FPages->currentIndex()];
  TFileDialogRequest request;
  request.title = Tr("Save measurements");
  request.name = page->FileName(*FContent);
  request.defaultExt = "csv";
  request.filters = {Tr("CSV files (*.csv)")};
  const std::string name = Dialogs().SaveFileName(request);
  // An empty name ends the action with nothing written and no message.
  if (name.empty()) return;
  std::string error;
  if (!SaveCsv(name, error))
    Dialogs().Error(
        "", FormatText(Tr("The measurements could not be saved in \"%1\": %2"), {name, error}));
}

void TMeasureWindow::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  emit ListColumnChanged();
}

void TMeasureWindow::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  emit ListColumnChanged();
}

// Closing only hides the window, so a later call finds it again with its content and position.
// Without an owner there is nothing to search: each call creates a window that has no parent to
// delete it.
TMeasureWindow* ShowMeasureWindow(QWidget* Owner) {
  auto* window = Owner != nullptr ? Owner->findChild<TMeasureWindow*>(kWindowName) : nullptr;
  if (window == nullptr) {
    window = new TMeasureWindow(Owner);
    MoveBesideOwner(window, Owner);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace tlm
