/*
 * Paints the presentation in two stages and waits for ENTER. Banner and KeyCap write line after
 * line from the top of the cleared screen, 16 lines and then 8, so their order and line counts
 * decide where everything stands. Sticker then goes to fixed positions over what they left, which
 * is why it must come last.
 */
#include "q415/qscr.h"

#include <string>
#include <string_view>

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace q415 {
namespace {

// "Q-415" in block letters, 48 columns (screen columns 13 to 60).
constexpr const char* kName[7] = {
    " ██████             ██    ██     ██     ████████",
    "██    ██            ██    ██   ████     ██      ",
    "██    ██            ██    ██     ██     ██      ",
    "██    ██   ██████   ████████     ██     ███████ ",
    "██  ████                  ██     ██           ██",
    "██   ██                   ██     ██     ██    ██",
    " ████ ██                  ██   ██████    ██████ ",
};

// 29 columns: the outside maker's model designation, named as what it is, a
// mobile two-way radio (a transceiver).
constexpr const char* kCaption = " HR-4150U  Transceptor Móvil ";
// 48 columns: the maker, its city and country.
constexpr const char* kMaker = "   Fabricado por HOKUSEN Denki - Sendai, Japón  ";
// 46 columns: the software house's notice.
constexpr const char* kNotice = " Programa de KIVRA Software  -  Versión 1.2   ";

void HighThenShade(const std::string& high, const std::string& shade) {
  kit::WriteHigh(high);
  kit::Write(shade);
}

void Banner() {
  const std::string six(6, ' ');
  kit::WriteLn(six + kit::Repeat("▒", 63));
  const std::string open = six + "▒▒" + std::string(59, ' ') + "▒▒";
  kit::WriteLn(open);
  // Each banner line is 63 cells after the indent: here 6 + 48 + 9. The six blanks and the left
  // border with its gap put the letters at column 13.
  for (const char* row : kName) kit::WriteLn(six + "▒▒    " + row + "       ▒▒");
  kit::WriteLn(open);
  // Shade fills what the text leaves of the 63 cells: 16 + 1 + 29 + 17 here and 7 + 1 + 48 + 7 for
  // the maker. A text of another length needs other counts.
  kit::Write(six + kit::Repeat("▒", 16) + " ");
  HighThenShade(kCaption, kit::Repeat("▒", 17));
  kit::WriteLn();
  kit::HighVideo();
  kit::WriteLn(six + std::string(63, '-'));
  kit::NormVideo();
  kit::Write(six + kit::Repeat("▒", 7) + " ");
  HighThenShade(kMaker, kit::Repeat("▒", 7));
  kit::WriteLn();
  kit::HighVideo();
  kit::WriteLn(six + std::string(63, '-'));
  kit::NormVideo();
  kit::WriteLn(six + kit::Repeat("▒", 63));
  kit::WriteLn();
}

// The key cap with its shadow in column 18, joined on lines 19 to 21 to the
// banner.
void KeyCap() {
  const std::string dash49 = kit::Repeat("─", 49);
  kit::HighVideo();
  kit::WriteLn("        ┌───────┐ ");
  const char* cap[6] = {"        │       │", "      ┌─│ Pulse │", "      │ │       │",
                        "      └─│ ENTER │", "        │       │", "        └───────┘"};
  const std::string after[6] = {"",
                                " " + dash49 + "┐",
                                "     ≡    Z O L A N      Two  Way Radios    ≡     │",
                                " " + dash49 + "┘",
                                "",
                                ""};
  // Every cap string is 17 cells, which puts the shade in column 18. The joined lines add 51 cells
  // and end in column 69, level with the banner's right edge.
  for (int i = 0; i < 6; ++i) {
    kit::WriteHigh(cap[i]);
    kit::Write("▒");
    kit::HighVideo();
    kit::WriteLn(after[i]);
  }
  kit::NormVideo();
  // The lower shadow covers columns 11 to 18, two to the right of the cap's 9 to 17, and meets the
  // side shadow at 18.
  kit::Write(std::string(10, ' ') + kit::Repeat("▒", 8) + "    ");
  kit::HighVideo();
  kit::WriteLn(kNotice);
  kit::NormVideo();
}

void Sticker() {
  const char* rows[4] = {"  ┌──────────────────────────┐  ", "  │   *  NUEVA VERSION  *    │  ",
                         "  │  Revisada Abril del '92  │  ", "  └──────────────────────────┘  "};
  kit::BarColours();
  for (int i = 0; i < 4; ++i) {
    kit::WriteAt(23, 15 + i, rows[i]);
  }
  kit::PlainColours();
  kit::GotoXY(1, 24);
}

}  // namespace

void QscrProgram() {
  kit::ClrScr();
  kit::CheckMarker("q-415.ini");
  kit::FallingSweep(500);
  Banner();
  KeyCap();
  kit::Delay(1500);
  kit::FallingSweep(250);
  Sticker();
  // Other keys are read and dropped.
  while (kit::ReadKey() != kit::kEnterKey) {
  }
}

}  // namespace q415
