#include "mt318/menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/dos/console.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"
#include "mt318/calculo.h"
#include "mt318/mtpres.h"
#include "mt318/screen.h"

namespace mt318 {
namespace {

using namespace kit::testing;

// The item drawn as the bar (0 when none or more than one), after checking
// that every item cell is either all bar or all normal.
int BarItem(const HeadlessConsole& con) {
  int bar = 0;
  for (int item = 1; item <= 4; ++item) {
    // Items 1 to 4 lie on rows 13 to 16, and the bar spans the 27 cells between the frame's sides.
    const int y = 12 + item;
    const uint8_t attr = con.AttrAt(26, y);
    for (int x = 26; x <= 52; ++x)
      if (con.AttrAt(x, y) != attr) return 0;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(con.Text(26, y, 27), kMenuItems[item - 1]);
    if (attr == 0x70) {
      if (bar) return 0;
      bar = item;
    } else if (attr != 0x07) {
      // An attribute that is neither bar nor normal also gives 0, so a half-drawn or miscoloured
      // menu never passes for a valid one.
      return 0;
    }
  }
  return bar;
}

// A child that leaves its mark on the screen, so a redraw of the menu shows.
void Scribble() {
  kit::ClrScr();
  kit::WriteLn("hijo");
}

bool g_marker_seen = false;
void LookForMarker() {
  // The existence test must come first, since this form of file_size throws when the file is
  // missing. The path is taken from the current directory.
  g_marker_seen =
      std::filesystem::exists(marker::kMt318) && std::filesystem::file_size(marker::kMt318) == 256;
}

// No marker is put in the folder here, because the menu itself has to create it.
class Mt318Menu : public ::testing::Test {
 protected:
  int Run() { return con.Run("mt-318", MenuProgram); }
  Workshop dir;
  HeadlessConsole con;
};

TEST_F(Mt318Menu, MenuScreen) {
  // With no keys queued, the run stops at the menu's first read and leaves the freshly drawn
  // screen to be inspected.
  EXPECT_THROW(Run(), ScriptExhausted);
  const std::string dark = Repeat("▓", 80);
  EXPECT_EQ(con.Line(1), dark);
  EXPECT_EQ(con.Line(2), dark);
  EXPECT_EQ(con.Line(3), "▓▓▓┌" + Repeat("─", 72) + "┐▓▓▓");
  EXPECT_EQ(con.Line(4),
            "▓▓▓│       Z O L A N  . . .  Two Way Radios" + std::string(33, ' ') + "│░▓▓");
  EXPECT_EQ(con.Line(5), "▓▓▓│" + std::string(72, ' ') + "│░▓▓");
  EXPECT_EQ(con.Line(6),
            "▓▓▓│       VHF  Mobile Transceiver   M T - 3 1 8                            │░▓▓");
  EXPECT_EQ(con.Line(7), "▓▓▓└" + Repeat("─", 72) + "┘░▓▓");
  EXPECT_EQ(con.Line(8), "▓▓▓▓▓" + Repeat("░", 73) + "▓▓");
  EXPECT_EQ(con.Line(9), dark);
  EXPECT_EQ(con.Line(11), Repeat("▓", 30) + " MENU  PRINCIPAL " + Repeat("▓", 33));
  EXPECT_EQ(con.Line(12), Repeat("▓", 24) + "╔" + Repeat("═", 27) + "╗" + Repeat("▓", 27));
  EXPECT_EQ(con.Line(13), Repeat("▓", 24) + "║ Cálculo de Diodos         ║░" + Repeat("▓", 26));
  EXPECT_EQ(con.Line(16), Repeat("▓", 24) + "║ Salir del Programa        ║░" + Repeat("▓", 26));
  EXPECT_EQ(con.Line(17), Repeat("▓", 24) + "╚" + Repeat("═", 27) + "╝░" + Repeat("▓", 26));
  EXPECT_EQ(con.Line(18), Repeat("▓", 26) + Repeat("░", 28) + Repeat("▓", 26));
  EXPECT_EQ(con.Line(23), dark);
  EXPECT_EQ(con.Line(24),
            "                Cursores  ↑↓  Scan Menú            <──┘  Ejecuta                ");
  EXPECT_EQ(con.AttrAt(1, 24), 0x70);
  EXPECT_EQ(con.AttrAt(80, 24), 0x70);
  EXPECT_EQ(con.Line(25), Pad(""));
  EXPECT_EQ(con.AttrAt(1, 1), 0x07);
  EXPECT_EQ(con.AttrAt(11, 4), 0x07);
  // Only the 32 cells of the title, columns 12 to 43, are bright; the cells on either side pin
  // both ends of the highlight.
  EXPECT_EQ(con.AttrAt(12, 4), 0x0F);
  EXPECT_EQ(con.AttrAt(43, 4), 0x0F);
  EXPECT_EQ(con.AttrAt(44, 4), 0x07);
  EXPECT_EQ(con.AttrAt(31, 11), 0x0F);
  EXPECT_EQ(con.AttrAt(47, 11), 0x0F);
  EXPECT_EQ(con.AttrAt(25, 12), 0x07);
  EXPECT_EQ(BarItem(con), 1) << con.Snapshot();
  EXPECT_EQ(con.Cursor(), (std::pair{80, 24}));
}

// Each key redraws the bar and its two neighbours, so after any sequence
// exactly one item is the bar.
TEST_F(Mt318Menu, BarWrapsAroundAndOnlyUpDownMoveIt) {
  // The bar starts on item 1, so one Up wraps to 4 and four Downs come round to 1 again. Typed
  // capitals H and P move it as the arrows do.
  struct Case {
    const char* keys;  // H, P, K and M are the codes of Up, Down, Left and Right
    int bar;
  } cases[] = {
      {"Up", 4}, {"Dn", 2}, {"Dn Dn Dn", 4},          {"Dn Dn Dn Dn", 1}, {"Up Up", 3},
      {"H", 4},  {"PP", 3}, {"x4s Spc Lt Rt Esc", 1}, {"Dn KM", 2},
  };
  for (const Case& c : cases) {
    HeadlessConsole con;
    con.Keys(c.keys);
    EXPECT_THROW(con.Run("mt-318", MenuProgram), ScriptExhausted);
    EXPECT_EQ(BarItem(con), c.bar) << con.Snapshot();
  }
}

TEST_F(Mt318Menu, EachItemStartsItsProgramAndTheMenuComesBack) {
  const char* names[] = {"calculo.exe", "inverse.EXE", "info.exe"};
  for (int item = 1; item <= 3; ++item) {
    HeadlessConsole con;
    con.Register(names[item - 1], Scribble);
    // Item n needs n - 1 Downs from the first item.
    for (int i = 1; i < item; ++i) con.Down();
    con.Enter();
    EXPECT_THROW(con.Run("mt-318", MenuProgram), ScriptExhausted);
    // Names are compared with their letter case, so each must be registered exactly as the menu
    // spells it.
    EXPECT_EQ(con.Starts(), (std::vector<std::string>{"mtpres.EXE", names[item - 1]}));
    EXPECT_EQ(con.Line(11), Repeat("▓", 30) + " MENU  PRINCIPAL " + Repeat("▓", 33));
    // The bar is back on the first item, not on the one just run; scripts that go on after a child
    // must count from there.
    EXPECT_EQ(BarItem(con), 1) << con.Snapshot();
  }
}

TEST_F(Mt318Menu, StartUpAndLeaving) {
  con.Register("mtpres.EXE", LookForMarker);
  // Ctrl-Break comes first, so the Up and Enter after it also prove that the menu is still reading
  // keys. Up wraps from the first item to the last, which leaves.
  con.CtrlBreak().Up().Enter();
  g_marker_seen = false;
  EXPECT_EQ(Run(), 0);  // Ctrl-Break at the menu did not end it with 255
  EXPECT_TRUE(g_marker_seen);
  EXPECT_FALSE(std::filesystem::exists(marker::kMt318));
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"mtpres.EXE"}));
  EXPECT_EQ(con.Line(1), Pad("« MT-318 » Versión 1.5 "));
  EXPECT_EQ(con.Line(2), Pad("Gracias por usar Kivra Software !"));
  for (int y = 3; y <= 25; ++y) EXPECT_EQ(con.Line(y), Pad("")) << y;
  EXPECT_EQ(con.Cursor(), (std::pair{1, 10}));
  // The marker's half second, then the falling sweep, 1500 to 500 Hz.
  std::vector<ToneEvent> expected{{ToneEvent::kDelay, 500}};
  for (const ToneEvent& e : kit::testing::FallingSweepTones()) expected.push_back(e);
  EXPECT_EQ(con.Tones(), expected);
}

