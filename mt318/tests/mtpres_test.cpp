/*
 * Runs the presentation program on a scripted console and checks its finished screen, the keys it
 * accepts and its full sequence of sounds. Overlapping boxes and their shadows are pinned down by
 * both text and attribute, since some neighbouring cells show the same character. The marker file
 * must exist beforehand, otherwise the program gives its refusal and returns.
 */
#include "mt318/mtpres.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/text.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"

namespace mt318 {
namespace {

using namespace kit::testing;

class Mt318Mtpres : public ::testing::Test {
 protected:
  Workshop dir{marker::kMt318};
  HeadlessConsole con;
};

TEST_F(Mt318Mtpres, ScreenAndItsSounds) {
  // Had Enter, Esc or x ended the program, the keys after it would remain unread and the KeysLeft
  // check would fail.
  con.Enter().Esc().Type("x ");
  EXPECT_EQ(con.Run("mtpres", MtpresProgram), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);  // only SPACE ended it

  const std::string ten(10, ' ');
  EXPECT_EQ(con.Line(1), Pad(ten + kit::Repeat("▒", 49))) << con.Snapshot();
  EXPECT_EQ(con.Line(2), Pad(ten + "▒▒" + std::string(45, ' ') + "▒▒"));
  for (int y = 3; y <= 9; ++y) {
    const std::string line = con.Line(y);
    EXPECT_EQ(con.Text(1, y, 12), ten + "▒▒") << y;
    EXPECT_EQ(con.Text(13, y, 4), "    ") << y;
    EXPECT_EQ(con.Text(55, y, 26), "   ▒▒" + std::string(21, ' ')) << y;
    // Only the presence of a full block is required in columns 17 to 54, so the drawing's exact
    // shape is left open.
    EXPECT_NE(con.Text(17, y, 38).find("█"), std::string::npos) << y;
  }
  // The sticker over the lower left corner of the frame.
  EXPECT_EQ(con.Line(10), Pad(" ┌" + kit::Repeat("─", 28) + "┐ " + std::string(25, ' ') + "▒▒"));
  // The frame's lower edge runs from column 11 to 59; the sticker and its shadow cover it up to
  // 32, which leaves 27 cells.
  EXPECT_EQ(con.Line(11), Pad(" │  Versión 1.5    REVISION   │▒" + kit::Repeat("▒", 27)));
  EXPECT_EQ(con.Line(12), Pad(" │  -----------     4/1992    │▒"));
  EXPECT_EQ(con.Line(13), Pad(" └────────────────────────────┘▒"));
  EXPECT_EQ(con.Line(14), Pad("   " + kit::Repeat("▒", 29)));
  EXPECT_EQ(con.AttrAt(3, 11), 0x0F);
  // The sticker's shadow and the frame use the same character, so only the attribute shows where
  // one ends and the other begins.
  EXPECT_EQ(con.AttrAt(32, 11), 0x07);
  EXPECT_EQ(con.AttrAt(33, 11), 0x0F);  // the frame's own edge, still high
  EXPECT_EQ(con.AttrAt(4, 14), 0x07);
  // The notice box.
  EXPECT_EQ(con.Line(15), Pad(std::string(16, ' ') + "┌" + kit::Repeat("─", 60) + "┐"));
  for (int y = 16; y <= 20; ++y) {
    EXPECT_EQ(con.Text(17, y, 1), "│") << y;
    EXPECT_EQ(con.Text(78, y, 3), "│▒ ") << y;
    EXPECT_EQ(con.AttrAt(78, y), 0x0F);
    EXPECT_EQ(con.AttrAt(79, y), 0x07);
  }
  EXPECT_EQ(con.Text(18, 19, 60), std::string(60, ' '));
  EXPECT_EQ(con.Text(75, 20, 4), "5  │");  // two columns short of the border
  EXPECT_EQ(con.Line(21), Pad(std::string(16, ' ') + "└" + kit::Repeat("─", 60) + "┘▒"));
  EXPECT_EQ(con.Line(22), Pad(std::string(18, ' ') + kit::Repeat("▒", 61)));
  EXPECT_EQ(con.AttrAt(19, 22), 0x07);
  EXPECT_EQ(con.Line(24), Pad("Presione <SPACE> para continuar. . . "));
  EXPECT_EQ(con.AttrAt(1, 24), 0x07);

  // Eleven ticks 75 ms apart, the last followed by 800 ms; then two sweeps
  // with 200 ms between them.
  std::vector<ToneEvent> expected;
  for (int i = 0; i < 11; ++i) {
    expected.push_back({ToneEvent::kSound, 2000});
    expected.push_back({ToneEvent::kDelay, 50});
    expected.push_back({ToneEvent::kNoSound, 0});
    // Each tick lasts 50 ms plus a 25 ms pause, which makes the 75; the eleventh takes the long
    // pause instead.
    expected.push_back({ToneEvent::kDelay, i == 10 ? 800u : 25u});
  }
  auto sweep = [&] {
    for (const ToneEvent& e : kit::testing::FallingSweepTones()) expected.push_back(e);
  };
  sweep();
  expected.push_back({ToneEvent::kDelay, 200});
  sweep();
  // The whole list is compared, so an extra, missing or reordered event fails as well.
  EXPECT_EQ(con.Tones(), expected);
}

TEST_F(Mt318Mtpres, EnterDoesNotEndIt) {
  con.Enter();
  EXPECT_THROW(con.Run("mtpres", MtpresProgram), ScriptExhausted);
}

TEST(Mt318MtpresMarker, RefusesWithoutTheMenu) {
  // A folder without the marker, which is why this test does not use the fixture.
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("mtpres", MtpresProgram), 0);
  EXPECT_EQ(con.Line(2), Pad("NO PUEDO CORRER , FALTA INICIALIZACION !"));
  EXPECT_EQ(con.Line(1), Pad(""));
}

}  // namespace
}  // namespace mt318
