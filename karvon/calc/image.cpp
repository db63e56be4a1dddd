#include "karvon/calc/image.h"

#include <algorithm>

namespace karvon {
namespace {

constexpr int kLastAddress = kEpromSize - 1;

bool IsFill(uint8_t byte) {
  return byte == kUnusedByte;
}

ImageReading Fault(ImageFault fault) {
  ImageReading r;
  r.fault = fault;
  return r;
}

// The reference code a word carries in its positions 5 to 7.
int CodeOfWord(const EpromBytes& bytes, int word) {
  const int at = 8 * word;
  return NibbleOfByte(bytes[at + 5]) | NibbleOfByte(bytes[at + 6]) << 4 |
         NibbleOfByte(bytes[at + 7]) << 8;
}

std::optional<double> StepOfCode(Family f, int code) {
  for (const ReferenceCode& r : ReferenceCodes(f))
    if (r.code == code) return r.step_khz;
  return std::nullopt;
}

// P and A from a word's positions 0 to 4, or none when no setting of the
// family's synthesizer writes that word: the UHF layout keeps bits 0 and 1 at
// 0, and A counts below the prescaler's modulus.
std::optional<Dividers> DividersOfWord(Family f, const EpromBytes& bytes, int word) {
  int n[5];
  for (int pos = 0; pos < 5; ++pos) n[pos] = NibbleOfByte(bytes[8 * word + pos]);
  int p = 0, a = 0;
  if (f == Family::kUhf) {
    if (n[0] % 4 != 0) return std::nullopt;
    p = n[0] / 4 + 4 * n[1] + 64 * n[2];
    a = n[3] + 16 * n[4];
  } else {
    a = n[0] + 16 * n[1];
    p = n[2] + 16 * n[3] + 256 * n[4];
  }
  const int modulus = DividerModulus(f);
  if (a >= modulus) return std::nullopt;
  return Dividers{static_cast<long long>(modulus) * p + a, p, a};
}

Synthesizer SynthesizerOf(Family f, const Dividers& d, double step_khz, int code) {
  return {static_cast<double>(d.n) * step_khz, d, WordOf(f, d, code)};
}

// The frequency a receive synthesizer running at `synth_khz` receives.
double ReceiveKhzOf(const ModelNumbers& n, double synth_khz) {
  return n.sense == OffsetSense::kBelow ? synth_khz + n.receiver_offset_khz
                                        : synth_khz - n.receiver_offset_khz;
}

}  // namespace

std::string EncodeImage(const EpromBytes& image, ImageFormat format) {
  switch (format) {
    case ImageFormat::kDataFile: {
      const DataFileBytes file = DataFileOf(image);
      return std::string(file.begin(), file.end());
    }
    case ImageFormat::kBinary:
      break;
    case ImageFormat::kIntelHex:
      return WriteIntelHex(image);
    case ImageFormat::kSRecords:
      return WriteSRecords(image);
  }
  return std::string(image.begin(), image.end());
}

namespace {

// The 0xFF runs of addresses [from, to) that only erasure explains: those
// that cover a word's position 5 or 7. No reference code has the nibble 15
// there (position 5 is 0 in every code, position 7 at most 3), while any
// other position may hold 15 as data.
void MarkErased(const EpromBytes& bytes, int from, int to, std::array<AddressUse, kEpromSize>& use,
                bool& any) {
  for (int a = from; a < to;) {
    if (bytes[a] != kErasedByte) {
      ++a;
      continue;
    }
    int end = a;
    bool proof = false;
    for (; end < to && bytes[end] == kErasedByte; ++end)
      if (end % 8 == 5 || end % 8 == 7) proof = true;
    if (proof) {
      for (int i = a; i < end; ++i) use[i] = AddressUse::kErased;
      any = true;
    }
    a = end;
  }
}

}  // namespace

std::vector<AddressRange> RangesOf(const ImageReading& r, AddressUse what) {
  std::vector<AddressRange> ranges;
  for (int a = 0; a < kEpromSize; ++a) {
    if (r.use[a] != what) continue;
    if (!ranges.empty() && ranges.back().last == a - 1) {
      ranges.back().last = a;
    } else {
      ranges.push_back({a, a});
    }
  }
  return ranges;
}

namespace {

// A reading in progress: what DecodeBytes's stages have found so far.
struct Decoding {
  Decoding(const EpromBytes& read, bool last_known)
      : bytes(read),
        last_known(last_known),
        // Address 255 of a chip programmed from the data file stays blank: it
        // is set aside, and channel 16 read without it when the rest of it is
        // intact.
        last_blank(last_known && read[kLastAddress] == kErasedByte),
        readable(last_blank || !last_known ? kLastAddress : kEpromSize) {}

