/*
 * Checks the board picture that diodos draws and its refusal without the family marker. No keys
 * are queued, so a run that returns also shows that the program waits for none.
 */
#include "mt318/diodos.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/testing/workshop_fixture.h"

namespace mt318 {
namespace {

using namespace kit::testing;

TEST(Mt318Diodos, DrawsTheBoardAndEndsAtOnce) {
  Workshop dir(marker::kMt318);
  HeadlessConsole con;
  EXPECT_EQ(con.Run("diodos", DiodosProgram), 0);  // no key read
  EXPECT_EQ(con.Text(5, 10, 2), "TX") << con.Snapshot();
  EXPECT_EQ(con.Text(5, 15, 2), "RX");
  for (int top : {8, 13}) {
    for (const DiodePosition& p : kDiodePositions) {
      SCOPED_TRACE(std::string(p.label) + " " + std::to_string(top));
      EXPECT_EQ(con.Text(p.x, top, static_cast<int>(std::string(p.label).size())), p.label);
      EXPECT_EQ(con.Text(p.x, top + 1, 1), "┬");
      EXPECT_EQ(con.Text(p.x, top + 2, 1), "▼");
      EXPECT_EQ(con.Text(p.x, top + 3, 1), "┴");
    }
  }
  EXPECT_EQ(con.Text(3, 5, 1), "╔");
  EXPECT_EQ(con.Text(77, 21, 2), "╝░");
  EXPECT_NE(con.Line(24).find("<ESC>"), std::string::npos);
  EXPECT_EQ(con.AttrAt(1, 24), 0x70);
}

TEST(Mt318Diodos, RefusesWithoutTheMenu) {
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("diodos", DiodosProgram), 0);
  EXPECT_EQ(con.Text(1, 2, 40), "NO PUEDO CORRER , FALTA INICIALIZACION !");
}

}  // namespace
}  // namespace mt318
