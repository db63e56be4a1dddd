// Screen pieces the MT-318 programs share: the banner over the calculators'
// screens, the black-on-grey help line, the message boxes of the frequency
// prompts, the diode table of the result screens and the S/N questions.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/text.h"
#include "mt318/calc/synth.h"

namespace mt318 {

using kit::Cells;
using kit::PadTo;
using kit::Repeat;

// Lines 1 to 3: the double-line box in black on light grey, then light grey
// on black and one empty line, so that the next text starts on line 5.
// `inside` holds the 72 cells of the middle line.
void DrawBanner(std::string_view inside);
inline constexpr std::string_view kCalculoBanner =
    "  ZOLAN ... Two way radios ------- M T - 3 1 8 ------   VHF (135-175)   ";

// The first screen of calculo and inverse: cleared, the banner, the key help
// bar, and at (5, 6) a double-line box whose title line (high intensity)
// sits over two choices. Title and choices are 17 cells each.
struct ChoiceBox {
  std::string_view title;
  std::string_view items[2];
};
void DrawChoiceScreen(const ChoiceBox& box);
// Choice 1 or 2 on its line inside the box, as the bar when current; light
// grey on black afterwards either way.
void DrawChoiceItem(const ChoiceBox& box, int item, bool current);

// The key help line: text at (1, 24) in black on light grey, then light grey
// on black.
void HelpLine(std::string_view text);

// The boxes of the prompts: drawn, a low tone, a pause, then their area
// blanked again. The message box (columns 25 to 54, lines 15 to 19, its
// left blanked from column 15) holds a high-intensity title of 19 cells over
// a detail of 25; the out-of-range box is one of them.
void DrawMessageBox(std::string_view title, std::string_view detail);
void ShowMessageBox(std::string_view title, std::string_view detail);
void DrawOutOfRangeBox();
void DrawRasterBox();
void ShowOutOfRangeBox();
void ShowRasterBox();

// The result screens of calculo and inverse: the TX/RX table of lines 5 to
// 21, written from the cursor on line 5, and the "0 - Sacar diodo / 1 -
// Colocar diodo" box at (45, 16).
void DrawDiodeTable(const DiodeColumn& nt, const DiodeColumn& at, const DiodeColumn& nr,
                    const DiodeColumn& ar);
void DrawLegendBox();

// Writes the question on line 24 (black on light grey) and reads keys
// without echo, writing it again before each read, until one of `accepted`
// comes; returns that key.
char AskKey(std::string_view question, std::string_view accepted);

}  // namespace mt318
