/*
 * Turns tone calls into short text lines and reads them back. Going out, a call becomes one line
 * handed to a single write; coming in, bytes gather in a buffer until a newline, and a line that
 * parses is appended to the caller's vector. The buffer outlives each feed, so a line may be cut
 * anywhere.
 */
#include "kit/sound/events.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace kit::sound {
namespace {

bool ParseNumber(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  // An unsigned from_chars takes no sign or leading space and reports overflow; the end check
  // refuses leftovers such as the space in "12 ".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string EventLine(const ToneEvent& e) {
  switch (e.kind) {
    case ToneEvent::kSound:
      return "sound " + std::to_string(e.value) + "\n";
    case ToneEvent::kNoSound:
      return "nosound\n";
    case ToneEvent::kPause:
      return "pause " + std::to_string(e.value) + "\n";
  }
  return {};
}

void EventReader::Feed(std::string_view bytes, std::vector<ToneEvent>& out) {
  for (char c : bytes) {
    if (c == '\n') {
      if (!overlong_) Line(out);
      line_.clear();
      overlong_ = false;
    } else if (line_.size() < kMaxLine) {
      line_.push_back(c);
    } else {
      overlong_ = true;
    }
  }
}

void EventReader::Line(std::vector<ToneEvent>& out) {
  std::string_view l = line_;
  uint64_t value = 0;
  if (l == "nosound") {
    out.push_back({ToneEvent::kNoSound, 0});
  } else if (l.substr(0, 6) == "sound " && ParseNumber(l.substr(6), value)) {
    out.push_back({ToneEvent::kSound, value});
  } else if (l.substr(0, 6) == "pause " && ParseNumber(l.substr(6), value)) {
    out.push_back({ToneEvent::kPause, value});
  }
}

void EventSpeaker::Send(const ToneEvent& e) {
  const std::string line = EventLine(e);
  ssize_t n;
  // Only an interrupted write is repeated. Other errors, EAGAIN from a full pipe among them, drop
  // the line.
  do {
    n = ::write(fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

void EventSpeaker::Sound(unsigned hz) {
  Send({ToneEvent::kSound, hz});
}
void EventSpeaker::NoSound() {
  Send({ToneEvent::kNoSound, 0});
}
void EventSpeaker::Paused(std::chrono::microseconds d) {
  if (d.count() > 0) Send({ToneEvent::kPause, static_cast<uint64_t>(d.count())});
}

}  // namespace kit::sound
