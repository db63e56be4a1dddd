// Random keys for every program of the suite in a real terminal: cursor and
// function keys, Enter and Esc, letters, numbers a technician might type and
// bytes no keyboard sends. A program that ends is started again. A run fails
// on a crash, on a hang (keys left unread, or output and CPU going on with
// no end, for 5 s after a key), on an exit code the program does not
// document, and on a terminal left changed or a program left running at the
// end. The programs that write files run the same way in a folder they may
// not write to.
//
// A few seconds per program; ZOLAN_MONKEY_SECONDS runs each longer, and
// ZOLAN_MONKEY_SEED repeats the keys of a failed run (its seed is printed).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kit/testing/headless.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/workshop_fixture.h"

namespace kit {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace kit::testing;

struct Program {
  const char* name;
  const char* marker;  // the family marker it checks at start, or nullptr
  bool break_check;    // Ctrl-Break (byte 3) ends it with exit code 255
};

const Program kPrograms[] = {
    {"voxmar", nullptr, true},
    {"screen", nullptr, true},
    {"system", nullptr, true},
    {"karvon", nullptr, false},
    {"karvon5913", marker::kKarvon, false},
    {"karvon5986a", marker::kKarvon, false},
    {"karvon5986b", marker::kKarvon, false},
    {"karvon5907", marker::kKarvon, false},
    {"lx-27", nullptr, false},
    {"main", marker::kLx27, false},
    {"kivra", marker::kLx27, true},
    {"menu", nullptr, true},
    {"mt-318", nullptr, false},
    {"calculo", marker::kMt318, true},
    {"inverse", marker::kMt318, true},
    {"diodos", marker::kMt318, true},
    {"mtpres", marker::kMt318, true},
    {"info", marker::kMt318, true},
    {"q-415", nullptr, false},
    {"415clc", marker::kQ415, false},
    {"qscr", marker::kQ415, true},
};

void PrintTo(const Program& p, std::ostream* os) {
  *os << p.name;
}

// ---- the keys

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

class KeyMonkey {
 public:
  explicit KeyMonkey(unsigned seed) : rng_(seed) {}

