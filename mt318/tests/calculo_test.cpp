/*
 * Drives the whole calculator through a scripted console: each test queues keys, runs
 * CalculoProgram to its end and then inspects the cells, colours, tones and program starts left
 * behind. A script that runs out while the program still waits for a key raises ScriptExhausted,
 * which several tests use on purpose to stop at a prompt and look at it. KeysLeft being zero shows
 * the opposite, that nothing queued was left unread. Counting tones tells how often a prompt
 * appeared, since its screen overwrites the previous one.
 */
#include "mt318/calculo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dos/console.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"
#include "mt318/screen.h"

namespace mt318 {
namespace {

using namespace kit::testing;

// The workshop is built with the family marker, without which the program refuses to start. It is
// declared before the console, so it is set up first and torn down last.
class Mt318Calculo : public ::testing::Test {
 protected:
  int Run() { return con.Run("calculo", CalculoProgram); }

  Workshop dir{marker::kMt318};
  HeadlessConsole con;
};

// The column of one side as the result screen shows it, bit by bit.
std::string ShownColumn(const HeadlessConsole& con, int first_line, int bits, int x) {
  std::string out;
  for (int i = 0; i < bits; ++i) out += con.Text(x, first_line + i, 1);
  return out;
}

// The columns are inverted binary. In the first row TX 010010101 is 149, so N = 511 - 149 = 362,
// and 101010 is 42, so A = 63 - 42 = 21; with k = 1, 5 * (80 * 362 + 2 * 21 - 1) = 145005. The RX
// columns fit the same sum for a value 21400 lower: N = 309, A = 1, k = 1 give 123605, and 123605
// + 21400 = 145005. New rows can be checked this way by hand.
TEST_F(Mt318Calculo, WorkedExamplesOnTheResultScreen) {
  struct Case {
    const char* rx;  // the simplex frequency, or the RX one in duplex
    const char* tx;  // nullptr: simplex
    const char *nt, *at, *nr, *ar;
    int k_tx, k_rx;
    const char *tx_mhz, *rx_mhz;
  } cases[] = {
      {"145005", nullptr, "010010101", "101010", "011001010", "111110", 1, 1, "145.005", "145.005"},
      {"150000", nullptr, "010001000", "111111", "010111110", "101011", 0, 0, "150.000", "150.000"},
      {"155395", nullptr, "001111011", "101011", "010110001", "010111", 1, 1, "155.395", "155.395"},
      {"146000", "150005", "010001000", "111110", "011001000", "101011", 1, 0, "150.005",
       "146.000"},
      {"135000", nullptr, "010101110", "101011", "011100011", "111111", 0, 0, "135.000", "135.000"},
      {"175000", nullptr, "001001010", "101011", "001111111", "111111", 0, 0, "175.000", "175.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rx) + (c.tx ? std::string("/") + c.tx : ""));
    // Hides the fixture's console, so each case starts with an empty screen and its own key
    // script.
    HeadlessConsole con;
    if (c.tx) con.Down();
    // In duplex the RX frequency is asked first and TX second; in simplex the single entry serves
    // both sides.
    con.Enter().Type(c.rx).Enter();
    if (c.tx) con.Type(c.tx).Enter();
    // The first n declines the board picture, the second declines another calculation.
    con.Type("n").Type("n");
    ASSERT_EQ(con.Run("calculo", CalculoProgram), 0);
    EXPECT_EQ(con.KeysLeft(), 0u);

    EXPECT_EQ(con.Line(2),
              Pad("  ║  ZOLAN ... Two way radios ------- M T - 3 1 8 ------   VHF (135-175)   ║  "))
        << con.Snapshot();
    EXPECT_EQ(con.AttrAt(1, 2), 0x70);
    EXPECT_EQ(con.Line(5), Pad("     ***** TX *****      ***** RX *****"));
    EXPECT_EQ(con.AttrAt(6, 5), 0x0F);
    EXPECT_EQ(con.Text(1, 7, 35),
              "          Nt8=" + std::string(1, c.nt[0]) + "               Nr8=" + c.nr[0]);
    EXPECT_EQ(con.Text(1, 21, 35),
              "          At0=" + std::string(1, c.at[5]) + "               Ar0=" + c.ar[5]);
    EXPECT_EQ(ShownColumn(con, 7, 9, 15), c.nt);
    EXPECT_EQ(ShownColumn(con, 16, 6, 15), c.at);
    EXPECT_EQ(ShownColumn(con, 7, 9, 35), c.nr);
    EXPECT_EQ(ShownColumn(con, 16, 6, 35), c.ar);
    EXPECT_EQ(con.Text(48, 7, 15), "Diodo k de TX=" + std::to_string(c.k_tx));
    EXPECT_EQ(con.Text(48, 9, 15), "Diodo k de RX=" + std::to_string(c.k_rx));
    EXPECT_EQ(con.Text(45, 12, 25), "Frec.de TX = " + std::string(c.tx_mhz) + " Mhz ");
    EXPECT_EQ(con.Text(45, 14, 25), "Frec.de RX = " + std::string(c.rx_mhz) + " Mhz ");
    EXPECT_EQ(con.AttrAt(45, 12), 0x07);
    // The label takes 13 cells from column 45, so the bright value starts at 58 and its unit at
    // 66.
    EXPECT_EQ(con.AttrAt(58, 12), 0x0F);
    EXPECT_EQ(con.AttrAt(66, 14), 0x0F);
    // The legend box and its shadow.
    EXPECT_EQ(con.Text(45, 16, 24), "╔═════════════════════╗ ");
    EXPECT_EQ(con.Text(45, 17, 24), "║  0 - Sacar   diodo  ║░");
    EXPECT_EQ(con.Text(45, 18, 24), "║                     ║░");
    EXPECT_EQ(con.Text(45, 19, 24), "║  1 - Colocar diodo  ║░");
    EXPECT_EQ(con.Text(45, 20, 24), "╚═════════════════════╝░");
    // The shadow starts two columns to the right of the frame, hence the two leading blanks.
    EXPECT_EQ(con.Text(45, 21, 24), "  ░░░░░░░░░░░░░░░░░░░░░░");
    EXPECT_EQ(con.AttrAt(50, 17), 0x0F);
    // The last question asked, on the bar.
    EXPECT_EQ(con.Line(24),
              Pad(std::string(19, ' ') + "Desea calcular otra frecuencia (S/N) ?", 78) + "  ");
    EXPECT_EQ(con.AttrAt(1, 24), 0x70);
    EXPECT_EQ(con.AttrAt(78, 24), 0x70);
  }
}

// Leaving with Esc clears nothing, so the mode menu is still there to be checked cell by cell.
TEST_F(Mt318Calculo, ModeMenuScreenAndEscLeavesAtOnce) {
  con.Esc();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.Line(1), Pad("  ╔" + Repeat("═", 72) + "╗  "));
  EXPECT_EQ(con.Line(3), Pad("  ╚" + Repeat("═", 72) + "╝  "));
  EXPECT_EQ(con.AttrAt(78, 3), 0x70);
  EXPECT_EQ(con.AttrAt(79, 3), 0x07);
  EXPECT_EQ(con.Line(4), Pad(""));
  EXPECT_EQ(con.Line(6), Pad("    ╔═════════════════╗"));
  EXPECT_EQ(con.Line(7), Pad("    ║ Modo Operación: ║░"));
  EXPECT_EQ(con.Line(8), Pad("    ╟─────────────────╢░"));
  EXPECT_EQ(con.Line(9), Pad("    ║  S I M P L E X  ║░"));
  EXPECT_EQ(con.Line(10), Pad("    ║   D U P L E X   ║░"));
  EXPECT_EQ(con.Line(11), Pad("    ╚═════════════════╝░"));
  EXPECT_EQ(con.Line(12), Pad("      ░░░░░░░░░░░░░░░░░░"));
  // Compared without Pad because the help text already fills all 80 columns.
  EXPECT_EQ(con.Line(24),
            "       Cursores  ↑↓  Scan Menú        <ENTER>  Ejecuta         <ESC> Salir      ");
  EXPECT_EQ(con.AttrAt(80, 24), 0x70);
  EXPECT_EQ(con.AttrAt(6, 7), 0x0F);  // the title
  EXPECT_EQ(con.AttrAt(5, 7), 0x07);
  EXPECT_EQ(con.AttrAt(6, 9), 0x70);  // simplex is the first bar
  EXPECT_EQ(con.AttrAt(22, 9), 0x70);
  EXPECT_EQ(con.AttrAt(6, 10), 0x07);
  // The lines between the box shadow and the help bar must stay empty, as the prompts and message
  // boxes are drawn there later.
  for (int y = 13; y <= 23; ++y) EXPECT_EQ(con.Line(y), Pad("")) << y;
  EXPECT_EQ(con.Tones(),
            (std::vector<ToneEvent>{
                {ToneEvent::kSound, 500}, {ToneEvent::kDelay, 50}, {ToneEvent::kNoSound, 0}}));
}

// With two items, Up and Down both lead to the other one. The letters P and H move the bar as
// well, because the menu compares key codes and does not tell an arrow from a letter with the same
// code. Keys matching neither code leave the bar on simplex.
TEST_F(Mt318Calculo, ModeMenuKeysWrapAndCompareByCode) {
  struct Case {
    const char* keys;  // P and H are the codes of Down and Up
    const char* prompt;
  } cases[] = {
      {"", "\\ Frecuencia de Operación (en KHz) ? "},
      {"Dn", "\\ Frecuencia de RX (en KHz) ? "},
      {"Dn Dn", "\\ Frecuencia de Operación (en KHz) ? "},
      {"Up", "\\ Frecuencia de RX (en KHz) ? "},
      {"P", "\\ Frecuencia de RX (en KHz) ? "},
      {"HH", "\\ Frecuencia de Operación (en KHz) ? "},
      {"x2D Spc", "\\ Frecuencia de Operación (en KHz) ? "},
  };
  for (const Case& c : cases) {
    HeadlessConsole con;
    // ENTER opens the frequency prompt of the chosen mode, and a zero entry then ends the program
    // with that prompt still on screen.
    con.Keys(c.keys).Enter().Type("0").Enter();
    EXPECT_EQ(con.Run("calculo", CalculoProgram), 0);
    const bool duplex = std::string(c.prompt).find("RX") != std::string::npos;
    EXPECT_EQ(con.Text(35, 8, Cells(c.prompt)), c.prompt) << con.Snapshot();
    EXPECT_EQ(con.AttrAt(6, 9), duplex ? 0x07 : 0x70);
    EXPECT_EQ(con.AttrAt(6, 10), duplex ? 0x70 : 0x07);
  }
}

// Entering 0 ends the run without clearing, which leaves both the prompt and the echoed digit in
// place.
TEST_F(Mt318Calculo, SimplexPromptLooks) {
  con.Enter().Type("0").Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.Line(24), Pad("       INGRESE un  0 ( CERO ) para SALIR"));
  EXPECT_EQ(con.AttrAt(80, 24), 0x70);
  EXPECT_EQ(con.Text(35, 8, 38), "\\ Frecuencia de Operación (en KHz) ?  ");
  EXPECT_EQ(con.AttrAt(35, 8), 0x0F);
  EXPECT_EQ(con.Text(35, 10, 5), " > 0 ");
  EXPECT_EQ(con.AttrAt(36, 10), 0x0F);
  EXPECT_EQ(con.AttrAt(38, 10), 0x07);                      // the echo
  EXPECT_EQ(con.Line(9), Pad("    ║  S I M P L E X  ║░"));  // the mode box stays
  auto tones = con.Tones();
  // One 700 Hz tone stands for one prompt; the tests below count prompts by it.
  EXPECT_EQ(Count(tones, {ToneEvent::kSound, 700}), 1);
}

// 134995 and 175005 lie one 5 kHz step outside the band limits, and 145002.5 is inside the band
// but off the raster. The negative number and 1e9 check that input which reads as a number is
// still held to the range.
TEST_F(Mt318Calculo, RejectedEntriesShowTheirBoxThenAskAgain) {
  for (const char* bad : {"134995", "175005", "-145005", "145002.5", "1e9"}) {
    SCOPED_TRACE(bad);
    HeadlessConsole con;
    con.Enter().Type(bad).Enter();
    // The script ends after one bad entry, so the exception proves that the program went back to
    // waiting for input.
    EXPECT_THROW(con.Run("calculo", CalculoProgram), ScriptExhausted);
    auto tones = con.Tones();
    EXPECT_EQ(Count(tones, {ToneEvent::kSound, 60}), 1);
    EXPECT_EQ(Count(tones, {ToneEvent::kDelay, 1000}), 1);
    EXPECT_EQ(Count(tones, {ToneEvent::kDelay, 1500}), 1);
    EXPECT_EQ(Count(tones, {ToneEvent::kSound, 700}), 2);  // the prompt came back
    // These lines held the message box; they must be blank again by the time the second prompt
    // waits.
    for (int y = 15; y <= 19; ++y) EXPECT_EQ(con.Line(y), Pad("")) << con.Snapshot();
    EXPECT_EQ(con.Text(35, 10, 16), " > " + std::string(13, ' '));
  }
}

// Runs the Draw functions alone as if they were programs, since the Show versions would have
// blanked the box before it could be read.
TEST_F(Mt318Calculo, MessageBoxes) {
  HeadlessConsole range;
  range.Run("box", DrawOutOfRangeBox);
  EXPECT_EQ(range.Text(15, 15, 41), "          ┌───────────────────────────┐  ");
  EXPECT_EQ(range.Text(15, 16, 41), "          │    FUERA  DE  RANGO !!    │▒ ");
  EXPECT_EQ(range.Text(15, 17, 41), "          │ Rango Posible 135-175 MHz │▒ ");
  EXPECT_EQ(range.Text(15, 18, 41), "          └───────────────────────────┘▒ ");
  EXPECT_EQ(range.Text(15, 19, 41), "            ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ ");
  EXPECT_EQ(range.AttrAt(30, 16), 0x0F);
  // Column 29 is the last of the four blanks after the border, so the bright title must start
  // exactly at 30.
  EXPECT_EQ(range.AttrAt(29, 16), 0x07);
  EXPECT_EQ(range.AttrAt(30, 17), 0x07);

  HeadlessConsole raster;
  raster.Run("box", DrawRasterBox);
  EXPECT_EQ(raster.Text(25, 15, 32), "┌────────────────────────────┐  ");
  EXPECT_EQ(raster.Text(25, 16, 32), "│ No es múltiplo de 5 Khz !! │▒ ");
  EXPECT_EQ(raster.Text(25, 17, 32), "└────────────────────────────┘▒ ");
  EXPECT_EQ(raster.Text(25, 18, 32), "  ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ ");
  EXPECT_EQ(raster.AttrAt(27, 16), 0x0F);
  EXPECT_EQ(raster.AttrAt(26, 16), 0x07);
}

// 175005 is refused and 150005 accepted; the RX value of 146000 survives the refusal and is not
// asked again.
TEST_F(Mt318Calculo, DuplexErrorAtTxAsksOnlyForTx) {
  con.Down().Enter().Type("146000").Enter().Type("175005").Enter().Type("150005").Enter().Type(
      "nn");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.Text(45, 12, 24), "Frec.de TX = 150.005 Mhz") << con.Snapshot();
  EXPECT_EQ(con.Text(45, 14, 24), "Frec.de RX = 146.000 Mhz");
  // RX asked once, TX twice, then the result screen's tone.
  EXPECT_EQ(Count(con.Tones(), {ToneEvent::kSound, 700}), 4);
}

