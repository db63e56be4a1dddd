// The whole result of calculo for one channel: the transmit and receive
// synthesizers' N, A, k and diodes and the frequencies the result screen
// shows, or why the channel was turned away. Nothing is allocated: a plan of
// a million channels is a million plain calls.
#pragma once

#include <cstdint>

#include "mt318/calc/band.h"
#include "mt318/calc/synth.h"

namespace mt318 {

// The frequency a rejection is about: the one of a simplex channel, or the
// RX or the TX one of a duplex channel.
enum class Entry : uint8_t { kSimplex, kRx, kTx };

struct ChannelResult {
  Rejection rejection = Rejection::kNone;
  Entry rejected = Entry::kSimplex;  // only when rejection is not kNone
  // As "Frec.de TX = " and "Frec.de RX = " show them (ShownMhz); in simplex
  // both are the one frequency.
  double tx_khz = 0, rx_khz = 0;
  SideResult tx, rx;  // all zero when rejected

  bool Accepted() const { return rejection == Rejection::kNone; }
};

// The transmitter on the channel itself, the receiver's synthesizer on the
// receive frequency less the offset.
ChannelResult ComputeSimplex(double khz);
// RX is checked before TX, as calculo asks for it first.
ChannelResult ComputeDuplex(double rx_khz, double tx_khz);

}  // namespace mt318
