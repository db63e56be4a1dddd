/*
 * Picks the workshop folder from the settings by trying the places in order of precedence; it only
 * builds the path and neither looks for the folder nor creates it.
 */
#include "kit/core/workshop.h"

namespace kit {
namespace {

std::string Join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // A root folder already ends in its slash: "/" and "zolan" give "/zolan".
  if (out != "/") out += '/';
  return out + std::string(name);
}

}  // namespace

std::string ChooseWorkshop(const WorkshopSettings& s, std::string_view start_dir,
                           std::string_view program_dir, bool program_dir_is_workshop) {
  if (!s.workshop.empty()) return s.workshop[0] == '/' ? s.workshop : Join(start_dir, s.workshop);
  if (program_dir_is_workshop) return std::string(program_dir);
  if (!s.data_home.empty() && s.data_home[0] == '/') return Join(s.data_home, kWorkshopName);
  if (!s.home.empty() && s.home[0] == '/') return Join(Join(s.home, ".local/share"), kWorkshopName);
  return "";
}

}  // namespace kit
