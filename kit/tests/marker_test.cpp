#include "kit/marker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "kit/testing/headless.h"

namespace kit {
namespace {

using testing::HeadlessConsole;
using testing::TempDir;
using testing::ToneEvent;

std::string Contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Marker, WriteMakesTheRecordInTheLowerCaseFileAfterHalfASecond) {
  TempDir dir;
  // One left by an earlier run, longer than a record: nothing of it stays.
  std::ofstream("mt318.ini") << std::string(1000, 'x');
  HeadlessConsole con;
  con.Run("menu", [] { WriteMarker("mt318.INI"); });
  std::string record = Contents("mt318.ini");
  ASSERT_EQ(record.size(), 256u);
  EXPECT_EQ(record.substr(0, 6),
            "\x05"
            "ESTOY");
  EXPECT_EQ(record.substr(6), std::string(250, '\0'));
  EXPECT_FALSE(std::filesystem::exists("mt318.INI"));
  EXPECT_EQ(con.Tones(), (std::vector<ToneEvent>{{ToneEvent::kDelay, 500}}));
}

TEST(Marker, CheckPassesForAnyMarkerThatOpens) {
  TempDir dir;
  std::ofstream("mt318.ini").flush();  // empty, as during the writer's pause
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
  TempDir dir;
  HeadlessConsole con;
  int code = con.Run("calculo", [] {
    Write("dibujo previo");
    CheckMarker("mt318.ini");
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
    TempDir dir;
    std::ofstream("q-415.ini").flush();
    ::chmod("q-415.ini", c.mode);
    HeadlessConsole con;
    static bool ran;
    ran = false;
    int code;
    {
      std::optional<testing::AsOrdinaryUser> user;
      if (c.ordinary_user) user.emplace();
      code = con.Run("qscr", [] {
        CheckMarker("q-415.ini");
        ran = true;
      });
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ran, !c.refused);
    if (c.refused) ExpectRefusal(con);
  }
}

TEST(Marker, CheckRefusesAMarkerThatIsADirectory) {
  TempDir dir;
  std::filesystem::create_directory("q-415.ini");
  HeadlessConsole con;
  EXPECT_EQ(con.Run("qscr",
                    [] {
                      CheckMarker("q-415.ini");
                      ADD_FAILURE();
                    }),
            0);
  ExpectRefusal(con);
}

TEST(Marker, EraseRemovesTheMarkerWrittenInCapitals) {
  TempDir dir;
  HeadlessConsole con;
  con.Run("menu", [] {
    WriteMarker("lx-27.INI");
    EraseMarker("LX-27.INI");
    EraseMarker("LX-27.INI");  // already gone: no error
  });
  EXPECT_FALSE(std::filesystem::exists("lx-27.ini"));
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
    TempDir dir;
    if (c.where == kReadOnlyMarker) {
      std::ofstream("q-415.ini").flush();
      ::chmod("q-415.ini", 0444);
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
      EXPECT_TRUE(std::filesystem::exists("q-415.ini"));
    }
  }
}

}  // namespace
}  // namespace kit
