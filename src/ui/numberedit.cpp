/*
 * Keeps a number and its formatted text in step inside a one-line field, and lets a pair of arrow
 * buttons step that number. Typed characters pass AcceptChar, each key release reads the text
 * quietly into FValue, and leaving the field either rewrites the text through CheckOnExit or
 * queues an error with ReportLater. Formatted text is written by ValueToText, which is virtual so
 * that the range field can clamp setters and steps alike. The buttons reach a field only through
 * IncrementValue. One pending-report pointer is shared by all the fields.
 */
#include "ui/numberedit.h"

#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <charconv>
#include <cmath>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// The field whose report is waiting to be shown: while there is one, no other field checks
// itself on leaving, so that two bad fields cannot take the focus from each other.
QPointer<TFloatEdit>& PendingReport() {
  // A QPointer turns null when its field is destroyed, so a field deleted before its report is
  // shown does not block the checks of the others.
  static QPointer<TFloatEdit> pending;
  return pending;
}

// std::to_chars writes a "." whatever the locale, so the separator is put in afterwards.
std::string WithSeparator(std::string text) {
  const char sep = DecimalSeparator();
  for (char& c : text)
    if (c == '.') c = sep;
  return text;
}

// For general format the precision counts significant digits, for scientific format the places
// after the point; callers convert accordingly.
std::string CharsText(double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return WithSeparator(std::string(buffer, r.ptr));
}

// Groups the integer digits in threes with the character that is not the decimal separator.
std::string GroupInteger(const std::string& text) {
  // Example with "." as separator: in "-1234567.89" the digits run from begin 1 to end 8. After
  // the "1" six digits are left and after the "4" three, so a group character follows each:
  // "-1,234,567.89". The sign and the fraction are copied unchanged.
  const char sep = DecimalSeparator();
  const char group = sep == ',' ? '.' : ',';
  std::size_t begin = text.find_first_of("0123456789");
  if (begin == std::string::npos) return text;
  std::size_t end = text.find_first_not_of("0123456789", begin);
  if (end == std::string::npos) end = text.size();
  std::string out = text.substr(0, begin);
  for (std::size_t i = begin; i < end; ++i) {
    out += text[i];
    const std::size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) out += group;
  }
  return out + text.substr(end);
}

bool IsPrefixLetter(QChar c) {
  for (int i = 1; i <= kPrefixCount; ++i)
    if (Q(std::string(PrefixLetter(i))) == QString(c)) return true;
  return c == QLatin1Char('u');
}

}  // namespace

// ---- TCustomNumEdit ----

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : QLineEdit(parent) {}

bool TCustomNumEdit::AcceptChar(QChar) const { return true; }

void TCustomNumEdit::IncrementValue(int) {}

