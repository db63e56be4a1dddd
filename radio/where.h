// Which entry of a channel a refusal is about: the one frequency of a
// simplex channel, the RX or the TX one of a duplex channel, or (for a
// radio whose two dividers are checked together) both of them. A step
// refused before any frequency is looked at is kStep.
#pragma once

#include <cstdint>

namespace radio {

enum class Where : uint8_t { kNone, kSimplex, kRx, kTx, kRxAndTx, kStep };

}  // namespace radio
