/*
 * Runs the calculator on a headless console with scripted keys and checks the cells, colours,
 * tones and cursor it leaves. A script normally carries the program to its end; where it stops
 * short, the run throws ScriptExhausted, which two tests use to look at the screen in the middle
 * of a dialogue. Whole-program tests need a Workshop with the marker to get past the start.
 * Positions are screen ones, so the calculator's own window columns appear here plus 2 and its
 * lines plus 4.
 */
#include "q415/clc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"
#include "q415/tests/row.h"
#include "q415/text.h"

namespace q415 {
namespace {

using namespace kit::testing;

// The calculator's window starts at screen column 3, line 5: the TX row is
// on screen line 11, the RX row on line 13, the digits from column 13.
constexpr int kTxLine = 11, kRxLine = 13;

// Checks the helper against rows written out by hand, because the matrix tests build their
// expected digits with it. 48 = 32 + 16 sets A5 and A4, and set bits print as 0.
TEST(Clc415, RowHelperMatchesTheWorkedExample) {
  EXPECT_EQ(Row(535, 48), "0 1 1 1 1 0 1 0 0 0    0 0 1 1 1 1");
  EXPECT_EQ(Row(562, 32), "0 1 1 1 0 0 1 1 0 1    0 1 1 1 1 1");
}

// One scripted calculation: the entries as typed, the counters expected for each row in decimal,
// and the two frequencies as the screen prints them.
struct MatrixCase {
  const char* what;
  bool step10;
  const char* rx;  // the simplex entry when tx is null
  const char* tx;
  int rx_n, rx_a, tx_n, tx_a;
  const char* frx;
  const char* ftx;
};

// The cases take in both band ends, which are accepted. For 450005 at 10.0 the RX row divides
// 428605 into 42860 steps = 64 x 669 + 44 and drops 5, while the frequency beside it still shows
// the entry.
TEST(Clc415, WorkedExamplesOnTheDrawnMatrix) {
  const MatrixCase cases[] = {
      {"450000 at 12.5", false, "450000", nullptr, 535, 48, 562, 32, "450.0000", "450.0000"},
      {"450000 at 10.0", true, "450000", nullptr, 669, 44, 703, 8, "450.0000", "450.0000"},
      {"450005 at 10.0 shows the matrix 5 kHz lower", true, "450005", nullptr, 669, 44, 703, 8,
       "450.0050", "450.0050"},
      {"400000 at 12.5", false, "400000", nullptr, 473, 16, 500, 0, "400.0000", "400.0000"},
      {"400000 at 10.0", true, "400000", nullptr, 591, 36, 625, 0, "400.0000", "400.0000"},
      {"520000 at 12.5", false, "520000", nullptr, 623, 16, 650, 0, "520.0000", "520.0000"},
      {"520000 at 10.0", true, "520000", nullptr, 779, 4, 812, 32, "520.0000", "520.0000"},
      {"450012.5 at 12.5", false, "450012.5", nullptr, 535, 49, 562, 33, "450.0125", "450.0125"},
      {"duplex 450000 / 460000 at 12.5", false, "450000", "460000", 535, 48, 575, 0, "450.0000",
       "460.0000"},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workshop dir(marker::kQ415);
    HeadlessConsole con;
    // The bar starts on 12.5 and on simplex, so one Down before Enter picks the other item in
    // either menu.
    if (c.step10) con.Down();
    con.Enter();
    if (c.tx) con.Down();
    con.Enter().Type(c.rx).Enter();
    if (c.tx) con.Type(c.tx).Enter();
    con.Type("n");
    ASSERT_EQ(con.Run("415clc", Clc415Program), 0);
    // A row is 34 cells: 19 for ten N digits with blanks between, 4 of gap and 11 for six A
    // digits. Reading the RX row after the run also shows that the TX pass left it alone.
    EXPECT_EQ(con.Text(13, kRxLine, 34), Row(c.rx_n, c.rx_a)) << con.Snapshot();
    EXPECT_EQ(con.Text(13, kTxLine, 34), Row(c.tx_n, c.tx_a)) << con.Snapshot();
    EXPECT_EQ(con.Text(52, kRxLine, 17), std::string("FRx  ") + c.frx + " Mhz");
    EXPECT_EQ(con.Text(52, kTxLine, 17), std::string("FTx  ") + c.ftx + " Mhz");
    EXPECT_EQ(con.AttrAt(52, kRxLine), 0x0F);
    EXPECT_EQ(con.AttrAt(13, kRxLine), 0x07);
  }
}

TEST(Clc415, TheMatrixScreen) {
  Workshop dir(marker::kQ415);
  HeadlessConsole con;
  con.Enter().Enter().Type("450000").Enter().Type("x").Type("N");
  ASSERT_EQ(con.Run("415clc", Clc415Program), 0);
  EXPECT_EQ(con.Text(13, 8, 34), "N N N N N N N N N N    A A A A A A");
  EXPECT_EQ(con.Text(13, 9, 34), "9 8 7 6 5 4 3 2 1 0    5 4 3 2 1 0");
  EXPECT_EQ(con.AttrAt(13, 8), 0x0F);
  EXPECT_EQ(con.Text(7, kTxLine, 2), "TX");
  EXPECT_EQ(con.Text(7, kRxLine, 2), "RX");
  EXPECT_EQ(con.Text(10, 10, 41), "┌" + Repeat("─", 39) + "┐");
  EXPECT_EQ(con.Text(10, 14, 41), "└" + Repeat("─", 39) + "┘");
  EXPECT_EQ(con.Text(10, 12, 1), "│");
  EXPECT_EQ(con.Text(50, 12, 1), "│");
  EXPECT_EQ(con.Text(10, 16, 41), "   \" 1 \" Conectar , \" 0 \" No Conectar    ");
  EXPECT_EQ(con.AttrAt(10, 16), 0x70);
  // The legend bar is 41 cells from column 10, so column 51 is the first one back in normal
  // colours.
  EXPECT_EQ(con.AttrAt(51, 16), 0x07);
  EXPECT_EQ(con.Text(37, 22, 38), "Desea calcular otra frecuencia (S/N) ?");
  // The tick before the question, and the question asked again after "x".
  const auto& t = con.Tones();
  // Counted from the end, the tick's sound and delay are third and second to last. Asking again
  // after "x" therefore adds no tone.
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[t.size() - 3], (ToneEvent{ToneEvent::kSound, 3000}));
  EXPECT_EQ(t[t.size() - 2], (ToneEvent{ToneEvent::kDelay, 50}));
}

TEST(Clc415, MessageBoxes) {
  struct Case {
    Refusal why;
    const char* lines[6];
    int error_x;
  } cases[] = {
      {Refusal::kOutOfBand,
       {"╓────── ERROR ──────╖ ", "║       -----       ║░", "║  FUERA de RANGO ! ║░",
        "║  (400 a 520 Mhz)  ║░", "╙───────────────────╜░", "  ░░░░░░░░░░░░░░░░░░░░"},
       13},
      {Refusal::kOffStep10,
       {"╓──────  ERROR  ──────╖ ", "║        -----        ║░", "║  No es múltiplo de  ║░",
        "║    5 o 10.0 khz     ║░", "╙─────────────────────╜░", "  ░░░░░░░░░░░░░░░░░░░░░░"},
       14},
      {Refusal::kOffStep125,
       {"╓──────  ERROR  ──────╖ ", "║        -----        ║░", "║  No es múltiplo de  ║░",
        "║      12.5 khz       ║░", "╙─────────────────────╜░", "  ░░░░░░░░░░░░░░░░░░░░░░"},
       14},
  };
  // A lambda without captures can still name a static local, which is how the case reaches
  // ShowRefusal.
  static Refusal current;
  for (const Case& c : cases) {
    // ShowRefusal runs alone here: no marker is needed, and without the calculator's window its
    // coordinates are the screen's own, with no offset.
    HeadlessConsole con;
    current = c.why;
    con.Run("box", [] { ShowRefusal(current); });
    for (int i = 0; i < 6; ++i) {
      // The width is counted in screen cells, since a box character takes several bytes in the
      // string.
      EXPECT_EQ(con.Text(5, 11 + i, Cells(c.lines[i])), c.lines[i]) << con.Snapshot();
    }
    EXPECT_EQ(con.AttrAt(c.error_x, 11), 0x8F);  // the E of ERROR blinks
    EXPECT_EQ(con.AttrAt(5, 11), 0x07);
    EXPECT_EQ(con.AttrAt(9, 13), 0x0F);  // the message in high intensity
    EXPECT_EQ(con.AttrAt(10, 12), 0x07);
    EXPECT_EQ(con.Tones(),
              (std::vector<ToneEvent>{
                  {ToneEvent::kSound, 65}, {ToneEvent::kDelay, 2000}, {ToneEvent::kNoSound, 0}}));
  }
}

// A refused entry sounds the low tone and asks again on a cleared window;
// 0 then leaves without a matrix.
TEST(Clc415, RefusedEntriesAskAgainAndZeroLeaves) {
  // Two entries lie just outside the band. 450010 is refused because 450010 / 12.5 = 36000.8, and
  // 450002.5 because 10.0 mode takes multiples of 5.
  const struct {
    bool step10;
    const char* entry;
  } cases[] = {{false, "399995"}, {false, "520005"}, {false, "450010"}, {true, "450002.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    Workshop dir(marker::kQ415);
    HeadlessConsole con;
    if (c.step10) con.Down();
    con.Enter().Enter().Type(c.entry).Enter().Type("0").Enter();
    ASSERT_EQ(con.Run("415clc", Clc415Program), 0);
    const auto& t = con.Tones();
    const ToneEvent low[] = {
        {ToneEvent::kSound, 65}, {ToneEvent::kDelay, 2000}, {ToneEvent::kNoSound, 0}};
    // The tone is searched for as a run of three events because the sweeps of the menus and
    // prompts sound before and after it. Which box was drawn is not checked here.
    EXPECT_NE(std::search(t.begin(), t.end(), std::begin(low), std::end(low)), t.end());
    EXPECT_EQ(con.Text(3, 9, 31), " FREQ.DE OPERACION  (en khz) ? ");
    // Only the second entry is on the line, with a blank after it, so the longer refused one was
    // cleared away.
    EXPECT_EQ(con.Text(3, 11, 6), " >  0 ");
    EXPECT_EQ(con.CharAt(1, 1), 0xC9);  // the frame stays
  }
}

TEST(Clc415, EscInEitherMenuOrZeroAtAPromptEnds) {
  const struct {
    const char* what;
    void (*keys)(HeadlessConsole&);
    bool mode_menu_shown;
  } cases[] = {
      {"Esc in the step menu", [](HeadlessConsole& c) { c.Esc(); }, false},
      {"Esc after moving the step bar", [](HeadlessConsole& c) { c.Down().Esc(); }, false},
      {"Esc in the mode menu", [](HeadlessConsole& c) { c.Enter().Esc(); }, true},
      {"0 at the RX prompt", [](HeadlessConsole& c) { c.Enter().Down().Enter().Type("0").Enter(); },
       true},
      {"0 at the TX prompt after a valid RX",
       [](HeadlessConsole& c) {
         c.Enter().Down().Enter().Type("450000").Enter().Type("0").Enter();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workshop dir(marker::kQ415);
    HeadlessConsole con;
    c.keys(con);
    EXPECT_EQ(con.Run("415clc", Clc415Program), 0);
    // An empty key queue shows that the program left at the last scripted key and not at an
    // earlier one.
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(con.ScreenText().find("FRx"), std::string::npos);
    if (!c.mode_menu_shown) {
      EXPECT_EQ(con.ScreenText().find("Modo Operación"), std::string::npos);
    }
  }
}

TEST(Clc415, MenusAndPrompts) {
  Workshop dir(marker::kQ415);
  HeadlessConsole con;
  con.SetDate({1992, 4, 7, 2});
  // H and P move the bar like the arrow keys; the mode menu is drawn beside
  // the step box.
  con.Type("P").Type("H").Type("P").Enter().Type("P").Enter().Type("450000").Enter();
  EXPECT_THROW(con.Run("415clc", Clc415Program), kit::testing::ScriptExhausted);
  EXPECT_EQ(con.Line(1), "╔" + Repeat("═", 76) + "╗  ");
  EXPECT_EQ(con.Line(2),
            "║           ZOLAN Two Way Radios . . .              Q - 4 1 5  Versión 1.2   ║  ");
  EXPECT_EQ(con.AttrAt(2, 2), 0x70);
  EXPECT_EQ(con.AttrAt(1, 2), 0x0F);
  EXPECT_EQ(con.AttrAt(78, 2), 0x0F);
  EXPECT_EQ(con.Line(3), "╠" + Repeat("═", 76) + "╣  ");
  EXPECT_EQ(con.Line(23), "╚" + Repeat("═", 76) + "╝  ");
  // Day before month, without leading zeros.
  EXPECT_EQ(con.Text(1, 24, 28), "  Fecha de hoy : 7/4/1992   ");
  // Now at the TX prompt of a duplex entry in 10.0 kHz mode.
  EXPECT_EQ(con.Text(3, 9, 23), " FREQ.DE TX (en khz) ? ");
  EXPECT_EQ(con.AttrAt(4, 9), 0x0F);
  EXPECT_EQ(con.Text(3, 22, 73), PadTo("  Ingrese cero para volver al Menú Principal", 73));
  EXPECT_EQ(con.AttrAt(3, 22), 0x70);
  // The bar is 73 cells from column 3 and so ends in column 75.
  EXPECT_EQ(con.AttrAt(76, 22), 0x07);
  EXPECT_EQ(con.Cursor(), (std::pair{7, 11}));
}

TEST(Clc415, StepAndModeBoxes) {
  Workshop dir(marker::kQ415);
  HeadlessConsole con;
  con.Down().Enter().Down();
  EXPECT_THROW(con.Run("415clc", Clc415Program), kit::testing::ScriptExhausted);
  const char* rows[7] = {
      "╔═════════════════╗           ╔═════════════════╗ ",
      "║    PASOS de :   ║░          ║ Modo Operación: ║░",
      "╟─────────────────╢░          ╟─────────────────╢░",
      "║    12.5   KHz   ║░          ║  S I M P L E X  ║░",
      "║    10.0   KHz   ║░          ║   D U P L E X   ║░",
      "╚═════════════════╝░          ╚═════════════════╝░",
      "  ░░░░░░░░░░░░░░░░░░            ░░░░░░░░░░░░░░░░░░",
  };
  // The boxes stand at window columns 5 and 35, so one strip of 50 cells from screen column 7
  // holds both with their shadows.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(con.Text(7, 10 + i, 50), rows[i]) << con.Snapshot();
  EXPECT_EQ(con.Text(3, 22, 74),
            "    Cursores  ↑↓  Scan Menú        <ENTER>  Ejecuta        <ESC> Salir    ");
  EXPECT_EQ(con.AttrAt(3, 22), 0x70);
  EXPECT_EQ(con.AttrAt(11, 11), 0x0F);  // "PASOS de :"
  EXPECT_EQ(con.AttrAt(8, 13), 0x07);   // 10.0 was chosen, the bar left 12.5
  EXPECT_EQ(con.AttrAt(8, 14), 0x70);
  EXPECT_EQ(con.AttrAt(38, 13), 0x07);  // the mode bar moved to DUPLEX
  EXPECT_EQ(con.AttrAt(38, 14), 0x70);
  EXPECT_EQ(con.Cursor(), (std::pair{3, 22}));
  // Rising sweeps before each menu, every frequency from 1 to 1500 Hz.
  EXPECT_EQ(Count(con.Tones(), {ToneEvent::kSound, 1}), 2);
  EXPECT_EQ(Count(con.Tones(), {ToneEvent::kSound, 1500}), 2);
  // Each sweep makes 1500 sounds and one further event. The exact total also shows that moving the
  // bar and choosing are silent.
  EXPECT_EQ(con.Tones().size(), 2 * 1501u);
}

// The "s" starts a new round, whose cleared window has removed the matrix by the time Esc leaves
// the step menu.
TEST(Clc415, AnotherFrequencyStartsOverAtTheStepMenu) {
  Workshop dir(marker::kQ415);
  HeadlessConsole con;
  con.Enter().Enter().Type("450000").Enter().Type("s").Esc();
  EXPECT_EQ(con.Run("415clc", Clc415Program), 0);
  EXPECT_EQ(con.ScreenText().find("FRx"), std::string::npos);
  EXPECT_NE(con.ScreenText().find("PASOS de :"), std::string::npos);
}

TEST(Clc415, RefusesWithoutTheMarker) {
  // This Workshop has no marker. No keys are scripted either, so a program that got as far as the
  // step menu would throw instead of returning 0.
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("415clc", Clc415Program), 0);
  EXPECT_EQ(con.Text(1, 2, 40), "NO PUEDO CORRER , FALTA INICIALIZACION !");
}

// Text that is no number is not a refusal that asks again: reading it raises error 106 and ends
// the program, still with exit code 0.
TEST(Clc415, LettersAtAPromptEndThroughTheErrorScreen) {
  Workshop dir(marker::kQ415);
  HeadlessConsole con;
  con.Enter().Enter().Type("abc").Enter().Enter();
  EXPECT_EQ(con.Run("415clc", Clc415Program), 0);
  EXPECT_EQ(con.Text(1, 4, 33), "Código :106, Operación ABORTADA !");
}

}  // namespace
}  // namespace q415
