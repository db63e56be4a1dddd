// Why the LX-27 arithmetic refuses a channel, and where: the calculator's
// screens turn these into their message boxes, the command line into its own
// words.
#pragma once

#include <cstdint>

#include "radio/refusal.h"
#include "radio/where.h"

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

// The kind of a refusal (not kNone) as every face tells scripts. A step
// off the list, a band that does not exist and a divider out of range all
// leave a channel the calculator cannot program.
constexpr radio::RefusalCode CodeOf(Refusal refusal) {
  return radio::EntryRefusalCode(refusal == Refusal::kOutOfBand, refusal == Refusal::kOffStep);
}

// The entry a refusal belongs to. A simplex channel has one frequency, so
// its refusals name that one (kSimplex); a duplex channel names kRx or kTx,
// or kRxAndTx when neither divider can be programmed.
using radio::Where;

}  // namespace lx27
