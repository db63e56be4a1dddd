// Tone calls as lines of text, for a speaker at the other end of a
// descriptor (ZOLAN_SOUND=fd:N): the browser server reads them from a pipe
// and the page plays them. One line per call:
//   "sound <hz>"        the tone is set to hz
//   "nosound"           the tone stops
//   "pause <us>"        the program pauses that many microseconds (scaled)
// A line is at most kMaxLine bytes, so each is written in one piece.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/speaker.h"

namespace kit::sound {

struct ToneEvent {
  enum Kind { kSound, kNoSound, kPause } kind;
  uint64_t value = 0;  // hz for kSound, microseconds for kPause
  bool operator==(const ToneEvent&) const = default;
};

inline constexpr size_t kMaxLine = 32;

std::string EventLine(const ToneEvent& e);

// Reads lines as they come, in pieces of any size. A line that is not one of
// the three, or longer than kMaxLine, is skipped whole.
class EventReader {
 public:
  void Feed(std::string_view bytes, std::vector<ToneEvent>& out);

 private:
  void Line(std::vector<ToneEvent>& out);
  std::string line_;
  bool overlong_ = false;
};

// Writes each call to the descriptor and never waits: a reader that has
// fallen behind (a full pipe, when the descriptor is non-blocking) loses the
// tones, the program does not stop for them. The descriptor is not closed.
class EventSpeaker : public Speaker {
 public:
  explicit EventSpeaker(int fd) : fd_(fd) {}
  void Sound(unsigned hz) override;
  void NoSound() override;
  void Paused(std::chrono::microseconds d) override;

 private:
  void Send(const ToneEvent& e);
  int fd_;
};

}  // namespace kit::sound
