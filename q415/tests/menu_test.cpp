/*
 * Drives the family menu with scripted keys and checks the screen, the tones, the programs started
 * and the marker file. In the headless tests a script that runs out while the menu still waits
 * throws ScriptExhausted, which leaves the menu on the console to be examined. Programs registered
 * on the console run there and take their keys from the same script. The last test takes a similar
 * road through linked programs in a pseudo-terminal, waiting for a screen's text before answering
 * it.
 */
#include "q415/menu.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/testing/lines.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/workshop_fixture.h"
#include "q415/clc.h"
#include "q415/qscr.h"
#include "q415/tests/row.h"
#include "q415/text.h"

namespace q415 {
namespace {

using namespace kit::testing;
namespace fs = std::filesystem;

// No keys are queued, so the run ends at the first key the menu asks for, with its opening screen
// intact.
TEST(Q415Menu, MainMenuScreen) {
  Workshop dir;
  HeadlessConsole con;
  EXPECT_THROW(con.Run("q-415", MenuProgram), ScriptExhausted);
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"qscr.exe"}));
  // The marker is written before the presentation starts and holds its record.
  const std::string record = dir.Contents(marker::kQ415);
  EXPECT_EQ(record.size(), 256u);
  // The literal is split because a hex escape takes every hex digit after it: "\x05ESTOY" would
  // read the E as part of the number.
  EXPECT_EQ(record.substr(0, 6),
            "\x05"
            "ESTOY");

  EXPECT_EQ(con.Line(1), kit::Repeat("▓", 80));
  EXPECT_EQ(con.Line(3), "▓▓▓┌" + kit::Repeat("─", 72) + "┐▓▓▓");
  EXPECT_EQ(con.Line(4),
            "▓▓▓│       Z O L A N  . . .  Two Way Radios" + std::string(33, ' ') + "│░▓▓");
  EXPECT_EQ(con.Line(5), "▓▓▓│" + std::string(72, ' ') + "│░▓▓");
  EXPECT_EQ(con.Line(6),
            "▓▓▓│       UHF  Mobile Transceiver   Q - 4 1 5            400 a 520 Mhz     │░▓▓");
  EXPECT_EQ(con.Line(7), "▓▓▓└" + kit::Repeat("─", 72) + "┘░▓▓");
  EXPECT_EQ(con.Line(8), kit::Repeat("▓", 5) + kit::Repeat("░", 73) + "▓▓");
  // The box's inside starts at column 5 and the text after seven blanks, at 12; it is 32 cells
  // long, so high intensity must cover columns 12 to 43 and stop there.
  EXPECT_EQ(con.AttrAt(11, 4), 0x07);
  EXPECT_EQ(con.AttrAt(12, 4), 0x0F);
  EXPECT_EQ(con.AttrAt(43, 4), 0x0F);
  EXPECT_EQ(con.AttrAt(44, 4), 0x07);
  EXPECT_EQ(con.AttrAt(12, 6), 0x07);
  EXPECT_EQ(con.Line(11), kit::Repeat("▓", 30) + " MENU  PRINCIPAL " + kit::Repeat("▓", 33));
  EXPECT_EQ(con.AttrAt(31, 11), 0x0F);
  EXPECT_EQ(con.Text(25, 12, 30), "╔" + kit::Repeat("═", 27) + "╗▓");
  EXPECT_EQ(con.Text(25, 13, 30), "║ Cálculo de Programación   ║░");
  EXPECT_EQ(con.Text(25, 14, 30), "║ Info del Equipo           ║░");
  EXPECT_EQ(con.Text(25, 15, 30), "║ Fin del Programa          ║░");
  EXPECT_EQ(con.Text(25, 16, 30), "╚" + kit::Repeat("═", 27) + "╝░");
  EXPECT_EQ(con.Text(25, 17, 31), "▓▓" + kit::Repeat("░", 28) + "▓");
  // The selected item's bar fills the inside of the frame, 27 cells from column 26 to 52, not just
  // the cells with text.
  for (int x = 26; x <= 52; ++x) EXPECT_EQ(con.AttrAt(x, 13), 0x70) << x;
  // An unselected item has its blank, its hot letter and its rest in columns 26, 27 and 28 on;
  // only the letter is bright.
  EXPECT_EQ(con.AttrAt(26, 14), 0x07);
  EXPECT_EQ(con.AttrAt(27, 14), 0x0F);
  EXPECT_EQ(con.AttrAt(28, 14), 0x07);
  EXPECT_EQ(con.AttrAt(27, 15), 0x0F);
  EXPECT_EQ(con.Line(25), PadTo("       ↑↓    Scan Menú   <ENTER>  Ejecuta", 80));
  const struct {
    int x, width, attr;
  } bar[] = {{5, 8, 0x70},  {13, 10, 0x0F}, {25, 9, 0x70},
             {34, 8, 0x0F}, {44, 8, 0x70},  {63, 8, 0x70}};
  // Each entry covers columns x to x + width - 1, so {5, 8} is 5 to 12. The two checks after the
  // loop look one cell outside the first and last entries, at 4 and 71.
  for (const auto& b : bar) {
    for (int x = b.x; x < b.x + b.width; ++x) EXPECT_EQ(con.AttrAt(x, 25), b.attr) << x;
  }
  EXPECT_EQ(con.AttrAt(4, 25), 0x07);
  EXPECT_EQ(con.AttrAt(71, 25), 0x07);
  EXPECT_EQ(con.Cursor(), (std::pair{80, 24}));
}

