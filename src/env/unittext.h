#pragma once
// Component values as the user types them: a prefix value with its unit behind it, the
// small typing helps of the value fields, and a value shown as text that reads back as
// itself while the text is left alone.
#include <cstdint>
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
// changes only on success. Beyond what the circuit file's prefix reader takes it reads what
// schematics and the other locale write: "K" for kilo, the prefix letter as the decimal
// point (4k7, 1M5, 4n7; with the unit "Ohm" also R: 2R2, R47, 10R), and the other decimal
// separator ("1,5k" under a point, "4.7k" under a comma) where it cannot group thousands:
// once, without the own separator, and not before exactly three digits after one to three
// that do not start with 0 ("1,500" stays refused).
bool ReadValueText(std::string_view text, std::string_view units, double& value, char decSep = 0);

// What a value field holds: its unit and the examples of what it takes.
enum TValueKind : std::uint8_t {
  vkResistance,
  vkInductance,
  vkCapacitance,
  vkGain,
  vkFrequency,
  vkDecibel,
  vkDegree,
  vkRatio,
  vkTime,
  vkPercent,
};

// The unit a field of the kind may have behind its value ("Ohm", "H", "F", "Hz", "dB", the
// degree sign, "s", "%"; none for a gain or a ratio).
std::string_view ValueUnit(TValueKind kind);

// ReadValueText with the unit of the kind.
bool ReadValueText(std::string_view text, TValueKind kind, double& value, char decSep = 0);

// Three values such a field takes, written with the decimal separator: "4.7k, 4k7 or 220 Ω".
std::string ValueExamples(TValueKind kind, char decSep = 0);

// The message that refuses what was typed into a field, naming the field (as the window
// shows it, translated) and showing what it takes: "Value: cannot read this as a value; type
// one such as 4.7k, 4k7 or 220 Ω." Translated.
std::string ValueRefusalText(std::string_view fieldName, TValueKind kind, char decSep = 0);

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
