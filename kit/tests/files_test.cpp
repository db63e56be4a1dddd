/*
 * Exercises the DOS-style file calls against real files on the host, inside programs run on a
 * HeadlessConsole. With IoMode::kReturnCode a failure comes back as a DOS code; without it the
 * failure ends the program with that code. Most tests work in a fresh TempDir, which is the
 * current folder, so bare names in the program and in the checks mean the same file.
 */
#include "kit/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/testing/headless.h"

namespace kit {
namespace {

using testing::HeadlessConsole;
using testing::TempDir;

TEST(Files, RecordWriteAndErase) {
  TempDir dir;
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
  EXPECT_EQ(std::filesystem::file_size("datos.bin"), 4u);
  // If the name in capitals is answered with 2, not found, the exact name is erased; either way
  // the file must be gone afterwards.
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
    EXPECT_EQ(Rewrite(f, "sub", IoMode::kReturnCode), 5);
    // Every open above failed, so f is still closed, and both the write and the close answer 103.
    EXPECT_EQ(WriteRecord(f, "x", 1, IoMode::kReturnCode), 103);
    EXPECT_EQ(CloseFile(f, IoMode::kReturnCode), 103);
    EXPECT_EQ(EraseFile("falta.dat", IoMode::kReturnCode), 2);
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
  // A lambda without captures cannot reach the local `code`, but it can use a static pointer to
  // it.
  static int* result;
  result = &code;
  {
    // The superuser is not held back by the folder's mode 0555, so the program runs as an ordinary
    // user for this block.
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
  // /dev/full can be opened, but writes to it fail with ENOSPC, which is how 101 comes about here.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  HeadlessConsole con;
  con.Run("t", [] {
    DosFile f;
    ASSERT_EQ(Reset(f, "/dev/full", IoMode::kReturnCode), 0);
    char record[256] = {};
    EXPECT_EQ(WriteRecord(f, record, sizeof record, IoMode::kReturnCode), 101);
    CloseFile(f, IoMode::kReturnCode);
  });
}

TEST(Files, HostErrnoMapping) {
  // ENOENT depends on the second argument: 2 with false, 3 with true.
  EXPECT_EQ(DosErrorFromErrno(ENOENT, false), 2);
  EXPECT_EQ(DosErrorFromErrno(ENOENT, true), 3);
  EXPECT_EQ(DosErrorFromErrno(ENOTDIR, false), 3);
  EXPECT_EQ(DosErrorFromErrno(EMFILE, false), 4);
  EXPECT_EQ(DosErrorFromErrno(EACCES, true), 5);
  EXPECT_EQ(DosErrorFromErrno(EROFS, true), 5);
  EXPECT_EQ(DosErrorFromErrno(ENOSPC, false), 101);
}

}  // namespace
}  // namespace kit
