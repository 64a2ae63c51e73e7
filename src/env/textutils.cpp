/*
 * Encodes code points as UTF-8, lowers ASCII letters and shortens a text by one code point, byte
 * by byte, with no state and no locale.
 */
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
    // U+1F600 becomes F0 9F 98 80: the top bits first, then three groups of six.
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

void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    const unsigned char ch = static_cast<unsigned char>(s.back());
    s.pop_back();
    // Continuation bytes (10xxxxxx) keep the loop going; it ends once the lead byte is gone.
    if ((ch & 0xC0) != 0x80) break;
  }
}

}  // namespace tlm
