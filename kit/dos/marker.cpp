#include "kit/dos/marker.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kit/core/dospath.h"
#include "kit/dos/console.h"
#include "kit/dos/errorscreen.h"
#include "kit/dos/files.h"
#include "kit/dos/host_files.h"
#include "kit/dos/program.h"

namespace kit {
namespace {

using internal::HeldMarker;

// Tries at opening a marker that another run erases and makes anew between
// our open and our lock; more is not worth waiting for.
constexpr int kOpenAttempts = 8;

using OpenFile = int (*)(DosFile&, std::string_view, IoMode);

// Opens the marker (`open`: made anew, or one that must be there) and takes
// the shared lock on it. A file erased by another run before the lock is
// granted is no marker: it is opened again by its name.
int OpenShared(const std::string& file, OpenFile open, DosFile& f) {
  for (int attempt = 1;; ++attempt) {
    if (const int code = open(f, file, IoMode::kReturnCode)) return code;
    if (host::LockShared(f.fd) != host::LockResult::kLocked || host::SameFile(f.fd, f.path) ||
        attempt == kOpenAttempts)
      return 0;
    CloseFile(f, IoMode::kReturnCode);
  }
}

// Whether the marker open on fd may be erased: nobody else holds it (no
// menu or child of another run), and `path` still names it. Gives up fd's
// own shared lock either way.
bool FreeToErase(int fd, const std::string& path) {
  return host::TryLockExclusive(fd) != host::LockResult::kHeldElsewhere && host::SameFile(fd, path);
}

// At the program's end, on every way out: the markers it holds are closed.
// A program ended from outside (a hang-up, a kill) first erases the ones it
// wrote, as leaving would have, but only those no other run holds.
void ReleaseMarkers() {
  internal::ProgramState& state = internal::Current();
  const bool erase = state.backend->EndingFromOutside();
  for (const HeldMarker& m : state.markers) {
    if (erase && m.written && FreeToErase(m.fd, m.path)) host::Remove(m.path);
    host::Close(m.fd);
  }
  state.markers.clear();
}

void Hold(DosFile& f, bool written) {
  internal::ProgramState& state = internal::Current();
  if (!state.releases_markers) {
    state.at_end.push_back(ReleaseMarkers);
    state.releases_markers = true;
  }
  state.markers.push_back({f.path, std::exchange(f.fd, -1), written});
}

}  // namespace

int WriteMarker(std::string_view name) {
  const std::string file = Lower(name);
  std::array<char, 256> record{};
  record[0] = 5;
  std::copy_n("ESTOY", 5, record.begin() + 1);
  DosFile held;
  if (const int code = OpenShared(file, Rewrite, held)) return code;
  Hold(held, /*written=*/true);  // from now on the marker is this run's
  auto fill = [&] {
    DosFile f;
    if (const int code = Reset(f, file, IoMode::kReturnCode)) return code;
    WriteRecord(f, record.data(), record.size(), IoMode::kReturnCode);
    CloseFile(f, IoMode::kReturnCode);
    return 0;
  };
  try {
    Delay(500);
  } catch (...) {
    fill();  // a program ended during the pause leaves no half-made marker
    throw;
  }
  return fill();
}

void WriteFamilyMarker(std::string_view name) {
  if (const int code = WriteMarker(name)) {
    InstallErrorScreen();
    RunError(code);
  }
}

void CheckMarker(std::string_view name) {
  DosFile f;
  if (OpenShared(Lower(name), Reset, f) == 0) {
    Hold(f, /*written=*/false);  // open, and so kept, until the program ends
    return;
  }
  ClrScr();
  WriteLn();
  Sound(60);
  Delay(250);
  NoSound();
  WriteLn("NO PUEDO CORRER , FALTA INICIALIZACION !");
  WriteLn();
  WriteLn();
  WriteLn();
  Halt(0);
}

void EraseMarker(std::string_view name) {
  const std::string file = Lower(name);
  std::string path;
  if (ResolveDosName(file, path) != 0 || path.empty()) return;
  std::vector<HeldMarker>& held = internal::Current().markers;
  const auto mine = std::find_if(held.begin(), held.end(),
                                 [&](const HeldMarker& m) { return host::SameFile(m.fd, path); });
  if (mine != held.end()) {
    if (FreeToErase(mine->fd, path)) EraseFile(file, IoMode::kReturnCode);
    host::Close(mine->fd);
    held.erase(mine);
    return;
  }
  // A marker this program does not hold (a menu's marker removed by hand and
  // made again): the same rule. One that does not open (read-only) is erased
  // as it stands.
  DosFile f;
  if (Reset(f, file, IoMode::kReturnCode) != 0) {
    EraseFile(file, IoMode::kReturnCode);
    return;
  }
  if (FreeToErase(f.fd, f.path)) EraseFile(file, IoMode::kReturnCode);
  CloseFile(f, IoMode::kReturnCode);
}

}  // namespace kit
