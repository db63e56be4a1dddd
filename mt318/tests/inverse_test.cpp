/*
 * Runs the inverse program on a scripted console and checks the screen it leaves behind. Each test
 * queues its keys first, calls Run and then reads cells, attributes and tones. A return of 0 means
 * the program left by itself, while ScriptExhausted means it still wanted a key when the script
 * ran out, which is how a test stops at a chosen prompt. One test also feeds it what calculo
 * displays, so both programs are held to the same diode coding.
 */
#include "mt318/inverse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"
#include "mt318/calculo.h"
#include "mt318/screen.h"

namespace mt318 {
namespace {

using namespace kit::testing;
using mt318::PadTo;

// The folder is given the marker file that the program looks for at its start. Consoles are made
// inside the tests, because several of them need a fresh one for each run.
class Mt318Inverse : public ::testing::Test {
 protected:
  Workshop dir{marker::kMt318};
};

// calculo's result screen read off and typed into inverse, diode by diode.
TEST_F(Mt318Inverse, CalculosScreenTypedIntoInverseGivesTheFrequencyBack) {
  // Covers 8001 frequencies, both ends included. The ASSERTs in the body end the test at the first
  // mismatch instead of reporting thousands.
  for (int khz = 135000; khz <= 175000; khz += 5) {
    HeadlessConsole calc;
    calc.Enter().Type(std::to_string(khz)).Enter().Type("nn");
    ASSERT_EQ(calc.Run("calculo", mt318::CalculoProgram), 0);
    // Reads one cell per row downwards, so the topmost diode becomes the first digit typed.
    auto column = [&](int x, int y, int bits) {
      std::string out;
      for (int i = 0; i < bits; ++i) out += calc.Text(x, y + i, 1);
      return out;
    };
    HeadlessConsole inv;
    inv.Enter();
    // The TX column has nine N diodes on rows 7 to 15 and six A diodes on rows 16 to 21; its k
    // diode is read separately, from column 62.
    inv.Type(column(15, 7, 9))
        .Enter()
        .Type(column(15, 16, 6))
        .Enter()
        .Type(calc.Text(62, 7, 1))
        .Enter();
    inv.Type(column(35, 7, 9))
        .Enter()
        .Type(column(35, 16, 6))
        .Enter()
        .Type(calc.Text(62, 9, 1))
        .Enter();
    inv.Type("n");
    ASSERT_EQ(inv.Run("inverse", InverseProgram), 0);
    ASSERT_EQ(inv.Text(45, 12, 24), calc.Text(45, 12, 24)) << inv.Snapshot();
    ASSERT_EQ(inv.Text(45, 14, 24), calc.Text(45, 14, 24)) << inv.Snapshot();
    ASSERT_EQ(inv.Text(1, 7, 35), calc.Text(1, 7, 35));
  }
}

TEST_F(Mt318Inverse, Numbers) {
  HeadlessConsole con;
  con.Down().Enter().Type("362").Enter().Type("21").Enter().Type("1").Enter();
  // A = 63, the top of the range the prompt offers.
  con.Type("100").Enter().Type("63").Enter().Type("0").Enter().Type("n");
  ASSERT_EQ(con.Run("inverse", InverseProgram), 0);
  EXPECT_EQ(con.Text(45, 12, 24), "Frec.de TX = 145.005 Mhz") << con.Snapshot();
  // TX is accepted, so the row under it stays blank; the out-of-band notice belongs to RX and
  // stands under that line.
  EXPECT_EQ(con.Text(45, 13, 24), std::string(24, ' '));
  EXPECT_EQ(con.Text(45, 14, 24), "Frec.de RX = 62.030 Mhz ");
  EXPECT_EQ(con.Text(47, 15, 20), "** FUERA DE BANDA **");
  EXPECT_EQ(con.AttrAt(47, 15), 0x8F);
  EXPECT_EQ(con.Text(48, 7, 15), "Diodo k de TX=1");
  EXPECT_EQ(con.Text(48, 9, 15), "Diodo k de RX=0");
  // The diode is the inverse of the counter's bit: 362 has bit 8 (256) set and shows 0, while 100
  // has it clear and shows 1.
  EXPECT_EQ(con.Text(1, 7, 35), "          Nt8=0               Nr8=1");
}

TEST_F(Mt318Inverse, EntryScreen) {
  HeadlessConsole con;
  con.Enter().Type("010010101").Enter();
  EXPECT_THROW(con.Run("inverse", InverseProgram), ScriptExhausted);
  EXPECT_EQ(con.Line(7), PadTo("    ║ Modo de Ingreso:║░", 80));
  EXPECT_EQ(con.Line(9), PadTo("    ║   D I O D O S   ║░", 80));
  EXPECT_EQ(con.Text(1, 10, 24), "    ║  N U M E R O S  ║░");
  EXPECT_EQ(con.AttrAt(6, 9), 0x70);
  EXPECT_EQ(con.Text(35, 8, 34), "\\ Diodos At5..At0 (1=colocado) ?  ");
  EXPECT_EQ(con.AttrAt(35, 8), 0x0F);
  EXPECT_EQ(con.Text(35, 10, 4), " >  ");
  EXPECT_EQ(con.Line(24), PadTo("       Ingrese el valor y presione <ENTER>", 80));
}

TEST_F(Mt318Inverse, BadEntriesAreAskedAgain) {
  struct Case {
    bool numbers;
    std::vector<std::string> typed;  // the last one is refused
    const char* prompt;
  } cases[] = {
      {false, {"01001010"}, "\\ Diodos Nt8..Nt0"},
      {false, {"012345678"}, "\\ Diodos Nt8..Nt0"},
      {false, {"1e8"}, "\\ Diodos Nt8..Nt0"},
      {false, {"010010101", "0"}, "\\ Diodos At5..At0"},
      {false, {"010010101", "101010", "2"}, "\\ Diodo k de TX"},
      {true, {"512"}, "\\ Número Nt (1-511)"},
      {true, {"-3"}, "\\ Número Nt (1-511)"},
      {true, {"362", "12.5"}, "\\ Número At (0-63)"},
      {true, {"362", "64"}, "\\ Número At (0-63)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.back());
    HeadlessConsole con;
    if (c.numbers) con.Down();
    con.Enter();
    for (const std::string& t : c.typed) con.Type(t).Enter();
    EXPECT_THROW(con.Run("inverse", InverseProgram), ScriptExhausted);
    // Exactly one refusal tone shows that the entries before the last were accepted.
    EXPECT_EQ(Count(con.Tones(), {ToneEvent::kSound, 60}), 1);
    // The width is counted in screen cells, since the ú in some prompts takes more than one byte.
    EXPECT_EQ(con.Text(35, 8, mt318::Cells(c.prompt)), c.prompt) << con.Snapshot();
    EXPECT_EQ(con.Text(35, 10, 20), " > " + std::string(17, ' '));
    for (int y = 15; y <= 19; ++y) EXPECT_EQ(con.Text(15, y, 40), std::string(40, ' '));
  }
}

TEST_F(Mt318Inverse, LeavingAndLetters) {
  {
    HeadlessConsole con;
    con.Esc();
    EXPECT_EQ(con.Run("inverse", InverseProgram), 0);
  }
  for (bool numbers : {false, true}) {
    HeadlessConsole con;
    if (numbers) con.Down();
    con.Enter().Type("0").Enter();
    EXPECT_EQ(con.Run("inverse", InverseProgram), 0);
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
  {
    HeadlessConsole con;  // nine zeros are a column, not the 0 that leaves
    con.Enter().Type("000000000").Enter();
    EXPECT_THROW(con.Run("inverse", InverseProgram), ScriptExhausted);
    EXPECT_EQ(con.Text(35, 8, 17), "\\ Diodos At5..At0");
  }
  {
    HeadlessConsole con;  // 0 at the RX side's first prompt leaves too
    con.Enter()
        .Type("010010101")
        .Enter()
        .Type("101010")
        .Enter()
        .Type("1")
        .Enter()
        .Type("0")
        .Enter();
    EXPECT_EQ(con.Run("inverse", InverseProgram), 0);
    // A placed diode stands for a zero bit: 010010101 inverts to 101101010, which is 362, and
    // 101010 to 010101, which is 21.
    EXPECT_EQ(con.Text(35, 12, 20), "TX:  N=362  A=21  k=");
  }
  {
    HeadlessConsole con;
    // Letters are not asked again like the refused entries above: they lead to the error screen,
    // which the second Enter dismisses.
    con.Enter().Type("uno").Enter().Enter();
    EXPECT_EQ(con.Run("inverse", InverseProgram), 0);
    EXPECT_EQ(con.Line(4), PadTo("Código :106, Operación ABORTADA !", 80));
  }
}

TEST(Mt318InverseMarker, RefusesWithoutTheMenu) {
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("inverse", InverseProgram), 0);
  EXPECT_EQ(con.Line(2), PadTo("NO PUEDO CORRER , FALTA INICIALIZACION !", 80));
}

}  // namespace
}  // namespace mt318
