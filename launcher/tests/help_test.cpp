// `voxmar --help` from a shell: no terminal needed, the folders named.
#include "launcher/help.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/testing/headless.h"
#include "kit/testing/pty.h"
#include "kit/testing/workshop.h"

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
  kit::testing::Workshop dir;
  const fs::path workshop = dir.path() / "taller";
  const std::string voxmar = kit::testing::SuiteProgram("voxmar");
  for (const char* arg : {"--help", "-h"}) {
    int status = -1;
    const std::string out =
        Output("ZOLAN_WORKSHOP=" + workshop.string() + " " + voxmar + " " + arg, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out.rfind("Uso: voxmar [--help | --version]\n", 0), 0u) << out;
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

TEST(VoxmarHelp, VersionAndUnknownArgumentsWithoutATerminal) {
  const std::string voxmar = kit::testing::SuiteProgram("voxmar");
  int status = -1;
  EXPECT_EQ(Output("{ " + voxmar + " --version 2>/dev/null; }", status), "voxmar 1.01\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string out = Output("{ " + voxmar + " --bogus 2>&1 >/dev/null; }", status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << out;
  EXPECT_EQ(out, "voxmar: argumento desconocido «--bogus» (véase «voxmar --help»)\n");
}

TEST(VoxmarHelp, WhatTheArgumentsAskFor) {
  using launcher::Asked;
  const struct {
    std::vector<const char*> args;
    Asked asked;
  } cases[] = {
      {{"voxmar"}, Asked::kSuite},
      {{"voxmar", "--help"}, Asked::kHelp},
      {{"voxmar", "-h"}, Asked::kHelp},
      {{"voxmar", "--version"}, Asked::kVersion},
      {{"voxmar", "-V"}, Asked::kVersion},
      {{"voxmar", ""}, Asked::kUnknown},
      {{"voxmar", "help"}, Asked::kUnknown},
      {{"voxmar", "--HELP"}, Asked::kUnknown},
      {{"voxmar", "--help", "--version"}, Asked::kUnknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(launcher::ReadArguments(static_cast<int>(c.args.size()), c.args.data()), c.asked)
        << (c.args.size() > 1 ? c.args[1] : "(none)");
}

}  // namespace
