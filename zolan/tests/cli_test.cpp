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

std::vector<std::string> Folder(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
  EXPECT_EQ(some.code, 1);
  EXPECT_EQ(some.err, "zolan: canales rechazados: 2 de 4\n");
  std::istringstream lines(some.out);
  std::string line;
  std::vector<std::string> status;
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
                                        {"fit", "--help"},
                                        {"serve", "--help"}}) {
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

TEST(Cli, PlanFromStandardInput) {
  TempDir dir;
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
  EXPECT_EQ(written.code, 1);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(ReadFile("matriz.txt"), shown.out);
  EXPECT_EQ(Folder("."), (std::vector<std::string>{"matriz.txt"}));

  // Replaced whole, keeping the mode of the file it replaces.
  ::chmod("matriz.txt", 0640);
  EXPECT_EQ(Zolan({"q415", "--step", "12.5", "--output=matriz.txt", "450000"}).code, 0);
  EXPECT_EQ(ReadFile("matriz.txt"), Zolan({"q415", "--step", "12.5", "450000"}).out);
  struct stat st;
  ASSERT_EQ(::stat("matriz.txt", &st), 0);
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
    kit::testing::AsOrdinaryUser user;
    Result refused = Zolan({"mt318", "-o", "locked/out.txt", "145005"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "zolan: no se puede escribir locked/out.txt: permiso denegado\n");
  }
  ::chmod("locked", 0755);
  EXPECT_TRUE(std::filesystem::is_empty("locked"));
}

TEST(Cli, StandardOutputThatCannotBeWritten) {
  int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  FdSink out(fd);
  StringSink err;
  Io io{0, out, err};
  const std::string_view args[] = {"mt318", "145005"};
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
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {program.c_str(), "mt318", "--format", "json", "--plan", "-", nullptr};
  pid_t pid;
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
    const long rx = 135000 + (i % 7000) * 5;
    block += std::to_string(rx);
    if (i % 2) {
      block += ',';
      block += std::to_string(rx + 600);
    }
    block += '\n';
    if (block.size() > 60000 || i + 1 == lines) {
      if (::write(in[1], block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
      block.clear();
    }
  }
  ::close(in[1]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

TEST(Cli, MemoryDoesNotGrowWithThePlan) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory";
#endif
  const long small = PeakKib(10);
  const long large = PeakKib(300000);
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  // 300 000 lines are 4 MB of plan and 73 MB of output.
  EXPECT_LT(large, small + 1024) << small << " KiB for 10 lines, " << large << " KiB for 300 000";
}

}  // namespace
}  // namespace zolan
