// Every environment setting the kit reads, in one place: the programs of the
// suite read theirs through these calls, but for a program's own look-up of
// its environment as a DOS program had it (kit::GetEnv: COMSPEC), which the
// console it runs on answers. zolan reads none; the web server reads its own
// (where it keeps its certificate) in serve/tls.cpp.
//
//   ZOLAN_SOUND       auto (default): the sound card (ALSA's default device)
//                     if one opens at the first tone, else silent;
//                     off: silent; wav:PATH: what would sound goes to a WAV
//                     file, 16-bit mono 44.1 kHz. One file for the whole run:
//                     each program appends its sound as it plays, so the file
//                     holds the run's tones in the order they sounded (a file
//                     that is not such a WAV is started afresh; a program
//                     that sounds nothing adds nothing). Pauses are written
//                     as long as they last; other waits (for a key, say) as
//                     they passed, up to 2 s each. A relative PATH is taken
//                     from the directory a program starts in (give an
//                     absolute one when programs change directory).
//                     Sweeps: each frequency set with no pause between gets
//                     0.1 ms of sound (1001 steps, about 100 ms), queued by
//                     the generator, without holding the program up.
//                     fd:N: nothing sounds here; every tone call goes as a
//                     line of text to the open descriptor N (kit/sound/
//                     events.h), for a browser page to play (zolan serve).
//   ZOLAN_TONE_LOG    PATH: one line per tone call is appended,
//                     "<program> sound <hz>", "<program> nosound",
//                     "<program> delay <ms>" (nominal values).
//   ZOLAN_TIME_SCALE  F: every pause lasts F times its nominal length
//                     (0 makes pauses instant; default 1).
//   COMSPEC           the command interpreter of the launcher's shell (its
//                     first 80 characters, as the DOS string held it); empty:
//                     the host's own interpreter.
//   SHELL             the host's own interpreter; empty: /bin/sh.
//   TERM              the terminal type (terminal database look-up).
//   XDG_RUNTIME_DIR, PULSE_SERVER, ALSA_CONFIG_PATH, XDG_CONFIG_HOME, HOME
//                     where a sound device may be reached (kit/sound): the
//                     sound library is not loaded when none can be.
//   LC_ALL, LC_CTYPE, LANG
//                     the locale, whose character set the terminal is taken
//                     to show (kit/core/charset.h): the first one set; a name
//                     without its codeset ("es_ES") is asked of the C
//                     library's locale database (LOCPATH, /usr/lib/locale).
//   TERMINFO, TERMINFO_DIRS, HOME
//                     where the terminal database is looked for, as the
//                     terminal library looks (kit/core/terminfo.h).
//   ZOLAN_WORKSHOP    the workshop folder, where the suite keeps a user's
//                     files (kit/core/workshop.h); unset: "zolan" in the XDG data
//                     home, XDG_DATA_HOME (when absolute), else
//                     HOME/.local/share.
//   ZOLAN_CONFINE     DIR: every file name a program opens, creates, erases or
//                     makes current must stay inside DIR, which is then
//                     c:\equipos, the whole disk the run sees; a name that
//                     would leave it is refused with the DOS error code (a
//                     browser user is not the machine's user).
//   ZOLAN_SHELL       off: the launcher's command interpreter cannot be
//                     started (it reports it as it reports a missing one).
//
// Internal, set by the suite for its own children:
//   ZOLAN_SCREEN_FD   descriptor of the run's shared screen segment.
#pragma once

#include <string>
#include <string_view>

namespace kit {

struct Settings {
  enum class Sound { kAuto, kOff, kWav, kFd } sound = Sound::kAuto;
  std::string wav_path;
  std::string tone_log;
  double time_scale = 1.0;
  int tone_fd = -1;  // Sound::kFd
  std::string confine_dir;
  bool shell_allowed = true;
};

// Reads the settings from the process environment.
Settings ReadSettings();

// The launcher's COMSPEC, looked up through `get_env` so that a program run
// on a test console sees the console's environment; empty: none is set.
std::string ReadComspec(std::string (*get_env)(std::string_view name));

// The host's own command interpreter: $SHELL, else /bin/sh.
std::string ReadHostShell();

// Where the terminal's description is looked for, and the variables that
// say a multiplexer (tmux, GNU screen) or xterm itself is the terminal.
struct TerminalDatabase {
  std::string term, terminfo, terminfo_dirs, home;
  std::string tmux, sty, xterm_version;
};
TerminalDatabase ReadTerminalDatabase();

// The locale settings, empty when unset.
struct LocaleSettings {
  std::string lc_all, lc_ctype, lang;
};
LocaleSettings ReadLocaleSettings();

// Where the sound library's default device may lead; empty when unset.
struct SoundRoutes {
  std::string runtime_dir, pulse_server, alsa_config_path, config_home, home;
};
SoundRoutes ReadSoundRoutes();

// Parses one value each, for tests: unknown or malformed values give defaults.
Settings ParseSettings(const char* sound, const char* tone_log, const char* time_scale);
// The same for the settings a browser session gives its programs.
void ParseSessionSettings(Settings& s, const char* confine, const char* shell);

// What places the workshop folder; empty when unset.
struct WorkshopSettings {
  std::string workshop;   // ZOLAN_WORKSHOP
  std::string data_home;  // XDG_DATA_HOME
  std::string home;       // HOME
};
WorkshopSettings ReadWorkshopSettings();

// The variable that names the run's shared screen segment to a child
// (internal), and the descriptor it names: -1 when unset or no descriptor
// number.
inline constexpr char kScreenFdVariable[] = "ZOLAN_SCREEN_FD";
int ReadInheritedScreenFd();

}  // namespace kit