  // A fault once the channels' addresses are known keeps what they hold.
  ImageReading Fail(ImageReading r) const {
    r.use = out.use;
    return r;
  }
  // The address of the first channel's receive code, which a fault of the
  // image's code names.
  long CodeAddress() const { return 8 * (2 * first_used - 2) + 5; }

  const EpromBytes& bytes;
  const bool last_known;  // false: address 255 is not in the file
  const bool last_blank;  // address 255 was read, and holds 0xFF
  const int readable;     // the addresses read as they are: 0 to readable - 1

  ImageReading out;
  std::array<bool, kMaxChannels + 1> used{};  // used[k]: channel k holds data
  int first_used = 0;
  EpromBytes image{};  // the bytes, address 255 filled in when it was not read
};

// Every address known holds data or the fill, and not all of them 0xFF.
std::optional<ImageReading> CheckBytes(const EpromBytes& bytes, bool last_known) {
  const int known = last_known ? kEpromSize : kLastAddress;
  for (int a = 0; a < known; ++a) {
    if (!IsDataByte(bytes[a]) && !IsFill(bytes[a])) {
      ImageReading r = Fault(ImageFault::kBadByte);
      r.address = a;
      r.byte = bytes[a];
      return r;
    }
  }
  if (std::all_of(bytes.begin(), bytes.begin() + known,
                  [](uint8_t b) { return b == kErasedByte; })) {
    ImageReading r = Fault(ImageFault::kBlank);
    r.use.fill(AddressUse::kErased);
    return r;
  }
  return std::nullopt;
}

// Which channels hold data. A channel holds data in all its addresses or in
// none, unless erasure cut it: then its other addresses are neither a channel
// nor erased.
std::optional<ImageReading> FindChannels(Decoding& d) {
  ImageReading& out = d.out;
  out.use.fill(AddressUse::kUnused);
  for (int k = 1; k <= kMaxChannels; ++k) {
    const int from = ChannelAddress(k), to = std::min(from + kAddressesPerChannel, d.readable);
    bool erased = false;
    MarkErased(d.bytes, from, to, out.use, erased);
    if (erased) {
      for (int a = from; a < to; ++a)
        if (out.use[a] != AddressUse::kErased && !IsFill(d.bytes[a]))
          out.use[a] = AddressUse::kUnreadable;
      continue;
    }
    const bool data = IsDataByte(d.bytes[from]);
    for (int a = from + 1; a < to; ++a) {
      if (IsDataByte(d.bytes[a]) != data) {
        ImageReading r = Fault(ImageFault::kHalfChannel);
        r.channel = k;
        r.address = a;
        return r;
      }
    }
    d.used[k] = data;
    if (data && d.first_used == 0) d.first_used = k;
  }
  if (d.last_blank && !d.used[kMaxChannels]) out.use[kLastAddress] = AddressUse::kErased;
  if (!d.last_known) out.use[kLastAddress] = out.use[kLastAddress - 1];
  if (d.first_used == 0) {
    out.fault = ImageFault::kNoChannels;
    return out;
  }
  for (int k = 1; k <= kMaxChannels; ++k)
    if (d.used[k])
      std::fill_n(out.use.begin() + ChannelAddress(k), kAddressesPerChannel, AddressUse::kChannel);
  return std::nullopt;
}

// Address 255 of a data file, or a blank one, is the top nibble of channel
// 16's transmit code: whatever the other words carry there.
void FillLastAddress(Decoding& d) {
  d.image = d.bytes;
  if (!d.last_known) d.image[kLastAddress] = kUnusedByte;
  if (d.readable == kLastAddress && d.used[kMaxChannels]) {
    d.image[kLastAddress] = d.image[8 * (2 * d.first_used - 2) + 7];
    d.out.last_address_blank = d.last_blank;
  }
}

// The code most words carry is the image's; the first word with another one
// is the fault, so one bad nibble is named where it is. The code gives the
// family and the step.
std::optional<ImageReading> ReadReferenceCode(Decoding& d) {
  std::array<int, 4096> votes{};
  for (int k = 1; k <= kMaxChannels; ++k)
    if (d.used[k])
      for (int w = 2 * k - 2; w <= 2 * k - 1; ++w) ++votes[CodeOfWord(d.image, w)];
  int code = CodeOfWord(d.image, 2 * d.first_used - 2);
  for (int c = 0; c < 4096; ++c)
    if (votes[c] > votes[code]) code = c;
  for (int k = 1; k <= kMaxChannels; ++k) {
    if (!d.used[k]) continue;
    for (int w = 2 * k - 2; w <= 2 * k - 1; ++w) {
      if (CodeOfWord(d.image, w) != code) {
        ImageReading r = Fault(ImageFault::kCodesDisagree);
        r.channel = k;
        r.where = w % 2 == 0 ? Where::kRx : Where::kTx;
        r.address = 8 * w;
        r.code = CodeOfWord(d.image, w);
        r.first_code = code;
        return d.Fail(r);
      }
    }
  }

  ImageReading& out = d.out;
  out.bytes = d.image;
  out.has_last_address = d.last_known;
  out.reference_code = code;
  if (auto step = StepOfCode(Family::kUhf, code)) {
    out.family = Family::kUhf;
    out.step_khz = *step;
  } else if (auto vhf_step = StepOfCode(Family::kVhf, code)) {
    out.family = Family::kVhf;
    out.step_khz = *vhf_step;
  } else {
    ImageReading r = Fault(ImageFault::kUnknownCode);
    r.code = code;
    r.address = d.CodeAddress();
    return d.Fail(r);
  }
  return std::nullopt;
}

// Each channel's two words as the family's synthesizer settings.
std::optional<ImageReading> ReadDividers(Decoding& d) {
  ImageReading& out = d.out;
  for (int k = 1; k <= kMaxChannels; ++k) {
    if (!d.used[k]) continue;
    DecodedChannel& ch = out.channels[out.channel_count++];
    ch.number = k;
    for (int side = 0; side < 2; ++side) {
      const int word = 2 * k - 2 + side;
      auto dividers = DividersOfWord(out.family, d.image, word);
      if (!dividers) {
        ImageReading r = Fault(ImageFault::kBadDividers);
        r.channel = k;
        r.where = side == 0 ? Where::kRx : Where::kTx;
        r.address = 8 * word;
        return d.Fail(r);
      }
      (side == 0 ? ch.receive : ch.transmit) =
          SynthesizerOf(out.family, *dividers, out.step_khz, out.reference_code);
    }
    ch.tx_khz = ch.transmit.khz;
  }
  return std::nullopt;
}

// The model: the one of the family whose band holds the first channel's
// transmit frequency (which no offset moves); then it must offer the step,
// and every frequency must be in its band.
std::optional<ImageReading> FindModel(Decoding& d) {
  ImageReading& out = d.out;
  const DecodedChannel& first = out.channels[0];
  for (Model m : kModels) {
    const ModelNumbers n = NumbersOf(m);
    if (n.family == out.family && (out.family == Family::kUhf || InBand(n, first.tx_khz)))
      out.model = m;
  }
  auto out_of_band = [&](const DecodedChannel& ch, Where where, double khz) {
    ImageReading r = Fault(ImageFault::kOutOfBand);
    r.model = out.model;
    r.channel = ch.number;
    r.where = where;
    r.khz = khz;
    r.address = ChannelAddress(ch.number) + (where == Where::kTx ? 8 : 0);
    return d.Fail(r);
  };
  if (!out.model) return out_of_band(first, Where::kTx, first.tx_khz);
  const ModelNumbers n = NumbersOf(*out.model);
  if (!Offers(n, out.step_khz)) {
    ImageReading r = Fault(ImageFault::kStepNotOffered);
    r.model = out.model;
    r.khz = out.step_khz;
    r.address = d.CodeAddress();
    return d.Fail(r);
  }
  for (int i = 0; i < out.channel_count; ++i) {
    DecodedChannel& ch = out.channels[i];
    ch.rx_khz = ReceiveKhzOf(n, ch.receive.khz);
    if (!InBand(n, ch.rx_khz)) return out_of_band(ch, Where::kRx, ch.rx_khz);
    if (!InBand(n, ch.tx_khz)) return out_of_band(ch, Where::kTx, ch.tx_khz);
  }
  return std::nullopt;
}

}  // namespace

// The stages in order; the first fault ends the reading.
ImageReading DecodeBytes(const EpromBytes& bytes, bool last_known) {
  if (auto fault = CheckBytes(bytes, last_known)) return *fault;
  Decoding d(bytes, last_known);
  if (auto fault = FindChannels(d)) return *fault;
  FillLastAddress(d);
  for (auto stage : {ReadReferenceCode, ReadDividers, FindModel})
    if (auto fault = stage(d)) return *fault;
  return d.out;
}

namespace {

// True when a reading found erasure, which the generator never writes.
bool ShowsErasure(const ImageReading& r) {
  return r.fault == ImageFault::kBlank || r.last_address_blank ||
         std::any_of(r.use.begin(), r.use.end(), [](AddressUse u) {
           return u == AddressUse::kErased || u == AddressUse::kUnreadable;
         });
}

// Places of a binary reading in the file, for a window at `window`.
ImageReading InFile(ImageReading r, long window, long size) {
  r.format = ImageFormat::kBinary;
  r.window = window;
  r.size = size;
  if (r.address >= 0) r.offset = window + r.address;
  return r;
}

EpromBytes WindowOf(std::span<const uint8_t> file, size_t at) {
  EpromBytes bytes;
  std::copy_n(file.begin() + static_cast<long>(at), kEpromSize, bytes.begin());
  return bytes;
}

// 256 bytes: the generator's data file or the raw image. An image whose
// address 0 holds 0xFF (data, or a blank channel 1) starts like a data file,
// so both readings are tried; the data file wins only when it shows no
// erasure.
ImageReading ReadSmallFile(std::span<const uint8_t> file) {
  const EpromBytes bytes = WindowOf(file, 0);
  if (file[0] != kDataFileSize - 1) return InFile(DecodeBytes(bytes, true), 0, kEpromSize);
  EpromBytes shifted{};
  std::copy(file.begin() + 1, file.end(), shifted.begin());
  ImageReading as_file = DecodeBytes(shifted, false);
  as_file.format = ImageFormat::kDataFile;
  as_file.size = kDataFileSize;
  if (as_file.address >= 0) as_file.offset = as_file.address + 1;
  if (as_file.ok() && !ShowsErasure(as_file)) return as_file;
  ImageReading as_image = InFile(DecodeBytes(bytes, true), 0, kEpromSize);
  if (as_image.ok()) return as_image;
  if (as_file.ok()) return as_file;
  return ShowsErasure(as_image) ? as_image : as_file;
}

// The dump of a bigger EPROM: its first 256 bytes, when every other window
// repeats them or is blank.
ImageReading ReadDump(std::span<const uint8_t> file) {
  const long size = static_cast<long>(file.size());
  const EpromBytes image = WindowOf(file, 0);
  const bool image_blank =
      std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == kErasedByte; });
  // A programmer's buffer cleared to 0x00 before the image was loaded.
  const bool image_zero = std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0; });
  int mirrors = 0, blanks = 0;
  for (long at = kEpromSize; at < size; at += kEpromSize) {
    const EpromBytes w = WindowOf(file, static_cast<size_t>(at));
    if (w == image) {
      ++mirrors;
      continue;
    }
    if (std::all_of(w.begin(), w.end(), [](uint8_t b) { return b == kErasedByte; })) {
      ++blanks;
      continue;
    }
    // Neither: the place past which the window is no copy and not blank.
    int not_blank = 0, not_copy = 0;
    while (w[not_blank] == kErasedByte) ++not_blank;
    while (w[not_copy] == image[not_copy]) ++not_copy;
    ImageReading r = Fault(ImageFault::kDumpRest);
    r.format = ImageFormat::kBinary;
    r.size = size;
    r.offset = at + std::max(not_blank, not_copy);
    if (image_blank || image_zero) r.blank_start = at;
    r.start_fill = image_zero ? 0 : kErasedByte;
    return r;
  }
  ImageReading r = InFile(DecodeBytes(image, true), 0, size);
  r.mirror_copies = mirrors;
  r.blank_windows = blanks;
  r.rest = mirrors == 0 ? Rest::kBlank : blanks == 0 ? Rest::kMirrors : Rest::kMixed;
  return r;
}

}  // namespace

