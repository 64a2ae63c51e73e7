#pragma once
// Component values as the user types them: a prefix value with its unit behind it, the
// small typing helps of the value fields, and a value shown as text that reads back as
// itself while the text is left alone.
#include <string>
#include <string_view>

namespace tlm {

// The text without blanks and control characters around it and without `units` at its end.
// A unit of one letter ("F", "H") is compared with its case, since "f" is a prefix letter
// (50f is 50 fF); longer units ("Ohm", "Hz") without. "Ohm" also matches the ohm signs
// U+03A9 and U+2126. An empty unit cuts nothing. "4.7kOhm" -> "4.7k", "4.7 k ohm" -> "4.7 k ".
std::string RemoveUnit(std::string_view val, std::string_view units);

// What the value fields do while the user types: "u" and the Greek small mu (U+03BC)
// become the micro sign U+00B5.
std::string ApplyTypingHelps(std::string_view text);

// Reads a typed value with an optional unit behind it (after the typing helps); `value`
// changes only on success.
bool ReadValueText(std::string_view text, std::string_view units, double& value, char decSep = 0);

// The form of component values in the dialogs and lists: 4 digits, no gap (4.700k).
std::string PartValueText(double value, char decSep = 0);

// A value and the text it was shown as. Reading gives the value itself while the text is
// the one shown, so confirming a field without a change never rounds a value to the digits
// on screen (a file's 1.2345k stays 1234.5).
struct TShownValue {
  double Value = 0.0;
  std::string Text;
};

TShownValue ShowValue(double value, char decSep = 0);

// The kept value when `text` is the shown text, else the typed value as ReadValueText reads it.
bool ReadShownValue(const TShownValue& shown, std::string_view text, std::string_view units,
                    double& value, char decSep = 0);

}  // namespace tlm
