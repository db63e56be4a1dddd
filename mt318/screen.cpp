#include "mt318/screen.h"

#include "kit/attr.h"
#include "kit/console.h"
#include "kit/frames.h"
#include "kit/tones.h"

namespace mt318 {

void DrawBanner(std::string_view inside) {
  kit::TextColor(kit::kBlack);
  kit::TextBackground(kit::kLightGray);
  kit::WriteLn("  ╔" + Repeat("═", 72) + "╗  ");
  kit::WriteLn("  ║" + PadTo(inside, 72) + "║  ");
  kit::WriteLn("  ╚" + Repeat("═", 72) + "╝  ");
  kit::TextColor(kit::kLightGray);
  kit::TextBackground(kit::kBlack);
  kit::WriteLn();
}

void BarLine(std::string_view text) {
  kit::GotoXY(1, 24);
  kit::TextColor(kit::kBlack);
  kit::TextBackground(kit::kLightGray);
  kit::Write(text);
}

void BarLineAndBack(std::string_view text) {
  BarLine(text);
  kit::TextColor(kit::kLightGray);
  kit::TextBackground(kit::kBlack);
}

void DrawChoiceScreen(const ChoiceBox& box) {
  kit::ClrScr();
  DrawBanner(kCalculoBanner);
  BarLineAndBack(
      "       Cursores  ↑↓  Scan Menú        <ENTER>  Ejecuta         <ESC> Salir      ");
  kit::TwoChoiceBox(5, box.title, box.items[0], box.items[1]);
}

void DrawChoiceItem(const ChoiceBox& box, int item, bool current) {
  kit::GotoXY(6, 8 + item);
  if (current) {
    kit::TextColor(kit::kBlack);
    kit::TextBackground(kit::kLightGray);
  }
  kit::Write(box.items[item - 1]);
  kit::TextColor(kit::kLightGray);
  kit::TextBackground(kit::kBlack);
}

namespace {

void LowToneAndPause() {
  kit::Tick(60, 1000);
  kit::Delay(1500);
}

void Blank(int x, int y1, int y2, int width) {
  for (int y = y1; y <= y2; ++y) {
    kit::GotoXY(x, y);
    kit::Write(Repeat(" ", width));
  }
}

}  // namespace

void DrawOutOfRangeBox() {
  kit::GotoXY(15, 15);
  kit::Write(Repeat(" ", 10) + "┌" + Repeat("─", 27) + "┐ ");
  kit::GotoXY(15, 16);
  kit::Write(Repeat(" ", 10) + "│    ");
  kit::HighVideo();
  kit::Write("FUERA  DE  RANGO !!");
  kit::NormVideo();
  kit::Write("    │▒");
  kit::GotoXY(15, 17);
  kit::Write(Repeat(" ", 10) + "│ Rango Posible 135-175 MHz │▒");
  kit::GotoXY(15, 18);
  kit::Write(Repeat(" ", 10) + "└" + Repeat("─", 27) + "┘▒");
  kit::GotoXY(15, 19);
  kit::Write(Repeat(" ", 12) + Repeat("▒", 28));
}

void DrawRasterBox() {
  kit::GotoXY(25, 15);
  kit::Write("┌" + Repeat("─", 28) + "┐");
  kit::GotoXY(25, 16);
  kit::Write("│ ");
  kit::HighVideo();
  kit::Write("No es múltiplo de 5 Khz !!");
  kit::NormVideo();
  kit::Write(" │▒");
  kit::GotoXY(25, 17);
  kit::Write("└" + Repeat("─", 28) + "┘▒");
  kit::GotoXY(25, 18);
  kit::Write("  " + Repeat("▒", 29));
}

void ShowOutOfRangeBox() {
  DrawOutOfRangeBox();
  LowToneAndPause();
  Blank(15, 15, 19, 40);
}

void ShowRasterBox() {
  DrawRasterBox();
  LowToneAndPause();
  Blank(25, 15, 18, 31);
}

void DrawDiodeTable(const DiodeColumn& nt, const DiodeColumn& at, const DiodeColumn& nr,
                    const DiodeColumn& ar) {
  kit::HighVideo();
  kit::WriteLn("     ***** TX *****      ***** RX *****");
  kit::NormVideo();
  kit::WriteLn();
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
  for (int i = kNTopBit; i >= 0; --i) row("          Nt", "               Nr", i, nt[i], nr[i]);
  for (int i = kATopBit; i >= 0; --i) row("          At", "               Ar", i, at[i], ar[i]);
}

void DrawLegendBox() {
  kit::HighVideo();
  kit::GotoXY(45, 16);
  kit::Write("╔" + Repeat("═", 21) + "╗");
  kit::GotoXY(45, 17);
  kit::Write("║  0 - Sacar   diodo  ║░");
  kit::GotoXY(45, 18);
  kit::Write("║" + Repeat(" ", 21) + "║░");
  kit::GotoXY(45, 19);
  kit::Write("║  1 - Colocar diodo  ║░");
  kit::GotoXY(45, 20);
  kit::Write("╚" + Repeat("═", 21) + "╝░");
  kit::GotoXY(45, 21);
  kit::Write("  " + Repeat("░", 22));
  kit::NormVideo();
}

char AskKey(std::string_view question, std::string_view accepted) {
  for (;;) {
    BarLine(question);
    char key = static_cast<char>(kit::ReadKey());
    if (key != 0 && accepted.find(key) != std::string_view::npos) return key;
  }
}

}  // namespace mt318