  std::string Next() {
    static const char* const kSequences[] = {
        "\x1b[A",   "\x1b[B",  "\x1b[C",    "\x1b[D",   "\x1bOA",   "\x1bOB",       "\x1b[H",
        "\x1b[F",   "\x1b[5~", "\x1b[6~",   "\x1b[2~",  "\x1b[3~",  "\x1bOP",       "\x1bOQ",
        "\x1bOR",   "\x1bOS",  "\x1b[15~",  "\x1b[17~", "\x1b[18~", "\x1b[19~",     "\x1b[20~",
        "\x1b[21~", "\x1b[[A", "\x1b[1;5A", "\x1b[b",   "\x1b[a",   "\x1b[<0;3;4M", "\x1b[99~"};
    static const char* const kNumbers[] = {
        "0",         "1",      "2",      "3",      "16",
        "145005",    "135000", "175000", "175005", "450000",
        "440000",    "511990", "160160", "146000", "150005",
        "27000",     "12.5",   "-5",     "1e9",    "99999999999999999999",
        "",          "  7 ",   "abc",    "362",    "63",
        "010010101", "101010", "4.2E3",  "0.0001", "-0"};
    static const char kLetters[] = "sSnNaAhHpPkKmMqQiIdDxyz ;<.,*+";
    const int pick = Uniform(0, 99);
    if (pick < 18) return "\r";
    if (pick < 26) return "\x1b";
    if (pick < 52) return kSequences[Uniform(0, std::size(kSequences) - 1)];
    if (pick < 70) return std::string(kNumbers[Uniform(0, std::size(kNumbers) - 1)]) + "\r";
    if (pick < 84) return std::string(1, kLetters[Uniform(0, sizeof kLetters - 2)]);
    if (pick < 88) return std::string(1, static_cast<char>('0' + Uniform(0, 9)));
    if (pick < 90) return "\x03";  // Ctrl-Break
    if (pick < 93) return Uniform(0, 1) ? "ñ" : "á";
    if (pick < 96) return "\x7f";
    // A byte no key sends, or a control key; never Ctrl-Z (suspends) and
    // never a slash (a data file name must stay in the run's directory).
    for (;;) {
      const int b = Uniform(0, 255);
      if (b != 0x1A && b != '/' && b != '\\') return std::string(1, static_cast<char>(b));
    }
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  std::mt19937 rng_;
};

// ---- watching the program

// CPU time of every process in the terminal's session, in clock ticks.
long SessionCpu(const PtySession& s) {
  long total = 0;
  for (pid_t pid : s.SessionProcesses()) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const size_t close = line.rfind(')');  // the name may hold blanks and ')'
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> f;
    for (std::string field; rest >> field;) f.push_back(field);
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    if (f.size() >= 13) total += std::stol(f[11]) + std::stol(f[12]);
  }
  return total;
}

// The program's end of the pseudo-terminal, opened beside it: the keys it
// has left unread.
class Slave {
 public:
  // Once the program has started (its first output came): its standard
  // input is the terminal by then.
  explicit Slave(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/0";
    std::error_code ec;
    if (std::filesystem::read_symlink(path, ec).string().rfind("/dev/pts/", 0) == 0)
      fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  bool open() const { return fd_ >= 0; }
  ~Slave() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Unread() const {
    int n = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
  }

 private:
  int fd_ = -1;
};

// What each process of the session is doing: its name, state and the kernel
// function it waits in.
std::string WhereTheyWait(const PtySession& s) {
  std::string out;
  for (pid_t pid : s.SessionProcesses()) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string stat, wchan;
    std::getline(std::ifstream(proc + "/stat"), stat);
    std::getline(std::ifstream(proc + "/wchan"), wchan);
    out += "\n    " + stat.substr(0, stat.find(')', 0) + 4) + " waiting in " + wchan;
  }
  return out;
}

// Reads what output comes within about 20 ms and notices an end. The watcher
// holds the program's end of the terminal open, so an end brings no hangup to
// wake the reader: the session's wait for the end looks for it.
void Pump(PtySession& s) {
  s.WaitExit(0ms);
}

// After a key: waits until the program has read it and its output and CPU
// have gone quiet, or it ended. False when 5 s pass first.
bool Calm(PtySession& s, const Slave& slave, std::string* why) {
  const auto start = Clock::now();
  const long cpu_start = SessionCpu(s);
  size_t seen = s.BytesReceived();
  for (;;) {
    Pump(s);
    if (s.Exited()) return true;
    const size_t now = s.BytesReceived();
    if (now == seen && slave.Unread() == 0) return true;
    seen = now;
    if (Clock::now() - start > 5s) {
      const long ticks = SessionCpu(s) - cpu_start;
      *why = slave.Unread() ? std::to_string(slave.Unread()) + " bytes of keys left unread"
                            : "output going on without end";
      *why += " (CPU " + std::to_string(ticks * 1000 / ::sysconf(_SC_CLK_TCK)) + " ms)" +
              WhereTheyWait(s);
      return false;
    }
  }
}

// Waits for the program's first output (or its end), 5 s at most.
bool Started(PtySession& s) {
  const auto start = Clock::now();
  while (s.BytesReceived() == 0 && !s.Exited()) {
    if (Clock::now() - start > 5s) return false;
    Pump(s);
  }
  return true;
}

long MonkeySeconds() {
  const char* v = std::getenv("ZOLAN_MONKEY_SECONDS");
  const long s = v ? std::atol(v) : 0;
  return s > 0 ? s : 3;
}

unsigned MonkeySeed(const std::string& program) {
  if (const char* v = std::getenv("ZOLAN_MONKEY_SEED")) return static_cast<unsigned>(std::atol(v));
  return std::random_device{}() ^ static_cast<unsigned>(std::hash<std::string>{}(program));
}

// The programs that write files: menus their markers, the generators their
// data files.
const Program kWriters[] = {
    {"voxmar", nullptr, true}, {"karvon", nullptr, false}, {"karvon5913", marker::kKarvon, false},
    {"lx-27", nullptr, false}, {"mt-318", nullptr, false}, {"q-415", nullptr, false},
};

// The path to start `program` by as an ordinary user (nobody) when the test
// runs as the superuser, who writes anywhere: a script in `wrappers` that
// drops every identity before it starts the program, so that the program
// runs as any ordinary user would (a program whose effective user alone was
// changed runs in the secure mode, where a sanitized build cannot work).
std::string AsOrdinaryUser(const std::filesystem::path& wrappers, const std::string& program) {
  if (::geteuid() != 0) return program;
  const std::filesystem::path script = wrappers / std::filesystem::path(program).filename();
  std::ofstream(script) << "#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups -- "
                        << program << "\n";
  ::chmod(script.c_str(), 0755);
  return script.string();
}

// Runs the monkey on one program; in a folder an ordinary user may not
// write to, when `read_only`, and as that user.
void RunMonkey(const Program& p, bool read_only) {
  const unsigned seed = MonkeySeed(p.name);
  TempDir wrappers;
  Workshop dir;
  if (read_only) ::chmod(dir.path().c_str(), 0555);
  KeyMonkey monkey(seed);
  std::vector<std::string> keys;  // of the current run, for the report
  auto report = [&](const std::string& what, PtySession& s) {
    std::string last;
    for (size_t i = keys.size() > 60 ? keys.size() - 60 : 0; i < keys.size(); ++i)
      last += Printable(keys[i]) + " ";
    return std::string(p.name) + ": " + what + "\n  seed " + std::to_string(seed) +
           " (ZOLAN_MONKEY_SEED=" + std::to_string(seed) + " repeats it)\n  last keys: " + last +
           "\n  screen:\n" + s.ScreenText();
  };

  const auto deadline = Clock::now() + std::chrono::seconds(MonkeySeconds());
  int runs = 0;
  long total_keys = 0;
  while (Clock::now() < deadline) {
    if (p.marker) {
      dir.PlaceMarker(p.marker);
      ::chmod((dir.path() / p.marker).c_str(), 0666);
    }
    const std::string program = dir.Program(p.name);
    // No shell of the host: the launcher's shell item comes straight back.
    PtySession s(read_only ? AsOrdinaryUser(wrappers.path(), program) : program,
                 dir.path().string(), {"COMSPEC=/bin/true"});
    ++runs;
    keys.clear();
    std::string why;
    ASSERT_TRUE(Started(s)) << report("nothing shown 5 s after the start", s);
    Slave slave(s.pid());
    // Not there: the program has already ended (or is ending).
    if (!slave.open()) s.WaitExit(1s);
    ASSERT_TRUE(slave.open() || s.Exited()) << report("no terminal to watch", s);
    ASSERT_TRUE(Calm(s, slave, &why)) << report("no calm after start: " + why, s);
    bool sent_break = false;
    // A program waiting for a key takes no CPU: one that keeps reading its
    // keys but spins between them is a hang too.
    auto window_start = Clock::now();
    long window_cpu = SessionCpu(s);
    while (!s.Exited() && Clock::now() < deadline) {
      if (Clock::now() - window_start > 5s) {
        const long busy_ms = (SessionCpu(s) - window_cpu) * 1000 / ::sysconf(_SC_CLK_TCK);
        const long wall_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - window_start)
                .count();
        ASSERT_LT(busy_ms, wall_ms * 3 / 4)
            << report("hang: busy without end (CPU " + std::to_string(busy_ms) + " ms in " +
                          std::to_string(wall_ms) + " ms)",
                      s);
        window_start = Clock::now();
        window_cpu = SessionCpu(s);
      }
      const std::string key = monkey.Next();
      keys.push_back(key);
      ++total_keys;
      sent_break |= key == "\x03";
      s.Send(key);
      if (key == "\x1b") ::usleep(80 * 1000);  // a lone Esc is one after 50 ms
      ASSERT_TRUE(Calm(s, slave, &why)) << report("hang: " + why, s);
    }
    if (!s.Exited()) {  // time is up while it runs: end it with all it started
      ::kill(-s.pid(), SIGKILL);
      break;
    }
    const int status = s.WaitExit();
    ASSERT_TRUE(WIFEXITED(status))
        << report(WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                      : "no exit status",
                  s);
    const int code = WEXITSTATUS(status);
    const bool documented = code == 0 || (code == 255 && p.break_check && sent_break);
    ASSERT_TRUE(documented) << report("exit code " + std::to_string(code), s);
    ASSERT_EQ(s.TerminalChanges(), "") << report("terminal left changed", s);
    ASSERT_TRUE(s.SessionProcesses().empty()) << report("a program left behind", s);
  }
  ::testing::Test::RecordProperty("runs", runs);
  ::testing::Test::RecordProperty("keys", static_cast<int>(total_keys));
}

