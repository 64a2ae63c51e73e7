#pragma once
// Small helpers for UTF-8 texts.
#include <functional>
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

// The first n code points of s (all of s when it has fewer).
std::string_view FirstCodePoints(std::string_view s, std::size_t n);

// The longest start of s, cut between code points, for which Fits holds (empty when none
// does). Fits is taken to hold for the starts of a start that holds, as widths grow with the
// text. The starts tried grow from a short one by doubling and are then halved, so the cost is
// a few measurements of about the length of the result, however long s is.
std::string LongestFittingStart(std::string_view s,
                                const std::function<bool(std::string_view)>& Fits);

}  // namespace tlm
