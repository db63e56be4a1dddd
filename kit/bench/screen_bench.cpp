// Figures of the terminal path on a typical menu screen: bytes per paint and
// per bar move, bytes a parent sends after its child, time to first flush,
// CPU while waiting for a key; the opening screen's paint in each terminal
// mode, beside the terminal library's paint of the same picture.
#include <benchmark/benchmark.h>
#include <ncurses.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <thread>

#include "kit/core/cp437.h"
#include "kit/core/render.h"
#include "kit/dos/console.h"
#include "kit/testing/headless.h"
#include "kit/testing/pty_session.h"

namespace {

using kit::testing::HeadlessConsole;

int g_bar = 1;

// 24 lines of dark shade, a framed header box with a shadow, a double-line
// menu of four 27-column items with the bar, a help line.
void DrawMenu() {
  using namespace kit;
  ClrScr();
  for (int y = 1; y <= 24; ++y) {
    GotoXY(1, y);
    WriteChars(0xB2, 80);
  }
  GotoXY(4, 3);
  Write("┌");
  WriteChars(0xC4, 72);
  Write("┐");
  GotoXY(4, 4);
  Write("│       ");
  HighVideo();
  Write("Z O L A N  . . .  Two Way Radios");
  NormVideo();
  Write(std::string(33, ' ') + "│░");
  GotoXY(4, 5);
  Write("│" + std::string(72, ' ') + "│░");
  GotoXY(4, 6);
  Write("│       VHF  Mobile Transceiver   M T - 3 1 8                            │░");
  GotoXY(4, 7);
  Write("└");
  WriteChars(0xC4, 72);
  Write("┘░");
  GotoXY(4, 8);
  Write("▓▓");
  WriteChars(0xB0, 73);
  GotoXY(1, 24);
  TextColor(kBlack);
  TextBackground(kLightGray);
  Write("                Cursores  ↑↓  Scan Menú            <──┘  Ejecuta                ");
  NormVideo();
  const char* items[] = {" Cálculo de Diodos         ", " Cálculo de Frecuencia     ",
                         " Info del Equipo           ", " Salir del Programa        "};
  GotoXY(25, 12);
  Write("╔═══════════════════════════╗");
  for (int i = 0; i < 4; ++i) {
    GotoXY(25, 13 + i);
    Write("║");
    if (i + 1 == g_bar) {
      TextColor(kBlack);
      TextBackground(kLightGray);
    }
    Write(items[i]);
    NormVideo();
    Write("║░");
  }
  GotoXY(25, 17);
  Write("╚═══════════════════════════╝░");
  GotoXY(27, 18);
  WriteChars(0xB0, 28);
  GotoXY(80, 24);
}

kit::ScreenBuffer Frame(int bar) {
  HeadlessConsole con;
  g_bar = bar;
  con.Run("menu", DrawMenu);
  return con.Screen().video;
}

void FullPaint(benchmark::State& state, kit::RepeatReach rep) {
  kit::ScreenBuffer video = Frame(1);
  size_t bytes = 0, cells = 0;
  for (auto _ : state) {
    kit::ScreenBuffer shown;
    int32_t attr = -1;
    std::string out;
    kit::RenderFrame(video, shown, attr, true, kit::RenderCaps{rep, true}, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  for (auto& row : video.cells)
    for (auto& c : row) cells += kit::Utf8Length(c.ch);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["cell_bytes"] = static_cast<double>(cells);
}
void BM_FullPaintWithRep(benchmark::State& s) {
  FullPaint(s, kit::RepeatReach::kAny);
}
void BM_FullPaintWithoutRep(benchmark::State& s) {
  FullPaint(s, kit::RepeatReach::kNone);
}

void BM_BarMove(benchmark::State& state) {
  kit::ScreenBuffer first = Frame(1), second = Frame(2);
  size_t bytes = 0;
  for (auto _ : state) {
    kit::ScreenBuffer shown;
    int32_t attr = -1;
    std::string out;
    kit::RenderFrame(first, shown, attr, true, kit::RenderCaps{kit::RepeatReach::kAny, true}, out);
    out.clear();
    kit::RenderFrame(second, shown, attr, false, kit::RenderCaps{kit::RepeatReach::kAny, true},
                     out);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Nanoseconds of CPU a process has used, from the scheduler's statistics.
long long CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

// Real programs in a pseudo-terminal: the parent's bytes after a child, the
// CPU a program uses up to its first wait for a key (start, set-up, first
// flush), and CPU during a 5 s wait.
void BM_ParentBytesAfterChild(benchmark::State& state) {
  size_t after = 0;
  for (auto _ : state) {
    // "parent-quiet" starts the child and then only waits for a key. The
    // child's last write moves the cursor to 40,20; whatever comes after it
    // is the parent's, and nothing should: the child's cells are known.
    kit::testing::PtySession s(std::string(PROBE_DIR) + "/parent-quiet", PROBE_DIR);
    s.WaitFor("HIJO");
    s.Settle(std::chrono::milliseconds{100});
    size_t last = s.Output().rfind("\x1b[20;40H");
    after = last == std::string::npos ? s.Output().size() : s.Output().size() - last - 8;
    s.Send("x");
    s.WaitExit();
  }
  state.counters["bytes_after_child"] = static_cast<double>(after);
}

// CPU a program has used when it first waits for a key, averaged over runs.
double CpuToFirstWaitMs(const std::string& program, int runs) {
  double total = 0;
  for (int i = 0; i < runs; ++i) {
    kit::testing::PtySession s(program, PROBE_DIR);
    s.WaitFor("listo");
    s.Settle(std::chrono::milliseconds{20});
    total += static_cast<double>(CpuNs(s.pid()));
    s.Send("q\r");  // the baseline reads in normal mode: it needs the line end
    s.WaitExit();
  }
  return total / runs / 1e6;
}

// The program's own time from start to its first flush and key wait: its CPU
// then, less what exec, the loader and the C++ run-time cost any program.
void BM_StartToFirstFlushCpu(benchmark::State& state) {
  double probe = 0, baseline = 0;
  for (auto _ : state) {
    baseline = CpuToFirstWaitMs(BASELINE, 20);
    probe = CpuToFirstWaitMs(std::string(PROBE_DIR) + "/keys-off", 20);
  }
  state.counters["process_cpu_ms"] = probe;
  state.counters["baseline_cpu_ms"] = baseline;
  state.counters["own_cpu_ms"] = probe - baseline;
}

void BM_CpuWhileWaitingFiveSeconds(benchmark::State& state) {
  long long used = 0;
  for (auto _ : state) {
    kit::testing::PtySession s(std::string(PROBE_DIR) + "/keys-off", PROBE_DIR);
    s.WaitFor("listo");
    s.Settle(std::chrono::milliseconds{50});
    long long before = CpuNs(s.pid());
    std::this_thread::sleep_for(std::chrono::seconds{5});
    used = CpuNs(s.pid()) - before;
    s.Send("q");
    s.WaitExit();
  }
  state.counters["cpu_us"] = static_cast<double>(used) / 1e3;
}

// The opening screen (the launcher's `screen`, the real program) in each way
// a terminal is told apart: what REP may repeat, the character set.
struct TerminalMode {
  const char* name;
  std::vector<std::string> env;
  bool beside_library;  // UTF-8 on xterm-256color: ncurses paints the same picture
};
const TerminalMode kModes[] = {
    {"xterm itself, REP for any character",
     {"TERM=xterm-256color", "XTERM_VERSION=XTerm(390)"},
     true},
    {"xterm-256color, REP for ASCII", {"TERM=xterm-256color"}, true},
    {"tmux with TERM=xterm-256color, REP for ASCII",
     {"TERM=xterm-256color", "TMUX=/tmp/t,1,0"},
     true},
    {"GNU screen, no REP", {"TERM=screen", "STY=1.prueba"}, false},
    {"ASCII locale, line-drawing set", {"TERM=xterm-256color", "LANG=C"}, false},
    {"Latin-1 locale", {"TERM=xterm-256color", "LC_ALL=es_ES.ISO-8859-1"}, false},
    {"Linux console, PC set", {"TERM=linux", "LANG=C"}, false},
};

// The bytes the terminal library (ncurses) sends to paint the picture a
// session shows, on a terminal of type `term` in UTF-8, as one refresh.
size_t TerminalLibraryBytes(const kit::testing::PtySession& s, const char* term) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  ::setenv("LINES", "25", 1);
  ::setenv("COLUMNS", "80", 1);
  use_env(TRUE);
  FILE* out = std::tmpfile();
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm(term, out, in);
  start_color();
  // PC colour numbers to the terminal's (blue and red, cyan and brown swap).
  constexpr short kAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int y = 1; y <= 25; ++y) {
    std::wstring line(80, L' ');
    const std::string text = s.Line(y);
    std::mbstowcs(line.data(), text.c_str(), line.size());
    for (int x = 1; x <= 80; ++x) {
      const int attr = std::max(s.AttrAt(x, y), 0x07);
      const short fg = static_cast<short>(kAnsi[attr & 7] + (attr & 8));
      const short bg = kAnsi[(attr >> 4) & 7];
      const short pair = static_cast<short>(1 + ((attr & 0x0F) << 3) + ((attr >> 4) & 7));
      init_pair(pair, fg, bg);
      const wchar_t glyph[2] = {line[static_cast<size_t>(x - 1)], L'\0'};
      cchar_t cell;
      setcchar(&cell, glyph, (attr & 0x80) ? A_BLINK : A_NORMAL, pair, nullptr);
      mvadd_wch(y - 1, x - 1, &cell);
    }
  }
  refresh();
  endwin();
  delscreen(screen);
  std::fflush(out);
  const long bytes = std::ftell(out);
  std::fclose(out);
  std::fclose(in);
  std::setlocale(LC_CTYPE, "C");
  return static_cast<size_t>(bytes);
}

void BM_OpeningScreenPaint(benchmark::State& state) {
  const TerminalMode& mode = kModes[state.range(0)];
  state.SetLabel(mode.name);
  size_t bytes = 0, library = 0;
  for (auto _ : state) {
    // The signs of this mode alone, none inherited from the terminal the
    // benchmark runs in.
    std::vector<std::string> env = mode.env;
    for (const char* sign : {"XTERM_VERSION=", "TMUX=", "STY="}) {
      bool set = false;
      for (const std::string& e : mode.env) set = set || e.rfind(sign, 0) == 0;
      if (!set) env.emplace_back(sign);
    }
    kit::testing::PtySession s(std::string(SUITE_DIR) + "/screen", PROBE_DIR, env);
    s.WaitFor("Presione una tecla para continuar");
    s.Settle(std::chrono::milliseconds{100});
    bytes = s.BytesReceived();
    if (mode.beside_library) library = TerminalLibraryBytes(s, "xterm-256color");
    s.Send("x");
    s.WaitExit();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  if (library) state.counters["ncurses_bytes"] = static_cast<double>(library);
}

BENCHMARK(BM_OpeningScreenPaint)
    ->DenseRange(0, static_cast<int>(std::size(kModes)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPaintWithRep);
BENCHMARK(BM_FullPaintWithoutRep);
BENCHMARK(BM_BarMove);
BENCHMARK(BM_ParentBytesAfterChild)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstFlushCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuWhileWaitingFiveSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
