/*
 * Runs the opening screen on a headless console with scripted keys. One test stops it at the
 * prompt and checks the drawing and the first tone; the other lets a key end it and checks what
 * stays on the screen.
 */
#include "launcher/screen.h"

#include <gtest/gtest.h>

#include "kit/core/text.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"

namespace {

using namespace kit::testing;
using kit::Repeat;

TEST(Screen, DrawsThePresentationAndWaitsForAnyKey) {
  HeadlessConsole con;
  // No key is scripted, so the wait itself throws, and the screen is left as the user sees it,
  // prompt included.
  EXPECT_THROW(con.Run("screen", launcher::ScreenProgram), kit::testing::ScriptExhausted);
  EXPECT_EQ(con.Text(21, 25, 39), "Presione una tecla para continuar . . .") << con.Snapshot();
  EXPECT_EQ(con.Text(23, 2, 33), "┌──────────────────────────────┐▓");
  EXPECT_EQ(con.Text(23, 3, 33), "│  ZOLAN . . . Two way radios  │░");
  EXPECT_EQ(con.Text(23, 5, 33), "▓▓" + Repeat("░", 31));
  EXPECT_EQ(con.AttrAt(26, 3), 0x0F);
  for (const char* family : {"KARVON SRL", "LX-27", "MT-318", "Q-415"})
    EXPECT_NE(con.ScreenText().find(family), std::string::npos) << family;
  EXPECT_NE(con.Line(21).find("Desarrollado por Kivra Software"), std::string::npos);
  ASSERT_FALSE(con.Tones().empty());
  EXPECT_EQ(con.Tones()[0], (kit::testing::ToneEvent{kit::testing::ToneEvent::kSound, 800}));
}

TEST(Screen, AnyKeyEndsItAndOnlyThePromptGoes) {
  // An extended key is read whole, so its scan code is not left for the launcher.
  for (bool extended : {false, true}) {
    HeadlessConsole con;
    if (extended)
      con.Down().Type("x");
    else
      con.Type(" x");
    EXPECT_EQ(con.Run("screen", launcher::ScreenProgram), 0);
    // Just the "x" may remain: the space counts as one key, and Down goes together with its scan
    // code.
    EXPECT_EQ(con.KeysLeft(), 1u);
    EXPECT_EQ(con.Line(25), Pad(""));
    std::string shadow;  // of the software house's box
    // The box spans columns 20 to 59; its shadow on the row below runs from 22 to 60.
    for (int x = 1; x <= 80; ++x) shadow += x >= 22 && x <= 60 ? "░" : "▓";
    EXPECT_EQ(con.Line(23), shadow) << con.Snapshot();
  }
}

}  // namespace
