/*
 * Turns a simplex or duplex channel into the settings of its two synthesizers. Both entry points
 * check their frequencies first and return at the first refusal, so Computed works only on
 * accepted ones.
 */
#include "mt318/calc/channel.h"

namespace mt318 {

namespace {

ChannelResult Refused(Refusal why, Where where, double rx_khz, double tx_khz) {
  ChannelResult r;
  r.refusal = why;
  r.where = where;
  r.rx_khz = rx_khz;
  r.tx_khz = tx_khz;
  return r;
}

ChannelResult Computed(double rx_khz, double tx_khz) {
  ChannelResult r;
  r.rx_khz = rx_khz;
  r.tx_khz = tx_khz;
  r.tx = ComputeSide(tx_khz);
  // For 145005 the receiver's synthesizer is set to 123605, which gives N 309, A 1, k 1.
  r.rx = ComputeSide(rx_khz - kReceiverOffsetKhz);
  return r;
}

}  // namespace

ChannelResult ComputeSimplex(double khz) {
  if (Refusal why = CheckFrequency(khz); why != Refusal::kNone)
    return Refused(why, Where::kSimplex, khz, khz);
  return Computed(khz, khz);
}

ChannelResult ComputeDuplex(double rx_khz, double tx_khz) {
  if (Refusal why = CheckFrequency(rx_khz); why != Refusal::kNone)
    return Refused(why, Where::kRx, rx_khz, tx_khz);
  if (Refusal why = CheckFrequency(tx_khz); why != Refusal::kNone)
    return Refused(why, Where::kTx, rx_khz, tx_khz);
  return Computed(rx_khz, tx_khz);
}

}  // namespace mt318
