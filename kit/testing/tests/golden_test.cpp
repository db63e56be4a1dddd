// The goldens themselves: a file holds a screen exactly, any one changed cell
// or a moved cursor fails the comparison by name, and the update writes what
// the comparison then accepts.
#include "kit/testing/golden.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "kit/dos/console.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"
#include "kit/testing/printers.h"

namespace kit {
namespace {

using namespace kit::testing;

// Every byte and every attribute somewhere on the screen.
ScreenBuffer EveryByteAndAttribute() {
  ScreenBuffer s;
  // The byte wraps at 256 and the attribute moves on one step in seven cells. Attribute 255 first
  // comes at cell 255 x 7 = 1785, so the 2000 cells are enough for all 256 attributes as well as
  // all the bytes.
  for (int i = 0; i < kLines * kColumns; ++i)
    s.cells[i / kColumns][i % kColumns] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 7)};
  // Counted from 0 here; the golden writes the same place from 1, as 80,25.
  s.cursor_x = 79;
  s.cursor_y = 24;
  return s;
}

bool Same(const ScreenBuffer& a, const ScreenBuffer& b) {
  return DiffScreens(a, b).empty();
}

// Sets ZOLAN_UPDATE_GOLDENS for its life.
struct UpdatingGoldens {
  // MatchesGolden writes the file while the variable is set and compares once it is gone, so the
  // tests give this object a block of its own and compare after it.
  UpdatingGoldens() { ::setenv(kUpdateGoldensVariable, "1", 1); }
  ~UpdatingGoldens() { ::unsetenv(kUpdateGoldensVariable); }
};

TEST(Golden, TheFileHoldsEveryCellExactly) {
  const ScreenBuffer screen = EveryByteAndAttribute();
  const std::string text = RenderGolden(screen, "all of it");
  EXPECT_TRUE(text.starts_with("# all of it\n"));
  EXPECT_NE(text.find("|␀☺☻♥"), std::string::npos);  // bytes 0 to 3 as they show
  EXPECT_NE(text.find("cursor 80,25\n"), std::string::npos);
  ScreenBuffer back;
  // No cell of the first screen has this pair of byte and attribute, so a cell that ParseGolden
  // left unwritten would show up in the diff.
  back.Fill({'x', 0x4E});
  std::string error;
  ASSERT_TRUE(ParseGolden(text, back, error)) << error;
  EXPECT_TRUE(Same(screen, back)) << DiffScreens(screen, back);
  // Bytes 0, 32 and 255 all show blank, and stay three bytes.
  ScreenBuffer blanks;
  blanks.cells[0][0].ch = 0;
  blanks.cells[0][2].ch = 255;
  ASSERT_TRUE(ParseGolden(RenderGolden(blanks, "blanks"), back, error)) << error;
  EXPECT_EQ(back.cells[0][0].ch, 0);
  EXPECT_EQ(back.cells[0][1].ch, ' ');
  EXPECT_EQ(back.cells[0][2].ch, 255);
}

TEST(Golden, OneChangedCellOrTheCursorFailsNamingIt) {
  TempDir dir;
  HeadlessConsole con;
  con.Run("box", [] {
    // GotoXY counts from 1, the cells from 0: MENU fills cells[4][9] to cells[4][12], which the
    // report calls row 5, columns 10 to 13, and the cursor ends at 14,5.
    kit::SetTextAttr(0x1E);
    kit::GotoXY(10, 5);
    kit::Write("MENU");
  });
  const std::filesystem::path file = dir.path() / "menu.screen";
  {
    UpdatingGoldens update;
    ASSERT_TRUE(MatchesGolden(con.Screen().video, file, "a menu"));
  }
  ASSERT_TRUE(MatchesGolden(con.Screen().video, file, "a menu"));

  // The blank cell case puts byte 0 where a space was: both look empty on screen, yet the
  // comparison must tell them apart, since it goes by byte.
  struct Case {
    const char* what;
    void (*change)(ScreenBuffer&);
    const char* named;
  } cases[] = {
      {"character", [](ScreenBuffer& s) { s.cells[4][11].ch = 'X'; },
       "row 5, column 12: expected 'N' 1E, actual 'X' 1E"},
      {"attribute", [](ScreenBuffer& s) { s.cells[4][9].attr = 0x9E; },
       "row 5, column 10: expected 'M' 1E, actual 'M' 9E"},
      {"blank cell", [](ScreenBuffer& s) { s.cells[24][79].ch = 0; },
       "row 25, column 80: expected ' ' 07, actual '␀' 07"},
      {"cursor", [](ScreenBuffer& s) { s.cursor_x = 0; }, "cursor: expected 14,5, actual 1,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenBuffer changed = con.Screen().video;
    c.change(changed);
    const ::testing::AssertionResult result = MatchesGolden(changed, file, "a menu");
    ASSERT_FALSE(result);
    const std::string report = result.message();
    EXPECT_NE(report.find(c.named), std::string::npos) << report;
    EXPECT_NE(report.find("ZOLAN_UPDATE_GOLDENS=1"), std::string::npos);
    // Only the one cell is listed.
    EXPECT_EQ(DiffScreens(con.Screen().video, changed), std::string(c.named) + "\n");
  }
}

TEST(Golden, ManyChangesAreCountedPastTheLimit) {
  ScreenBuffer a, b;
  b.Fill({'#', 0x07});
  // A new screen is blanks in 07, so all 2000 cells differ from the '#' ones. With a limit of 3
  // the first three of row 1 are listed and the other 1997 only counted.
  const std::string diff = DiffScreens(a, b, 3);
  EXPECT_NE(diff.find("row 1, column 3: expected ' ' 07, actual '#' 07\n"), std::string::npos);
  EXPECT_EQ(diff.find("column 4"), std::string::npos);
  EXPECT_NE(diff.find("... and 1997 cells more\n"), std::string::npos) << diff;
}

TEST(Golden, AMissingGoldenFailsAndTheUpdateWritesIt) {
  TempDir dir;
  const ScreenBuffer screen = EveryByteAndAttribute();
  // The folder goldens does not exist yet either, so the update has to make it before the file.
  const std::filesystem::path file = dir.path() / "goldens" / "new.screen";
  const ::testing::AssertionResult missing = MatchesGolden(screen, file, "new");
  ASSERT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("no golden"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file));
  {
    UpdatingGoldens update;
    EXPECT_TRUE(MatchesGolden(screen, file, "new"));
  }
  EXPECT_TRUE(MatchesGolden(screen, file, "new"));
}

