// The band crystal menu: seven crystal pairs in two groups, walked with the
// cursor keys; the cell below band 7 is empty and keeps the last band.
#include "kit/core/keys.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "lx27/calculator_screen.h"
#include "lx27/draw.h"

namespace lx27 {

namespace {

// The crystals as the menu lists them, TX and RX, band 1 first.
struct BandCell {
  const char* tx;
  const char* rx;
};
constexpr BandCell kBandCells[kBandCount] = {
    {"33.7513", "29.5623"}, {"35.0013", "30.7763"}, {"37.0000", "32.7750"}, {"37.5013", "33.2763"},
    {"38.1351", "33.9100"}, {"39.0000", "34.7750"}, {"40.0013", "35.7763"},
};

struct MenuCursor {
  int column = 1;  // 1: bands 1-4, 2: bands 5-7 and the empty cell
  int row = 1;
};

// Column 2, row 4 is the one place without a band. ChooseCrystalBand neither redraws nor stores
// there, so the highlight and job.band stay as they were.
bool OnBand(const MenuCursor& c) {
  return !(c.column == 2 && c.row == 4);
}
// Call only when OnBand holds: column 2, row 3 gives 4 + 3 = 7, but the empty cell would give 8,
// past the end of kBandCells.
int BandOf(const MenuCursor& c) {
  return c.column == 1 ? c.row : 4 + c.row;
}

void DrawBandCell(int band, bool selected) {
  const BandCell& cell = kBandCells[band - 1];
  // A cell is 19 columns wide, so the left group fills 29 to 47 and the right one 49 to 67,
  // leaving column 48 for the dividing line. Band 6 goes to column 49, row 14 + 2 = 16.
  int x = band <= 4 ? 29 : 49;
  int y = 14 + (band <= 4 ? band : band - 4);
  if (selected) {
    kit::BarColours();
  } else {
    Normal();
  }
  kit::WriteAt(x, y, std::string(" ") + cell.tx + " │ " + cell.rx + " ");
  Normal();
}

void DrawBandCells(int selected) {
  for (int band = 1; band <= 7; ++band) DrawBandCell(band, band == selected);
}

void DrawCrystalTable() {
  Normal();
  kit::ShadeRow(25, 9, kit::kDarkShade, 28);
  kit::DrawFrame(28, 10, 68, 19, kit::kDoubleFrame);
  kit::CastShadow(28, 10, 68, 19, {kit::kLightShade, 1});
  Bright();
  kit::WriteAt(42, 11, "CRISTALES de:");
  Normal();
  kit::WriteAt(28, 12,
               "╠" + kit::Repeat("═", 9) + "╤" + kit::Repeat("═", 9) + "╦" + kit::Repeat("═", 9) +
                   "╤" + kit::Repeat("═", 9) + "╣");
  kit::WriteAt(29, 13, "   TX    │   RX    ║   TX    │   RX    ");
  kit::WriteAt(28, 14,
               "╟" + kit::Repeat("─", 9) + "┼" + kit::Repeat("─", 9) + "╫" + kit::Repeat("─", 9) +
                   "┼" + kit::Repeat("─", 9) + "╢");
  for (int y = 15; y <= 18; ++y) kit::WriteAt(48, y, "║");
  // No band has the number 0, so this draws the cells unselected; ChooseCrystalBand highlights
  // band 1 afterwards.
  DrawBandCells(0);
  kit::WriteAt(49, 18, " ------- │ ------- ");
  kit::WriteAt(28, 19,
               "╚" + kit::Repeat("═", 9) + "╧" + kit::Repeat("═", 9) + "╩" + kit::Repeat("═", 9) +
                   "╧" + kit::Repeat("═", 9) + "╝");
}

void DrawSidePanel() {
  Normal();
  kit::FillArea(3, 7, 27, 9, kit::kDarkShade);
  kit::FillArea(3, 10, 23, 17, " ");
  kit::CastShadow(3, 10, 23, 17, {kit::kMediumShade, 1});
  kit::FillArea(25, 10, 27, 19, kit::kDarkShade);
  kit::ShadeRow(24, 10, kit::kDarkShade, 1);  // the corner the shadow leaves open
  kit::WriteAt(5, 11, "Todos los valores");
  kit::WriteAt(5, 12, "están expresados");
  kit::WriteAt(5, 13, "en \"Mhz\" .");
  Bright();
  kit::WriteAt(6, 15, "Seleccione una");
  kit::WriteAt(9, 16, "OPCION");
  Normal();
}

void MoveCursor(MenuCursor& c, uint8_t key) {
  switch (key) {
    case kit::scan::kLeft:
    case kit::scan::kRight:
      // Two columns: one step either way reaches the other one.
      c.column = c.column == 1 ? 2 : 1;
      break;
    case kit::scan::kUp:
      // The row drops before the test, while the column is still the old one: up from band 1 goes
      // to band 7, past the empty cell, and up from band 5 to band 4.
      if (--c.row < 1) c = c.column == 1 ? MenuCursor{2, 3} : MenuCursor{1, 4};
      break;
    // The empty cell ends the list just as band 7 does, so down from either returns to band 1.
    case kit::scan::kDown:
      if (c.column == 1 && c.row == 4) {
        c = {2, 1};
      } else if (c.column == 2 && c.row >= 3) {
        c = {1, 1};
      } else {
        ++c.row;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void ChooseCrystalBand() {
  DrawCrystalTable();
  DrawSidePanel();
  ShowEscBar();
  MenuCursor cursor;
  DrawBandCell(1, true);
  kit::GotoXY(80, 24);
  for (;;) {
    uint8_t key = kit::ReadKey();
    if (key == kit::kEscKey) {
      job.band = kEsc;
      return;
    }
    MoveCursor(cursor, key);
    // Enter passes through here too, so pressing it at once takes band 1. The empty cell is
    // entered sideways from band 4, so Enter there keeps '4'.
    if (OnBand(cursor)) {
      DrawBandCells(BandOf(cursor));
      job.band = static_cast<char>('0' + BandOf(cursor));
    }
    kit::GotoXY(80, 24);
    if (key == kit::kEnterKey) break;
  }
  // The band is a digit character, so '4' - '1' = 3 picks the fourth entry. Esc has already
  // returned and leaves the offset and the texts untouched.
  const CrystalBand& b = kCrystalBands[job.band - '1'];
  job.band_offset_khz = b.offset_khz;
  job.tx_crystal_text = b.tx_crystal_text;
  job.rx_crystal_text = b.rx_crystal_text;
}

}  // namespace lx27
