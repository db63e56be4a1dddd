// Every environment setting the suite reads, in one place.
//
//   ZOLAN_SOUND       auto (default): the sound card if one opens, else silent;
//                     off: silent; wav:PATH: what would sound goes to a WAV file.
//   ZOLAN_TONE_LOG    PATH: one line per tone call is appended,
//                     "<program> sound <hz>", "<program> nosound",
//                     "<program> delay <ms>" (nominal values).
//   ZOLAN_TIME_SCALE  F: every pause lasts F times its nominal length
//                     (0 makes pauses instant; default 1).
//   COMSPEC           the command interpreter of the launcher's shell; empty:
//                     $SHELL, else /bin/sh.
//   TERM              the terminal type (terminal database look-up).
//
// Internal, set by the suite for its own children:
//   ZOLAN_SCREEN_FD   descriptor of the run's shared screen segment.
#pragma once

#include <string>

namespace kit {

struct Settings {
  enum class Sound { kAuto, kOff, kWav } sound = Sound::kAuto;
  std::string wav_path;
  std::string tone_log;
  double time_scale = 1.0;
};

// Reads the settings from the process environment.
Settings ReadSettings();

// Parses one value each, for tests: unknown or malformed values give defaults.
Settings ParseSettings(const char* sound, const char* tone_log, const char* time_scale);

}  // namespace kit
