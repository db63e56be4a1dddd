// A file written whole or not at all. The new content goes to a temporary
// file beside it (same folder, the hidden name ".NAME.XXXXXX"), which is put
// on disk and only then renamed over the name: a reader finds the old file
// or the new one, never part of one, and a crash or a failed write leaves
// the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace kit::posix {

enum class Permissions {
  // The mode of the file replaced (and its owner, when written by the
  // superuser), else a new file's: 0666 less the umask. Through a link, the
  // file it points to is replaced and the link stays.
  kLikeTheFileReplaced,
  // 0600, whatever was there: for a secret (a private key). The name itself
  // is replaced, a link there too.
  kOwnerOnly,
};

// The two steps, for a caller that keeps the state of the file itself (the
// DOS files, which tell each failure as a DOS code).
//
// A new empty file beside `target`, close-on-exec, with the permissions
// `how` says; error is the errno when fd is -1.
struct Temporary {
  int fd = -1;
  std::string path;
  int error = 0;
};
Temporary CreateBeside(const std::string& target, Permissions how);
// Renames the written and synced `temporary` over `target`, and puts the
// folder's new entry on disk. 0 or the errno of the rename.
int RenameOver(const std::string& temporary, const std::string& target);

// The whole write: created on construction, Commit() to put it in place.
// A temporary never committed is removed when the AtomicFile goes, and also
// when a signal ends the program first (an interrupt, a hang-up, SIGTERM,
// any signal whose default is to end it) or the program faults: the
// handler removes it and ends the program by the same signal, so its exit
// status is the one the signal gives. Those handlers are put in place the
// first time an AtomicFile is made, only for signals still at their default
// (one the program ignores or handles itself is left alone).
//
// A device or a pipe (kLikeTheFileReplaced) is written to directly, never
// replaced by a file.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path, Permissions how = Permissions::kLikeTheFileReplaced);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False with error() set; every later call fails too.
  bool Write(std::string_view bytes);
  // Puts the data on disk and renames the file over its name. False with
  // error() set: the old file is still there and the temporary is gone.
  bool Commit();
  // The errno of the first failure, 0 while none.
  int error() const { return error_; }
  // The replaced file's hard links besides its own name: they keep the old
  // content (the rename gives the name a new file).
  long other_names() const { return other_names_; }
  // The temporary's name, empty when there is none (a device, a pipe, done).
  const std::string& temporary() const { return temporary_; }

  // The call that puts the data on disk before the rename (fsync); tests
  // put one that fails in its place. Returns the previous one.
  using Sync = int (*)(int fd);
  static Sync SetSyncForTesting(Sync sync);

 private:
  void Discard();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
  int watch_slot_ = -1;  // where the signal handler finds temporary_
  bool direct_ = false;  // a device or a pipe
  long other_names_ = 0;
};

// `bytes` as the whole content of `path`: 0 or the errno of the failure.
int WriteFileAtomically(const std::string& path, std::string_view bytes,
                        Permissions how = Permissions::kLikeTheFileReplaced);

}  // namespace kit::posix
