#include "q415/menu.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/testing/headless.h"
#include "kit/testing/pty.h"
#include "q415/clc.h"
#include "q415/tests/fixture.h"
#include "q415/text.h"
#include "screens/qscr.h"

namespace q415 {
namespace {

using kit::testing::HeadlessConsole;
using kit::testing::ScriptExhausted;
using kit::testing::TempDir;
namespace fs = std::filesystem;

// "v" Down, "^" Up, "\r" Enter, "!" Esc, "#" Ctrl-Break, others as typed.
void Script(HeadlessConsole& con, const char* keys) {
  for (const char* k = keys; *k; ++k) {
    switch (*k) {
      case 'v':
        con.Down();
        break;
      case '^':
        con.Up();
        break;
      case '!':
        con.Esc();
        break;
      case '#':
        con.CtrlBreak();
        break;
      default:
        con.Key(static_cast<uint8_t>(*k));
    }
  }
}

std::string Shade(const char* glyph, int n) {
  return Repeat(glyph, n);
}

TEST(Q415Menu, MainMenuScreen) {
  TempDir dir;
  HeadlessConsole con;
  EXPECT_THROW(con.Run("q-415", MenuProgram), ScriptExhausted);
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"qscr.exe"}));
  // The marker is written before the presentation starts and holds its record.
  std::ifstream marker("q-415.ini", std::ios::binary);
  const std::string record{std::istreambuf_iterator<char>(marker), {}};
  EXPECT_EQ(record.size(), 256u);
  EXPECT_EQ(record.substr(0, 6),
            "\x05"
            "ESTOY");

  EXPECT_EQ(con.Line(1), Shade("▓", 80));
  EXPECT_EQ(con.Line(3), "▓▓▓┌" + Shade("─", 72) + "┐▓▓▓");
  EXPECT_EQ(con.Line(4),
            "▓▓▓│       Z O L A N  . . .  Two Way Radios" + std::string(33, ' ') + "│░▓▓");
  EXPECT_EQ(con.Line(5), "▓▓▓│" + std::string(72, ' ') + "│░▓▓");
  EXPECT_EQ(con.Line(6),
            "▓▓▓│       UHF  Mobile Transceiver   Q - 4 1 5            400 a 520 Mhz     │░▓▓");
  EXPECT_EQ(con.Line(7), "▓▓▓└" + Shade("─", 72) + "┘░▓▓");
  EXPECT_EQ(con.Line(8), Shade("▓", 5) + Shade("░", 73) + "▓▓");
  EXPECT_EQ(con.AttrAt(11, 4), 0x07);
  EXPECT_EQ(con.AttrAt(12, 4), 0x0F);
  EXPECT_EQ(con.AttrAt(43, 4), 0x0F);
  EXPECT_EQ(con.AttrAt(44, 4), 0x07);
  EXPECT_EQ(con.AttrAt(12, 6), 0x07);
  EXPECT_EQ(con.Line(11), Shade("▓", 30) + " MENU  PRINCIPAL " + Shade("▓", 33));
  EXPECT_EQ(con.AttrAt(31, 11), 0x0F);
  EXPECT_EQ(con.Text(25, 12, 30), "╔" + Shade("═", 27) + "╗▓");
  EXPECT_EQ(con.Text(25, 13, 30), "║ Cálculo de Programación   ║░");
  EXPECT_EQ(con.Text(25, 14, 30), "║ Info del Equipo           ║░");
  EXPECT_EQ(con.Text(25, 15, 30), "║ Fin del Programa          ║░");
  EXPECT_EQ(con.Text(25, 16, 30), "╚" + Shade("═", 27) + "╝░");
  EXPECT_EQ(con.Text(25, 17, 31), "▓▓" + Shade("░", 28) + "▓");
  for (int x = 26; x <= 52; ++x) EXPECT_EQ(con.AttrAt(x, 13), 0x70) << x;
  EXPECT_EQ(con.AttrAt(26, 14), 0x07);
  EXPECT_EQ(con.AttrAt(27, 14), 0x0F);
  EXPECT_EQ(con.AttrAt(28, 14), 0x07);
  EXPECT_EQ(con.AttrAt(27, 15), 0x0F);
  EXPECT_EQ(con.Line(25), PadTo("       ↑↓    Scan Menú   <ENTER>  Ejecuta", 80));
  const struct {
    int x, width, attr;
  } bar[] = {{5, 8, 0x70},  {13, 10, 0x0F}, {25, 9, 0x70},
             {34, 8, 0x0F}, {44, 8, 0x70},  {63, 8, 0x70}};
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

