/*
 * Runs HelpMenu directly, without the family menu around it, and checks paging, page texts,
 * attributes and the way out. A script that stops inside the help makes Run throw ScriptExhausted,
 * which leaves the current page or menu on the screen to be read. Only the last test lets HelpMenu
 * return, to see what it leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/core/text.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"
#include "lx27/menu.h"

namespace lx27 {
namespace {

using namespace kit::testing;

// Each bar is 46 columns wide, for instance 37 + 6 + 3 here; the checks append one blank to fill
// the 47-column window. A bar offers only the keys that lead somewhere, so the first page lacks
// PgUp and the last lacks PgDn.
const std::string kFirstBar = kit::Repeat("█", 37) + " PgDn " + kit::Repeat("█", 3);
const std::string kMiddleBar =
    kit::Repeat("█", 16) + " PgUp " + kit::Repeat("█", 2) + " PgDn " + kit::Repeat("█", 16);
const std::string kLastBar = kit::Repeat("█", 37) + " PgUp " + kit::Repeat("█", 3);

// The page window is columns 15 to 61, lines 7 to 19 of the screen.
std::string PageLine(const HeadlessConsole& con, int line) {
  return con.Text(15, 6 + line, 47);
}

struct Paging {
  const char* keys;  // from the topic menu
  const char* title;
  const std::string* bar;
};

TEST(Lx27Help, PagesClampAtBothEnds) {
  const Paging cases[] = {
      {"Ent", " \\ Programación :                          (1)", &kFirstBar},
      {"Ent PgUp", " \\ Programación :                          (1)", &kFirstBar},
      {"Ent PgDn PgDn", " \\ Programación :                          (3)", &kMiddleBar},
      {"Ent PgDn PgDn PgDn PgDn", " \\ Programación :                          (5)", &kLastBar},
      {"Ent PgDn PgDn PgDn PgDn PgDn PgDn PgUp", " \\ Programación :                          (4)",
       &kMiddleBar},
      {"Dn Ent Q Q Q Q Q Q Q Q", " \\ Rango de los cristales :                (9)", &kLastBar},
      {"Dn Ent Q Q I", " \\ Rango de los cristales :                (2)", &kMiddleBar},
      {"Dn Dn Ent PgDn", " \\ Separación entre Canales :              (2)", &kLastBar},
      {"P P Ent PgDn PgDn PgUp PgUp", " \\ Separación entre Canales :              (1)",
       &kFirstBar},
      {"Ent PgDn x", " \\ Programación :                          (2)", &kMiddleBar},
  };
  for (const Paging& c : cases) {
    Workshop dir(marker::kLx27);
    HeadlessConsole con;
    con.Keys(c.keys);
    EXPECT_THROW(con.Run("lx-27", HelpMenu), ScriptExhausted) << c.keys;
    const std::string snap = con.Snapshot();
    EXPECT_EQ(PageLine(con, 2), std::string(c.title) + " ") << c.keys << "\n" << snap;
    EXPECT_EQ(PageLine(con, 13), *c.bar + " ") << c.keys << "\n" << snap;
    EXPECT_EQ(con.AttrAt(16, 8), 0x0F);
  }
}

TEST(Lx27Help, PageTextsAndTheirAttributes) {
  struct Look {
    const char* keys;
    int line;
    const char* text;  // the page line, 47 columns, trailing blanks left off
    // Counted from 1 within the page, so column 10 is screen column 24.
    int bright_col;    // a column of the line that is bright, 0: none
    bool whole_line_bright;
  } cases[] = {
      {"Ent", 9, "       N = (Fop - (Xtal TX * 4)) / Pasos", 10, true},
      {"Ent", 4, " La forma de programar el handy LX-27 consiste", 0, false},
      {"Ent PgDn PgDn PgDn PgDn", 6, " programable es `2999' ( pata 16 en uno lógico", 0, false},
      {"Ent PgDn PgDn PgDn PgDn", 4, "                ■ IMPORTANTE ■", 18, true},
      {"Dn Ent PgDn", 4, " BANDA 1:   TX = 33.7513 , RX = 29.5623", 2, true},
      {"Dn Ent PgDn", 9, "               6.25 Khz -----  153.745 Mhz", 0, false},
      {"Dn Ent PgDn PgDn PgDn PgDn PgDn PgDn PgDn", 4, " BANDA 7:   TX = 40.0000 , RX = 35.7750", 2,
       true},
      {"Dn Ent PgDn PgDn PgDn PgDn PgDn PgDn PgDn", 6, " Límite Inferior ------------  160.000 Mhz",
       0, false},
      {"Dn Dn Ent", 8, " Los cristales pueden ser de : 2.560 Mhz", 32, false},
      {"Dn Dn Ent", 10, "                               6.400 Mhz", 32, false},
      {"Dn Dn Ent PgDn", 5, " pasos de 2.5 Khz ,5.0 Khz y 6.25 Khz respec.", 11, false},
  };
  for (const Look& c : cases) {
    Workshop dir(marker::kLx27);
    HeadlessConsole con;
    con.Keys(c.keys);
    EXPECT_THROW(con.Run("lx-27", HelpMenu), ScriptExhausted);
    std::string line = PageLine(con, c.line);
    // Drops the trailing blanks; on an all-blank line npos + 1 wraps to 0 and the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, c.text) << c.keys << "\n" << con.Snapshot();
    if (c.bright_col) {
      EXPECT_EQ(con.AttrAt(14 + c.bright_col, 6 + c.line), 0x0F) << c.text;
    }
    // Column 1 of the page tells a fully bright line from one with only a bright part.
    EXPECT_EQ(con.AttrAt(15, 6 + c.line), c.whole_line_bright ? 0x0F : 0x07) << c.text;
  }
  // Separación, page 2, line 5: normal, bright, normal, bright, normal.
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Keys("Dn Dn Ent PgDn");
  EXPECT_THROW(con.Run("lx-27", HelpMenu), ScriptExhausted);
  std::string attrs;
  // Samples one column in each of the five runs, on screen row 6 + 5 = 11, so a wrong boundary
  // shows up as a changed letter.
  for (int col : {1, 11, 28, 29, 38}) attrs += con.AttrAt(14 + col, 11) == 0x0F ? 'B' : 'n';
  EXPECT_EQ(attrs, "nBnBn");
}

TEST(Lx27Help, MenuMovesAndEscReturnsToItemOne) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  // Left and Right do nothing; H and P move; ESC from a topic comes back to
  // the menu with item 1 selected.
  con.Keys("Dn Lt Rt H Ent PgDn Esc");
  EXPECT_THROW(con.Run("lx-27", HelpMenu), ScriptExhausted);
  const std::string snap = con.Snapshot();
  EXPECT_EQ(con.Text(18, 6, 41), "╔═══════════════ H E L P ═══════════════╗") << snap;
  EXPECT_EQ(con.Text(19, 9, 8), " Sobre :") << snap;
  EXPECT_EQ(con.Text(19, 11, 39), "  ■ PROGRAMACION                       ") << snap;
  EXPECT_EQ(con.AttrAt(19, 11), 0x70);
  EXPECT_EQ(con.AttrAt(57, 11), 0x70);
  EXPECT_EQ(con.Text(21, 13, 21), "■ RANGO de los XTALS ") << snap;
  EXPECT_EQ(con.AttrAt(21, 13), 0x07);
  EXPECT_EQ(con.Text(30, 17, 12), " -- SALIR --") << snap;
  // The cursor rests right behind " Sobre :", which starts at column 19 and is 8 wide.
  EXPECT_EQ(con.Cursor(), std::make_pair(27, 9));
}

TEST(Lx27Help, SalirAndEscLeaveOverDarkShade) {
  // SALIR is the fourth item, reached by wrapping upwards or by three Downs; choosing it has the
  // same effect as ESC.
  for (const char* keys : {"Esc", "Up Ent", "Dn Dn Dn Ent"}) {
    Workshop dir(marker::kLx27);
    HeadlessConsole con;
    con.Keys(keys);
    con.Run("lx-27", [] {
      HelpMenu();
      // Written in the same run, so that its position reveals the window and cursor HelpMenu
      // leaves.
      kit::Write("!");
    });
    EXPECT_EQ(con.KeysLeft(), 0u) << keys;
    const std::string shade = kit::Repeat("▓", 42);
    for (int y = 4; y <= 19; ++y) EXPECT_EQ(con.Text(18, y, 42), shade) << keys << " line " << y;
    // Column 60 is the first one right of the 42 shaded columns, 18 to 59.
    EXPECT_EQ(con.Text(60, 19, 1), "!") << "the full screen is the window again";
  }
}

}  // namespace
}  // namespace lx27
