/*
 * Turns channel frequencies into counter rows. ComputeDuplex checks both entries and stops at the
 * first refusal; otherwise each goes through RowFor, where FillColumns subtracts the weights and
 * CounterValue reads the number back from the columns. ComputeSimplex is the duplex path with one
 * frequency in both places.
 */
#include "q415/calc/matrix.h"

namespace q415 {

namespace {

// Fills bits top_bit..0 of column by subtracting the halving weights from x.
void FillColumn(double& x, double top_weight, int top_bit, MatrixColumn& column) {
  double w = top_weight;
  for (int i = top_bit; i >= 0; --i) {
    // A weight equal to x is subtracted too, so an exact multiple leaves nothing over.
    if (x < w) {
      column[i] = 1;
    } else {
      column[i] = 0;
      x -= w;
    }
    w /= 2;
  }
}

// The counter value a column stands for (its entries are the inverted bits).
int CounterValue(const MatrixColumn& column, int bits) {
  int value = 0;
  for (int i = 0; i < bits; ++i) value |= (1 - column[i]) << i;
  return value;
}

MatrixRow RowFor(double synth_khz, double step) {
  MatrixRow row;
  row.synth_khz = synth_khz;
  row.rest_khz = FillColumns(synth_khz, step, row.n_column, row.a_column);
  row.n = CounterValue(row.n_column, kNBits);
  row.a = CounterValue(row.a_column, kABits);
  return row;
}

}  // namespace

double FillColumns(double x_khz, double step, MatrixColumn& n, MatrixColumn& a) {
  double x = x_khz;
  // N must go first, as A is read from what it leaves: 450000 at 12.5 gives N = 562 and leaves
  // 400, so A = 32.
  FillColumn(x, step * kPrescaler * (1 << (kNBits - 1)), kNBits - 1, n);
  FillColumn(x, step * (1 << (kABits - 1)), kABits - 1, a);
  return x;
}

MatrixRow ReceiveRow(double rx_khz, double step) {
  return RowFor(rx_khz - kReceiverOffsetKhz, step);
}

MatrixRow TransmitRow(double tx_khz, double step) {
  return RowFor(tx_khz, step);
}

double ShownMhz(double khz) {
  return khz / 1000;
}

ChannelMatrix ComputeDuplex(double rx_khz, double tx_khz, double step) {
  ChannelMatrix m;
  m.rx_khz = rx_khz;
  m.tx_khz = tx_khz;
  if ((m.refusal = CheckFrequency(rx_khz, step)) != Refusal::kNone) {
    m.where = Where::kRx;
    return m;
  }
  if ((m.refusal = CheckFrequency(tx_khz, step)) != Refusal::kNone) {
    m.where = Where::kTx;
    return m;
  }
  m.rx_mhz = ShownMhz(rx_khz);
  m.tx_mhz = ShownMhz(tx_khz);
  m.rx = ReceiveRow(rx_khz, step);
  m.tx = TransmitRow(tx_khz, step);
  return m;
}

ChannelMatrix ComputeSimplex(double khz, double step) {
  ChannelMatrix m = ComputeDuplex(khz, khz, step);
  // With equal entries a refusal comes from the RX check, so the place is renamed here.
  if (m.where != Where::kNone) m.where = Where::kSimplex;
  return m;
}

}  // namespace q415
