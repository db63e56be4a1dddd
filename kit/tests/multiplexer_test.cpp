// The screens inside the terminal multiplexers users run them in: tmux and
// GNU screen, with the TERM users give the program there (xterm-256color
// passed through from outside, or the multiplexer's own). The multiplexer
// runs in a pseudo-terminal and draws its window there; that picture must
// be the one the program draws on a terminal of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/testing/pty_session.h"
#include "kit/testing/walk.h"
#include "kit/testing/workshop_fixture.h"

namespace kit {
namespace {

using namespace kit::testing;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

bool Installed(const char* program) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  return false;
}

enum class Mux { kTmux, kScreen };

// The character a VT100 shows for a byte of its line-drawing set, in UTF-8.
std::string DecGraphic(char c) {
  static const char* const kSet[] = {"◆", "▒", "␉", "␌", "␍", "␊", "°", "±", "␤", "␋", "┘",
                                     "┐", "┌", "└", "┼", "⎺", "⎻", "─", "⎼", "⎽", "├", "┤",
                                     "┴", "┬", "│", "≤", "≥", "π", "≠", "£", "·"};
  return c >= '`' && c <= '~' ? kSet[c - '`'] : std::string(1, c);
}

// Text with colour sequences left out and the shifts into and out of the
// line-drawing set (SO, SI) applied; each line without its trailing blanks.
std::string WithoutSequences(std::string_view raw) {
  std::string out, line;
  bool drawing = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      for (i += 2; i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7E); ++i) {
      }
    } else if (c == '\x0e' || c == '\x0f') {
      drawing = c == '\x0e';
    } else if (c == '\n') {
      out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
      line.clear();
    } else {
      line += drawing ? DecGraphic(c) : std::string(1, c);
    }
  }
  return out;
}

// A multiplexer of its own (its own socket folder and configuration) running
// `command` in its only window, in a pseudo-terminal of 80x25.
class Multiplexer {
 public:
  Multiplexer(Mux mux, const fs::path& dir, const std::string& command) : mux_(mux), dir_(dir) {
    fs::create_directories(dir_ / "sockets");
    fs::permissions(dir_ / "sockets", fs::perms::owner_all);
    std::vector<std::string> argv;
    if (mux == Mux::kTmux) {
      std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
      argv = {"/usr/bin/tmux", "-S",   Socket(), "-f", (dir_ / "tmux.conf").string(),
              "new-session",   command};
    } else {
      std::ofstream(dir_ / "screenrc") << "startup_message off\nhardstatus ignore\n";
      argv = {"/usr/bin/screen", "-U", "-c",   (dir_ / "screenrc").string(), "-S", "prueba",
              "/bin/sh",         "-c", command};
    }
    session_ = std::make_unique<PtySession>(argv, dir_.string(),
                                            std::vector<std::string>{"SCREENDIR=" + Socket()});
  }
  ~Multiplexer() {
    // Whatever still runs in it goes with the session.
    const std::string quit =
        mux_ == Mux::kTmux
            ? "/usr/bin/tmux -S " + Socket() + " kill-server 2>/dev/null"
            : "SCREENDIR=" + Socket() + " /usr/bin/screen -S prueba -X quit >/dev/null 2>&1";
    if (std::system(quit.c_str()) == -1) ADD_FAILURE() << "could not end the multiplexer";
  }
  PtySession& session() { return *session_; }

  // tmux's own capture of the window (capture-pane), as text: its
  // line-drawing cells as the characters a VT100 draws for them.
  std::string Captured() const {
    std::string raw;
    if (FILE* pipe =
            ::popen(("/usr/bin/tmux -S " + Socket() + " capture-pane -p -e").c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) raw.append(buf, n);
      ::pclose(pipe);
    }
    return WithoutSequences(raw);
  }

 private:
  std::string Socket() const {
    return (dir_ / "sockets" / (mux_ == Mux::kTmux ? "tmux" : "")).string();
  }
  Mux mux_;
  fs::path dir_;
  std::unique_ptr<PtySession> session_;
};

struct Setting {
  const char* term;  // the program's, inside the multiplexer
  const char* lang;
};

// The opening screen, then the main menu after a key: every cell as the
// program draws it on a terminal of its own with the same TERM and locale,
// both as the multiplexer draws its window and, for tmux, as it captures it.
TEST(Multiplexers, TheScreensAreWholeInsideTmuxAndGnuScreen) {
  if (!Installed("tmux") || !Installed("screen")) GTEST_SKIP() << "tmux and screen (setup.sh)";
  const Setting settings[] = {
      {"xterm-256color", "C.UTF-8"}, {"screen", "C.UTF-8"}, {"tmux-256color", "C.UTF-8"},
      {"xterm-256color", "C"},       {"screen", "C"},       {"tmux-256color", "C"},
  };
  for (Mux mux : {Mux::kTmux, Mux::kScreen}) {
    for (const Setting& setting : settings) {
      SCOPED_TRACE(std::string(mux == Mux::kTmux ? "tmux" : "screen") + " TERM=" + setting.term +
                   " LANG=" + setting.lang);
      const std::string env = std::string("TERM=") + setting.term + " LANG=" + setting.lang;
      Workshop alone, inside;
      std::vector<std::string> own_screens;
      {
        PtySession s(SuiteProgram("voxmar"), alone.path().string(),
                     {std::string("TERM=") + setting.term, std::string("LANG=") + setting.lang});
        ASSERT_TRUE(s.WaitFor("Presione una tecla para continuar")) << s.ScreenText();
        s.Settle();
        own_screens.push_back(s.ScreenText());
        s.Send("x");
        ASSERT_TRUE(s.WaitFor(" MAIN MENU ")) << s.ScreenText();
        s.Settle();
        own_screens.push_back(s.ScreenText());
      }
      Multiplexer m(mux, inside.path() / "mux",
                    "exec env " + env + " ZOLAN_WORKSHOP=" + inside.path().string() + " " +
                        SuiteProgram("voxmar"));
      PtySession& s = m.session();
      ASSERT_TRUE(s.WaitFor("Presione una tecla para continuar", 10s)) << s.ScreenText();
      s.Settle(300ms);
      EXPECT_EQ(s.ScreenText(), own_screens[0]);
      if (mux == Mux::kTmux) {
        EXPECT_EQ(m.Captured(), WithoutSequences(own_screens[0]));
      }
      s.Send("x");
      ASSERT_TRUE(s.WaitFor(" MAIN MENU ")) << s.ScreenText();
      s.Settle(300ms);
      EXPECT_EQ(s.ScreenText(), own_screens[1]);
      if (mux == Mux::kTmux) {
        EXPECT_EQ(m.Captured(), WithoutSequences(own_screens[1]));
      }
      // Only the VT100's line drawing: none of the symbols its set has for
      // controls (a shade drawn with "h" shows as a row of "NL").
      for (const char* control : {"␉", "␌", "␍", "␊", "␤", "␋"})
        EXPECT_EQ(s.ScreenText().find(control), std::string::npos) << control;
    }
  }
}

}  // namespace
}  // namespace kit
