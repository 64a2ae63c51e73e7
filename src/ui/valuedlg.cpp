/*
 * Lets the user pick a component value from a standard series or type one, and hands it back
 * through Execute. Execute sets the kind of part, rebuilds the prefix buttons and places the start
 * value; from then on a click on an entry, prefix, factor or series ends in ChangeSelection, which
 * writes the combined value into the text field. The text field is what counts at OK: done()
 * checks it and Execute reads it. FShown remembers a start value shown as it is, together with its
 * text, so that an untouched field returns the number unchanged. SelSeries keeps the chosen series
 * separately for each kind.
 */
#include "ui/valuedlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"
#include "ui/translatewindow.h"
#include "ui/valuefield.h"

namespace tlm {

namespace {

// The least size of the dialog, before ScaleForMonitor adapts it; longer translated texts may make
// it larger.
constexpr int kDesignWidth = 351;
constexpr int kDesignHeight = 256;

// Columns of the list per series: E6 in one, E12 in two, the 24-value series in three.
int ListColumns(TSeries series) {
  const int count = SeriesInfo(series).Count;
  return count <= 6 ? 1 : count <= 12 ? 2 : 3;
}

void SetFontHeight(QWidget* w, int pixels) {
  QFont font = w->font();
  font.setPixelSize(pixels);
  w->setFont(font);
}

// Checks one button of an exclusive group, or none for a null button, without signals.
void CheckOnly(QButtonGroup* group, QAbstractButton* button) {
  const QSignalBlocker block(group);
  if (button) {
    button->setChecked(true);
    return;
  }
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while all are cleared.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

}  // namespace

TValueDialog::TValueDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("ValueDialog");
  setWindowTitle("Select component value");

  laSeries = new QLabel("&Standard values", this);
  SetFontHeight(laSeries, 13);
  lbSeries = new QListWidget(this);
  lbSeries->setObjectName("lbSeries");
  SetFontHeight(lbSeries, 13);
  lbSeries->setFlow(QListView::TopToBottom);
  // Flowing downwards with wrapping makes the columns. As both scroll bars are off, LayoutList
  // must choose cells small enough for every entry to be visible.
  lbSeries->setWrapping(true);
  lbSeries->setUniformItemSizes(true);
  lbSeries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lbSeries->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lbSeries->setSelectionMode(QAbstractItemView::SingleSelection);
  lbSeries->setProperty("noTranslate", true);
  laSeries->setBuddy(lbSeries);

  rgPrefix = new QGroupBox("Unit &prefixes", this);
  rgPrefix->setObjectName("rgPrefix");
  // Left empty here; SetPrefixButtons fills it through rgPrefix->layout() for each kind of part.
  new QVBoxLayout(rgPrefix);
  FPrefixGroup = new QButtonGroup(this);

  rgSeries = new QGroupBox("Value s&eries", this);
  rgSeries->setObjectName("rgSeries");
  auto* seriesLayout = new QGridLayout(rgSeries);
  FSeriesGroup = new QButtonGroup(this);
  // The button id is the TSeries value, which rgSeriesClick casts back. Two buttons go in a row:
  // id 3 lands in row 1, column 1.
  for (int s = 0; s < kSeriesCount; ++s) {
    SeriesButtons[s] = new QRadioButton(SeriesInfo(static_cast<TSeries>(s)).Caption, rgSeries);
    SeriesButtons[s]->setProperty("noTranslate", true);
    seriesLayout->addWidget(SeriesButtons[s], s / 2, s % 2);
    FSeriesGroup->addButton(SeriesButtons[s], s);
  }

  rgFactor = new QGroupBox("&Factor", this);
  rgFactor->setObjectName("rgFactor");
  auto* factorLayout = new QHBoxLayout(rgFactor);
  FFactorGroup = new QButtonGroup(this);
  for (int f = 0; f < 4; ++f) {
    FactorButtons[f] = new QRadioButton(QString::number(SeriesFactors[f]), rgFactor);
    FactorButtons[f]->setProperty("noTranslate", true);
    factorLayout->addWidget(FactorButtons[f]);
    // The id is the index into SeriesFactors, not the factor itself; FactorIndex and LastFactor
    // count the same way.
    FFactorGroup->addButton(FactorButtons[f], f);
  }
  FactorButtons[1]->setChecked(true);