namespace {

std::vector<AddressRange> UnrecordedRanges(const HexReading& text) {
  std::vector<AddressRange> ranges;
  for (int a = 0; a < kEpromSize; ++a) {
    if (text.recorded[a]) continue;
    if (!ranges.empty() && ranges.back().last == a - 1) {
      ranges.back().last = a;
    } else {
      ranges.push_back({a, a});
    }
  }
  return ranges;
}

// The reading of records: a fault of theirs, or the decoding of their window
// with its lines.
ImageReading RecordsReading(const HexReading& text, ImageFormat format, bool chosen) {
  ImageReading r;
  if (!text.ok()) {
    r.fault = ImageFault::kHexRecord;
    r.hex = text.fault;
    r.line = text.line;
    if (text.fault == HexFault::kAddressOutOfRange || text.fault == HexFault::kAddressTwice ||
        text.fault == HexFault::kMissingAddress)
      r.address = text.address;
  } else {
    r = DecodeBytes(text.bytes, true);
    if (r.address >= 0) r.line = text.lines[r.address];
    r.left_out = text.left_out;
    r.unrecorded = UnrecordedRanges(text);
    if (!chosen && text.blank_outside > 0) r.rest = Rest::kBlank;
  }
  r.window = text.base;
  // A blank window, or one the data is outside of: where the data is.
  const bool window_blank =
      r.fault == ImageFault::kBlank ||
      (r.fault == ImageFault::kHexRecord &&
       (text.fault == HexFault::kAddressOutOfRange || text.fault == HexFault::kMissingAddress));
  if (window_blank && text.data_window >= 0 && text.data_window != text.base)
    r.blank_start = text.data_window;
  if (chosen) r.rest = Rest::kChosen;
  r.format = format;
  return r;
}

}  // namespace

