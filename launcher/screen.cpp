#include "launcher/screen.h"

#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/tones.h"

namespace launcher {

namespace {

void WriteHighAt(int x, int y, const char* text) {
  kit::GotoXY(x, y);
  kit::HighVideo();
  kit::Write(text);
  kit::LowVideo();
}

}  // namespace

// The boxes sit where the launcher draws its banner (columns 23 to 55,
// lines 2 to 5) and its menu (columns 5 to 35, lines 9 to 19), so that its
// first menu covers them whole and what stays around it still reads well.
void ScreenProgram() {
  kit::ClrScr();
  kit::PlainColours();
  kit::DarkShadeBackdrop();

  kit::ShadowedBox(23, 2, 54, 4, false);
  WriteHighAt(26, 3, "ZOLAN . . . Two way radios");

  WriteHighAt(20, 7, " Sistema VOXMAR de programación de canales ");

  kit::ShadowedBox(5, 10, 34, 18, true, " VOXMAR ");
  kit::WriteAt(8, 12, "Programación de canales");
  kit::WriteAt(8, 13, "para los equipos de dos");
  kit::WriteAt(8, 14, "vías: EPROM, cristales,");
  kit::WriteAt(8, 15, "diodos y matrices.");
  kit::WriteAt(8, 17, "Versión 1.01");

  kit::ShadowedBox(40, 10, 75, 18, true, " EQUIPOS ");
  WriteHighAt(43, 12, "KARVON SRL");
  kit::WriteAt(57, 12, "Serie sintetizada");
  WriteHighAt(43, 13, "LX-27");
  kit::WriteAt(57, 13, "Portátil (Handy)");
  WriteHighAt(43, 14, "MT-318");
  kit::WriteAt(57, 14, "Móvil");
  WriteHighAt(43, 15, "Q-415");
  kit::WriteAt(57, 15, "Móvil");
  kit::WriteAt(43, 17, "Marca ZOLAN");

  kit::ShadowedBox(20, 20, 59, 22, false);
  kit::WriteAt(25, 21, "Desarrollado por ");
  WriteHighAt(42, 21, "Kivra Software");

  kit::Tick(800, 80);
  kit::WriteAt(21, 25, "Presione una tecla para continuar . . .");
  if (kit::ReadKey() == 0) kit::ReadKey();  // the scan code of an extended key
  // The prompt goes; the rest is the launcher's background.
  kit::GotoXY(1, 25);
  kit::ClrEol();
}

}  // namespace launcher
