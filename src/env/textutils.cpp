/*
 * Builds, splits and cuts UTF-8 text held as plain bytes, without any shared state. The cutting
 * code finds code point boundaries by one test: a byte of the form 10xxxxxx continues a code
 * point, and any other byte starts one. Text is not validated; stray continuation bytes simply
 * count with what precedes them.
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
    // U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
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

// The views point into the caller's text, which must outlive them. "a\r\n\nb" gives "a", "" and
// "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    // Wraps to 0 when no break is found; the branch below then sets both to the text's end.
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

namespace {

// The largest code point boundary at or below n.
std::size_t BoundaryAtOrBelow(std::string_view s, std::size_t n) {
  if (n >= s.size()) return s.size();
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

std::size_t NextBoundary(std::string_view s, std::size_t n) {
  if (n >= s.size()) return s.size();
  ++n;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

std::string_view FirstCodePoints(std::string_view s, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < n && end < s.size(); ++i) end = NextBoundary(s, end);
  return s.substr(0, end);
}

std::string LongestFittingStart(std::string_view s,
                                const std::function<bool(std::string_view)>& Fits) {
  constexpr std::size_t kFirstTry = 64;
  std::size_t good = 0;  // a length known to fit
  std::size_t bad = 0;   // a length known not to, once the doubling has found one
  std::size_t probe = BoundaryAtOrBelow(s, kFirstTry);
  // Zero here means empty text or an overlong run of continuation bytes; the latter still needs a
  // first step forward.
  if (probe == 0) probe = NextBoundary(s, 0);
  while (probe > good) {
    if (!Fits(s.substr(0, probe))) {
      bad = probe;
      break;
    }
    good = probe;
    if (probe == s.size()) return std::string(s);
    probe = BoundaryAtOrBelow(s, 2 * probe);
  }
  // No probe failed: the text is empty, or rounding down brought the doubled probe back to good.
  if (bad == 0) return std::string(s.substr(0, good));
  for (;;) {
    std::size_t mid = BoundaryAtOrBelow(s, good + (bad - good) / 2);
    // Rounding down may land on good again, so the next boundary is tried; if that reaches bad,
    // nothing lies between and good is the answer.
    if (mid <= good) mid = NextBoundary(s, good);
    if (mid >= bad) break;
    if (Fits(s.substr(0, mid)))
      good = mid;
    else
      bad = mid;
  }
  return std::string(s.substr(0, good));
}

}  // namespace tlm
