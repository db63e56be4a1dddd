/*
 * Feeds scripted keys to the calculator, or to one of its parts, on a headless console and checks
 * the resulting text, attributes, tones and the global job. Every test first creates a Workshop
 * with the LX-27 marker, without which MainProgram refuses to start, and then the console. Where a
 * script runs out while the program still waits for a key, Run throws ScriptExhausted, and the
 * test inspects the screen at that point. Since job outlives a run, the tests that call
 * ChooseCrystalBand directly reset it first.
 */
#include "lx27/calculator_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/core/text.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"

namespace lx27 {
namespace {

using namespace kit::testing;

// ---- worked channels, from the keys to the result screen or the box

struct Channel {
  const char* name;
  const char* keys;  // mode, step list, confirmation, frequencies, crystal menu
  bool box;          // the cannot-program box instead of a result
  // Checked only when box is false; the refused rows fill these and pins with placeholders.
  int ntx, nrx;
  const char* pins;  // pin15 TX, pin15 RX, pin16 TX, pin16 RX
};

// In band 1 the divider counts steps above 135005 kHz. At 5 kHz, 150000 gives 14995 / 5 = 2999,
// shown as 999 with pin 16 high for the other 2000; 150005 gives 3000 and is refused. At 10 kHz,
// 1499.5 becomes 1499, shown as 499 with pin 15 high for 1000; at 12.5 kHz, 1199.6 becomes 1200.
// The last duplex row enters RX first: 10000 / 5 = 2000 leaves 0 with pin 16 high, while TX is 495
// / 5 = 99.
const Channel kChannels[] = {
    {"band1_5k_150000", "S Ent s 150000 Ent Ent", false, 999, 999, "0011"},
    {"band1_5k_150005", "S Ent s 150005 Ent Ent", true, 0, 0, ""},
    {"band1_5k_135005", "S Ent s 135005 Ent Ent", false, 0, 0, "0000"},
    {"band2_5k_140000", "S Ent s 140000 Ent Dn Ent", true, 0, 0, ""},
    {"band1_6k25_135000_below_offset", "s Dn Ent s 135000 Ent Ent", false, 0, 0, "0000"},
    {"band1_10k_half_goes_down", "S Dn Dn Ent s 150000 Ent Ent", false, 499, 499, "1100"},
    {"band1_12k5_150000", "S Up Ent s 150000 Ent Ent", false, 200, 200, "1100"},
    {"duplex_rx_out_of_range", "D Ent s 150005 Ent 150000 Ent Ent", true, 0, 0, ""},
    {"duplex_two_numbers", "d Ent s 145005 Ent 135500 Ent Ent", false, 99, 0, "0001"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Channel's namespace;
// failures then print the name instead of raw bytes.
void PrintTo(const Channel& c, std::ostream* os) {
  *os << c.name;
}

class WorkedChannel : public ::testing::TestWithParam<Channel> {};

TEST_P(WorkedChannel, ShowsTheDividerOrRefusesTheCrystals) {
  const Channel& c = GetParam();
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  // The last key depends on the screen reached: Enter dismisses the box, ESC leaves the result.
  con.Keys(c.keys).Keys(c.box ? "Ent" : "Esc");
  EXPECT_EQ(con.Run("main", MainProgram), 0);
  // Stops here if keys remain, since the screen would then not be the one the row describes.
  ASSERT_EQ(con.KeysLeft(), 0u);
  const std::string snap = con.Snapshot();
  if (c.box) {
    EXPECT_TRUE(job.cannot_program);
    EXPECT_EQ(con.Text(14, 9, 51), "NO SE PUEDE PROGRAMAR EL HANDIE CON ESTOS CRISTALES") << snap;
    EXPECT_EQ(con.Text(14, 11, 34), "POR FAVOR REELECCIONE LOS MISMOS .") << snap;
    EXPECT_EQ(con.Text(14, 14, 35), "Pulse  <ENTER> para continuar . . .") << snap;
    EXPECT_EQ(con.Text(9, 7, 1) + con.Text(70, 15, 1), "╔╝") << snap;
    EXPECT_EQ(con.AttrAt(14, 9), 0x70);
    EXPECT_EQ(CountRuns(con.Tones(), TickTones(60, 2000)), 1);
    EXPECT_EQ(con.ScreenText().find("DATA"), std::string::npos) << "no result screen\n" << snap;
    return;
  }
  // Builds the 26 columns from the label to the divider line: 6 for the label, 19 for the number
  // with its padding, 1 for the line. For 99 that is two digits and 17 blanks.
  auto remainder_row = [](const char* label, int n) {
    std::string digits = std::to_string(n);
    return label + digits + std::string(19 - digits.size(), ' ') + "│";
  };
  EXPECT_EQ(con.Text(15, 11, 26), remainder_row("Ntx = ", c.ntx)) << snap;
  EXPECT_EQ(con.Text(15, 12, 26), remainder_row("Nrx = ", c.nrx)) << snap;
  EXPECT_EQ(con.Text(67, 11, 1) + con.Text(67, 12, 1), "║║") << snap;
  // The number starts at column 21 and has at most three digits, so column 24 is already back to
  // the normal attribute.
  EXPECT_EQ(con.AttrAt(21, 11), 0x0F);
  EXPECT_EQ(con.AttrAt(24, 11), 0x07);
  // Reads TX before RX and pin 15 before pin 16, the order Channel::pins is written in.
  std::string pins =
      con.Text(27, 18, 1) + con.Text(34, 18, 1) + con.Text(27, 19, 1) + con.Text(34, 19, 1);
  EXPECT_EQ(pins, c.pins) << snap;
  EXPECT_EQ(con.Line(24).substr(0, 13), "  ESC  Salir ");
}

// The generator uses Channel::name as the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lx27, WorkedChannel, ::testing::ValuesIn(kChannels),
                         [](const auto& info) { return std::string(info.param.name); });

// Up wraps the step list from 5 to 12.5 kHz, and two Downs pick band 3. The 'a' is not a leaving
// key, so the result stays up until ESC.
TEST(Lx27Result, ShowsTheChannelTheBandAndTheStep) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  // Band 3 at 12.5 kHz, a frequency with a fraction.
  con.Keys("S Up Ent s 150012.5 Ent Dn Dn Ent a Esc");
  EXPECT_EQ(con.Run("main", MainProgram), 0);
  const std::string snap = con.Snapshot();
  EXPECT_EQ(con.Text(9, 5, 19), "╔═════════════════╗") << snap;
  EXPECT_EQ(con.Text(9, 6, 20), "║ ████ DATA █████ ╚═") << snap;
  EXPECT_EQ(con.Text(12, 8, 26), "Frec.TX = 150.0125 Mhz    ") << snap;
  EXPECT_EQ(con.Text(12, 9, 22), "Frec.RX = 150.0125 Mhz") << snap;
  EXPECT_EQ(con.AttrAt(22, 8), 0x0F);
  EXPECT_EQ(con.AttrAt(12, 8), 0x07);
  EXPECT_EQ(con.Text(41, 10, 26), "   *  Xtals de Banda  *   ") << snap;
  EXPECT_EQ(con.Text(10, 14, 25), "  Estado Lógico (IC 9122)") << snap;
  EXPECT_EQ(con.Text(46, 14, 16), "TX = 37,0000 Mhz") << snap;
  EXPECT_EQ(con.Text(46, 16, 16), "RX = 32.7750 Mhz") << snap;
  EXPECT_EQ(con.AttrAt(51, 14), 0x0F);
  EXPECT_EQ(con.Text(13, 16, 22), "Modo  →      TX     RX") << snap;
  EXPECT_EQ(con.Text(44, 19, 19), "Pasos de : 12.5 Khz") << snap;
  EXPECT_EQ(con.Text(9, 21, 60), "╚" + kit::Repeat("═", 30) + "╧" + kit::Repeat("═", 26) + "╝░")
      << snap;
  // (150012.5 - 148000) / 12.5 = 161
  EXPECT_EQ(con.Text(15, 11, 9), "Ntx = 161") << snap;
  // Every key clicks on the result screen, ESC included.
  EXPECT_EQ(CountRuns(con.Tones(), TickTones(500, 50)),
            2 + 2);  // two prompts before, 'a' and ESC here
}

// ---- the step messages

struct StepCase {
  double khz, step;
  const char* message;  // nullptr: passes
};
// The lambda given to Run captures nothing, so the case goes in and the result comes out through
// these two globals.
StepCase g_step_case;
bool g_step_result;

TEST(Lx27Entry, StepMessageNamesTheStep) {
  // 150006.25 is 24001 steps of 6.25 but 12000.5 steps of 12.5, so the same frequency passes once
  // and fails once.
  const StepCase cases[] = {
      {150006.25, 6.25, nullptr},
      {150006.25, 12.5, " ERROR !,No es múltiplo de 12.5 khz "},
      {150001, 5, " ERROR !,No es múltiplo de 5.00 khz "},
      {150005, 10, " ERROR !,No es múltiplo de 10.0 khz "},
      {150003, 6.25, " ERROR !,No es múltiplo de 6.25 khz "},
  };
  for (const StepCase& c : cases) {
    Workshop dir(marker::kLx27);
    HeadlessConsole con;
    g_step_case = c;
    con.Run("check", [] { g_step_result = CheckStepMultiple(g_step_case.khz, g_step_case.step); });
    // CheckStepMultiple returns true when it has rejected the frequency, not when the frequency
    // fits.
    EXPECT_EQ(g_step_result, c.message != nullptr) << c.khz << " " << c.step;
    if (c.message) {
      // The step is printed in four characters whatever its value, which keeps each message at 36
      // columns.
      EXPECT_EQ(con.Text(18, 20, 36), c.message) << con.Snapshot();
      EXPECT_EQ(con.AttrAt(18, 20), 0x0F);
      EXPECT_EQ(CountRuns(con.Tones(), TickTones(60, 2000)), 1);
    } else {
      EXPECT_EQ(con.Line(20), std::string(80, ' '));
      EXPECT_TRUE(con.Tones().empty());
    }
  }
}

TEST(Lx27Entry, RejectedFrequenciesAreAskedAgainInTheSameField) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  // Duplex: RX good, then TX out of range, off the raster and finally good;
  // the crystal menu is left with ESC.
  con.Keys("D Up Ent s 150000 Ent 175001 Ent 150006.25 Ent 135000 Ent Esc");
  // With the 12.5 kHz step, 150006.25 makes 12000.5 steps and is rejected, while 135000 makes
  // exactly 10800.
  EXPECT_EQ(con.Run("main", MainProgram), 0);
  EXPECT_EQ(job.rx_khz, 150000);
  EXPECT_EQ(job.tx_khz, 135000);
  EXPECT_EQ(job.band, kEsc);
  // One tone for the range error and one for the step error; the accepted entries add none.
  EXPECT_EQ(CountRuns(con.Tones(), TickTones(60, 2000)), 2);
  const std::string snap = con.Snapshot();
  // The messages were covered with the backdrop again.
  EXPECT_EQ(con.Text(15, 20, 14), kit::Repeat("▓", 14))
      << snap;  // the rest lies under the table's shadow
  // The crystal menu was drawn over the entry box.
  EXPECT_EQ(con.Text(42, 11, 13), "CRISTALES de:") << snap;
}

TEST(Lx27Entry, FrequencyIsShownBackAsAWholeNumber) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Keys("S Up Ent s 150012.5 Ent");
  // The script ends when the crystal menu asks for a key, so the throw shows that the frequency
  // was accepted.
  EXPECT_THROW(con.Run("main", MainProgram), ScriptExhausted);
  // The field (column 41, line 14) is covered by the crystal menu by now;
  // what was kept is the full value.
  EXPECT_EQ(job.fop_khz, 150012.5);
  // Simplex uses the operating frequency for TX as well.
  EXPECT_EQ(job.tx_khz, 150012.5);
}