std::optional<ImageFormat> ImageFileReader::records() const {
  if (kind_ == Kind::kIntelHex) return ImageFormat::kIntelHex;
  if (kind_ == Kind::kSRecords) return ImageFormat::kSRecords;
  return std::nullopt;
}

// Records or binary, by the first character that is not blank; the bytes
// held so far go on to the reading chosen.
void ImageFileReader::Decide(bool at_end) {
  const std::span<const uint8_t> held(head_);
  if (LooksLikeIntelHex(held)) {
    kind_ = Kind::kIntelHex;
  } else if (LooksLikeSRecords(held)) {
    kind_ = Kind::kSRecords;
  } else {
    // Wait for the character after an S, or for the first that is not blank.
    std::string_view text(reinterpret_cast<const char*>(head_.data()), head_.size());
    const size_t first = text.find_first_not_of("\xEF\xBB\xBF \t\r\n");
    const bool waiting = first == std::string_view::npos || (text.substr(first) == "S");
    if (waiting && !at_end && static_cast<long>(head_.size()) <= kLargestDump) return;
    kind_ = Kind::kBinary;
    std::vector<uint8_t> bytes;
    bytes.swap(head_);
    FeedBinary(bytes);
    return;
  }
  hex_.emplace(kind_ == Kind::kSRecords, window_);
  hex_->Feed(held);
  std::vector<uint8_t>().swap(head_);
}

