// zolan -o where the file cannot be written: a clear message, exit code 2,
// and the file that was there as it was; standard output on a full disk;
// a file replaced whose other hard links keep the old content; the command
// ended by a signal part-way; every failure of the host told in Spanish.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/testing/workshop_fixture.h"
#include "zolan/cli.h"
#include "zolan/files.h"
#include "zolan/out.h"

namespace zolan {
namespace {

using kit::testing::ReadFile;
using kit::testing::TempDir;

struct Result {
  int code;
  std::string err;
};

Result RunTo(const std::string& output) {
  std::vector<std::string_view> args = {"mt318", "145005", "146000/150005", "-o", output};
  StringSink out, err;
  Io io{0, out, err};
  const int code = Main(args, io);
  EXPECT_EQ(out.text, "");
  return {code, err.text};
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZolanOutput, AFileThatCannotBeWrittenKeepsWhatWasThere) {
  TempDir dir;
  ::chmod(".", 0777);
  const std::string old(5000, 'v');
  std::ofstream("viejo.txt") << old;
  std::filesystem::create_directory("ro");
  ::chmod("ro", 0555);

  {  // a read-only folder
    kit::testing::AsOrdinaryUser user;
    const Result r = RunTo("ro/nuevo.txt");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zolan: no se puede escribir ro/nuevo.txt: permiso denegado\n");
  }
  EXPECT_EQ(Files("ro"), std::vector<std::string>{});

  {  // a file-size limit below the table: the disk fills up part-way
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    small.rlim_cur = 100;
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result r = RunTo("viejo.txt");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "zolan: no se puede escribir viejo.txt: el archivo supera el tamaño máximo "
              "permitido\n");
    EXPECT_EQ(ReadFile("viejo.txt"), old);
  }

  {  // a full device: written to, never replaced (as root, too)
    const Result r = RunTo("/dev/full");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zolan: no se puede escribir /dev/full: no queda espacio en el disco\n");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }

  {  // through a link: the linked file gets the table, the link stays
    std::filesystem::create_symlink("viejo.txt", "enlace");
    const Result r = RunTo("enlace");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink("enlace"));
    EXPECT_NE(ReadFile("viejo.txt").find("145.005"), std::string::npos);
  }
  EXPECT_EQ(Files("."), (std::vector<std::string>{"enlace", "ro", "viejo.txt"}));
}

// The output fails while the plan is read: the reading stops there, and the
// plan's line cut at the end of the last block read (here inside quotes) is
// not taken for a faulty plan.
TEST(ZolanOutput, AWriteFaultPartWayThroughAPlanIsTheFaultReported) {
  TempDir dir;
  std::string plan = "rx,tx\n";
  while (plan.size() < 65530) plan += "145005,\n";
  plan += "\"1450050\",\n145005,\n";  // its quotes open before byte 65536 and close after
  std::ofstream("plan.csv") << plan;
  std::vector<std::string_view> args = {"mt318", "--plan", "plan.csv", "-o", "/dev/full"};
  StringSink out, err;
  Io io{0, out, err};
  EXPECT_EQ(Main(args, io), 2);
  EXPECT_EQ(err.text, "zolan: no se puede escribir /dev/full: no queda espacio en el disco\n");
}

Result RunZolan(const std::vector<std::string_view>& args) {
  StringSink out, err;
  Io io{0, out, err};
  const int code = Main(args, io);
  return {code, err.text};
}

// The built program with its standard output on a full disk: help and
// version too, and an EPROM image to -o -, end with a message and exit 2.
TEST(ZolanOutput, StandardOutputOnAFullDiskSaysWhy) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::string program =
      std::filesystem::absolute(kit::testing::SuiteProgram("zolan")).string();
  TempDir dir;
  for (const char* args :
       {"--help", "--version", "mt318 --help", "lx27 inverse --help", "karvon --help",
        "karvon encode --help", "serve --help", "mt318 145005",
        "karvon encode --model 5913 --step 12.5 450000 -o -", "mt318 inverse 362 21 1"}) {
    SCOPED_TRACE(args);
    const std::string command = program + " " + args + " > /dev/full 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadFile("err.txt"),
              "zolan: no se puede escribir la salida estándar: no queda espacio en el disco\n");
  }
}

