/*
 * Checks what RunGuarded makes of a command's end. Commands are passed as plain function pointers,
 * and Guarded pairs the returned status with the text captured from stderr. Each kind of escaping
 * exception must give status 3 and one exact message, while a normal return passes its status
 * through silently.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "cli_support.h"
#include "env/faults.h"

namespace tlm::cli {
namespace {

// What a command that escapes with an exception leaves: its exit status and stderr.
struct TOutcome {
  int Status;
  std::string Stderr;
};

TOutcome Guarded(int (*command)(const Args&)) {
  ::testing::internal::CaptureStderr();
  const int status = RunGuarded(command, {});
  return {status, ::testing::internal::GetCapturedStderr()};
}

TEST(RunGuarded, EscapingExceptionsAreInternalFaultsNotBadInput) {
  struct TCase {
    const char* Name;
    int (*Command)(const Args&);
    const char* Message;
  };
  // The lambdas need "-> int": with nothing but a throw in the body, the return type would be
  // deduced as void and not fit Command.
  const TCase cases[] = {
      {"broken invariant", [](const Args&) -> int { throw EInternalFault("node 3 has no place"); },
       "tallowmere-cli: internal fault: node 3 has no place\n"},
      {"memory ran out", [](const Args&) -> int { throw std::bad_alloc(); },
       "tallowmere-cli: internal fault: out of memory\n"},
      {"any other exception", [](const Args&) -> int { throw std::runtime_error("odd"); },
       "tallowmere-cli: internal fault: odd\n"},
      {"not an exception class", [](const Args&) -> int { throw 7; },
       "tallowmere-cli: internal fault: unknown exception\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutcome outcome = Guarded(c.Command);
    EXPECT_EQ(outcome.Status, 3);
    EXPECT_EQ(outcome.Stderr, c.Message);
  }
}

TEST(RunGuarded, CommandThatReturnsKeepsItsStatusAndSaysNothing) {
  for (const int status : {0, 1, 2}) {
    SCOPED_TRACE(status);
    // Only a lambda without captures converts to a function pointer; a static can be used without
    // capturing it.
    static int wanted;
    wanted = status;
    const TOutcome outcome = Guarded([](const Args&) { return wanted; });
    EXPECT_EQ(outcome.Status, status);
    EXPECT_EQ(outcome.Stderr, "");
  }
}

}  // namespace
}  // namespace tlm::cli
