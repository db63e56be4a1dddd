// Ctrl-Z or a SIGTSTP gives the terminal back as it was found and stops the
// whole run as one shell job; continued, the program takes its mode back
// and repaints the whole screen. A terminal smaller than the screen shows one
// notice until it is large enough again, while the program goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/testing/pty_session.h"
#include "kit/testing/workshop_fixture.h"

namespace kit::posix {
namespace {

using namespace kit::testing;
using namespace std::chrono_literals;

// The MT-318 menu up to its calculator's frequency prompt, "14" typed.
void ToTheFrequencyPrompt(PtySession& s) {
  for (auto [wait_for, send] :
       {std::pair{"Presione <SPACE> para continuar", " "}, std::pair{"MENU  PRINCIPAL", "\r"},
        std::pair{"Modo Operación", "\r"}, std::pair{"Frecuencia de Operación", "14"}}) {
    ASSERT_TRUE(s.WaitFor(wait_for)) << wait_for << "\n" << s.ScreenText();
    s.Send(send);
  }
  ASSERT_TRUE(s.WaitFor("> 14")) << s.ScreenText();
  s.Settle();
}

bool Stopped(pid_t pid) {
  for (auto until = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(10ms))
    if (ProcessState(pid) == 'T') return true;
  return false;
}

enum class Stop { kCtrlZTyped, kSigtstpToTheCalculator, kSigtstpToItsMenu };

TEST(Suspend, StopsTheWholeRunWithTheTerminalGivenBackAndContinuesWhole) {
  for (Stop stop : {Stop::kCtrlZTyped, Stop::kSigtstpToTheCalculator, Stop::kSigtstpToItsMenu}) {
    SCOPED_TRACE(static_cast<int>(stop));
    Workshop run;
    PtySession s(std::vector<std::string>{JOB_SHELL, run.Program("mt-318")}, run.path().string());
    ToTheFrequencyPrompt(s);
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = s.ScreenText();
    const pid_t menu = ChildProcesses(s.pid()).at(0);
    const pid_t calculator = ChildProcesses(menu).at(0);

    if (stop == Stop::kCtrlZTyped)
      s.Send(
          "\x1a"
          "5");  // a key typed right after it is the calculator's, not the shell's
    else
      ::kill(stop == Stop::kSigtstpToItsMenu ? menu : calculator, SIGTSTP);
    ASSERT_TRUE(s.WaitFor("[detenido]")) << s.ScreenText();
    EXPECT_TRUE(Stopped(menu));
    EXPECT_TRUE(Stopped(calculator));
    EXPECT_EQ(s.TerminalChanges(), "");

    s.Send("fg\r");
    if (stop != Stop::kCtrlZTyped) {
      ASSERT_TRUE(s.WaitFor("Frecuencia de Operación")) << s.ScreenText();
      s.Send("5");
    }
    ASSERT_TRUE(s.WaitFor("> 145")) << s.ScreenText();
    s.Settle();
    std::string expected = before;
    expected.replace(expected.find("> 14 "), 5, "> 145");
    EXPECT_EQ(s.ScreenText(), expected);
    s.Send("005\r");  // read one key at a time again, ENTER as typed
    EXPECT_TRUE(s.WaitFor("Frec.de TX = 145.005 Mhz")) << s.ScreenText();
  }
}

// The screen a terminal of cols x rows shows while it is too small.
std::string NoticeScreen(int cols, int rows,
                         const std::string& notice = "Agrande la terminal a 80x25") {
  std::string screen;
  for (int y = 1; y <= rows; ++y) {
    std::string line(static_cast<size_t>(cols), ' ');
    if (y == (rows + 1) / 2)
      line.replace(static_cast<size_t>((cols - static_cast<int>(notice.size())) / 2), notice.size(),
                   notice);
    screen += line + "\n";
  }
  return screen;
}

TEST(SmallTerminal, OneCentredNoticeAndTheScreenBackWholeOnceLargeEnough) {
  Workshop run;
  PtySession s(run.Program("mt-318"), run.path().string());
  ASSERT_TRUE(s.WaitFor("Presione <SPACE> para continuar")) << s.ScreenText();
  s.Send(" ");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();

  // A program started on the shrunk terminal shows the notice as well.
  s.Resize(60, 25);
  s.Settle();
  EXPECT_EQ(s.ScreenText(), NoticeScreen(60, 25));
  s.Send("\r");
  s.Settle();
  ASSERT_FALSE(ChildProcesses(s.pid()).empty());
  EXPECT_EQ(s.ScreenText(), NoticeScreen(60, 25));
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitFor("Modo Operación")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("Frecuencia de Operación")) << s.ScreenText();
  s.Settle();
  const std::string prompt = s.ScreenText();

  // Smaller in either direction, and back: the picture as it was. Too
  // narrow for the notice, a shorter one that still names the size.
  struct Small {
    int cols, rows;
    std::string notice;
  } smalls[] = {{79, 25, "Agrande la terminal a 80x25"},
                {80, 24, "Agrande la terminal a 80x25"},
                {30, 10, "Agrande la terminal a 80x25"},
                {26, 10, "Agrande a 80x25"},
                {14, 6, "80x25"},
                {4, 3, ""}};
  for (const Small& small : smalls) {
    const int cols = small.cols, rows = small.rows;
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    s.Resize(cols, rows);
    s.Settle();
    EXPECT_EQ(s.ScreenText(), NoticeScreen(cols, rows, small.notice));
    s.Resize(80, 25);
    s.Settle();
    EXPECT_EQ(s.ScreenText(), prompt);
  }

  // Keys typed on a small terminal are read; what they draw shows later.
  s.Resize(40, 12);
  s.Send("145005\r");
  s.Settle();
  EXPECT_EQ(s.ScreenText(), NoticeScreen(40, 12));
  s.Resize(100, 30);
  ASSERT_TRUE(s.WaitFor("Frec.de TX = 145.005 Mhz")) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("Agrande"), std::string::npos) << s.ScreenText();
}

}  // namespace
}  // namespace kit::posix
