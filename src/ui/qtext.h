#pragma once
// Our texts are UTF-8 std::string; the widgets take QString.
#include <QString>
#include <cstddef>
#include <string>

#include "env/translate.h"

namespace tlm {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// A window text in the user's language. It takes only a literal (an array, not a pointer),
// so that every text it translates stands where the catalog coverage test reads it.
template <std::size_t N>
QString T(const char (&text)[N]) {
  return Q(Tr(text));
}

}  // namespace tlm