// -o replaces the file by a new one under its name: its other hard links
// keep the old content, and a notice on standard error says so.
TEST(ZolanOutput, AFileWithOtherHardLinksIsReplacedAndTheNoticeSaysSo) {
  TempDir dir;
  std::ofstream("hoja.txt") << "vieja";
  ASSERT_EQ(::link("hoja.txt", "copia.txt"), 0);
  Result r = RunZolan({"mt318", "145005", "-o", "hoja.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "zolan: aviso: hoja.txt tenía otro nombre (un enlace duro), que conserva el contenido "
            "anterior\n");
  EXPECT_NE(ReadFile("hoja.txt").find("145.0050"), std::string::npos);
  EXPECT_EQ(ReadFile("copia.txt"), "vieja");

  // A whole image as well; a file with no other name gets no notice.
  ASSERT_EQ(::link("hoja.txt", "otra.txt"), 0);
  ASSERT_EQ(::link("hoja.txt", "tercera.txt"), 0);
  r = RunZolan(
      {"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "-o", "hoja.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "zolan: aviso: hoja.txt tenía otros 2 nombres (enlaces duros), que conservan el "
            "contenido anterior\n");
  EXPECT_EQ(ReadFile("hoja.txt").size(), 256u);
  EXPECT_NE(ReadFile("otra.txt").find("145.0050"), std::string::npos);
  r = RunZolan({"mt318", "145005", "-o", "hoja.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
}

// What the sync finds when it is called, and whether it fails.
struct SyncSeen {
  bool fail = false;
  long calls = 0;
  off_t bytes = -1;   // of the file it syncs
  std::string named;  // what the target's name held at that moment
};
SyncSeen seen;
const char* target_name = nullptr;

int RecordingSync(int fd) {
  ++seen.calls;
  struct stat st;
  if (::fstat(fd, &st) == 0) seen.bytes = st.st_size;
  seen.named = ReadFile(target_name);
  if (seen.fail) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

// The data of -o are on disk before the rename: the sync sees the whole
// new file while the name still holds the old one; and when the sync
// fails, the old file stays and no temporary is left.
TEST(ZolanOutput, TheDataAreOnDiskBeforeTheRename) {
  TempDir dir;
  const std::string old(300, 'v');
  std::ofstream("viejo.txt") << old;
  target_name = "viejo.txt";
  const kit::posix::AtomicFile::Sync previous =
      kit::posix::AtomicFile::SetSyncForTesting(RecordingSync);
  StringSink table, no_err;
  Io io{0, table, no_err};
  const std::string_view channel[] = {"mt318", "145005"};
  ASSERT_EQ(Main(channel, io), 0);
  struct Case {
    std::vector<std::string_view> args;
    size_t bytes;  // the new file's size
  } cases[] = {
      {{"mt318", "145005", "-o", "viejo.txt"}, table.text.size()},
      {{"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "-o", "viejo.txt"}, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    seen = {};
    Result r = RunZolan(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.bytes, static_cast<off_t>(c.bytes));
    EXPECT_EQ(seen.named, old);
    EXPECT_EQ(ReadFile("viejo.txt").size(), c.bytes);
    std::ofstream("viejo.txt") << old;

    seen = {};
    seen.fail = true;
    r = RunZolan(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zolan: no se puede escribir viejo.txt: error de entrada/salida\n");
    EXPECT_EQ(ReadFile("viejo.txt"), old);
    EXPECT_EQ(Files("."), std::vector<std::string>{"viejo.txt"});
  }
  kit::posix::AtomicFile::SetSyncForTesting(previous);
}

// Blocks until a file whose name starts with `prefix` is written to in the
// folder `watch` watches; false when none is for 10 s (a failure, not a
// measure).
bool WaitForAWriteTo(int watch, std::string_view prefix) {
  alignas(inotify_event) char events[4096];
  for (;;) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) return false;
    const ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      if (e->len > 0 && std::string_view(e->name).starts_with(prefix)) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
}

// The built program ended by a signal while it writes -o from a plan it is
// still reading (the plan comes through a pipe, so the command is surely
// part-way when the signal comes): it dies by that signal, as a shell
// expects, the old file is untouched and no temporary is left.
TEST(ZolanOutput, ASignalPartWayLeavesNoTemporaryAndTheOldFile) {
  const std::string program =
      std::filesystem::absolute(kit::testing::SuiteProgram("zolan")).string();
  TempDir dir;
  std::string rows = "rx,tx\n";
  while (rows.size() < (1 << 16)) rows += "145005,\n146000,150005\n";  // ~ 1 MB of table
  const auto pipe_handler = ::signal(SIGPIPE, SIG_IGN);  // a zolan that failed to start
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    std::ofstream("out.csv") << "viejo";
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, ".", IN_MODIFY), 0);
    int plan[2];
    ASSERT_EQ(::pipe2(plan, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(plan[0], 0);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execl(program.c_str(), "zolan", "mt318", "--format", "csv", "--plan", "-", "-o", "out.csv",
              nullptr);
      ::_exit(127);
    }
    ::close(plan[0]);
    ASSERT_EQ(::write(plan[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
    EXPECT_TRUE(WaitForAWriteTo(watch, ".out.csv."));
    ::close(watch);
    ASSERT_EQ(::kill(child, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(plan[1]);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Files("."), std::vector<std::string>{"out.csv"});
    EXPECT_EQ(ReadFile("out.csv"), "viejo");
  }
  ::signal(SIGPIPE, pipe_handler);
}

// What the host says went wrong, always in Spanish: never the C library's
// English text, for any error number; and the one many plans meet.
TEST(ZolanOutput, EveryFailureOfTheHostIsToldInSpanish) {
  for (int err = 1; err < 134; ++err) {
    SCOPED_TRACE(err);
    const std::string reason = SystemReason(err);
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason, std::strerror(err));
  }

  TempDir dir;
  std::ofstream("p.csv") << "rx,tx\n145005,\n";
  std::vector<std::string_view> args = {"mt318"};
  for (int i = 0; i < 64; ++i) args.insert(args.end(), {"--plan", "p.csv"});
  // Room for what is open now and a few plans, not for 64.
  int open_now = 0;
  for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
    ++open_now;
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit small = limit;
  small.rlim_cur = static_cast<rlim_t>(open_now + 8);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
  const Result r = RunZolan(args);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "zolan: no se puede leer el plan p.csv: demasiados archivos abiertos\n");
}

}  // namespace
}  // namespace zolan
