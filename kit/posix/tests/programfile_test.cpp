/*
 * Runs FindProgramFile over one in-memory folder listing and compares what it returns, a file name
 * or nothing, for each requested name.
 */
#include "kit/posix/programfile.h"

#include <gtest/gtest.h>

namespace kit::posix {
namespace {

TEST(ProgramFile, NamesFindFilesRegardlessOfCaseAndExtension) {
  // The listing's own spelling must come back, not the requested one: "TOOL.EXE" gives "tool.exe"
  // and "info.exe" gives "Info".
  std::vector<std::string> dir = {"voxmar",   "mtpres", "calculo", "Info",
                                  "tool.exe", "q-415",  "QSCR"};
  struct Case {
    const char* name;
    std::optional<std::string> file;
  } cases[] = {
      {"mtpres.EXE", "mtpres"},    {"calculo.exe", "calculo"},  {"info.exe", "Info"},
      {"tool.exe", "tool.exe"},    {"TOOL.EXE", "tool.exe"},    {"q-415.exe", "q-415"},
      {"qscr.exe", "QSCR"},        {"calculo.com", "calculo"},  {"calculo.bat", std::nullopt},
      {"falta.exe", std::nullopt}, {"../voxmar", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindProgramFile(dir, c.name), c.file) << c.name;
}

}  // namespace
}  // namespace kit::posix
