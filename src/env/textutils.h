#pragma once
// Small helpers for UTF-8 texts.
#include <string>
#include <string_view>
#include <vector>

namespace tlm {

// Appends the UTF-8 form of one code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

// A..Z turned into a..z; every other byte stays, so UTF-8 texts keep their other letters.
std::string AsciiLower(std::string s);

// The lines of a text, each without its break ("\r\n", "\n" or "\r"); a break at the end
// starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text);

// Removes the last code point of a UTF-8 text (nothing when it is empty).
void PopCodePoint(std::string& s);

}  // namespace tlm
