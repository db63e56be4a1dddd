// The launcher as a user meets it in a real terminal: the built programs,
// copied into a program folder of their own that is also their workshop.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "kit/testing/pty.h"
#include "kit/testing/workshop.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::testing;
using namespace std::chrono_literals;

TEST(VoxmarTerminal, OpeningScreenMenuChildVersionScreenAndEnd) {
  Workshop dir;
  // Copies, not links: a program finds the others in the folder of its own
  // file, and any program of the suite will do as the family menu.
  fs::copy_file(SuiteProgram("voxmar"), dir.path() / "voxmar");
  fs::copy_file(SuiteProgram("screen"), dir.path() / "screen");
  fs::copy_file(SuiteProgram("system"), dir.path() / "q-415");

  // Real pauses, so the one-second loading notice can be seen.
  PtySession s((dir.path() / "voxmar").string(), dir.path().string(), {"ZOLAN_TIME_SCALE=1"});
  ASSERT_TRUE(s.WaitFor("Presione una tecla para continuar . . .")) << s.ScreenText();
  EXPECT_TRUE(dir.Has(marker::kSuite));
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(" MAIN MENU ")) << s.ScreenText();
  s.Settle();
  EXPECT_EQ(s.Line(11).rfind("▓▓▓▓║  KARVON SRL Series         ║░", 0), 0u) << s.ScreenText();
  EXPECT_EQ(s.AttrAt(6, 11), 0x70);
  EXPECT_EQ(s.AttrAt(15, 14), 0x0F);  // the Q of Q-415

  s.Send("q");
  ASSERT_TRUE(s.WaitFor("CARGANDO ! Espere un momento . . .")) << s.ScreenText();
  ASSERT_TRUE(s.WaitFor("Información del Sistema")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("VOXMAR - Versión 1.01")) << s.ScreenText();
  s.Settle();
  EXPECT_EQ(s.Line(1),
            "  VOXMAR - Versión 1.01           <<<<>>>>           (c) Kivra Software 1996    ");
  EXPECT_EQ(s.AttrAt(1, 1), 0x70);
  EXPECT_NE(s.Line(3).find("ZOLAN . . . Two way radios"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.AttrAt(6, 11), 0x70);

  s.Send("f");
  ASSERT_TRUE(s.WaitFor("Está seguro (s/n)? ")) << s.ScreenText();
  s.Send("s");
  int status = s.WaitExit(5s);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(s.ScreenText().find("« VOXMAR v1.01 » estuvo activo durante :"), std::string::npos)
      << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("Gracias por usar Kivra Software !"), std::string::npos);
  EXPECT_FALSE(dir.Has(marker::kSuite));
}

}  // namespace
