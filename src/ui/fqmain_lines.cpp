// The "Lines" page of the main window: colour, width and style of the curves.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "env/translate.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/lines_controller.h"
#include "ui/numberedit.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// A short piece of line in the style beside its radio button.
QPixmap StyleSample(Qt::PenStyle style) {
  // The size equals the icon size that the radio buttons set for this sample, 32 by 8, so the line
  // is not scaled.
  QPixmap pixmap(32, 8);
  // A new pixmap holds undefined pixels until it is filled. Transparent lets the button's own
  // background show around the line.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QPen pen(Qt::black, 1, style);
  painter.setPen(pen);
  // Row 4 lies in the middle of the 8 rows, and columns 0 to 31 use the whole width, so a dashed
  // or dotted pattern has room to repeat.
  painter.drawLine(0, 4, 31, 4);
  return pixmap;
}

// Both width fields get the same set-up: steps of 0.1, limits 0.1 and 10, and 0.2 to begin with.
// The modified mark is cleared after the value is set, because CircuitModified takes a marked
// width field for a change of the document.
TFloatRangeEdit* WidthField(QWidget* parent, const char* name) {
  auto* field = new TFloatRangeEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->SetDigits(4);
  field->SetDecimal(1);
  field->SetFloatFormat(ffFixed);
  field->SetStepMultiplier(0.1L);
  field->SetMinValue(0.1L);
  field->SetMaxValue(10.0L);
  field->SetValue(0.2L);
  field->setModified(false);
  // Wide enough for the upper limit with two decimals, measured in the field's own font, and 16
  // pixels more for the frame and margins.
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("10.00")) + 16);
  field->setToolTip(T("The width of the curves in mm, from 0.1 to 10. Such as 0.2 or 0.5."));
  return field;
}

}  // namespace

