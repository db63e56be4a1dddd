/*
 * Drives the series menu with scripted keys, first alone, then with probes in place of its
 * generators, then with the real 5913 generator, and last as real programs in a pseudo-terminal.
 * Each run has a Workshop folder, made before the console or session, and file names are relative
 * to it. The marker file ties the steps together: it must exist while the menu waits or a
 * generator runs, and be gone once the menu has ended. Both full runs must produce the same bytes,
 * built by one helper.
 */
#include "karvon/menu.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "karvon/generator.h"
#include "kit/core/text.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/walk.h"
#include "kit/testing/workshop_fixture.h"

namespace karvon {
namespace {

using kit::Repeat;
using namespace kit::testing;
namespace fs = std::filesystem;

// The data file of one simplex channel at 450000 kHz on model 5913, 12.5 kHz.
std::string OneChannelFile() {
  std::string bytes(256, '\x2E');
  // Kept as uint8_t because values such as 0xFF do not fit a signed char and would be refused in a
  // braced list of char; the copy converts them one by one.
  const uint8_t head[17] = {0xFF, 0xF4, 0xF5, 0xF6, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0,
                            0xF8, 0xF0, 0xF7, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0};
  // Overwrites the first 17 bytes in place, so the length stays 256 and 239 filler bytes follow.
  std::copy(std::begin(head), std::end(head), bytes.begin());
  return bytes;
}

// A registered program takes no arguments and returns nothing, so the probe leaves its finding
// here for the test to read.
bool g_marker_seen = false;
void MarkerProbe() {
  g_marker_seen = fs::exists(marker::kKarvon);
}

TEST(KarvonMenu, ScreenItemsAndLeaving) {
  Workshop dir;
  HeadlessConsole con;
  con.Up().Enter();  // Up from the first item wraps to "Salir del Programa"
  EXPECT_EQ(con.Run("karvon", KarvonMenuProgram), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_TRUE(con.Starts().empty());
  EXPECT_FALSE(fs::exists(marker::kKarvon));
  EXPECT_EQ(con.Line(1), Pad("« KARVON SRL Series » Versión 1.0 "));
  EXPECT_EQ(con.Line(2), Pad("Gracias por usar Kivra Software !"));

  HeadlessConsole shown;
  // With no keys scripted, the first wait throws, which freezes the screen and the folder as they
  // are while the menu waits. The run above removed its marker, so the one found next comes from
  // this run.
  EXPECT_THROW(shown.Run("karvon", KarvonMenuProgram), ScriptExhausted);
  EXPECT_TRUE(fs::exists(marker::kKarvon));
  EXPECT_EQ(dir.FileSize(marker::kKarvon), 256);
  EXPECT_NE(shown.Line(6).find("K A R V O N   S R L   Series"), std::string::npos)
      << shown.Snapshot();
  EXPECT_EQ(shown.Text(24, 11, 32), "╔" + Repeat("═", 30) + "╗");
  // One cell wider than the top border: the frame fills columns 24 to 55 and the shadow falls on
  // column 56.
  EXPECT_EQ(shown.Text(24, 17, 33), "╚" + Repeat("═", 30) + "╝░");
  EXPECT_EQ(shown.Text(26, 18, 31), Repeat("░", 31));
  EXPECT_EQ(shown.Text(32, 10, 17), " MENU  PRINCIPAL ");
  EXPECT_EQ(shown.AttrAt(33, 10), 0x0F);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(shown.Text(24, 12 + i, 33), std::string("║") + kKarvonItems[i] + "║░") << i;
  EXPECT_EQ(shown.AttrAt(25, 12), 0x70);
  // The bar covers the 30 cells inside the frame, columns 25 to 54, and leaves the borders alone.
  EXPECT_EQ(shown.AttrAt(54, 12), 0x70);
  EXPECT_EQ(shown.AttrAt(25, 13), 0x07);
  EXPECT_EQ(shown.AttrAt(1, 1), 0x07);
  EXPECT_EQ(shown.Text(1, 1, 3), "▓▓▓");
  EXPECT_EQ(shown.AttrAt(1, 24), 0x70);
  // The cursor waits on a cell in normal colours, which a generator started
  // from here takes as its own normal video.
  EXPECT_EQ(shown.Cursor(), std::make_pair(1, 25));
  EXPECT_EQ(shown.AttrAt(1, 25), 0x07);
}

TEST(KarvonMenu, EachItemStartsItsGeneratorWithTheMarkerInPlace) {
  struct Case {
    std::vector<uint8_t> keys;  // before ENTER; 0 then a scan code for an extended key
    const char* program;
  } cases[] = {
      {{}, "karvon5913.exe"},
      {{0, 80}, "karvon5986a.exe"},
      {{0, 80, 0, 80}, "karvon5986b.exe"},
      {{0, 72, 0, 72}, "karvon5907.exe"},
      {{'P', 'P', 'P', 'P', 'P', 'P'}, "karvon5986a.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Workshop dir;
    HeadlessConsole con;
    for (const char* name : kKarvonPrograms) con.Register(name, MarkerProbe);
    // 'P' is 80, the same number as the Down scan code but without the leading 0, and it moves the
    // bar down too. Six steps over five items go 2, 3, 4, 5, 1, 2 and end on the 5986a.
    for (uint8_t k : c.keys) con.Key(k);
    // Up then Enter leaves only if the bar is back on the first item after the generator ends;
    // from the second item it would start another program, and Starts() would show it.
    con.Enter().Up().Enter();
    // Cleared for each case, or a true left by an earlier one would hide a missing marker.
    g_marker_seen = false;
    EXPECT_EQ(con.Run("karvon", KarvonMenuProgram), 0);
    EXPECT_EQ(con.Starts(), std::vector<std::string>{c.program});
    EXPECT_TRUE(g_marker_seen);
    EXPECT_FALSE(fs::exists(marker::kKarvon));
  }
}

// The whole road headless: menu, generator, one channel, the table, the file,
// back to the menu and out.
TEST(KarvonMenu, OneChannelFromTheMenuToTheFile) {
  Workshop dir;
  HeadlessConsole con;
  con.Register("karvon5913.exe", karvon::ModelProgram<karvon::Model::k5913>);
  con.Enter();                                     // KARVON 5913
  con.Type("1").Enter().Down().Enter().Type("s");  // one channel at 12.5 kHz
  con.Type("s").Type("450000").Enter();            // simplex 450000 kHz
  con.Enter();                                     // the table's only page
  con.Type("s").Type("CANALES").Enter().Type("s").Type("s").Type(" ");
  con.Up().Enter();  // Salir del Programa
  EXPECT_EQ(con.Run("karvon", KarvonMenuProgram), 0) << con.Snapshot();
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(con.Starts(), std::vector<std::string>{"karvon5913.exe"});
  // Run returns the menu's exit code, so the generator's own is checked apart.
  EXPECT_EQ(con.exit_codes["karvon5913.exe"], 0);
  EXPECT_EQ(ReadFile("CANALES"), OneChannelFile());
  EXPECT_FALSE(fs::exists(marker::kKarvon));
  EXPECT_EQ(con.Line(2), Pad("Gracias por usar Kivra Software !"));
}

TEST(KarvonMenu, OneChannelInAPseudoTerminal) {
  Workshop dir;
  dir.LinkPrograms({"karvon", "karvon5913"});
  PtySession s((dir.path() / "karvon").string(), dir.path().string());
  ASSERT_TRUE(Walk(s, KarvonOneChannelToFile("pty.bin")));
  // The space leaves the generator's last screen; the escape sequence is the Up arrow, followed by
  // Enter on the exit item.
  ASSERT_TRUE(Walk(s, {{"----> OK !", " "}, {"MENU  PRINCIPAL", "\x1b[A\r"}}));
  const int status = s.WaitExit();
  // The exit status means something only after a normal exit, so a death by signal stops the test
  // here and prints the screen.
  ASSERT_TRUE(WIFEXITED(status)) << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile("pty.bin"), OneChannelFile());
  EXPECT_FALSE(fs::exists(marker::kKarvon));
}

}  // namespace
}  // namespace karvon
