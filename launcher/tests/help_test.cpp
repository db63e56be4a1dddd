// `voxmar --help` from a shell: no terminal needed, the folders named.
#include "launcher/help.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/testing/headless.h"
#include "kit/testing/pty_session.h"
#include "kit/testing/workshop_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs a command line through the shell without a terminal, in a UTF-8
// locale unless the command sets another; its output.
std::string Output(const std::string& command, int& status) {
  // The command runs after the export, so a LANG it sets itself wins over C.UTF-8. LC_ALL and
  // LC_CTYPE are unset because either would outrank LANG.
  std::string out;
  FILE* p = ::popen(
      ("export LANG=C.UTF-8; unset LC_ALL LC_CTYPE; " + command + " </dev/null 2>&1").c_str(), "r");
  // Without a pipe, status keeps the caller's value. The -1 that callers start from does not read
  // as a normal exit, so their checks fail.
  if (!p) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // This is a wait status and not the exit code, hence WIFEXITED and WEXITSTATUS in the tests.
  status = ::pclose(p);
  return out;
}

TEST(VoxmarHelp, NamesTheWorkshopAndTheProgramFolderWithoutATerminal) {
  kit::testing::Workshop dir;
  // The folder is only named here and not created, so the last check can tell whether asking for
  // help made it.
  const fs::path workshop = dir.path() / "taller";
  const std::string voxmar = kit::testing::SuiteProgram("voxmar");
  for (const char* arg : {"--help", "-h"}) {
    int status = -1;
    const std::string out =
        Output("ZOLAN_WORKSHOP=" + workshop.string() + " " + voxmar + " " + arg, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // Searching backwards from position 0 can match only there, so this checks that the output
    // begins with the usage line.
    EXPECT_EQ(out.rfind("Uso: voxmar [--help | --version]\n", 0), 0u) << out;
    EXPECT_NE(out.find("\nCarpeta de trabajo: " + workshop.string() + "\n"), std::string::npos)
        << out;
    // The expected folder is the canonical one, with symbolic links resolved, even if voxmar was
    // started through another path.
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
  // The braces keep the inner redirection apart from the one Output appends. With stderr dropped,
  // the version must have come on stdout.
  EXPECT_EQ(Output("{ " + voxmar + " --version 2>/dev/null; }", status),
            "voxmar " ZOLAN_SUITE_VERSION "\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The order of the redirections matters: stderr takes over the pipe first, and only then is
  // stdout discarded. What arrives is therefore stderr alone, and the message cannot have gone to
  // stdout.
  const std::string out = Output("{ " + voxmar + " --bogus 2>&1 >/dev/null; }", status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << out;
  EXPECT_EQ(out, "voxmar: argumento desconocido «--bogus» (véase «voxmar --help»)\n");
}

// The help says which character set the screens go in, and why; outside
// UTF-8 it is written in that set itself.
TEST(VoxmarHelp, SaysWhichCharacterSetAndWhy) {
  // A locale made here, whose name does not say its set: the C library's
  // locale database tells it.
  kit::testing::Workshop dir;
  int status = -1;
  // The locale is written under the plain name es_ES, with no set after a dot. It is found only
  // through LOCPATH, so one case below points there, while the case with LANG=es_ES alone expects
  // a machine where that locale is not installed.
  const std::string made = Output(
      "localedef -c -i es_ES -f ISO-8859-1 " + (dir.path() / "es_ES").string() + " 2>&1", status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << made;
  const std::string voxmar = kit::testing::SuiteProgram("voxmar");
  // env holds assignments put before the command, says is the start of the expected paragraph, and
  // ascii asks that the whole help, not just that paragraph, stays below byte 128.
  struct Case {
    std::string env;
    std::string says;
    bool ascii;
  } cases[] = {
      {"LANG=C.UTF-8 TERM=xterm",
       "Juego de caracteres: UTF-8, el de LANG=C.UTF-8. La pantalla va tal cual.\n", false},
      {"LANG=C TERM=xterm",
       "Juego de caracteres: ASCII, el de LANG=C. Lineas, esquinas y sombras con el\n"
       "  juego alternativo de la terminal (TERM=xterm); letras sin acento: ningun byte\n"
       "  por encima de 127.\n",
       true},
      {"LANG= TERM=dumb",
       "Juego de caracteres: ASCII, porque no hay LC_ALL, LC_CTYPE ni LANG. La terminal\n"
       "  (TERM=dumb) no tiene juego alternativo: lineas y sombras con caracteres\n"
       "  ASCII; letras sin acento: ningun byte por encima de 127.\n",
       true},
      {"LC_ALL=es_ES.ISO-8859-1 TERM=xterm",
       "Juego de caracteres: ISO-8859-1, el de LC_ALL=es_ES.ISO-8859-1. L\xEDneas,\n", false},
      {"LOCPATH=" + dir.path().string() + " LANG=es_ES TERM=xterm",
       "Juego de caracteres: ISO-8859-1, el de la configuraci\xF3n regional LANG=es_ES\n"
       "  (ISO-8859-1, seg\xFAn la biblioteca de C).",
       false},
      {"LANG=es_ES TERM=xterm",
       "Juego de caracteres: ASCII, porque la configuracion regional LANG=es_ES no esta\n"
       "  instalada.",
       true},
      {"LANG=C TERM=linux",
       "Juego de caracteres: ASCII, el de LANG=C. En la consola de Linux (TERM=linux)\n"
       "  la pantalla va en el juego de caracteres de PC de la consola.\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const std::string out = Output(c.env + " " + voxmar + " --help", status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // The two line ends tie the match to the start of a paragraph. Its end is left open, so an
    // expected text may stop early, as the one for es_ES.ISO-8859-1 does after its first line.
    EXPECT_NE(out.find("\n\n" + c.says), std::string::npos) << out;
    if (c.ascii) {
      // Read as unsigned char, a byte such as 0xED is 237 and fails; as a signed char it would be
      // negative and pass.
      for (unsigned char b : out) ASSERT_LT(b, 128) << out;
    }
  }
}

TEST(VoxmarHelp, WhatTheArgumentsAskFor) {
  using launcher::Asked;
  // Each list starts with the program name, as in main, so {"voxmar"} has a count of 1 and asks
  // for the suite.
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
  // The vectors have no null pointer after the last argument, so ReadArguments must stop at the
  // count it is given.
  for (const auto& c : cases)
    EXPECT_EQ(launcher::ReadArguments(static_cast<int>(c.args.size()), c.args.data()), c.asked)
        << (c.args.size() > 1 ? c.args[1] : "(none)");
}

}  // namespace
