// Files as the programs use them: create or truncate, open for reading and
// writing, fixed-size record writes, close, erase. Names are DOS names
// relative to the current directory. A failure ends the program with a
// run-time error numbered as DOS numbered them, unless the caller asks for
// the code (IoMode::kReturnCode).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/core/doserror.h"

namespace kit {

enum class IoMode { kCheck, kReturnCode };

struct DosFile {
  int fd = -1;
  std::string path;      // the host file written to
  std::string target;    // a file written aside (RewriteAside): the name it replaces
  bool created = false;  // the last open made the file (it was not there before)
  bool written = false;  // a record has been written since the open
};

// The host path of a DOS name on the running program's disk (kit/dosdisk.h):
// the suite's mapping, or under confinement (ConfineDir) the name kept inside
// that directory. Returns 0, or the DOS code of a name that would leave it.
int ResolveDosName(std::string_view name, std::string& path);

int Rewrite(DosFile& f, std::string_view name, IoMode mode = IoMode::kCheck);
int Reset(DosFile& f, std::string_view name, IoMode mode = IoMode::kCheck);
int WriteRecord(DosFile& f, const void* data, size_t size, IoMode mode = IoMode::kCheck);
int CloseFile(DosFile& f, IoMode mode = IoMode::kCheck);
int EraseFile(std::string_view name, IoMode mode = IoMode::kCheck);

// Opens the file for reading and writing, creating it empty when it is not
// there; an existing file keeps its contents (f.created tells which).
int OpenOrCreate(DosFile& f, std::string_view name, IoMode mode = IoMode::kCheck);

// Opens a whole new content for the file: the records go to a temporary file
// beside it, and CommitFile puts that in its place once it is on disk, so a
// full disk or a failed close leaves the old file as it was. A link is
// followed: the file it points to is replaced. Where the folder takes no new
// file but the file itself may be written, the records go into the file
// itself, emptied first. CloseFile instead of CommitFile drops the new content.
int RewriteAside(DosFile& f, std::string_view name, IoMode mode = IoMode::kCheck);
// Flushes the records to disk and closes the file; a file written aside then
// takes its name. On failure the temporary file is removed.
int CommitFile(DosFile& f, IoMode mode = IoMode::kCheck);

namespace internal {
// For tests: the next flush to disk (CommitFile), or the next close of a file
// written to, fails with the host error `err`, as a full network drive or a
// quota reports it only then.
enum class FileFault { kSync, kClose };
void InjectFileFault(FileFault fault, int err);
}  // namespace internal

}  // namespace kit
