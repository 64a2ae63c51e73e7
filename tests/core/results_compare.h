#pragma once
// Results and axis limits compared bit for bit, for the tests of calculations that must agree
// exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/results.h"

namespace tlm::test {

// Results bit for bit, missing points (NaN) included.
inline bool SameBits(const TFreqArr& a, const TFreqArr& b) {
  return std::memcmp(a.data(), b.data(), sizeof(TFreqArr)) == 0;
}

inline ::testing::AssertionResult SameResults(const TResults& a, const TResults& b) {
  if (!SameBits(a.Freq, b.Freq)) return ::testing::AssertionFailure() << "frequencies differ";
  const TDataMatrix TResults::*kinds[] = {&TResults::Ampl, &TResults::Phase, &TResults::Real,
                                          &TResults::Imag};
  for (const auto kind : kinds)
    for (int c = 0; c < NCurves; ++c) {
      const TFreqData& x = (a.*kind)[c];
      const TFreqData& y = (b.*kind)[c];
      if (!SameBits(x.Data, y.Data) || std::memcmp(&x.DMin, &y.DMin, sizeof(double)) != 0 ||
          std::memcmp(&x.DMax, &y.DMax, sizeof(double)) != 0)
        return ::testing::AssertionFailure() << "curve " << c << " differs";
    }
  return ::testing::AssertionSuccess();
}

// The automatic limits of the four value axes, bit for bit.
inline ::testing::AssertionResult SameLimits(const TScales& a, const TScales& b) {
  for (const auto& [x, y] : {std::pair{a.ScAmpl, b.ScAmpl}, std::pair{a.ScPhase, b.ScPhase},
                             std::pair{a.ScReal, b.ScReal}, std::pair{a.ScImag, b.ScImag}})
    if (std::memcmp(&x.SBeg, &y.SBeg, sizeof(double)) != 0 ||
        std::memcmp(&x.SEnd, &y.SEnd, sizeof(double)) != 0)
      return ::testing::AssertionFailure() << "axis limits differ";
  return ::testing::AssertionSuccess();
}

}  // namespace tlm::test