TEST_F(Mt318Menu, LettersAtTheCalculatorEndInTheErrorScreenAndTheMenuReturns) {
  con.Register("calculo.exe", CalculoProgram);
  // The first Enter picks the calculator and the second its operating mode; abc is then typed
  // where a frequency is expected.
  con.Enter().Enter().Type("abc").Enter().Type("q").Enter();
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(con.exit_codes["calculo"], 0);
  EXPECT_EQ(con.Line(11), Repeat("▓", 30) + " MENU  PRINCIPAL " + Repeat("▓", 33))
      << con.Snapshot();
  EXPECT_EQ(BarItem(con), 1);
  // The run was cut off at the menu, before the step that erases the marker on leaving.
  EXPECT_TRUE(std::filesystem::exists(marker::kMt318));
}

// Lets the plain functions below reach the console of the running test, which must set it before
// Run.
HeadlessConsole* g_con = nullptr;
std::string g_result_tx, g_presentation;
void CalculoAndLook() {
  CalculoProgram();
  // The result has to be copied here, between the child's end and the menu's redraw, which wipes
  // it.
  g_result_tx = g_con->Text(45, 12, 24);
}
void MtpresAndLook() {
  mt318::MtpresProgram();
  g_presentation = g_con->Line(11);
}

TEST_F(Mt318Menu, EndToEndFromPresentationThroughCalculatorToGoodbye) {
  g_con = &con;
  g_result_tx.clear();
  g_presentation.clear();
  con.Register("mtpres.EXE", MtpresAndLook);
  con.Register("calculo.exe", CalculoAndLook);
  con.Enter().Type(" ");                                   // mtpres waits for SPACE only
  con.Enter();                                             // Cálculo de Diodos
  con.Enter().Type("145005").Enter().Type("n").Type("n");  // simplex, no board, no other
  con.Up().Enter();                                        // Salir del Programa
  EXPECT_EQ(Run(), 0);
  // No key left over means that each program consumed just its own share of the common script.
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"mtpres.EXE", "calculo.exe"}));
  // Exit codes are filed under the name without its extension, unlike the entries of Starts.
  EXPECT_EQ(con.exit_codes["mtpres"], 0);
  EXPECT_EQ(con.exit_codes["calculo"], 0);
  EXPECT_NE(g_presentation.find("Versión 1.5"), std::string::npos) << g_presentation;
  EXPECT_EQ(g_result_tx, "Frec.de TX = 145.005 Mhz");
  EXPECT_EQ(con.Line(1), Pad("« MT-318 » Versión 1.5 "));
  EXPECT_EQ(con.Line(2), Pad("Gracias por usar Kivra Software !"));
  EXPECT_FALSE(std::filesystem::exists(marker::kMt318));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace mt318
