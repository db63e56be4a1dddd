// Measures rendered sound the way a listener's instrument would: tones and
// silences as runs, frequencies from zero crossings.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kit::sound::testing {

struct Segment {
  bool silent;
  size_t begin, end;  // samples
  double ms() const;
};

// Splits the samples into alternating tone and silence segments.
std::vector<Segment> Segments(std::span<const int16_t> samples);

// Positions where the sign changes (between i-1 and i) within [begin, end).
std::vector<size_t> Crossings(std::span<const int16_t> samples, size_t begin, size_t end);

// Frequency from the crossings within [begin, end): half periods counted
// between the first crossing and the last.
double Frequency(std::span<const int16_t> samples, size_t begin, size_t end);

}  // namespace kit::sound::testing
