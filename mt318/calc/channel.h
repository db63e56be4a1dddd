// The whole result of calculo for one channel: the transmit and receive
// synthesizers' N, A, k and diodes and the frequencies the result screen
// shows, or why the channel was refused. Nothing is allocated: a plan of
// a million channels is a million plain calls.
#pragma once

#include "mt318/calc/band.h"
#include "mt318/calc/synth.h"
#include "radio/where.h"

namespace mt318 {

// The frequency a refusal is about: the one of a simplex channel (kSimplex),
// or the RX or the TX one of a duplex channel.
using radio::Where;

struct ChannelResult {
  Refusal refusal = Refusal::kNone;
  Where where = Where::kNone;  // set when refusal is not kNone
  // As "Frec.de TX = " and "Frec.de RX = " show them (ShownMhz); in simplex
  // both are the one frequency.
  double tx_khz = 0, rx_khz = 0;
  SideResult tx, rx;  // all zero when refused

  bool ok() const { return refusal == Refusal::kNone; }
};

// The transmitter on the channel itself, the receiver's synthesizer on the
// receive frequency less the offset.
ChannelResult ComputeSimplex(double khz);
// RX is checked before TX, as calculo asks for it first.
ChannelResult ComputeDuplex(double rx_khz, double tx_khz);

}  // namespace mt318
