/*
 * Fills placeholders in text patterns in two ways. SafeFormat hands its work to TryFormat, which
 * takes arguments in order for %s, %d and %u and checks each against the type it holds; one misfit
 * discards the whole result, and the caller gets an error prefix with the raw pattern instead.
 * FormatText uses numbered places, %1 to %9, and cannot fail: what it cannot fill stays in the
 * text.
 */
#include "env/safeformat.h"

#include <charconv>
#include <optional>

#include "env/translate.h"

namespace tlm {

namespace {

// A 64-bit number needs at most 20 characters, sign included, so to_chars cannot run out of room
// and ec is not checked. It writes no terminator, hence the append by range.
template <typename T>
void AppendNumber(std::string& out, T number) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
  out.append(buf, end);
}

// The formatted text, or nothing when a placeholder does not fit.
std::optional<std::string> TryFormat(std::string_view fmt, const std::vector<TFormatArg>& args) {
  std::string out;
  out.reserve(fmt.size() + 16);
  std::size_t next = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    if (++i == fmt.size()) return std::nullopt;
    const char kind = fmt[i];
    if (kind == '%') {
      out += '%';
      continue;
    }
    // Too few arguments fail, while surplus ones are ignored.
    if (next >= args.size()) return std::nullopt;
    const auto& value = args[next++].Value();
    switch (kind) {
      case 's':
        if (const auto* text = std::get_if<std::string>(&value)) {
          out += *text;
          continue;
        }
        return std::nullopt;
      case 'd':
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
          AppendNumber(out, *number);
          continue;
        }
        // Unsigned values above the signed range keep their true digits under %d.
        if (const auto* number = std::get_if<std::uint64_t>(&value)) {
          AppendNumber(out, *number);
          continue;
        }
        return std::nullopt;
      case 'u':
        if (const auto* number = std::get_if<std::uint64_t>(&value)) {
          AppendNumber(out, *number);
          continue;
        }
        // A negative number has no unsigned text that would mean anything to the reader.
        if (const auto* number = std::get_if<std::int64_t>(&value); number && *number >= 0) {
          AppendNumber(out, *number);
          continue;
        }
        return std::nullopt;
      // Widths and flags end here too: "%5d" fails at the "5".
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::string SafeFormat(std::string_view fmt, const std::vector<TFormatArg>& args) {
  if (auto text = TryFormat(fmt, args)) return std::move(*text);
  return TrDomain("units", "Format error: ") + std::string(fmt);
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Only one digit is read, so "%12" is the first argument followed by "2". Inserted text is not
    // scanned again, and a "%1" inside an argument stays as it is.
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const std::size_t k = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (k < args.size()) {
        out += *(args.begin() + k);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace tlm
