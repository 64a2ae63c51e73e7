#include "env/safeformat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace tlm {
namespace {

struct FormatCase {
  const char* fmt;
  std::vector<TFormatArg> args;
  std::string expected;
};

TEST(SafeFormat, FormatsFittingArguments) {
  const FormatCase cases[] = {
      {"no placeholders", {}, "no placeholders"},
      {"Node %d of %s", {3, "R1"}, "Node 3 of R1"},
      {"%u values", {std::size_t{501}}, "501 values"},
      {"%u from a plain int", {7}, "7 from a plain int"},
      {"%d", {INT64_MIN}, "-9223372036854775808"},
      {"%d", {UINT64_MAX}, "18446744073709551615"},
      {"100%% of %s%%", {std::string("x")}, "100% of x%"},
      {"%s", {"caf\xc3\xa9"}, "caf\xc3\xa9"},
      {"surplus %s", {"a", "b", 3}, "surplus a"},
      {"", {1}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFormat(c.fmt, c.args), c.expected) << c.fmt;
}

// A failing format never escapes as an error: the caller gets the text it can still show.
TEST(SafeFormat, MismatchGivesErrorTextAndRawFormat) {
  const FormatCase cases[] = {
      {"File %s not found", {42}, "File %s not found"},
      {"%d nodes", {"many"}, "%d nodes"},
      {"%u left", {-1}, "%u left"},
      {"%s and %s", {"one"}, "%s and %s"},
      {"%s", {}, "%s"},
      {"100%", {}, "100%"},
      {"%x", {255}, "%x"},
      {"%5d", {1}, "%5d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeFormat(c.fmt, c.args), "Format error: " + c.expected) << c.fmt;
  }
}

// Numbered placeholders may stand in any order; arguments are inserted as they are, even
// when they look like placeholders themselves.
TEST(FormatText, ReplacesNumberedPlaceholders) {
  EXPECT_EQ(FormatText("%2 before %1", {"one", "two"}), "two before one");
  EXPECT_EQ(FormatText("%1 and %1", {"x"}), "x and x");
  EXPECT_EQ(FormatText("\"%1\": %2", {"a%2.nwd", "refused"}), "\"a%2.nwd\": refused");
  EXPECT_EQ(FormatText("%1 of %3, 100%", {"a", "b"}), "a of %3, 100%");
  EXPECT_EQ(FormatText("%", {}), "%");
}

}  // namespace
}  // namespace tlm
