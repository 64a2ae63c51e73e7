/*
 * Carries the line settings between the document and the controls of one page. Show fills the
 * controls from the document. Read builds a settings record from them and stores it as a change
 * only when it differs. Colours take another path: ChooseColor writes a picked colour straight to
 * the document and repaints its button, as the buttons hold only an icon. FShowing keeps Read
 * quiet while Show is still setting controls.
 */
#include "ui/lines_controller.h"

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>

#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/numberedit.h"

namespace tlm {

namespace {

// The lowest byte is red, then green, then blue, so 0x0000FF is pure red; the top byte is ignored.
QColor ColorOf(std::int32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

// The document is held by reference and must outlive the controller; the control pointers are
// copied.
TLinesController::TLinesController(TCircuitDocument& document, const TLinesControls& controls,
                                   QObject* parent)
    : QObject(parent), FDocument(document), FControls(controls) {}

QPixmap TLinesController::ColorSample(std::int32_t color) {
  QPixmap bitmap(40, 8);
  bitmap.fill(Qt::white);
  QPainter painter(&bitmap);
  // A QRect made from two points includes both corners: this one covers 35 x 3 pixels and leaves a
  // white rim.
  painter.fillRect(QRect(QPoint(2, 2), QPoint(36, 4)), ColorOf(color));
  return bitmap;
}

void TLinesController::Show() {
  const TLineSettings& lines = FDocument.Data().Lines;
  const TLinesControls& c = FControls;
  // Were a setter below to lead into Read without this flag, controls still holding old values
  // would be written to the document.
  FShowing = true;
  // Widths are stored in tenths: 15 is shown as 1.5, and Read multiplies by ten again.
  c.FixWidth->SetValue(lines.CvFixWidth / 10.0L);
  c.VarWidth->SetValue(lines.CvVarWidth / 10.0L);
  // Any number but 1 and 3 shows as solid, which Read takes back as 0.
  const auto style = [](int number, QRadioButton* solid, QRadioButton* dashed,
                        QRadioButton* dotted) {
    (number == 1 ? dotted : number == 3 ? dashed : solid)->setChecked(true);
  };
  style(lines.CvFixStyle, c.FixSolid, c.FixDashed, c.FixDotted);
  style(lines.CvVarStyle, c.VarSolid, c.VarDashed, c.VarDotted);
  c.Shades->setChecked(lines.Shades);
  for (int k = 1; k <= 4; ++k) {
    c.FixColors[k]->setIcon(QIcon(ColorSample(lines.CvFixColors[k])));
    c.VarColors[k]->setIcon(QIcon(ColorSample(lines.CvVarColors[k])));
  }
  FShowing = false;
}

void TLinesController::Read() {
  if (FShowing) return;
  const TLinesControls& c = FControls;
  const auto style = [](QRadioButton* dashed, QRadioButton* dotted) {
    return dashed->isChecked() ? 3 : dotted->isChecked() ? 1 : 0;
  };
  // nearbyint rounds ties to even; the limits hold also for a width not yet left.
  const auto width = [](const TFloatRangeEdit* field) {
    return static_cast<std::int32_t>(
        std::nearbyint(static_cast<double>(field->ClampedValue()) * 10));
  };
  // Starting from a copy keeps the colours, which Read does not get from the controls.
  TLineSettings lines = FDocument.Data().Lines;
  lines.CvFixStyle = style(c.FixDashed, c.FixDotted);
  lines.CvVarStyle = style(c.VarDashed, c.VarDotted);
  lines.CvFixWidth = width(c.FixWidth);
  lines.CvVarWidth = width(c.VarWidth);
  lines.Shades = c.Shades->isChecked();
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

void TLinesController::SetDefault() {
  FDocument.Change(Tr("Lines"), chView, [](TCircuitData& d) {
    d.Lines = TLineSettings{};
    return true;
  });
  // The change alone does not touch the controls, so they are filled again here.
  Show();
}

void TLinesController::ChooseColor(int tag, bool fixed) {
  if (tag < 1 || tag > 4) return;
  const TLineSettings& lines = FDocument.Data().Lines;
  const auto color =
      Dialogs().ChooseColor({}, fixed ? lines.CvFixColors[tag] : lines.CvVarColors[tag]);
  // Without a chosen colour, document and button stay as they are.
  if (!color) return;
  FDocument.Change(Tr("Lines"), chView, [&](TCircuitData& d) {
    (fixed ? d.Lines.CvFixColors : d.Lines.CvVarColors)[tag] = *color;
    return true;
  });
  (fixed ? FControls.FixColors : FControls.VarColors)[tag]->setIcon(QIcon(ColorSample(*color)));
}

void TLinesController::WidthChanged(TFloatRangeEdit* field) {
  Read();
  field->setModified(false);  // the width is in the document now
}

}  // namespace tlm