TEST_F(Mt318Calculo, DuplexTxPromptWipesTheRxEntry) {
  con.Down().Enter().Type("146000").Enter();
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(con.Text(35, 8, 31), "\\ Frecuencia de TX (en KHz) ?  ");
  EXPECT_EQ(con.Text(35, 10, 27), " >" + std::string(25, ' '));
  // The cursor waits right after the two cells of " >", where the old RX digits have been blanked.
  EXPECT_EQ(con.Cursor(), (std::pair{37, 10}));
}

TEST_F(Mt318Calculo, ZeroAtTxEndsEvenWithAValidRx) {
  con.Down().Enter().Type("146000").Enter().Type("0").Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Line(5), Pad(""));  // no result screen
  EXPECT_TRUE(con.Starts().empty());
}

// An empty line and one of blanks are both skipped and reading goes on, so neither counts as the
// zero that ends the program.
TEST_F(Mt318Calculo, EmptyLinesAtThePromptAreNoEntry) {
  con.Enter().Enter().Type("   ").Enter().Type("145005").Enter().Type("nn");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.Text(45, 12, 24), "Frec.de TX = 145.005 Mhz");
}

// 106 is the Turbo Pascal runtime error for an invalid numeric format. Letters therefore abort the
// run instead of asking again, unlike a number out of range. The x and ENTER queued after the bad
// entry must be used up as well.
TEST_F(Mt318Calculo, LettersEndThroughTheErrorScreen) {
  con.Enter().Type("ciento").Enter().Type("x").Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Line(2), Pad("E R R O R ! ,Formato numérico inválido . ")) << con.Snapshot();
  EXPECT_EQ(con.Line(4), Pad("Código :106, Operación ABORTADA !"));
}

