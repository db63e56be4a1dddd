// The real terminal path: programs run in a pseudo-terminal, their screen
// read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "kit/core/charset.h"
#include "kit/core/text.h"
#include "kit/testing/lines.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/walk.h"
#include "kit/testing/workshop_fixture.h"

namespace kit {
namespace {

using namespace kit::testing;

using namespace std::chrono_literals;

std::string Probe(const char* mode) {
  return std::string(PROBE_DIR) + "/" + mode;
}

TEST(Terminal, ChildDrawsOverTheParentsScreenAndTheParentSeesWhatItLeft) {
  PtySession s(Probe("parent"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("de vuelta")) << s.ScreenText();
  EXPECT_EQ(s.Line(1), Pad("PADRE ░▒▓ ñ"));
  EXPECT_EQ(s.AttrAt(1, 1), 0x1E);   // yellow on blue
  EXPECT_EQ(s.AttrAt(20, 1), 0x07);  // cleared in light grey on black, not default colours
  // The child found the parent's normal attribute under the cursor and
  // left its cursor at 40,20, which the parent then moved from.
  EXPECT_EQ(s.Line(2), Pad("HIJO 7"));
  EXPECT_EQ(s.Line(3), Pad("de vuelta: 12"));
  s.Send("x");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
  // Each program drew only its own changes: nothing drawn twice.
  EXPECT_EQ(s.Output().find("PADRE", s.Output().find("PADRE") + 1), std::string::npos);
}

TEST(Terminal, KeysDecodeFromTheTerminalsSequences) {
  PtySession s(Probe("keys-off"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("listo"));
  struct Case {
    const char* bytes;
    const char* shown;
  } cases[] = {{"\x1b[B", "tecla 80"}, {"\x1bOP", "tecla 59"}, {"\x1b[21~", "tecla 68"},
               {"\x7f", "tecla 8"},    {"\r", "tecla 13"},     {"ñ", "tecla 164"},
               {"\x03", "tecla 3"},    {"\x1b", "tecla 27"}};
  for (const Case& c : cases) {
    s.Send(c.bytes);
    EXPECT_TRUE(s.WaitFor(Pad(c.shown), 2s)) << c.bytes << "\n" << s.ScreenText();
  }
  s.Send("q");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

// A character the PC's set has not is refused with the terminal's bell, and
// the next key is read as ever; one it has is read without a bell.
TEST(Terminal, ACharacterWithoutAPcGlyphIsRefusedWithTheBell) {
  PtySession s(Probe("keys-off"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("listo"));
  s.Settle();
  s.ClearOutput();
  s.Send("€");
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(Pad("tecla 120"))) << s.ScreenText();
  EXPECT_EQ(s.Output().find('\a'), 0u) << ::testing::PrintToString(s.Output());
  s.ClearOutput();
  s.Send("ñ");
  ASSERT_TRUE(s.WaitFor(Pad("tecla 164"))) << s.ScreenText();
  EXPECT_EQ(s.Output().find('\a'), std::string::npos);
  s.Send("q");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

TEST(Terminal, AnEscTypedTogetherWithTheKeyBeforeAStartIsNotLost) {
  PtySession s(Probe("relay"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("relevo"));
  s.Send("x\x1b");  // the Esc is read with the x, before the child starts
  EXPECT_TRUE(s.WaitFor(Pad("tecla 27"), 2s)) << s.ScreenText();
  s.Send("q\x1b");  // and here with the child's last key
  EXPECT_TRUE(s.WaitFor(Pad("padre 27"), 2s)) << s.ScreenText();
  s.Send("x");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

TEST(Terminal, CtrlCWithBreakCheckOnEndsWith255) {
  PtySession s(Probe("keys-on"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("listo"));
  s.Send("\x03");
  int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_NE(s.ScreenText().find("listo^C"), std::string::npos);
  // Terminal given back: attributes reset and the cursor shown.
  EXPECT_NE(s.Output().rfind("\x1b[0m"), std::string::npos);
}

TEST(Terminal, ABreakStillPendingWhenTheCheckGoesOffLeavesKeysWorking) {
  PtySession s(Probe("keys-late-off"), PROBE_DIR, {"ZOLAN_TIME_SCALE=1"});
  ASSERT_TRUE(s.WaitFor("espera"));
  s.Send("\x03");  // read during the pause, with the check on
  ASSERT_TRUE(s.WaitFor("listo"));
  s.Send("a");
  EXPECT_TRUE(s.WaitFor(Pad("tecla 97"), 2s)) << s.ScreenText();
  s.Send("q");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

TEST(Terminal, SigintFromOutsideFollowsTheBreakRule) {
  PtySession s(Probe("keys-on"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("listo"));
  ::kill(s.pid(), SIGINT);
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 255);
}

TEST(Terminal, SigtermAndSighupEndCleanly) {
  for (int sig : {SIGTERM, SIGHUP}) {
    PtySession s(Probe("keys-off"), PROBE_DIR);
    ASSERT_TRUE(s.WaitFor("listo"));
    ::kill(s.pid(), sig);
    int status = s.WaitExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_NE(s.Output().rfind("\x1b[0m"), std::string::npos);
  }
}

TEST(Terminal, ACrashingChildDoesNotTakeItsParentDown) {
  PtySession s(Probe("parent-of-crash"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("sigo vivo")) << s.ScreenText();
  // The parent repainted: what the dead child drew is still on the screen,
  // since it is in the shared video memory.
  EXPECT_NE(s.Line(1).find("antesme caigo"), std::string::npos) << s.ScreenText();
  s.Send("x");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

TEST(Terminal, BadNumberEndsThroughTheErrorScreen) {
  PtySession s(Probe("number"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("numero:"));
  s.Send("abc\r");
  ASSERT_TRUE(s.WaitFor("Presione < ENTER >")) << s.ScreenText();
  EXPECT_EQ(s.Line(2), Pad("E R R O R ! ,Formato numérico inválido . "));
  EXPECT_EQ(s.AttrAt(1, 2), 0x8F);
  EXPECT_EQ(s.Line(4), Pad("Código :106, Operación ABORTADA !"));
  s.Send("x");
  s.Send("\r");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
  EXPECT_EQ(s.Cursor(), (std::pair{1, 10}));
}

TEST(Terminal, ToneLogRecordsEveryCallWithItsNominalValue) {
  std::string log =
      std::filesystem::temp_directory_path() / ("zolan-tones-" + std::to_string(::getpid()));
  std::filesystem::remove(log);
  PtySession s(Probe("number"), PROBE_DIR, {"ZOLAN_TONE_LOG=" + log});
  ASSERT_TRUE(s.WaitFor("numero:"));
  s.Send("x\r");
  ASSERT_TRUE(s.WaitFor("Presione"));
  s.Send("\r");
  s.WaitExit();
  EXPECT_EQ(ReadFile(log), "number sound 60\nnumber delay 1500\nnumber nosound\n");
  std::filesystem::remove(log);
}

TEST(Terminal, TooSmallATerminalIsRefusedUntouched) {
  PtySession s(Probe("keys-on"), PROBE_DIR, {}, 79, 25);
  int status = s.WaitExit();
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(s.Output().find("80 columnas y 25 l"), std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b["), std::string::npos);  // no escape sequence sent
}

// A Latin-1 terminal under LANG=C sends an eñe as the byte 0xF1, which is no
// UTF-8: it is kept, and a data file named with it keeps it on disk.
TEST(Terminal, AnEneTypedOnALatin1TerminalUnderAnAsciiLocaleIsKept) {
  Workshop dir;
  PtySession s(SuiteProgram("karvon"), dir.path().string(), {"LANG=C", "TERM=xterm"});
  std::vector<Step> steps = KarvonOneChannelToFile("a\xF1o1");
  for (Step& step : steps) step.wait_for = EncodeText(step.wait_for, Charset::kAscii);  // "mín."
  ASSERT_TRUE(Walk(s, steps));
  ASSERT_TRUE(s.WaitFor("----> OK !")) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("Creando File \" ano1 \""), std::string::npos) << s.ScreenText();
  EXPECT_EQ(dir.FileSize("año1"), 256) << "the name on disk in UTF-8";
}

// A terminal that cannot place the cursor gets one line saying what is
// needed, not a picture that scrolls away.
TEST(Terminal, AnUnusableTerminalTypeIsRefusedInOneLine) {
  struct Case {
    const char* term;
    const char* says;
  } cases[] = {
      {"TERM=dumb", "la terminal \"dumb\" no puede ubicar el cursor"},
      {"TERM=", "TERM no está definida"},
      {"TERM=no-such-terminal", "la terminal \"no-such-terminal\" no figura"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtySession s(Probe("keys-on"), PROBE_DIR, {c.term});
    const int status = s.WaitExit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string& out = s.Output();
    EXPECT_EQ(out.find("keys-on: "), 0u) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find("se necesita una terminal de pantalla completa"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    EXPECT_EQ(out.find("\x1b"), std::string::npos);  // no escape sequence sent
  }
}

TEST(Terminal, ShellGetsNormalModeAndTheScreenIsRepaintedAfter) {
  PtySession s(Probe("shell"), PROBE_DIR, {"PS1=$ "});
  ASSERT_TRUE(s.WaitFor("shell"));
  s.Send("echo hola-$((1+2))\n");
  ASSERT_TRUE(s.WaitFor("hola-3")) << s.ScreenText();  // echo on, lines cooked
  // Whatever the shell's programs left set (the alternate screen, a hidden
  // cursor) is undone before the repaint.
  s.ClearOutput();
  s.Send("printf '\\033[?25l\\033[?1049h'; exit\n");
  ASSERT_TRUE(s.WaitFor("vuelta del shell")) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("hola-3"), std::string::npos);
  const std::string& out = s.Output();
  size_t left = out.rfind("\x1b[?1049l"), shown = out.rfind("\x1b[?25h"),
         hidden = out.rfind("\x1b[?25l");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(shown, std::string::npos);
  EXPECT_GT(shown, hidden);
  s.Send("x");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

TEST(Terminal, AShellKilledWhileItHeldTheTerminalLeavesTheProgramRunning) {
  PtySession s(Probe("shell"), PROBE_DIR, {"PS1=$ "});
  ASSERT_TRUE(s.WaitFor("shell"));
  s.Send("kill -9 $$\n");  // an interactive shell had taken the terminal's foreground
  ASSERT_TRUE(s.WaitFor("vuelta del shell")) << s.ScreenText();
  s.Send("x");
  int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The first child of `parent`, once it has one (5 s at most); 0: none.
pid_t FirstChild(pid_t parent) {
  for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(1ms)) {
    const std::vector<pid_t> children = ChildProcesses(parent);
    if (!children.empty()) return children.front();
  }
  return 0;
}

// A shell killed while a job of its own holds the terminal: the terminal is
// the job's until it ends; only then does the program take it back.
TEST(Terminal, AShellKilledWhileItsJobHoldsTheTerminalLeavesItToTheJob) {
  PtySession s(Probe("shell"), PROBE_DIR, {"PS1=$ "});
  ASSERT_TRUE(s.WaitFor("shell"));
  s.Send("cat\n");
  // The probe says "shell" before it starts one, and a busy machine may
  // take a while to start it and its job.
  const pid_t shell = FirstChild(s.pid());
  ASSERT_GT(shell, 0) << s.ScreenText();
  const pid_t job = FirstChild(shell);
  ASSERT_GT(job, 0) << s.ScreenText();
  ::kill(shell, SIGKILL);
  for (auto until = std::chrono::steady_clock::now() + 5s;
       ProcessState(shell) != 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(ProcessState(shell), 0) << "the program has not seen its shell end";
  s.Send("hola\n");  // the job's, not a key for the program
  ASSERT_TRUE(s.WaitFor("hola")) << s.ScreenText();
  s.Settle();
  EXPECT_EQ(s.ScreenText().find("vuelta del shell"), std::string::npos) << s.ScreenText();
  const std::string screen = s.ScreenText();
  EXPECT_NE(screen.find("hola", screen.find("hola") + 1), std::string::npos)
      << "typed and echoed by the job: " << screen;
  ::kill(job, SIGTERM);
  ASSERT_TRUE(s.WaitFor("vuelta del shell")) << s.ScreenText();
  s.Send("x");
  const int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Terminal, ShellBarredBySettingReportsItCouldNotStart) {
  PtySession s(Probe("shell"), PROBE_DIR, {"ZOLAN_SHELL=off", "PS1=$ "});
  ASSERT_TRUE(s.WaitFor("vuelta del shell: 2")) << s.ScreenText();
  s.Send("x");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

TEST(Terminal, ResizeRepaintsTheWholeScreen) {
  PtySession s(Probe("keys-off"), PROBE_DIR);
  ASSERT_TRUE(s.WaitFor("listo"));
  s.Settle();
  s.ClearOutput();
  s.Resize(100, 30);
  ::kill(s.pid(), SIGWINCH);
  s.Settle(300ms);
  EXPECT_NE(s.Output().find("\x1b[2J"), std::string::npos);
  EXPECT_NE(s.Output().find("listo"), std::string::npos);
  s.Send("q");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

}  // namespace
}  // namespace kit
