#include "mt318/info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/text.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"

namespace mt318 {
namespace {

using namespace kit::testing;

class Mt318Info : public ::testing::Test {
 protected:
  Workshop dir{marker::kMt318};
  HeadlessConsole con;
};

TEST_F(Mt318Info, CreditsAndToolBox) {
  // ENTER and q must be read and ignored; only the final blank ends the program.
  con.Enter().Type("q ");
  EXPECT_EQ(con.Run("info", InfoProgram), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);

  const std::string indent(12, ' ');
  EXPECT_EQ(con.Line(1), Pad(indent + "╔" + kit::Repeat("═", 46) + "╗")) << con.Snapshot();
  EXPECT_EQ(con.Line(2), Pad(indent + "║" + std::string(46, ' ') + "║░ "));
  // Emblem rows right of the tool box (which covers columns 1 to 23 from
  // line 13): ▓ runs and texts at their columns inside the box.
  struct Row {
    int from, count;
    const char* text;
    int text_at;
  } rows[] = {{9, 8, "", 0},
              {8, 8, "K  I  V  R  A", 26},
              {7, 8, "", 0},
              {6, 8, "─ Software ─", 27},
              {5, 14, "", 0},
              {10, 8, "", 0},
              {9, 7, "Creado por:", 26},
              {8, 6, "", 0},
              {7, 5, nullptr, 26},
              {6, 4, "", 0},
              {5, 3, nullptr, 26}};
  for (int r = 0; r < 11; ++r) {
    const int y = 3 + r;
    SCOPED_TRACE(y);
    EXPECT_EQ(con.Text(13, y, 1), y == 13 ? "═" : "║");
    EXPECT_EQ(con.Text(60, y, 2), "║░");
    if (y < 13) {
      // One cell more than the run is read, so a run that is too long fails as well.
      EXPECT_EQ(con.Text(13 + rows[r].from, y, rows[r].count + 1),
                kit::Repeat("▓", rows[r].count) + " ");
      EXPECT_EQ(con.Text(13 + rows[r].from - 1, y, 1), " ");
    }
    // An empty text means the row has none, and nullptr marks a row whose text is not compared.
    if (rows[r].text && *rows[r].text) {
      // size() counts bytes, not cells, so the 20 cells read are cut to the byte length of the
      // expected UTF-8 text.
      EXPECT_EQ(con.Text(13 + rows[r].text_at, y, 20).substr(0, std::string(rows[r].text).size()),
                rows[r].text);
    }
  }
  EXPECT_NE(con.Text(39, 13, 21).find("?\?\?-?\?\?\?"), std::string::npos);
  EXPECT_EQ(con.Text(24, 14, 38), std::string(36, ' ') + "║░");
  EXPECT_EQ(con.Text(24, 15, 38), kit::Repeat("═", 36) + "╝░");
  EXPECT_EQ(con.Text(24, 16, 57), kit::Repeat("░", 38) + std::string(19, ' '));
  // The tool box over the lower left corner.
  EXPECT_EQ(con.Text(1, 13, 23), "╔" + kit::Repeat("═", 19) + "╗  ");
  EXPECT_EQ(con.Text(1, 14, 23), "║  Compilado en :   ║▒ ");
  EXPECT_EQ(con.Text(1, 15, 23), "║                   ║▒ ");
  // Only the borders of this line are checked; the 18 cells between them may hold anything.
  EXPECT_EQ(con.Text(1, 16, 2), "║ ");
  EXPECT_EQ(con.Text(21, 16, 3), "║▒ ");
  EXPECT_EQ(con.Text(1, 17, 23), "╚" + kit::Repeat("═", 19) + "╝▒ ");
  EXPECT_EQ(con.Line(18), Pad("  " + kit::Repeat("▒", 20)));
  for (int y = 1; y <= 18; ++y) EXPECT_EQ(con.AttrAt(14, y), 0x0F) << y;
  EXPECT_EQ(con.AttrAt(61, 16), 0x0F);
  EXPECT_EQ(con.Line(24), Pad("Presione <SPACE> para continuar. . ."));
  EXPECT_EQ(con.AttrAt(1, 24), 0x07);

  // The whole tone list is compared, so any sound besides the falling sweep fails the test.
  EXPECT_EQ(con.Tones(), kit::testing::FallingSweepTones());
}

TEST_F(Mt318Info, EnterDoesNotEndIt) {
  con.Enter();
  // Running out of keys shows that the program was still waiting after ENTER.
  EXPECT_THROW(con.Run("info", InfoProgram), ScriptExhausted);
}

TEST(Mt318InfoMarker, RefusesWithoutTheMenu) {
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("info", InfoProgram), 0);
  EXPECT_EQ(con.Line(2), Pad("NO PUEDO CORRER , FALTA INICIALIZACION !"));
}

}  // namespace
}  // namespace mt318
