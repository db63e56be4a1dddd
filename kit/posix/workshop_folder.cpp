/*
 * Settles which folder a program runs in and moves the process there. EnterWorkshop takes a path
 * from FindWorkshop, creates the folder if it is missing and changes into it. FindWorkshop gathers
 * the settings and the home, current and program folders, and leaves the choice to ChooseWorkshop.
 * Failures come back as an empty path with the reason in `error`.
 */
#include "kit/posix/workshop_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/core/settings.h"
#include "kit/core/workshop.h"

namespace kit::posix {
namespace {

std::string CurrentDir() {
  std::vector<char> buf(4096);
  // ERANGE means the path did not fit, so the buffer doubles, 4096 to 8192 and on; other failures
  // give an empty string.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// A user with no HOME in the environment still has one in the user database.
std::string HomeOfUser() {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return "";
  return pw.pw_dir ? pw.pw_dir : "";
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p with mode 0700 for every folder it makes.
bool MakeFolders(const std::string& path) {
  // Each pass makes a longer prefix: "/a/b" gives "/a", then "/a/b". Starting at 1 skips a leading
  // slash, which would give an empty name.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string ProgramDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FindWorkshop(std::string& error) {
  WorkshopSettings s = ReadWorkshopSettings();
  if (s.home.empty()) s.home = HomeOfUser();
  const std::string programs = ProgramDir();
  std::string path =
      ChooseWorkshop(s, CurrentDir(), programs, IsFile(programs + "/" + kOwnWorkshopMark));
  if (path.empty()) error = "no hay carpeta personal (HOME) ni ZOLAN_WORKSHOP";
  return path;
}

std::string EnterWorkshop(std::string& error) {
  std::string path = FindWorkshop(error);
  if (path.empty()) return "";
  struct stat st {};
  // Only ENOENT leads to creation. A regular file at this path passes here and fails at chdir.
  if (::stat(path.c_str(), &st) != 0 && (errno != ENOENT || !MakeFolders(path))) {
    error = path + ": " + std::strerror(errno);
    return "";
  }
  if (::chdir(path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    return "";
  }
  // A relative ZOLAN_WORKSHOP would name another folder from inside this one:
  // the programs started from here get it whole.
  const std::string set = ReadWorkshopSettings().workshop;
  if (!set.empty() && set[0] != '/') ::setenv("ZOLAN_WORKSHOP", path.c_str(), 1);
  return path;
}

}  // namespace kit::posix
