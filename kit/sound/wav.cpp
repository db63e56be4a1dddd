/*
 * Keeps rendered samples in a WAV file and reads such a file back. An append takes an exclusive
 * lock, finds the end of the samples already there from the file's length, writes the new ones
 * behind them and rewrites the header last. Reading takes no lock and accepts only the header
 * layout that appending writes, since both sides compare against the same reference header.
 */
#include "kit/sound/wav.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "kit/sound/tone.h"

namespace kit::sound {
namespace {

// 12 bytes of RIFF and WAVE tags, 24 of format chunk, 8 of data chunk heading.
constexpr size_t kHeaderSize = 44;
// RIFF sizes are 32-bit: a file stops growing well before they overflow.
constexpr uint64_t kMaxData = 0xFFFFFFFFull - kHeaderSize - 0xFFFF;

// Low byte first whatever the host's own order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

std::array<uint8_t, kHeaderSize> Header(uint32_t data_bytes) {
  std::array<uint8_t, kHeaderSize> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36: 441 samples give 882 data
  // bytes and 918 here.
  Put32(&h[4], 36 + data_bytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], 1);  // mono
  Put32(&h[24], kSampleRate);
  Put32(&h[28], kSampleRate * 2);
  Put16(&h[32], 2);
  Put16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], data_bytes);
  return h;
}

// Same format as ours, sizes aside.
bool OurFormat(const uint8_t* h) {
  auto ref = Header(0);
  // A WAV with a longer format chunk, or another chunk ahead of the data, fails here too.
  return std::memcmp(h, ref.data(), 4) == 0 && std::memcmp(h + 8, ref.data() + 8, 32) == 0 &&
         std::memcmp(h + 36, ref.data() + 36, 4) == 0;
}

// A write may take only part of the bytes, so it goes on from where the last one stopped. False
// can leave some of them written.
bool WriteAll(int fd, const void* data, size_t n, off_t at) {
  auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, at);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
    at += w;
  }
  return true;
}

}  // namespace

// Resolved now: the program may change directory before its first tone.
WavAppender::WavAppender(std::string path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  path_ = ec ? std::move(path) : absolute.string();
}

WavAppender::~WavAppender() {
  if (fd_ >= 0) ::close(fd_);
}

void WavAppender::Append(std::span<const int16_t> samples) {
  if (samples.empty()) return;
  // One attempt only: after a failed open every later append returns at once.
  if (!tried_) {
    tried_ = true;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX) != 0) return;
  struct stat st {};
  uint8_t head[kHeaderSize];
  uint64_t data = 0;
  if (::fstat(fd_, &st) == 0 && st.st_size >= static_cast<off_t>(kHeaderSize) &&
      ::pread(fd_, head, kHeaderSize, 0) == static_cast<ssize_t>(kHeaderSize) && OurFormat(head)) {
    // The file's length counts, not the header: a writer that died between
    // its samples and its header loses nothing.
    data = (static_cast<uint64_t>(st.st_size) - kHeaderSize) & ~uint64_t{1};
  } else if (::ftruncate(fd_, 0) != 0) {
    ::flock(fd_, LOCK_UN);
    return;
  }
  uint64_t bytes = samples.size() * 2;
  // Samples past the limit are dropped; the mask keeps the byte count to whole samples.
  if (data + bytes > kMaxData) bytes = data < kMaxData ? (kMaxData - data) & ~uint64_t{1} : 0;
  std::vector<uint8_t> le(bytes);
  for (size_t i = 0; i < bytes / 2; ++i) Put16(&le[2 * i], static_cast<uint16_t>(samples[i]));
  // The count grows only when every byte went in, so the header does not announce samples that
  // failed to be written.
  if (WriteAll(fd_, le.data(), le.size(), static_cast<off_t>(kHeaderSize + data))) data += bytes;
  auto h = Header(static_cast<uint32_t>(data));
  WriteAll(fd_, h.data(), h.size(), 0);
  ::flock(fd_, LOCK_UN);
}

std::vector<int16_t> ReadWav(const std::string& path) {
  std::vector<int16_t> out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  struct stat st {};
  uint8_t head[kHeaderSize];
  if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(kHeaderSize) &&
      ::pread(fd, head, kHeaderSize, 0) == static_cast<ssize_t>(kHeaderSize) && OurFormat(head)) {
    // Counted from the length, as in Append; an odd last byte falls away: 927 bytes hold 441
    // samples.
    size_t n = (static_cast<size_t>(st.st_size) - kHeaderSize) / 2;
    std::vector<uint8_t> raw(n * 2);
    if (::pread(fd, raw.data(), raw.size(), kHeaderSize) == static_cast<ssize_t>(raw.size())) {
      out.resize(n);
      for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
  }
  ::close(fd);
  return out;
}

}  // namespace kit::sound
