// The command as scripts see it: exit codes, one-line messages that name the
// option or the file, -o that never leaves a file half written, and memory
// that stays the same whatever the length of the plan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/testing/workshop_fixture.h"
#include "zolan/tests/run.h"

namespace zolan {
namespace {

using kit::testing::ReadFile;
using kit::testing::TempDir;
using testing::Result;
using testing::Zolan;

// Returns every entry name in the folder, sorted because directory_iterator gives no fixed order.
// A test can then compare the whole folder with an exact list, so a leftover file fails it
// whatever its name.
std::vector<std::string> Folder(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each case is a command line that cannot be run at all, so the same checks fit every case: exit
// code 2, nothing on standard output, and a message that quotes the faulty word or names what is
// missing.
TEST(Cli, UsageFaultsAreOneLineNamingWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* named;  // a part of the message
  } cases[] = {
      {{}, "falta la familia"},
      {{"frob"}, "familia desconocida: frob"},
      {{"--frob"}, "opción desconocida: --frob"},
      {{"mt318", "--bogus", "145005"}, "opción desconocida: --bogus"},
      {{"mt318", "--format"}, "falta el valor de --format"},
      {{"mt318", "--format", "xml", "145005"}, "formato desconocido: xml"},
      {{"mt318", "--help=x"}, "la opción --help no lleva valor"},
      {{"mt318", "-o"}, "falta el valor de -o"},
      {{"mt318"}, "faltan los canales"},
      {{"lx27", "150000"}, "falta --step"},
      {{"lx27", "--step", "7", "150000"}, "paso no válido: 7"},
      {{"lx27", "--step", "5", "--band", "8", "150000"}, "banda no válida: 8"},
      {{"q415", "--step=5", "450000"}, "paso no válido: 5"},
      {{"mt318", "inverse", "362", "21"}, "inverse lleva N A K"},
      {{"mt318", "inverse", "600", "21", "1"}, "TX: valor no válido: 600"},
      {{"lx27", "inverse", "--step", "5", "2999"}, "falta --band"},
      {{"lx27", "inverse", "--band", "1", "--step", "5", "3000"}, "número divisor no válido: 3000"},
      {{"q415", "inverse", "--step", "10", "1024", "0"}, "N no válido: 1024"},
      {{"mt318", "--plan", "/no/such/plan.csv"}, "no se puede leer el plan /no/such/plan.csv"},
      {{"mt318", "--plan", "/"}, "no se puede leer el plan /: es una carpeta"},
      {{"mt318", "-o", "/no/such/out.txt", "145005"}, "no se puede escribir /no/such/out.txt"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Result r = Zolan(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("zolan: ")) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    // Exactly one newline in the text, together with the check that the last character is a
    // newline, means the message is a single finished line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
  }
}

TEST(Cli, ExitCodesOfComputedAndRefusedChannels) {
  Result ok = Zolan({"mt318", "145005", "146000/150005"});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.err, "");
  // A refused channel keeps its place; the others are still computed.
  Result some = Zolan({"mt318", "--format", "json", "145005", "abc", "134000", "145010"});
  // Exit code 1 means some channels were refused while the rest were computed; here "abc" and
  // 134000 are the 2 of 4. Code 2 is kept for runs that fail as a whole.
  EXPECT_EQ(some.code, 1);
  EXPECT_EQ(some.err, "zolan: canales rechazados: 2 de 4\n");
  std::istringstream lines(some.out);
  std::string line;
  std::vector<std::string> status;
  // The 10 skips the characters of "status":" with its quotes and colon, so the two characters
  // taken are the start of the value: "ok", or "re" for a refused channel. The order of the list
  // shows that each refusal kept its place.
  while (std::getline(lines, line))
    status.push_back(line.substr(line.find("\"status\":\"") + 10, 2));
  EXPECT_EQ(status, (std::vector<std::string>{"ok", "re", "re", "ok"})) << some.out;
  EXPECT_NE(some.out.find("\"reason_code\":\"bad_entry\""), std::string::npos);
  EXPECT_NE(some.out.find("\"reason_code\":\"out_of_band\""), std::string::npos);
}

// Every family codes its refusals with the same words, whatever its own
// reasons: scripts tell a channel out of band from one off the raster or one
// the radio cannot be set to.
TEST(Cli, EveryFamilyCodesItsRefusalsAlike) {
  struct Case {
    std::vector<std::string> args;
    std::string code;
  } cases[] = {
      {{"mt318", "134000"}, "out_of_band"},
      {{"mt318", "145003"}, "off_raster"},
      {{"mt318", "145005/145003"}, "off_raster"},
      {{"q415", "--step", "12.5", "399987.5"}, "out_of_band"},
      {{"q415", "--step", "12.5", "450010"}, "off_raster"},
      {{"q415", "--step", "10", "450003"}, "off_raster"},
      {{"lx27", "--step", "12.5", "176000"}, "out_of_band"},
      {{"lx27", "--step", "12.5", "150005"}, "off_raster"},
      {{"lx27", "--step", "5", "--band", "1", "160000"}, "not_programmable"},
      {{"mt318", "abc"}, "bad_entry"},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.end(), {"--format", "csv"});
    const Result r = Zolan(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(",refused," + c.code + ","), std::string::npos) << r.out;
  }
}

TEST(Cli, HelpAndVersionGoToStandardOutput) {
  // The first element is written out as a vector so that the type of the braced list can be
  // deduced; the shorter ones convert to it.
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                        {"-h"},
                                        {"--version"},
                                        {"mt318", "--help"},
                                        {"lx27", "-h"},
                                        {"q415", "--help"},
                                        {"mt318", "inverse", "--help"}}) {
    Result r = Zolan(args);
    EXPECT_EQ(r.code, 0) << args[0];
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.err, "");
  }
}

