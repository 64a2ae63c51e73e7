#pragma once
// Fills the "%s" places of a (translated) message in order; used for the file messages.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tlm {

// Places without an argument stay empty; the filled texts are not scanned again.
inline std::string FormatText(std::string_view pattern,
                              std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      if (arg != args.end()) out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace tlm
