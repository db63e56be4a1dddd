/*
 * Runs the DOS file calls against real host files and checks both the codes they give and what is
 * left on disk. The calls are made inside a program started by HeadlessConsole::Run, whose result
 * is that program's exit code. With IoMode::kReturnCode a failing call hands its code back;
 * without it the failure ends the program. The last test needs neither folder nor console and
 * checks the errno mapping directly.
 */
#include "kit/dos/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kit/dos/host_files.h"
#include "kit/testing/workshop_fixture.h"

namespace kit {
namespace {

using namespace kit::testing;

TEST(Files, RecordWriteAndErase) {
  TempDir dir;
  std::ofstream("datos.bin") << std::string(300, 'x');  // longer than what replaces it
  HeadlessConsole con;
  EXPECT_EQ(con.Run("t",
                    [] {
                      DosFile f;
                      Rewrite(f, "datos.bin");
                      unsigned char bytes[4] = {0xFF, 0x00, 0x2E, 0xF0};
                      WriteRecord(f, bytes, sizeof bytes);
                      CloseFile(f);
                    }),
            0);
  // Had the old 300 bytes not been truncated, the size would still be 300.
  EXPECT_EQ(std::filesystem::file_size("datos.bin"), 4u);
  // File names keep their case: the capitals must give 2 (not found) before the real name is
  // erased. Any other code leaves the file there and fails the check below.
  con.Run("t",
          [] { EraseFile("DATOS.BIN", IoMode::kReturnCode) == 2 ? EraseFile("datos.bin") : 0; });
  EXPECT_FALSE(std::filesystem::exists("datos.bin"));
}

TEST(Files, ErrorCodesAreDosCodes) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  HeadlessConsole con;
  con.Run("t", [] {
    DosFile f;
    EXPECT_EQ(Reset(f, "falta.dat", IoMode::kReturnCode), 2);
    EXPECT_EQ(Rewrite(f, "no\\existe\\x.dat", IoMode::kReturnCode), 3);
    // The name is there but is a directory, so the answer is 5 and not a not-found code.
    EXPECT_EQ(Rewrite(f, "sub", IoMode::kReturnCode), 5);
    // The failed opens above left f without an open file, hence 103 here and at the close.
    EXPECT_EQ(WriteRecord(f, "x", 1, IoMode::kReturnCode), 103);
    EXPECT_EQ(CloseFile(f, IoMode::kReturnCode), 103);
    EXPECT_EQ(EraseFile("falta.dat", IoMode::kReturnCode), 2);
    // The folder exists and just the file is missing: 2. With the folder missing as well, the next
    // line gets 3.
    EXPECT_EQ(Reset(f, "sub\\falta.dat", IoMode::kReturnCode), 2);
    EXPECT_EQ(Reset(f, "no\\existe\\x.dat", IoMode::kReturnCode), 3);
    EXPECT_EQ(EraseFile("no\\x.dat", IoMode::kReturnCode), 3);
  });
}

TEST(Files, FailureEndsTheProgramUnlessTheCodeIsAskedFor) {
  TempDir dir;
  HeadlessConsole con;
  EXPECT_EQ(con.Run("t",
                    [] {
                      DosFile f;
                      Reset(f, "falta.dat");
                      // Reached only if Reset returned, which it must not do after a failure in
                      // the default mode.
                      ADD_FAILURE();
                    }),
            2);
}

TEST(Files, ReadOnlyDirectoryRefusesCreateWithAccessDenied) {
  TempDir dir;
  std::filesystem::create_directory("ro");
  ::chmod("ro", 0555);
  HeadlessConsole con;
  int code = -1;
  // A lambda without captures cannot use the local code, but it can reach a static pointer to it.
  static int* result;
  result = &code;
  {
    // Permission bits do not stop the superuser, so the attempt is made as an ordinary user.
    testing::AsOrdinaryUser user;
    con.Run("t", [] {
      DosFile f;
      *result = Rewrite(f, "ro\\x.dat", IoMode::kReturnCode);
    });
  }
  EXPECT_EQ(code, 5);
  EXPECT_FALSE(std::filesystem::exists("ro/x.dat"));
}

TEST(Files, FullDiskIsDiskWriteError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  HeadlessConsole con;
  con.Run("t", [] {
    DosFile f;
    // This device opens normally and refuses every write for lack of space, so the error must come
    // from WriteRecord.
    ASSERT_EQ(Reset(f, "/dev/full", IoMode::kReturnCode), 0);
    char record[256] = {};
    EXPECT_EQ(WriteRecord(f, record, sizeof record, IoMode::kReturnCode), 101);
    CloseFile(f, IoMode::kReturnCode);
  });
}

// A whole new content: the old one stays until the commit, a link leads to
// the file it names, a folder that takes no new file still lets an existing
// file be written in place, a device is written to and never replaced.
TEST(Files, RewriteAsideReplacesOnlyAtTheCommit) {
  TempDir dir;
  std::filesystem::create_directory("ro");
  // Made before the folder loses its write permission, since afterwards an ordinary user could not
  // create it.
  std::ofstream("ro/viejo") << std::string(300, 'v');
  ::chmod("ro/viejo", 0666);
  ::chmod("ro", 0555);
  std::ofstream("real") << "antes";
  ::chmod("real", 0666);
  std::filesystem::create_symlink("real", "enlace");
  ::chmod(".", 0777);
  HeadlessConsole con;
  // Declared after dir, so it is destroyed first and the folder is removed under the original
  // user.
  testing::AsOrdinaryUser user;
  con.Run("t", [] {
    DosFile f;
    // A failed ASSERT leaves just this lambda; the checks after Run are still made.
    ASSERT_EQ(RewriteAside(f, "enlace", IoMode::kReturnCode), 0);
    ASSERT_EQ(WriteRecord(f, "nuevo", 5, IoMode::kReturnCode), 0);
    EXPECT_EQ(ReadFile("real"), "antes");
    ASSERT_EQ(CommitFile(f, IoMode::kReturnCode), 0);
    EXPECT_EQ(ReadFile("real"), "nuevo");
    EXPECT_TRUE(std::filesystem::is_symlink("enlace"));

    ASSERT_EQ(RewriteAside(f, "real", IoMode::kReturnCode), 0);
    WriteRecord(f, "x", 1, IoMode::kReturnCode);
    CloseFile(f, IoMode::kReturnCode);  // no commit: the new content is dropped
    EXPECT_EQ(ReadFile("real"), "nuevo");

    // No new file can be made in this folder, so the 300 old bytes are overwritten in place and
    // must be cut to 4.
    ASSERT_EQ(RewriteAside(f, "ro\\viejo", IoMode::kReturnCode), 0);
    ASSERT_EQ(WriteRecord(f, "1234", 4, IoMode::kReturnCode), 0);
    ASSERT_EQ(CommitFile(f, IoMode::kReturnCode), 0);
    EXPECT_EQ(ReadFile("ro/viejo"), "1234");
    // Here there is no existing file to fall back on, so the refusal of the folder comes through
    // as 5.
    EXPECT_EQ(RewriteAside(f, "ro\\nuevo", IoMode::kReturnCode), 5);

    ASSERT_EQ(RewriteAside(f, "/dev/null", IoMode::kReturnCode), 0);
    EXPECT_EQ(CommitFile(f, IoMode::kReturnCode), 0);
  });
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"enlace", "real", "ro"}));  // no file left aside
}

TEST(Files, HostErrnoMapping) {
  EXPECT_EQ(host::ErrorCode(ENOENT, false), 2);
  // The flag turns the same ENOENT from 2 into 3: when creating, a missing name means a missing
  // directory.
  EXPECT_EQ(host::ErrorCode(ENOENT, true), 3);
  EXPECT_EQ(host::ErrorCode(ENOTDIR, false), 3);
  EXPECT_EQ(host::ErrorCode(EMFILE, false), 4);
  EXPECT_EQ(host::ErrorCode(EACCES, true), 5);
  EXPECT_EQ(host::ErrorCode(EROFS, true), 5);
  EXPECT_EQ(host::ErrorCode(ENOSPC, false), 101);
}

}  // namespace
}  // namespace kit
