#pragma once
// Readable names for the cases of table-driven tests, in test names and in the lists that
// ctest shows instead of the bytes of a case.
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace tlm::test {

// A test name from the text a case is about: letters and digits stay, signs become words,
// the rest "_"; the index keeps two cases with similar texts apart.
inline std::string CaseName(std::size_t index, std::string_view text) {
  std::string name = "i" + std::to_string(index) + "_";
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
      continue;
    }
    switch (c) {
      case '-':
        name += "minus";
        break;
      case '+':
        name += "plus";
        break;
      case '$':
        name += "dollar";
        break;
      case '.':
        name += "dot";
        break;
      case ',':
        name += "comma";
        break;
      default:
        name += '_';
    }
  }
  return name;
}

}  // namespace tlm::test
