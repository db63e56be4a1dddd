// The suite installed like a packaged program: `cmake --install` into a
// prefix that is then made read-only, `voxmar` started by name from an
// unrelated folder by an ordinary user with a home of its own, a family
// menu, a calculator and its data file, and out again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "kit/testing/headless.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/walk.h"

namespace {

namespace fs = std::filesystem;
using kit::testing::KarvonOneChannelToFile;
using kit::testing::PtySession;
using kit::testing::TempDir;
using kit::testing::Walk;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Output and status of a shell command run without a terminal.
int Shell(const std::string& command, std::string& out) {
  FILE* p = ::popen((command + " </dev/null 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  return ::pclose(p);
}

// Every entry under a folder: its kind, size and time of change.
std::map<std::string, std::string> Listing(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    out[fs::relative(e.path(), root).string()] =
        std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

void TakeWritePermissionAway(const fs::path& root) {
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_symlink()) fs::permissions(e.path(), kAnyWrite, fs::perm_options::remove);
  fs::permissions(root, kAnyWrite, fs::perm_options::remove);
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string log;
    const int status = Shell(
        std::string(CMAKE_COMMAND) + " --install " + BUILD_DIR + " --prefix " + prefix.string(),
        log);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  }
  void TearDown() override {
    // Write permission back, so the temporary folder can be removed.
    if (fs::exists(prefix))
      for (const auto& e : fs::recursive_directory_iterator(prefix))
        if (!e.is_symlink())
          fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(prefix, fs::perms::owner_write, fs::perm_options::add);
  }

  TempDir dir;
  const fs::path prefix = dir.path() / "prefix";
};

TEST_F(Installed, CommandsInBinTheOtherProgramsInTheProgramFolderAndTheManualPages) {
  const fs::path programs = prefix / "libexec/zolan";
  for (const char* command : {"voxmar", "zolan"}) {
    ASSERT_TRUE(fs::is_symlink(prefix / "bin" / command)) << command;
    EXPECT_EQ(fs::read_symlink(prefix / "bin" / command), fs::path("../libexec/zolan") / command);
  }
  for (const char* p :
       {"voxmar",      "zolan",       "screen",     "system",  "karvon", "karvon5913",
        "karvon5986a", "karvon5986b", "karvon5907", "lx-27",   "main",   "kivra",
        "menu",        "mt-318",      "calculo",    "inverse", "diodos", "mtpres",
        "info",        "q-415",       "415clc",     "qscr"})
    EXPECT_TRUE(fs::is_regular_file(programs / p) && ::access((programs / p).c_str(), X_OK) == 0)
        << p;
  // The kit's library, found by the programs from their own place.
  EXPECT_TRUE(fs::is_regular_file(prefix / "lib/zolan/libzolan_kit.so"));
  // Only the commands are typed: the other programs stay out of bin/.
  for (const auto& e : fs::directory_iterator(prefix / "bin"))
    EXPECT_TRUE(e.path().filename() == "voxmar" || e.path().filename() == "zolan") << e.path();
  // The build tree's mark would make the program folder its own workshop.
  EXPECT_FALSE(fs::exists(programs / ".own-workshop"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1/voxmar.1.gz"));
  // The users' README, compressed; the developers' stays in the tree.
  for (const char* doc : {"README.md.gz", "copyright", "changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/zolan" / doc)) << doc;
  EXPECT_FALSE(fs::exists(prefix / "share/doc/zolan/README.md"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/zolan/docs/menu.png"));
  std::string page;
  EXPECT_EQ(Shell("MANWIDTH=80 man -l " + (prefix / "share/man/man1/voxmar.1.gz").string(), page),
            0);
  EXPECT_NE(page.find("LA CARPETA DE TRABAJO"), std::string::npos) << page;
}

TEST_F(Installed, AUserRunsTheSuiteByNameAndItsFilesGoToTheWorkshopFolderAlone) {
  const fs::path home = dir.path() / "home";
  const fs::path elsewhere = dir.path() / "elsewhere";
  const fs::path workshop = home / ".local/share/zolan";
  fs::create_directories(home);
  fs::create_directories(elsewhere);
  // The test runs as root on CI: the user is then nobody, so that write
  // permission means what it does for a person.
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(::chown(home.c_str(), kNobody, kNoGroup), 0);
  }
  // Runs a command line by name as that user, voxmar when none is given.
  const fs::path start = dir.path() / "start";
  std::ofstream(start) << "#!/bin/sh\n"
                       << "PATH=" << (prefix / "bin").string() << ":/usr/bin:/bin\n"
                       << "export PATH\n"
                       << "[ $# -gt 0 ] || set -- voxmar\n"
                       << (as_root ? "exec setpriv --reuid=65534 --regid=65534 --clear-groups "
                                   : "exec ")
                       << "\"$@\"\n";
  fs::permissions(start, fs::perms(0755));

  std::string help;
  ASSERT_EQ(Shell("HOME=" + home.string() + " XDG_DATA_HOME= ZOLAN_WORKSHOP= " +
                      (prefix / "bin/voxmar").string() + " --help",
                  help),
            0);
  EXPECT_NE(help.find("Carpeta de trabajo: " + workshop.string() + "\n"), std::string::npos)
      << help;
  EXPECT_NE(help.find("Programas de la suite: " + (prefix / "libexec/zolan").string() + "\n"),
            std::string::npos)
      << help;

  TakeWritePermissionAway(prefix);
  const auto before = Listing(prefix);

  PtySession s(start.string(), elsewhere.string(),
               {"HOME=" + home.string(), "XDG_DATA_HOME=", "ZOLAN_WORKSHOP="});
  const struct termios found = s.Mode();
  ASSERT_TRUE(Walk(s, {{"Presione una tecla para continuar . . .", " "}, {" MAIN MENU ", "k"}}));
  // The KARVON series menu and its 5913 generator, one channel to a file.
  ASSERT_TRUE(Walk(s, KarvonOneChannelToFile("canal1.bin")));
  ASSERT_TRUE(Walk(s, {{"----> OK !", " "},
                       {"MENU  PRINCIPAL", "\x1b[A\r"},
                       {"VOXMAR - Versión 1.01", "s"},
                       {"Información del Sistema", ""}}));
  EXPECT_NE(s.Line(19).find("Carpeta de trabajo :"), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.Line(19).find(".local/share/zolan"), std::string::npos) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor(" MAIN MENU ")) << s.ScreenText();
  s.Send("f");
  ASSERT_TRUE(s.WaitFor("Está seguro (s/n)? ")) << s.ScreenText();
  s.Send("s");
  const int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << s.ScreenText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(s.ScreenText().find("Gracias por usar Kivra Software !"), std::string::npos);

  // The terminal as it was found: line mode and echo, colours and cursor back.
  const struct termios left = s.Mode();
  EXPECT_EQ(left.c_lflag & (ICANON | ECHO | ISIG), found.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(left.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_EQ(left.c_oflag & OPOST, found.c_oflag & OPOST);
  EXPECT_NE(s.Output().rfind("\x1b[0m\x1b[?25h"), std::string::npos);

  // The command line by name, from the same folder, read-only prefix and all.
  std::string table;
  ASSERT_EQ(Shell("cd " + elsewhere.string() + " && HOME=" + home.string() + " " + start.string() +
                      " zolan mt318 145005",
                  table),
            0)
      << table;
  EXPECT_NE(table.find("145.0050  145.0050  362  21"), std::string::npos) << table;

  // Nothing new in the prefix nor where the suite was started; the data file
  // alone in the workshop folder, the markers erased, the folder the user's.
  EXPECT_EQ(Listing(prefix), before);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  ASSERT_TRUE(fs::is_directory(workshop));
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(workshop)) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"canal1.bin"});
  EXPECT_EQ(fs::file_size(workshop / "canal1.bin"), 256u);
  struct stat st {};
  ASSERT_EQ(::stat(workshop.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  if (as_root) {
    EXPECT_EQ(st.st_uid, kNobody);
  }
}

}  // namespace
