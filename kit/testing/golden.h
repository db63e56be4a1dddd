// Whole-screen goldens: a screen of the suite kept in the tree as a text file
// (its characters, its colours and its cursor, every cell of the 80x25), and
// compared whole by the screen tests, so a cell nobody named in a test still
// cannot change unseen. Set ZOLAN_UPDATE_GOLDENS=1 to have the comparisons
// write the screens the programs show now instead (see the README).
//
// The file, as RenderGolden writes it:
//   # <what the screen is>            comment lines, any number, anywhere
//   |<80 characters>|  x25            code page 437 as UTF-8; byte 0 as ␀,
//                                     byte 255 as ␣ (both show blank)
//   |<80 hex digits>|  x25            foreground of each cell (bits 0-3)
//   |<80 hex digits>|  x25            background (bits 4-7: 8-F blink)
//   cursor <column>,<row>             1-based
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/screen.h"
#include "kit/testing/headless.h"

namespace kit::testing {

// The environment variable that turns comparisons into updates.
inline constexpr char kUpdateGoldensVariable[] = "ZOLAN_UPDATE_GOLDENS";

// The golden text of a screen; `title` becomes its first comment line.
std::string RenderGolden(const kit::ScreenBuffer& screen, std::string_view title);

// Reads golden text back; false with `error` naming the line at fault.
bool ParseGolden(std::string_view text, kit::ScreenBuffer& screen, std::string& error);

// One line for each cell that differs ("row 4, column 12: expected 'Z' 0F,
// actual 'z' 1F"), at most `limit` of them and then a count of the rest, and
// a line for the cursor when it moved. Empty when the screens are the same.
std::string DiffScreens(const kit::ScreenBuffer& expected, const kit::ScreenBuffer& actual,
                        int limit = 40);

// Compares a screen with its golden file. On a difference the failure shows
// the changed cells and the screen as it is now. With ZOLAN_UPDATE_GOLDENS=1
// a missing or different file is written instead and the comparison passes.
::testing::AssertionResult MatchesGolden(const kit::ScreenBuffer& actual,
                                         const std::filesystem::path& file, std::string_view title);

// The screen to compare, from a program run on `con` with the keys scripted
// there: the screen when the program waits for a key and none is left, or
// when it ends. With `at_delay_ms`, the screen at the first pause of that
// length once every key is read instead (a message shown for a while and
// wiped after); throws when no such pause comes.
kit::ScreenBuffer ScreenAtScriptEnd(HeadlessConsole& con, std::string_view name, void (*body)(),
                                    unsigned at_delay_ms = 0);

// One key screen of a program, as a table of goldens lists it.
struct GoldenScene {
  std::string name;     // the file goldens/<name>.screen and the test's name
  std::string title;    // what the screen is, for the file's first line
  std::string program;  // the name it runs under
  void (*body)();
  const char* marker;        // the family menu's marker to place first, or nullptr
  std::string keys;          // as HeadlessConsole::Keys reads them
  unsigned at_delay_ms = 0;  // or the pause the screen is shown during
  void (*prepare)(HeadlessConsole&) = nullptr;  // programs to register, fixed facts
};

// A scene in a test's name line: its name and keys.
void PrintTo(const GoldenScene& scene, std::ostream* os);

// Runs a scene in a fresh workshop folder and compares its screen with
// `folder`/<name>.screen.
::testing::AssertionResult SceneMatchesGolden(const GoldenScene& scene,
                                              const std::filesystem::path& folder);

// The .screen files in `folder` that no scene of `scenes` names: goldens
// left behind by a renamed or removed scene.
std::vector<std::string> GoldensWithoutScene(const std::filesystem::path& folder,
                                             const std::vector<GoldenScene>& scenes);

// A scene's name as a test name (gtest's parameter names).
std::string SceneTestName(const ::testing::TestParamInfo<GoldenScene>& info);

// The tests of one folder's goldens: every scene of `scenes` against its
// file in `folder`, and no file without its scene. `Name` names the suite
// (Karvon: KarvonGoldens.ScreenAsRecorded/..., KarvonGoldensFolder).
#define ZOLAN_GOLDEN_TESTS(Name, scenes, folder)                                                \
  class Name##Goldens : public ::testing::TestWithParam<::kit::testing::GoldenScene> {};        \
  TEST_P(Name##Goldens, ScreenAsRecorded) {                                                     \
    EXPECT_TRUE(::kit::testing::SceneMatchesGolden(GetParam(), folder));                        \
  }                                                                                             \
  INSTANTIATE_TEST_SUITE_P(Name, Name##Goldens, ::testing::ValuesIn(scenes),                    \
                           ::kit::testing::SceneTestName);                                      \
  TEST(Name##GoldensFolder, EveryGoldenHasItsScene) {                                           \
    EXPECT_EQ(::kit::testing::GoldensWithoutScene(folder, scenes), std::vector<std::string>{}); \
  }

}  // namespace kit::testing
