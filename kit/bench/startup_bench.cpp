// Start-up of a program of the suite next to /bin/echo and a minimal C++
// program, measured in the same run so that the figures are ratios, not a
// machine's absolute times: each is started in a pseudo-terminal of 80x25
// over and over, in turns, and the medians are reported. Figures:
//   first byte   exec to the first byte on the terminal;
//   first frame  exec to the program's whole first screen (its text);
//   peak RSS     the process's largest resident set (from wait4), taken once
//                the first frame is out.
// ZOLAN_BENCH_PROGRAM=path measures another build's program in place of
// this build's `screen` (say, to compare before and after a change);
// ZOLAN_BENCH_ENV=NAME=value adds one setting to the programs' environment
// (ZOLAN_SOUND=off, say).
//
// BM_ZolanVersion does the same for the command line: `zolan --version`
// next to `/bin/echo` of the same line, each started with its standard
// output on a pipe, in turns. Figures:
//   first byte   fork to the first byte on the pipe;
//   whole run    fork to the end of the process (wait4);
//   peak RSS     the process's largest resident set (from wait4), which
//                counts the pages of this process the fork copied too.
// ZOLAN_BENCH_ZOLAN=path measures another build's zolan in place of this
// build's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double first_byte_ms = -1;
  double first_frame_ms = -1;
  double peak_rss_kb = 0;
};

struct Subject {
  std::string name;
  std::vector<std::string> argv;
  std::string frame_text;  // the raw output holds this once the first frame is out
};

Sample Measure(const Subject& s, const std::vector<char*>& envp) {
  std::vector<char*> argv;
  for (const std::string& a : s.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  const auto start = Clock::now();
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Sample out;
  if (pid < 0) return out;
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  std::string seen;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    if (out.first_byte_ms < 0) out.first_byte_ms = ms();
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(s.frame_text) != std::string::npos) {
      out.first_frame_ms = ms();
      break;
    }
  }
  ::kill(pid, SIGTERM);
  // Drain what the program writes as it ends, so it never blocks on a full
  // terminal, then collect its figures.
  int status = 0;
  rusage ru{};
  for (;;) {
    pid_t done = ::wait4(pid, &status, WNOHANG, &ru);
    if (done == pid) break;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10) > 0) {
      char buf[4096];
      if (::read(master, buf, sizeof buf) <= 0) {
        ::wait4(pid, &status, 0, &ru);
        break;
      }
    }
  }
  ::close(master);
  out.peak_rss_kb = static_cast<double>(ru.ru_maxrss);
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_StartUp(benchmark::State& state) {
  const char* other = std::getenv("ZOLAN_BENCH_PROGRAM");
  const std::vector<Subject> subjects = {
      {"echo", {"/bin/echo", "listo"}, "listo"},
      {"cxx", {BASELINE}, "listo"},
      {"suite", {other && *other ? other : SUITE_DIR "/screen"}, "Two way radios"},
  };
  // The environment of a user's terminal session; the suite's own pauses
  // shortened so that each run ends at once.
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "ZOLAN_", 6) != 0)
      env_store.emplace_back(*e);
  env_store.emplace_back("TERM=xterm-256color");
  if (const char* extra = std::getenv("ZOLAN_BENCH_ENV"); extra && *extra)
    env_store.emplace_back(extra);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  const int runs = static_cast<int>(state.range(0));
  std::vector<std::vector<Sample>> samples(subjects.size());
  for (auto _ : state) {
    for (int r = 0; r < runs; ++r)
      for (size_t i = 0; i < subjects.size(); ++i) samples[i].push_back(Measure(subjects[i], envp));
  }
  std::vector<double> byte[3], frame[3], rss[3];
  for (size_t i = 0; i < subjects.size(); ++i) {
    for (const Sample& s : samples[i]) {
      if (s.first_byte_ms >= 0) byte[i].push_back(s.first_byte_ms);
      if (s.first_frame_ms >= 0) frame[i].push_back(s.first_frame_ms);
      rss[i].push_back(s.peak_rss_kb);
    }
    state.counters[subjects[i].name + "_first_byte_ms"] = Median(byte[i]);
    state.counters[subjects[i].name + "_peak_rss_kb"] =
        *std::max_element(rss[i].begin(), rss[i].end());
  }
  state.counters["suite_first_frame_ms"] = Median(frame[2]);
  const double echo = Median(byte[0]), cxx = Median(byte[1]), suite = Median(byte[2]);
  state.counters["suite_minus_echo_ms"] = suite - echo;
  state.counters["suite_minus_cxx_ms"] = suite - cxx;
  state.counters["suite_over_echo"] = suite / echo;
  state.counters["suite_over_cxx"] = suite / cxx;
  state.counters["frames_missed"] = static_cast<double>(samples[2].size() - frame[2].size());
}

BENCHMARK(BM_StartUp)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

struct RunSample {
  double first_byte_ms = -1;
  double whole_run_ms = -1;
  double peak_rss_kb = 0;
};

