/*
 * Runs the launcher against a scripted console and compares screen cells, attributes, tones and
 * program starts with what a user should see. Most tests build a LauncherRun, queue keys, then
 * call Go where the script leads to an exit, or UntilKeysEnd where the launcher should still be
 * waiting for a key. The child programs are functions that reach the running console through
 * file-level globals. The LauncherRun constructor resets those globals, so a test sets them after
 * building the run. The usage-time functions are tested directly, and ShellRun drives RunShell
 * alone.
 */
#include "launcher/voxmar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"
#include "launcher/screen.h"

namespace {

using namespace kit::testing;
namespace fs = std::filesystem;

// Fills all 80 columns by itself, 23 + 11 + 8 + 11 + 23 + 4, so it is compared with row 1 without
// Pad.
const std::string kVersionLine =
    "  VOXMAR - Versión 1.01           <<<<>>>>           (c) Kivra Software 1996    ";

// A second copy of the menu texts: the launcher's own table sits in an unnamed namespace, so a
// change there has to be repeated here.
struct Item {
  const char* text;
  // Counted from 1 in columns, not bytes, since "ó" takes two bytes in UTF-8. The text starts at
  // screen column 6, so hot 10 is column 15.
  int hot;
};
const Item kItems[7] = {
    {"  KARVON SRL Series         ", 3},  {"  Handy  LX-27              ", 10},
    {"  Móbil  MT-318             ", 10}, {"  Móbil  Q-415              ", 10},
    {"  Info del Sistema          ", 12}, {"  Shell al DOS              ", 13},
    {"  Fin del programa          ", 3},
};

// The child programs of a run, seen from inside: what line 1 showed when one
// started, and how much time it takes.
HeadlessConsole* g_con = nullptr;
// One entry per start, so its size also tells how many children ran.
std::vector<std::string> g_line1_at_start;
long long g_child_ms = 0;
bool g_child_erases_marker = false;

void Child() {
  g_line1_at_start.push_back(g_con->Line(1));
  g_con->Advance(std::chrono::milliseconds(g_child_ms));
  if (g_child_erases_marker) fs::remove(marker::kSuite);
}

// Leaves a mark where the launcher draws nothing, and waits for no key.
void MarkingScreen() {
  kit::GotoXY(60, 7);
  kit::Write("PANTALLA");
}

// One launcher run in a fresh directory, with every child but the ones named
// in `missing` registered.
struct LauncherRun {
  Workshop dir;
  HeadlessConsole con;
  // Each run points g_con at its own console and clears what the previous run left in the globals.
  // A name in `missing` is simply never registered, so starting it finds no program.
  explicit LauncherRun(std::vector<std::string> missing = {}) {
    g_con = &con;
    g_line1_at_start.clear();
    g_child_ms = 0;
    g_child_erases_marker = false;
    con.Register("screen.exe", MarkingScreen);
    for (const char* name : {"karvon.exe", "lx-27.exe", "mt-318.exe", "q-415.exe", "system.exe"})
      if (std::find(missing.begin(), missing.end(), name) == missing.end())
        con.Register(name, Child);
  }
  // VoxmarProgram loops without returning, so a result comes back only when something ends the
  // program, such as the report's Halt(0) or Ctrl-Break.
  int Go() { return con.Run("voxmar", launcher::VoxmarProgram); }
  // Runs until the script is used up at a key wait.
  void UntilKeysEnd() { EXPECT_THROW(Go(), ScriptExhausted); }
  bool HasTone(ToneEvent::Kind kind, unsigned value) const {
    return Count(con.Tones(), {kind, value}) > 0;
  }
};

// The menu frame with item `bar` as the bar, cell by cell.
void ExpectMenu(const HeadlessConsole& con, int bar) {
  SCOPED_TRACE("bar on item " + std::to_string(bar));
  EXPECT_EQ(con.Text(7, 9, 11), " MAIN MENU ");
  for (int x = 7; x <= 17; ++x) EXPECT_EQ(con.AttrAt(x, 9), 0x0F) << x;
  EXPECT_EQ(con.Text(5, 10, 30), "╔" + kit::Repeat("═", 28) + "╗");
  // The shadow is one column wide on the right, column 35, and starts a row below the top edge;
  // hence 30 cells on row 10 but 31 here.
  EXPECT_EQ(con.Text(5, 18, 31), "╚" + kit::Repeat("═", 28) + "╝░");
  EXPECT_EQ(con.Text(7, 19, 29), kit::Repeat("░", 29));
  for (int n = 1; n <= 7; ++n) {
    const int row = 10 + n;
    EXPECT_EQ(con.Text(5, row, 31), std::string("║") + kItems[n - 1].text + "║░") << con.Snapshot();
    for (int x = 6; x <= 33; ++x) {
      // The bar is tested first because it covers the hot letter too: on the bar's row every cell
      // is 0x70. Elsewhere x - 5 turns the screen column into the 1-based text position, so for
      // hot 3 only column 8 is 0x0F.
      uint8_t want = n == bar ? 0x70 : x - 5 == kItems[n - 1].hot ? 0x0F : 0x07;
      ASSERT_EQ(con.AttrAt(x, row), want) << "item " << n << " column " << x << "\n"
                                          << con.Snapshot();
    }
    EXPECT_EQ(con.AttrAt(5, row), 0x07);
  }
}

void ExpectBanner(const HeadlessConsole& con) {
  EXPECT_EQ(con.Text(23, 2, 32), "┌" + kit::Repeat("─", 30) + "┐");
  EXPECT_EQ(con.Text(23, 3, 33), "│  ZOLAN . . . Two way radios  │░");
  EXPECT_EQ(con.Text(23, 4, 33), "└" + kit::Repeat("─", 30) + "┘░");
  // The shadow is set in by two columns. The banner writes the two dark cells before it itself, so
  // this row is the same over the opening screen and over the version screen.
  EXPECT_EQ(con.Text(23, 5, 33), "▓▓" + kit::Repeat("░", 31));
  EXPECT_EQ(con.AttrAt(25, 3), 0x07);
  for (int x = 26; x <= 51; ++x) EXPECT_EQ(con.AttrAt(x, 3), 0x0F) << x;
  EXPECT_EQ(con.AttrAt(52, 3), 0x07);
}

// Looks only at cells that the banner and menu leave alone, so it can be called after both are
// drawn.
void ExpectVersionScreen(const HeadlessConsole& con) {
  EXPECT_EQ(con.Line(1), kVersionLine) << con.Snapshot();
  for (int x = 1; x <= 80; ++x) ASSERT_EQ(con.AttrAt(x, 1), 0x70) << x;
  EXPECT_EQ(con.Line(24), kit::Repeat("▓", 80));
  EXPECT_EQ(con.Text(1, 10, 4), "▓▓▓▓");
  EXPECT_EQ(con.Line(25), Pad(""));
}

TEST(Voxmar, FirstMenuIsDrawnOverTheOpeningScreen) {
  LauncherRun r;
  // With no keys queued, the run stops at the menu's first key read.
  r.UntilKeysEnd();
  EXPECT_EQ(r.con.Starts(), std::vector<std::string>{"screen.exe"});
  ExpectBanner(r.con);
  ExpectMenu(r.con, 1);
  EXPECT_EQ(r.con.Text(60, 7, 8), "PANTALLA");  // nothing cleared what it left
  EXPECT_EQ(r.con.Line(1), Pad(""));
  // RunMenu parks the cursor here before every key it reads.
  EXPECT_EQ(r.con.Cursor(), (std::pair{1, 25}));
  EXPECT_EQ(fs::file_size(marker::kSuite), 256u);
}

TEST(Voxmar, OurOpeningScreenIsCoveredByTheBannerAndMenu) {
  LauncherRun r;
  r.con.Register("screen.exe", launcher::ScreenProgram);
  // The real opening screen waits for a key, unlike MarkingScreen.
  r.con.Type(" ");
  r.UntilKeysEnd();
  ExpectBanner(r.con);
  ExpectMenu(r.con, 1);
  // The title starts at column 7 with a space, so columns 5 and 6 still show the opening screen's
  // shade; a clear before the menu would lose it.
  EXPECT_EQ(r.con.Text(5, 9, 4), "▓▓ M");
  EXPECT_EQ(r.con.Line(25), Pad(""));
}

// The menu compares bare codes, and 72 and 80 are also the letters H and P. The 0 before them is
// read as a key of its own and moves nothing. H, H, P goes 1 to 7, 7 to 6, and back to 7.
TEST(Voxmar, BarMovesWithWrapAroundBothWays) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;  // 0 before a scan code, as read
    int bar;
  } cases[] = {
      {"Up from 1", {0, 72}, 7},
      {"Up then Down", {0, 72, 0, 80}, 1},
      {"Down seven times", {0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 80}, 1},
      {"Down Down Up", {0, 80, 0, 80, 0, 72}, 2},
      {"H and P are Up and Down", {'H', 'H', 'P'}, 7},
      {"other keys change nothing", {'x', 0, 59, '7', ' ', 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherRun r;
    for (uint8_t k : c.keys) r.con.Key(k);
    r.UntilKeysEnd();
    ExpectMenu(r.con, c.bar);
    EXPECT_EQ(r.con.Starts().size(), 1u);
  }
}

// A hot letter starts its program wherever the bar is: two Downs and K still give karvon.exe.
// Enter takes the item under the bar: two Ups go 1 to 7 to 6, the shell.
TEST(Voxmar, HotLettersAndEnterStartTheirProgram) {
  struct Case {
    std::vector<uint8_t> keys;
    const char* program;  // nullptr: the shell
    bool loading;
  } cases[] = {
      {{'k'}, "karvon.exe", true},
      {{0, 80, 0, 80, 'K'}, "karvon.exe", true},
      {{'l'}, "lx-27.exe", true},
      {{'L'}, "lx-27.exe", true},
      {{'m'}, "mt-318.exe", true},
      {{0, 72, 'M'}, "mt-318.exe", true},
      {{'q'}, "q-415.exe", true},
      {{'Q'}, "q-415.exe", true},
      {{'s'}, "system.exe", false},
      {{'S'}, "system.exe", false},
      {{'o'}, nullptr, false},
      {{'O'}, nullptr, false},
      {{13}, "karvon.exe", true},
      {{0, 80, 13}, "lx-27.exe", true},
      {{0, 80, 0, 80, 13}, "mt-318.exe", true},
      {{0, 80, 0, 80, 0, 80, 13}, "q-415.exe", true},
      {{0, 80, 0, 80, 0, 80, 0, 80, 13}, "system.exe", false},
      {{0, 72, 0, 72, 13}, nullptr, false},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (uint8_t k : c.keys) keys += std::to_string(k) + " ";
    SCOPED_TRACE("keys " + keys);
    LauncherRun r;
    for (uint8_t k : c.keys) r.con.Key(k);
    r.UntilKeysEnd();
    if (c.program) {
      ASSERT_EQ(r.con.Starts(), (std::vector<std::string>{"screen.exe", c.program}));
      ASSERT_EQ(g_line1_at_start.size(), 1u);
      // Compares two truth values, so system.exe fails the test if the notice does appear.
      EXPECT_EQ(g_line1_at_start[0] == Pad("CARGANDO ! Espere un momento . . ."), c.loading)
          << g_line1_at_start[0];
      EXPECT_EQ(r.HasTone(ToneEvent::kDelay, 1000), c.loading);
      EXPECT_TRUE(r.con.ShellStarts().empty());
    } else {
      EXPECT_EQ(r.con.Starts().size(), 1u);
      EXPECT_EQ(r.con.ShellStarts().size(), 1u);
    }
    // Back from it: the version screen, the banner and a fresh menu.
    ExpectVersionScreen(r.con);
    ExpectBanner(r.con);
    // The bar is back on item 1 whatever was chosen, since each RunMenu call starts there.
    ExpectMenu(r.con, 1);
  }
}

TEST(Voxmar, LoadingNoticeBlinksItsFirstWords) {
  LauncherRun r;
  r.con.Type("q");
  // Takes the place of the Child registered by the constructor, to read attributes while the
  // notice is still up.
  r.con.Register("q-415.exe", [] {
    g_line1_at_start.push_back(std::to_string(g_con->AttrAt(1, 1)) + " " +
                               std::to_string(g_con->AttrAt(11, 1)) + " " +
                               std::to_string(g_con->AttrAt(12, 1)));
  });
  r.UntilKeysEnd();
  ASSERT_EQ(g_line1_at_start.size(), 1u);
  // "CARGANDO ! " fills columns 1 to 11. Colour 135 (blink plus 7) in high intensity is 143;
  // "Espere" starts at column 12 in plain 7.
  EXPECT_EQ(g_line1_at_start[0], "143 143 7");
}

TEST(Voxmar, MissingChildJustBringsTheVersionScreenBack) {
  LauncherRun r({"lx-27.exe"});
  r.con.Type("l");
  r.UntilKeysEnd();
  // The attempt is recorded even though nothing runs; the launcher does not look at the result of
  // the start.
  EXPECT_EQ(r.con.Starts(), (std::vector<std::string>{"screen.exe", "lx-27.exe"}));
  ExpectVersionScreen(r.con);
  ExpectMenu(r.con, 1);
}

TEST(Voxmar, FinAsksAndNoOrEscGoesBackToTheMenu) {
  {
    LauncherRun r;
    r.con.Type("f");
    r.UntilKeysEnd();
    // The letter F moves the bar to item 7 before the question is asked.
    ExpectMenu(r.con, 7);
    EXPECT_EQ(r.con.Line(25), Pad("Está seguro (s/n)? "));
    EXPECT_EQ(r.con.AttrAt(1, 25), 0x07);
    const std::vector<ToneEvent>& t = r.con.Tones();
    ASSERT_GE(t.size(), 3u);
    // Only the last three events belong to the question; whatever sounded earlier in the run comes
    // before them.
    EXPECT_EQ(std::vector<ToneEvent>(t.end() - 3, t.end()),
              (std::vector<ToneEvent>{
                  {ToneEvent::kSound, 3000}, {ToneEvent::kDelay, 50}, {ToneEvent::kNoSound, 0}}));
  }
  for (const char* leave : {"n", "N", "\x1b"}) {
    SCOPED_TRACE(leave);
    LauncherRun r;
    // Keys other than S, s, N, n and Esc are read over; the menu starts on item 1 again.
    r.con.Down().Type("F").Type("xy").Enter().Down().Type(leave);
    r.UntilKeysEnd();
    EXPECT_EQ(r.con.Line(25), Pad(""));
    // A refusal repeats RunMenu alone, without the version screen, and the bar returns to item 1
    // although Down had moved it.
    ExpectMenu(r.con, 1);
    EXPECT_TRUE(fs::exists(marker::kSuite));
  }
}

TEST(Voxmar, UsageReportAfterTheConfirmation) {
  // The clock moves 500 ms for the marker and 50 ms for the question's tone
  // besides the child's own time; hundredths are not counted.
  struct Case {
    kit::TimeOfDay start;
    long long child_ms;
    const char* time;
  } cases[] = {
      {{10, 0, 0, 0}, 45'000, "45 segundos."},
      {{10, 0, 0, 0}, 60'000, "1 minuto 0 segundos."},
      {{10, 0, 0, 0}, 3'600'000, "1 hora 0 minutos 0 segundos."},
      {{10, 0, 0, 0}, 7'201'000, "2 horas 0 minutos 1 segundo."},
      {{23, 59, 50, 0}, 20'000, "20 segundos."},
      {{22, 30, 0, 0}, 3 * 3'600'000 + 61'000, "3 horas 1 minuto 1 segundo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    LauncherRun r;
    r.con.SetTime(c.start);
    g_child_ms = c.child_ms;
    // Item S shows no loading notice, whose one-second delay would otherwise be added to every
    // expected time. In the midnight case the clock goes from 23:59:50 to 00:00:10; 10 - 86390 is
    // negative, so a day is added and 20 remains.
    r.con.Type("s").Type("f").Type("S");
    ASSERT_EQ(r.Go(), 0) << r.con.Snapshot();
    EXPECT_EQ(r.con.KeysLeft(), 0u);
    EXPECT_EQ(r.con.Line(1), Pad(std::string("« VOXMAR v1.01 » estuvo activo durante :") + c.time));
    // The blinking title "« VOXMAR v1.01 » " is 17 columns wide, counting its last space.
    for (int x = 1; x <= 17; ++x) ASSERT_EQ(r.con.AttrAt(x, 1), 0x8F) << x;
    EXPECT_EQ(r.con.AttrAt(18, 1), 0x07);
    EXPECT_EQ(r.con.Line(2), Pad(""));
    EXPECT_EQ(r.con.Line(3), Pad("Gracias por usar Kivra Software !"));
    EXPECT_EQ(r.con.Line(4), Pad(""));
    EXPECT_EQ(r.con.Cursor(), (std::pair{1, 10}));
    EXPECT_FALSE(fs::exists(marker::kSuite));
  }
}

TEST(Voxmar, ReportFollowsWhenTheMarkerIsAlreadyGone) {
  LauncherRun r;
  // The child removes the marker first, so the report's own erase finds no file and must not stop
  // the farewell.
  g_child_erases_marker = true;
  r.con.Type("sfs");
  EXPECT_EQ(r.Go(), 0);
  EXPECT_EQ(r.con.Line(3), Pad("Gracias por usar Kivra Software !"));
}

TEST(Voxmar, CtrlBreakAtTheMenuEndsWith255AndLeavesTheMarker) {
  LauncherRun r;
  r.con.Down().CtrlBreak();
  EXPECT_EQ(r.Go(), 255);
  // Ctrl-Break ends the run without passing through ReportUsageAndEnd, the step that erases the
  // marker.
  EXPECT_TRUE(fs::exists(marker::kSuite));
}

// Zero units are dropped only in front of the first non-zero one: 120 keeps "0 segundos", and 0
// alone still prints its seconds. For 3661, 3661 / 3600 is 1, the remaining 61 / 60 is 1, and 1
// second is left.
TEST(UsageTime, SplitAndWords) {
  struct Case {
    long seconds;
    const char* text;
  } cases[] = {
      {0, "0 segundos."},
      {1, "1 segundo."},
      {13, "13 segundos."},  // a real-number split would give 12
      {59, "59 segundos."},
      {61, "1 minuto 1 segundo."},
      {119, "1 minuto 59 segundos."},
      {120, "2 minutos 0 segundos."},
      {3661, "1 hora 1 minuto 1 segundo."},
      {3599, "59 minutos 59 segundos."},
      {7322, "2 horas 2 minutos 2 segundos."},
      {86399, "23 horas 59 minutos 59 segundos."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(launcher::UsageText(launcher::SplitElapsed(c.seconds)), c.text) << c.seconds;
}

TEST(UsageTime, ElapsedIgnoresHundredthsAndWrapsAtMidnight) {
  // Really 44.01 seconds, but counted as 45 because each time is cut to whole seconds before
  // subtracting.
  EXPECT_EQ(launcher::ElapsedSeconds({10, 0, 0, 99}, {10, 0, 45, 0}), 45);
  EXPECT_EQ(launcher::ElapsedSeconds({10, 0, 0, 0}, {10, 0, 0, 99}), 0);
  // 1 - 86399 gives -86398, and the added day of 86400 makes it 2.
  EXPECT_EQ(launcher::ElapsedSeconds({23, 59, 59, 0}, {0, 0, 1, 0}), 2);
  EXPECT_EQ(launcher::ElapsedSeconds({0, 0, 0, 0}, {23, 59, 59, 0}), 86399);
}

// The shell piece alone, so its screen is seen before anything redraws it.
struct ShellRun {
  Workshop dir;
  HeadlessConsole con;
  // RunShell asks for c:\equipos; the console reports the change as this directory.
  ShellRun() { con.SetSuiteDir("/suite/equipos"); }
  void Go() {
    // RunShell returns normally instead of halting, which counts as exit code 0.
    ASSERT_EQ(con.Run("voxmar", [] { launcher::RunShell(); }), 0);
  }
};

TEST(VoxmarShell, HandsOverWithTheHintAndComesBackToTheSuiteDirectory) {
  ShellRun s;
  s.Go();
  EXPECT_EQ(s.con.ShellStarts(),
            std::vector<std::string>{""});  // empty: the host's own interpreter
  EXPECT_EQ(s.con.Line(1), Pad(""));
  EXPECT_EQ(s.con.Line(2), Pad(" Tipée `EXIT` para volver al programa ... "));
  EXPECT_EQ(s.con.AttrAt(7, 2), 0x07);
  for (int x = 8; x <= 13; ++x) EXPECT_EQ(s.con.AttrAt(x, 2), 0x0F) << x;
  EXPECT_EQ(s.con.AttrAt(14, 2), 0x07);
  // One line end before the hint puts it on row 2, and two after it leave the cursor on row 4.
  EXPECT_EQ(s.con.Cursor(), (std::pair{1, 4}));
  // The whole list is compared, so an error tone after a successful shell would fail here.
  EXPECT_EQ(s.con.Tones(),
            (std::vector<ToneEvent>{
                {ToneEvent::kSound, 500}, {ToneEvent::kDelay, 100}, {ToneEvent::kNoSound, 0}}));
  EXPECT_EQ(s.con.DirChanges(), std::vector<std::string>{"/suite/equipos"});
}

TEST(VoxmarShell, ComspecIsCutTo80Characters) {
  ShellRun s;
  const std::string path = "/opt/" + std::string(100, 'x');
  s.con.SetEnv("COMSPEC", path);
  s.Go();
  // 105 characters go in; "/opt/" and 75 of the x's remain.
  EXPECT_EQ(s.con.ShellStarts(), std::vector<std::string>{path.substr(0, 80)});
}

TEST(VoxmarShell, FailingInterpreterShowsTheErrorLineAndStillChangesDirectory) {
  ShellRun s;
  s.con.SetEnv("COMSPEC", "/no/such/shell");
  s.con.SetShellResult(2);
  s.Go();
  EXPECT_EQ(s.con.ShellStarts(), std::vector<std::string>{"/no/such/shell"});
  // The screen is cleared again after the failure, so the error takes the row where the hint
  // stood.
  EXPECT_EQ(s.con.Line(2), Pad("ERROR !, No puedo correr el COMMAND.COM ."));
  for (int x = 1; x <= 7; ++x) EXPECT_EQ(s.con.AttrAt(x, 2), 0x8F) << x;
  EXPECT_EQ(s.con.AttrAt(8, 2), 0x07);
  EXPECT_EQ(s.con.Line(3), Pad(""));
  EXPECT_EQ(s.con.Cursor(), (std::pair{1, 5}));
  const std::vector<ToneEvent>& t = s.con.Tones();
  // Two tones of three events each: the hint's at 0 to 2, the error's from 3 on.
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[3], (ToneEvent{ToneEvent::kSound, 60}));
  EXPECT_EQ(t[4], (ToneEvent{ToneEvent::kDelay, 100}));
  EXPECT_EQ(s.con.DirChanges(), std::vector<std::string>{"/suite/equipos"});
}

TEST(VoxmarShell, AfterAFailingInterpreterTheLauncherGoesOn) {
  LauncherRun r;
  r.con.SetShellResult(2);
  r.con.Type("o").Type("q");
  r.UntilKeysEnd();
  EXPECT_EQ(r.con.ShellStarts().size(), 1u);
  // A later start proves that the main loop survived the failed shell.
  EXPECT_EQ(r.con.Starts().back(), "q-415.exe");
  ExpectVersionScreen(r.con);
  ExpectMenu(r.con, 1);
}

}  // namespace
