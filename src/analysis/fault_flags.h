#pragma once
// The floating-point exception flags of the caller kept across a computation that tests its
// own: cleared at the start, given back at the end.
#include <cfenv>

namespace tlm {

class TFlagKeeper {
 public:
  TFlagKeeper() {
    std::fegetexceptflag(&FFlags, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~TFlagKeeper() { std::fesetexceptflag(&FFlags, FE_ALL_EXCEPT); }
  TFlagKeeper(const TFlagKeeper&) = delete;
  TFlagKeeper& operator=(const TFlagKeeper&) = delete;
  // Whether the computation since divided by zero, overflowed or did something invalid.
  static bool Faulted() { return std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0; }

 private:
  std::fexcept_t FFlags{};
};

}  // namespace tlm