bool ImageFileReader::Feed(std::span<const uint8_t> block) {
  switch (kind_) {
    case Kind::kUndecided:
      head_.insert(head_.end(), block.begin(), block.end());
      Decide(false);
      return true;
    case Kind::kIntelHex:
    case Kind::kSRecords:
      return hex_->Feed(block);
    case Kind::kBinary:
      FeedBinary(block);
      return true;
  }
  return true;
}

void ImageFileReader::FeedBinary(std::span<const uint8_t> block) {
  const long at = size_;
  size_ += static_cast<long>(block.size());
  const size_t room = static_cast<size_t>(kLargestDump) - head_.size();
  head_.insert(head_.end(), block.begin(), block.begin() + std::min(room, block.size()));
  if (window_) {
    // The part of the block inside [window, window + 256).
    const long from = std::max<long>(at, *window_);
    const long to = std::min<long>(size_, long{*window_} + kEpromSize);
    for (long i = from; i < to; ++i) chosen_[i - *window_] = block[i - at];
  }
  if (data_window_ < 0) {
    for (size_t i = 0; i < block.size(); ++i) {
      if (block[i] != kErasedByte && block[i] != 0) {
        data_window_ = (at + static_cast<long>(i)) & ~long{kEpromSize - 1};
        start_fill_ = head_[0] == 0 ? 0 : kErasedByte;
        break;
      }
    }
  }
}

