// Files as the programs use them: create or truncate, open for reading and
// writing, fixed-size record writes, close, erase. Names are DOS names
// relative to the current directory. A failure ends the program with a
// run-time error numbered as DOS numbered them, unless the caller asks for
// the code (IoMode::kReturnCode).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

enum class IoMode { kCheck, kReturnCode };

// DOS error codes of file operations.
namespace dos {
constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
              kDiskRead = 100, kDiskWrite = 101, kFileNotOpen = 103, kDivisionByZero = 200;
}  // namespace dos

struct DosFile {
  int fd = -1;
  std::string path;
};

// The host path of a DOS name: the suite's mapping, or under confinement
// (ConfineDir) the name kept inside that directory. Returns 0, or the DOS
// code of a name that would leave it.
int ResolveDosName(std::string_view name, std::string& path);

// Maps a host errno from an open, write or unlink to its DOS code.
int DosErrorFromErrno(int err, bool creating);

int Rewrite(DosFile& f, std::string_view name, IoMode mode = IoMode::kCheck);
int Reset(DosFile& f, std::string_view name, IoMode mode = IoMode::kCheck);
int WriteRecord(DosFile& f, const void* data, size_t size, IoMode mode = IoMode::kCheck);
int CloseFile(DosFile& f, IoMode mode = IoMode::kCheck);
int EraseFile(std::string_view name, IoMode mode = IoMode::kCheck);

}  // namespace kit