// Duplex asks for RX first. Run returns instead of throwing, which proves that nothing more was
// read after the zero.
TEST(Lx27Entry, ZeroForRxEndsWithoutAskingTx) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Keys("D Ent s 0 Ent");
  EXPECT_EQ(con.Run("main", MainProgram), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(job.tx_khz, 0);
  // The TX label is on the screen even though its field was never reached.
  EXPECT_EQ(con.Text(13, 15, 21), "Frec.de TX (en Khz) :");
  EXPECT_EQ(con.Line(24).substr(0, 30), "  Ingrese un CERO para  Salir ");
}

TEST(Lx27Entry, LettersWhereAFrequencyGoesEndThroughTheErrorScreen) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Keys("S Ent s abc Ent Ent");
  // The first Enter submits the letters and the second leaves the error screen; the exit status is
  // still 0.
  EXPECT_EQ(con.Run("main", MainProgram), 0);
  EXPECT_EQ(con.Line(2).substr(0, 12), "E R R O R ! ");
}

// ---- the mode prompt, the step list and the confirmation

TEST(Lx27Mode, ExtendedKeyGivesTwoErrors) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Extended(kit::scan::kF1);
  con.Keys("Esc");
  EXPECT_EQ(con.Run("main", MainProgram), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(job.mode, kEsc);
  // F1 arrives as two bytes, 0 and its scan code, and the prompt rejects each one separately.
  EXPECT_EQ(CountRuns(con.Tones(), TickTones(60, 1000)), 2);
  EXPECT_EQ(con.Text(25, 20, 7), kit::Repeat("▓", 7)) << con.Snapshot();
}

