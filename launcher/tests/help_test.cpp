// `voxmar --help` from a shell: no terminal needed, the folders named.
#include "launcher/help.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kit/testing/headless.h"
#include "kit/testing/pty.h"

namespace {

namespace fs = std::filesystem;

// Runs a command line through the shell without a terminal; its output.
std::string Output(const std::string& command, int& status) {
  std::string out;
  FILE* p = ::popen((command + " </dev/null 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  status = ::pclose(p);
  return out;
}

TEST(VoxmarHelp, NamesTheWorkshopAndTheProgramFolderWithoutATerminal) {
  kit::testing::TempDir dir;
  const fs::path workshop = dir.path() / "taller";
  const std::string voxmar = kit::testing::SuiteProgram("voxmar");
  for (const char* arg : {"--help", "-h"}) {
    int status = -1;
    const std::string out =
        Output("ZOLAN_WORKSHOP=" + workshop.string() + " " + voxmar + " " + arg, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out.rfind("Uso: voxmar [--help]\n", 0), 0u) << out;
    EXPECT_NE(out.find("\nCarpeta de trabajo: " + workshop.string() + "\n"), std::string::npos)
        << out;
    EXPECT_NE(
        out.find("\nProgramas de la suite: " + fs::canonical(voxmar).parent_path().string() + "\n"),
        std::string::npos)
        << out;
  }
  // Asking is no first start: nothing is made.
  EXPECT_FALSE(fs::exists(workshop));
}

TEST(VoxmarHelp, OnlyTheHelpArgumentsAskForIt) {
  EXPECT_TRUE(launcher::AsksForHelp("--help"));
  EXPECT_TRUE(launcher::AsksForHelp("-h"));
  for (const char* other : {"", "help", "--HELP", "-help", "--version"})
    EXPECT_FALSE(launcher::AsksForHelp(other)) << other;
}

}  // namespace
