#include "env/textutils.h"

namespace tlm {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    std::size_t next = end + 1;
    if (end == std::string_view::npos)
      end = next = text.size();
    else if (text.compare(end, 2, "\r\n") == 0)
      next = end + 2;
    lines.push_back(text.substr(pos, end - pos));
    pos = next;
  }
  return lines;
}

void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    const unsigned char ch = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((ch & 0xC0) != 0x80) break;
  }
}

}  // namespace tlm
