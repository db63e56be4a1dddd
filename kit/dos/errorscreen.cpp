#include "kit/dos/errorscreen.h"

#include <map>

#include "kit/dos/console.h"
#include "kit/dos/program.h"

namespace kit {
namespace {

// The exit procedure each running program had before it installed the
// screen: a calculator run nested inside another program (as tests run them)
// must not overwrite what its parent saved.
std::map<const internal::ProgramState*, ExitProcedure> g_previous;

const char* Description(int code) {
  switch (code) {
    case 106:
      return ",Formato numérico inválido . ";
    case 160:
      return ",Impresora apagada o desconectada .";
    default:
      return "";
  }
}

void ErrorScreen() {
  if (RunErrorRaised()) {
    const int code = ExitCode();
    Window(1, 1, 80, 25);
    NormVideo();
    ClrScr();
    WriteLn();
    TextColor(143);
    HighVideo();
    Write("E R R O R ! ");
    NormVideo();
    WriteLn(Description(code));
    WriteLn();
    Write("Código :");
    WriteInt(code);
    WriteLn(", Operación ABORTADA !");
    WriteLn();
    Sound(60);
    Delay(1500);
    NoSound();
    WriteLn(".");
    WriteLn(".");
    NormVideo();
    Write("Presione ");
    HighVideo();
    Write("< ENTER > ");
    NormVideo();
    WriteLn("para volver al Menú Pricipal . . .");
    while (ReadKey() != kEnterKey) {
    }
    RunErrorRaised() = false;
    ExitCode() = 0;
  }
  auto saved = g_previous.find(&internal::Current());
  ExitProc() = saved == g_previous.end() ? nullptr : saved->second;
  if (saved != g_previous.end()) g_previous.erase(saved);
  GotoXY(1, 10);
}

}  // namespace

void InstallErrorScreen() {
  if (ExitProc() == ErrorScreen) return;  // installed twice, it would call itself for ever
  g_previous[&internal::Current()] = ExitProc();
  ExitProc() = ErrorScreen;
}

}  // namespace kit
