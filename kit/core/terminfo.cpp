/*
 * Decodes a compiled terminal description already in memory and works out which paths may hold
 * one; it opens no file itself. ParseTerminfo walks the layout in order (header, names, flags,
 * numbers, string offsets, string table) and checks the total size once, before it reads past the
 * header. ReachOfRepeat weighs the parsed traits against signs from the environment. No function
 * keeps state between calls.
 */
#include "kit/core/terminfo.h"

#include <cstdint>
#include <cstdio>

namespace kit {
namespace {

constexpr int kMagic16 = 0432;   // numbers stored in 16 bits
constexpr int kMagic32 = 01036;  // numbers stored in 32 bits
// Indices of the capabilities in the standard order.
constexpr int kXenl = 4, kBce = 28;
constexpr int kCup = 10, kSmacs = 25, kRmacs = 38, kRep = 121, kAcsc = 146, kEnacs = 155;

// Low byte first, so 0x1A 0x01 gives 0x011A = 282. The casts stop a byte such as 0xFF from being
// sign-extended, which keeps the result within 0 to 65535. The caller makes sure that at + 1 lies
// inside b.
int Short(std::string_view b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

}  // namespace

std::optional<TerminalTraits> ParseTerminfo(std::string_view b) {
  if (b.size() < 12) return std::nullopt;
  const int magic = Short(b, 0);
  if (magic != kMagic16 && magic != kMagic32) return std::nullopt;
  // Counts are non-negative 16-bit values; 0x8000 and up would be negative.
  int counts[5];
  for (int i = 0; i < 5; ++i) {
    counts[i] = Short(b, 2 + 2 * i);
    if (counts[i] >= 0x8000) return std::nullopt;
  }
  const size_t names = counts[0], bools = counts[1], nums = counts[2], strs = counts[3],
               table = counts[4];
  const size_t number_size = magic == kMagic32 ? 4 : 2;
  size_t at = 12;
  const size_t bools_at = at + names;
  at = bools_at + bools;
  // With 17 bytes of names and 38 flags, at is 12 + 17 + 38 = 67, so one padding byte moves the
  // numbers to 68.
  if (at % 2) ++at;  // numbers start on an even byte
  at += nums * number_size;
  const size_t strs_at = at;
  const size_t table_at = strs_at + 2 * strs;
  // The lambdas below rely on this one check for their reads. Each count is under 0x8000, so the
  // sums cannot overflow.
  if (table_at + table > b.size()) return std::nullopt;

  TerminalTraits t;
  // An entry may store fewer flags than the standard list has; an index past its count reads as
  // false.
  auto flag = [&](size_t i) { return i < bools && b[bools_at + i] == 1; };
  t.pending_wrap = flag(kXenl);
  t.erase_in_colour = flag(kBce);
  // A string absent (-1) or cancelled (-2) reads as 0xFFFF or 0xFFFE; a
  // present one lies wholly in the table, its ending NUL included.
  auto string = [&](size_t i) -> std::optional<std::string_view> {
    if (i >= strs) return std::nullopt;
    const int offset = Short(b, strs_at + 2 * i);
    if (offset >= 0x8000 || static_cast<size_t>(offset) >= table) return std::nullopt;
    const std::string_view rest = b.substr(table_at + offset, table - offset);
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    return rest.substr(0, end);
  };
  t.addressable = string(kCup).has_value();
  t.can_repeat = string(kRep).has_value();
  // The texts are copied into t, so the result does not depend on b after the return. An absent
  // capability becomes an empty text.
  t.enter_acs = string(kSmacs).value_or("");
  t.leave_acs = string(kRmacs).value_or("");
  t.enable_acs = string(kEnacs).value_or("");
  t.acs_pairs = string(kAcsc).value_or("");
  return t;
}

RepeatReach ReachOfRepeat(const TerminalTraits& traits, const TerminalSigns& signs) {
  const bool screen_type = signs.term.substr(0, 6) == "screen" || signs.term.substr(0, 4) == "tmux";
  // This comes before the in_tmux test, so a TERM starting with "tmux" gives kNone even when
  // in_tmux is set.
  if (!traits.can_repeat || signs.in_screen || screen_type) return RepeatReach::kNone;
  if (signs.in_tmux) return RepeatReach::kAscii;
  return signs.xterm && signs.term.substr(0, 5) == "xterm" ? RepeatReach::kAny
                                                           : RepeatReach::kAscii;
}

std::vector<std::string> TerminfoCandidates(std::string_view term, std::string_view terminfo,
                                            std::string_view home, std::string_view terminfo_dirs) {
  std::vector<std::string> out;
  if (term.empty() || term.find('/') != std::string_view::npos) return out;
  static constexpr std::string_view kSystem[] = {"/etc/terminfo", "/lib/terminfo",
                                                 "/usr/share/terminfo"};
  std::vector<std::string> dirs;
  if (!terminfo.empty()) dirs.emplace_back(terminfo);
  if (!home.empty()) dirs.push_back(std::string(home) + "/.terminfo");
  if (!terminfo_dirs.empty()) {
    // "/a::/b" gives /a, the three system folders, then /b. The loop ends only after the entry
    // without a colon behind it, so a trailing colon adds one last empty entry.
    for (size_t start = 0;;) {
      size_t colon = terminfo_dirs.find(':', start);
      std::string_view dir = terminfo_dirs.substr(
          start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
      if (dir.empty()) {
        for (std::string_view s : kSystem) dirs.emplace_back(s);
      } else {
        dirs.emplace_back(dir);
      }
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
  }
  for (std::string_view s : kSystem) dirs.emplace_back(s);

  char hex[3];
  // For "xterm" this gives "78". The cast keeps a byte above 0x7F to two digits, which is all hex
  // has room for beside the NUL.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs) {
    std::string path = dir + "/" + term[0] + "/" + std::string(term);
    bool seen = false;
    // Comparing the first-letter path is enough to spot a repeated folder, since both of its paths
    // are added together.
    for (const std::string& p : out) seen = seen || p == path;
    if (seen) continue;
    out.push_back(path);
    out.push_back(dir + "/" + hex + "/" + std::string(term));
  }
  return out;
}

}  // namespace kit
