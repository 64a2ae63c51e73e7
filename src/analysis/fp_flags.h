#pragma once
// The floating-point exception flags that the calculations test for arithmetic faults. The
// flags belong to the thread; a calculation works in a scope that gives its caller the flags
// back as they were.
#include <cfenv>

namespace tlm {

// The flags of an arithmetic fault; inexact and underflowing results are ordinary.
inline constexpr int FaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// Inside the scope the fault flags start cleared; when it ends, every flag of the thread is as
// it was before, whatever was raised inside.
class TFlagScope {
 public:
  TFlagScope() {
    std::fegetexceptflag(&FFlags, FE_ALL_EXCEPT);
    std::feclearexcept(FaultFlags);
  }
  ~TFlagScope() { std::fesetexceptflag(&FFlags, FE_ALL_EXCEPT); }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

  // Whether a fault flag is raised on this thread.
  static bool Faulted() { return std::fetestexcept(FaultFlags) != 0; }

 private:
  std::fexcept_t FFlags{};
};

}  // namespace tlm
