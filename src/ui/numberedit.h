#pragma once
// Numeric edit controls: a one-line field that knows its floating-point value and writes it
// in a chosen format (TFloatEdit), a variant held to limits (TFloatRangeEdit) and a pair of
// arrow buttons that step the value of a field (TNumUpDown).
//
// The fields never throw: while typing they read what they can quietly; a text that does not
// read, or a value outside the limits, is reported once when the field is left, after the
// focus has moved, and the focus returns to the field.
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <string>

namespace tlm {

enum TNumFloatFormat {
  ffGeneral,
  ffExponent,
  ffFixed,
  ffNumber,
  ffCurrency,
  ffNormalized,
  ffPrefix
};

class TCustomNumEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TCustomNumEdit(QWidget* parent = nullptr);
  // Whether a typed character is accepted; the base accepts all.
  virtual bool AcceptChar(QChar c) const;
  // Changes the value by delta steps; the base does nothing.
  virtual void IncrementValue(int delta);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TFloatEdit : public TCustomNumEdit {
  Q_OBJECT
 public:
  explicit TFloatEdit(QWidget* parent = nullptr);

  int Digits() const { return FDigits; }
  void SetDigits(int digits);
  int Decimal() const { return FDecimal; }
  void SetDecimal(int decimals);
  TNumFloatFormat FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(TNumFloatFormat format);
  char ThSeparator() const { return FThSep; }
  void SetThSeparator(char sep);
  long double StepMultiplier() const { return FMult; }
  void SetStepMultiplier(long double mult) { FMult = mult; }

  // The value of the text; the last readable one while the text does not read.
  long double Value() const;
  void SetValue(long double value) { ValueToText(value); }

  // The text read as a number; false when it does not read. An empty text and a lone blank,
  // "+" or "-" give the stored value.
  bool TryTextToValue(long double& value) const;
  // Stores the value, writes it in the field's format and sets the modified mark when the
  // value changed.
  virtual void ValueToText(long double value);
  // The value in the field's format.
  std::string FormatValue(long double value) const;

  bool AcceptChar(QChar c) const override;
  void IncrementValue(int delta) override;

  // "'%s' is not a valid floating point value" with the text.
  std::string ConversionMessage() const;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // What leaving the field does when it reads; false keeps the focus with a message.
  virtual bool CheckOnExit(std::string& message);
  // Reports once, after the focus change, and gives the focus back.
  void ReportLater(const std::string& message);

  long double FValue = 0;

 private:
  int FDigits = 10;
  int FDecimal = 2;
  TNumFloatFormat FFloatFormat = ffFixed;
  char FThSep = 0;
  long double FMult = 1;
};

class TFloatRangeEdit : public TFloatEdit {
  Q_OBJECT
 public:
  explicit TFloatRangeEdit(QWidget* parent = nullptr);

  long double MinValue() const { return FMinValue; }
  void SetMinValue(long double value);
  long double MaxValue() const { return FMaxValue; }
  void SetMaxValue(long double value);
  bool RangeCheck() const { return FRangeCheck; }
  void SetRangeCheck(bool check) { FRangeCheck = check; }
  bool RangeError() const { return FRangeError; }

  // Equal limits mean no limits.
  bool CheckRange(long double value) const;
  long double Clamp(long double value) const;
  // The value held to the limits.
  long double ClampedValue() const { return Clamp(Value()); }
  void ValueToText(long double value) override;
  // "Range check error (0.1 .. 10.0)" in the field's format.
  std::string RangeMessage() const;

 protected:
  bool CheckOnExit(std::string& message) override;

 private:
  long double FMinValue = 0;
  long double FMaxValue = 100;
  bool FRangeCheck = true;
  bool FRangeError = false;
};

// Two small arrow buttons that step the value of the associated numeric field.
class TNumUpDown : public QWidget {
  Q_OBJECT
 public:
  enum TAlignButton { abLeft, abRight };
  explicit TNumUpDown(QWidget* parent = nullptr);

  QWidget* Associate() const { return FAssociate; }
  // Only a numeric field with the same parent is taken; one that another button of that
  // parent serves is refused with a message. False when nothing is associated.
  bool SetAssociate(QWidget* field);
  int Increment() const { return FIncrement; }
  void SetIncrement(int increment) { FIncrement = increment; }
  TAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TAlignButton align);

  void StepUp();
  void StepDown();
  // Beside the field, as high as it; in a layout only the size follows the field.
  void AlignToAssociate();

  QRect rUp() const;
  QRect rDown() const;
  QSize sizeHint() const override;

 signals:
  void UpClick();
  void DownClick();
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QPointer<TCustomNumEdit> FAssociate;
  int FIncrement = 1;
  TAlignButton FAlignButton = abRight;
  bool FUpPressed = false;
  bool FDownPressed = false;
};

}  // namespace tlm
