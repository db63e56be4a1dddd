// The channel raster: a frequency a synthesizer can reach is a whole number
// of steps.
#pragma once

#include <cmath>

namespace radio {

// Exact, with no tolerance: the quotient minus its integer part must be 0,
// so 450012.5 is on a 12.5 kHz step and 450010 is not. Every family's
// screens have always tested it this way, and what they refuse the other
// faces of the suite refuse too.
inline bool OnStep(double khz, double step_khz) {
  const double q = khz / step_khz;
  return q - std::trunc(q) == 0;
}

}  // namespace radio
