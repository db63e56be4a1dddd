/*
 * Checks the text console by running small bodies on HeadlessConsole. Keys are queued before Run
 * and read by the body; positions relative to the window are checked inside it, the screen and the
 * exit code after it. Some bodies that must end early have an ADD_FAILURE behind the call that
 * ends them. A console used for several runs keeps its screen between them.
 */
#include "kit/dos/console.h"

#include <gtest/gtest.h>

#include "kit/testing/headless.h"

namespace kit {
namespace {

using namespace kit::testing;

TEST(Console, WindowRelativePositionsAndIgnoredGotos) {
  HeadlessConsole con;
  con.Run("t", [] {
    Window(5, 5, 20, 10);
    GotoXY(2, 3);
    Write("ab");
    EXPECT_EQ(WhereX(), 4);
    EXPECT_EQ(WhereY(), 3);
    GotoXY(17, 1);  // column 21 of the screen: outside, ignored
    EXPECT_EQ(WhereX(), 4);
    GotoXY(1, 7);
    EXPECT_EQ(WhereY(), 3);
  });
  EXPECT_EQ(con.Text(6, 7, 2), "ab");
}

TEST(Console, WritingWrapsAtTheWindowEdgeAndScrollsAtItsBottom) {
  HeadlessConsole con;
  con.Run("t", [] {
    Window(1, 1, 10, 2);
    Write("0123456789abcdefghij");  // fills both lines; the last cell scrolls
    Write("X");
  });
  EXPECT_EQ(con.Text(1, 1, 10), "abcdefghij");
  // Filling the last cell moved the window up a line and left the cursor at the start of an empty
  // one, where X lands.
  EXPECT_EQ(con.Text(1, 2, 10), "X         ");
  EXPECT_EQ(con.Line(3), std::string(80, ' '));
}

TEST(Console, ClearDeleteAndInsertLineStayInTheWindow) {
  HeadlessConsole con;
  con.Run("t", [] {
    for (int y = 1; y <= 25; ++y) {
      GotoXY(1, y);
      Write(std::string(1, static_cast<char>('A' + y - 1)));
    }
    Window(1, 2, 80, 4);
    GotoXY(1, 1);
    DelLine();
    TextBackground(kBlue);
    GotoXY(1, 2);
    InsLine();
  });
  EXPECT_EQ(con.Text(1, 1, 1), "A");
  EXPECT_EQ(con.Text(1, 2, 1), "C");
  EXPECT_EQ(con.Text(1, 3, 1), " ");
  EXPECT_EQ(con.AttrAt(1, 3), 0x17);
  EXPECT_EQ(con.Text(1, 4, 1), "D");
  EXPECT_EQ(con.Text(1, 5, 1), "E");  // below the window: untouched
}

TEST(Console, AttributesFollowThePcRules) {
  HeadlessConsole con;
  con.Run("t", [] {
    // 143 is 128 (blink) + 15 (white), or 0x8F; the background then fills only bits 4 to 6, 0x70,
    // so blink stays and gives 0xFF.
    TextColor(143);
    EXPECT_EQ(TextAttr(), 0x8F);
    TextBackground(kLightGray);
    EXPECT_EQ(TextAttr(), 0xFF);
    NormVideo();
    EXPECT_EQ(TextAttr(), 0x07);
    HighVideo();
    EXPECT_EQ(TextAttr(), 0x0F);
    LowVideo();
    EXPECT_EQ(TextAttr(), 0x07);
  });
}

TEST(Console, NormalAttributeIsWhatTheCursorStoodOnAtStart) {
  HeadlessConsole con;
  con.Run("parent", [] {
    TextColor(kYellow);
    TextBackground(kBlue);
    ClrScr();
  });
  con.Run("child", [] {
    // Yellow (14) on blue (1), left under the cursor by the parent's ClrScr; NormVideo goes back
    // to it, not to 0x07.
    EXPECT_EQ(TextAttr(), 0x1E);
    TextColor(143);
    NormVideo();
    EXPECT_EQ(TextAttr(), 0x1E);
  });
}

TEST(Console, LineInputEditing) {
  HeadlessConsole con;
  con.Type("12x").Key(kBackspaceKey).Type("3").Esc().Type("45").Enter();
  con.Run("t", [] {
    GotoXY(1, 5);
    // Backspace takes the x, Esc drops the whole "123", and only "45" is left to return.
    EXPECT_EQ(ReadLine(), "45");
    EXPECT_EQ(WhereY(), 6);
    EXPECT_EQ(WhereX(), 1);
  });
  EXPECT_EQ(con.Text(1, 5, 4), "45  ");
}

TEST(Console, LineInputStopsAt126Characters) {
  HeadlessConsole con;
  con.Type(std::string(200, '7')).Enter();
  // Of the 200 typed, 74 are not taken, yet Enter still ends the line.
  con.Run("t", [] { EXPECT_EQ(ReadLine().size(), 126u); });
}

TEST(Console, NumbersSkipEmptyLinesAndTakeTheFirstWord) {
  HeadlessConsole con;
  con.Enter().Type("   ").Enter().Type(" 450012.5 junk").Enter().Type("-12").Enter();
  con.Run("t", [] {
    EXPECT_EQ(ReadReal(), 450012.5);
    // The rest of the line, "junk", went with the number, so this reads the next line.
    EXPECT_EQ(ReadInt(), -12);
  });
}

TEST(Console, LettersForANumberAreRunTimeError106) {
  HeadlessConsole con;
  con.Type("abc").Enter();
  bool after = false;
  int code = con.Run("t", [] {
    ReadReal();
    ADD_FAILURE() << "ReadReal returned";
  });
  EXPECT_EQ(code, 106);
  EXPECT_FALSE(after);
}

TEST(Console, BreakCheckOnEndsWith255AndCaretC) {
  HeadlessConsole con;
  con.Type("a").CtrlBreak().Type("b");
  int code = con.Run("t", [] {
    GotoXY(1, 3);
    EXPECT_EQ(ReadKey(), 'a');
    ReadKey();
    ADD_FAILURE() << "no break";
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(con.Text(1, 3, 3), "^C ");
  EXPECT_EQ(con.Cursor(), (std::pair{1, 4}));
  EXPECT_EQ(con.KeysLeft(), 1u);  // typed after the break: not read
}

TEST(Console, BreakNoticedByTheNextWriteWhenTypedAhead) {
  HeadlessConsole con;
  con.CtrlBreak();
  int code = con.Run("t", [] {
    Write("x");
    ADD_FAILURE() << "no break";
  });
  EXPECT_EQ(code, 255);
}

TEST(Console, BreakCheckOffMakesCtrlCAnOrdinaryKey) {
  HeadlessConsole con;
  con.CtrlBreak();
  int code = con.Run("t", [] {
    SetBreakCheck(false);
    EXPECT_EQ(ReadKey(), 3);
  });
  EXPECT_EQ(code, 0);
}

TEST(Console, ExitProceduresChainNewestFirst) {
  static std::string order;
  order.clear();
  HeadlessConsole con;
  int code = con.Run("t", [] {
    static ExitProcedure first_saved;
    first_saved = ExitProc();
    ExitProc() = [] {
      order += "1";
      ExitProc() = first_saved;
    };
    static ExitProcedure second_saved;
    second_saved = ExitProc();
    ExitProc() = [] {
      order += "2";
      ExitCode() = 7;
      // RunProgram has taken this procedure out already, so the chain stops here unless the saved
      // one is put back.
      ExitProc() = second_saved;
    };
    Halt(3);
  });
  EXPECT_EQ(order, "21");
  EXPECT_EQ(code, 7);
}

TEST(Console, DivisionByZeroIsRunTimeError200) {
  HeadlessConsole con;
  EXPECT_EQ(con.Run("t", [] { DivInt(1, 0); }), 200);
  EXPECT_EQ(con.Run("t", [] { DivReal(1.0, 0.0); }), 200);
  EXPECT_EQ(con.Run("t", [] { EXPECT_EQ(DivInt(7, 2), 3); }), 0);
}

TEST(Console, ExecFindsRegisteredProgramsAndReportsMissingOnes) {
  HeadlessConsole con;
  con.Register("child", [] { Write("hijo"); });
  con.Run("t", [] {
    // Found as "child": neither case nor the extension counts.
    EXPECT_EQ(Exec("CHILD.EXE"), 0);
    EXPECT_EQ(Exec("nada.exe"), 2);
    EXPECT_EQ(WhereX(), 5);  // the child's cursor is the parent's now
  });
  EXPECT_EQ(con.Starts(), (std::vector<std::string>{"CHILD.EXE", "nada.exe"}));
}

TEST(Console, SuiteDirectoryIsTheDosPathOfTheSuite) {
  HeadlessConsole con;
  con.SetSuiteDir("/opt/suite");
  con.Run("t", [] {
    ChangeDir("c:\\equipos");
    ChangeDir("C:\\EQUIPOS\\");
    ChangeDir("c:\\equipos\\datos");
    ChangeDir("d:\\otro\\dir");
  });
  // c:\equipos in either case becomes the suite folder, with the rest appended; another path only
  // loses its drive letter and has its slashes turned.
  EXPECT_EQ(con.DirChanges(), (std::vector<std::string>{"/opt/suite", "/opt/suite",
                                                        "/opt/suite/datos", "/otro/dir"}));
}

}  // namespace
}  // namespace kit