// What the menu did with a script that ends the program.
struct Outcome {
  bool calculator;  // 415clc.exe was started
  bool handbook;    // a section was opened (its falling sweep)
};

// Each script must end the program by itself. The arrows wrap round the three items: three Downs
// return to the first, one Up reaches the last. H acts as Up just as P acts as Down, so HHHH goes
// 3, 2, 1, 3 and Enter then ends the program.
TEST(Q415Menu, HotLettersBarAndKeys) {
  const struct {
    const char* keys;
    Outcome want;
  } cases[] = {
      {"cf", {true, false}},
      {"Cf", {true, false}},
      {"Ent f", {true, false}},
      {"Dn Dn Dn Ent f", {true, false}},
      {"ie Esc f", {false, true}},
      {"Ie Esc f", {false, true}},
      {"Dn Ent e Esc f", {false, true}},
      {"P Ent e Esc f", {false, true}},  // P is Down by its code
      {"Up Ent", {false, false}},
      {"Dn Dn Ent", {false, false}},
      {"F", {false, false}},
      {"HHHH Ent", {false, false}},
      {"Esc f", {false, false}},
      {"Esc Ent f", {true, false}},
      {"x Brk f", {false, false}},
      {"x Dn f", {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new directory and console for each case keep the marker, starts and tones of one script
    // out of the next.
    Workshop dir;
    HeadlessConsole con;
    con.Keys(c.keys);
    EXPECT_EQ(con.Run("q-415", MenuProgram), 0) << con.Snapshot();
    // With no key left over, it was the script's last key that ended the program and not an
    // earlier one.
    EXPECT_EQ(con.KeysLeft(), 0u);
    std::vector<std::string> starts{"qscr.exe"};
    if (c.want.calculator) starts.push_back("415clc.exe");
    EXPECT_EQ(con.Starts(), starts);
    // The 1500 Hz sound stands for the falling sweep of an opened section, so a count of 1 also
    // rules out a second opening.
    EXPECT_EQ(Count(con.Tones(), {ToneEvent::kSound, 1500}), c.want.handbook ? 1 : 0);
    EXPECT_FALSE(fs::exists(marker::kQ415));
  }
}

// These scripts move the bar, make a choice that comes back to the menu, and then run out of keys
// there. The bar must be on the first item again, wherever it stood when the choice was made.
TEST(Q415Menu, RedrawnWithTheFirstItemAfterEachChoice) {
  for (const char* keys : {"Dn Dn c", "Dn Dn Up Up Ent", "Dn ie Esc", "Dn Dn i Esc"}) {
    SCOPED_TRACE(keys);
    Workshop dir;
    HeadlessConsole con;
    con.Keys(keys);
    EXPECT_THROW(con.Run("q-415", MenuProgram), ScriptExhausted);
    EXPECT_EQ(con.Line(11), kit::Repeat("▓", 30) + " MENU  PRINCIPAL " + kit::Repeat("▓", 33))
        << con.Snapshot();
    EXPECT_EQ(con.Line(20), kit::Repeat("▓", 80));
    EXPECT_EQ(con.AttrAt(26, 13), 0x70);
    EXPECT_EQ(con.AttrAt(26, 14), 0x07);
    EXPECT_EQ(con.AttrAt(26, 15), 0x07);
  }
}

bool g_marker_seen = false;
// Runs in the calculator's place, so it sees whether the marker exists while the menu is still in
// the middle of its work; the test body could only look after the end.
void MarkerProbe() {
  g_marker_seen = fs::exists(marker::kQ415);
}

TEST(Q415Menu, FinErasesTheMarkerAndSaysThanks) {
  Workshop dir;
  HeadlessConsole con;
  // The flag is a global that outlives a run, so it is cleared before the probe can set it.
  g_marker_seen = false;
  con.Register("415clc.exe", MarkerProbe);
  con.Keys("cf");
  EXPECT_EQ(con.Run("q-415", MenuProgram), 0);
  EXPECT_TRUE(g_marker_seen);
  EXPECT_FALSE(fs::exists(marker::kQ415));
  EXPECT_EQ(con.Line(1), PadTo("\\\\\\\\\\  Q-415  Versión 1.2  ///// ", 80));
  EXPECT_EQ(con.Line(2), PadTo("Gracias por usar KIVRA Software !", 80));
  for (int y = 3; y <= 25; ++y) EXPECT_EQ(con.Line(y), std::string(80, ' '));
  EXPECT_EQ(con.Cursor(), (std::pair{1, 10}));
  // The calculator started by hand afterwards refuses to run.
  HeadlessConsole by_hand;
  // The menu's end has erased the marker from the directory both consoles share, so the calculator
  // refuses; its exit code is 0 all the same.
  EXPECT_EQ(by_hand.Run("415clc", Clc415Program), 0);
  EXPECT_EQ(by_hand.Text(1, 2, 40), "NO PUEDO CORRER , FALTA INICIALIZACION !");
}

// The whole family from its menu: presentation, one matrix, a handbook
// section, and the end.
TEST(Q415Menu, FamilyFlowHeadless) {
  Workshop dir;
  HeadlessConsole con;
  con.Register("qscr.exe", q415::QscrProgram);
  con.Register("415clc.exe", Clc415Program);
  // Space and the first Enter go to the presentation, the second Enter picks the calculator, the
  // next two pass its opening screens, and 450000 is the frequency. Then n declines another
  // calculation and i opens the handbook from the menu.
  con.Keys("Spc Ent Ent Ent Ent 450000 Ent ni Dn Dn Esc f");
  EXPECT_EQ(con.Run("q-415", MenuProgram), 0) << con.Snapshot();
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"qscr.exe", "415clc.exe"}));
  EXPECT_EQ(con.exit_codes, (std::map<std::string, int>{{"qscr", 0}, {"415clc", 0}}));
  EXPECT_EQ(CountRuns(con.Tones(), TickTones(3000, 50)), 1);  // the matrix was shown
  EXPECT_EQ(CountRuns(con.Tones(), TickTones(800, 50)), 0);   // section 1 left before its last page
  EXPECT_FALSE(fs::exists(marker::kQ415));
  EXPECT_EQ(con.Line(2), PadTo("Gracias por usar KIVRA Software !", 80));
}

