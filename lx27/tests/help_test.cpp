#include <gtest/gtest.h>

#include <string>

#include "lx27/menu.h"
#include "lx27/tests/fixture.h"

namespace lx27 {
namespace {

using kit::testing::ScriptExhausted;
using testing::Lx27Console;

std::string Blocks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "█";
  return s;
}
const std::string kFirstBar = Blocks(37) + " PgDn " + Blocks(3);
const std::string kMiddleBar = Blocks(16) + " PgUp " + Blocks(2) + " PgDn " + Blocks(16);
const std::string kLastBar = Blocks(37) + " PgUp " + Blocks(3);

// The page window is columns 15 to 61, lines 7 to 19 of the screen.
std::string PageLine(const Lx27Console& t, int line) {
  return t.con.Text(15, 6 + line, 47);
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
    Lx27Console t;
    t.Keys(c.keys);
    EXPECT_THROW(t.con.Run("lx-27", HelpMenu), ScriptExhausted) << c.keys;
    const std::string snap = t.con.Snapshot();
    EXPECT_EQ(PageLine(t, 2), std::string(c.title) + " ") << c.keys << "\n" << snap;
    EXPECT_EQ(PageLine(t, 13), *c.bar + " ") << c.keys << "\n" << snap;
    EXPECT_EQ(t.con.AttrAt(16, 8), 0x0F);
  }
}

TEST(Lx27Help, PageTextsAndTheirAttributes) {
  struct Look {
    const char* keys;
    int line;
    const char* text;  // the page line, 47 columns, trailing blanks left off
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
    Lx27Console t;
    t.Keys(c.keys);
    EXPECT_THROW(t.con.Run("lx-27", HelpMenu), ScriptExhausted);
    std::string line = PageLine(t, c.line);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, c.text) << c.keys << "\n" << t.con.Snapshot();
    if (c.bright_col) {
      EXPECT_EQ(t.con.AttrAt(14 + c.bright_col, 6 + c.line), 0x0F) << c.text;
    }
    EXPECT_EQ(t.con.AttrAt(15, 6 + c.line), c.whole_line_bright ? 0x0F : 0x07) << c.text;
  }
  // Separación, page 2, line 5: normal, bright, normal, bright, normal.
  Lx27Console t;
  t.Keys("Dn Dn Ent PgDn");
  EXPECT_THROW(t.con.Run("lx-27", HelpMenu), ScriptExhausted);
  std::string attrs;
  for (int col : {1, 11, 28, 29, 38}) attrs += t.con.AttrAt(14 + col, 11) == 0x0F ? 'B' : 'n';
  EXPECT_EQ(attrs, "nBnBn");
}

TEST(Lx27Help, MenuMovesAndEscReturnsToItemOne) {
  Lx27Console t;
  // Left and Right do nothing; H and P move; ESC from a topic comes back to
  // the menu with item 1 selected.
  t.Keys("Dn Lt Rt H Ent PgDn Esc");
  EXPECT_THROW(t.con.Run("lx-27", HelpMenu), ScriptExhausted);
  const std::string snap = t.con.Snapshot();
  EXPECT_EQ(t.con.Text(18, 6, 41), "╔═══════════════ H E L P ═══════════════╗") << snap;
  EXPECT_EQ(t.con.Text(19, 9, 8), " Sobre :") << snap;
  EXPECT_EQ(t.con.Text(19, 11, 39), "  ■ PROGRAMACION                       ") << snap;
  EXPECT_EQ(t.con.AttrAt(19, 11), 0x70);
  EXPECT_EQ(t.con.AttrAt(57, 11), 0x70);
  EXPECT_EQ(t.con.Text(21, 13, 21), "■ RANGO de los XTALS ") << snap;
  EXPECT_EQ(t.con.AttrAt(21, 13), 0x07);
  EXPECT_EQ(t.con.Text(30, 17, 12), " -- SALIR --") << snap;
  EXPECT_EQ(t.con.Cursor(), std::make_pair(27, 9));
}

TEST(Lx27Help, SalirAndEscLeaveOverDarkShade) {
  for (const char* keys : {"Esc", "Up Ent", "Dn Dn Dn Ent"}) {
    Lx27Console t;
    t.Keys(keys);
    t.con.Run("lx-27", [] {
      HelpMenu();
      kit::Write("!");
    });
    EXPECT_EQ(t.con.KeysLeft(), 0u) << keys;
    std::string shade;
    for (int i = 0; i < 42; ++i) shade += "▓";
    for (int y = 4; y <= 19; ++y) EXPECT_EQ(t.con.Text(18, y, 42), shade) << keys << " line " << y;
    EXPECT_EQ(t.con.Text(60, 19, 1), "!") << "the full screen is the window again";
  }
}

}  // namespace
}  // namespace lx27
