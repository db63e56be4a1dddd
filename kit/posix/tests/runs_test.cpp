// Two runs of one user over one workshop folder (two terminals open at
// once): they share the marker files, and neither run's leaving or hang-up
// takes away a marker the other still holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "kit/testing/pty_session.h"
#include "kit/testing/walk.h"
#include "kit/testing/workshop_fixture.h"

namespace kit::posix {
namespace {

using namespace kit::testing;
using namespace std::chrono_literals;

// The launcher up to its main menu, then the family chosen by its letter.
void OpenFamily(PtySession& s, const char* letter, const char* menu_shows) {
  ASSERT_TRUE(Walk(s, {{"Presione una tecla para continuar", "x"}, {" MAIN MENU ", letter}}));
  ASSERT_TRUE(s.WaitFor(menu_shows)) << s.ScreenText();
}

void LeaveLauncher(PtySession& s) {
  ASSERT_TRUE(Walk(s, {{"VOXMAR - Versión 1.01", "f"}, {"Está seguro (s/n)? ", "s"}}));
  const int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TwoRuns, OneLeavesItsKarvonMenuAndTheOtherStillWritesItsDataFile) {
  Workshop dir;
  const std::string folder = dir.path().string();
  PtySession first(SuiteProgram("voxmar"), folder);
  OpenFamily(first, "k", "Salir del Programa");
  PtySession second(SuiteProgram("voxmar"), folder);
  OpenFamily(second, "k", "Salir del Programa");

  second.Send("\x1b[A\r");  // Salir del Programa
  ASSERT_TRUE(second.WaitFor("VOXMAR - Versión 1.01")) << second.ScreenText();
  EXPECT_TRUE(dir.Has(marker::kKarvon)) << "the first run's KARVON menu still holds it";

  ASSERT_TRUE(Walk(first, KarvonOneChannelToFile("dos.bin")));  // KARVON 5913
  ASSERT_TRUE(Walk(first, {{"----> OK !", " "}, {"MENU  PRINCIPAL", "\x1b[A\r"}}));
  ASSERT_TRUE(first.WaitFor("VOXMAR - Versión 1.01")) << first.ScreenText();
  EXPECT_EQ(dir.FileSize("dos.bin"), 256);
  EXPECT_FALSE(dir.Has(marker::kKarvon)) << "the last run out erases it";

  LeaveLauncher(second);
  EXPECT_TRUE(dir.Has(marker::kSuite)) << "the first launcher still holds it";
  LeaveLauncher(first);
  EXPECT_FALSE(dir.Has(marker::kSuite));

  // With both runs gone, a generator started by hand is refused as ever.
  PtySession by_hand(SuiteProgram("karvon5913"), folder);
  ASSERT_TRUE(by_hand.WaitFor("NO PUEDO CORRER , FALTA INICIALIZACION !")) << by_hand.ScreenText();
  const int status = by_hand.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A closed terminal window hangs up the whole run: its markers go, as if it
// had left, except those the other run holds.
TEST(TwoRuns, AHangUpErasesOnlyTheMarkersNoOtherRunHolds) {
  Workshop dir;
  const std::string folder = dir.path().string();
  PtySession first(SuiteProgram("voxmar"), folder);
  OpenFamily(first, "m", "Presione <SPACE> para continuar");
  first.Send(" ");
  ASSERT_TRUE(first.WaitFor("MENU  PRINCIPAL")) << first.ScreenText();
  PtySession second(SuiteProgram("voxmar"), folder);
  OpenFamily(second, "q", "NUEVA VERSION");
  second.Send("\r");
  ASSERT_TRUE(second.WaitFor("MENU  PRINCIPAL")) << second.ScreenText();

  ::kill(-first.pid(), SIGHUP);
  int status = first.WaitExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_FALSE(dir.Has(marker::kMt318));
  EXPECT_TRUE(dir.Has(marker::kQ415));
  EXPECT_TRUE(dir.Has(marker::kSuite)) << "the second launcher holds it";

  ::kill(-second.pid(), SIGHUP);
  status = second.WaitExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  for (const char* name : marker::kAll) EXPECT_FALSE(dir.Has(name)) << name;
}

}  // namespace
}  // namespace kit::posix