// The same road through the built programs in a real terminal.
TEST(Q415Menu, FamilyFlowInATerminal) {
  Workshop dir;
  dir.LinkPrograms({"q-415", "qscr", "415clc"});
  PtySession s("./q-415", dir.path().string());
  // The waits are ASSERTs because the keys that follow make sense only on the screen waited for.
  ASSERT_TRUE(s.WaitFor("NUEVA VERSION")) << s.ScreenText();
  s.Send(" ");
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();
  // Checked while the menu is waiting for a key, since the marker is gone once the program ends.
  EXPECT_TRUE(fs::exists(marker::kQ415));
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("PASOS de :")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("Modo Operación")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("FREQ.DE OPERACION")) << s.ScreenText();
  s.Send("450000\r");
  ASSERT_TRUE(s.WaitFor("Desea calcular otra frecuencia")) << s.ScreenText();
  // 562 is 1000110010 in binary and 32 is 100000; Row shows the bits inverted, so the text sought
  // is "0 1 1 1 0 0 1 1 0 1", four blanks, "0 1 1 1 1 1".
  EXPECT_NE(s.Line(11).find("║     TX │  " + Row(562, 32) + "   │ FTx  450.0000 Mhz"),
            std::string::npos)
      << s.ScreenText();
  EXPECT_NE(s.Line(13).find("║     RX │  " + Row(535, 48) + "   │ FRx  450.0000 Mhz"),
            std::string::npos);
  s.Send("n");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();
  s.Send("i");
  ASSERT_TRUE(s.WaitFor("CTCSS Tone Board")) << s.ScreenText();
  s.Send("e");
  ASSERT_TRUE(s.WaitFor("Pág.1")) << s.ScreenText();
  // A terminal sends the Down arrow as these three bytes, while the lone escape byte sent further
  // down is the Esc key; the program has to tell the two apart.
  s.Send("\x1b[B");
  ASSERT_TRUE(s.WaitFor("Pág.2")) << s.ScreenText();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();
  s.Send("f");
  const int status = s.WaitExit();
  // The exit code can be read from a wait status only when the process ended normally, so this
  // comes first.
  ASSERT_TRUE(WIFEXITED(status)) << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(s.Line(2).find("Gracias por usar KIVRA Software !"), std::string::npos);
  EXPECT_FALSE(fs::exists(marker::kQ415));
}

}  // namespace
}  // namespace q415
