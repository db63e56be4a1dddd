// A small program for the kit's end-to-end tests. It acts by the name it is
// started as (tests link it under several names), since the suite starts
// programs with an empty command line.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit/dos/console.h"
#include "kit/dos/errorscreen.h"
#include "kit/dos/marker.h"
#include "kit/posix/main.h"

namespace {

// Draws a line, starts "child", then shows what the child left on line 2.
void Parent() {
  kit::TextColor(kit::kYellow);
  kit::TextBackground(kit::kBlue);
  kit::GotoXY(1, 1);
  kit::Write("PADRE ░▒▓ ñ");
  kit::NormVideo();
  kit::Exec("CHILD.EXE");
  kit::GotoXY(1, 3);
  kit::Write("de vuelta: ");
  kit::Write(std::to_string(kit::WhereX()));
  kit::ReadKey();
}

// Starts "child" and then only waits: what it sends after the child is
// what a parent re-sends.
void ParentQuiet() {
  kit::Write("padre");
  kit::Exec("child");
  kit::ReadKey();
}

// Draws over what the parent left and moves the cursor.
void Child() {
  kit::GotoXY(1, 2);
  kit::Write("HIJO ");
  kit::Write(std::to_string(kit::TextAttr()));
  kit::GotoXY(40, 20);
}

// Echoes key codes until 'q'; break check as its name says.
void Keys(bool break_check) {
  kit::SetBreakCheck(break_check);
  kit::Write("listo");
  for (;;) {
    uint8_t k = kit::ReadKey();
    kit::GotoXY(1, 2);
    kit::ClrEol();
    kit::Write("tecla " + std::to_string(k));
    if (k == 'q') return;
  }
}

void KeysOn() {
  Keys(true);
}
// A pause with the check still on, as a menu that writes its marker first.
void KeysLateOff() {
  kit::Write("espera");
  kit::Delay(300);
  Keys(false);
}
void KeysOff() {
  Keys(false);
}

// Reads a key, starts "keys-off", then shows the next key it reads itself:
// keys typed together on either side of a start reach the program after it.
void Relay() {
  kit::Write("relevo");
  kit::ReadKey();
  kit::Exec("keys-off");
  kit::GotoXY(1, 3);
  kit::Write("padre " + std::to_string(kit::ReadKey()));
  kit::ReadKey();
}

void Crash() {
  kit::Write("me caigo");
  kit::Delay(0);
  std::abort();
}

void ParentOfCrash() {
  kit::Write("antes");
  kit::Exec("crash");
  kit::GotoXY(1, 5);
  kit::Write("sigo vivo");
  kit::ReadKey();
}

void Number() {
  kit::InstallErrorScreen();
  kit::Write("numero: ");
  double v = kit::ReadReal();
  kit::WriteReal(v, 0, 2);
}

void Shell() {
  kit::ClrScr();
  kit::Write("shell");
  const int code = kit::ExecShell("/bin/sh");
  kit::ClrScr();
  kit::Write("vuelta del shell: ");
  kit::WriteInt(code, 0);
  kit::ReadKey();
}

// Shows the workshop folder and the directory it runs in, one a line.
void Workshop() {
  kit::Write(kit::SuiteDir());
  kit::GotoXY(1, 2);
  kit::Write(std::filesystem::current_path().string());
  kit::GotoXY(1, 3);
  kit::Write("listo");
  kit::ReadKey();
}

struct Mode {
  const char* name;
  void (*body)();
};
constexpr Mode kModes[] = {{"parent", Parent},
                           {"parent-quiet", ParentQuiet},
                           {"child", Child},
                           {"keys-on", KeysOn},
                           {"keys-off", KeysOff},
                           {"crash", Crash},
                           {"parent-of-crash", ParentOfCrash},
                           {"number", Number},
                           {"shell", Shell},
                           {"relay", Relay},
                           {"keys-late-off", KeysLateOff},
                           {"workshop", Workshop}};

}  // namespace

int main(int argc, char** argv) {
  std::string name = argc > 0 ? argv[0] : "";
  if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  for (const Mode& m : kModes)
    if (name == m.name) return kit::posix::Main(argc, argv, m.name, m.body);
  return 2;
}