// Builds the page on one grid: row 0 holds the headings, rows 1 to 4 the colour buttons of the
// outputs, row 5 the widths, row 6 the styles and row 7 the shades. Column 1 is for the fixed
// value and column 2 for the variable ones. The controls are stored in members of the window, so
// the page must be built before anything reads or shows the line settings.
QWidget* TMainForm::CreateLinesPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsLinesContent"));
  auto* outer = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  outer->addStretch(1);
  grid->addWidget(new QLabel(T("Fixed value:"), page), 0, 1);
  grid->addWidget(new QLabel(T("Variable values:"), page), 0, 2);
  // The empty first entry lets the output number k, from 1 to 4, serve as index without an offset.
  const QString outputs[] = {QString(), T("Output 1:"), T("Output 2:"), T("Output 3:"),
                             T("Output 4:")};
  for (int k = 1; k <= 4; ++k) {
    grid->addWidget(new QLabel(outputs[k], page), k, 0);
    for (bool fixed : {true, false}) {
      auto* b = new QToolButton(page);
      b->setObjectName(QStringLiteral("%1%2").arg(fixed ? "sbFix" : "sbVar").arg(k));
      b->setProperty("Tag", k);
      b->setIconSize(QSize(40, 8));
      b->setMinimumSize(56, 16);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      (fixed ? sbFix : sbVar)[k] = b;
      grid->addWidget(b, k, fixed ? 1 : 2);
      // The number and the column are captured by value, since the loop variables are gone when
      // the button is clicked.
      connect(b, &QToolButton::clicked, this, [this, k, fixed] {
        Command([this, k, fixed] { fixed ? sbFixClick(k) : sbVarClick(k); });
      });
    }
  }

  grid->addWidget(new QLabel(T("Width/mm:"), page), 5, 0);
  // The edit and its up-down are references to the window's members, which are filled here.
  const auto widthCell = [&](const char* field, const char* updown, TFloatRangeEdit*& edit,
                             TNumUpDown*& ud, int column) {
    auto* cell = new QWidget(page);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit = WidthField(cell, field);
    ud = new TNumUpDown(cell);
    ud->setObjectName(QString::fromLatin1(updown));
    row->addWidget(edit);
    row->addWidget(ud);
    row->addStretch(1);
    ud->SetAssociate(edit);
    grid->addWidget(cell, 5, column);
  };
  widthCell("edLwFix", "udLwFix", edLwFix, udLwFix, 1);
  widthCell("edLwVar", "udLwVar", edLwVar, udLwVar, 2);
  // Both fields are connected after they got their 0.2, so building the page does not run the
  // handlers. Unlike a click, textChanged also comes when code sets the text.
  connect(edLwFix, &QLineEdit::textChanged, this, [this] { Command([this] { edLwFixChange(); }); });
  connect(edLwVar, &QLineEdit::textChanged, this, [this] { Command([this] { edLwVarChange(); }); });

  grid->addWidget(new QLabel(T("Style:"), page), 6, 0, Qt::AlignTop);
  const auto styles = [&](const char* prefix, QRadioButton*& solid, QRadioButton*& dashed,
                          QRadioButton*& dotted, QButtonGroup*& group, int column) {
    auto* cell = new QWidget(page);
    auto* col = new QVBoxLayout(cell);
    col->setContentsMargins(0, 0, 0, 0);
    // Each column has a group of its own, so choosing a style for the fixed value leaves that of
    // the variable values alone.
    group = new QButtonGroup(cell);
    const auto radio = [&](const char* suffix, Qt::PenStyle style) {
      auto* b = new QRadioButton(cell);
      b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix), QLatin1String(suffix)));
      b->setIcon(QIcon(StyleSample(style)));
      b->setIconSize(QSize(32, 8));
      group->addButton(b);
      col->addWidget(b);
      // The signal is clicked and not toggled: setChecked from code does not send it, so showing a
      // style does not mark the document as modified.
      connect(b, &QRadioButton::clicked, this,
              [this] { Command([this] { DataModifiedClick(); }); });
      return b;
    };
    solid = radio("Solid", Qt::SolidLine);
    dashed = radio("Dashed", Qt::DashLine);
    dotted = radio("Dotted", Qt::DotLine);
    solid->setChecked(true);
    grid->addWidget(cell, 6, column);
  };
  styles("rbFix", rbFixSolid, rbFixDashed, rbFixDotted, FFixStyles, 1);
  styles("rbVar", rbVarSolid, rbVarDashed, rbVarDotted, FVarStyles, 2);

  cbShades = new QCheckBox(T("Shades of the family"), page);
  cbShades->setObjectName(QStringLiteral("cbShades"));
  cbShades->setToolTip(
      T("The variable values' curves from light to dark in the order of their values"));
  grid->addWidget(cbShades, 7, 1, 1, 2);
  connect(cbShades, &QCheckBox::clicked, this,
          [this] { Command([this] { DataModifiedClick(); }); });
  return page;
}

QPixmap TMainForm::DrawColorSample(std::int32_t color) {
  return TLinesController::ColorSample(color);
}

void TMainForm::ShowLineSettings() { FLines->Show(); }

void TMainForm::ReadLineSettings() { FLines->Read(); }

void TMainForm::SetDefaultLines() { FLines->SetDefault(); }

// Shared by the style buttons and the shades box. The fields and the line settings are taken over
// before the kept image is dropped, so that the next painting finds the new choice.
void TMainForm::DataModifiedClick() {
  CommitFields();
  ReadLineSettings();
  GrafikFeld->Invalidate();
  FDocument.SetModified();
}

void TMainForm::sbFixClick(int tag) { FLines->ChooseColor(tag, true); }

void TMainForm::sbVarClick(int tag) { FLines->ChooseColor(tag, false); }

// Runs on every change of the text, also in the middle of typing, and has the diagram drawn again
// each time. CircuitModified finds a typed width by the field's modified mark.
void TMainForm::edLwFixChange() {
  FLines->WidthChanged(edLwFix);
  GrafikFeld->Invalidate();
}

void TMainForm::edLwVarChange() {
  FLines->WidthChanged(edLwVar);
  GrafikFeld->Invalidate();
}

}  // namespace tlm
