// The "Lines" page of the main window: colour, width and style of the curves.
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/fqmain.h"
#include "ui/fqmain_diagram.h"
#include "ui/numberedit.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

QString T(const char* text) { return Q(Tr(text)); }

QColor ColorOf(std::int32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// A short piece of line in the style beside its radio button.
QPixmap StyleSample(Qt::PenStyle style) {
  QPixmap pixmap(32, 8);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QPen pen(Qt::black, 1, style);
  painter.setPen(pen);
  painter.drawLine(0, 4, 31, 4);
  return pixmap;
}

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
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("10.00")) + 16);
  return field;
}

}  // namespace

QWidget* TMainForm::CreateLinesPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsLinesContent"));
  auto* outer = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  outer->addStretch(1);
  grid->addWidget(new QLabel(T("Fixed value:"), page), 0, 1);
  grid->addWidget(new QLabel(T("Variable values:"), page), 0, 2);
  const char* outputs[] = {nullptr, "Output 1:", "Output 2:", "Output 3:", "Output 4:"};
  for (int k = 1; k <= 4; ++k) {
    grid->addWidget(new QLabel(T(outputs[k]), page), k, 0);
    for (bool fixed : {true, false}) {
      auto* b = new QToolButton(page);
      b->setObjectName(QStringLiteral("%1%2").arg(fixed ? "sbFix" : "sbVar").arg(k));
      b->setProperty("Tag", k);
      b->setIconSize(QSize(40, 8));
      b->setMinimumSize(56, 16);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      (fixed ? sbFix : sbVar)[k] = b;
      grid->addWidget(b, k, fixed ? 1 : 2);
      connect(b, &QToolButton::clicked, this, [this, k, fixed] {
        Guarded([this, k, fixed] { fixed ? sbFixClick(k) : sbVarClick(k); });
      });
    }
  }

  grid->addWidget(new QLabel(T("Width/mm:"), page), 5, 0);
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
  connect(edLwFix, &QLineEdit::textChanged, this, [this] { Guarded([this] { edLwFixChange(); }); });
  connect(edLwVar, &QLineEdit::textChanged, this, [this] { Guarded([this] { edLwVarChange(); }); });

  grid->addWidget(new QLabel(T("Style:"), page), 6, 0, Qt::AlignTop);
  const auto styles = [&](const char* prefix, QRadioButton*& solid, QRadioButton*& dashed,
                          QRadioButton*& dotted, QButtonGroup*& group, int column) {
    auto* cell = new QWidget(page);
    auto* col = new QVBoxLayout(cell);
    col->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(cell);
    const auto radio = [&](const char* suffix, Qt::PenStyle style) {
      auto* b = new QRadioButton(cell);
      b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix), QLatin1String(suffix)));
      b->setIcon(QIcon(StyleSample(style)));
      b->setIconSize(QSize(32, 8));
      group->addButton(b);
      col->addWidget(b);
      connect(b, &QRadioButton::clicked, this,
              [this] { Guarded([this] { DataModifiedClick(); }); });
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
  return page;
}

QPixmap TMainForm::DrawColorSample(std::int32_t color) {
  QPixmap bitmap(40, 8);
  bitmap.fill(Qt::white);
  QPainter painter(&bitmap);
  painter.fillRect(QRect(QPoint(2, 2), QPoint(36, 4)), ColorOf(color));
  return bitmap;
}

void TMainForm::ShowLineSettings() {
  const TLineSettings& lines = FDocument.Data().Lines;
  FShowingLines = true;
  edLwFix->SetValue(lines.CvFixWidth / 10.0L);
  edLwVar->SetValue(lines.CvVarWidth / 10.0L);
  const auto style = [](int number, QRadioButton* solid, QRadioButton* dashed,
                        QRadioButton* dotted) {
    (number == 1 ? dotted : number == 3 ? dashed : solid)->setChecked(true);
  };
  style(lines.CvFixStyle, rbFixSolid, rbFixDashed, rbFixDotted);
  style(lines.CvVarStyle, rbVarSolid, rbVarDashed, rbVarDotted);
  for (int k = 1; k <= 4; ++k) {
    sbFix[k]->setIcon(QIcon(DrawColorSample(lines.CvFixColors[k])));
    sbVar[k]->setIcon(QIcon(DrawColorSample(lines.CvVarColors[k])));
  }
  FShowingLines = false;
}

void TMainForm::ReadLineSettings() {
  if (FShowingLines) return;
  const auto style = [](QRadioButton* dashed, QRadioButton* dotted) {
    return dashed->isChecked() ? 3 : dotted->isChecked() ? 1 : 0;
  };
  // nearbyint rounds ties to even; the limits hold also for a width not yet left.
  const auto width = [](const TFloatRangeEdit* field) {
    return static_cast<std::int32_t>(
        std::nearbyint(static_cast<double>(field->ClampedValue()) * 10));
  };
  TLineSettings lines = FDocument.Data().Lines;
  lines.CvFixStyle = style(rbFixDashed, rbFixDotted);
  lines.CvVarStyle = style(rbVarDashed, rbVarDotted);
  lines.CvFixWidth = width(edLwFix);
  lines.CvVarWidth = width(edLwVar);
  if (lines == FDocument.Data().Lines) return;
  // Quick steps of the widths and styles are one undo entry.
  FDocument.Change(
      Tr("Lines"), chView,
      [&](TCircuitData& d) {
        d.Lines = lines;
        return true;
      },
      "lines");
}

void TMainForm::SetDefaultLines() {
  FDocument.Change(Tr("Lines"), chView, [](TCircuitData& d) {
    d.Lines = TLineSettings{};
    return true;
  });
  ShowLineSettings();
}

void TMainForm::DataModifiedClick() {
  CommitFields();
  ReadLineSettings();
  GrafikFeld->Invalidate();
  FDocument.SetModified();
}

void TMainForm::sbFixClick(int tag) {
  if (tag < 1 || tag > 4) return;
  const auto color = Dialogs().ChooseColor({}, FDocument.Data().Lines.CvFixColors[tag]);
  if (!color) return;
  FDocument.Change(Tr("Lines"), chView, [&](TCircuitData& d) {
    d.Lines.CvFixColors[tag] = *color;
    return true;
  });
  sbFix[tag]->setIcon(QIcon(DrawColorSample(*color)));
}

void TMainForm::sbVarClick(int tag) {
  if (tag < 1 || tag > 4) return;
  const auto color = Dialogs().ChooseColor({}, FDocument.Data().Lines.CvVarColors[tag]);
  if (!color) return;
  FDocument.Change(Tr("Lines"), chView, [&](TCircuitData& d) {
    d.Lines.CvVarColors[tag] = *color;
    return true;
  });
  sbVar[tag]->setIcon(QIcon(DrawColorSample(*color)));
}

void TMainForm::edLwFixChange() {
  ReadLineSettings();
  edLwFix->setModified(false);  // the width is in the document now
  GrafikFeld->Invalidate();
}

void TMainForm::edLwVarChange() {
  ReadLineSettings();
  edLwVar->setModified(false);
  GrafikFeld->Invalidate();
}

}  // namespace tlm