// Blanks, control characters and Ctrl shortcuts skip the filter. Pasted text is therefore not
// checked here, and TryTextToValue must cope with whatever the field holds.
void TCustomNumEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() == 1 && text[0].unicode() >= 33 && !(event->modifiers() & Qt::ControlModifier) &&
      !AcceptChar(text[0])) {
    Dialogs().Beep();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// ---- TFloatEdit ----

TFloatEdit::TFloatEdit(QWidget* parent) : TCustomNumEdit(parent) { ValueToText(0); }

// The text is rebuilt from FValue, not from what is on screen, so a text that does not read gives
// way to the last readable value. The other format setters work the same way.
void TFloatEdit::SetDigits(int digits) {
  FDigits = digits;
  ValueToText(FValue);
}

void TFloatEdit::SetDecimal(int decimals) {
  FDecimal = decimals;
  ValueToText(FValue);
}

void TFloatEdit::SetFloatFormat(TNumFloatFormat format) {
  FFloatFormat = format;
  ValueToText(FValue);
}

void TFloatEdit::SetThSeparator(char sep) {
  FThSep = sep;
  ValueToText(FValue);
}

std::string TFloatEdit::FormatValue(long double value) const {
  const double v = static_cast<double>(value);
  // Scientific format asks for digits - 1 places, and std::to_chars takes a negative precision as
  // its default of 6, so at least one digit is kept.
  const int digits = std::max(1, FDigits);
  std::string text;
  switch (FFloatFormat) {
    case ffNormalized:
      text = FloatToNormStr(value, FDigits);
      break;
    case ffPrefix:
      text = FloatToPrefixStr(value, FDigits, " ");
      break;
    case ffGeneral:
      text = CharsText(v, std::chars_format::general, digits);
      break;
    case ffExponent:
      text = CharsText(v, std::chars_format::scientific, digits - 1);
      break;
    case ffFixed:
      text = FloatToFixedStr(value, FDigits, FDecimal);
      break;
    case ffNumber:
      text = GroupInteger(FloatToFixedStr(value, FDigits, FDecimal));
      break;
    case ffCurrency:
      text = GroupInteger(FloatToFixedStr(value, FDigits, FDecimal)) + " " +
             QLocale().currencySymbol().toStdString();
      break;
  }
  return GroupDigits(text, FThSep);
}

// FValue keeps the full value while the text may be rounded, and Value() reads the text. With
// ffExponent and 3 digits, 1234.5 is stored but shown as 1.23e+03, so it reads back as 1230.
void TFloatEdit::ValueToText(long double value) {
  const bool changed = value != FValue;
  FValue = value;
  // setText clears the modified mark, so it is saved first. After typing, the key release has
  // already updated FValue and changed can be false; only the saved mark then tells of the edit.
  const bool wasModified = isModified();
  setText(Q(FormatValue(value)));
  setModified(wasModified || changed);
}

bool TFloatEdit::TryTextToValue(long double& value) const {
  const std::string raw = text().toStdString();
  if (raw.empty() || (raw.size() == 1 && (raw == " " || raw == "+" || raw == "-"))) {
    value = FValue;
    return true;
  }
  if (FFloatFormat == ffPrefix) return TryPrefixStrToFloat(raw, value);
  std::string plain;
  const std::string currency = QLocale().currencySymbol().toStdString();
  std::string rest = raw;
  // The symbol goes before the loop because it may itself contain a blank or the group character,
  // and would no longer be found once those are dropped.
  if (FFloatFormat == ffCurrency && !currency.empty())
    if (auto at = rest.find(currency); at != std::string::npos) rest.erase(at, currency.size());
  const char group = DecimalSeparator() == ',' ? '.' : ',';
  // Undoes what FormatValue added: with "." as separator, "1,234.5" in an ffNumber field becomes
  // "1234.5".
  for (char c : RemoveBlanks(rest)) {
    if (FThSep != 0 && c == FThSep) continue;
    if ((FFloatFormat == ffNumber || FFloatFormat == ffCurrency) && c == group) continue;
    plain += c;
  }
  double d = 0;
  if (!TryStrToDouble(plain, d)) return false;
  value = d;
  return true;
}

long double TFloatEdit::Value() const {
  long double v = FValue;
  return TryTextToValue(v) ? v : FValue;
}

// Characters are judged one by one, not by position, so "1-e" can be typed and is caught when the
// field is left. The limit of 128 keeps out digits of other scripts, for which isDigit is also
// true.
bool TFloatEdit::AcceptChar(QChar c) const {
  if (c.unicode() < 33) return true;
  if (c.isDigit() && c.unicode() < 128) return true;
  if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('E') ||
      c == QLatin1Char('e'))
    return true;
  if (c == QLatin1Char(DecimalSeparator())) return true;
  // A field that shows prefixes must also take them when typed.
  return FFloatFormat == ffPrefix && IsPrefixLetter(c);
}

// The typed text is taken over first, so the step starts from what the user sees: text "7", delta
// 1 and FMult 0.5 give 7.5. In a range field the virtual ValueToText then clamps the result.
void TFloatEdit::IncrementValue(int delta) {
  long double v = FValue;
  if (TryTextToValue(v)) FValue = v;
  ValueToText(FValue + delta * FMult);
}

std::string TFloatEdit::ConversionMessage() const {
  return SafeFormat(TrDomain("runtime", "'%s' is not a valid floating point value"),
                    {text().toStdString()});
}

