/*
 * Goldens are compared as screens, not as text: MatchesGolden reads the file, ParseGolden rebuilds
 * a ScreenBuffer from it and DiffScreens walks both screens cell by cell, so a changed comment
 * line or a CRLF line ending makes no difference. RenderGolden writes the format ParseGolden
 * reads, and both take their characters from CellText, which keeps the two directions in step. The
 * row parsers return false with a bare reason, and ParseGolden puts the line number in front.
 * SceneMatchesGolden supplies the screen by running a scene's program on its scripted keys through
 * ScreenAtScriptEnd.
 */
#include "kit/testing/golden.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "kit/core/cp437.h"
#include "kit/testing/workshop_fixture.h"

namespace kit::testing {
namespace {

// Bytes 0 and 255 show as blanks like 32; the file tells the three apart.
constexpr char kByte0[] = "␀";
constexpr char kByte255[] = "␣";
constexpr char kHex[] = "0123456789ABCDEF";

// BytesByText inverts this function, so each byte needs a text of its own: if two bytes shared
// one, the table would keep the lower byte and the other could not be read back.
std::string CellText(uint8_t byte) {
  if (byte == 0) return kByte0;
  if (byte == 255) return kByte255;
  std::string s;
  AppendUtf8(s, byte);
  return s;
}

// The byte of each character the file may hold.
const std::map<std::string, uint8_t, std::less<>>& BytesByText() {
  // Built at the first call and kept. std::less<> allows lookups by string_view without making a
  // string for each try, and the counter is an int because a uint8_t would never reach 256.
  static const std::map<std::string, uint8_t, std::less<>> table = [] {
    std::map<std::string, uint8_t, std::less<>> t;
    for (int b = 0; b < 256; ++b) t.emplace(CellText(static_cast<uint8_t>(b)), b);
    return t;
  }();
  return table;
}

// For a diff line: character Z with attribute 0x0F gives 'Z' 0F, the quotes making a blank
// visible.
std::string Shown(const Cell& c) {
  char attr[4];
  std::snprintf(attr, sizeof attr, "%02X", c.attr);
  std::string s = "'";
  s += CellText(c.ch);
  s += "' ";
  return s + attr;
}

// Lower-case digits are read too, although RenderGolden writes only upper case; -1 marks anything
// else.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The inside of a "|...|" line, or nullopt.
std::optional<std::string_view> Barred(std::string_view line) {
  // A lone "|" is its own first and last character, so without the length test size() - 2 would
  // wrap around. Only the outer bars go: "|a|b|" yields "a|b", so a bar can also be a cell's
  // character.
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

// Sets only the characters and leaves the attributes to ParseAttrRow. Cells read before an error
// stay written.
bool ParseTextRow(std::string_view row, Cell* cells, std::string& error) {
  const auto& bytes = BytesByText();
  int x = 0;
  while (!row.empty()) {
    // Checked before the next character is stored, since cells[80] would lie beyond the row.
    if (x == kColumns) {
      error = "more than 80 characters";
      return false;
    }
    bool found = false;
    // No UTF-8 sequence is the beginning of another, so the first length that matches is the right
    // one: "A" is found at 1 byte, "␀" at 3.
    for (size_t len = 1; len <= 3 && len <= row.size() && !found; ++len) {
      auto it = bytes.find(row.substr(0, len));
      if (it == bytes.end()) continue;
      cells[x++].ch = it->second;
      row.remove_prefix(len);
      found = true;
    }
    if (!found) {
      error = "a character of no code page 437 byte at column " + std::to_string(x + 1);
      return false;
    }
  }
  if (x != kColumns) {
    error = std::to_string(x) + " characters, not 80";
    return false;
  }
  return true;
}

// One row of foreground (shift 0) or background (shift 4) digits.
bool ParseAttrRow(std::string_view row, Cell* cells, int shift, std::string& error) {
  // A digit is one byte, so here the byte count is the cell count, which does not hold for a row
  // of characters.
  if (row.size() != kColumns) {
    error = std::to_string(row.size()) + " digits, not 80";
    return false;
  }
  for (int x = 0; x < kColumns; ++x) {
    const int v = HexValue(row[x]);
    if (v < 0) {
      error = "not a hex digit at column " + std::to_string(x + 1);
      return false;
    }
    // Clears only the four bits being set and keeps the other half: attribute 0x07 with background
    // digit 1 becomes 0x07 | 0x10 = 0x17.
    cells[x].attr = static_cast<uint8_t>((cells[x].attr & ~(0x0F << shift)) | (v << shift));
  }
  return true;
}

bool ParseCursor(std::string_view line, ScreenBuffer& screen) {
  int column = 0, row = 0;
  char tail = 0;
  const std::string s(line);
  // The trailing %c catches leftovers: "cursor 5,3" converts two items, "cursor 5,3x" three, and
  // is refused. sscanf needs a terminated string, hence the copy of the view.
  if (std::sscanf(s.c_str(), "cursor %d,%d%c", &column, &row, &tail) != 2) return false;
  // The range is checked while the values are still ints; narrowed to uint8_t first, 257 would
  // pass as 1.
  if (column < 1 || column > kColumns || row < 1 || row > kLines) return false;
  screen.cursor_x = static_cast<uint8_t>(column - 1);
  screen.cursor_y = static_cast<uint8_t>(row - 1);
  return true;
}

bool UpdatingGoldens() {
  const char* v = std::getenv(kUpdateGoldensVariable);
  // Unset, empty and "0" all mean compare; any other value means update.
  return v && *v && std::string_view(v) != "0";
}

// `found` tells a file that cannot be opened from an empty one, which goes on to ParseGolden and
// fails there with "0 of 75 rows, no cursor line".
std::string ReadWhole(const std::filesystem::path& file, bool& found) {
  std::ifstream in(file, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The error of create_directories is dropped because a missing folder makes the open fail too, and
// the result reports that. The explicit flush brings out write errors that the stream's destructor
// would swallow.
bool WriteWhole(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::string UpdateHint() {
  return std::string("(to record the screens as they are now: ") + kUpdateGoldensVariable +
         "=1 ctest --test-dir build -R Goldens)";
}

}  // namespace

// The title has to be a single line: what follows a newline in it would stand without its "#", and
// ParseGolden takes such text for data.
std::string RenderGolden(const ScreenBuffer& screen, std::string_view title) {
  std::string out = "# " + std::string(title) + "\n";
  out +=
      "# 25 rows of characters (code page 437 as UTF-8; byte 0 as ␀, byte 255 as ␣),\n"
      "# then 25 rows of foreground colours and 25 of background colours (8-F: blinking),\n"
      "# one hex digit a cell, then the cursor (column,row). Kept by the screen tests.\n";
  for (const auto& row : screen.cells) {
    out += '|';
    for (const Cell& c : row) out += CellText(c.ch);
    out += "|\n";
  }
  // Attribute 0x1F gives F in the first block and 1 in the second. The two headings are mere
  // comments to ParseGolden, which knows the blocks by their order alone.
  for (int shift : {0, 4}) {
    out += shift == 0 ? "# foreground\n" : "# background\n";
    for (const auto& row : screen.cells) {
      out += '|';
      for (const Cell& c : row) out += kHex[(c.attr >> shift) & 0x0F];
      out += "|\n";
    }
  }
  out += "cursor " + std::to_string(screen.cursor_x + 1) + "," +
         std::to_string(screen.cursor_y + 1) + "\n";
  return out;
}

// The screen is reset and then filled as lines are read, so after a false return it holds a
// partial result.
bool ParseGolden(std::string_view text, ScreenBuffer& screen, std::string& error) {
  screen = ScreenBuffer{};
  int rows = 0;  // the barred rows read: 25 of text, 25 of foreground, 25 of background
  bool cursor = false;
  int line_number = 0;
  while (!text.empty()) {
    // find gives npos on a last line without a newline; the two min calls turn that into the rest
    // of the text, so this line is read like the others.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Skipped lines are already counted, so error messages give the line as an editor shows it. A
    // screen row begins with a bar, so a "#" in its first cell is not taken for a comment.
    if (line.empty() || line.front() == '#') continue;
    const std::string at = "line " + std::to_string(line_number) + ": ";
    if (auto inside = Barred(line)) {
      // A 76th row would wrap round to screen row 0 and overwrite it. Refusing rows once the
      // cursor is read also forces the cursor line to come last.
      if (rows == 3 * kLines || cursor) {
        error = at + "a row after the 75 rows of the screen";
        return false;
      }
      // The count picks both the screen row and the block: with 30 rows read, 30 % 25 = 5 and 30 <
      // 50, so this one is the foreground of the sixth screen row.
      Cell* cells = screen.cells[rows % kLines];
      std::string why;
      const bool ok = rows < kLines ? ParseTextRow(*inside, cells, why)
                                    : ParseAttrRow(*inside, cells, rows < 2 * kLines ? 0 : 4, why);
      if (!ok) {
        error = at + why;
        return false;
      }
      ++rows;
    } else if (line.starts_with("cursor ") && !cursor && ParseCursor(line, screen)) {
      // A second cursor line, or one outside the screen, ends in the error below.
      cursor = true;
    } else {
      error = at + "neither a comment, a row between bars nor the cursor";
      return false;
    }
  }
  if (rows != 3 * kLines || !cursor) {
    error = std::to_string(rows) + " of 75 rows" + (cursor ? "" : ", no cursor line");
    return false;
  }
  return true;
}

// MatchesGolden takes an empty result for equality, so a difference has to leave some text
// whatever the limit: with a limit of 0 the count line still does.
std::string DiffScreens(const ScreenBuffer& expected, const ScreenBuffer& actual, int limit) {
  std::string out;
  int changed = 0;
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const Cell& e = expected.cells[y][x];
      const Cell& a = actual.cells[y][x];
      if (e == a) continue;
      // Counting goes on past the limit to keep the total exact: 45 changed cells with a limit of
      // 40 give 40 lines and "... and 5 cells more".
      if (++changed > limit) continue;
      out += "row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) + ": expected " +
             Shown(e) + ", actual " + Shown(a) + "\n";
    }
  }
  if (changed > limit) out += "... and " + std::to_string(changed - limit) + " cells more\n";
  if (expected.cursor_x != actual.cursor_x || expected.cursor_y != actual.cursor_y) {
    out += "cursor: expected " + std::to_string(expected.cursor_x + 1) + "," +
           std::to_string(expected.cursor_y + 1) + ", actual " +
           std::to_string(actual.cursor_x + 1) + "," + std::to_string(actual.cursor_y + 1) + "\n";
  }
  return out;
}

::testing::AssertionResult MatchesGolden(const ScreenBuffer& actual,
                                         const std::filesystem::path& file,
                                         std::string_view title) {
  bool found = false;
  const std::string text = ReadWhole(file, found);
  ScreenBuffer expected;
  std::string error;
  const bool parsed = found && ParseGolden(text, expected, error);
  const std::string diff = parsed ? DiffScreens(expected, actual) : "";
  // Success comes before the update switch is looked at, so updating leaves matching files alone,
  // even when only the title in their first line has changed.
  if (parsed && diff.empty()) return ::testing::AssertionSuccess();

  const std::string now = RenderGolden(actual, title);
  if (UpdatingGoldens()) {
    if (!WriteWhole(file, now))
      return ::testing::AssertionFailure() << "cannot write " << file.string();
    std::printf("golden written: %s\n", file.string().c_str());
    return ::testing::AssertionSuccess();
  }
  auto failure = ::testing::AssertionFailure();
  if (!found)
    failure << "no golden " << file.string();
  else if (!parsed)
    failure << file.string() << ": " << error;
  else
    failure << "the screen differs from " << file.string() << ":\n" << diff;
  return failure << "\nthe screen now:\n" << now << UpdateHint();
}

ScreenBuffer ScreenAtScriptEnd(HeadlessConsole& con, std::string_view name, void (*body)(),
                               unsigned at_delay_ms) {
  std::optional<ScreenBuffer> shown;
  if (at_delay_ms) {
    con.on_delay = [&con, &shown, at_delay_ms] {
      // Delay records its event before it calls this hook, so the last tone is the very pause in
      // progress. The first pause that fits is kept and later ones are ignored.
      if (shown || con.KeysLeft() > 0 || con.Tones().empty()) return;
      const ToneEvent& last = con.Tones().back();
      if (last.kind == ToneEvent::kDelay && last.value == at_delay_ms) shown = con.Screen().video;
    };
  }
  // Running out of keys is the normal end of a program that waits for one; the screen stays as the
  // program left it. Other exceptions pass through to the test.
  try {
    con.Run(name, body);
  } catch (const ScriptExhausted&) {
  }
  // The hook refers to locals of this function, so it is taken off before returning.
  con.on_delay = nullptr;
  if (!at_delay_ms) return con.Screen().video;
  if (!shown)
    throw std::runtime_error("no pause of " + std::to_string(at_delay_ms) +
                             " ms after the last key:\n" + con.Snapshot());
  return *shown;
}

void PrintTo(const GoldenScene& scene, std::ostream* os) {
  *os << scene.name << " (keys \"" << scene.keys << "\")";
}

::testing::AssertionResult SceneMatchesGolden(const GoldenScene& scene,
                                              const std::filesystem::path& folder) {
  // The console notes the current directory when it is constructed, so the workshop comes first;
  // being declared first, it also outlives the console.
  Workshop dir;
  if (scene.marker) dir.PlaceMarker(scene.marker);
  HeadlessConsole con;
  if (scene.prepare) scene.prepare(con);
  con.Keys(scene.keys);
  const ScreenBuffer screen = ScreenAtScriptEnd(con, scene.program, scene.body, scene.at_delay_ms);
  return MatchesGolden(screen, folder / (scene.name + ".screen"), scene.title);
}

// A folder that cannot be opened gives no entries and so no orphans. The result is sorted because
// directory order is unspecified.
std::vector<std::string> GoldensWithoutScene(const std::filesystem::path& folder,
                                             const std::vector<GoldenScene>& scenes) {
  std::vector<std::string> orphans;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".screen") continue;
    const std::string stem = entry.path().stem().string();
    bool named = false;
    for (const GoldenScene& s : scenes) named = named || stem == s.name;
    if (!named) orphans.push_back(entry.path().filename().string());
  }
  std::sort(orphans.begin(), orphans.end());
  return orphans;
}

// gtest takes only letters, digits and underscores here and wants names unique, so two scenes must
// not differ in punctuation alone: "a-b" and "a_b" both become "a_b".
std::string SceneTestName(const ::testing::TestParamInfo<GoldenScene>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace kit::testing
