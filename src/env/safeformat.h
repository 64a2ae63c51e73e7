#pragma once
// Formatting of message texts that never fails. Placeholders: %s (a text), %d (an integer),
// %u (a non-negative integer) and %% (a percent sign), taken in order from the arguments.
// A placeholder without a fitting argument, or an unknown one, gives the translated
// "Format error: " followed by the unformatted text; surplus arguments are ignored.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tlm {

// One argument of SafeFormat: a text or an integer.
class TFormatArg {
 public:
  TFormatArg(const char* text) : value_(std::string(text ? text : "")) {}
  TFormatArg(std::string text) : value_(std::move(text)) {}
  TFormatArg(std::string_view text) : value_(std::string(text)) {}
  template <std::signed_integral T>
  TFormatArg(T number) : value_(static_cast<std::int64_t>(number)) {}
  template <std::unsigned_integral T>
  TFormatArg(T number) : value_(static_cast<std::uint64_t>(number)) {}
  TFormatArg(bool) = delete;
  TFormatArg(char) = delete;

  const std::variant<std::string, std::int64_t, std::uint64_t>& Value() const { return value_; }

 private:
  std::variant<std::string, std::int64_t, std::uint64_t> value_;
};

std::string SafeFormat(std::string_view fmt, const std::vector<TFormatArg>& args);

// %1 ... %9 of a (translated) pattern replaced by the arguments, so that a translation may
// put them in another order. A number without an argument stays as it is; the arguments'
// own text is never looked into.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);
inline std::string SafeFormat(std::string_view fmt, std::initializer_list<TFormatArg> args) {
  return SafeFormat(fmt, std::vector<TFormatArg>(args));
}

}  // namespace tlm