  laValue = new QLabel("&Value", this);
  SetFontHeight(laValue, 13);
  edValue = new QLineEdit(this);
  edValue->setObjectName("edValue");
  SetFontHeight(edValue, 13);
  InstallTypingHelps(edValue);
  laValue->setBuddy(edValue);
  lbUnits = new QLabel(this);
  lbUnits->setProperty("noTranslate", true);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(laSeries, 0, 0);
  grid->addWidget(lbSeries, 1, 0, 2, 1);
  grid->addWidget(rgPrefix, 0, 1, 2, 1);
  grid->addWidget(rgSeries, 2, 1);
  grid->addWidget(rgFactor, 3, 0, 1, 2);
  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(laValue);
  valueRow->addWidget(edValue, 1);
  valueRow->addWidget(lbUnits);
  valueRow->addSpacing(12);
  valueRow->addWidget(OKBtn);
  valueRow->addWidget(CancelBtn);
  grid->addLayout(valueRow, 4, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);

  // A mouse click makes an entry current before it selects it: the selection is what counts.
  connect(lbSeries, &QListWidget::itemSelectionChanged, this, [this] { lbSeriesClick(); });
  connect(FPrefixGroup, &QButtonGroup::idClicked, this, [this] { ChangeSelection(); });
  connect(FFactorGroup, &QButtonGroup::idClicked, this, [this] { ChangeSelection(); });
  connect(FSeriesGroup, &QButtonGroup::idClicked, this, [this] { rgSeriesClick(); });
  // A double click takes the value, as OK does.
  connect(lbSeries, &QListWidget::itemDoubleClicked, this, [this] {
    // The field is brought up to date first, because accept() leads to done(), which checks the
    // text and not the list.
    ChangeSelection();
    accept();
  });
  for (QButtonGroup* group : {FPrefixGroup, FSeriesGroup, FFactorGroup}) MakeOneTabStop(group);

