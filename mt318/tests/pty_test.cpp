// The family's road through a real terminal: the built programs start one
// another from the current directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "kit/testing/pty_session.h"
#include "kit/testing/workshop_fixture.h"

namespace mt318 {
namespace {

using namespace kit::testing;
using namespace std::chrono_literals;

// Follows the whole route with real processes, waiting for a text of each screen before sending
// the keys meant for it. Without those waits a key could reach the program that is just ending
// instead of the next one.
TEST(Mt318EndToEnd, MenuPresentationCalculatorAndGoodbyeInATerminal) {
  Workshop dir;
  // The menu starts its children from the current directory, so they must be linked there, not
  // only the menu.
  dir.LinkPrograms({"mt-318", "mtpres", "calculo", "diodos"});

  PtySession s((dir.path() / "mt-318").string(), dir.path().string());
  ASSERT_TRUE(s.WaitFor("Presione <SPACE> para continuar")) << s.ScreenText();
  EXPECT_TRUE(dir.Has(marker::kMt318));
  s.Send("\r");  // only SPACE ends the presentation
  s.Send(" ");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();
  EXPECT_EQ(s.AttrAt(26, 13), 0x70);
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("Modo Operación")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("Frecuencia de Operación")) << s.ScreenText();
  s.Send("145005\r");
  ASSERT_TRUE(s.WaitFor("Desea ver la plaqueta")) << s.ScreenText();
  // Both top diodes are 0, because a counter of 362 for 145.005 MHz has its bit 8 set.
  EXPECT_EQ(s.Line(7).substr(0, 35), "          Nt8=0               Nr8=0");
  EXPECT_NE(s.Line(12).find("Frec.de TX = 145.005 Mhz"), std::string::npos) << s.ScreenText();
  // The line starts at column 45 and its label takes 13 cells, so column 58 is the first digit of
  // the frequency.
  EXPECT_EQ(s.AttrAt(58, 12), 0x0F);
  s.Send("s");
  ASSERT_TRUE(s.WaitFor("PLAQUETA DE PROGRAMACION")) << s.ScreenText();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor("Desea calcular otra frecuencia")) << s.ScreenText();
  s.Send("n");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();
  // The escape sequence is the Up arrow, which wraps the bar from the first item to the last.
  s.Send("\x1b[A\r");
  ASSERT_TRUE(s.WaitFor("Gracias por usar Kivra Software !")) << s.ScreenText();
  int status = s.WaitExit();
  // WaitExit gives a raw wait status, whose exit code is meaningful only after a normal end.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(s.Line(1).find("« MT-318 » Versión 1.5"), std::string::npos);
  EXPECT_FALSE(dir.Has(marker::kMt318));
}

}  // namespace
}  // namespace mt318
