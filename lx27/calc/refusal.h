// Why the LX-27 arithmetic refuses a channel, and where: the calculator's
// screens turn these into their message boxes, the command line into its own
// words.
#pragma once

#include <cstdint>

namespace lx27 {

enum class Refusal : uint8_t {
  kNone,
  kStepNotListed,      // the step is none of 5, 6.25, 10 and 12.5 kHz
  kOutOfBand,          // the frequency lies outside 135000..175000 kHz
  kOffStep,            // the frequency is not a whole multiple of the step
  kNoSuchBand,         // the band is none of 1..7
  kCannotProgram,      // a divider number lies outside 0..2999 with this band's crystals
  kDividerOutOfRange,  // a divider number given to the inverse lies outside 0..2999
};

// The entry a refusal belongs to. A simplex channel has one frequency, so
// its refusals name that one; a duplex channel names RX or TX, or both when
// neither divider can be programmed.
enum class Where : uint8_t { kNone, kSimplex, kRx, kTx, kRxAndTx };

}  // namespace lx27
