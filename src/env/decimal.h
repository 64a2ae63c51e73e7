#pragma once
// The user's decimal separator. Number text never asks the C library's locale for it
// (Qt switches that to the user's locale at start-up), only this function.
#include <string_view>

namespace tlm {

// The decimal separator of the user's numeric locale ('.' or ',' and the like); taken once
// from LC_ALL, LC_NUMERIC or LANG, in that order, unless set by SetDecimalSeparator.
char DecimalSeparator();

// Overrides the separator for the whole program (tests, a command-line tool that wants
// '.'); 0 returns to the one of the user's locale.
void SetDecimalSeparator(char sep);

// The separator of the locale that LC_ALL, LC_NUMERIC or LANG names now (the first that is
// set and not empty); DecimalSeparator() takes it once.
char DecimalSeparatorOfEnvironment();

// The decimal separator of a locale name such as "de_DE.UTF-8", "en_GB", "C" or "";
// '.' for names that are empty, unknown or have no one-character separator.
char DecimalSeparatorOfLocale(std::string_view localeName);

}  // namespace tlm
