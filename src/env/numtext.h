#pragma once
// Number and value text: values with unit prefix letters (4.700k, 0.4700µ), the same with
// an exponent that is a multiple of three (4.7000E3), and the readers for both.
//
// A DecSep of 0 means the user's separator (DecimalSeparator()). None of these functions
// depends on the C library's locale. All texts are UTF-8; the micro sign is U+00B5.
#include <cstdint>
#include <string>
#include <string_view>

#include "env/decimal.h"

namespace tlm {

// Prefix table, index 1 ... 10; index 6 is "no prefix".
inline constexpr int kPrefixNone = 6;
inline constexpr int kPrefixCount = 10;

// The letter of a prefix index ("f", "p", "n", "\u00B5", "m", "", "k", "M", "G", "T");
// empty outside 1 ... 10.
std::string_view PrefixLetter(int index);

// The power of ten that the prefix stands for: -15 for "f" ... 12 for "T", 0 for index 6.
int PrefixExponent(int index);

// The prefix index for x and, in `scaled`, x times the prefix's factor (4700 gives index 7
// and 4.7). Magnitudes below 1e-15 or above 1e15, zero included, give index 6.
int SelectPrefix(long double x, long double& scaled);

// The scaled value of x as digit text with `digits` significant digits (clamped to 2 ... 8)
// and the prefix index it was scaled for, e.g. 4700 and 4 digits give "4.700" and index 7.
std::string FormatMantissa(int digits, char decSep, long double x, int& index);

// 4700 -> "4.700k" (4 digits, empty gap), "4.700 k" (gap " "). digits = 1 writes the value
// rounded to an integer without prefix.
std::string FloatToPrefixStr(long double value, int digits, std::string_view gap = {},
                             char decSep = 0);

// 4700 -> "4.7000E3" (5 digits); digits = 0 writes 4 digits without trailing zeros
// ("4.7E3"); digits = 1 as FloatToPrefixStr.
std::string FloatToNormStr(long double value, int digits, char decSep = 0);

// The normal form as files hold it: as FloatToNormStr with 2 ... 8 digits, but a magnitude
// below 1e-15, beyond the prefixes, keeps its digits with the exponent it needs
// (1.2300E-18, not 0.00000).
std::string FloatToFileNormStr(double value, int digits, char decSep = 0);

// FloatToFileNormStr with `digits` digits when that text reads back (TryStrToDouble) as the
// same double, else with as many more as it takes, up to 17: 1234.567 and 5 digits give
// 1.234567E3, 4700 gives 4.7000E3.
std::string FloatToExactNormStr(double value, int digits, char decSep = 0);

// Reads a number with an optional trailing prefix letter ("4.7k", "10 \u00B5", "1e-3m", "-2.2").
// Blanks and control characters around the text are ignored; an empty text is 0. Returns
// false, leaving `value` unchanged, for anything else.
bool TryPrefixStrToFloat(std::string_view text, long double& value, char decSep = 0);

// As TryPrefixStrToFloat, but fails as well when the number lies outside the range of
// double, too large or so small that it would read as 0; `value` changes only on success.
bool TryPrefixStrToDouble(std::string_view text, double& value, char decSep = 0);

// Reads a plain decimal number (sign, digits, separator, exponent; no prefix letter) with
// blanks around it ignored. Unlike the prefix reader an empty text fails, and so does a
// number outside the range of double (too large, or so small that it would read as 0).
bool TryStrToDouble(std::string_view text, double& value, char decSep = 0);

// Fixed-point text with exactly `decimals` decimals ("8.20"); a value with more than
// `precision` integer digits is written with an exponent instead.
std::string FloatToFixedStr(long double value, int precision, int decimals, char decSep = 0);

// Decimal digits padded with "0" to at least `width` digits: (5, 2) -> "05", (-5, 2) -> "-05".
std::string IntToZeroStr(std::int64_t value, int width);

// The text without any U+0020.
std::string RemoveBlanks(std::string_view text);

// Groups the digits of a number text in threes around the user's decimal separator:
// "-1234567.1234" with ' ' -> "-1 234 567.123 4". groupChar 0 leaves the text as it is.
std::string GroupDigits(std::string_view text, char groupChar);

}  // namespace tlm
