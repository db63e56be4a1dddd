#include "lx27/kivra.h"

#include <gtest/gtest.h>

#include "kit/testing/workshop_fixture.h"

namespace lx27 {
namespace {

using namespace kit::testing;

// Covers the whole screen with one character so what kivra leaves alone
// shows.
void FillScreen() {
  kit::TextColor(kit::kLightCyan);
  kit::TextBackground(kit::kBlue);
  for (int y = 1; y <= 25; ++y) {
    kit::GotoXY(1, y);
    kit::WriteChars('#', y == 25 ? 79 : 80);
  }
  kit::NormVideo();
  kit::GotoXY(80, 25);  // kivra takes its normal video from this cell
}

TEST(Kivra, DrawsItsBoxesOverTheScreenAndEndsOnSpaceOnly) {
  Workshop dir(marker::kLx27);
  HeadlessConsole con;
  con.Run("filler", FillScreen);
  con.Enter().Type("x").Type(" ");
  EXPECT_EQ(con.Run("kivra", KivraProgram), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  const std::string snap = con.Snapshot();

  EXPECT_EQ(
      con.Text(15, 5, 48), "╔" + std::string() +
                               [] {
                                 std::string s;
                                 for (int i = 0; i < 46; ++i) s += "═";
                                 return s;
                               }() +
                               "╗")
      << snap;
  EXPECT_EQ(con.Text(15, 8, 49), "║       ▓▓▓▓▓▓▓▓          K  I  V  R  A        ║░") << snap;
  EXPECT_EQ(con.Text(15, 11, 49), "║    ▓▓▓▓▓▓▓▓▓▓▓▓▓▓                            ║░") << snap;
  EXPECT_EQ(con.Text(15, 13, 37), "║        ▓▓▓▓▓▓▓          Creado por:") << snap;
  EXPECT_EQ(con.AttrAt(23, 8), 0x0F);  // emblem top rows: all high
  EXPECT_EQ(con.AttrAt(40, 8), 0x0F);
  EXPECT_EQ(con.AttrAt(24, 13), 0x0F);  // lower rows: shade high, text normal
  EXPECT_EQ(con.AttrAt(40, 13), 0x07);
  EXPECT_EQ(con.AttrAt(15, 8), 0x07);  // borders normal
  // The tool box covers the shadow up to column 31.
  EXPECT_EQ(con.Text(32, 20, 33), "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░#") << snap;
  EXPECT_EQ(con.Text(10, 18, 22), "╔═══════════════════╗ ") << snap;
  EXPECT_EQ(con.Text(10, 19, 22), "║  Compilado en :   ║░") << snap;
  EXPECT_EQ(con.AttrAt(10, 19), 0x0F);
  EXPECT_EQ(con.AttrAt(31, 19), 0x07);
  EXPECT_EQ(con.Text(10, 22, 22), "╚═══════════════════╝░") << snap;
  EXPECT_EQ(con.Text(12, 23, 20), "░░░░░░░░░░░░░░░░░░░░") << snap;
  EXPECT_EQ(con.Text(39, 23, 39), " Presione <SPACE> para continuar . . . ") << snap;
  // Outside its boxes the screen is as the menu left it.
  EXPECT_EQ(con.Line(4), std::string(80, '#')) << snap;
  EXPECT_EQ(con.Text(1, 12, 14), std::string(14, '#')) << snap;
  EXPECT_EQ(con.Text(64, 12, 17), std::string(17, '#')) << snap;
  EXPECT_EQ(con.AttrAt(1, 12), 0x1B);
  EXPECT_EQ(con.Text(15, 5, 49).substr(con.Text(15, 5, 48).size()), "#")
      << snap;  // no ░ after the top
  EXPECT_EQ(con.Tones().front(), (kit::testing::ToneEvent{kit::testing::ToneEvent::kSound, 3000}));
}

TEST(Kivra, RefusesWithoutTheMenusMarker) {
  Workshop dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("kivra", KivraProgram), 0);
  EXPECT_EQ(con.Line(2).substr(0, 40), "NO PUEDO CORRER , FALTA INICIALIZACION !");
}

}  // namespace
}  // namespace lx27