// Help is read in an 80-column terminal: no line wider, counted in
// characters, not bytes.
TEST(Cli, EveryHelpFitsEightyColumns) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                        {"mt318", "--help"},
                                        {"mt318", "inverse", "--help"},
                                        {"lx27", "--help"},
                                        {"lx27", "inverse", "--help"},
                                        {"q415", "--help"},
                                        {"q415", "inverse", "--help"},
                                        {"karvon", "--help"},
                                        {"fit", "--help"}}) {
    const Result r = Zolan(args);
    EXPECT_FALSE(r.out.empty()) << args[0] << " has a help";
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const auto columns =
          std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
      EXPECT_LE(columns, 80) << args[0] << ": " << line;
    }
  }
}

// A built program run with `args` and `env` (NAME=value, added to this
// process's environment), its output read whole.
struct ProgramRun {
  pid_t pid = -1;
  int code = -1;
  std::string out, err;
};
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words(env);
  auto set_here = [&](std::string_view e) {
    return std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
      return e.substr(0, e.find('=')) == std::string_view(mine).substr(0, mine.find('='));
    });
  };
  for (char** e = environ; *e; ++e)
    if (!set_here(*e)) env_words.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_words) envp.push_back(e.data());
  envp.push_back(nullptr);
  ProgramRun run;
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  const int spawned =
      posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  auto read_all = [](int fd, std::string& into) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) into.append(buf, size_t(n));
    ::close(fd);
  };
  read_all(out[0], run.out);  // what is read is small: neither pipe fills
  read_all(err[0], run.err);
  int status = 0;
  if (spawned == 0 && ::waitpid(run.pid, &status, 0) == run.pid && WIFEXITED(status))
    run.code = WEXITSTATUS(status);
  return run;
}