TEST(Lx27Mode, StepListMovesByCodeAndConfirmationRestarts) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  // P is Down's code, H is Up's: 5 -> 6.25 -> 10 -> 6.25; 'n' starts again,
  // then Enter takes 5.00 and Enter accepts.
  con.Keys("s P P H Ent n D Ent Ent");
  EXPECT_THROW(con.Run("main", MainProgram), ScriptExhausted);
  const std::string snap = con.Snapshot();
  EXPECT_EQ(job.mode, 'D');
  // The first pass had chosen 6.25, so 5.0 after a bare Enter shows that 'n' puts the list back on
  // its first step.
  EXPECT_EQ(job.step_khz, 5.0);
  EXPECT_EQ(CountRuns(con.Tones(), TickTones(500, 50)),
            3);  // two passes of the mode screen, then the duplex box
  EXPECT_EQ(con.Text(13, 13, 21), "Frec.de RX (en Khz) :") << snap;
}

TEST(Lx27Mode, EntryAndStepBoxes) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Keys("d Dn Dn Ent");
  EXPECT_THROW(con.Run("main", MainProgram), ScriptExhausted);
  const std::string snap = con.Snapshot();
  EXPECT_EQ(con.Text(10, 8, 10), "┌────────┐") << snap;
  EXPECT_EQ(con.Text(11, 10, 23), " Ingrese los sig. datos") << snap;
  EXPECT_EQ(con.AttrAt(12, 10), 0x0F);
  EXPECT_EQ(con.Text(14, 13, 26), "Simplex(S) o Duplex(D) : d") << snap;
  EXPECT_EQ(con.Text(14, 15, 17), "Pasos de : 10.00 ") << snap;
  EXPECT_EQ(con.Text(15, 20, 34), " Son estos datos correctos (s/n)? ") << snap;
  EXPECT_EQ(con.Text(61, 11, 10), "PASOS de :") << snap;
  // The list writes the step as 10.0 and the confirmation as 10.00; the highlighted row 16 is the
  // third entry, two Downs below row 14.
  EXPECT_EQ(con.Text(59, 16, 15), "   10.0 Khz    ") << snap;
  EXPECT_EQ(con.AttrAt(59, 16), 0x70);
  EXPECT_EQ(con.AttrAt(59, 14), 0x07);
  EXPECT_EQ(con.Text(52, 10, 4), "▒▓▓▓") << snap;
  EXPECT_EQ(con.Text(75, 11, 1), "░") << snap;
}

