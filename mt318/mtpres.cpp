/*
 * Paints the presentation in layers and then waits for SPACE. The block-letter banner goes out
 * line by line, the sticker is laid over its lower left corner, and the notice box with its shadow
 * follows below. The order matters because each layer simply overwrites the cells under it.
 */
#include "mt318/mtpres.h"

#include <string>
#include <string_view>

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace mt318 {
namespace {

// "MT-318" in block letters, 38 columns (screen columns 17 to 54).
constexpr const char* kName[7] = {
    "██    ██ ██████     ██████ ████ ██████", "███  ███   ██           ██   ██ ██  ██",
    "████████   ██           ██   ██ ██  ██", "██ ██ ██   ██   ███   ████   ██ ██████",
    "██    ██   ██           ██   ██ ██  ██", "██    ██   ██           ██   ██ ██  ██",
    "██    ██   ██       ██████   ██ ██████",
};

// Notice box text, 60 columns a line; line 19 of the screen stays empty.
constexpr const char* kNotice[5] = {
    "   Este programa y su documentación son propiedad exclusiva ",
    "   de ZOLAN Radiocomunicaciones. Prohibida su reproducción  ",
    "   total o parcial sin autorización escrita de la empresa.  ",
    "",
    "  Desarrollado por KIVRA Software para ZOLAN - Versión 1.5  ",
};

// Writes at the cursor, so successive calls stack downwards; the tick and the pause give the
// banner its line-by-line pace.
void FrameLine(const std::string& text, int pause_ms) {
  kit::Tick(2000, 50);
  kit::WriteLn(text);
  kit::Delay(pause_ms);
}

void Sticker() {
  kit::HighVideo();
  kit::WriteAt(1, 10, " ┌" + kit::Repeat("─", 28) + "┐ ");
  const char* rows[3] = {" │  Versión 1.5    REVISION   │", " │  -----------     4/1992    │",
                         " └────────────────────────────┘"};
  for (int i = 0; i < 3; ++i) {
    kit::WriteHighAt(1, 11 + i, rows[i]);
    kit::Write("▒");
  }
  kit::WriteAt(1, 14, "   " + kit::Repeat("▒", 29) + " ");
}

void NoticeBox() {
  kit::HighVideo();
  kit::DrawFrame(17, 15, 78, 21, kit::kSingleFrame, false);
  // The frame spans columns 17 to 78, leaving 60 cells inside; padding makes even the empty fourth
  // text overwrite its whole line.
  for (int i = 0; i < 5; ++i) kit::WriteAt(18, 16 + i, kit::PadTo(kNotice[i], 60));
  kit::NormVideo();
  kit::CastShadow(17, 15, 78, 21, {kit::kMediumShade, 2, "  "});
}

}  // namespace

void MtpresProgram() {
  // Checked before the screen is cleared, so a refused start paints nothing of the presentation.
  kit::CheckMarker("mt318.ini");
  kit::ClrScr();
  kit::HighVideo();
  const std::string ten(10, ' ');
  const std::string edge = ten + kit::Repeat("▒", 49);
  const std::string open = ten + "▒▒" + std::string(45, ' ') + "▒▒";
  FrameLine(edge, 25);
  FrameLine(open, 25);
  for (const char* row : kName) FrameLine(ten + "▒▒    " + row + "   ▒▒", 25);
  FrameLine(open, 25);
  FrameLine(edge, 800);
  kit::WriteLn();
  kit::FallingSweep();
  Sticker();
  kit::Delay(200);
  kit::FallingSweep();
  NoticeBox();
  kit::WriteLn();
  kit::WriteLn();
  kit::NormVideo();
  kit::WriteAt(1, 24, "Presione <SPACE> para continuar. . . ");
  while (kit::ReadKey() != ' ') {
  }
}

}  // namespace mt318
