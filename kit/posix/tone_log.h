// The tone log (ZOLAN_TONE_LOG): every tone call of the run appended to one
// file, a line each, with the program that made it.
#pragma once

#include <string>

namespace kit::posix {

class ToneLog {
 public:
  // No file (path empty, or one that does not open): nothing is logged.
  ToneLog(const std::string& path, std::string program);
  ~ToneLog();
  ToneLog(const ToneLog&) = delete;
  ToneLog& operator=(const ToneLog&) = delete;

  void Sound(unsigned hz);
  void NoSound();
  void Delay(int ms);

 private:
  void Line(const std::string& text);
  int fd_ = -1;
  std::string program_;
};

}  // namespace kit::posix
