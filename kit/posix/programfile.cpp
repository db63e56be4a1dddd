/*
 * Resolves a program name against a list of file names in at most two passes, each trying the
 * exact spelling before a lowercase comparison.
 */
#include "kit/posix/programfile.h"

#include "kit/core/dospath.h"

namespace kit::posix {
namespace {
std::optional<std::string> Match(const std::vector<std::string>& entries, std::string_view name) {
  for (const auto& e : entries)
    if (e == name) return e;
  const std::string lower = Lower(name);
  for (const auto& e : entries)
    if (Lower(e) == lower) return e;
  return std::nullopt;
}
}  // namespace

std::optional<std::string> FindProgramFile(const std::vector<std::string>& entries,
                                           std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos)
    return std::nullopt;
  if (auto m = Match(entries, name)) return m;
  const std::string lower = Lower(name);
  // The length test keeps a bare ".exe" from being cut to an empty name; "Edit.EXE" has 8
  // characters, so "Edit" is tried next.
  if (lower.size() > 4 && (lower.ends_with(".exe") || lower.ends_with(".com")))
    return Match(entries, name.substr(0, name.size() - 4));
  return std::nullopt;
}

}  // namespace kit::posix
