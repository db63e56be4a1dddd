// WAV files of the generator's sound: 16-bit mono PCM at 44.1 kHz.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kit::sound {

// Appends samples to one WAV file that the programs of a run share: every
// append locks the file, adds the samples after those already there and
// rewrites the header's sizes, so the file is a valid WAV between any two
// appends and the programs' sounds follow each other in the order written.
// A file that is missing, empty or not such a WAV is started afresh.
class WavAppender {
 public:
  // The file is opened at the first append: a program that never sounds
  // leaves no file.
  explicit WavAppender(std::string path);
  ~WavAppender();
  WavAppender(const WavAppender&) = delete;
  WavAppender& operator=(const WavAppender&) = delete;

  // Failures (disk full...) are ignored: sound is never worth stopping for.
  void Append(std::span<const int16_t> samples);

 private:
  std::string path_;
  int fd_ = -1;
  bool tried_ = false;
};

// Reads such a WAV file back (for tests and tools): its samples, or nothing
// when the file is not 16-bit mono PCM at 44.1 kHz.
std::vector<int16_t> ReadWav(const std::string& path);

}  // namespace kit::sound
