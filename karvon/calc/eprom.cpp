/*
 * Lays a channel plan out as the 256 bytes of the EPROM and wraps such bytes into the data file's
 * record. ComputePlan checks the step and the count, then fills one nibble table in two layers:
 * the reference code goes into every word first, then each channel's divider nibbles go below it.
 * PutWord hands back the running index that the next call needs, so words must be written in
 * address order, receive before transmit. ImageBytes turns nibbles into bytes once the last
 * channel has been accepted.
 */
#include "karvon/calc/eprom.h"

#include <algorithm>

namespace karvon {

void PutReferenceCode(NibbleTable& table, int reference_code) {
  const int r = reference_code;
  for (int word = 0; word < kWordCount; ++word) {
    table[8 * word + 5] = static_cast<int16_t>(r & 15);
    table[8 * word + 6] = static_cast<int16_t>((r >> 4) & 15);
    table[8 * word + 7] = static_cast<int16_t>((r >> 8) & 15);
  }
}

int16_t PutWord(NibbleTable& table, int16_t index, const SynthWord& word) {
  // Starting from -4, the first call gets 4 and fills addresses 4 down to 0; the second gets 12
  // and fills 12 down to 8.
  index = static_cast<int16_t>(index + 8);
  for (int pos = 4; pos >= 0; --pos) table[index - (4 - pos)] = static_cast<int16_t>(word[pos]);
  return index;
}

ChannelBytes BytesOf(const ChannelWords& channel) {
  ChannelBytes bytes{};
  for (int pos = 0; pos < 8; ++pos) {
    bytes[pos] = EpromByte(channel.receive.word[pos]);
    bytes[8 + pos] = EpromByte(channel.transmit.word[pos]);
  }
  return bytes;
}

EpromBytes ImageBytes(const NibbleTable& table, int channel_count) {
  EpromBytes image;
  image.fill(kUnusedByte);
  // Three channels use addresses 0 to 47, and 48 to 255 keep the fill byte; the cap keeps a larger
  // count inside the table.
  const int used = std::min(kAddressesPerChannel * channel_count, kEpromSize);
  for (int a = 0; a < used; ++a) image[a] = EpromByte(table[a]);
  return image;
}

DataFileBytes DataFileRecord(std::span<const uint8_t> joined) {
  DataFileBytes record{};
  record[0] = static_cast<uint8_t>(joined.size());
  const size_t n = std::min<size_t>(joined.size(), kDataFileSize - 1);
  std::copy_n(joined.begin(), n, record.begin() + 1);
  return record;
}

DataFileBytes DataFileOf(const EpromBytes& image) {
  // Handing over 255 bytes makes the length byte 0xFF and fills the record exactly.
  return DataFileRecord(std::span(image).first(kDataFileSize - 1));
}

PlanImage ComputePlan(const ModelNumbers& n, double step_khz, std::span<const Channel> channels) {
  PlanImage out;
  // Capped at 17 before narrowing to int, so an overlong list is still refused for its count.
  const int count = static_cast<int>(std::min<size_t>(channels.size(), kMaxChannels + 1));
  if (Refusal r = CheckStep(n, step_khz); r != Refusal::kNone) {
    out.refusal = r;
    out.where = Where::kStep;
    return out;
  }
  if (Refusal r = CheckChannelCount(count); r != Refusal::kNone) {
    out.refusal = r;
    return out;
  }
  PutReferenceCode(out.nibbles, ReferenceCodeOf(n.family, step_khz).value_or(0));
  int16_t index = kFirstWordIndex;
  for (int k = 1; k <= count; ++k) {
    const ChannelWords words = ComputeChannel(n, step_khz, channels[k - 1]);
    if (!words.ok()) {
      out.refusal = words.refusal;
      out.channel = k;
      out.where = words.where;
      return out;
    }
    index = PutWord(out.nibbles, index, words.receive.word);
    index = PutWord(out.nibbles, index, words.transmit.word);
  }
  out.image = ImageBytes(out.nibbles, count);
  return out;
}

}  // namespace karvon
