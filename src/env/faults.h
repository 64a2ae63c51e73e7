#pragma once
// Two ways to fail. A user-facing failure (a file that cannot be read, a circuit that cannot
// be calculated) is a false result with a message, shown to the user as it stands. An
// internal fault is a broken invariant of the program itself: it is thrown as EInternalFault,
// carried to the outermost caller and shown as a fault of the program, never as the user's
// mistake.
#include <stdexcept>
#include <string>

namespace tlm {

class EInternalFault : public std::logic_error {
 public:
  // `what` says in English what was found inconsistent, for a bug report.
  explicit EInternalFault(const std::string& what) : std::logic_error(what) {}
};

}  // namespace tlm