// ---- the crystal menu

struct CrystalMoves {
  const char* keys;
  int band;  // chosen and highlighted
};

// Bands 1 to 4 fill the left column and 5 to 7 the right, which leaves an empty cell beside band
// 4. Right from band 4 enters that cell but keeps band 4 highlighted and chosen; the difference
// shows on the next move, where Down goes to 1 rather than 5 and Up to 7 rather than 3. K and M
// are the scan codes of Left and Right.
const CrystalMoves kMoves[] = {
    {"Ent", 1},
    {"Up Ent", 7},
    {"Up Up Ent", 6},
    {"Dn Dn Dn Dn Ent", 5},
    {"Dn Dn Dn Dn Up Ent", 4},
    {"Dn Dn Dn Dn Lt Ent", 1},
    {"Dn Dn Dn Dn Rt Rt Ent", 5},
    {"Dn Dn Dn Dn Dn Lt Ent", 2},
    {"Dn Dn Dn Rt Ent", 4},
    {"Dn Dn Dn Rt Dn Ent", 1},
    {"Dn Dn Dn Rt Up Ent", 7},
    {"Up Dn Ent", 1},
    {"Dn Dn Dn Dn Dn Dn Dn Ent", 1},
    {"P P P K Ent", 4},
    {"H H Ent", 6},
    {"M Ent", 5},
};

