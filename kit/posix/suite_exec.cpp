#include "kit/posix/suite_exec.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "kit/posix/workshop_folder.h"

extern char** environ;

namespace kit::posix {

int ExecSuiteProgram(std::string_view name, std::span<const std::string_view> args,
                     std::string& path) {
  const std::string folder = ProgramDir();
  path = (folder == "/" ? "" : folder) + "/" + std::string(name);
  // ProgramDir is "." when this program's own file cannot be read: that
  // would be the current directory's file of that name, never ours.
  if (!folder.starts_with('/')) return ENOENT;
  std::vector<std::string> words(args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 2);
  argv.push_back(path.data());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execve(path.c_str(), argv.data(), environ);
  return errno;
}

}  // namespace kit::posix
