/*
 * Formats each tone call as text and hands it to Line, which puts the program name in front and
 * appends the result to the log.
 */
#include "kit/posix/tone_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace kit::posix {

ToneLog::ToneLog(const std::string& path, std::string program) : program_(std::move(program)) {
  // A failed open leaves fd_ negative, which Line and the destructor test.
  if (!path.empty()) fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}
ToneLog::~ToneLog() {
  if (fd_ >= 0) ::close(fd_);
}
void ToneLog::Line(const std::string& text) {
  if (fd_ < 0) return;
  std::string line = program_ + " " + text + "\n";
  (void)!::write(fd_, line.data(), line.size());  // one append per line: lines never interleave
}
void ToneLog::Sound(unsigned hz) {
  Line("sound " + std::to_string(hz));
}
void ToneLog::NoSound() {
  Line("nosound");
}
void ToneLog::Delay(int ms) {
  Line("delay " + std::to_string(ms));
}

}  // namespace kit::posix
