// The axis pages of the main window: Bode plot and Nyquist plot.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "env/translate.h"
#include "ui/field_table.h"
#include "ui/fqmain.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// The width limit is measured in the field's own font on the sample text, plus 16 pixels for frame
// and margins, so it grows with the font. It bounds the width on the page, not the length of what
// may be typed.
QLineEdit* AxisField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("-100.0k")) + 16);
  return field;
}

// "from:" [field] unit "to:" [field] unit in one row of the grid.
void FromToRow(QGridLayout* grid, int row, QLineEdit* from, QLineEdit* to, QLabel* unitFrom,
               QLabel* unitTo) {
  // The labels take the parent of `from`, so both fields must already sit in their group box. The
  // parent is used without a check further down.
  QWidget* parent = from->parentWidget();
  auto* fromLabel = new QLabel(T("from:"), parent);
  fromLabel->setBuddy(from);
  auto* toLabel = new QLabel(T("to:"), parent);
  toLabel->setBuddy(to);
  grid->addWidget(fromLabel, row, 0);
  grid->addWidget(from, row, 1);
  // Every axis has its unit columns, so that the fields of all groups stand in line.
  grid->addWidget(unitFrom ? unitFrom : new QLabel(parent), row, 2);
  grid->addWidget(toLabel, row, 3);
  grid->addWidget(to, row, 4);
  grid->addWidget(unitTo ? unitTo : new QLabel(parent), row, 5);
  // Columns 2 and 5 keep the width of "Hz" even where the unit label is empty. Column 6 holds no
  // widget and takes the spare width, which keeps the fields at the left.
  const int unit = parent->fontMetrics().horizontalAdvance(QStringLiteral("Hz"));
  grid->setColumnMinimumWidth(2, unit);
  grid->setColumnMinimumWidth(5, unit);
  grid->setColumnStretch(6, 1);
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QRadioButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QCheckBox* AutoBox(QWidget* parent, const char* name) {
  auto* b = new QCheckBox(T("Automatic scaling"), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// Builds the page from top to bottom and stores the controls in the window's members. It only
// makes and connects them; their values come from elsewhere. The handlers reach the controllers
// through the members when a click arrives, so the controllers may be made after this page.
QWidget* TMainForm::CreateBodePage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsFreqContent"));
  auto* layout = new QVBoxLayout(page);

  auto* freq = new QGroupBox(T("Frequency axis"), page);
  auto* fv = new QVBoxLayout(freq);
  auto* fr = new QHBoxLayout;
  auto* fg = new QGridLayout;
  // The radio buttons get a row outside the grid, so that the length of their captions does not
  // widen the grid's columns.
  fv->addLayout(fr);
  fv->addLayout(fg);
  rbFrLin = Radio(freq, "rbFrLin", T("linear"));
  rbFrLog = Radio(freq, "rbFrLog", T("logarithmic"));
  auto* frGroup = new QButtonGroup(freq);
  frGroup->addButton(rbFrLin);
  frGroup->addButton(rbFrLog);
  fr->addWidget(rbFrLin);
  fr->addWidget(rbFrLog);
  fr->addStretch(1);
  edFrFrom = AxisField(freq, "edFrFrom");
  edFrTo = AxisField(freq, "edFrTo");
  FromToRow(fg, 1, edFrFrom, edFrTo, new QLabel(T("Hz"), freq), new QLabel(T("Hz"), freq));
  // `clicked` comes from the user's click and not from setChecked, so showing the document's scale
  // in the buttons does not count as a change. `toggled` would also fire twice for a switch, once
  // for each button.
  for (QRadioButton* b : {rbFrLin, rbFrLog})
    connect(b, &QRadioButton::clicked, this, [this] { Command([this] { DataModifiedClick(); }); });
  layout->addWidget(freq);

  auto* ampl = new QGroupBox(T("Amplitude axis"), page);
  auto* av = new QVBoxLayout(ampl);
  auto* ar = new QHBoxLayout;
  auto* ag = new QGridLayout;
  av->addLayout(ar);
  av->addLayout(ag);
  rbAmLin = Radio(ampl, "rbAmLin", T("linear"));
  rbAmLog = Radio(ampl, "rbAmLog", T("logarithmic"));
  rbAmdB = Radio(ampl, "rbAmdB", T("dB"));
  auto* amGroup = new QButtonGroup(ampl);
  for (QRadioButton* b : {rbAmLin, rbAmLog, rbAmdB}) {
    amGroup->addButton(b);
    ar->addWidget(b);
  }
  ar->addStretch(1);
  cbAmAuto = AutoBox(ampl, "cbAmAuto");
  // The box spans columns 0 to 5, the six that FromToRow fills in the next row, so its long
  // caption does not widen the "from:" column alone.
  ag->addWidget(cbAmAuto, 1, 0, 1, 6);
  edAmFrom = AxisField(ampl, "edAmFrom");
  edAmTo = AxisField(ampl, "edAmTo");
  FromToRow(ag, 2, edAmFrom, edAmTo, nullptr, nullptr);
  layout->addWidget(ampl);

  auto* phase = new QGroupBox(T("Phase axis"), page);
  auto* pg = new QGridLayout(phase);
  cbPhAuto = AutoBox(phase, "cbPhAuto");
  pg->addWidget(cbPhAuto, 0, 0, 1, 6);
  edPhFrom = AxisField(phase, "edPhFrom");
  edPhTo = AxisField(phase, "edPhTo");
  laDegFrom = new QLabel(QStringLiteral("\u00B0"), phase);
  laDegFrom->setObjectName(QStringLiteral("laDegFrom"));
  laDegTo = new QLabel(QStringLiteral("\u00B0"), phase);
  laDegTo->setObjectName(QStringLiteral("laDegTo"));
  FromToRow(pg, 1, edPhFrom, edPhTo, laDegFrom, laDegTo);
  layout->addWidget(phase);
  layout->addWidget(CreateLowerPanelBox(page));
  layout->addStretch(1);

  // This has to follow the creation of the fields: the connection stores the pointers as they are
  // now, and would keep unset ones if it were made earlier.
  ConnectAutoBox(cbAmAuto, edAmFrom, edAmTo);
  ConnectAutoBox(cbPhAuto, edPhFrom, edPhTo);
  return page;
}

QWidget* TMainForm::CreateNyquistPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsOkContent"));
  auto* layout = new QVBoxLayout(page);
  // Box and fields come in as references to pointers because the lambda sets the window's members
  // through them. Both calls pass members that ConnectAutoBox reads afterwards.
  const auto axis = [&](const QString& caption, const char* box, const char* from, const char* to,
                        QCheckBox*& cb, QLineEdit*& edFrom, QLineEdit*& edTo) {
    auto* group = new QGroupBox(caption, page);
    auto* g = new QGridLayout(group);
    cb = AutoBox(group, box);
    g->addWidget(cb, 0, 0, 1, 6);
    edFrom = AxisField(group, from);
    edTo = AxisField(group, to);
    FromToRow(g, 1, edFrom, edTo, nullptr, nullptr);
    layout->addWidget(group);
  };
  axis(T("Real axis"), "cbRtAuto", "edRtFrom", "edRtTo", cbRtAuto, edRtFrom, edRtTo);
  axis(T("Imaginary axis"), "cbItAuto", "edItFrom", "edItTo", cbItAuto, edItFrom, edItTo);
  layout->addStretch(1);
  ConnectAutoBox(cbRtAuto, edRtFrom, edRtTo);
  ConnectAutoBox(cbItAuto, edItFrom, edItTo);
  return page;
}

// The two fields are not used here, since LockAutoFields is given the box alone. The fields are
// locked first, then the changed ones go into the document, and the document is marked as modified
// whether or not CommitFields found something to change.
void TMainForm::cbAutoClick(QCheckBox* box, QLineEdit*, QLineEdit*) {
  FFields->LockAutoFields(box);
  CommitFields();
  FDocument.SetModified();
}

// The outer lambda copies the pointers because it runs long after this method has returned. The
// inner one may refer to those copies, which live as long as the connection.
void TMainForm::ConnectAutoBox(QCheckBox* box, QLineEdit* from, QLineEdit* to) {
  connect(box, &QCheckBox::clicked, this,
          [this, box, from, to] { Command([&] { cbAutoClick(box, from, to); }); });
}

}  // namespace tlm