std::string TestName(const ::testing::TestParamInfo<Program>& info) {
  std::string name;
  for (char c : std::string(info.param.name))
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return name;
}

class Monkey : public ::testing::TestWithParam<Program> {};

TEST_P(Monkey, RandomKeysNeitherCrashNorHangNorLeaveTheTerminalChanged) {
  RunMonkey(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Monkey, ::testing::ValuesIn(kPrograms), TestName);

class MonkeyInAReadOnlyFolder : public ::testing::TestWithParam<Program> {};

TEST_P(MonkeyInAReadOnlyFolder, RandomKeysNeitherCrashNorHangNorLeaveTheTerminalChanged) {
  RunMonkey(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Writers, MonkeyInAReadOnlyFolder, ::testing::ValuesIn(kWriters), TestName);

// A family menu whose marker cannot be made ends through the error screen,
// instead of a menu whose every choice is refused.
TEST(ReadOnlyFolder, AFamilyMenuTellsThatItsMarkerCannotBeMade) {
  for (const char* menu : {"karvon", "lx-27", "mt-318", "q-415"}) {
    SCOPED_TRACE(menu);
    TempDir wrappers;
    Workshop dir;
    ::chmod(dir.path().c_str(), 0555);
    std::optional<PtySession> s;
    s.emplace(AsOrdinaryUser(wrappers.path(), dir.Program(menu)), dir.path().string());
    ASSERT_TRUE(s->WaitFor("Código :5, Operación ABORTADA !")) << s->ScreenText();
    EXPECT_EQ(s->Line(2).substr(0, 12), "E R R O R ! ");
    s->Send("\r");
    const int status = s->WaitExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(s->TerminalChanges(), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

}  // namespace
}  // namespace kit