// One run of a command with its standard output on a pipe, read whole.
RunSample MeasureRun(const std::vector<std::string>& args, char** envp) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  RunSample out;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return out;
  // A fork, not a spawn: a spawned child runs in this process's memory
  // until its exec, and its peak resident set would be this process's.
  const auto start = Clock::now();
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    return out;
  }
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
    if (out.first_byte_ms < 0) out.first_byte_ms = ms();
  ::close(pipe_fds[0]);
  int status = 0;
  rusage ru{};
  if (::wait4(pid, &status, 0, &ru) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    out.whole_run_ms = ms();
    out.peak_rss_kb = static_cast<double>(ru.ru_maxrss);
  }
  return out;
}

void BM_ZolanVersion(benchmark::State& state) {
  const char* other = std::getenv("ZOLAN_BENCH_ZOLAN");
  const std::string zolan = other && *other ? other : SUITE_DIR "/zolan";
  const std::vector<std::string> subjects[] = {{"/bin/echo", "zolan 1.01"}, {zolan, "--version"}};
  const char* names[] = {"echo", "zolan"};
  const int runs = static_cast<int>(state.range(0));
  std::vector<RunSample> samples[2];
  for (auto _ : state) {
    for (int r = 0; r < runs; ++r)
      for (size_t i = 0; i < 2; ++i) samples[i].push_back(MeasureRun(subjects[i], environ));
  }
  double byte[2], whole[2];
  for (size_t i = 0; i < 2; ++i) {
    std::vector<double> first, run, rss;
    for (const RunSample& s : samples[i]) {
      if (s.first_byte_ms >= 0) first.push_back(s.first_byte_ms);
      if (s.whole_run_ms >= 0) run.push_back(s.whole_run_ms);
      rss.push_back(s.peak_rss_kb);
    }
    byte[i] = Median(first);
    whole[i] = Median(run);
    state.counters[std::string(names[i]) + "_first_byte_ms"] = byte[i];
    state.counters[std::string(names[i]) + "_whole_run_ms"] = whole[i];
    state.counters[std::string(names[i]) + "_peak_rss_kb"] =
        *std::max_element(rss.begin(), rss.end());
    state.counters[std::string(names[i]) + "_failed_runs"] =
        static_cast<double>(samples[i].size() - run.size());
  }
  state.counters["zolan_minus_echo_first_byte_ms"] = byte[1] - byte[0];
  state.counters["zolan_minus_echo_whole_run_ms"] = whole[1] - whole[0];
}

BENCHMARK(BM_ZolanVersion)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every screen program of the suite, each in turn with /bin/echo: the first
// byte on the terminal, less echo's of the same turn (the median), as
// <program>_minus_echo_ms. The programs run from a workshop folder of their
// own (ZOLAN_WORKSHOP) that holds every family's marker, as their menus
// would leave it, so each shows its own first screen and not the refusal
// of a program started by hand; the markers are written again before each
// start, since a program ended early may take its own.
const char* const kScreenPrograms[] = {
    "voxmar",     "screen", "system", "karvon", "karvon5913", "karvon5986a", "karvon5986b",
    "karvon5907", "lx-27",  "main",   "kivra",  "menu",       "mt-318",      "calculo",
    "inverse",    "diodos", "mtpres", "info",   "q-415",      "415clc",      "qscr"};
const char* const kMarkers[] = {"zolan.ini", "karvon.ini", "lx-27.ini", "mt318.ini", "q-415.ini"};

void PlaceMarkers(const std::string& folder) {
  for (const char* name : kMarkers) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    const char record[] =
        "\x05"
        "ESTOY";
    if (::write(fd, record, sizeof record - 1) < 0) {
      // The program then refuses to start; its figure shows it.
    }
    ::close(fd);
  }
}

void BM_EveryScreenProgramStartUp(benchmark::State& state) {
  char folder_template[] = "/tmp/zolan-startup-XXXXXX";
  const char* folder = ::mkdtemp(folder_template);
  if (!folder) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "ZOLAN_", 6) != 0)
      env_store.emplace_back(*e);
  env_store.emplace_back("TERM=xterm-256color");
  env_store.emplace_back(std::string("ZOLAN_WORKSHOP=") + folder);
  if (const char* extra = std::getenv("ZOLAN_BENCH_ENV"); extra && *extra)
    env_store.emplace_back(extra);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  const Subject echo{"echo", {"/bin/echo", "listo"}, ""};
  std::vector<Subject> programs;
  for (const char* name : kScreenPrograms)
    programs.push_back({name, {std::string(SUITE_DIR "/") + name}, ""});
  const int runs = static_cast<int>(state.range(0));
  std::vector<std::vector<double>> differences(programs.size());
  for (auto _ : state) {
    for (int r = 0; r < runs; ++r)
      for (size_t i = 0; i < programs.size(); ++i) {
        PlaceMarkers(folder);
        const Sample e = Measure(echo, envp);
        const Sample p = Measure(programs[i], envp);
        if (e.first_byte_ms >= 0 && p.first_byte_ms >= 0)
          differences[i].push_back(p.first_byte_ms - e.first_byte_ms);
      }
  }
  double worst = 0;
  for (size_t i = 0; i < programs.size(); ++i) {
    const double median = Median(differences[i]);
    state.counters[programs[i].name + "_minus_echo_ms"] = median;
    worst = std::max(worst, median);
  }
  state.counters["worst_minus_echo_ms"] = worst;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(BM_EveryScreenProgramStartUp)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
