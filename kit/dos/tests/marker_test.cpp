#include "kit/dos/marker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "kit/testing/workshop_fixture.h"

namespace kit {
namespace {

using namespace kit::testing;

TEST(Marker, WriteMakesTheRecordInTheLowerCaseFileAfterHalfASecond) {
  Workshop dir;
  // One left by an earlier run, longer than a record: nothing of it stays.
  std::ofstream(marker::kMt318) << std::string(1000, 'x');
  HeadlessConsole con;
  con.Run("menu", [] { WriteMarker("mt318.INI"); });
  std::string record = ReadFile(marker::kMt318);
  ASSERT_EQ(record.size(), 256u);
  EXPECT_EQ(record.substr(0, 6),
            "\x05"
            "ESTOY");
  EXPECT_EQ(record.substr(6), std::string(250, '\0'));
  EXPECT_FALSE(std::filesystem::exists("mt318.INI"));
  EXPECT_EQ(con.Tones(), (std::vector<ToneEvent>{{ToneEvent::kDelay, 500}}));
}

TEST(Marker, CheckPassesForAnyMarkerThatOpens) {
  Workshop dir;
  std::ofstream(marker::kMt318).flush();  // empty, as during the writer's pause
  HeadlessConsole con;
  bool ran = false;
  static bool* flag;
  flag = &ran;
  EXPECT_EQ(con.Run("calculo",
                    [] {
                      CheckMarker("MT318.INI");  // the name in any case
                      *flag = true;
                    }),
            0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(con.Line(2), std::string(80, ' '));
}

void ExpectRefusal(HeadlessConsole& con) {
  EXPECT_EQ(con.Line(1), std::string(80, ' '));
  EXPECT_EQ(con.Text(1, 2, 41), "NO PUEDO CORRER , FALTA INICIALIZACION ! ");
  EXPECT_EQ(con.Cursor(), (std::pair{1, 6}));
  EXPECT_EQ(con.Tones(),
            (std::vector<ToneEvent>{
                {ToneEvent::kSound, 60}, {ToneEvent::kDelay, 250}, {ToneEvent::kNoSound, 0}}));
}

TEST(Marker, CheckRefusesWithoutTheMarker) {
  Workshop dir;
  HeadlessConsole con;
  int code = con.Run("calculo", [] {
    Write("dibujo previo");
    CheckMarker(marker::kMt318);
    ADD_FAILURE() << "ran without its marker";
  });
  EXPECT_EQ(code, 0);
  ExpectRefusal(con);
}

TEST(Marker, CheckRefusesAReadOnlyMarker) {
  struct Case {
    mode_t mode;
    bool ordinary_user;
    bool refused;
  } cases[] = {
      {0444, true, true},
      {0444, false, true},  // the superuser is refused as well
      // Written by the group and the others: no read-only file; the
      // superuser, and the others (an ordinary user), may open it.
      {0066, true, false},
      {0066, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.mode << " ordinary " << c.ordinary_user);
    // Only the superuser has an ordinary user (not the owner) at hand.
    if (!c.refused && ::geteuid() != 0) continue;
    Workshop dir;
    std::ofstream(marker::kQ415).flush();
    ::chmod(marker::kQ415, c.mode);
    HeadlessConsole con;
    static bool ran;
    ran = false;
    int code;
    {
      std::optional<testing::AsOrdinaryUser> user;
      if (c.ordinary_user) user.emplace();
      code = con.Run("qscr", [] {
        CheckMarker(marker::kQ415);
        ran = true;
      });
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ran, !c.refused);
    if (c.refused) ExpectRefusal(con);
  }
}

TEST(Marker, CheckRefusesAMarkerThatIsADirectory) {
  Workshop dir;
  std::filesystem::create_directory(marker::kQ415);
  HeadlessConsole con;
  EXPECT_EQ(con.Run("qscr",
                    [] {
                      CheckMarker(marker::kQ415);
                      ADD_FAILURE();
                    }),
            0);
  ExpectRefusal(con);
}

TEST(Marker, EraseRemovesTheMarkerWrittenInCapitals) {
  Workshop dir;
  HeadlessConsole con;
  con.Run("menu", [] {
    WriteMarker("lx-27.INI");
    EraseMarker("LX-27.INI");
    EraseMarker("LX-27.INI");  // already gone: no error
  });
  EXPECT_FALSE(std::filesystem::exists(marker::kLx27));
}

// Another run over the same folder holds the marker as long as its menu (or
// a child of it) runs: leaving this run's menu then erases nothing. A marker
// nobody holds, as a run that died leaves it, is erased.
TEST(Marker, EraseLeavesAMarkerAnotherRunHolds) {
  struct Case {
    const char* what;
    bool held;  // by another open of the file, with the shared lock a run holds it by
    bool erased;
  } cases[] = {
      {"no other run", false, true},
      {"another run's menu or child", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workshop dir;
    HeadlessConsole con;
    con.Run("menu", [] { WriteMarker("lx-27.INI"); });
    const int other = ::open(marker::kLx27, O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    if (c.held) {
      ASSERT_EQ(::flock(other, LOCK_SH), 0);
    }
    con.Run("menu", [] {
      WriteMarker("lx-27.INI");
      EraseMarker("lx-27.ini");
    });
    EXPECT_EQ(dir.Has(marker::kLx27), !c.erased);
    ::close(other);
    // Once the other run is gone, the next to leave erases it.
    con.Run("menu", [] {
      WriteMarker("lx-27.INI");
      EraseMarker("lx-27.ini");
    });
    EXPECT_FALSE(dir.Has(marker::kLx27));
  }
}

// A child holds the marker it found for as long as it runs: one started by
// hand beside a marker left there keeps it from another run's leaving menu.
TEST(Marker, AChildHoldsTheMarkerItFoundUntilItEnds) {
  Workshop dir(marker::kMt318);
  HeadlessConsole child, menu;
  static HeadlessConsole* other_run;
  other_run = &menu;
  child.Run("calculo", [] {
    CheckMarker("mt318.ini");
    other_run->Run("mt-318", [] {
      WriteMarker("mt318.INI");
      EraseMarker("mt318.ini");
    });
    EXPECT_TRUE(std::filesystem::exists(marker::kMt318));
  });
  menu.Run("mt-318", [] {
    WriteMarker("mt318.INI");
    EraseMarker("mt318.ini");
  });
  EXPECT_FALSE(dir.Has(marker::kMt318));
}

// Where the marker cannot be made, the launcher (whose marker no program
// checks) goes on; a family menu ends through the error screen with the DOS
// code, since none of its programs would run. A full disk that still lets
// the file be made leaves a marker that opens: the family works.
TEST(Marker, AMarkerThatCannotBeMade) {
  enum Where { kReadOnlyFolder, kReadOnlyMarker, kFullDisk };
  struct Case {
    const char* what;
    Where where;
    int code;  // of WriteMarker; the family menu's error screen shows it
  } cases[] = {
      {"read-only folder", kReadOnlyFolder, 5},
      {"read-only marker left behind", kReadOnlyMarker, 5},
      {"full disk", kFullDisk, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workshop dir;
    if (c.where == kReadOnlyMarker) {
      std::ofstream(marker::kQ415).flush();
      ::chmod(marker::kQ415, 0444);
    }
    ::chmod(dir.path().c_str(), c.where == kReadOnlyFolder ? 0555 : 0777);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    if (c.where == kFullDisk) {
      rlimit none = limit;
      none.rlim_cur = 100;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    static int code;
    HeadlessConsole launcher, menu;
    menu.Enter();
    int launcher_exit, menu_exit;
    {
      testing::AsOrdinaryUser user;
      launcher_exit = launcher.Run("voxmar", [] {
        code = WriteMarker("q-415.INI");
        Write("sigue");
      });
      menu_exit = menu.Run("q-415", [] {
        WriteFamilyMarker("q-415.INI");
        Write("sigue");
      });
    }
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(launcher_exit, 0);
    EXPECT_EQ(launcher.Text(1, 1, 5), "sigue");
    EXPECT_EQ(menu_exit, 0);
    if (c.code) {
      EXPECT_EQ(menu.Line(2).substr(0, 12), "E R R O R ! ") << menu.Snapshot();
      EXPECT_EQ(menu.Text(1, 4, 35), "Código :5, Operación ABORTADA !    ");
    } else {
      EXPECT_EQ(menu.Text(1, 1, 5), "sigue");
      EXPECT_TRUE(std::filesystem::exists(marker::kQ415));
    }
  }
}

}  // namespace
}  // namespace kit
