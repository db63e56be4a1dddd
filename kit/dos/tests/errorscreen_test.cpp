/*
 * Checks the screen shown when a program ends in a run-time error, and that other endings do not
 * show it. InstallErrorScreen joins the chain of exit procedures; on an error it draws the screen,
 * waits for Enter and turns the exit code into 0. An Enter for that wait has to be queued before
 * Run.
 */
#include "kit/dos/errorscreen.h"

#include <gtest/gtest.h>

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/files.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"

namespace kit {
namespace {

using namespace kit::testing;

void ExpectErrorScreen(const HeadlessConsole& con, const std::string& description, int code) {
  EXPECT_EQ(con.Line(1), Pad(""));
  EXPECT_EQ(con.Line(2), Pad("E R R O R ! " + description)) << con.Snapshot();
  EXPECT_EQ(con.AttrAt(1, 2), 0x8F);
  // "E R R O R ! " takes columns 1 to 12 in blinking white; the description starts at 13 in normal
  // gray.
  EXPECT_EQ(con.AttrAt(12, 2), 0x8F);
  if (!description.empty()) {
    EXPECT_EQ(con.AttrAt(13, 2), 0x07);
  }
  EXPECT_EQ(con.Line(3), Pad(""));
  EXPECT_EQ(con.Line(4), Pad("Código :" + std::to_string(code) + ", Operación ABORTADA !"));
  EXPECT_EQ(con.Line(5), Pad(""));
  EXPECT_EQ(con.Line(6), Pad("."));
  EXPECT_EQ(con.Line(7), Pad("."));
  EXPECT_EQ(con.Line(8), Pad("Presione < ENTER > para volver al Menú Pricipal . . ."));
  EXPECT_EQ(con.AttrAt(9, 8), 0x07);
  // The bright "< ENTER >" starts at column 10; column 20 is the p of "para", normal again.
  EXPECT_EQ(con.AttrAt(10, 8), 0x0F);
  EXPECT_EQ(con.AttrAt(20, 8), 0x07);
  EXPECT_EQ(con.Cursor(), (std::pair{1, 10}));
}

TEST(ErrorScreen, BadNumberShows106AndWaitsForEnter) {
  HeadlessConsole con;
  // Ctrl-C on the screen is one more key to ignore, break check on or not.
  con.Type("abc").Enter().Type("x").Esc().CtrlBreak().Extended(scan::kF1).Enter();
  int code = con.Run("calc", [] {
    InstallErrorScreen();
    Window(10, 5, 40, 12);  // a narrowed window still gets the full screen
    TextColor(kYellow);
    ReadReal();
  });
  EXPECT_EQ(code, 0);
  // ReadReal took "abc" and its Enter; the screen passed over x, Esc, Ctrl-C and F1 and ended on
  // the last Enter.
  EXPECT_EQ(con.KeysLeft(), 0u);
  ExpectErrorScreen(con, ",Formato numérico inválido . ", 106);
  auto tones = con.Tones();
  EXPECT_EQ(tones,
            (std::vector<ToneEvent>{
                {ToneEvent::kSound, 60}, {ToneEvent::kDelay, 1500}, {ToneEvent::kNoSound, 0}}));
}

TEST(ErrorScreen, OtherCodesHaveNoDescription) {
  for (int code : {2, 200}) {
    HeadlessConsole con;
    con.Enter();
    static int raise;
    // The body captures nothing, so a static carries the code: 2 for a missing file, 200 for a
    // division by zero.
    raise = code;
    EXPECT_EQ(con.Run("calc",
                      [] {
                        InstallErrorScreen();
                        if (raise == 2) {
                          DosFile f;
                          Reset(f, "no-existe.dat");
                        } else {
                          DivInt(1, 0);
                        }
                      }),
              0);
    ExpectErrorScreen(con, "", code);
  }
}

TEST(ErrorScreen, NormalEndAndHaltShowNothing) {
  HeadlessConsole con;
  EXPECT_EQ(con.Run("calc",
                    [] {
                      InstallErrorScreen();
                      Window(1, 5, 80, 20);
                      Write("fin");
                    }),
            0);
  EXPECT_EQ(con.Text(1, 5, 3), "fin");
  // The exit procedure moves the cursor from behind "fin" even at a normal end: 5+10-1=14.
  EXPECT_EQ(con.Cursor(), (std::pair{1, 14}));  // line 10 of the window
  EXPECT_EQ(con.Run("calc",
                    [] {
                      InstallErrorScreen();
                      Halt(4);
                    }),
            4);
  EXPECT_TRUE(con.Tones().empty());
}

TEST(ErrorScreen, BreakIsNoRunTimeError) {
  HeadlessConsole con;
  con.CtrlBreak();
  EXPECT_EQ(con.Run("calc",
                    [] {
                      InstallErrorScreen();
                      ReadKey();
                    }),
            255);
  EXPECT_TRUE(con.Tones().empty());
}

TEST(ErrorScreen, PreviousExitProcedureStillRuns) {
  static bool ran;
  ran = false;
  HeadlessConsole con;
  // The calculator's own child installs the screen too and ends first.
  con.Register("hijo", [] { InstallErrorScreen(); });
  // x and an Enter make ReadInt fail; the second Enter leaves the screen. The child ends normally
  // and takes no key.
  con.Type("x").Enter().Enter();
  con.Run("calc", [] {
    ExitProc() = [] { ran = true; };
    InstallErrorScreen();
    // Installing again, and the child's own install, must not lose or loop the saved procedure:
    // the chain still has to lead to the one set above.
    InstallErrorScreen();
    Exec("hijo");
    ReadInt();
  });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kit
