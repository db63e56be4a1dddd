// The band and the raster of the Q-415: which frequencies the radio can be
// programmed for at each of its two channel steps.
#pragma once

namespace q415 {

constexpr double kLowestKhz = 400000;
constexpr double kHighestKhz = 520000;

// The two channel steps of the radio's synthesizer.
constexpr double kStep125Khz = 12.5;
constexpr double kStep10Khz = 10.0;

// Why an entry is refused. kNone: the entry can be programmed.
enum class Refusal { kNone, kOutOfBand, kOffStep10, kOffStep125 };

// True for the two steps the synthesizer has; every other function here
// assumes one of them.
bool IsStep(double step);

// 400000 to 520000 kHz, both ends included.
bool InBand(double khz);

// On the raster of the step: 5 kHz in 10.0 mode (the odd multiples of 5 are
// taken and rounded down by the counters), 12.5 kHz in 12.5 mode. A multiple
// means the quotient has no fractional part at all.
bool OnStep(double khz, double step);

// The band first, then the step.
Refusal CheckFrequency(double khz, double step);

}  // namespace q415
