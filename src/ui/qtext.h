#pragma once
// Our texts are UTF-8 std::string; the widgets take QString.
#include <QString>
#include <string>

namespace tlm {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace tlm
