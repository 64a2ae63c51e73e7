#pragma once
// How the curves are drawn: a colour per output for the curves of the fixed value and of
// the variable values, a line style and a line width for each of the two groups.
#include <array>
#include <cstdint>

namespace tlm {

// A colour as red + 256 * green + 65536 * blue; places 1 ... 4 (the outputs), 0 unused.
using TColorArr = std::array<std::int32_t, 5>;

struct TLineSettings {
  TColorArr CvFixColors{0, 255, 32768, 8388736, 8421376};
  TColorArr CvVarColors{0, 4227327, 4259584, 16711935, 16776960};
  std::int32_t CvFixStyle = 0;  // line style numbers: 0 solid, 1 dotted, 3 dashed
  std::int32_t CvVarStyle = 3;
  std::int32_t CvFixWidth = 2;  // tenths of a millimetre
  std::int32_t CvVarWidth = 1;
  bool operator==(const TLineSettings&) const = default;
};

}  // namespace tlm
