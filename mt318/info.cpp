/*
 * Draws the credits box with its emblem and texts, lays a smaller box over its lower left corner
 * and waits for a space. EmblemText builds each emblem row exactly 46 columns wide, which keeps
 * the right border and shadow in line. The small box must come second, since the later writing
 * covers the earlier.
 */
#include "mt318/info.h"

#include <string>
#include <string_view>
#include <vector>

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace mt318 {
namespace {

// One row of the lightning-bolt emblem: ▓ from column `from` (1-based inside
// the 46 columns of the credits box), and a text from column `text_at`.
struct EmblemRow {
  int from, count;
  const char* text;
  int text_at;
};

constexpr EmblemRow kEmblem[11] = {
    {9, 8, "", 0},
    {8, 8, "K  I  V  R  A", 26},
    {7, 8, "", 0},
    {6, 8, "─ Software ─", 27},
    {5, 14, "", 0},
    {10, 8, "", 0},
    {9, 7, "Creado por:", 26},
    {8, 6, "", 0},
    {7, 5, "Ing. Tomás R. Vidal", 26},
    {6, 4, "", 0},
    {5, 3, "Tel. (?\?\?) ?\?\?-?\?\?\?", 26},
};

// Works in screen cells, one whole UTF-8 character in each, because a ▓ fills one column but takes
// three bytes. The row {5, 14} fills cells 4 to 17.
std::string EmblemText(const EmblemRow& row) {
  std::vector<std::string> cells(46, " ");
  for (int i = 0; i < row.count; ++i) cells[row.from - 1 + i] = "▓";
  std::string_view text = row.text;
  // Text that would run past column 46 is cut off, so it can't push the border out.
  for (int c = row.text_at - 1; !text.empty() && c < 46; ++c) {
    // Bytes of the form 10xxxxxx continue a character: "á" has len 2 and still takes one cell.
    size_t len = 1;
    while (len < text.size() && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) ++len;
    cells[c] = std::string(text.substr(0, len));
    text.remove_prefix(len);
  }
  std::string out;
  for (const auto& c : cells) out += c;
  return out;
}

}  // namespace

void InfoProgram() {
  kit::CheckMarker("mt318.ini");
  kit::ClrScr();
  kit::HighVideo();
  kit::FallingSweep();

  const std::string indent(12, ' ');
  kit::WriteLn(indent + "╔" + kit::Repeat("═", 46) + "╗");
  kit::WriteLn(indent + "║" + std::string(46, ' ') + "║░ ");
  for (const EmblemRow& row : kEmblem) kit::WriteLn(indent + "║" + EmblemText(row) + "║░");
  kit::WriteLn(indent + "║" + std::string(46, ' ') + "║░");
  kit::WriteLn(indent + "╚" + kit::Repeat("═", 46) + "╝░");
  kit::WriteLn(std::string(15, ' ') + kit::Repeat("░", 46));

  const char* tool[3] = {"║  Compilado en :   ║", "║                   ║", "║    GNU C++ 20     ║"};
  kit::WriteAt(1, 13, "╔" + kit::Repeat("═", 19) + "╗  ");
  for (int i = 0; i < 3; ++i) {
    kit::WriteAt(1, 14 + i, std::string(tool[i]) + "▒ ");
  }
  kit::WriteAt(1, 17, "╚" + kit::Repeat("═", 19) + "╝▒ ");
  kit::WriteAt(1, 18, "  " + kit::Repeat("▒", 20) + " ");

  kit::NormVideo();
  kit::WriteAt(1, 24, "Presione <SPACE> para continuar. . .");
  // Other keys are read and dropped.
  while (kit::ReadKey() != ' ') {
  }
}

}  // namespace mt318
