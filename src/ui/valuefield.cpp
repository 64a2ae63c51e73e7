/*
 * Reads typed component values into numbers a calculation can take, and builds the pieces the
 * dialogs put around them. ReadPartValue is the checking path: an empty text, a text that does not
 * read and a number out of range each end in a message, and the caller's value is written only
 * when none of these applies. The functions keep no state between calls; what lasts is in the
 * connections made to the widgets passed in.
 */
#include "ui/valuefield.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <algorithm>

#include "env/safeformat.h"
#include "env/translate.h"
#include "env/unittext.h"

namespace tlm {

void InstallTypingHelps(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    const QString helped = QString::fromStdString(ApplyTypingHelps(text.toStdString()));
    // setText clears the undo history of the field, so a text that needs no help is left alone.
    if (helped == text) return;
    // Each replacement keeps the length in characters, so the cursor position still fits.
    const int cursor = field->cursorPosition();
    // setText puts the cursor at the end, hence the restore after it. It does not emit textEdited,
    // so this handler is not entered again.
    field->setText(helped);
    field->setCursorPosition(cursor);
  });
}

QIcon ButtonPicture(TButtonPicture picture, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The shapes are laid out on a 16 by 16 grid and scaled: at size 32, s is 2 and a line from 3 to
  // 13 covers pixels 6 to 26.
  const double s = size / 16.0;
  p.scale(s, s);
  const QColor ink(40, 40, 40), plus(0, 128, 0), minus(190, 0, 0);
  auto pen = [&p](const QColor& c, double w) {
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  };
  auto letterE = [&](double x) {
    pen(QColor(0, 70, 160), 1.6);
    p.drawPolyline(QPolygonF({{x + 6, 3}, {x, 3}, {x, 13}, {x + 6, 13}}));
    p.drawLine(QPointF(x, 8), QPointF(x + 5, 8));
  };
  switch (picture) {
    case bpAdd:
      pen(plus, 2.4);
      p.drawLine(QPointF(8, 3), QPointF(8, 13));
      p.drawLine(QPointF(3, 8), QPointF(13, 8));
      break;
    case bpEdit: {
      // A pencil over a line.
      pen(ink, 1.2);
      p.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
      QPainterPath pencil;
      pencil.moveTo(3, 13);
      pencil.lineTo(4, 10);
      pencil.lineTo(11.5, 2.5);
      pencil.lineTo(13.5, 4.5);
      pencil.lineTo(6, 12);
      pencil.closeSubpath();
      p.setBrush(QColor(230, 170, 40));
      p.drawPath(pencil);
      break;
    }
    case bpDelete:
      pen(minus, 2.4);
      p.drawLine(QPointF(3, 8), QPointF(13, 8));
      break;
    case bpAddStandard:
      letterE(2);
      pen(plus, 1.8);
      p.drawLine(QPointF(12, 5), QPointF(12, 11));
      p.drawLine(QPointF(9, 8), QPointF(15, 8));
      break;
    case bpUseStandard:
      letterE(2);
      pen(ink, 1.4);
      p.drawPolyline(QPolygonF({{10, 9}, {12, 12}, {15, 4}}));
      break;
    case bpDeleteAll:
      pen(minus, 2.2);
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
  }
  // The painter must release the pixmap before the icon takes it.
  p.end();
  return QIcon(pixmap);
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton("OK", dialog);
  ok->setDefault(true);
  cancel = new QPushButton("Cancel", dialog);
  // Both slots end in the virtual QDialog::done, so a dialog that overrides it can refuse to
  // close.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

void SetSpin(QSpinBox* spin, int lo, int hi, int value) {
  const QSignalBlocker block(spin);
  // The range comes first, as setValue clamps to it: with 1 ... 10 and a value of 12 the range
  // becomes 1 ... 12 and 12 is kept.
  spin->setRange(std::min(lo, value), std::max(hi, value));
  spin->setValue(value);
}

void UpdateTabStops(QButtonGroup* group) {
  // Without a checked button the first one is the stop.
  const QAbstractButton* stop = group->checkedButton();
  // In an empty group stop stays null and the loop has nothing to do.
  if (!stop && !group->buttons().isEmpty()) stop = group->buttons().front();
  for (QAbstractButton* b : group->buttons())
    b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void MakeOneTabStop(QButtonGroup* group) {
  // The signal reports changes only, so the call below sets the stop for the present state.
  QObject::connect(group, &QButtonGroup::buttonToggled, group, [group] { UpdateTabStops(group); });
  UpdateTabStops(group);
}

TValueKind PartValueKind(TPartType typ) {
  switch (typ) {
    case ptL:
      return vkInductance;
    case ptC:
      return vkCapacitance;
    case ptOP:
      return vkGain;
    case ptR:
      break;
  }
  return vkResistance;
}

std::string FieldName(const QLabel* label) {
  QString text = label->text();
  // Only an ampersand not followed by another goes, so "R&&D" becomes "R&D", as the label shows
  // it.
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  text = text.trimmed();
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.toStdString();
}

std::string ReadPartValue(const std::string& fieldName, TValueKind kind, const TShownValue& shown,
                          const std::string& text, double& value) {
  const std::string examples = ValueExamples(kind);
  if (QString::fromStdString(text).trimmed().isEmpty())
    return FormatText(Tr("%1: type a value, such as %2."), {fieldName, examples});
  double read = 0;
  if (!ReadShownValue(shown, text, ValueUnit(kind), read)) return ValueRefusalText(fieldName, kind);
  // A capacitor of 0 F is an open circuit; a resistor or inductor of 0 divides by zero.
  if (kind == vkCapacitance ? read < 0 : !(read > 0))
    return FormatText(kind == vkCapacitance
                          ? Tr("%1: must not be negative; type a value such as %2.")
                          : Tr("%1: must be above 0; type a value such as %2."),
                      {fieldName, examples});
  // A refused text leaves the caller's value as it was.
  value = read;
  return {};
}

}  // namespace tlm
