// The one write-then-rename: the old file or the new one, never part of
// one; its permissions; and no temporary left by a signal that ends the
// program.
#include "kit/posix/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/testing/headless.h"
#include "kit/testing/workshop_fixture.h"

namespace kit::posix {
namespace {

namespace fs = std::filesystem;
using kit::testing::ReadFile;
using kit::testing::TempDir;

std::vector<std::string> Names(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheFileWholeKeepingItsModeOrLeavesIt) {
  TempDir dir;
  std::ofstream("hoja.txt") << "viejo";
  ::chmod("hoja.txt", 0640);
  {
    AtomicFile file("hoja.txt");
    ASSERT_EQ(file.error(), 0);
    EXPECT_TRUE(fs::path(file.temporary()).filename().string().starts_with(".hoja.txt."))
        << file.temporary();
    ASSERT_TRUE(file.Write("nue"));
    ASSERT_TRUE(file.Write("vo"));
    EXPECT_EQ(ReadFile("hoja.txt"), "viejo");  // until the commit
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(file.temporary().empty());
  }
  EXPECT_EQ(ReadFile("hoja.txt"), "nuevo");
  EXPECT_EQ(ModeOf("hoja.txt"), 0640u);

  {  // never committed: the old file stays, the temporary goes
    AtomicFile file("hoja.txt");
    ASSERT_TRUE(file.Write("a medias"));
  }
  EXPECT_EQ(ReadFile("hoja.txt"), "nuevo");

  // A new file gets what open(2) gives: 0666 less the umask.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(WriteFileAtomically("otra.txt", "x"), 0);
  ::umask(mask);
  EXPECT_EQ(ModeOf("otra.txt"), 0644u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"hoja.txt", "otra.txt"}));
}

TEST(AtomicFile, ThroughALinkTheFileItPointsToIsReplaced) {
  TempDir dir;
  std::ofstream("hoja.txt") << "viejo";
  ASSERT_EQ(::link("hoja.txt", "copia.txt"), 0);
  fs::create_symlink("hoja.txt", "enlace");
  AtomicFile file("enlace");
  EXPECT_EQ(file.other_names(), 1);
  ASSERT_TRUE(file.Write("nuevo") && file.Commit());
  EXPECT_TRUE(fs::is_symlink("enlace"));
  EXPECT_EQ(ReadFile("hoja.txt"), "nuevo");
  EXPECT_EQ(ReadFile("copia.txt"), "viejo");  // the other hard link keeps the old file
}

TEST(AtomicFile, ASecretIsTheOwnersOnlyAndReplacesWhateverHasItsName) {
  TempDir dir;
  std::ofstream("otro.txt") << "de otro";
  fs::create_symlink("otro.txt", "clave");
  ASSERT_EQ(WriteFileAtomically("clave", "secreto", Permissions::kOwnerOnly), 0);
  EXPECT_FALSE(fs::is_symlink("clave"));
  EXPECT_EQ(ReadFile("clave"), "secreto");
  EXPECT_EQ(ModeOf("clave"), 0600u);
  EXPECT_EQ(ReadFile("otro.txt"), "de otro");
}

TEST(AtomicFile, FailuresAreTheirErrnoAndLeaveNothing) {
  TempDir dir;
  fs::create_directory("carpeta");
  EXPECT_EQ(WriteFileAtomically("carpeta", "x"), EISDIR);
  EXPECT_EQ(WriteFileAtomically("no/hay/carpeta.txt", "x"), ENOENT);
  EXPECT_EQ(WriteFileAtomically("/dev/full", "x"), ENOSPC);  // a device: written, not replaced
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(Names(), std::vector<std::string>{"carpeta"});
  EXPECT_EQ(Names("carpeta"), std::vector<std::string>{});
}

// A child writes half a file and is ended by a signal: it dies by that
// signal, the old file is intact and no temporary is left. A signal the
// program ignores stays ignored.
TEST(AtomicFile, ASignalThatEndsTheProgramTakesTheTemporaryWithIt) {
  TempDir dir;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    std::ofstream("hoja.txt") << "viejo";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      AtomicFile file("hoja.txt");
      file.Write("a medias");
      (void)!::write(ready[1], "+", 1);
      if (sig == SIGABRT) std::abort();  // a fault of the program's own
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    if (sig != SIGABRT) {
      EXPECT_EQ(Names().size(), 2u);  // the temporary is there
      ::kill(child, sig);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Names(), std::vector<std::string>{"hoja.txt"});
    EXPECT_EQ(ReadFile("hoja.txt"), "viejo");
  }

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);  // as nohup runs it
    AtomicFile file("hoja.txt");
    ::kill(::getpid(), SIGHUP);
    (void)!::write(ready[1], "+", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte;
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);  // it lived through the hang-up
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace kit::posix
