/*
 * Moves a positive component value along a standard series, one neighbour per step, or multiplies
 * it by a power of ten.
 */
#include "analysis/tuning.h"

#include <cmath>

namespace tlm {

double TunedValue(TPartType typ, TSeries series, double value, int steps, bool decade) {
  if (!std::isfinite(value) || value <= 0 || steps == 0) return value;
  if (decade || typ == ptOP) {
    const double next = value * std::pow(10.0, steps);
    // Overflow to infinity or underflow to 0 keeps the old value.
    return std::isfinite(next) && next > 0 ? next : value;
  }
  double x = value;
  for (int i = 0; i < std::abs(steps); ++i)
    x = steps > 0 ? NextSeriesValue(series, x) : PreviousSeriesValue(series, x);
  return x;
}

}  // namespace tlm
