/*
 * Checks one function, which moves a part's value by a number of steps, either along a preferred
 * series or by powers of ten. A table of cases gives the start value, the steps and the expected
 * result.
 */
#include "analysis/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tlm {
namespace {

TEST(TunedValue, StepsThroughTheSeriesSnapsAndGoesByDecades) {
  struct Case {
    const char* name;
    TPartType typ;
    TSeries series;
    double value;
    int steps;
    bool decade;
    double expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A value off the series goes to its neighbour first: 5k lies between 4.7k and 5.6k, so one step
  // up gives 5.6k, not 6.8k. In the last row 20 decades above 1e300 would be 1e320, more than a
  // double can hold, and the value is left as it was.
  const Case cases[] = {
      {"E12 up from 4.7k", ptR, csE12, 4.7e3, 1, false, 5.6e3},
      {"E12 down from 4.7k", ptR, csE12, 4.7e3, -1, false, 3.9e3},
      {"two steps at once", ptR, csE12, 4.7e3, 2, false, 6.8e3},
      {"across the decade", ptR, csE12, 8.2e3, 1, false, 10e3},
      {"down across the decade", ptR, csE12, 1e3, -1, false, 820},
      {"5k snaps up to 5.6k", ptR, csE12, 5e3, 1, false, 5.6e3},
      {"5k snaps down to 4.7k", ptR, csE12, 5e3, -1, false, 4.7e3},
      {"E6 capacitor", ptC, csE6, 100e-9, 1, false, 150e-9},
      {"decade up", ptR, csE12, 4.7e3, 1, true, 47e3},
      {"decade down keeps an odd value", ptL, csE6, 5e-3, -1, true, 5e-4},
      {"amplifier gain by decades", ptOP, csE12, 1e5, 1, false, 1e6},
      {"amplifier gain down", ptOP, csE12, 1e5, -2, false, 1e3},
      {"no step", ptR, csE12, 5e3, 0, false, 5e3},
      {"zero stays", ptR, csE12, 0, 1, false, 0},
      {"infinity stays", ptR, csE12, inf, 1, true, inf},
      {"overflow stays", ptOP, csE12, 1e300, 20, false, 1e300},
  };
  for (const Case& c : cases) {
    const double got = TunedValue(c.typ, c.series, c.value, c.steps, c.decade);
    // Infinity minus infinity is not a number, so this case cannot be checked by a difference.
    if (std::isinf(c.expected)) {
      EXPECT_TRUE(std::isinf(got)) << c.name;
    } else {
      EXPECT_NEAR(got, c.expected, c.expected * 1e-12) << c.name;
    }
  }
}

}  // namespace
}  // namespace tlm
