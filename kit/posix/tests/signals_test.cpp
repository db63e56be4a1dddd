// A program that starts another passes SIGTERM, SIGHUP and SIGQUIT on to
// the child that holds the terminal, waits for it and ends the same way: a
// closed terminal window or a kill ends the whole run at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/testing/pty_session.h"
#include "kit/testing/walk.h"
#include "kit/testing/workshop_fixture.h"

namespace kit::posix {
namespace {

using namespace kit::testing;
using namespace std::chrono_literals;

struct Step {
  const char* wait_for;
  const char* send;  // nullptr: nothing, the child is up
};

// From the program's start to a screen drawn by a child it waits for.
struct Road {
  const char* program;
  std::vector<Step> steps;
  std::vector<std::string> env = {};
};

const std::vector<Road>& Roads() {
  static const std::vector<Road> roads = {
      {"voxmar", {{"Presione una tecla para continuar", nullptr}}},  // screen
      {"voxmar",  // a family menu, its calculator and the board it shows
       {{"Presione una tecla para continuar", "x"},
        {" MAIN MENU ", "m"},
        {"Presione <SPACE> para continuar", " "},
        {"MENU  PRINCIPAL", "\r"},
        {"Modo Operación", "\r"},
        {"Frecuencia de Operación", "145005\r"},
        {"Desea ver la plaqueta", "s"},
        {"PLAQUETA DE PROGRAMACION", nullptr}}},
      {"voxmar",  // the command interpreter, which ignores SIGTERM and SIGQUIT
       {{"Presione una tecla para continuar", "x"},
        {" MAIN MENU ", "o"},
        {"para volver al programa", nullptr}},
       {"SHELL=/bin/sh", "COMSPEC="}},
      {"karvon", {{"Salir del Programa", "\r"}, {"CUANTOS CANALES", nullptr}}},
      {"lx-27", {{"Presione <SPACE> para continuar", nullptr}}},  // kivra
      {"lx-27",                                                   // its calculator
       {{"Presione <SPACE> para continuar", " "},
        {"Cálculo de Cristales y Divisor", "\x1bOP"},
        {"Simplex(S) o Duplex(D)", nullptr}}},
      {"mt-318", {{"Presione <SPACE> para continuar", nullptr}}},  // mtpres
      {"mt-318",                                                   // calculo
       {{"Presione <SPACE> para continuar", " "},
        {"MENU  PRINCIPAL", "\r"},
        {"Modo Operación", nullptr}}},
      {"calculo",  // the board calculo shows, under its menu
       {{"Presione <SPACE> para continuar", " "},
        {"MENU  PRINCIPAL", "\r"},
        {"Modo Operación", "\r"},
        {"Frecuencia de Operación", "145005\r"},
        {"Desea ver la plaqueta", "s"},
        {"PLAQUETA DE PROGRAMACION", nullptr}}},
      {"q-415", {{"NUEVA VERSION", nullptr}}},  // qscr
      {"q-415",                                 // 415clc
       {{"NUEVA VERSION", "\r"}, {"MENU  PRINCIPAL", "\r"}, {"PASOS de :", nullptr}}},
  };
  return roads;
}

struct Kill {
  int signal;
  bool whole_group;  // as a terminal that goes away sends SIGHUP
};

TEST(Signals, PassedOnToTheRunningChildAndTheWholeRunEnds) {
  rlimit no_core{0, 0};  // SIGQUIT dumps core by default
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (const Road& road : Roads()) {
    for (Kill kill :
         {Kill{SIGTERM, false}, Kill{SIGHUP, false}, Kill{SIGQUIT, false}, Kill{SIGHUP, true}}) {
      SCOPED_TRACE(std::string(road.program) + " (" + road.steps.back().wait_for + ") " +
                   ::strsignal(kill.signal) + (kill.whole_group ? " to the group" : ""));
      Workshop run;
      // calculo's road starts at its menu.
      const char* program = std::string(road.program) == "calculo" ? "mt-318" : road.program;
      PtySession s(run.Program(program), run.path().string(), road.env);
      for (const Step& step : road.steps) {
        ASSERT_TRUE(s.WaitFor(step.wait_for)) << step.wait_for << "\n" << s.ScreenText();
        if (step.send) s.Send(step.send);
      }
      // The launcher writes its hint before it starts the interpreter.
      for (auto until = std::chrono::steady_clock::now() + 5s;
           ChildProcesses(s.pid()).empty() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
      ASSERT_FALSE(ChildProcesses(s.pid()).empty()) << "no child running";

      ::kill(kill.whole_group ? -s.pid() : s.pid(), kill.signal);
      const int status = s.WaitExit(5s);
      ASSERT_NE(status, -1) << "still running:\n" << s.ScreenText();
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), kill.signal);
      EXPECT_TRUE(s.SessionProcesses().empty()) << "left behind: " << s.SessionProcesses()[0];
      EXPECT_EQ(s.TerminalChanges(), "");
      EXPECT_EQ(s.Cursor(), (std::pair{1, 25})) << "the shell's prompt on the picture";
      // The markers the run wrote are gone, as if it had left.
      for (const char* name : marker::kAll) EXPECT_FALSE(run.Has(name)) << name;
    }
  }
}

TEST(Signals, AMenuEndedWhileItWritesItsMarkerLeavesNone) {
  Workshop run;
  PtySession s(run.Program("mt-318"), run.path().string(), {"ZOLAN_TIME_SCALE=1"});
  // The marker exists, empty, for the half second before it holds its record.
  for (auto until = std::chrono::steady_clock::now() + 5s;
       run.FileSize(marker::kMt318) == -1 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(run.FileSize(marker::kMt318), 0);
  ::kill(s.pid(), SIGTERM);
  const int status = s.WaitExit(5s);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(run.Has(marker::kMt318));
}

// voxmar killed outright (SIGKILL) from a shell with job control, while a
// family menu and its generator run: both end with it at once instead of
// reading keys from a terminal that is the shell's again, the menu's marker
// goes with them, and the user's next voxmar gets the terminal (it is not
// stopped as a background job).
TEST(Signals, ProgramsEndWithTheLauncherKilledOutright) {
  Workshop run;
  PtySession s(std::vector<std::string>{JOB_SHELL, "--stay", run.Program("voxmar")},
               run.path().string());
  ASSERT_TRUE(Walk(s, {{"Presione una tecla para continuar", "x"},
                       {" MAIN MENU ", "k"},
                       {"Salir del Programa", "\r"}}));
  ASSERT_TRUE(s.WaitFor("CUANTOS CANALES")) << s.ScreenText();
  const pid_t voxmar = ChildProcesses(s.pid()).at(0);
  const pid_t menu = ChildProcesses(voxmar).at(0);
  ASSERT_FALSE(ChildProcesses(menu).empty()) << "no generator running";
  ASSERT_TRUE(run.Has(marker::kKarvon));

  ::kill(voxmar, SIGKILL);
  ASSERT_TRUE(s.WaitFor("[terminado]")) << s.ScreenText();
  auto alone = [&] { return s.SessionProcesses() == std::vector<pid_t>{s.pid()}; };
  for (auto until = std::chrono::steady_clock::now() + 5s;
       !alone() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(alone()) << "left behind: " << s.SessionProcesses().back();
  EXPECT_FALSE(run.Has(marker::kKarvon)) << "the menu alone held it";

  s.Send("otra\r");
  ASSERT_TRUE(s.WaitFor("Presione una tecla para continuar")) << s.ScreenText();
  const pid_t again = ChildProcesses(s.pid()).at(0);
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(" MAIN MENU ")) << s.ScreenText();
  EXPECT_NE(ProcessState(again), 'T');
}

// A program ended from outside erases only the markers it wrote: one it
// found and only checked (made by hand, or by a run that died) stays for
// the next start.
TEST(Signals, AProgramEndedFromOutsideKeepsTheMarkerItOnlyChecked) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    Workshop run(marker::kMt318);
    PtySession s(run.Program("calculo"), run.path().string());
    ASSERT_TRUE(s.WaitFor("Modo Operación")) << s.ScreenText();
    ::kill(s.pid(), signal);
    const int status = s.WaitExit(5s);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_TRUE(run.Has(marker::kMt318));
    PtySession again(run.Program("calculo"), run.path().string());
    EXPECT_TRUE(again.WaitFor("Modo Operación")) << again.ScreenText();
  }
}

}  // namespace
}  // namespace kit::posix
