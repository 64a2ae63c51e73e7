#pragma once
// Keeps the caller's floating-point exception flags across a computation that clears and
// tests them, or that raises them on its way (LAPACK): they come back as they were.
#include <cfenv>

namespace tlm {

class TFlagGuard {
 public:
  TFlagGuard() { std::fegetexceptflag(&FFlags, FE_ALL_EXCEPT); }
  ~TFlagGuard() { std::fesetexceptflag(&FFlags, FE_ALL_EXCEPT); }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  std::fexcept_t FFlags{};
};

}  // namespace tlm
