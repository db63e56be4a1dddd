// The launcher as a user meets it in a real terminal: the built programs,
// copied into a program folder of their own that is also their workshop.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "kit/core/text.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/walk.h"
#include "kit/testing/workshop_fixture.h"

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

// Every byte the run sent, with the offset of the first one above 127.
std::string FirstHighByte(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i)
    if (static_cast<unsigned char>(out[i]) > 127)
      return "byte " + std::to_string(static_cast<unsigned char>(out[i])) + " at " +
             std::to_string(i) + " of " + std::to_string(out.size());
  return "";
}

// A terminal of an ASCII locale (a fresh user, su -, a serial console) gets
// no byte above 127: frames, shades and the bar in the terminal's
// alternate character set, letters without their accents.
TEST(VoxmarTerminal, AnAsciiLocaleGetsTheAlternateCharacterSetAndNothingAbove127) {
  Workshop dir;
  PtySession s(SuiteProgram("voxmar"), dir.path().string(), {"LANG=C", "TERM=xterm"});
  ASSERT_TRUE(s.WaitFor("Presione una tecla para continuar")) << s.ScreenText();
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(" MAIN MENU ")) << s.ScreenText();
  s.Settle();
  // The emulator draws what the alternate set's letters stand for.
  EXPECT_EQ(s.Line(10).substr(0, 4 * 3 + 3 * 30), "▒▒▒▒┌" + kit::Repeat("─", 28) + "┐")
      << s.ScreenText();
  EXPECT_EQ(s.Line(11).rfind("▒▒▒▒│  KARVON SRL Series         │▒", 0), 0u) << s.ScreenText();
  EXPECT_EQ(s.Line(13).rfind("▒▒▒▒│  Mobil  MT-318             │▒", 0), 0u) << s.ScreenText();
  EXPECT_NE(s.Output().find("\x1b(0"), std::string::npos);
  // The colours are the screen's own.
  EXPECT_EQ(s.AttrAt(6, 11), 0x70);
  EXPECT_EQ(s.AttrAt(15, 14), 0x0F);
  s.Send("f");
  ASSERT_TRUE(s.WaitFor("(s/n)? ")) << s.ScreenText();
  s.Send("s");
  const int status = s.WaitExit(5s);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_NE(s.ScreenText().find("Gracias por usar Kivra Software !"), std::string::npos);
  EXPECT_EQ(FirstHighByte(s.Output()), "");
  EXPECT_EQ(s.TerminalChanges(), "");
}

// In a Latin-1 locale the accents and the eñe are single ISO-8859-1 bytes,
// and so are the keys typed: a data file named with an eñe keeps it.
TEST(VoxmarTerminal, ALatin1LocaleGetsItsOwnLettersAndTypesThem) {
  Workshop dir;
  PtySession s(SuiteProgram("voxmar"), dir.path().string(),
               {"LC_ALL=es_ES.ISO-8859-1", "TERM=xterm"});
  s.ReadAsLatin1();
  ASSERT_TRUE(s.WaitFor("Presione una tecla para continuar")) << s.ScreenText();
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(" MAIN MENU ")) << s.ScreenText();
  s.Settle();
  EXPECT_EQ(s.Line(13).rfind("▒▒▒▒│  Móbil  MT-318             │▒", 0), 0u) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("Portátil (Handy)"), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.Output().find("M\xF3"
                            "bil"),
            std::string::npos);
  EXPECT_EQ(s.Output().find("\xC3"), std::string::npos) << "no UTF-8";
  ASSERT_TRUE(Walk(s, {{" MAIN MENU ", "k"}}));
  ASSERT_TRUE(Walk(s, KarvonOneChannelToFile("a\xF1o1")));  // "año1" as Latin-1 types it
  ASSERT_TRUE(s.WaitFor("----> OK !")) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("Creando File \" año1 \""), std::string::npos) << s.ScreenText();
  EXPECT_EQ(dir.FileSize("año1"), 256) << "the name on disk in UTF-8";
}

// The Linux console outside UTF-8 shows the PC's own characters in its own
// mode, switched on around each frame and off again after it.
TEST(VoxmarTerminal, TheLinuxConsoleGetsThePcCharacterSet) {
  Workshop dir;
  PtySession s(SuiteProgram("voxmar"), dir.path().string(), {"LANG=C", "TERM=linux"});
  ASSERT_TRUE(s.WaitFor("Presione una tecla para continuar")) << s.ScreenText();
  s.Send("x");
  for (auto until = std::chrono::steady_clock::now() + 5s;
       s.Output().find(" MAIN MENU ") == std::string::npos &&
       std::chrono::steady_clock::now() < until;)
    s.Settle(20ms);
  s.Settle();
  // Every byte above 127 goes in the console's own mode.
  const std::string& out = s.Output();
  bool pc_mode = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 5, "\x1b[11m") == 0) pc_mode = true;
    if (out.compare(i, 5, "\x1b[10m") == 0) pc_mode = false;
    if (static_cast<unsigned char>(out[i]) > 127) {
      ASSERT_TRUE(pc_mode) << "byte " << i;
    }
  }
  EXPECT_FALSE(pc_mode) << "left in it";
  // The menu's corner, its frame and the dark shade, as the PC's bytes.
  for (const char* pc : {"\xC9", "\xCD", "\xBA", "\xB2"})
    EXPECT_NE(out.find(pc), std::string::npos) << testing::PrintToString(std::string(pc));
  EXPECT_EQ(out.find("\xE2\x95"), std::string::npos) << "no UTF-8";
}

}  // namespace