TEST(Q415Menu, HotLettersBarAndKeys) {
  const struct {
    const char* keys;
    Outcome want;
  } cases[] = {
      {"cf", {true, false}},     {"Cf", {true, false}},     {"\rf", {true, false}},
      {"vvv\rf", {true, false}}, {"ie!f", {false, true}},   {"Ie!f", {false, true}},
      {"v\re!f", {false, true}}, {"P\re!f", {false, true}}, {"^\r", {false, false}},
      {"vv\r", {false, false}},  {"F", {false, false}},     {"HHHH\r", {false, false}},
      {"!f", {false, false}},    {"!\rf", {true, false}},   {"x#f", {false, false}},
      {"xvf", {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    HeadlessConsole con;
    Script(con, c.keys);
    EXPECT_EQ(con.Run("q-415", MenuProgram), 0) << con.Snapshot();
    EXPECT_EQ(con.KeysLeft(), 0u);
    std::vector<std::string> starts{"qscr.exe"};
    if (c.want.calculator) starts.push_back("415clc.exe");
    EXPECT_EQ(con.Starts(), starts);
    EXPECT_EQ(CountSounds(con, 1500), c.want.handbook ? 1 : 0);
    EXPECT_FALSE(fs::exists("q-415.ini"));
  }
}

TEST(Q415Menu, RedrawnWithTheFirstItemAfterEachChoice) {
  for (const char* keys : {"vvc", "vv^^\r", "vie!", "vvi!"}) {
    SCOPED_TRACE(keys);
    TempDir dir;
    HeadlessConsole con;
    Script(con, keys);
    EXPECT_THROW(con.Run("q-415", MenuProgram), ScriptExhausted);
    EXPECT_EQ(con.Line(11), Shade("▓", 30) + " MENU  PRINCIPAL " + Shade("▓", 33))
        << con.Snapshot();
    EXPECT_EQ(con.Line(20), Shade("▓", 80));
    EXPECT_EQ(con.AttrAt(26, 13), 0x70);
    EXPECT_EQ(con.AttrAt(26, 14), 0x07);
    EXPECT_EQ(con.AttrAt(26, 15), 0x07);
  }
}

bool g_marker_seen = false;
void MarkerProbe() {
  g_marker_seen = fs::exists("q-415.ini");
}

TEST(Q415Menu, FinErasesTheMarkerAndSaysThanks) {
  TempDir dir;
  HeadlessConsole con;
  g_marker_seen = false;
  con.Register("415clc.exe", MarkerProbe);
  Script(con, "cf");
  EXPECT_EQ(con.Run("q-415", MenuProgram), 0);
  EXPECT_TRUE(g_marker_seen);
  EXPECT_FALSE(fs::exists("q-415.ini"));
  EXPECT_EQ(con.Line(1), PadTo("\\\\\\\\\\  Q-415  Versión 1.2  ///// ", 80));
  EXPECT_EQ(con.Line(2), PadTo("Gracias por usar KIVRA Software !", 80));
  for (int y = 3; y <= 25; ++y) EXPECT_EQ(con.Line(y), std::string(80, ' '));
  EXPECT_EQ(con.Cursor(), (std::pair{1, 10}));
  // The calculator started by hand afterwards refuses to run.
  HeadlessConsole by_hand;
  EXPECT_EQ(by_hand.Run("415clc", Clc415Program), 0);
  EXPECT_EQ(by_hand.Text(1, 2, 40), "NO PUEDO CORRER , FALTA INICIALIZACION !");
}

// The whole family from its menu: presentation, one matrix, a handbook
// section, and the end.
TEST(Q415Menu, FamilyFlowHeadless) {
  TempDir dir;
  HeadlessConsole con;
  con.Register("qscr.exe", screens::QscrProgram);
  con.Register("415clc.exe", Clc415Program);
  Script(con, " \r\r\r\r450000\rnivv!f");
  EXPECT_EQ(con.Run("q-415", MenuProgram), 0) << con.Snapshot();
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"qscr.exe", "415clc.exe"}));
  EXPECT_EQ(con.exit_codes, (std::map<std::string, int>{{"qscr", 0}, {"415clc", 0}}));
  EXPECT_EQ(CountTicks(con, 3000, 50), 1);  // the matrix was shown
  EXPECT_EQ(CountTicks(con, 800, 50), 0);   // section 1 left before its last page
  EXPECT_FALSE(fs::exists("q-415.ini"));
  EXPECT_EQ(con.Line(2), PadTo("Gracias por usar KIVRA Software !", 80));
}

// The same road through the built programs in a real terminal.
TEST(Q415Menu, FamilyFlowInATerminal) {
  TempDir dir;
  for (const char* p : {"q-415", "qscr", "415clc"})
    fs::create_symlink(kit::testing::SuiteProgram(p), p);
  kit::testing::PtySession s("./q-415", dir.path().string());
  ASSERT_TRUE(s.WaitFor("NUEVA VERSION")) << s.ScreenText();
  s.Send(" ");
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();
  EXPECT_TRUE(fs::exists("q-415.ini"));
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("PASOS de :")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("Modo Operación")) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor("FREQ.DE OPERACION")) << s.ScreenText();
  s.Send("450000\r");
  ASSERT_TRUE(s.WaitFor("Desea calcular otra frecuencia")) << s.ScreenText();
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
  s.Send("\x1b[B");
  ASSERT_TRUE(s.WaitFor("Pág.2")) << s.ScreenText();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor("MENU  PRINCIPAL")) << s.ScreenText();
  s.Send("f");
  const int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(s.Line(2).find("Gracias por usar KIVRA Software !"), std::string::npos);
  EXPECT_FALSE(fs::exists("q-415.ini"));
}

}  // namespace
}  // namespace q415
