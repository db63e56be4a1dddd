#include "kit/dos/dosdisk.h"

#include "kit/core/doserror.h"
#include "kit/core/dospath.h"
#include "kit/dos/host_files.h"

namespace kit {
namespace {

bool Inside(const std::string& path, const std::string& dir) {
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

}  // namespace

int ResolveDosName(std::string_view name, const DosDisk& disk, std::string& path) {
  if (disk.confine_dir.empty()) {
    path = HostPath(name, disk.suite_dir);
    return 0;
  }
  const std::string root = host::Canonical(disk.confine_dir);
  const std::string cwd = host::Canonical(".");
  if (root.empty() || cwd.empty()) return dos::kPathNotFound;
  ConfinedName c = ConfineName(name, root, cwd);
  if (c.refusal) return c.refusal;
  // A link on the way, or the name itself as a link, leads out as surely as
  // ".." does. What does not exist is left to the host's own error.
  const size_t slash = c.host.rfind('/');
  const std::string dir = host::Canonical(c.host.substr(0, slash == 0 ? 1 : slash));
  if (!dir.empty() && !Inside(dir, root)) return dos::kAccessDenied;
  const std::string target = host::Canonical(c.host);
  if (!target.empty() && !Inside(target, root)) return dos::kAccessDenied;
  path = std::move(c.host);
  return 0;
}

}  // namespace kit
