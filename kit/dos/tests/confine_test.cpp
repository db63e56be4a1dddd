// A run confined to one folder (ZOLAN_CONFINE): every DOS name stays inside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/core/dospath.h"
#include "kit/core/settings.h"
#include "kit/dos/files.h"
#include "kit/testing/headless.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using namespace kit::testing;

TEST(ConfineName, NamesResolveAsDosResolvedThemInsideTheRoot) {
  const std::string root = "/srv/s1";
  struct Case {
    const char* name;
    // The host folder a relative name starts from; /srv/s10 shares the text of /srv/s1 but is not
    // inside it.
    const char* cwd;
    const char* host;
    int refusal;
  } cases[] = {
      {"datos", "/srv/s1", "/srv/s1/datos", 0},
      {"DATOS.BIN", "/srv/s1/sub", "/srv/s1/sub/DATOS.BIN", 0},
      {"c:\\equipos\\datos", "/srv/s1/sub", "/srv/s1/datos", 0},
      {"\\EQUIPOS\\sub\\..\\datos", "/srv/s1", "/srv/s1/datos", 0},
      {"a:.\\x\\.\\y", "/srv/s1", "/srv/s1/x/y", 0},
      {"sub/../datos", "/srv/s1", "/srv/s1/datos", 0},
      {"..\\s1\\datos", "/srv/s1/sub", "/srv/s1/s1/datos", 0},
      {"", "/srv/s1", "", 0},
      {"c:", "/srv/s1", "", 0},
      // Above the root: DOS's root directory had no "..".
      {"C:\\..\\..\\x", "/srv/s1", "", dos::kPathNotFound},
      {"\\EQUIPOS\\..\\..", "/srv/s1", "", dos::kPathNotFound},
      {"..\\..\\..\\etc\\passwd", "/srv/s1", "", dos::kPathNotFound},
      // Elsewhere on the disk: protected.
      {"..\\x", "/srv/s1", "", dos::kAccessDenied},
      {"\\x", "/srv/s1", "", dos::kAccessDenied},
      {"c:\\tmp\\x", "/srv/s1", "", dos::kAccessDenied},
      {"/etc/passwd", "/srv/s1", "", dos::kAccessDenied},
      {"c:\\equipos2\\x", "/srv/s1", "", dos::kAccessDenied},
      {"sub\\..\\..\\x", "/srv/s1", "", dos::kAccessDenied},
      {"datos", "/srv/s10", "", dos::kAccessDenied},  // a current directory outside
  };
  for (const Case& c : cases) {
    ConfinedName got = ConfineName(c.name, root, c.cwd);
    EXPECT_EQ(got.host, c.host) << c.name << " from " << c.cwd;
    EXPECT_EQ(got.refusal, c.refusal) << c.name << " from " << c.cwd;
  }
}

// A session folder inside a temporary directory: the folder is current, and
// what lies beside it is the outside a name must not reach.
class Confined : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = dir_.path() / "session";
    fs::create_directory(session_);
    fs::create_directory(session_ / "sub");
    std::ofstream(dir_.path() / "program") << "#!/bin/sh\n";
    // The owner may read and write it, so a refusal cannot come from the file's permissions.
    fs::permissions(dir_.path() / "program", fs::perms::owner_all);
    fs::create_symlink(dir_.path() / "program", session_ / "calculo");
    fs::create_directory_symlink(dir_.path(), session_ / "afuera");
    // A sibling whose name starts with the session folder's: outside all
    // the same, though its path begins with the session's.
    fs::create_directory(dir_.path() / "session2");
    std::ofstream(dir_.path() / "session2" / "dato") << "ajeno";
    fs::create_directory_symlink(dir_.path() / "session2", session_ / "vecino");
    ASSERT_EQ(::chdir(session_.c_str()), 0);
    // Set before the first Run: RunProgram builds the program's disk from both directories as it
    // starts.
    con_.SetConfineDir(session_.string());
    con_.SetSuiteDir(session_.string());
  }
  // Runs one file operation in a program; its DOS code.
  int Code(int (*op)()) {
    // The body handed to Run captures nothing, so op goes in and its code comes out through
    // statics. op must return by itself: one that ends the program early leaves the code of the
    // call before.
    static int (*run)() = nullptr;
    static int code = -1;
    run = op;
    con_.Run("t", [] { code = run(); });
    return code;
  }
  TempDir dir_;
  fs::path session_;
  HeadlessConsole con_;
};

TEST_F(Confined, NamesInsideTheFolderWorkAsEver) {
  EXPECT_EQ(Code([] {
              DosFile f;
              int code = Rewrite(f, "sub\\datos", IoMode::kReturnCode);
              if (code == 0) code = WriteRecord(f, "xy", 2, IoMode::kReturnCode);
              if (code == 0) code = CloseFile(f, IoMode::kReturnCode);
              return code;
            }),
            0);
  EXPECT_EQ(fs::file_size(session_ / "sub" / "datos"), 2u);
  EXPECT_EQ(Code([] {
              DosFile f;
              // "\equipos" is the session folder and "sub\..\sub" folds to "sub", so this is the
              // file just written.
              int code = Reset(f, "c:\\equipos\\sub\\..\\sub\\datos", IoMode::kReturnCode);
              CloseFile(f, IoMode::kReturnCode);
              return code;
            }),
            0);
  EXPECT_EQ(Code([] { return EraseFile("\\equipos\\sub\\datos", IoMode::kReturnCode); }), 0);
  EXPECT_FALSE(fs::exists(session_ / "sub" / "datos"));
  EXPECT_EQ(Code([] {
              DosFile f;
              // A missing name inside the folder is told as not found, apart from the refusals 3
              // and 5 of names that leave it.
              return Reset(f, "falta", IoMode::kReturnCode);
            }),
            dos::kFileNotFound);
}

