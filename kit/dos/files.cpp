#include "kit/dos/files.h"

#include <utility>

#include "kit/dos/dosdisk.h"
#include "kit/dos/host_files.h"
#include "kit/dos/program.h"
#include "kit/dos/run.h"

namespace kit {
namespace {

using host::OpenHow;

bool Confined() {
  return !internal::Current().disk.confine_dir.empty();
}

int g_fail_sync = 0;  // InjectFileFault: the host error the next flush fails with
int g_fail_close = 0;

int SyncCode(int fd) {
  if (g_fail_sync) return host::ErrorCode(std::exchange(g_fail_sync, 0), false);
  return host::Sync(fd);
}

int CloseCode(int fd, bool written) {
  if (written && g_fail_close) {
    host::Close(fd);
    return host::ErrorCode(std::exchange(g_fail_close, 0), false);
  }
  return host::Close(fd);
}

// What a failed flush or close means: data that did not reach the disk.
int WriteBackCode(int code) {
  return code == dos::kAccessDenied || code == dos::kDiskRead ? dos::kDiskWrite : code;
}

int Fail(int code, IoMode mode) {
  if (mode == IoMode::kCheck) RunError(code);
  return code;
}

void Forget(DosFile& f) {
  if (f.fd >= 0) host::Close(f.fd);
  if (!f.target.empty()) host::Remove(f.path);
  f.fd = -1;
  f.target.clear();
  f.created = false;
  f.written = false;
}

// Under confinement the last part of a name must not be a link: the links
// a session folder holds lead to the suite's programs, and a link made by
// other means could lead anywhere. A file without any write permission is
// read-only as DOS had it, for every user: the superuser, whom the host
// would let write, too. Any write bit leaves the decision to the host.
int Open(DosFile& f, std::string_view name, OpenHow how, IoMode mode) {
  Forget(f);
  f.path.clear();
  const bool creating = how == OpenHow::kCreateOrTruncate || how == OpenHow::kCreateNew;
  if (int refusal = ResolveDosName(name, f.path)) return Fail(refusal, mode);
  if (f.path.empty()) return Fail(creating ? dos::kPathNotFound : dos::kFileNotFound, mode);
  const bool confined = Confined();
  const host::PathInfo info = host::Inspect(f.path);
  if (confined && info.link) return Fail(dos::kAccessDenied, mode);
  if (info.read_only) return Fail(dos::kAccessDenied, mode);
  const host::Opened opened = host::Open(f.path, how, confined);
  if (opened.fd < 0) return Fail(opened.error, mode);
  f.fd = opened.fd;
  return 0;
}

}  // namespace

int ResolveDosName(std::string_view name, std::string& path) {
  return ResolveDosName(name, internal::Current().disk, path);
}

int Rewrite(DosFile& f, std::string_view name, IoMode mode) {
  return Open(f, name, OpenHow::kCreateOrTruncate, mode);
}

int Reset(DosFile& f, std::string_view name, IoMode mode) {
  return Open(f, name, OpenHow::kExisting, mode);
}

int OpenOrCreate(DosFile& f, std::string_view name, IoMode mode) {
  const int code = Open(f, name, OpenHow::kExisting, IoMode::kReturnCode);
  if (code != dos::kFileNotFound) return code ? Fail(code, mode) : 0;
  if (const int created = Open(f, name, OpenHow::kCreateNew, mode)) return created;
  f.created = true;
  return 0;
}

int RewriteAside(DosFile& f, std::string_view name, IoMode mode) {
  Forget(f);
  std::string path;
  if (int refusal = ResolveDosName(name, path)) return Fail(refusal, mode);
  if (path.empty()) return Fail(dos::kPathNotFound, mode);
  const host::PathInfo info = host::Inspect(path);
  if (Confined() && info.link) return Fail(dos::kAccessDenied, mode);
  if (info.read_only) return Fail(dos::kAccessDenied, mode);
  if (info.exists && info.directory) return Fail(dos::kAccessDenied, mode);
  // A device or a pipe is written to, never replaced.
  if (info.exists && !info.regular) return Open(f, name, OpenHow::kTruncateExisting, mode);
  if (info.exists) {
    if (std::string real = host::Canonical(path); !real.empty()) path = std::move(real);
  }
  host::TempFile temp = host::CreateBeside(path);
  if (temp.fd < 0) {
    // A folder that takes no new file may still hold a file that can be written.
    if (info.exists && temp.folder_refused) return Open(f, name, OpenHow::kTruncateExisting, mode);
    return Fail(temp.error, mode);
  }
  f.fd = temp.fd;
  f.path = std::move(temp.path);
  f.target = path;
  return 0;
}

int CommitFile(DosFile& f, IoMode mode) {
  if (f.fd < 0) return Fail(dos::kFileNotOpen, mode);
  if (const int synced = SyncCode(f.fd)) {
    Forget(f);
    return Fail(WriteBackCode(synced), mode);
  }
  const int fd = std::exchange(f.fd, -1);
  if (const int closed = CloseCode(fd, f.written)) {
    Forget(f);
    return Fail(WriteBackCode(closed), mode);
  }
  f.written = false;
  if (f.target.empty()) return 0;
  if (const int renamed = host::RenameOver(f.path, f.target)) {
    Forget(f);
    return Fail(renamed, mode);
  }
  f.path = std::exchange(f.target, std::string());
  return 0;
}

int WriteRecord(DosFile& f, const void* data, size_t size, IoMode mode) {
  if (f.fd < 0) return Fail(dos::kFileNotOpen, mode);
  f.written = true;
  if (const int code = host::WriteAll(f.fd, data, size)) return Fail(code, mode);
  return 0;
}

int CloseFile(DosFile& f, IoMode mode) {
  if (f.fd < 0) return Fail(dos::kFileNotOpen, mode);
  const int fd = std::exchange(f.fd, -1);
  // A full disk can show only at close (network and quota file systems).
  // Whatever else fails there is data that did not reach the disk.
  const int code = CloseCode(fd, f.written);
  f.written = false;
  if (!f.target.empty()) {  // written aside and never committed: dropped
    host::Remove(f.path);
    f.path = std::exchange(f.target, std::string());
  }
  if (code) return Fail(WriteBackCode(code), mode);
  return 0;
}

int EraseFile(std::string_view name, IoMode mode) {
  std::string path;
  if (int refusal = ResolveDosName(name, path)) return Fail(refusal, mode);
  if (Confined() && host::Inspect(path).link) return Fail(dos::kAccessDenied, mode);
  if (const int code = host::Remove(path)) return Fail(code, mode);
  return 0;
}

namespace internal {
void InjectFileFault(FileFault fault, int err) {
  (fault == FileFault::kSync ? g_fail_sync : g_fail_close) = err;
}
}  // namespace internal

}  // namespace kit
