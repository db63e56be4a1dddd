// The family end to end: lx-27 with its children, headless and in a real
// pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/core/text.h"
#include "kit/testing/lines.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/workshop_fixture.h"
#include "lx27/calculator_screen.h"
#include "lx27/choices.h"
#include "lx27/kivra.h"
#include "lx27/menu.h"

namespace lx27 {
namespace {

namespace fs = std::filesystem;
using namespace kit::testing;
using namespace std::chrono_literals;

void RegisterFamily(HeadlessConsole& con) {
  con.Register("kivra.exe", lx27::KivraProgram);
  con.Register("menu.exe", lx27::Lx27MenuProgram);
  con.Register("main.exe", MainProgram);
}

TEST(Lx27Flow, CreditsCalculatorHelpAndLeave) {
  Workshop dir;
  HeadlessConsole con;
  RegisterFamily(con);
  con.Enter().Type(" ");                   // kivra ends on SPACE only
  con.Type("x").Extended(kit::scan::kF1);  // other keys are ignored after menu.exe
  con.Type("S").Enter().Type("s").Type("150000").Enter().Enter().Esc();
  con.Type("<");  // F2 told by its second code
  con.Enter().Extended(kit::scan::kPgDn).Esc().Esc();
  con.Extended(kit::scan::kF10);
  EXPECT_EQ(con.Run("lx-27", Lx27Program), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"kivra.exe", "menu.exe", "main.exe", "menu.exe",
                                                    "menu.exe"}));
  EXPECT_EQ(con.exit_codes["main"], 0);
  EXPECT_EQ(job.n_tx, 999) << "the calculator found the marker and reached its result";
  EXPECT_FALSE(fs::exists(marker::kLx27));
  EXPECT_EQ(con.Line(1), Pad(kThanksLine)) << con.Snapshot();
  for (int y = 2; y <= 25; ++y) EXPECT_EQ(con.Line(y), std::string(80, ' ')) << y;
  EXPECT_EQ(con.Cursor(), std::make_pair(1, 15));
  EXPECT_EQ(Count(con.Tones(), {ToneEvent::kDelay, 15}), 24);  // the wipe's steps
}

TEST(Lx27Flow, OpeningScreenAndMarker) {
  Workshop dir;
  HeadlessConsole con;
  // Nothing registered: kivra and menu.exe fail to start, unreported, and
  // lx-27 waits for its function key at once.
  EXPECT_THROW(con.Run("lx-27", Lx27Program), ScriptExhausted);
  EXPECT_TRUE(fs::exists(marker::kLx27));
  const std::string snap = con.Snapshot();
  const std::string rule = kit::Repeat("─", 75);
  EXPECT_EQ(con.Line(1), " ┌" + rule + "┐  ") << snap;
  EXPECT_EQ(con.Line(2),
            "▓│      \" LX - 27 \"  Versión 1.2            ZOLAN .....two way radios        │░▓")
      << snap;
  EXPECT_EQ(con.Line(3), "▓└" + rule + "┘░▓") << snap;
  EXPECT_EQ(con.Text(1, 4, 3), "▓▓░") << snap;
  EXPECT_EQ(con.AttrAt(10, 2), 0x0F);
  EXPECT_EQ(con.AttrAt(79, 2), 0x07);
  EXPECT_EQ(con.AttrAt(1, 1), 0x0F);
  for (int y = 5; y <= 24; ++y) EXPECT_EQ(con.Line(y), kit::Repeat("▓", 80)) << y;
  EXPECT_EQ(con.Line(25), std::string(80, ' '));
  // The sweep: 1500 Hz down to 500 Hz, then silence, before anything else.
  const auto& t = con.Tones();
  ASSERT_GE(t.size(), 1002u);
  EXPECT_EQ(t[0], (ToneEvent{ToneEvent::kDelay, 500})) << "the marker's pause comes first";
  EXPECT_EQ(t[1], (ToneEvent{ToneEvent::kSound, 1500}));
  EXPECT_EQ(t[1001], (ToneEvent{ToneEvent::kSound, 500}));
  EXPECT_EQ(t[1002].kind, ToneEvent::kNoSound);
}

TEST(Lx27Flow, AfterTheCalculatorTheMenuRedrawsAndRunsMenuExeAgain) {
  Workshop dir;
  HeadlessConsole con;
  RegisterFamily(con);
  con.Type(" ").Type(";").Esc();  // F1 as ';', ESC at the mode prompt
  EXPECT_THROW(con.Run("lx-27", Lx27Program), ScriptExhausted);
  EXPECT_EQ(con.Starts(),
            (std::vector<std::string>{"kivra.exe", "menu.exe", "main.exe", "menu.exe"}));
  const std::string snap = con.Snapshot();
  EXPECT_EQ(con.Text(16, 11, 34), "F1  Cálculo de Cristales y Divisor") << snap;
  // menu.exe's frame is bright all round, on the lines of the choices too.
  for (int y : {10, 11, 12, 13}) EXPECT_EQ(con.AttrAt(14, y), 0x0F) << y << "\n" << snap;
  EXPECT_EQ(con.AttrAt(51, 15), 0x0F) << snap;
  EXPECT_EQ(con.AttrAt(20, 11), 0x07) << snap;
  EXPECT_EQ(con.Text(10, 8, 10), std::string("▓▓▓▓▓▓▓▓▓▓")) << "the calculator's boxes are gone\n"
                                                            << snap;
  EXPECT_EQ(con.Text(1, 24, 12), "  F1 F2 F10 ") << snap;
}

// The built programs in a pseudo-terminal, children found in the working
// directory as the suite runs them.
TEST(Lx27Terminal, OneChannelAndTheHelpThenLeave) {
  ASSERT_NE(std::getenv("ZOLAN_SUITE_DIR"), nullptr);
  Workshop dir;
  dir.LinkPrograms({"lx-27", "kivra", "menu", "main"});
  PtySession s((dir.path() / "lx-27").string(), dir.path().string());
  ASSERT_TRUE(s.WaitFor("Presione <SPACE> para continuar")) << s.ScreenText();
  s.Send(" ");
  ASSERT_TRUE(s.WaitFor("Cálculo de Cristales y Divisor")) << s.ScreenText();
  s.Send("\x1bOP");  // F1
  ASSERT_TRUE(s.WaitFor("Simplex(S) o Duplex(D)")) << s.ScreenText();
  s.Send("S");
  s.Settle();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("correctos (s/n)?")) << s.ScreenText();
  s.Send("s");
  ASSERT_TRUE(s.WaitFor("Frec.de operación")) << s.ScreenText();
  s.Send("150000\r");
  ASSERT_TRUE(s.WaitFor("CRISTALES de:")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("Ntx = 999")) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("Pata 16 :      1      1"), std::string::npos) << s.ScreenText();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor("F2  Ayuda")) << s.ScreenText();
  s.Send("\x1bOQ");  // F2
  ASSERT_TRUE(s.WaitFor("Sobre :")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("Programación :")) << s.ScreenText();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor("Sobre :")) << s.ScreenText();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor("F10 Salir")) << s.ScreenText();
  s.Send("\x1b[21~");  // F10
  ASSERT_TRUE(s.WaitFor("Gracias por usar KIVRA Software !")) << s.ScreenText();
  int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(s.Line(1), Pad(kThanksLine));
  EXPECT_FALSE(dir.Has(marker::kLx27));
}

}  // namespace
}  // namespace lx27
