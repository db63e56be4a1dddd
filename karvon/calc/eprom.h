// The channel EPROM of a KARVON radio and the generator's data file, as bytes.
// The EPROM has 256 addresses; channel k (1 to 16) owns the 16 from 16(k-1):
// its receive word, then its transmit word, one nibble per address, position 0
// first. An address holds 0xF0 plus its nibble (the four upper data lines
// high); an address no entered channel uses holds ".". The data file is one
// 256-byte record: the count of bytes that follow (always 255), then the bytes
// of addresses 0 to 254; address 255 does not fit.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "karvon/calc/checks.h"
#include "karvon/calc/model.h"
#include "karvon/calc/synth.h"

namespace karvon {

inline constexpr int kEpromSize = 256;
inline constexpr int kAddressesPerChannel = 16;
inline constexpr int kWordCount = 32;  // two per channel
inline constexpr uint8_t kUnusedByte = 0x2E;
inline constexpr int kDataFileSize = 256;
// The running index before channel 1: the first word's position 4 then lands
// at address 4.
inline constexpr int16_t kFirstWordIndex = -4;

// One nibble (0-15) per address: 32 words of eight positions, word w at
// addresses 8w to 8w+7.
using NibbleTable = std::array<int16_t, kEpromSize>;
// The EPROM as a programmer loads it: byte a for address a.
using EpromBytes = std::array<uint8_t, kEpromSize>;
// The generator's data file, byte for byte.
using DataFileBytes = std::array<uint8_t, kDataFileSize>;
// The 16 addresses of one channel, receive word first.
using ChannelBytes = std::array<uint8_t, kAddressesPerChannel>;

// The first address of channel k (1 to 16).
constexpr int ChannelAddress(int channel) {
  return kAddressesPerChannel * (channel - 1);
}

constexpr uint8_t EpromByte(int nibble) {
  return static_cast<uint8_t>(240 + nibble);
}

constexpr bool IsDataByte(uint8_t byte) {
  return byte >= 0xF0;
}

constexpr int NibbleOfByte(uint8_t byte) {
  return byte & 0x0F;
}

// Writes the code's three nibbles into positions 5 to 7 of every word, also
// the words of channels that are never entered.
void PutReferenceCode(NibbleTable& table, int reference_code);

// Moves the running index to the next word's position 4 and writes positions
// 4 down to 0 there; positions 5 to 7 are left alone. Returns the new index.
int16_t PutWord(NibbleTable& table, int16_t index, const SynthWord& word);

ChannelBytes BytesOf(const ChannelWords& channel);

// The bytes of every address of channels 1 to `channel_count`; the rest ".".
EpromBytes ImageBytes(const NibbleTable& table, int channel_count);

// The record of the data file for a joined image: its length as one byte, then
// its bytes (at most 255), zeros after them.
DataFileBytes DataFileRecord(std::span<const uint8_t> joined);

// The data file of a whole image: addresses 0 to 254 after the length byte.
DataFileBytes DataFileOf(const EpromBytes& image);

// A whole plan in the EPROM, or the first refusal: of the step or the channel
// count (channel 0), or of a channel's entry. The tables hold the plan only
// when it was not refused.
struct PlanImage {
  Refusal refusal = Refusal::kNone;
  int channel = 0;  // 1-based, the refused channel
  Where where = Where::kNone;
  NibbleTable nibbles{};
  EpromBytes image{};

  constexpr bool ok() const { return refusal == Refusal::kNone; }
};

PlanImage ComputePlan(const ModelNumbers& n, double step_khz, std::span<const Channel> channels);

}  // namespace karvon
