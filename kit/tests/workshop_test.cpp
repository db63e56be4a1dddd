// The workshop folder: which folder a program runs in, that it is made on
// first start, and that programs come only from the program folder.
#include "kit/core/workshop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "kit/testing/headless.h"
#include "kit/testing/lines.h"
#include "kit/testing/pty_session.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using namespace kit::testing;

// Each source is tried against the ones below it: the first row has a setting, a data home and an
// own workshop all at once, and the setting is taken. A relative setting is joined to the start
// folder, so "taller" gives "/start/taller", while a trailing slash, as in "/x/data/", must not
// show up doubled in the result.
TEST(Workshop, ChosenFromTheSettingThenTheBuildTreeThenTheDataHome) {
  struct Case {
    WorkshopSettings settings;
    bool own_workshop;
    const char* want;
  } cases[] = {
      {{"/srv/taller", "/x/data", "/home/ana"}, true, "/srv/taller"},
      {{"taller", "", "/home/ana"}, false, "/start/taller"},
      {{"", "/x/data", "/home/ana"}, true, "/opt/programs"},
      {{"", "/x/data/", "/home/ana"}, false, "/x/data/zolan"},
      // A relative XDG_DATA_HOME is no data home, by the XDG rules.
      {{"", "data", "/home/ana"}, false, "/home/ana/.local/share/zolan"},
      {{"", "", "/home/ana/"}, false, "/home/ana/.local/share/zolan"},
      {{"", "", "/"}, false, "/.local/share/zolan"},
      {{"", "", ""}, false, ""},
  };
  // EXPECT lets the remaining rows run after one fails; the rows have no names, so the message
  // prints the three settings to tell which it was.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseWorkshop(c.settings, "/start", "/opt/programs", c.own_workshop), c.want)
        << c.settings.workshop << "|" << c.settings.data_home << "|" << c.settings.home;
}

std::string Probe(const char* mode) {
  return std::string(PROBE_DIR) + "/" + mode;
}

// The probe "workshop" shows the suite directory and its current directory.
void ExpectRunsIn(PtySession& s, const fs::path& workshop) {
  // A failed ASSERT here returns from this helper alone, and the calling test goes on to its own
  // next checks.
  ASSERT_TRUE(s.WaitFor("listo")) << s.ScreenText();
  EXPECT_EQ(s.Line(1), Pad(workshop.string()));
  EXPECT_EQ(s.Line(2), Pad(workshop.string()));
  s.Send("x");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  // The mask drops the file type bits, so a folder's 040700 compares as 0700. If stat fails, the
  // zeroed struct gives mode 0.
  return st.st_mode & 07777;
}

TEST(WorkshopTerminal, MadeOnFirstStartInTheDataHomeForTheUserAlone) {
  TempDir dir;
  fs::create_directory(dir.path() / "elsewhere");
  // Neither this folder nor "zolan" in it exists yet, so the program has to make both levels, and
  // the mode of each is checked below.
  const fs::path data = dir.path() / "data";
  {
    PtySession s(Probe("workshop"), (dir.path() / "elsewhere").string(),
                 {"ZOLAN_WORKSHOP=", "XDG_DATA_HOME=" + data.string()});
    ExpectRunsIn(s, data / "zolan");
  }
  EXPECT_EQ(ModeOf(data), 0700u);
  EXPECT_EQ(ModeOf(data / "zolan"), 0700u);

  // Without a data home: HOME/.local/share; an existing folder keeps its mode.
  fs::create_directories(dir.path() / "home/.local/share/zolan");
  // 0750 differs from the 0700 a newly made folder gets, so a program that reset the mode of an
  // existing folder would be caught.
  fs::permissions(dir.path() / "home/.local/share/zolan", fs::perms(0750));
  PtySession s(Probe("workshop"), (dir.path() / "elsewhere").string(),
               {"ZOLAN_WORKSHOP=", "XDG_DATA_HOME=", "HOME=" + (dir.path() / "home").string()});
  ExpectRunsIn(s, dir.path() / "home/.local/share/zolan");
  EXPECT_EQ(ModeOf(dir.path() / "home/.local/share/zolan"), 0750u);
}