// `zolan serve` is zolan-serve, the program beside zolan's own file, run in
// zolan's place: the same process (so signals reach it), its arguments,
// environment, output and exit code; never a zolan-serve of PATH or the
// current directory.
TEST(Cli, ServeIsTheProgramBesideZolanRunInItsPlace) {
  const ProgramRun help = RunProgram(kit::testing::SuiteProgram("zolan"), {"serve", "--help"});
  const ProgramRun own = RunProgram(kit::testing::SuiteProgram("zolan-serve"), {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("uso: zolan serve ")) << help.out;
  EXPECT_EQ(help.out, own.out);
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }),
              80)
        << line;
  const ProgramRun wrong = RunProgram(kit::testing::SuiteProgram("zolan"), {"serve", "--frob"});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "zolan: opción desconocida: --frob (véase «zolan serve --help»)\n");

  // A program folder of zolan's own, and a command folder linking into it
  // as the package's bin/ does; a zolan-serve that says what it was given.
  TempDir dir;
  const std::filesystem::path programs = dir.path() / "programs", bin = dir.path() / "bin";
  std::filesystem::create_directories(programs);
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(kit::testing::SuiteProgram("zolan"), programs / "zolan");
  std::filesystem::create_symlink(programs / "zolan", bin / "zolan");
  const std::string probe = "#!/bin/sh\nprintf '%s|' \"$@\"; echo \"$ZOLAN_PROBE $$\"; exit 7\n";
  auto place_probe = [&](const std::filesystem::path& file) {
    std::ofstream(file) << probe;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  };
  place_probe(programs / "zolan-serve");
  for (const std::filesystem::path& zolan : {programs / "zolan", bin / "zolan"}) {
    SCOPED_TRACE(zolan);
    const ProgramRun run =
        RunProgram(zolan, {"serve", "--listen", "a b", ""}, {"ZOLAN_PROBE=dado"});
    EXPECT_EQ(run.code, 7) << run.err;
    EXPECT_EQ(run.out, "--listen|a b||dado " + std::to_string(run.pid) + "\n");
    EXPECT_EQ(run.err, "");
  }

  // None beside it: one in the current directory or on PATH is not run.
  std::filesystem::remove(programs / "zolan-serve");
  place_probe(dir.path() / "zolan-serve");
  const char* path = std::getenv("PATH");
  const ProgramRun missing =
      RunProgram(programs / "zolan", {"serve"},
                 {"PATH=" + dir.path().string() + ":" + (path ? path : "/usr/bin:/bin")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "zolan: no puedo ejecutar " + (programs / "zolan-serve").string() + ": no existe\n");
}

// zolan starts as small as the screen programs: none of the server, the TLS
// library or the kit's terminal layer is loaded for a command of its own.
TEST(Cli, VersionPeaksUnderThreeMegabytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory";
#endif
  const std::string program = kit::testing::SuiteProgram("zolan");
  // A fork, not a spawn: a spawned child's peak would count this process's
  // memory, which it runs in until its exec.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execl(program.c_str(), program.c_str(), "--version", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LT(usage.ru_maxrss, 3 * 1024);
}

TEST(Cli, PlanFromStandardInput) {
  TempDir dir;
  // The temporary stream is closed at the end of the statement, so the plan is fully on disk
  // before it is opened for reading.
  std::ofstream("plan.csv") << "rx,tx\n145005,\n146000,150005\n";
  int fd = ::open("plan.csv", O_RDONLY);
  ASSERT_GE(fd, 0);
  Result piped = Zolan({"mt318", "--plan", "-", "--format", "csv"}, fd);
  ::close(fd);
  Result named = Zolan({"mt318", "--plan", "plan.csv", "--format", "csv"});
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(piped.out, named.out);
  EXPECT_NE(piped.out.find("\n2,3,,duplex,146000,150005,"), std::string::npos) << piped.out;
}

