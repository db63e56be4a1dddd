/*
 * Turns DOS names into host paths by text alone, without asking the file system. HostPath only
 * swaps the suite prefix and the slashes, while ConfineName splits a name into components, walks
 * them on a stack that starts at the drive's root or at cwd, and rebuilds the host path under
 * root.
 */
#include "kit/core/dospath.h"

#include <cctype>
#include <vector>

#include "kit/core/doserror.h"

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
  // The prefix must stop at a slash or at the end of the text, so /equipos2 is left alone.
  if (lower.compare(0, kSuite.size(), kSuite) == 0 &&
      (lower.size() == kSuite.size() || lower[kSuite.size()] == '/')) {
    // Cut from path, not lower, so the rest keeps its case.
    std::string rest = path.substr(kSuite.size());
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    return std::string(suite_dir) + rest;
  }
  return path;
}

namespace {

std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    // Skips the empty pieces that leading, doubled or trailing separators leave.
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The host directory `dir` as a DOS path below c:\equipos, or false when it
// lies outside root.
bool DosDirectory(std::string_view dir, std::string_view root, std::vector<std::string>& out) {
  if (dir.substr(0, root.size()) != root) return false;
  std::string_view rest = dir.substr(root.size());
  // Root /a/b must not match a cwd of /a/bc.
  if (!rest.empty() && rest[0] != '/') return false;
  out = {"equipos"};
  for (auto& c : Components(rest)) out.push_back(c);
  return true;
}

}  // namespace

ConfinedName ConfineName(std::string_view dos_path, std::string_view root, std::string_view cwd) {
  std::string_view p = dos_path;
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
    p.remove_prefix(2);
  if (p.empty()) return {};
  std::vector<std::string> at;  // directories from the drive's root
  const bool absolute = p[0] == '\\' || p[0] == '/';
  if (!absolute && !DosDirectory(cwd, root, at)) return {"", dos::kAccessDenied};
  for (const std::string& c : Components(p)) {
    if (c == ".") continue;
    if (c == "..") {
      if (at.empty()) return {"", dos::kPathNotFound};
      at.pop_back();
      continue;
    }
    at.push_back(c);
  }
  // Tested only after the walk: with cwd at root, ..\equipos\a passes through the drive's root and
  // still gives root/a.
  if (at.empty() || Lower(at[0]) != "equipos") return {"", dos::kAccessDenied};
  std::string host(root);
  // Starts at 1 because root already stands for the first component.
  for (size_t i = 1; i < at.size(); ++i) host += "/" + at[i];
  return {host, 0};
}

}  // namespace kit
