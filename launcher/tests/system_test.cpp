/*
 * Checks the text helpers of the system screen on fixed values, then runs the screen itself on a
 * headless console with the real host reader. The expected system name, release and machine come
 * from uname, while date, time and terminal are the console's fixed ones.
 */
#include "launcher/system.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstring>

#include "kit/posix/host_facts.h"
#include "kit/testing/workshop_fixture.h"

namespace {

using namespace kit::testing;
using launcher::FitText;

TEST(SystemFormat, MegabytesCarryThousandsDots) {
  struct Case {
    uint64_t bytes;
    const char* shown;
  } cases[] = {{0, "0 MB"},
               {(1ull << 20) - 1, "0 MB"},
               {999ull << 20, "999 MB"},
               {1000ull << 20, "1.000 MB"},
               {15873ull << 20, "15.873 MB"},
               {1234567ull << 20, "1.234.567 MB"}};
  for (const Case& c : cases) EXPECT_EQ(launcher::FormatMegabytes(c.bytes), c.shown) << c.bytes;
}

TEST(SystemFormat, DateAndTimeInSpanish) {
  // The fourth date field is the day of the week, 3 for miércoles; the last time field, 99 here,
  // is not shown.
  EXPECT_EQ(launcher::FormatDateTime({2026, 12, 23, 3}, {9, 5, 7, 99}),
            "miércoles 23/12/2026  09:05:07");
  EXPECT_EQ(launcher::FormatDateTime({2027, 1, 3, 0}, {23, 59, 59, 0}),
            "domingo 03/01/2027  23:59:59");
}

TEST(SystemFormat, TextIsFittedAndMadeSafe) {
  EXPECT_EQ(FitText("/home/taller", 45), "/home/taller");
  EXPECT_EQ(FitText("/home/año/x", 11), "/home/año/x");  // 11 characters, 12 bytes
  EXPECT_EQ(FitText("/muy/largo/directorio", 10), "...ectorio");
  EXPECT_EQ(FitText("/dir/ñandú", 8), "...ñandú");
  // Only the control characters are replaced. Without its escape character, "[2J" is plain text
  // and no longer clears a screen.
  EXPECT_EQ(FitText("a\nb\x1b[2Jc", 45), "a?b?[2Jc");
}

TEST(System, ShowsTheHostAndWaitsForEnterOrEsc) {
  Workshop dir;
  struct utsname u;
  ASSERT_EQ(::uname(&u), 0);
  for (uint8_t end_key : {kit::kEnterKey, kit::kEscKey}) {
    HeadlessConsole con;
    con.SetSuiteDir(dir.path().string());
    // Other keys, extended ones included (Left's scan code is no Esc), are read over.
    con.Type("x").Left().Extended(kit::kEnterKey).Key(end_key).Type("z");
    EXPECT_EQ(con.Run("system", [] { launcher::SystemProgram(kit::posix::ReadHostFacts); }), 0)
        << con.Snapshot();
    // Only "z" may remain. Had the scan code equal to Enter ended the screen, the real end key
    // would be left as well.
    EXPECT_EQ(con.KeysLeft(), 1u);
    EXPECT_EQ(con.Text(29, 3, 23), "Información del Sistema");
    EXPECT_EQ(con.Text(8, 9, 20), "Sistema operativo  :");
    // The padding makes the comparison cover the whole value column, so leftovers behind the name
    // would show.
    EXPECT_EQ(con.Text(30, 9, 45),
              FitText(u.sysname, 45) + std::string(45 - std::strlen(u.sysname), ' '));
    EXPECT_EQ(con.AttrAt(30, 9), 0x0F);
    EXPECT_NE(con.Line(10).find(u.release), std::string::npos);
    EXPECT_NE(con.Line(12).find(u.machine), std::string::npos);
    EXPECT_NE(con.Line(18).find("xterm-256color, 80 x 25"), std::string::npos);
    EXPECT_EQ(con.Text(8, 19, 20), "Carpeta de trabajo :");
    // The test folder's path may be longer than the column, so it is cut the same way before the
    // search.
    EXPECT_NE(con.Line(19).find(FitText(dir.path().string(), 45)), std::string::npos)
        << con.Line(19);
    EXPECT_NE(con.Line(17).find(" MB en la carpeta de trabajo"), std::string::npos) << con.Line(17);
    EXPECT_NE(con.Line(20).find("miércoles 23/12/2026  10:00:00"), std::string::npos)
        << con.Line(20);
    // These rows show "desconocido" when a figure is missing, so the reader must supply
    // processors, memory and disk space here.
    for (int y : {14, 15, 16, 17})
      EXPECT_EQ(con.Line(y).find("desconocido"), std::string::npos) << con.Line(y);
    EXPECT_NE(con.Line(15).find(" MB"), std::string::npos);
  }
}

}  // namespace