TEST(Golden, AMalformedFileIsNamedByLine) {
  const std::string good = RenderGolden(ScreenBuffer{}, "t");
  const size_t first_row = good.find("\n|") + 1;  // line 5
  auto replaced = [&](std::string_view from, std::string_view to, size_t at = 0) {
    std::string s = good;
    // Changes a copy, at the first match from `at` on, which steps over the earlier blocks. A text
    // that is not found makes replace throw out_of_range, so a case cannot quietly test the good
    // file.
    s.replace(s.find(from, at), from.size(), to);
    return s;
  };
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {replaced("| ", "|"), "line 5: 79 characters, not 80"},
      {replaced("| ", "|  "), "line 5: more than 80 characters"},
      {replaced("|7", "|G", good.find("# foreground")), "line 31: not a hex digit at column 1"},
      {replaced("|0", "|00", good.find("# background")), "line 57: 81 digits, not 80"},
      {replaced("cursor 1,1", "cursor 81,1"), "line 82: neither a comment"},
      {replaced("cursor 1,1\n", ""), "75 of 75 rows, no cursor line"},
      {good.substr(0, first_row) + good.substr(good.find('\n', first_row) + 1), "74 of 75 rows"},
      {good + "|" + std::string(80, '0') + "|\n", "line 83: a row after the 75 rows"},
      {replaced("| ", "|\x01"), "line 5: a character of no code page 437 byte at column 1"},
  };
  for (const Case& c : cases) {
    ScreenBuffer s;
    std::string error;
    EXPECT_FALSE(ParseGolden(c.text, s, error)) << c.error;
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

TEST(Golden, AGoldenNoSceneNamesIsFound) {
  TempDir dir;
  // Bare names land in the TempDir, which is the current folder. menu.screen has its scene and
  // notes.txt is no .screen file, which leaves old.screen.
  for (const char* name : {"menu.screen", "old.screen", "notes.txt"}) std::ofstream{name};
  const std::vector<GoldenScene> scenes = {{"menu", "", "p", nullptr, nullptr, ""}};
  EXPECT_EQ(GoldensWithoutScene(dir.path(), scenes), std::vector<std::string>{"old.screen"});
}

// A message shown for a second and wiped, then a prompt.
void MessageThenPrompt() {
  kit::ClrScr();
  kit::GotoXY(1, 1);
  // The scripts below hold one key, x: this read takes it, and the last read finds none left, by
  // which time NO has been wiped.
  kit::Write(kit::ReadKey() == 'x' ? "NO" : "SI");
  kit::Delay(1000);
  kit::ClrScr();
  kit::ReadKey();
}

TEST(GoldenScript, TheScreenWhenKeysRunOutOrDuringAPause) {
  HeadlessConsole waiting;
  waiting.Keys("x");
  // With no pause given, the screen is taken where the keys run out, after the wipe; given 1000,
  // it is taken in the Delay(1000), with NO still up. A length that no Delay here has, 500,
  // throws.
  EXPECT_EQ(ScreenAtScriptEnd(waiting, "msg", MessageThenPrompt).cells[0][0].ch, ' ');
  HeadlessConsole pausing;
  pausing.Keys("x");
  EXPECT_EQ(ScreenAtScriptEnd(pausing, "msg", MessageThenPrompt, 1000).cells[0][0].ch, 'N');
  HeadlessConsole other_pause;
  other_pause.Keys("x");
  EXPECT_THROW(ScreenAtScriptEnd(other_pause, "msg", MessageThenPrompt, 500), std::runtime_error);
}

// What a failed EXPECT_EQ shows of the structs the tests compare.
TEST(Printing, StructsReadableInFailedComparisons) {
  EXPECT_EQ(::testing::PrintToString(TickTones(500, 50)), "{ sound 500, delay 50, nosound }");
  using Sound = kit::sound::ToneEvent;
  EXPECT_EQ(::testing::PrintToString(std::vector<Sound>{
                {Sound::kSound, 440}, {Sound::kPause, 100000}, {Sound::kNoSound, 0}}),
            "{ sound 440, pause 100000, nosound }");
  EXPECT_EQ(::testing::PrintToString(Cell{'A', 0x70}), "'A' 70");
  EXPECT_EQ(::testing::PrintToString(Cell{0xC9, 0x8F}), "byte 201 8F");
  TerminalTraits t;
  t.can_repeat = true;
  t.acs_pairs = "qqxx";
  EXPECT_EQ(::testing::PrintToString(std::optional<TerminalTraits>(t)),
            "({rep 1, xenl 0, bce 0, smacs \"\", rmacs \"\", enacs \"\", acsc \"qqxx\"})");
}

}  // namespace
}  // namespace kit