TEST_F(Mt318Calculo, BoardQuestionStartsTheBoardThenWaitsForEsc) {
  // Keys other than S/N are asked again; after the board only Esc goes on;
  // S at the last question starts a new cycle.
  con.Enter().Type("145005").Enter().Type("x5S").Enter().Type("n").Esc().Type("qs").Esc();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"diodos.exe"}));
  // Back in the mode menu of the second cycle.
  EXPECT_EQ(con.Line(7), Pad("    ║ Modo Operación: ║░"));
  EXPECT_EQ(Count(con.Tones(), {ToneEvent::kSound, 500}), 3);
}

// Capital N answers both questions, so the upper case is accepted as well as the lower case used
// above.
TEST_F(Mt318Calculo, BoardQuestionNStartsNothing) {
  con.Enter().Type("145005").Enter().Type("NN");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(con.Starts().empty());
}

// A workshop without the marker makes the program print its refusal and still return 0, so callers
// cannot tell a refusal by the exit code.
TEST(Mt318CalculoMarker, RefusesWithoutTheMenu) {
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("calculo", CalculoProgram), 0);
  EXPECT_EQ(con.Line(2), PadTo("NO PUEDO CORRER , FALTA INICIALIZACION !", 80));
}

}  // namespace
}  // namespace mt318
