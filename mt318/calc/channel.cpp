#include "mt318/calc/channel.h"

namespace mt318 {

namespace {

ChannelResult Rejected(Rejection why, Entry entry, double rx_khz, double tx_khz) {
  ChannelResult r;
  r.rejection = why;
  r.rejected = entry;
  r.rx_khz = rx_khz;
  r.tx_khz = tx_khz;
  return r;
}

ChannelResult Computed(double rx_khz, double tx_khz) {
  ChannelResult r;
  r.rx_khz = rx_khz;
  r.tx_khz = tx_khz;
  r.tx = ComputeSide(tx_khz);
  r.rx = ComputeSide(rx_khz - kReceiverOffsetKhz);
  return r;
}

}  // namespace

ChannelResult ComputeSimplex(double khz) {
  if (Rejection why = CheckEntry(khz); why != Rejection::kNone)
    return Rejected(why, Entry::kSimplex, khz, khz);
  return Computed(khz, khz);
}

ChannelResult ComputeDuplex(double rx_khz, double tx_khz) {
  if (Rejection why = CheckEntry(rx_khz); why != Rejection::kNone)
    return Rejected(why, Entry::kRx, rx_khz, tx_khz);
  if (Rejection why = CheckEntry(tx_khz); why != Rejection::kNone)
    return Rejected(why, Entry::kTx, rx_khz, tx_khz);
  return Computed(rx_khz, tx_khz);
}

}  // namespace mt318
