// Every key screen of the launcher, whole, against its golden in goldens/
// (kit/testing/golden.h; ZOLAN_UPDATE_GOLDENS=1 records them anew): voxmar's
// menu and its questions, the opening screen, and the system information
// with fixed host facts in place of the host's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dos/console.h"
#include "kit/testing/golden.h"
#include "kit/testing/workshop_fixture.h"
#include "launcher/screen.h"
#include "launcher/system.h"
#include "launcher/voxmar.h"

namespace launcher {
namespace {

using namespace kit::testing;

// The opening screen voxmar starts first, the suite's own.
void WithOpeningScreen(HeadlessConsole& con) {
  con.Register("screen.exe", ScreenProgram);
}

// A family menu that waits for a key: the screen voxmar left it shows.
void WaitingFamily(HeadlessConsole& con) {
  WithOpeningScreen(con);
  con.Register("q-415.exe", [] { kit::ReadKey(); });
}

void ShellOnly() {
  RunShell();
}

void FailingShell(HeadlessConsole& con) {
  con.SetEnv("COMSPEC", "/no/such/shell");
  con.SetShellResult(2);
}

// A host of fixed figures, so the screen does not depend on the machine.
kit::HostFacts FixedHost(const std::string&) {
  kit::HostFacts h;
  h.os_name = "Linux";
  h.os_release = "6.1.0-18-amd64";
  h.os_build = "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)";
  h.machine = "x86_64";
  h.node = "taller";
  h.processors = 4;
  h.memory_total = 15873ull << 20;
  h.memory_free = 9021ull << 20;
  h.memory_known = true;
  h.disk_free = 120345ull << 20;
  h.disk_known = true;
  return h;
}

// A host that tells nothing.
kit::HostFacts UnknownHost(const std::string&) {
  return {};
}

void InTheWorkshop(HeadlessConsole& con) {
  con.SetSuiteDir("/home/taller/zolan");
}

const std::vector<GoldenScene> kScenes = {
    {"screen", "screen: the opening screen", "screen", ScreenProgram, nullptr, ""},
    {"voxmar_menu", "voxmar: the main menu over the opening screen", "voxmar", VoxmarProgram,
     nullptr, "Spc", 0, WithOpeningScreen},
    {"voxmar_menu_last_item", "voxmar: the bar on the last item", "voxmar", VoxmarProgram, nullptr,
     "Spc Up", 0, WithOpeningScreen},
    {"voxmar_menu_after_family", "voxmar: the main menu over its version screen", "voxmar",
     VoxmarProgram, nullptr, "Spc l", 0, WithOpeningScreen},
    {"voxmar_loading_notice", "voxmar: the notice shown while a family menu starts", "voxmar",
     VoxmarProgram, nullptr, "Spc q", 0, WaitingFamily},
    {"voxmar_fin_question", "voxmar: \"Fin del programa\" asks first", "voxmar", VoxmarProgram,
     nullptr, "Spc f", 0, WithOpeningScreen},
    {"voxmar_usage_report", "voxmar: how long the suite was in use, at the end", "voxmar",
     VoxmarProgram, nullptr, "Spc f s", 0, WithOpeningScreen},
    {"voxmar_shell_hint", "voxmar: the hint shown over the command interpreter", "voxmar",
     ShellOnly, nullptr, ""},
    {"voxmar_shell_failed", "voxmar: the error line of an interpreter that cannot run", "voxmar",
     ShellOnly, nullptr, "", 0, FailingShell},
    {"system", "system: the host's figures (fixed for the test)", "system",
     [] { SystemProgram(FixedHost); }, nullptr, "", 0, InTheWorkshop},
    {"system_unknown_host", "system: a host that tells none of its figures", "system",
     [] { SystemProgram(UnknownHost); }, nullptr, "", 0, InTheWorkshop},
};

ZOLAN_GOLDEN_TESTS(Launcher, kScenes, GOLDENS_DIR)

}  // namespace
}  // namespace launcher
