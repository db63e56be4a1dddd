/*
 * Turns samples into runs of sound and silence and into frequencies, which the tests compare with
 * the tones they asked for.
 */
#include "kit/sound/tests/measure.h"

#include "kit/sound/tone.h"

namespace kit::sound::testing {

double Segment::ms() const {
  return (end - begin) * 1000.0 / kSampleRate;
}

std::vector<Segment> Segments(std::span<const int16_t> samples) {
  std::vector<Segment> out;
  for (size_t i = 0; i < samples.size(); ++i) {
    bool silent = samples[i] == 0;
    // Only an exact zero is silent, so a single zero sample splits a tone.
    if (out.empty() || out.back().silent != silent) out.push_back({silent, i, i});
    out.back().end = i + 1;
  }
  return out;
}

std::vector<size_t> Crossings(std::span<const int16_t> samples, size_t begin, size_t end) {
  std::vector<size_t> out;
  for (size_t i = begin + 1; i < end && i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) out.push_back(i);
  return out;
}

double Frequency(std::span<const int16_t> samples, size_t begin, size_t end) {
  auto c = Crossings(samples, begin, end);
  if (c.size() < 2) return 0;
  // Eleven crossings over 0.01 s are 10 half periods, 5 cycles, hence 500 Hz.
  double half_periods = static_cast<double>(c.size() - 1);
  double seconds = static_cast<double>(c.back() - c.front()) / kSampleRate;
  return half_periods / 2 / seconds;
}

}  // namespace kit::sound::testing
