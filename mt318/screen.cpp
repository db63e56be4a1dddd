/*
 * Draws the screen pieces the programs share, at fixed positions on an 80-column text screen. The
 * prompt boxes come in pairs: a Draw function leaves the box standing, and its Show partner adds
 * the tone and pause and then blanks the area. Colours are global console state, so a piece that
 * changes them sets them back for the text that follows.
 */
#include "mt318/screen.h"

#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/tones.h"

namespace mt318 {

void DrawBanner(std::string_view inside) {
  kit::BarColours();
  kit::WriteLn(kit::FrameLine("  ╔", "═", 72, "╗  "));
  // Padding keeps the right border in place for short text; each banner line is 3 + 72 + 3 = 78
  // cells.
  kit::WriteLn("  ║" + PadTo(inside, 72) + "║  ");
  kit::WriteLn(kit::FrameLine("  ╚", "═", 72, "╝  "));
  kit::PlainColours();
  kit::WriteLn();
}

void HelpLine(std::string_view text) {
  kit::HelpBar(1, 24, text);
}

void DrawChoiceScreen(const ChoiceBox& box) {
  kit::ClrScr();
  DrawBanner(kCalculoBanner);
  HelpLine("       Cursores  ↑↓  Scan Menú        <ENTER>  Ejecuta         <ESC> Salir      ");
  kit::TwoChoiceBox(5, box.title, box.items[0], box.items[1]);
}

void DrawChoiceItem(const ChoiceBox& box, int item, bool current) {
  kit::MenuItem(6, 8 + item, box.items[item - 1], current);
}

namespace {

// Holds the box on screen for about 2.5 seconds: a 60 Hz tone for 1000 ms, then 1500 ms of
// silence.
void LowToneAndPause() {
  kit::Tick(60, 1000);
  kit::Delay(1500);
}

}  // namespace

// The lines left of the box are blanked with it; the top line is drawn in
// the colours in force, the rest in normal video.
void DrawMessageBox(std::string_view title, std::string_view detail) {
  const std::string left(10, ' ');
  kit::WriteAt(15, 15, left + kit::FrameLine("┌", "─", 27, "┐ "));
  kit::WriteAt(15, 16, left + "│    ");
  // The title is not padded, so it must be exactly 19 cells: 4 + 19 + 4 fills the 27 between the
  // borders.
  kit::WriteHigh(title);
  kit::Write("    │");
  kit::WriteAt(15, 17, left + "│ " + PadTo(detail, 25) + " │");
  kit::WriteAt(15, 18, left + kit::FrameLine("└", "─", 27, "┘"));
  kit::WriteAt(15, 19, left);
  kit::CastShadow(25, 15, 53, 18, {kit::kMediumShade, 2, "  "});
}

void ShowMessageBox(std::string_view title, std::string_view detail) {
  DrawMessageBox(title, detail);
  LowToneAndPause();
  kit::FillArea(15, 15, 54, 19, " ");
}

void DrawOutOfRangeBox() {
  DrawMessageBox("FUERA  DE  RANGO !!", "Rango Posible 135-175 MHz");
}

void DrawRasterBox() {
  kit::WriteAt(25, 15, kit::FrameLine("┌", "─", 28, "┐"));
  kit::WriteAt(25, 16, "│ ");
  kit::WriteHigh("No es múltiplo de 5 Khz !!");
  kit::Write(" │");
  kit::WriteAt(25, 17, kit::FrameLine("└", "─", 28, "┘"));
  kit::CastShadow(25, 15, 54, 17, {kit::kMediumShade, 2, "  "});
}

void ShowOutOfRangeBox() {
  DrawOutOfRangeBox();
  LowToneAndPause();
  kit::FillArea(15, 15, 54, 19, " ");
}

void ShowRasterBox() {
  DrawRasterBox();
  LowToneAndPause();
  kit::FillArea(25, 15, 55, 18, " ");
}

void DrawDiodeTable(const DiodeColumn& nt, const DiodeColumn& at, const DiodeColumn& nr,
                    const DiodeColumn& ar) {
  kit::HighVideo();
  kit::WriteLn("     ***** TX *****      ***** RX *****");
  kit::NormVideo();
  kit::WriteLn();
  // Prints one bit of both sides on a line; i is the bit number shown, l the TX value and r the RX
  // value.
  auto row = [](const char* left, const char* right, int i, int l, int r) {
    kit::Write(left);
    kit::WriteInt(i);
    kit::Write("=");
    kit::WriteInt(l);
    kit::Write(right);
    kit::WriteInt(i);
    kit::Write("=");
    kit::WriteInt(r);
    kit::WriteLn();
  };
  // Highest bit first, so the column reads from top to bottom as a binary number.
  for (int i = kNTopBit; i >= 0; --i) row("          Nt", "               Nr", i, nt[i], nr[i]);
  for (int i = kATopBit; i >= 0; --i) row("          At", "               Ar", i, at[i], ar[i]);
}

void DrawLegendBox() {
  kit::HighVideo();
  kit::ShadowedFrame(45, 16, 67, 20, kit::kDoubleFrame, {kit::kLightShade, 2, "  "});
  kit::WriteAt(46, 17, "  0 - Sacar   diodo  ");
  kit::WriteAt(46, 18, Repeat(" ", 21));
  kit::WriteAt(46, 19, "  1 - Colocar diodo  ");
  kit::NormVideo();
}

char AskKey(std::string_view question, std::string_view accepted) {
  for (;;) {
    HelpLine(question);
    char key = static_cast<char>(kit::ReadKey());
    // Matching is case-sensitive, so accepted must list both cases of a letter. A zero byte is
    // never taken as an answer.
    if (key != 0 && accepted.find(key) != std::string_view::npos) return key;
  }
}

}  // namespace mt318