ImageReading ImageFileReader::FinishBinary() {
  ImageReading r;
  long read_at = 0;
  if (window_) {
    read_at = *window_;
    if (*window_ + long{kEpromSize} > size_) {
      r = Fault(ImageFault::kNoWindow);
      r.size = size_;
      r.window = *window_;
      return r;
    }
    r = InFile(DecodeBytes(chosen_, true), *window_, size_);
    r.rest = Rest::kChosen;
  } else if (size_ == kEpromSize) {
    r = ReadSmallFile(head_);
  } else if (size_ >= kSmallestDump && size_ <= kLargestDump && size_ % kEpromSize == 0) {
    r = ReadDump(head_);
  } else {
    r = Fault(ImageFault::kWrongSize);
    r.size = size_;
  }
  // A window read from the blank or zero-filled start of a file whose data
  // is further on: where that is.
  const bool start_read = r.fault == ImageFault::kBlank || r.fault == ImageFault::kWrongSize ||
                          r.fault == ImageFault::kBadByte || r.fault == ImageFault::kNoChannels;
  if (start_read && data_window_ > read_at) {
    r.blank_start = data_window_;
    r.start_fill = start_fill_;
  }
  return r;
}

ImageReading ImageFileReader::Finish() {
  if (kind_ == Kind::kUndecided) Decide(true);
  if (kind_ == Kind::kBinary) return FinishBinary();
  return RecordsReading(hex_->Finish(), *records(), window_.has_value());
}

ImageReading DecodeImage(std::span<const uint8_t> file, std::optional<uint32_t> window) {
  ImageFileReader reader(window);
  reader.Feed(file);
  return reader.Finish();
}

}  // namespace karvon
