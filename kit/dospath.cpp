/*
 * Turns DOS spellings into host paths as text alone, without looking at the disk.
 */
#include "kit/dospath.h"

#include <cctype>

namespace kit {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string HostPath(std::string_view dos_path, std::string_view suite_dir) {
  std::string_view p = dos_path;
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
    p.remove_prefix(2);
  std::string path(p);
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::string lower = Lower(path);
  constexpr std::string_view kSuite = "/equipos";
  // Compared in lower case but cut from path, so the rest keeps its case: "C:\EQUIPOS\Lx\" gives
  // suite_dir plus "/Lx", while "\equipos2" stays "/equipos2".
  if (lower.compare(0, kSuite.size(), kSuite) == 0 &&
      (lower.size() == kSuite.size() || lower[kSuite.size()] == '/')) {
    std::string rest = path.substr(kSuite.size());
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    return std::string(suite_dir) + rest;
  }
  return path;
}

}  // namespace kit