TEST(Lx27Crystals, MovesThroughTheTwoColumnsAndTheEmptyCell) {
  for (const CrystalMoves& m : kMoves) {
    Workshop dir(marker::kLx27);
    HeadlessConsole con;
    con.Keys(m.keys);
    con.Run("menu", [] {
      job = CalcJob{};
      ChooseCrystalBand();
    });
    // The band is kept as a character, '1' to '7', which lets the same field hold kEsc.
    ASSERT_EQ(job.band, '0' + m.band) << m.keys;
    for (int band = 1; band <= 7; ++band) {
      // Finds the band's cell: band 6 is in the right column at x 49, y 14 + 2 = 16.
      int x = band <= 4 ? 29 : 49, y = 14 + (band <= 4 ? band : band - 4);
      EXPECT_EQ(con.AttrAt(x, y), band == m.band ? 0x70 : 0x07) << m.keys << " band " << band;
    }
    EXPECT_EQ(job.band_offset_khz, kCrystalBands[m.band - 1].offset_khz);
  }
}

TEST(Lx27Crystals, TableAndPanel) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Keys("Dn Dn Ent");
  con.Run("menu", [] {
    job = CalcJob{};
    ChooseCrystalBand();
  });
  const std::string snap = con.Snapshot();
  EXPECT_EQ(job.tx_crystal_text, "37,0000 Mhz");
  EXPECT_EQ(job.rx_crystal_text, "32.7750 Mhz");
  // Four times the TX crystal: 37.0000 MHz * 4 = 148000 kHz.
  EXPECT_EQ(job.band_offset_khz, 148000);
  EXPECT_EQ(con.Text(29, 17, 39), " 37.0000 │ 32.7750 ║ 40.0013 │ 35.7763 ") << snap;
  EXPECT_EQ(con.Text(49, 18, 19), " ------- │ ------- ") << snap;
  EXPECT_EQ(con.Text(29, 13, 39), "   TX    │   RX    ║   TX    │   RX    ") << snap;
  EXPECT_EQ(con.Text(5, 13, 10), "en \"Mhz\" .") << snap;
  EXPECT_EQ(con.Text(6, 15, 14), "Seleccione una") << snap;
  EXPECT_EQ(con.AttrAt(9, 16), 0x0F);
  EXPECT_EQ(con.Text(69, 20, 1), "░") << snap;
}

TEST(Lx27Crystals, ZeroBeforeAnExtendedKeyRedrawsAndEscLeaves) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Keys("Dn");
  con.Key(0);
  con.Keys("Esc");
  con.Run("menu", [] {
    job = CalcJob{};
    ChooseCrystalBand();
  });
  EXPECT_EQ(job.band, kEsc);
  // Row 16 is band 2, where Down had moved the highlight; ESC leaves it drawn.
  EXPECT_EQ(con.AttrAt(29, 16), 0x70);
}

}  // namespace
}  // namespace lx27