  TranslateWindow(this, "default");
  // Room for the widest kind (five prefix buttons) so the size never changes between uses.
  SetPrefixButtons(ptC);
  // Measured after the translation and with the buttons for ptC in place, since both can widen the
  // dialog.
  const QSize hint = sizeHint();
  setFixedSize(std::max(hint.width(), ScaleForMonitor(kDesignWidth, this)),
               std::max(hint.height(), ScaleForMonitor(kDesignHeight, this)));
  SetFormPosition(this, MainFormCenterPos, false);
}

// The old buttons are deleted, so no pointer to one may be kept across this call. The new ones get
// ids from 0 in the order of the letters, which SelectedLetter relies on to find the letter again;
// none is checked yet.
void TValueDialog::SetPrefixButtons(TPartType Typ) {
  for (QRadioButton* b : PrefixButtons) {
    FPrefixGroup->removeButton(b);
    delete b;
  }
  PrefixButtons.clear();
  const std::string unit = PartUnits[Typ];
  int id = 0;
  // The qualifier is needed: inside the class the plain name means the member list of buttons, not
  // the function that gives the letters.
  for (const std::string& letter : tlm::PrefixButtons(Typ)) {
    // The blank stands for the unit alone; each button shows prefix and unit (kOhm, nF).
    const std::string caption = (letter == " " ? "" : letter) + unit;
    auto* b = new QRadioButton(Q(caption), rgPrefix);
    b->setProperty("noTranslate", true);
    rgPrefix->layout()->addWidget(b);
    FPrefixGroup->addButton(b, id++);
    PrefixButtons.push_back(b);
  }
}

// A current row is not enough, since an entry can be current without being selected. The row is
// tested first because there is no item at -1.
int TValueDialog::SelectedIndex() const {
  const int row = lbSeries->currentRow();
  return row >= 0 && lbSeries->item(row)->isSelected() ? row : -1;
}

// checkedId() is -1 when no button is checked; the first factor stands in, so the result can be
// used as an index.
int TValueDialog::SelectedFactor() const { return std::max(0, FFactorGroup->checkedId()); }

int TValueDialog::SelectedPrefix() const { return FPrefixGroup->checkedId(); }

// Gives "" both for the blank button, the plain unit, and when no prefix is checked. The range is
// tested before the letters are indexed.
std::string TValueDialog::SelectedLetter() const {
  const int id = SelectedPrefix();
  const auto letters = tlm::PrefixButtons(FTyp);
  return id >= 0 && id < static_cast<int>(letters.size()) && letters[id] != " " ? letters[id] : "";
}

void TValueDialog::LayoutList() {
  const TSeries series = SelSeries[FTyp];
  const int columns = ListColumns(series);
  // Rounded up so that a last, partly filled column still counts: 24 entries in 3 columns give 26
  // / 3 = 8 rows, 12 in 2 give 13 / 2 = 6. With a viewport of 120 by 196 pixels, the 24 entries
  // then get cells of 39 by 24.
  const int rows = (SeriesInfo(series).Count + columns - 1) / columns;
  const QSize room = lbSeries->viewport()->size();
  // A little room below the last row: the view wraps an item that reaches the bottom edge.
  lbSeries->setGridSize(
      QSize(std::max(1, room.width() / columns - 1), std::max(1, (room.height() - 4) / rows)));
}

void TValueDialog::FillList(int index) {
  // Clearing and choosing rows would otherwise report a changed selection and run ChangeSelection
  // halfway through, overwriting the text field.
  const QSignalBlocker block(lbSeries);
  const TSeries series = SelSeries[FTyp];
  const TSeriesInfo& info = SeriesInfo(series);
  // The entry texts depend on the checked factor, so a caller sets the factor button before it
  // fills the list.
  const int factor = SelectedFactor();
  lbSeries->clear();
  for (int i = 0; i < info.Count; ++i) {
    auto* item = new QListWidgetItem(Q(SeriesEntryText(series, i, factor)), lbSeries);
    item->setTextAlignment(Qt::AlignCenter);
  }
  LayoutList();
  if (index >= 0 && index < info.Count) {
    lbSeries->setCurrentRow(index);
  } else {
    lbSeries->setCurrentRow(-1);
    lbSeries->clearSelection();
  }
}

void TValueDialog::RefreshList() {
  const TSeries series = SelSeries[FTyp];
  // Only a different number of entries calls for a rebuild; otherwise the items can stay and take
  // new texts.
  if (lbSeries->count() != SeriesInfo(series).Count) {
    FillList(SelectedIndex());
    return;
  }
  // Texts in place: this runs inside the list's own click handling, which must keep its items.
  const int factor = SelectedFactor();
  for (int i = 0; i < lbSeries->count(); ++i)
    lbSeries->item(i)->setText(Q(SeriesEntryText(series, i, factor)));
}

// Does nothing until the dialog is visible, so that preparing it in Execute cannot replace the
// start value in the field.
void TValueDialog::ChangeSelection() {
  if (!isVisible()) return;
  RefreshList();
  LastFactor = SelectedFactor();
  const int index = SelectedIndex();
  // Without a chosen entry the field keeps what the user typed or was shown.
  if (index < 0) return;
  // From here on the text is the value: the remembered start value must not come back, even if the
  // new text happened to equal its text.
  FShown.reset();
  edValue->setText(Q(SeriesValueText(SelSeries[FTyp], index, LastFactor, SelectedLetter())));
}

void TValueDialog::lbSeriesClick() { ChangeSelection(); }

void TValueDialog::rgSeriesClick() {
  const int index = SelectedIndex();
  // The mantissa is looked up before SelSeries changes, because the selected index belongs to the
  // old series. The entry nearest to it in the new series is then selected; 0.0 stands for no
  // entry.
  const double mantissa = index >= 0 ? SeriesInfo(SelSeries[FTyp]).Values[index] : 0.0;
  SelSeries[FTyp] = static_cast<TSeries>(std::max(0, FSeriesGroup->checkedId()));
  FillList(NearestSeriesIndex(SelSeries[FTyp], mantissa));
  // FillList works with the list's signals blocked, so the new selection has to be carried to the
  // text field by this call.
  ChangeSelection();
}

// Sets the factor, the prefix, the list and the text field from `x`. The order matters: FillList
// reads the checked factor, and SelectedLetter the checked prefix, so both buttons are set first.
void TValueDialog::ApplyStartValue(double x) {
  FShown.reset();
  const TStartPlacement place = PlaceStartValue(FTyp, x);
  if (!place.Applies) {
    // No value to start from: nothing chosen, rather than another kind's last value.
    FillList(-1);
    edValue->clear();
    return;
  }
  LastFactor = place.FactorIndex;
  CheckOnly(FFactorGroup, FactorButtons[place.FactorIndex]);
  CheckOnly(FPrefixGroup, place.PrefixButton >= 0 ? PrefixButtons[place.PrefixButton] : nullptr);
  const int index = NearestSeriesIndex(SelSeries[FTyp], place.Mantissa);
  FillList(index);
  // With a series entry and a prefix button both found, the field shows that entry and FShown
  // stays empty, so OK reads the text like a typed one.
  if (index >= 0 && place.PrefixButton >= 0) {
    edValue->setText(
        Q(SeriesEntryText(SelSeries[FTyp], index, place.FactorIndex) + SelectedLetter()));
  } else {
    // No button or no series value fits: the value itself, returned as it came.
    FShown = TShownValue{x, StartValueText(place, x)};
    edValue->setText(Q(FShown->Text));
  }
}

bool TValueDialog::Execute(const std::string& ACaption, TPartType Typ, double& Value) {
  // An empty caption leaves the title as it is, which may be the one from the previous use.
  if (!ACaption.empty()) setWindowTitle(Q(ACaption));
  // A kind beyond ptOP is treated as ptR, because FTyp indexes the units and the remembered series
  // from here on.
  FTyp = Typ <= ptOP ? Typ : ptR;
  lbUnits->setText(Q(PartUnits[FTyp]));
  SetPrefixButtons(FTyp);
  // A provisional choice: when there is a start value to place, ApplyStartValue sets the prefix
  // again to suit it.
  const int def = PartPrefixes(FTyp).Default;
  CheckOnly(FPrefixGroup,
            def < static_cast<int>(PrefixButtons.size()) ? PrefixButtons[def] : nullptr);
  CheckOnly(FSeriesGroup, SeriesButtons[SelSeries[FTyp]]);
  ApplyStartValue(Value);
  // The prefix buttons are new and the groups' signals were blocked while the choices were set, so
  // the tab stops are updated explicitly.
  for (QButtonGroup* group : {FPrefixGroup, FSeriesGroup, FFactorGroup}) UpdateTabStops(group);
  edValue->setToolTip(
      Q(FormatText(Tr("%1: a value in %2, or one chosen from the series. Such as "
                      "%3."),
                   {FieldName(laValue), PartUnits[FTyp], ValueExamples(PartValueKind(FTyp))})));
  lbSeries->setFocus();

  // On Cancel `Value` is left untouched, although the chosen series stays remembered for this
  // kind.
  if (exec() != QDialog::Accepted) return false;
  const std::string text = edValue->text().toStdString();
  // An unchanged text returns the number that was passed in, not one read back from the text, so
  // nothing is lost to the way it was written.
  if (FShown && text == FShown->Text) {
    Value = FShown->Value;
  } else {
    ReadValueText(text, PartUnits[FTyp], Value);
  }
  return true;
}

void TValueDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Execute fills the list before the window is shown, when the viewport may not have its final
  // size; the cells are fitted again here.
  LayoutList();
}

void TValueDialog::done(int result) {
  if (result == QDialog::Accepted) {
    double value = 0;
    // Only the refusal is used; the number read here is dropped, and Execute sets the caller's
    // value after exec(). The remembered start value is passed along, or an empty one when the
    // field shows a series entry or the user has chosen one.
    const std::string refusal =
        ReadPartValue(FieldName(laValue), PartValueKind(FTyp), FShown.value_or(TShownValue{}),
                      edValue->text().toStdString(), value);
    if (!refusal.empty()) {
      ErrorDialog(refusal);
      edValue->setFocus();
      edValue->selectAll();
      // Returning without QDialog::done keeps the dialog open for a correction.
      return;
    }
  }
  QDialog::done(result);
}

}  // namespace tlm