TEST(Cli, OutputFileIsWholeOrUntouched) {
  TempDir dir;
  // Written: the same bytes standard output gets, nothing else left behind.
  Result shown = Zolan({"q415", "--step", "12.5", "450000", "450010"});
  Result written = Zolan({"q415", "--step", "12.5", "-o", "matriz.txt", "450000", "450010"});
  // 450010 is not a multiple of 12.5 kHz and is refused, which gives code 1. The file must be
  // written all the same, with the refused row in it.
  EXPECT_EQ(written.code, 1);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(ReadFile("matriz.txt"), shown.out);
  EXPECT_EQ(Folder("."), (std::vector<std::string>{"matriz.txt"}));

  // Replaced whole, keeping the mode of the file it replaces.
  ::chmod("matriz.txt", 0640);
  EXPECT_EQ(Zolan({"q415", "--step", "12.5", "--output=matriz.txt", "450000"}).code, 0);
  // The new output has one channel fewer than the old, so any tail left from the earlier contents
  // would show here.
  EXPECT_EQ(ReadFile("matriz.txt"), Zolan({"q415", "--step", "12.5", "450000"}).out);
  struct stat st;
  ASSERT_EQ(::stat("matriz.txt", &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A plan found faulty half way: the old file stays as it was.
  const std::string before = ReadFile("matriz.txt");
  std::ofstream("plan.csv") << "rx,tx\n450000,\n\"460000,\n";
  Result faulty = Zolan({"q415", "--step", "12.5", "--plan", "plan.csv", "-o", "matriz.txt"});
  EXPECT_EQ(faulty.code, 2);
  EXPECT_EQ(faulty.err, "zolan: plan.csv, línea 3: comillas sin cerrar\n");
  EXPECT_EQ(ReadFile("matriz.txt"), before);
  EXPECT_EQ(Folder("."), (std::vector<std::string>{"matriz.txt", "plan.csv"}));

  // A folder that refuses the file: nothing is made, the message names it.
  std::filesystem::create_directory("locked");
  ::chmod("locked", 0555);
  {
    // Root is not held back by permission bits, so the 0555 folder refuses the file only to an
    // ordinary user. The block ends this before the mode is restored.
    kit::testing::AsOrdinaryUser user;
    Result refused = Zolan({"mt318", "-o", "locked/out.txt", "145005"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "zolan: no se puede escribir locked/out.txt: permiso denegado\n");
  }
  ::chmod("locked", 0755);
  EXPECT_TRUE(std::filesystem::is_empty("locked"));
}

TEST(Cli, StandardOutputThatCannotBeWritten) {
  // On Linux /dev/full opens normally but fails every write with "no space left", which gives a
  // repeatable output error.
  int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  FdSink out(fd);
  StringSink err;
  Io io{0, out, err};
  const std::string_view args[] = {"mt318", "145005"};
  // Main is called directly so that its output can go to that descriptor. The channel itself is
  // good; the code is 2 only because the result could not be delivered.
  EXPECT_EQ(Main(args, io), 2);
  ::close(fd);
  EXPECT_EQ(err.text,
            "zolan: no se puede escribir la salida estándar: no queda espacio en el disco\n");
}

// Peak resident memory of the built zolan over a plan of `lines` channels
// piped to its standard input, in KiB.
long PeakKib(long lines) {
  const std::string program = kit::testing::SuiteProgram("zolan");
  int in[2];
  if (::pipe(in) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  // The child must not keep a copy of the write end: while it held one, its standard input would
  // never reach end of file and it would wait forever.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {program.c_str(), "mt318", "--format", "json", "--plan", "-", nullptr};
  pid_t pid;
  // posix_spawn returns the error number itself, so 0 is success.
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                            const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  if (spawned != 0) {
    ::close(in[1]);
    return -1;
  }
  std::string block;
  for (long i = 0; i < lines; ++i) {
    // Receive frequencies run from 135000 to 169995 in steps of 5 and then start again. Odd lines
    // add a transmit frequency 600 higher: i = 1 gives "135005,135605". All must be accepted,
    // since one refusal would change the exit code checked below.
    const long rx = 135000 + (i % 7000) * 5;
    block += std::to_string(rx);
    if (i % 2) {
      block += ',';
      block += std::to_string(rx + 600);
    }
    block += '\n';
    // Lines are gathered into blocks of just over 60000 bytes to save system calls; the second
    // condition sends the last, partly filled block.
    if (block.size() > 60000 || i + 1 == lines) {
      if (::write(in[1], block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
      block.clear();
    }
  }
  ::close(in[1]);
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child. RUSAGE_CHILDREN would give the largest of all
  // children waited for, so an earlier run could hide the figure of a later one.
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  // Linux gives ru_maxrss in KiB.
  return usage.ru_maxrss;
}

// The large plan has 30 000 times the lines of the small one and may cost at most 1 MiB more, so
// holding the plan or its output in memory would fail the test.
TEST(Cli, MemoryDoesNotGrowWithThePlan) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory";
#endif
  const long small = PeakKib(10);
  const long large = PeakKib(300000);
  // PeakKib returns -1 when a run fails; unchecked, a -1 for the large plan would pass the
  // comparison below.
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  // 300 000 lines are 4 MB of plan and 73 MB of output.
  EXPECT_LT(large, small + 1024) << small << " KiB for 10 lines, " << large << " KiB for 300 000";
}

}  // namespace
}  // namespace zolan