// Only FValue is updated; rewriting the text here would reformat it and move the cursor while the
// user is typing. In a range field FValue can thus lie outside the limits until the field is left.
void TFloatEdit::keyReleaseEvent(QKeyEvent* event) {
  long double v = FValue;
  if (TryTextToValue(v)) FValue = v;
  TCustomNumEdit::keyReleaseEvent(event);
}

// Runs after focusOutEvent has found the text readable, so Value() is the typed number and the
// rewrite merely puts it in the field's format.
bool TFloatEdit::CheckOnExit(std::string&) {
  ValueToText(Value());
  return true;
}

void TFloatEdit::focusOutEvent(QFocusEvent* event) {
  TCustomNumEdit::focusOutEvent(event);
  // A dialog or menu taking the focus is no leaving of the field.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  if (PendingReport()) return;
  long double v = FValue;
  if (!TryTextToValue(v)) {
    ReportLater(ConversionMessage());
    return;
  }
  std::string message;
  if (!CheckOnExit(message)) ReportLater(message);
}

void TFloatEdit::ReportLater(const std::string& message) {
  // Set at once, not in the timer, so that another field losing focus before the box appears
  // already skips its check.
  PendingReport() = this;
  // The zero timer lets the current focus change finish before the focus is pulled back. With this
  // as context, the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, this, [this, message] {
    // Back into the field first, so that closing the box returns the focus here.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    Dialogs().Error("", message);
    // Cleared one event loop turn later, so focus changes caused by closing the box still find the
    // report pending. The lambda needs no field and runs even if this one is gone.
    QTimer::singleShot(0, [] { PendingReport() = nullptr; });
  });
}

// ---- TFloatRangeEdit ----

TFloatRangeEdit::TFloatRangeEdit(QWidget* parent) : TFloatEdit(parent) {}

// The stored value is clamped at once, against the other limit as it stands at that moment.
void TFloatRangeEdit::SetMinValue(long double value) {
  FMinValue = value;
  ValueToText(FValue);
}

void TFloatRangeEdit::SetMaxValue(long double value) {
  FMaxValue = value;
  ValueToText(FValue);
}

bool TFloatRangeEdit::CheckRange(long double value) const {
  if (FMinValue == FMaxValue) return true;
  return FMinValue <= value && value <= FMaxValue;
}

// With limits 0 and 100, 120 gives 100 and -3 gives 0. std::clamp requires that the lower limit is
// not above the upper one.
long double TFloatRangeEdit::Clamp(long double value) const {
  if (FMinValue == FMaxValue) return value;
  return std::clamp(value, FMinValue, FMaxValue);
}

void TFloatRangeEdit::ValueToText(long double value) { TFloatEdit::ValueToText(Clamp(value)); }

std::string TFloatRangeEdit::RangeMessage() const {
  return TrDomain("runtime", "Range check error") + " (" + FormatValue(FMinValue) + " .. " +
         FormatValue(FMaxValue) + ")";
}

// With limits 0 and 100 and "150" typed, an active FRangeCheck leaves the text for the user to
// correct and returns false; without it, ValueToText quietly turns the text into 100. FRangeError
// keeps the outcome until the next check.
bool TFloatRangeEdit::CheckOnExit(std::string& message) {
  FValue = Value();
  FRangeError = FRangeCheck && !CheckRange(FValue);
  if (FRangeError) {
    Dialogs().Beep();
    message = RangeMessage();
    return false;
  }
  ValueToText(FValue);
  return true;
}

// ---- TNumUpDown ----

