/*
 * Turns environment variables into plain structs of settings. ReadSettings fetches the strings and
 * passes them to ParseSettings, then has ParseSessionSettings complete the same struct. A sound or
 * time-scale value that does not parse leaves its default in place, with no report. The terminal,
 * locale, sound-route and workshop readers copy their variables unchecked, an unset one as an
 * empty string.
 */
#include "kit/core/settings.h"

#include <cstdlib>
#include <string_view>

namespace kit {

Settings ParseSettings(const char* sound, const char* tone_log, const char* time_scale) {
  Settings s;
  std::string_view snd = sound ? sound : "";
  if (snd == "off") {
    s.sound = Settings::Sound::kOff;
  } else if (snd.substr(0, 4) == "wav:" && snd.size() > 4) {
    // A bare "wav:" names no file, so it falls through and sound stays kAuto.
    s.sound = Settings::Sound::kWav;
    s.wav_path = std::string(snd.substr(4));
  } else if (snd.substr(0, 3) == "fd:" && snd.size() > 3) {
    const std::string digits(snd.substr(3));
    char* end = nullptr;
    const long fd = std::strtol(digits.c_str(), &end, 10);
    // The whole text must be a number: "7" gives descriptor 7, "7x" stops at the x and is ignored.
    // The upper bound keeps the cast to int lossless.
    if (*end == '\0' && fd >= 0 && fd < 1 << 20) {
      s.sound = Settings::Sound::kFd;
      s.tone_fd = static_cast<int>(fd);
    }
  }
  if (tone_log) s.tone_log = tone_log;
  if (time_scale && *time_scale) {
    char* end = nullptr;
    double f = std::strtod(time_scale, &end);
    // The range test also drops "nan" and "inf", which strtod accepts.
    if (end && *end == '\0' && f >= 0 && f < 1e6) s.time_scale = f;
  }
  return s;
}

void ParseSessionSettings(Settings& s, const char* confine, const char* shell) {
  if (confine && *confine) s.confine_dir = confine;
  s.shell_allowed = !(shell && std::string_view(shell) == "off");
}

std::string ReadComspec(std::string (*get_env)(std::string_view name)) {
  return get_env("COMSPEC").substr(0, 80);
}

std::string ReadHostShell() {
  const char* sh = std::getenv("SHELL");
  return sh && *sh ? sh : "/bin/sh";
}

namespace {
std::string Get(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

TerminalDatabase ReadTerminalDatabase() {
  // Filled by position: the order must match the struct's members, since all are strings and a
  // swap would still compile.
  return {Get("TERM"), Get("TERMINFO"), Get("TERMINFO_DIRS"), Get("HOME"),
          Get("TMUX"), Get("STY"),      Get("XTERM_VERSION")};
}

LocaleSettings ReadLocaleSettings() {
  return {Get("LC_ALL"), Get("LC_CTYPE"), Get("LANG")};
}

SoundRoutes ReadSoundRoutes() {
  return {Get("XDG_RUNTIME_DIR"), Get("PULSE_SERVER"), Get("ALSA_CONFIG_PATH"),
          Get("XDG_CONFIG_HOME"), Get("HOME")};
}

Settings ReadSettings() {
  Settings s = ParseSettings(std::getenv("ZOLAN_SOUND"), std::getenv("ZOLAN_TONE_LOG"),
                             std::getenv("ZOLAN_TIME_SCALE"));
  ParseSessionSettings(s, std::getenv("ZOLAN_CONFINE"), std::getenv("ZOLAN_SHELL"));
  return s;
}

int ReadInheritedScreenFd() {
  const char* v = std::getenv(kScreenFdVariable);
  if (!v || !*v) return -1;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return *end == '\0' && n >= 0 && n < 1 << 20 ? static_cast<int>(n) : -1;
}

WorkshopSettings ReadWorkshopSettings() {
  auto get = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  return WorkshopSettings{get("ZOLAN_WORKSHOP"), get("XDG_DATA_HOME"), get("HOME")};
}

}  // namespace kit
