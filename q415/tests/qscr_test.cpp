/*
 * Runs the presentation program on a headless console, once without the marker file and once with
 * it. The first run must end in a refusal, the second must draw the whole screen, play its tones
 * and wait for Enter. Screen checks use 1-based columns and rows, and compare attributes on both
 * sides of an edge to fix where a colour starts or stops.
 */
#include "q415/qscr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/text.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"

namespace q415 {
namespace {

using namespace kit::testing;

// The refusal still returns 0, so the message and the beep's three tone events are what tell it
// from a normal run.
TEST(Qscr, RefusesWithoutTheMarker) {
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("qscr", QscrProgram), 0);
  EXPECT_EQ(con.Text(1, 2, 40), "NO PUEDO CORRER , FALTA INICIALIZACION !");
  EXPECT_EQ(con.Tones().size(), 3u);  // the refusal's beep only
}

TEST(Qscr, ScreenTonesAndOnlyEnterEnds) {
  Workshop dir(marker::kQ415);
  HeadlessConsole con;
  // Space, Esc and x come before Enter; that no key is left over shows none of them ended the
  // program.
  con.Type(" ").Key(27).Type("x").Enter();
  EXPECT_EQ(con.Run("qscr", QscrProgram), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);

  const std::string six(6, ' ');
  EXPECT_EQ(con.Line(1), Pad(six + kit::Repeat("▒", 63)));
  EXPECT_EQ(con.Line(2), Pad(six + "▒▒" + std::string(59, ' ') + "▒▒"));
  // The big letters are checked loosely: the borders must be exact, while the 49 cells between
  // them need only hold some full block in each row.
  for (int y = 3; y <= 9; ++y) {
    const std::string row = con.Text(13, y, 49);
    EXPECT_EQ(con.Text(7, y, 6), "▒▒    ") << y;
    EXPECT_EQ(con.Text(62, y, 8), "      ▒▒") << y;
    EXPECT_NE(row.find("█"), std::string::npos) << y;
  }
  EXPECT_EQ(con.Line(10), con.Line(2));
  // Six blanks and 16 shades end at column 22 and one blank follows; the bright title runs from 24
  // to 52, and shade resumes at 53 up to the frame's edge at 69.
  EXPECT_EQ(con.Text(1, 11, 23), six + kit::Repeat("▒", 16) + " ");
  EXPECT_EQ(con.Text(53, 11, 17), kit::Repeat("▒", 17));
  EXPECT_EQ(con.AttrAt(24, 11), 0x0F);
  EXPECT_EQ(con.AttrAt(52, 11), 0x0F);
  EXPECT_EQ(con.AttrAt(53, 11), 0x07);
  EXPECT_EQ(con.Line(12), Pad(six + std::string(63, '-')));
  EXPECT_EQ(con.AttrAt(7, 12), 0x0F);
  EXPECT_EQ(con.Text(1, 13, 14), six + kit::Repeat("▒", 7) + " ");
  EXPECT_EQ(con.Text(63, 13, 7), kit::Repeat("▒", 7));
  EXPECT_EQ(con.AttrAt(15, 13), 0x0F);
  EXPECT_EQ(con.AttrAt(63, 13), 0x07);
  EXPECT_EQ(con.Line(14), con.Line(12));
  // The sticker covers columns 23 to 54 of lines 15 to 18.
  EXPECT_EQ(con.Line(15), Pad(six + kit::Repeat("▒", 16) + "  ┌" + kit::Repeat("─", 26) + "┐  " +
                              kit::Repeat("▒", 15)));
  EXPECT_EQ(con.Text(23, 16, 32), "  │   *  NUEVA VERSION  *    │  ");
  EXPECT_EQ(con.Text(23, 17, 32), "  │  Revisada Abril del '92  │  ");
  EXPECT_EQ(con.Text(23, 18, 32), "  └──────────────────────────┘  ");
  for (int y = 15; y <= 18; ++y) {
    EXPECT_EQ(con.AttrAt(23, y), 0x70) << y;
    EXPECT_EQ(con.AttrAt(54, y), 0x70) << y;
    EXPECT_EQ(con.AttrAt(55, y), 0x07) << y;
  }
  EXPECT_EQ(con.Text(1, 17, 22), "        ┌───────┐     ");
  EXPECT_EQ(con.Text(1, 18, 18), "        │       │▒");
  EXPECT_EQ(con.Line(19), Pad("      ┌─│ Pulse │▒ " + kit::Repeat("─", 49) + "┐"));
  EXPECT_EQ(con.Line(20),
            Pad("      │ │       │▒     ≡    Z O L A N      Two  Way Radios    ≡     │"));
  EXPECT_EQ(con.Line(21), Pad("      └─│ ENTER │▒ " + kit::Repeat("─", 49) + "┘"));
  EXPECT_EQ(con.Line(22), Pad("        │       │▒"));
  EXPECT_EQ(con.Line(23), Pad("        └───────┘▒"));
  // Column 18 is the shadow of the drawn key and stays in normal intensity, unlike the key beside
  // it.
  for (int y = 18; y <= 23; ++y) EXPECT_EQ(con.AttrAt(18, y), 0x07) << y;
  EXPECT_EQ(con.AttrAt(17, 20), 0x0F);
  EXPECT_EQ(con.AttrAt(24, 20), 0x0F);
  EXPECT_EQ(con.Text(1, 24, 22), std::string(10, ' ') + kit::Repeat("▒", 8) + "    ");
  EXPECT_EQ(con.AttrAt(23, 24), 0x0F);
  EXPECT_EQ(con.AttrAt(68, 24), 0x0F);
  EXPECT_EQ(con.AttrAt(69, 24), 0x07);

  // Falling sweep to 500 Hz, the pause, then the sweep down to 250 Hz.
  std::vector<ToneEvent> want = kit::testing::FallingSweepTones(500);
  want.push_back({ToneEvent::kDelay, 1500});
  for (const ToneEvent& e : kit::testing::FallingSweepTones(250)) want.push_back(e);
  // The whole list is compared, so a sound made for an ignored key would fail here too.
  EXPECT_EQ(con.Tones(), want);
}

}  // namespace
}  // namespace q415