TEST(WorkshopTerminal, ARelativeSettingIsTakenFromWhereTheProgramStarts) {
  TempDir dir;
  PtySession s(Probe("workshop"), dir.path().string(), {"ZOLAN_WORKSHOP=taller/uno"});
  // Neither "taller" nor "uno" is there beforehand, so the program must make the parent folder
  // too.
  ExpectRunsIn(s, dir.path() / "taller/uno");
}

TEST(WorkshopTerminal, AProgramFolderWithTheBuildTreesMarkIsItsOwnWorkshop) {
  TempDir dir;
  const fs::path programs = dir.path() / "programs";
  fs::create_directories(programs);
  fs::create_directory(dir.path() / "elsewhere");
  // read_symlink throws unless the probe's path is a link. Copying its target puts a real
  // executable in this folder, so following links from it cannot lead back to where the probe was
  // built.
  fs::copy_file(fs::read_symlink(Probe("workshop")), programs / "workshop");
  // The temporary stream is closed at the end of this statement, so the mark is on disk before the
  // program starts.
  std::ofstream(programs / kOwnWorkshopMark) << "build tree\n";
  PtySession s((programs / "workshop").string(), (dir.path() / "elsewhere").string(),
               {"ZOLAN_WORKSHOP=", "XDG_DATA_HOME=" + (dir.path() / "data").string()});
  ExpectRunsIn(s, programs);
  // A data home was offered as well; that it was never made shows the mark came before it.
  EXPECT_FALSE(fs::exists(dir.path() / "data"));
}

TEST(WorkshopTerminal, AFolderThatCannotBeMadeEndsTheProgramWithAReason) {
  TempDir dir;
  // A plain file in the parent's place makes the folder impossible to create even for root, which
  // a folder without write permission would not.
  std::ofstream(dir.path() / "file") << "not a folder\n";
  PtySession s(Probe("workshop"), dir.path().string(),
               {"ZOLAN_WORKSHOP=" + (dir.path() / "file/taller").string()});
  const int status = s.WaitExit();
  // The exit code means something only for a process that exited by itself, so this is checked
  // before WEXITSTATUS is used.
  ASSERT_TRUE(WIFEXITED(status)) << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(s.Output().find("workshop: no se pudo entrar en la carpeta de trabajo: " +
                            (dir.path() / "file/taller").string() + ": Not a directory"),
            std::string::npos)
      << s.Output();
}

// A file in the workshop folder or on the PATH named like a program of the
// suite is never started: programs come from the program folder alone.
TEST(WorkshopTerminal, ProgramsAreStartedFromTheProgramFolderOnly) {
  TempDir dir;
  fs::create_directory(dir.path() / "bin");
  for (const fs::path& impostor : {dir.path() / "child", dir.path() / "CHILD.EXE",
                                   dir.path() / "bin/child", dir.path() / "bin/CHILD.EXE"}) {
    // All four impostors would leave the same file, so the single check at the end catches
    // whichever one ran.
    std::ofstream(impostor) << "#!/bin/sh\ntouch " << (dir.path() / "impostor-ran") << "\n";
    fs::permissions(impostor, fs::perms(0755));
  }
  PtySession s(Probe("parent"), dir.path().string(),
               {"PATH=" + (dir.path() / "bin").string() + ":/usr/bin:/bin"});
  ASSERT_TRUE(s.WaitFor("de vuelta")) << s.ScreenText();
  // The real child drew this. Without it, the missing impostor file would prove little, as it
  // would also be missing if no child had started.
  EXPECT_EQ(s.Line(2), Pad("HIJO 7"));
  s.Send("x");
  EXPECT_EQ(WEXITSTATUS(s.WaitExit()), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "impostor-ran"));
}

}  // namespace
}  // namespace kit