TEST_F(Confined, NamesThatLeaveAreRefusedAndNothingOutsideIsTouched) {
  struct Case {
    int (*op)();
    // The DOS code: 3 when the name climbs above the DOS root, 5 when it leads to a place outside
    // the folder, directly or through a link.
    int code;
  } cases[] = {
      {[] {
         DosFile f;
         return Rewrite(f, "C:\\..\\..\\x", IoMode::kReturnCode);
       },
       3},
      {[] {
         DosFile f;
         return Rewrite(f, "\\EQUIPOS\\..\\..", IoMode::kReturnCode);
       },
       3},
      {[] {
         DosFile f;
         return Rewrite(f, "..\\x", IoMode::kReturnCode);
       },
       5},
      {[] {
         DosFile f;
         return Reset(f, "..\\program", IoMode::kReturnCode);
       },
       5},
      {[] { return EraseFile("..\\program", IoMode::kReturnCode); }, 5},
      // The links of the folder lead out: to a program, to a directory.
      {[] {
         DosFile f;
         return Rewrite(f, "calculo", IoMode::kReturnCode);
       },
       5},
      {[] {
         DosFile f;
         return Reset(f, "calculo", IoMode::kReturnCode);
       },
       5},
      {[] { return EraseFile("calculo", IoMode::kReturnCode); }, 5},
      {[] {
         DosFile f;
         return Rewrite(f, "afuera\\x", IoMode::kReturnCode);
       },
       5},
      {[] { return ChangeDir("..\\"); }, 5},
      {[] { return ChangeDir("afuera"); }, 5},
      {[] {
         DosFile f;
         return Rewrite(f, "vecino\\x", IoMode::kReturnCode);
       },
       5},
      {[] {
         DosFile f;
         return Reset(f, "vecino\\dato", IoMode::kReturnCode);
       },
       5},
      {[] { return EraseFile("vecino\\dato", IoMode::kReturnCode); }, 5},
      {[] { return ChangeDir("vecino"); }, 5},
  };
  // The cases share one folder tree, so the checks below hold for all of them together; i tells
  // which case failed.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Code(cases[i].op), cases[i].code) << i;
  EXPECT_FALSE(fs::exists(dir_.path() / "x"));
  EXPECT_TRUE(fs::exists(dir_.path() / "program"));
  // Neither opening nor erasing emptied it: "#!/bin/sh" and its newline are still 10 bytes.
  EXPECT_EQ(fs::file_size(dir_.path() / "program"), 10u);
  // Erasing the link's own name is refused as well, so the link stays.
  EXPECT_TRUE(fs::is_symlink(session_ / "calculo"));
  EXPECT_FALSE(fs::exists(dir_.path() / "session2" / "x"));
  EXPECT_TRUE(fs::exists(dir_.path() / "session2" / "dato"));
}

// Without IoMode::kReturnCode the refusal ends the program, so Rewrite does not return and Run
// gives the code. The second ".." climbs above the DOS root, hence 3.
TEST_F(Confined, RefusalWithoutAskingForTheCodeIsTheRunTimeError) {
  EXPECT_EQ(con_.Run("t",
                     [] {
                       DosFile f;
                       Rewrite(f, "..\\..\\..\\x");
                       ADD_FAILURE();
                     }),
            3);
}

TEST(Settings, ValuesAndTheirDefaults) {
  Settings s = ParseSettings("fd:7", nullptr, nullptr);
  EXPECT_EQ(s.sound, Settings::Sound::kFd);
  EXPECT_EQ(s.tone_fd, 7);
  // What follows "fd:" has to be a whole number from 0 up; nothing, letters, a minus sign or
  // trailing text fall back to kAuto.
  for (const char* bad : {"fd:", "fd:x", "fd:-1", "fd:7x"})
    EXPECT_EQ(ParseSettings(bad, nullptr, nullptr).sound, Settings::Sound::kAuto) << bad;
  EXPECT_EQ(ParseSettings("wav:/tmp/a.wav", nullptr, nullptr).wav_path, "/tmp/a.wav");

  // Null stands for a setting not given: no confinement, and the shell allowed.
  ParseSessionSettings(s, nullptr, nullptr);
  EXPECT_EQ(s.confine_dir, "");
  EXPECT_TRUE(s.shell_allowed);
  ParseSessionSettings(s, "/srv/s1", "off");
  EXPECT_EQ(s.confine_dir, "/srv/s1");
  EXPECT_FALSE(s.shell_allowed);
  // s is carried on from the call above, so "on" has to undo its false.
  ParseSessionSettings(s, "", "on");
  EXPECT_TRUE(s.shell_allowed);
}

}  // namespace
}  // namespace kit