TNumUpDown::TNumUpDown(QWidget* parent) : QWidget(parent) {
  resize(16, 21);
  // A click takes the focus from the field, so the field's leaving check runs on the press, before
  // the step made on the release.
  setFocusPolicy(Qt::ClickFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TNumUpDown::sizeHint() const {
  const int h = FAssociate ? FAssociate->sizeHint().height() : 21;
  return {16, h};
}

// A refusal leaves the previous association in place.
bool TNumUpDown::SetAssociate(QWidget* field) {
  if (field && parentWidget()) {
    for (TNumUpDown* other : parentWidget()->findChildren<TNumUpDown*>()) {
      if (other != this && other->FAssociate == field) {
        Dialogs().Error(
            "", SafeFormat(TrDomain("runtime", "%s is already associated with %s"),
                           {field->objectName().toStdString(), other->objectName().toStdString()}));
        return false;
      }
    }
  }
  // The cast gives null for a null or non-numeric widget, so passing null removes the association
  // and returns false.
  auto* numeric = qobject_cast<TCustomNumEdit*>(field);
  FAssociate = (numeric && numeric->parentWidget() == parentWidget()) ? numeric : nullptr;
  if (FAssociate) {
    AlignToAssociate();
    update();
  }
  return FAssociate != nullptr;
}

void TNumUpDown::SetAlignButton(TAlignButton align) {
  FAlignButton = align;
  AlignToAssociate();
}

void TNumUpDown::AlignToAssociate() {
  if (!FAssociate) return;
  const QRect f = FAssociate->geometry();
  setFixedSize(16, FAssociate->sizeHint().height());
  const bool inLayout =
      parentWidget() && parentWidget()->layout() && parentWidget()->layout()->indexOf(this) >= 0;
  if (!inLayout) {
    // QRect::right() is the last column inside the rectangle, hence the + 1: a field at 100 with
    // width 50 puts the buttons at 150, or at 84 on the left. The place is computed from the
    // field's current geometry; call again after the field moves.
    const int x = FAlignButton == abRight ? f.right() + 1 : f.left() - 16;
    setGeometry(x, f.top(), 16, f.height());
  }
}

// The halves share one row so that their borders overlap: at height 21 the upper covers rows 0 to
// 10 and the lower 10 to 20. A click on row 10 counts as up, since rUp is tested first.
QRect TNumUpDown::rUp() const { return {0, 0, width(), height() / 2 + 1}; }

QRect TNumUpDown::rDown() const { return {0, height() / 2, width(), height() - height() / 2}; }

// The field multiplies the increment by its own step: FIncrement 5 with FMult 0.1 adds 0.5.
// UpClick is emitted even without a field.
void TNumUpDown::StepUp() {
  if (FAssociate) FAssociate->IncrementValue(FIncrement);
  emit UpClick();
}

void TNumUpDown::StepDown() {
  if (FAssociate) FAssociate->IncrementValue(-FIncrement);
  emit DownClick();
}

void TNumUpDown::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const auto half = [&](const QRect& r, bool pressed, QStyle::PrimitiveElement arrow) {
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = r.adjusted(-1, -1, 1, 1);
    button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (!isEnabled()) button.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
    QStyleOption option;
    option.initFrom(this);
    option.rect = r.adjusted(3, 2, -3, -2);
    if (!isEnabled()) option.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(arrow, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Dark : QPalette::Mid));
    // With a one-pixel pen drawRect covers one more column and row than the rectangle's size, so
    // it is shrunk to stay inside the half.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  };
  half(rUp(), FUpPressed, QStyle::PE_IndicatorArrowUp);
  half(rDown(), FDownPressed, QStyle::PE_IndicatorArrowDown);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void TNumUpDown::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  if (rUp().contains(event->position().toPoint()))
    FUpPressed = true;
  else
    FDownPressed = true;
  update();
}

void TNumUpDown::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool inUp = rUp().contains(event->position().toPoint());
  const bool up = inUp && FUpPressed;
  const bool down = !inUp && FDownPressed;
  // The flags are cleared before any signal goes out, so handlers find the buttons released. Click
  // comes on every left release, ahead of UpClick or DownClick; a press in one half released in
  // the other makes no step.
  FUpPressed = FDownPressed = false;
  update();
  emit Click();
  if (up) StepUp();
  if (down) StepDown();
}

void TNumUpDown::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Plus) {
    StepUp();
  } else if (event->key() == Qt::Key_Minus) {
    StepDown();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void TNumUpDown::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // paintEvent draws the focus frame, so a repaint is needed when the focus comes or goes.
  update();
}

void TNumUpDown::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace tlm
