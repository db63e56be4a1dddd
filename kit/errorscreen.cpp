/*
 * Puts a procedure in the exit chain that, after a run-time error, shows its code, waits for ENTER
 * and clears the error, so that the program ends with exit code 0.
 */
#include "kit/errorscreen.h"

#include "kit/console.h"

namespace kit {
namespace {

ExitProcedure g_previous = nullptr;

const char* Description(int code) {
  switch (code) {
    case 106: return ",Formato numérico inválido . ";
    case 160: return ",Impresora apagada o desconectada .";
    default: return "";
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
  // Done on a normal exit too: the chain goes back to the procedure saved at installation.
  ExitProc() = g_previous;
  GotoXY(1, 10);
}

}  // namespace

void InstallErrorScreen() {
  // Must be read before the next line overwrites it.
  g_previous = ExitProc();
  ExitProc() = ErrorScreen;
}

}  // namespace kit
