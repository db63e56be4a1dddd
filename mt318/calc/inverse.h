// The MT-318 the other way round: from the N, A and k of a board already
// programmed, typed as numbers or as the diode columns calculo shows, to the
// frequencies the board sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "mt318/calc/synth.h"

namespace mt318 {

// What one synthesizer of the board is set to.
struct BoardSide {
  int n = 0, a = 0, k = 0;
};

// The frequency a synthesizer setting gives a side, in kHz: the transmitter
// transmits on it; the receiver receives the offset higher.
double TxFrequency(int n, int a, int k);
double RxFrequency(int n, int a, int k);

// The three numbers of one side, in the order they are asked for.
enum class Field : uint8_t { kN, kA, kK };

// The ranges a typed number must be a whole number in. N from 1: a lone 0 at
// the N prompt is the way out, not a number.
constexpr int kLowestN = 1, kHighestN = 511;
constexpr int kLowestA = 0, kHighestA = 63;

// A field typed as a number: whole and within its range (k is 0 or 1), or
// nothing.
std::optional<int> FieldFromNumber(Field field, double typed);

// The diodes of N or A typed as calculo shows them, most significant bit
// first: exactly `bits` characters of '1' (diode fitted, bit 0) or '0' (no
// diode, bit 1): kNTopBit + 1 of them for N, kATopBit + 1 for A. Nine
// diodes all fitted are N = 0, which a number can't give. The k diode is
// typed as a number (0 or 1) either way.
std::optional<int> ParseDiodes(std::string_view typed, int bits);

// Everything the inverse's result screen shows for a board.
struct BoardResult {
  double tx_khz = 0, rx_khz = 0;  // shown in MHz (ShownMhz)
  // false: the screen marks that side "** FUERA DE BANDA **".
  bool tx_in_band = false, rx_in_band = false;
  SideResult tx, rx;  // the numbers again, with their diode columns
};

BoardResult ComputeBoard(const BoardSide& tx, const BoardSide& rx);

}  // namespace mt318
